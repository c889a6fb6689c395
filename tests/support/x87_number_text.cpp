// The console's number text and number field as they were computed on the x87
// long double, kept as the reference the software Extended is compared with.
#include "x87_number_text.h"

#if FLOAT80_HARDWARE_REFERENCE

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace x87_reference {
namespace {

using float80_reference::from_hardware;
using float80_reference::to_hardware;

#include "pow2_table.inc"

// The long double nearest log2(10) and log10(2).
constexpr long double log2_of10 = 0x1.a934f0979a3715fcp+1L;
constexpr long double log10_of2 = 0x1.34413509f79fef32p-2L;

constexpr int significant_digit_count = 16;
constexpr long double lowest_scaled = 1e15L;   // 10^15, exact
constexpr long double highest_scaled = 1e16L;  // 10^16, exact
// Exponents below this one are shown as zero by a picture.
constexpr int smallest_picture_exponent = -36;

// Keeps the conversion from disturbing the program's floating-point state: flags
// raised while scaling must not look like faults of the program's statement, and
// no trap may fire. Rounding is to nearest while the conversion runs.
class QuietFloatingPoint {
  public:
    QuietFloatingPoint() {
        std::feholdexcept(&saved_);
        std::fesetround(FE_TONEAREST);
    }
    ~QuietFloatingPoint() { std::fesetenv(&saved_); }
    QuietFloatingPoint(const QuietFloatingPoint&) = delete;
    QuietFloatingPoint& operator=(const QuietFloatingPoint&) = delete;

  private:
    std::fenv_t saved_;
};

// |v| = digits x 10^exponent; digits has no leading zeros ("0" for zero).
struct DecimalForm {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// The binary64 powers 10^0..10^18, all exact.
constexpr long double exact_powers_of_ten[] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
    1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18,
};
constexpr int last_exact_power = 18;

// The powers beyond the table: exp2l as the console had it, or the correctly
// rounded one (the software exp2, itself checked against MPFR).
thread_local PowersBeyondTable powers_beyond_table = PowersBeyondTable::exp2l;

// 2^(n x log2 10) with the exponent formed as one long double product and the
// power correctly rounded: from the generated table where it has the entry, since
// exp2l is off by one unit for some n; beyond it as chosen.
long double power_of_two_for_ten(int n) {
    if (n >= pow2_table_first && n <= pow2_table_last) {
        return pow2_table[n - pow2_table_first];
    }
    const long double t = static_cast<long double>(n) * log2_of10;
    if (powers_beyond_table == PowersBeyondTable::correctly_rounded)
        return to_hardware(console::f80::exp2(from_hardware(t)));
    return std::exp2l(t);
}

// The scale factor 10^n: exact up to 10^18, the base-2 power otherwise.
long double power_of_ten(int n) {
    if (n >= 0 && n <= last_exact_power) {
        return exact_powers_of_ten[n];
    }
    return power_of_two_for_ten(n);
}

// a x 10^n rounded once. Only a long double far below any Single (a denormal
// near 1e-4950) needs a factor beyond the long double range; two products keep
// it finite there.
long double scale_by_power_of_ten(long double a, int n) {
    constexpr int largest_safe_shift = 4900;
    if (n > largest_safe_shift) {
        return scale_by_power_of_ten(a * power_of_ten(n - largest_safe_shift), largest_safe_shift);
    }
    return a * power_of_ten(n);
}

// k = e2 x log10 2 rounded to nearest. The product is one long double product
// of the whole e2 and the 64-bit constant; for every long double exponent its
// error (below 1e-15) is far smaller than the distance of e2 x log10 2 from a
// half (at least 7e-6), so the rounding always gives the mathematically right k.
int decimal_exponent_estimate(long double a) {
    const int e2 = std::ilogbl(a);
    return static_cast<int>(std::lroundl(static_cast<long double>(e2) * log10_of2));
}

std::string whole_digits(long double whole) {
    return std::to_string(static_cast<unsigned long long>(whole));
}

// Decimal form of a finite v: 16 significant digits (17 when the rounding reaches
// 10^16), or the exact digits of a whole value below 2^52.
DecimalForm decimal_form(long double v) {
    DecimalForm form;
    if (v == 0) {
        form.digits = "0";
        return form;
    }
    form.negative = std::signbit(v);
    const long double a = std::fabs(v);
    const int k = decimal_exponent_estimate(a);
    if (k >= 0 && k <= 15 && a == std::truncl(a)) {
        form.digits = whole_digits(a);
        return form;
    }
    const int n = (significant_digit_count - 1) - k;
    long double y = scale_by_power_of_ten(a, n);
    form.exponent = -n;
    if (y > highest_scaled) {
        y = y / 10;
        form.exponent += 1;
    } else if (y < lowest_scaled) {
        y = y * 10;
        form.exponent -= 1;
    }
    form.digits = whole_digits(std::nearbyintl(y));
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
std::string non_finite_text(long double v) {
    if (std::isnan(v)) {
        return " NaN ";
    }
    return v < 0 ? "-Inf " : " Inf ";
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

constexpr int max_mantissa_digits = 18;
constexpr int max_exponent_digits_value = 324;
constexpr int max_effective_exponent = 306;
constexpr int max_exact_power = 18;  // 10^18 is exact in Extended
constexpr std::uint32_t max_based_value = 65535;

bool at(std::string_view line, std::size_t position, char c) {
    return position < line.size() && line[position] == c;
}

void skip_blanks(std::string_view line, std::size_t& position) {
    while (at(line, position, ' ')) ++position;
}

// What ends every field: its trailing blanks and one comma.
void pass_field_end(std::string_view line, std::size_t& position) {
    skip_blanks(line, position);
    if (at(line, position, ','))
        ++position;
}

bool is_decimal_digit(std::string_view line, std::size_t position) {
    return position < line.size() && line[position] >= '0' && line[position] <= '9';
}

// 0..9 for digits, 10..35 for letters of either case, -1 for anything else.
int digit_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    return -1;
}

// The base a letter after "&" selects; 0 when it selects none.
int base_of_letter(char c) {
    switch (c) {
        case 'H':
        case 'h':
            return 16;
        case 'O':
        case 'o':
        case 'Q':
        case 'q':
            return 8;
        case 'B':
        case 'b':
            return 2;
        default:
            return 0;
    }
}

// A whole number in base 16, 8 or 2; `position` stands on the "&". Its 16 bits
// are read as signed; nothing when it has no digit or passes 65535.
std::optional<long double> read_based_whole(std::string_view line, std::size_t& position) {
    ++position;
    int base = 8;
    if (position < line.size() && base_of_letter(line[position]) != 0) {
        base = base_of_letter(line[position]);
        ++position;
    }
    std::uint32_t value = 0;
    bool any_digit = false;
    bool too_large = false;
    while (position < line.size()) {
        int digit = digit_value(line[position]);
        if (digit < 0 || digit >= base)
            break;
        any_digit = true;
        // Stop accumulating once too large, so a long digit run cannot wrap.
        if (!too_large)
            value = value * static_cast<std::uint32_t>(base) + digit;
        too_large = too_large || value > max_based_value;
        ++position;
    }
    if (!any_digit || too_large)
        return std::nullopt;
    auto bits = static_cast<std::int32_t>(value);
    return static_cast<long double>(bits >= 32768 ? bits - 65536 : bits);
}

// A run of decimal digits gathered into the mantissa.
void read_mantissa_digits(std::string_view line, std::size_t& position, std::uint64_t& mantissa,
                          int& digit_count) {
    while (is_decimal_digit(line, position)) {
        // Beyond 18 digits the field is invalid; not accumulating them avoids overflow.
        if (++digit_count <= max_mantissa_digits)
            mantissa = mantissa * 10 + (line[position] - '0');
        ++position;
    }
}

bool is_exponent_letter(std::string_view line, std::size_t position) {
    return at(line, position, 'E') || at(line, position, 'e') || at(line, position, 'D') ||
           at(line, position, 'd');
}

// The exponent after its letter; nothing when it has no digit or its digits pass 324.
std::optional<int> read_exponent(std::string_view line, std::size_t& position) {
    bool negative = at(line, position, '-');
    if (negative || at(line, position, '+'))
        ++position;
    if (!is_decimal_digit(line, position))
        return std::nullopt;
    int value = 0;
    bool too_large = false;
    while (is_decimal_digit(line, position)) {
        if (!too_large)
            value = value * 10 + (line[position] - '0');
        too_large = too_large || value > max_exponent_digits_value;
        ++position;
    }
    if (too_large)
        return std::nullopt;
    return negative ? -value : value;
}

long double exact_power_of_ten_for_field(int exponent) {
    std::uint64_t power = 1;
    for (int i = 0; i < exponent; ++i) power *= 10;
    return static_cast<long double>(power);
}

// mantissa x 10^exponent in Extended. Up to 10^18 the power is exact, so one
// operation rounds once. Beyond, the library's conversion gives the correctly
// rounded value, which a chain of Extended multiplications could miss by ulps.
long double scale_decimal_by_power_of_ten(std::uint64_t mantissa, int exponent) {
    auto exact_mantissa = static_cast<long double>(mantissa);
    if (exponent >= 0 && exponent <= max_exact_power) {
        return exact_mantissa * exact_power_of_ten_for_field(exponent);
    }
    if (exponent < 0 && -exponent <= max_exact_power) {
        return exact_mantissa / exact_power_of_ten_for_field(-exponent);
    }
    std::string text = std::to_string(mantissa) + "e" + std::to_string(exponent);
    return std::strtold(text.c_str(), nullptr);
}

// A decimal number: sign, digits, point, digits, exponent. Nothing when invalid.
std::optional<long double> read_decimal(std::string_view line, std::size_t& position) {
    bool negative = at(line, position, '-');
    if (negative || at(line, position, '+'))
        ++position;

    std::uint64_t mantissa = 0;
    int digit_count = 0;
    read_mantissa_digits(line, position, mantissa, digit_count);
    int fraction_digits = 0;
    if (at(line, position, '.')) {
        ++position;
        int before_point = digit_count;
        read_mantissa_digits(line, position, mantissa, digit_count);
        fraction_digits = digit_count - before_point;
    }
    int exponent = 0;
    bool exponent_valid = true;
    if (is_exponent_letter(line, position)) {
        ++position;
        std::optional<int> read = read_exponent(line, position);
        exponent_valid = read.has_value();
        exponent = read.value_or(0);
    }

    if (digit_count == 0 || digit_count > max_mantissa_digits || !exponent_valid) {
        return std::nullopt;
    }
    int effective_exponent = exponent - fraction_digits;
    if (effective_exponent < -max_effective_exponent ||
        effective_exponent > max_effective_exponent) {
        return std::nullopt;
    }
    long double value = scale_decimal_by_power_of_ten(mantissa, effective_exponent);
    return negative ? -value : value;
}

}  // namespace

std::string free_format_text(long double v, PowersBeyondTable powers) {
    powers_beyond_table = powers;
    if (!std::isfinite(v)) {
        return non_finite_text(v);
    }
    QuietFloatingPoint quiet;
    return free_format_layout(decimal_form(v));
}

std::string format_using(std::string_view picture_text, long double value,
                         PowersBeyondTable powers) {
    const std::string text = free_format_text(value, powers);
    if (!std::isfinite(value)) {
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

long double read_number_field(std::string_view line, std::size_t& position) {
    if (position > line.size())
        position = line.size();
    skip_blanks(line, position);
    std::optional<long double> value =
        at(line, position, '&') ? read_based_whole(line, position) : read_decimal(line, position);
    pass_field_end(line, position);
    return value.value_or(0.0L);
}

}  // namespace x87_reference

#endif  // FLOAT80_HARDWARE_REFERENCE
