#include "number_text_checks.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <console/console.h>
#include "text/fields.h"

namespace number_text_checks {

namespace {

using console::Extended;

// The layouts the programs print with.
const char* const pictures[] = {"#.##",   "##.#",    "##.##",    "###.#",    "##.###",
                                "####.#", "####.##", "####.###", "#####.##", "######.#"};

constexpr int significant_digit_count = 16;
// Whole values below 10^16 are written with their exact digits.
constexpr float largest_exact_whole = 1e16f;

float single_of(std::uint32_t bits) {
    return std::bit_cast<float>(bits);
}

Extended widened(float value) {
    return Extended(console::Single::from_stored(value));
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string hex_bits(float value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", std::bit_cast<std::uint32_t>(value));
    return text;
}

bool all_digits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// A free-format text taken apart: sign position, digits, point, exponent part.
struct FreeFormat {
    bool negative = false;
    std::string integer_digits;
    bool has_point = false;
    std::string fraction_digits;
    bool has_exponent = false;
    int exponent = 0;
};

// The exponent part "E+ddd" or "E-ddd" after the letter; nothing if it is not one.
std::optional<int> read_exponent_part(std::string_view part) {
    if (part.size() != 4 || (part[0] != '+' && part[0] != '-') || !all_digits(part.substr(1)))
        return std::nullopt;
    const int magnitude = std::atoi(std::string(part.substr(1)).c_str());
    return part[0] == '-' ? -magnitude : magnitude;
}

// Nothing when the text is not a sign position, a number and one blank.
std::optional<FreeFormat> split(std::string_view text) {
    if (text.size() < 3 || (text[0] != ' ' && text[0] != '-') || text.back() != ' ')
        return std::nullopt;
    FreeFormat parts;
    parts.negative = text[0] == '-';
    std::string_view body = text.substr(1, text.size() - 2);
    if (const std::size_t letter = body.find('E'); letter != std::string_view::npos) {
        const std::optional<int> exponent = read_exponent_part(body.substr(letter + 1));
        if (!exponent)
            return std::nullopt;
        parts.has_exponent = true;
        parts.exponent = *exponent;
        body = body.substr(0, letter);
    }
    const std::size_t point = body.find('.');
    parts.integer_digits = body.substr(0, point);
    if (point != std::string_view::npos) {
        parts.has_point = true;
        parts.fraction_digits = body.substr(point + 1);
    }
    if (!all_digits(parts.integer_digits) || !all_digits(parts.fraction_digits) ||
        parts.integer_digits.size() + parts.fraction_digits.size() == 0)
        return std::nullopt;
    return parts;
}

std::string all_digits_of(const FreeFormat& parts) {
    return parts.integer_digits + parts.fraction_digits;
}

// The digits from the first one that is not 0 ("" for zero).
std::string significant_digits(const FreeFormat& parts) {
    const std::string digits = all_digits_of(parts);
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? std::string() : digits.substr(first);
}

// The power of ten the first significant digit stands for (of a non-zero text).
int leading_exponent(const FreeFormat& parts) {
    const std::size_t first = all_digits_of(parts).find_first_not_of('0');
    return static_cast<int>(parts.integer_digits.size()) - 1 - static_cast<int>(first) +
           parts.exponent;
}

std::optional<std::string> check_nonzero_layout(const FreeFormat& parts, float value) {
    if (parts.negative != (value < 0))
        return std::string("the sign position does not match the sign");
    if (!parts.integer_digits.empty() && parts.integer_digits[0] == '0')
        return std::string("a 0 before the point");
    if (parts.has_point && parts.fraction_digits.empty())
        return std::string("a point with no digit after it");
    if (parts.has_point && parts.fraction_digits.back() == '0')
        return std::string("zeros end the digits after the point");
    const int lead = leading_exponent(parts);
    const bool exponent_form_due = lead >= 16 || lead <= -2;
    if (parts.has_exponent != exponent_form_due)
        return std::string(parts.has_exponent ? "exponent form" : "no exponent form") +
               " with the first digit at 10^" + std::to_string(lead);
    if (parts.has_exponent && parts.integer_digits.size() != 1)
        return std::string("exponent form without exactly one digit before the point");
    if (significant_digits(parts).size() > significant_digit_count)
        return std::string("more than 16 significant digits");
    return std::nullopt;
}

// A decimal significand of 16 or 17 digits with the power of ten of its last one.
struct ScaledDigits {
    std::uint64_t digits = 0;
    int last_exponent = 0;
};

// The text's significant digits, padded with zeros to 16 at least.
ScaledDigits scaled_digits_of(const FreeFormat& parts) {
    std::string digits = significant_digits(parts);
    int last = leading_exponent(parts) - static_cast<int>(digits.size()) + 1;
    while (digits.size() < significant_digit_count) {
        digits += '0';
        --last;
    }
    return {std::strtoull(digits.c_str(), nullptr, 10), last};
}

// The correctly rounded 16 significant digits of |value| from the C++ library.
ScaledDigits correctly_rounded_digits(float value) {
    char text[40];  // d.ddddddddddddddde+XX
    const std::to_chars_result end =
        std::to_chars(text, text + sizeof text, std::fabs(static_cast<double>(value)),
                      std::chars_format::scientific, significant_digit_count - 1);
    *end.ptr = '\0';
    std::uint64_t digits = static_cast<std::uint64_t>(text[0] - '0');
    for (int i = 2; i < significant_digit_count + 1; ++i) digits = digits * 10 + (text[i] - '0');
    const int lead = std::atoi(text + significant_digit_count + 2);
    return {digits, lead - (significant_digit_count - 1)};
}

std::uint64_t times_power_of_ten(std::uint64_t value, int power) {
    for (int i = 0; i < power; ++i) value *= 10;
    return value;
}

// Within one unit of the 16th digit of the correctly rounded form, compared in
// units of the finer of the two last digits.
bool within_one_unit(const ScaledDigits& text, const ScaledDigits& exact) {
    const int finer = std::min(text.last_exponent, exact.last_exponent);
    const int text_shift = text.last_exponent - finer;
    const int exact_shift = exact.last_exponent - finer;
    if (text_shift > 2 || exact_shift > 2)
        return false;  // an exponent off by more than the rounding can move it
    const std::uint64_t a = times_power_of_ten(text.digits, text_shift);
    const std::uint64_t b = times_power_of_ten(exact.digits, exact_shift);
    const std::uint64_t unit = times_power_of_ten(1, exact_shift);
    return (a > b ? a - b : b - a) <= unit;
}

// Exact: a whole Single below 10^16 fits in 64 bits.
std::string whole_digits(float value) {
    return std::to_string(static_cast<std::uint64_t>(std::fabs(value)));
}

bool is_whole(float value) {
    return std::floor(value) == value;
}

// ---- Pictures -------------------------------------------------------------------

struct PictureCounts {
    int width = 0;
    int integer_places = 0;
    int fraction_places = 0;
};

PictureCounts count_places(std::string_view picture) {
    PictureCounts counts;
    counts.width = static_cast<int>(picture.size());
    const std::size_t point = picture.find('.');
    counts.integer_places = static_cast<int>(std::min(point, picture.size()));
    if (point != std::string_view::npos)
        counts.fraction_places = static_cast<int>(picture.size() - point - 1);
    return counts;
}

// Half a unit of the last place, with room for the 16-digit text's own error.
long double rounding_allowance(long double magnitude, const PictureCounts& counts) {
    const long double half = 0.5L * std::pow(10.0L, -counts.fraction_places);
    return half * (1 + 1e-12L) + magnitude * 1e-15L;
}

// Blanks, an optional '-', the integer digits, '.', the fraction digits.
std::optional<std::string> check_field_shape(std::string_view field, const PictureCounts& counts,
                                             float value) {
    if (static_cast<int>(field.size()) != counts.width)
        return "not the picture's width: " + quoted(field);
    const std::size_t start = field.find_first_not_of(' ');
    std::string_view number = field.substr(start == std::string_view::npos ? field.size() : start);
    const bool negative = !number.empty() && number[0] == '-';
    if (negative)
        number.remove_prefix(1);
    const std::size_t point = number.size() - counts.fraction_places - 1;
    if (counts.fraction_places == 0 || point >= number.size() || number[point] != '.')
        return "the point out of place: " + quoted(field);
    const std::string_view integer = number.substr(0, point);
    if (integer.empty() || !all_digits(integer) || !all_digits(number.substr(point + 1)))
        return "not digits around the point: " + quoted(field);
    if (integer.size() > 1 && integer[0] == '0')
        return "a leading 0: " + quoted(field);
    if (negative && value >= 0)
        return "a minus sign for a value not below zero: " + quoted(field);
    return std::nullopt;
}

std::optional<std::string> check_field_value(std::string_view field, const PictureCounts& counts,
                                             float value) {
    const long double shown = std::strtold(std::string(field).c_str(), nullptr);
    const long double v = value;
    if (std::fabs(shown - v) > rounding_allowance(std::fabs(v), counts))
        return "more than half a unit off the value: " + quoted(field);
    return std::nullopt;
}

// "%" is due only when the rounded value needs more integer positions than the
// picture has, counting one for a minus sign (a value taken as zero has none).
bool overflow_possible(float value, const PictureCounts& counts) {
    const long double magnitude = std::fabs(static_cast<long double>(value));
    const long double reach = magnitude + rounding_allowance(magnitude, counts);
    const bool too_many_digits = reach >= std::pow(10.0L, counts.integer_places);
    const bool minus_shown = value < 0 && magnitude > 1e-37L;
    const bool no_room_for_minus =
        counts.integer_places == 1 || reach >= std::pow(10.0L, counts.integer_places - 1);
    return too_many_digits || (minus_shown && no_room_for_minus);
}

std::optional<std::string> check_picture_field(const char* picture, float value) {
    const Extended v = widened(value);
    const std::string field = console::format_using(picture, v);
    const std::string text = console::free_format_text(v);
    const PictureCounts counts = count_places(picture);
    std::optional<std::string> problem;
    if (!field.empty() && field[0] == '%') {
        const std::string overflow = "%" + (text[0] == ' ' ? text.substr(1) : text);
        if (field != overflow)
            problem = "not the overflow form " + quoted(overflow) + ": " + quoted(field);
        else if (!overflow_possible(value, counts))
            problem = "overflow form although the value fits: " + quoted(field);
    } else {
        problem = check_field_shape(field, counts, value);
        if (!problem)
            problem = check_field_value(field, counts, value);
    }
    if (problem)
        return std::string(picture) + " of " + hex_bits(value) + ": " + *problem;
    return std::nullopt;
}

std::optional<std::string> check_non_finite(float value, std::string_view text) {
    const char* expected = std::isnan(value) ? " NaN " : (value < 0 ? "-Inf " : " Inf ");
    if (text != expected)
        return quoted(text) + " instead of " + quoted(expected);
    return std::nullopt;
}

std::optional<std::string> layout_problem(const std::optional<FreeFormat>& parts,
                                          std::string_view text, float value) {
    std::optional<std::string> problem;
    if (!parts)
        problem = "not a sign position, a number and one blank";
    else if (value == 0 && text != " 0 ")
        problem = "zero not written \" 0 \"";
    else if (value != 0)
        problem = check_nonzero_layout(*parts, value);
    if (problem)
        return quoted(text) + ": " + *problem;
    return std::nullopt;
}

std::optional<std::string> digits_problem(const FreeFormat& parts, std::string_view text,
                                          float value) {
    if (value == 0)
        return std::nullopt;  // " 0 " is the layout's to check
    if (is_whole(value) && std::fabs(value) < largest_exact_whole) {
        const std::string exact = whole_digits(value);
        if (parts.has_point || parts.has_exponent || parts.integer_digits != exact)
            return quoted(text) + ": a whole value not written as " + exact;
        return std::nullopt;
    }
    const ScaledDigits exact = correctly_rounded_digits(value);
    if (!within_one_unit(scaled_digits_of(parts), exact))
        return quoted(text) + ": more than one unit off " + std::to_string(exact.digits) + "E" +
               std::to_string(exact.last_exponent);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> check_free_format(std::uint32_t bits) {
    const float value = single_of(bits);
    const std::string text = console::free_format_text(widened(value));
    if (!std::isfinite(value))
        return check_non_finite(value, text);
    const std::optional<FreeFormat> parts = split(text);
    std::optional<std::string> problem = layout_problem(parts, text, value);
    if (!problem)
        problem = digits_problem(*parts, text, value);
    if (!problem)
        problem = check_reads_back(text, value);
    return problem;
}

std::optional<std::string> check_free_format_layout(std::string_view text, float value) {
    return layout_problem(split(text), text, value);
}

std::optional<std::string> check_digits(std::string_view text, float value) {
    const std::optional<FreeFormat> parts = split(text);
    if (!parts)
        return quoted(text) + ": not a sign position, a number and one blank";
    return digits_problem(*parts, text, value);
}

std::optional<std::string> check_reads_back(std::string_view text, float value) {
    std::size_t position = 0;
    const Extended read = console::read_number_field(text, position);
    if (position != text.size())
        return quoted(text) + ": the number field stops at " + std::to_string(position);
    // Beyond this the store would overflow (and record a fault for the program).
    const console::Float80 first_overflowing = console::Float80::from_double(0x1.ffffffp127);
    if (console::f80::abs(read.value()) >= first_overflowing)
        return quoted(text) + ": reads back beyond the largest Single";
    console::Single stored;
    stored = read;
    const float expected = value == 0 ? 0.0f : value;
    if (std::bit_cast<std::uint32_t>(stored.stored()) != std::bit_cast<std::uint32_t>(expected))
        return quoted(text) + ": reads back as " + hex_bits(stored.stored());
    return std::nullopt;
}

std::optional<std::string> check_picture_fields(std::uint32_t bits) {
    const float value = single_of(bits);
    if (!std::isfinite(value))
        return std::nullopt;  // the programs never lay out such a value
    const float whole = console::f80::to_float(console::whole_part(widened(value)).value());
    for (float shown : {value, whole}) {
        for (const char* picture : pictures) {
            if (std::optional<std::string> problem = check_picture_field(picture, shown))
                return problem;
        }
    }
    return std::nullopt;
}

}  // namespace number_text_checks
