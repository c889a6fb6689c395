#include "text/number_layout.h"

#include <cstdio>
#include <optional>
#include <utility>

namespace console {
namespace {

constexpr int significant_digit_count = 16;
constexpr int smallest_picture_exponent = -36;  // exponents below it show as zero in a picture

// Drops the zeros that end the digits after a ".", and the "." when none is left.
std::string without_trailing_fraction_zeros(std::string number) {
    if (number.find('.') == std::string::npos) {
        return number;
    }
    const std::size_t last = number.find_last_not_of('0');
    number.erase(last + 1);
    if (number.back() == '.') {
        number.pop_back();
    }
    return number;
}

// The exponent with its sign and at least three digits (E+016, E-006).
std::string exponent_suffix(int exponent) {
    char text[16];
    std::snprintf(text, sizeof text, "E%c%03d", exponent < 0 ? '-' : '+',
                  exponent < 0 ? -exponent : exponent);
    return text;
}

// The exponent of the form written with one digit before the point.
int scientific_exponent(const DecimalForm& form) {
    return static_cast<int>(form.digits.size()) - 1 + form.exponent;
}

std::string exponent_form(const DecimalForm& form) {
    std::string mantissa = form.digits.substr(0, 1);
    if (form.digits.size() > 1) {
        mantissa += "." + form.digits.substr(1);
    }
    return without_trailing_fraction_zeros(mantissa) + exponent_suffix(scientific_exponent(form));
}

// The number without sign position and trailing blank.
std::string unsigned_number_text(const DecimalForm& form) {
    const std::string& digits = form.digits;
    const int length = static_cast<int>(digits.size());
    if (form.exponent == 0) {
        return digits;
    }
    if (form.exponent > 0) {
        if (length + form.exponent > significant_digit_count) {
            return exponent_form(form);
        }
        return digits + std::string(form.exponent, '0');
    }
    const int fraction_length = -form.exponent;
    if (fraction_length > significant_digit_count) {
        return exponent_form(form);
    }
    if (length > fraction_length) {
        const std::size_t point = length - fraction_length;
        return without_trailing_fraction_zeros(digits.substr(0, point) + "." +
                                               digits.substr(point));
    }
    return without_trailing_fraction_zeros("." + std::string(fraction_length - length, '0') +
                                           digits);
}

// ---- Pictures ------------------------------------------------------------------

struct Picture {
    int width = 0;            // every character of the picture
    int integer_places = 0;   // '#' before the '.'
    int fraction_places = 0;  // '#' after it
};

// Characters other than '#' and '.' only take width.
Picture read_picture(std::string_view picture) {
    Picture result;
    bool after_point = false;
    for (char c : picture) {
        ++result.width;
        if (c == '.') {
            after_point = true;
        } else if (c == '#') {
            ++(after_point ? result.fraction_places : result.integer_places);
        }
    }
    return result;
}

// A value's decimal digits with the point at integer_digits.
struct DigitBuffer {
    bool negative = false;
    std::string digits;
    int integer_digits = 0;
    int fraction_digits = 0;
};

// Moves the point by the exponent, padding with zeros so that both sides exist.
void move_point(DigitBuffer& buffer, int exponent) {
    buffer.integer_digits += exponent;
    buffer.fraction_digits -= exponent;
    if (buffer.integer_digits < 0) {
        buffer.digits.insert(0, -buffer.integer_digits, '0');
        buffer.integer_digits = 0;
    }
    if (buffer.fraction_digits < 0) {
        buffer.digits.append(-buffer.fraction_digits, '0');
        buffer.fraction_digits = 0;
    }
}

// The digits of `form` with the point where its exponent puts it; a value whose
// free format shows an exponent below -36 is zero in a picture.
DigitBuffer digit_buffer(const DecimalForm& form) {
    DigitBuffer buffer;
    if (scientific_exponent(form) < smallest_picture_exponent) {
        buffer.digits = "0";
        buffer.integer_digits = 1;
        return buffer;
    }
    buffer.negative = form.negative;
    buffer.digits = form.digits;
    buffer.integer_digits = static_cast<int>(form.digits.size());
    move_point(buffer, form.exponent);
    return buffer;
}

// Adds one to the last of the first `count` digits, carrying leftward; a carry
// out of the first digit puts a 1 in front.
void add_one_at(DigitBuffer& buffer, std::size_t count) {
    for (std::size_t i = count; i > 0; --i) {
        char& digit = buffer.digits[i - 1];
        if (digit != '9') {
            ++digit;
            return;
        }
        digit = '0';
    }
    buffer.digits.insert(0, 1, '1');
    ++buffer.integer_digits;
}

// Pads or rounds (half away from zero, on the decimal digits) to fraction_places.
void fit_fraction(DigitBuffer& buffer, int fraction_places) {
    if (buffer.fraction_digits < fraction_places) {
        buffer.digits.append(fraction_places - buffer.fraction_digits, '0');
    } else if (buffer.fraction_digits > fraction_places) {
        const std::size_t kept = buffer.integer_digits + fraction_places;
        const bool round_up = buffer.digits[kept] >= '5';
        buffer.digits.erase(kept);
        if (round_up) {
            add_one_at(buffer, kept);
        }
    }
    buffer.fraction_digits = fraction_places;
}

// The right-aligned field, or nothing when the number does not fit the picture.
std::optional<std::string> picture_field(const DigitBuffer& buffer, const Picture& picture) {
    if (buffer.integer_digits > picture.integer_places) {
        return std::nullopt;
    }
    std::string field;
    if (buffer.negative) {
        field += '-';
    }
    if (buffer.integer_digits == 0 && picture.integer_places > 0) {
        field += '0';
    } else {
        field += buffer.digits.substr(0, buffer.integer_digits);
    }
    if (picture.fraction_places > 0) {
        field += "." + buffer.digits.substr(buffer.integer_digits);
    }
    if (static_cast<int>(field.size()) > picture.width) {
        return std::nullopt;
    }
    return std::string(picture.width - field.size(), ' ') + field;
}

}  // namespace

std::string free_format_layout(const DecimalForm& form) {
    return (form.negative ? "-" : " ") + unsigned_number_text(form) + " ";
}

std::string picture_layout(std::string_view picture_text, const DecimalForm& form) {
    const Picture picture = read_picture(picture_text);
    DigitBuffer buffer = digit_buffer(form);
    fit_fraction(buffer, picture.fraction_places);
    if (std::optional<std::string> field = picture_field(buffer, picture)) {
        return *std::move(field);
    }
    return overflow_form(free_format_layout(form));
}

std::string overflow_form(const std::string& text) {
    return "%" + (text[0] == ' ' ? text.substr(1) : text);
}

bool is_overflow_form(std::string_view text) {
    return text.size() >= 2 && text.front() == '%' && text.back() == ' ';
}

}  // namespace console
