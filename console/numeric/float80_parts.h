// The pieces the out-of-line parts of Float80 share: a value taken apart, the
// special results, and 128-bit steps.
#pragma once

#include <bit>
#include <cstdint>

#include <console/float80.h>

namespace console::f80::detail {

// (hi:lo) / d for hi < d: the 64-bit quotient, and the remainder in `remainder`.
std::uint64_t div_128by64_portable(std::uint64_t hi, std::uint64_t lo, std::uint64_t d,
                                   std::uint64_t& remainder);
inline std::uint64_t div_128by64(std::uint64_t hi, std::uint64_t lo, std::uint64_t d,
                                 std::uint64_t& remainder) {
#if FLOAT80_HAS_INT128
    const Native128 n = (static_cast<Native128>(hi) << 64) | lo;
    remainder = static_cast<std::uint64_t>(n % d);
    return static_cast<std::uint64_t>(n / d);
#else
    return div_128by64_portable(hi, lo, d, remainder);
#endif
}

inline constexpr std::uint64_t all_ones = ~std::uint64_t{0};
inline constexpr std::uint64_t quarter = 0x4000000000000000u;
inline constexpr std::uint64_t three_quarters = 0xC000000000000000u;

// A finite non-zero value with its significand normalized: (-1)^negative x
// significand x 2^(exponent - 16383 - 63); exponent below 1 for denormals.
struct Parts {
    bool negative;
    std::int32_t exponent;
    std::uint64_t significand;
};

// For a finite non-zero supported encoding (a pseudo-denormal reads with exponent 1).
inline Parts unpack(Float80 v) {
    std::int32_t exponent = v.exponent_field();
    std::uint64_t significand = v.significand();
    if (exponent == 0) {
        exponent = 1;
        const int shift = std::countl_zero(significand);
        significand <<= shift;
        exponent -= shift;
    }
    return {v.sign_bit(), exponent, significand};
}

inline Float80 zero(bool negative) {
    return Float80::from_bits(negative ? 0x8000 : 0, 0);
}

inline Float80 quieted(Float80 v) {
    return Float80::from_bits(v.sign_exponent(), v.significand() | Float80::quiet_bit);
}

inline Float80 invalid(Flags& flags) {
    flags |= flag_invalid;
    return Float80::indefinite();
}

// The x87's rule: a signalling NaN raises invalid; a quiet NaN is preferred to a
// signalling one; of two of a kind, the larger significand, the positive on a tie.
inline Float80 propagate_nan(Float80 a, Float80 b, Flags& flags) {
    if (a.is_signaling_nan() || b.is_signaling_nan())
        flags |= flag_invalid;
    if (a.is_nan() && b.is_nan()) {
        const bool a_quiet = a.is_quiet_nan();
        const bool b_quiet = b.is_quiet_nan();
        if (a_quiet != b_quiet)
            return a_quiet ? a : quieted(b);
        if (a.significand() != b.significand())
            return quieted(a.significand() > b.significand() ? a : b);
        return quieted(a.sign_bit() ? b : a);
    }
    return quieted(a.is_nan() ? a : b);
}

inline Float80 propagate_nan(Float80 a, Flags& flags) {
    if (a.is_signaling_nan())
        flags |= flag_invalid;
    return quieted(a);
}

// An exact finite non-zero value (possibly a denormal to re-encode).
inline Float80 repack(Float80 v, Flags& flags) {
    const Parts p = unpack(v);
    return round_pack(p.negative, p.exponent, p.significand, 0, flags);
}

// ---- 128-bit arithmetic
// ----------------------------------------------------------------------------
inline bool less128(U128 a, U128 b) {
    return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo);
}

inline U128 sub128(U128 a, U128 b) {
    return {a.hi - b.hi - (a.lo < b.lo), a.lo - b.lo};
}

}  // namespace console::f80::detail
