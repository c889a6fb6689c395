#include "text/fields.h"

#include <cstdint>
#include <optional>

#include "numeric/decimal_to_float80.h"

namespace console {

namespace {

constexpr int max_mantissa_digits = 18;
constexpr int max_exponent_digits_value = 324;
constexpr int max_effective_exponent = 306;
static_assert(max_effective_exponent <= largest_decimal_exponent);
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
std::optional<FieldNumber> read_based_whole(std::string_view line, std::size_t& position) {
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
    const bool negative = value >= 32768;
    return FieldNumber{negative, negative ? 65536 - value : value, 0};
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

// mantissa x 10^exponent in Extended. Up to 10^18 the power is exact, so one
// operation rounds once. Beyond, the exact decimal conversion gives the correctly
// rounded value, which a chain of Extended multiplications could miss by ulps.
Float80 decimal_value(std::uint64_t mantissa, int exponent) {
    const Float80 exact_mantissa = Float80::from_uint64(mantissa);
    if (exponent >= 0 && exponent <= last_exact_power_of_ten) {
        return f80::multiply(exact_mantissa, exact_power_of_ten(exponent));
    }
    if (exponent < 0 && -exponent <= last_exact_power_of_ten) {
        return f80::divide(exact_mantissa, exact_power_of_ten(-exponent));
    }
    return *decimal_to_float80(mantissa, exponent);  // within its range: see above
}

// A decimal number: sign, digits, point, digits, exponent. Nothing when invalid.
std::optional<FieldNumber> read_decimal(std::string_view line, std::size_t& position) {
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
    return FieldNumber{negative, mantissa, effective_exponent};
}

}  // namespace

std::optional<FieldNumber> parse_number_field(std::string_view line, std::size_t& position) {
    if (position > line.size())
        position = line.size();
    skip_blanks(line, position);
    std::optional<FieldNumber> number =
        at(line, position, '&') ? read_based_whole(line, position) : read_decimal(line, position);
    pass_field_end(line, position);
    return number;
}

Extended read_number_field(std::string_view line, std::size_t& position) {
    const std::optional<FieldNumber> number = parse_number_field(line, position);
    if (!number)
        return Extended(0);
    const Float80 value = decimal_value(number->mantissa, number->exponent);
    return Extended::from_float80(number->negative ? f80::negate(value) : value);
}

std::string read_text_field(std::string_view line, std::size_t& position) {
    if (position > line.size())
        position = line.size();
    skip_blanks(line, position);
    if (at(line, position, '"')) {
        std::size_t begin = position + 1;
        std::size_t end = line.find('"', begin);
        if (end == std::string_view::npos)
            end = line.size();
        std::string text(line.substr(begin, end - begin));
        position = end < line.size() ? end + 1 : end;
        pass_field_end(line, position);
        return text;
    }
    std::size_t end = line.find(',', position);
    if (end == std::string_view::npos)
        end = line.size();
    std::string text(line.substr(position, end - position));
    position = end < line.size() ? end + 1 : end;
    return text;
}

}  // namespace console
