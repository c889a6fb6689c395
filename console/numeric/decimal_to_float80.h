// Decimal scaling in 80 bits: the exact powers of ten, and the correctly rounded
// reading of values whose power of ten is not exact.
#pragma once

#include <cstdint>
#include <optional>

#include <console/float80.h>

namespace console {

// 10^n for 0 <= n <= last_exact_power_of_ten, exactly (10^18 < 2^64).
inline constexpr int last_exact_power_of_ten = 18;
constexpr Float80 exact_power_of_ten(int n) {
    std::uint64_t power = 1;
    for (int i = 0; i < n; ++i) power *= 10;
    return Float80::from_uint64(power);
}

// The largest |exponent| decimal_to_float80 takes.
inline constexpr int largest_decimal_exponent = 330;

// mantissa x 10^exponent rounded once to nearest, ties to even, at 64 bits (a
// non-zero result is then always normal); nothing when |exponent| passes
// largest_decimal_exponent, the range its exact integers are sized for.
std::optional<Float80> decimal_to_float80(std::uint64_t mantissa, int exponent);

}  // namespace console
