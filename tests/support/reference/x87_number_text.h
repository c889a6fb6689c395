// The number text and the number field computed on the x87 long double, as the
// console computed them before its Extended became the software Float80: the
// reference of the differential checks (x86 only).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "reference/float80_reference.h"

#if FLOAT80_HARDWARE_REFERENCE

namespace x87_reference {

// Where the powers of ten beyond the correctly rounded table come from: exp2l,
// one unit off for some exponents, as the console had it, or correctly rounded.
enum class PowersBeyondTable { exp2l, correctly_rounded };

std::string free_format_text(long double value,
                             PowersBeyondTable powers = PowersBeyondTable::exp2l);
std::string format_using(std::string_view picture, long double value,
                         PowersBeyondTable powers = PowersBeyondTable::exp2l);

// The number field from `position`, as console::read_number_field.
long double read_number_field(std::string_view line, std::size_t& position);

}  // namespace x87_reference

#endif  // FLOAT80_HARDWARE_REFERENCE
