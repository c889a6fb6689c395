// The layout of the number text: text work on a value's decimal digits, apart
// from the arithmetic that finds them.
#pragma once

#include <string>
#include <string_view>

namespace console {

// |v| = digits x 10^exponent; digits has no leading zeros ("0" for zero).
struct DecimalForm {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// Free format: the sign position, the number (exponent form where the digits
// would not show within 16 places), one trailing blank.
std::string free_format_layout(const DecimalForm& form);

// The field a picture of '#' and at most one '.' makes of a finite value's
// decimal form: right-aligned in the picture's width, rounded half away from
// zero on the digits its free format shows; the overflow form of that free
// format when it does not fit.
std::string picture_layout(std::string_view picture, const DecimalForm& form);

// "%" and the free-format text, without its sign position when that is a blank.
std::string overflow_form(const std::string& text);

// Whether `text` is a field in the overflow form: "%" first, the free format's
// trailing blank last.
bool is_overflow_form(std::string_view text);

}  // namespace console
