// Number text: the one decimal conversion with 16 significant digits (free format)
// and the picture layout built on top of it.
//
// The digits depend on the exact scaling products, so the conversion works on the
// 80-bit values with the plain Float80 operations; it never goes through the
// Extended operators, which would record faults for the program.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console.h"
#include "float80.h"

namespace console {
namespace {

// The 80-bit values nearest log2(10) and log10(2).
constexpr Float80 log2_of10 = Float80::from_bits(0x4000, 0xd49a784bcd1b8afe);
constexpr Float80 log10_of2 = Float80::from_bits(0x3ffd, 0x9a209a84fbcff799);

constexpr int significant_digit_count = 16;
constexpr int smallest_picture_exponent = -36;  // exponents below it show as zero in a picture
constexpr int last_exact_power = 18;            // 10^18 < 2^64: exact in 80 bits

const Float80 ten = Float80::from_int(10);
const Float80 lowest_scaled = Float80::from_int64(1000000000000000);    // 10^15
const Float80 highest_scaled = Float80::from_int64(10000000000000000);  // 10^16

// |v| = digits x 10^exponent; digits has no leading zeros ("0" for zero).
struct DecimalForm {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

Float80 exact_power_of_ten(int n) {
    std::uint64_t power = 1;
    for (int i = 0; i < n; ++i) power *= 10;
    return Float80::from_uint64(power);
}

// 2^(n x log2 10) with the exponent formed as one 80-bit product and the power
// correctly rounded.
Float80 power_of_two_for_ten(int n) {
    return f80::exp2(f80::multiply(Float80::from_int(n), log2_of10));
}

// The scale factor 10^n: exact up to 10^18, the base-2 power otherwise.
Float80 power_of_ten(int n) {
    if (n >= 0 && n <= last_exact_power) {
        return exact_power_of_ten(n);
    }
    return power_of_two_for_ten(n);
}

// a x 10^n rounded once. Only a value far below any Single (a denormal near
// 1e-4950) needs a factor beyond the 80-bit range; two products keep it finite.
Float80 scale_by_power_of_ten(Float80 a, int n) {
    constexpr int largest_safe_shift = 4900;
    if (n > largest_safe_shift) {
        return scale_by_power_of_ten(f80::multiply(a, power_of_ten(n - largest_safe_shift)),
                                     largest_safe_shift);
    }
    return f80::multiply(a, power_of_ten(n));
}

// k = e2 x log10 2 rounded to nearest. The product is one 80-bit product of the
// whole e2 and the 64-bit constant; for every 80-bit exponent its error (below
// 1e-15) is far smaller than the distance of e2 x log10 2 from a half (at least
// 7e-6), so ties cannot occur and the rounding gives the mathematically right k.
int decimal_exponent_estimate(Float80 a) {
    const Float80 product = f80::multiply(Float80::from_int(f80::binary_exponent(a)), log10_of2);
    return static_cast<int>(*f80::to_int64(f80::nearbyint(product)));
}

std::string whole_digits(Float80 whole) {
    return std::to_string(*f80::to_uint64(whole));
}

bool is_below(Float80 a, Float80 b) {
    return f80::compare(a, b) < 0;
}

// Decimal form of a finite v: 16 significant digits (17 when the rounding reaches
// 10^16), or the exact digits of a whole value below 2^52.
DecimalForm decimal_form(Float80 v) {
    DecimalForm form;
    if (v.is_zero()) {
        form.digits = "0";
        return form;
    }
    form.negative = v.sign_bit();
    const Float80 a = f80::abs(v);
    const int k = decimal_exponent_estimate(a);
    if (k >= 0 && k <= 15 && f80::is_whole(a)) {
        form.digits = whole_digits(a);
        return form;
    }
    const int n = (significant_digit_count - 1) - k;
    Float80 y = scale_by_power_of_ten(a, n);
    form.exponent = -n;
    if (is_below(highest_scaled, y)) {
        y = f80::divide(y, ten);
        form.exponent += 1;
    } else if (is_below(y, lowest_scaled)) {
        y = f80::multiply(y, ten);
        form.exponent -= 1;
    }
    form.digits = whole_digits(f80::nearbyint(y));
    return form;
}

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

std::string exponent_form(const DecimalForm& form) {
    const int length = static_cast<int>(form.digits.size());
    std::string mantissa = form.digits.substr(0, 1);
    if (length > 1) {
        mantissa += "." + form.digits.substr(1);
    }
    return without_trailing_fraction_zeros(mantissa) + exponent_suffix(length - 1 + form.exponent);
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

std::string free_format_layout(const DecimalForm& form) {
    return (form.negative ? "-" : " ") + unsigned_number_text(form) + " ";
}

// Non-finite values never reach the conversion from the programs; they are shown
// as " Inf ", "-Inf " and " NaN " so that a stray one stays readable.
std::string non_finite_text(Float80 v) {
    if (v.is_nan()) {
        return " NaN ";
    }
    return v.sign_bit() ? "-Inf " : " Inf ";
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

// The significand digits of a free-format text with the point at integer_digits.
struct DigitBuffer {
    bool negative = false;
    std::string digits;
    int integer_digits = 0;
    int fraction_digits = 0;
};

// Reads a free-format text after its sign position; returns the exponent of its
// "E" part (0 when it has none).
int read_free_format(const std::string& text, DigitBuffer& buffer) {
    buffer.negative = text[0] == '-';
    bool after_point = false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            after_point = true;
        } else if (c == 'E') {
            return std::atoi(text.c_str() + i + 1);
        } else if (c >= '0' && c <= '9') {
            buffer.digits += c;
            ++(after_point ? buffer.fraction_digits : buffer.integer_digits);
        } else {
            break;
        }
    }
    return 0;
}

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

void set_to_zero(DigitBuffer& buffer) {
    buffer = DigitBuffer{};
    buffer.digits = "0";
    buffer.integer_digits = 1;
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

// "%" and the free-format text, without its sign position when that is a blank.
std::string overflow_form(const std::string& text) {
    return "%" + (text[0] == ' ' ? text.substr(1) : text);
}

}  // namespace

std::string free_format_text(Extended value) {
    const Float80 v = value.value();
    if (!v.is_finite()) {
        return non_finite_text(v);
    }
    return free_format_layout(decimal_form(v));
}

std::string format_using(std::string_view picture_text, Extended value) {
    const std::string text = free_format_text(value);
    if (!value.value().is_finite()) {
        return overflow_form(text);
    }
    const Picture picture = read_picture(picture_text);
    DigitBuffer buffer;
    const int exponent = read_free_format(text, buffer);
    if (exponent < smallest_picture_exponent) {
        set_to_zero(buffer);
    } else if (exponent != 0) {
        move_point(buffer, exponent);
    }
    fit_fraction(buffer, picture.fraction_places);
    return picture_field(buffer, picture).value_or(overflow_form(text));
}

}  // namespace console
