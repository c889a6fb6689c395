// The rules every Single's number text must keep, checked without the formatting
// code: the layout is read off the text itself, the digits are compared with the
// C library's correctly rounded ones, and the number field reads the text back.
// Each check takes one bit pattern (for a pattern sweep) or one text, and says
// what is wrong, or nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace number_text_checks {

// The free format of the Single `bits`, widened to Extended. Finite: the layout,
// the digits and the round trip below. Non-finite: " Inf ", "-Inf " or " NaN ".
std::optional<std::string> check_free_format(std::uint32_t bits);

// The layout of a free-format text of `value`: a sign position (blank, or '-' for
// a value below zero), digits with at most one '.', no '0' before the '.', no
// zeros ending the digits after it, an exponent part "E+ddd"/"E-ddd" with one
// digit before the point exactly when the first digit stands for 10^16 or more
// or for 10^-2 or less, at most 16 significant digits, one trailing blank.
std::optional<std::string> check_free_format_layout(std::string_view text, float value);

// The text's value is within one unit of the 16th significant digit of the
// correctly rounded decimal of `value`, and is exact for whole values below 2^52.
std::optional<std::string> check_digits(std::string_view text, float value);

// The number field reads the whole text, and its value stored into a Single gives
// `value` back; -0 comes back as +0, since its text is " 0 ".
std::optional<std::string> check_reads_back(std::string_view text, float value);

// Every picture the programs use, for the widened Single and for its whole part:
// the field is exactly the picture's width, blanks then an optional '-' then the
// digits with the point in place, and within half a unit of its last place of
// the value; or it is "%" and the free-format text, and then the value (rounded
// to the picture's places) needs more integer positions than the picture has.
std::optional<std::string> check_picture_fields(std::uint32_t bits);

}  // namespace number_text_checks
