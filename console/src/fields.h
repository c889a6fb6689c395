// The two fields a typed line is read as: a number and a text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console.h"

namespace console {

// The number field from `position`: decimal (sign, digits, point, exponent) or
// &H/&O/&B whole numbers. Invalid or absent gives 0. `position` is left past the
// field, its trailing blanks and one comma.
Extended read_number_field(std::string_view line, std::size_t& position);

// The text field from `position`: quoted, or up to the first comma.
std::string read_text_field(std::string_view line, std::size_t& position);

}  // namespace console
