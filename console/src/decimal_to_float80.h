// Decimal to 80 bits, correctly rounded: the number field's reading of values
// whose power of ten is not exact.
#pragma once

#include <cstdint>
#include <optional>

#include "float80.h"

namespace console {

// The largest |exponent| decimal_to_float80 takes.
inline constexpr int largest_decimal_exponent = 330;

// mantissa x 10^exponent rounded once to nearest, ties to even, at 64 bits (a
// non-zero result is then always normal); nothing when |exponent| passes
// largest_decimal_exponent, the range its exact integers are sized for.
std::optional<Float80> decimal_to_float80(std::uint64_t mantissa, int exponent);

}  // namespace console
