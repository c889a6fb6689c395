// The two fields a typed line is read as: a number and a text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <console/numeric.h>

namespace console {

// What a number field says before it becomes a value: +-mantissa x 10^exponent
// (an &H/&O/&B whole number with exponent 0).
struct FieldNumber {
    bool negative = false;
    std::uint64_t mantissa = 0;
    int exponent = 0;
};

// Reads the number field from `position` as read_number_field does; nothing when
// it is invalid or absent.
std::optional<FieldNumber> parse_number_field(std::string_view line, std::size_t& position);

// The number field from `position`: decimal (sign, digits, point, exponent) or
// &H/&O/&B whole numbers. Invalid or absent gives 0. `position` is left past the
// field, its trailing blanks and one comma.
Extended read_number_field(std::string_view line, std::size_t& position);

// The text field from `position`: quoted, or up to the first comma.
std::string read_text_field(std::string_view line, std::size_t& position);

}  // namespace console
