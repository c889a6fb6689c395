// Float80 beyond the operators an expression compiles to: the square root, whole
// values, scaling, decomposition, and the correctly rounded base-2 exponential and
// logarithm. The console's own code and its tests use these; programs do not.
#pragma once

#include <cstdint>
#include <optional>

#include <console/float80.h>

namespace console::f80 {

Float80 sqrt(Float80 a, Flags& flags);  // sqrt(-0) = -0; below zero: invalid
inline Float80 sqrt(Float80 a) {
    Flags ignored = 0;
    return sqrt(a, ignored);
}

// The whole number v, when v is whole and within the type's range; nothing otherwise.
std::optional<std::int64_t> to_int64(Float80 v);
std::optional<std::uint64_t> to_uint64(Float80 v);

// ---- Whole values and scaling ----------------------------------------------------------------

// The whole value nearest v in the given direction, exact (inexact when it differs
// from v); NaNs quieted, infinities and zeros as they are, the sign of a zero result
// that of v (floor(-0.5) = -1, floor(0.5) = +0, floor(-0) = -0).
Float80 round_to_whole(Float80 v, Rounding direction, Flags& flags);
inline Float80 round_to_whole(Float80 v, Rounding direction) {
    Flags ignored = 0;
    return round_to_whole(v, direction, ignored);
}
// The greatest whole value not above v.
inline Float80 floor(Float80 v, Flags& flags) {
    return round_to_whole(v, Rounding::down, flags);
}
inline Float80 floor(Float80 v) {
    return round_to_whole(v, Rounding::down);
}
inline Float80 trunc(Float80 v) {
    return round_to_whole(v, Rounding::toward_zero);
}
// Round to a whole value, ties to even (nearbyint under round-to-nearest).
inline Float80 nearbyint(Float80 v) {
    return round_to_whole(v, Rounding::to_nearest_even);
}

// v x 2^n rounded once (ldexp): exact unless the result leaves the normal range.
Float80 scale_by_power_of_two(Float80 v, int n, Flags& flags);
inline Float80 scale_by_power_of_two(Float80 v, int n) {
    Flags ignored = 0;
    return scale_by_power_of_two(v, n, ignored);
}

// ---- Decomposition ------------------------------------------------------------------------------
inline constexpr int exponent_of_zero = -2147483647 - 1;  // also of NaNs (as ilogbl on x86 glibc)
inline constexpr int exponent_of_infinity = 2147483647;
// The e with 2^e <= |v| < 2^(e+1) for a finite non-zero v (denormals included, down
// to -16445); exponent_of_zero for zero and NaN, exponent_of_infinity for infinities.
int binary_exponent(Float80 v);
// v is finite and a whole number (zeros included).
bool is_whole(Float80 v);

// ---- Base-2 exponential and logarithm, correctly rounded ---------------------------
// 2^v rounded once to nearest (ties cannot occur except for whole v, where the
// result is exact or the tie below the denormals rounds to even). Overflow above
// 16383.99..., underflow below -16382; 2^-inf = +0, 2^+inf = +inf.
Float80 exp2(Float80 v, Flags& flags);
inline Float80 exp2(Float80 v) {
    Flags ignored = 0;
    return exp2(v, ignored);
}
// log2 v rounded once to nearest; exact for powers of two. log2(+-0) = -inf with
// division by zero; below zero: invalid; log2(+inf) = +inf.
Float80 log2(Float80 v, Flags& flags);
inline Float80 log2(Float80 v) {
    Flags ignored = 0;
    return log2(v, ignored);
}

namespace detail {
// The same at a fixed working precision of `limbs` 64-bit words (2, 4 or 8), for
// tests of the precision ladder; `certain` says whether the rounding test passed.
Float80 exp2_at_precision(Float80 v, int limbs, Flags& flags, bool& certain);
Float80 log2_at_precision(Float80 v, int limbs, Flags& flags, bool& certain);
// How many results of exp2 and log2 so far the last precision could not make
// certain (each then rounded from the 512-bit value, possibly one unit off).
unsigned uncertain_exp2_log2_results();
}  // namespace detail

}  // namespace console::f80
