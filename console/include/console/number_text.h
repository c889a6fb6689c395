// The number text: a value as the free format and a picture write it.
#pragma once

#include <string>
#include <string_view>

#include <console/numeric.h>

namespace console {

// Free format: sign position, up to 16 significant digits, one trailing blank.
std::string free_format_text(Extended value);

// The value laid out by a picture of '#' and at most one '.', right-aligned in the
// picture's width; "%" and the free-format text when it does not fit.
std::string format_using(std::string_view picture, Extended value);

}  // namespace console
