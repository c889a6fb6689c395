// The out-of-line part of the software 80-bit float's arithmetic: special operands,
// the one rounding of every precision and direction, division, the conversions out.
#include <console/float80.h>

#include "numeric/float80_parts.h"

namespace console::f80 {
namespace detail {
namespace {

// A precision to round to: significand bits (the integer bit counted), exponent
// bias, and the biased exponent of infinities.
struct Format {
    int precision;
    int bias;
    int max_exponent;
};
constexpr Format extended_format{64, Float80::exponent_bias, Float80::max_exponent_field};

// A rounded magnitude: the kept bits right-aligned (the integer bit at precision - 1
// when normal) and the biased exponent: 0 for a denormal or zero (1 when the
// rounding carried into the smallest normal), max_exponent for an infinity.
struct Rounded {
    std::int32_t exponent;
    std::uint64_t significand;
};

// The one rounding of every precision and direction: (-1)^negative x (significand +
// extra/2^64) x 2^(exponent - 16383 - 63), with bit 63 of significand set and the
// 80-bit biased exponent unbounded, to `format`. Raises inexact; overflow; and
// underflow when inexact and tiny after rounding (as the x87: tiny unless rounding
// with an unbounded exponent would reach the smallest normal).
Rounded round_to_format(Format format, bool negative, std::int64_t exponent,
                        std::uint64_t significand, std::uint64_t extra, Rounding direction,
                        Flags& flags) {
    const std::int64_t biased = exponent - Float80::exponent_bias + format.bias;
    // Zero for the 64-bit format, so that `extra` alone decides the rounding; 11 for a 53-bit one,
    // whose lowest significand bits join `extra` below the kept part.
    const std::uint64_t dropped = static_cast<std::uint64_t>(64 - format.precision);
    const std::uint64_t integer_bit = std::uint64_t{1} << (format.precision - 1);
    const std::uint64_t all_kept = integer_bit | (integer_bit - 1);
    if (biased >= 1) {
        const U128 parts = shift_right_sticky({significand, extra}, dropped);
        std::uint64_t kept = parts.hi;
        std::int64_t e = biased;
        if (parts.lo != 0) {
            flags |= flag_inexact;
            // The increment sits inside the condition: it happens whenever the rounding goes away
            // from zero, while the comparison sees the value before it. Only an all-ones
            // significand carries out of its width.
            if (rounds_away(negative, kept & 1, parts.lo, direction) && kept++ == all_kept) {
                kept = integer_bit;  // carried out: 2^precision, one binade up
                ++e;
            }
        }
        // Tested after the rounding, so a carry out of the largest finite value counts as overflow
        // too.
        if (e >= format.max_exponent) {
            flags |= flag_overflow | flag_inexact;
            // Asks how the direction treats an odd value exactly halfway: nearest-even goes away
            // and gives infinity, while a direction that does not round away stops at the largest
            // finite value.
            if (rounds_away(negative, true, half_bit, direction))
                return {format.max_exponent, integer_bit};
            return {format.max_exponent - 1, all_kept};
        }
        return {static_cast<std::int32_t>(e), kept};
    }
    bool tiny = true;
    // At biased 0 the value lies in the binade just below the smallest normal. Only an all-ones
    // significand that rounds up at full precision reaches that normal, and then the result is not
    // tiny; all_kept is odd, hence the `true`. Below biased 0 one rounding cannot get there.
    if (biased == 0) {
        const U128 unbounded = shift_right_sticky({significand, extra}, dropped);
        tiny = !(unbounded.hi == all_kept && rounds_away(negative, true, unbounded.lo, direction));
    }
    // Aligns the value to biased exponent 1, the scale denormals share: biased 0 shifts one place
    // more than `dropped`, biased -3 four more. It starts again from the unrounded significand,
    // since rounding an already rounded value could go wrong at a tie.
    const U128 parts =
        shift_right_sticky({significand, extra}, dropped + static_cast<std::uint64_t>(1 - biased));
    std::uint64_t kept = parts.hi;
    // An exact denormal raises no flag at all, not even underflow.
    if (parts.lo != 0) {
        flags |= flag_inexact;
        if (tiny)
            flags |= flag_underflow;
        kept += rounds_away(negative, kept & 1, parts.lo, direction);
    }
    return {(kept & integer_bit) ? 1 : 0, kept};
}

}  // namespace

// The caller must keep hi < d, which also rules out a zero d; otherwise the quotient would not fit
// in 64 bits.
std::uint64_t div_128by64_portable(std::uint64_t hi, std::uint64_t lo, std::uint64_t d,
                                   std::uint64_t& remainder) {
    // Knuth's algorithm D in base 2^32 (Hacker's Delight, divlu), for hi < d.
    constexpr std::uint64_t b = 0x100000000u;
    // Moving the divisor's top bit to bit 63 keeps each trial digit at most two too large. The
    // remainder is scaled by the same 2^s and shifted back at the end.
    const int s = std::countl_zero(d);
    d <<= s;
    const std::uint64_t vn1 = d >> 32, vn0 = d & 0xffffffffu;
    // The case s == 0 is apart because a shift by 64 is undefined.
    const std::uint64_t un32 = s == 0 ? hi : (hi << s) | (lo >> (64 - s));
    const std::uint64_t un10 = lo << s;
    const std::uint64_t un1 = un10 >> 32, un0 = un10 & 0xffffffffu;
    std::uint64_t q1 = un32 / vn1;
    std::uint64_t rhat = un32 - q1 * vn1;
    // Lowers the trial digit while the divisor's low half shows it too large. Once rhat reaches b
    // the test could no longer succeed, and b * rhat would overflow, so the loop stops.
    while (q1 >= b || q1 * vn0 > b * rhat + un1) {
        --q1;
        rhat += vn1;
        if (rhat >= b)
            break;
    }
    // The products may wrap, but the true difference is below d, so arithmetic modulo 2^64 gives
    // it exactly.
    const std::uint64_t un21 = un32 * b + un1 - q1 * d;
    std::uint64_t q0 = un21 / vn1;
    rhat = un21 - q0 * vn1;
    while (q0 >= b || q0 * vn0 > b * rhat + un0) {
        --q0;
        rhat += vn1;
        if (rhat >= b)
            break;
    }
    remainder = (un21 * b + un0 - q0 * d) >> s;
    return q1 * b + q0;
}

// The rounded exponent is at most the 15-bit maximum, so it never runs into the sign at bit 15.
Float80 round_pack_slow(bool negative, std::int32_t exponent, std::uint64_t significand,
                        std::uint64_t extra, Flags& flags) {
    const Rounded r = round_to_format(extended_format, negative, exponent, significand, extra,
                                      Rounding::to_nearest_even, flags);
    return Float80::from_bits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | r.exponent),
                              r.significand);
}

// The order of the tests matters: unsupported encodings come before NaNs, and both before
// infinities and zeros. What remains is finite and non-zero, and unpacking lets denormals take the
// same path as normal values.
Float80 add_special(Float80 a, Float80 b, Flags& flags) {
    if (!a.is_supported() || !b.is_supported())
        return invalid(flags);
    if (a.is_nan() || b.is_nan())
        return propagate_nan(a, b, flags);
    if (a.is_infinite()) {
        if (b.is_infinite() && a.sign_bit() != b.sign_bit())
            return invalid(flags);
        return a;
    }
    if (b.is_infinite())
        return b;
    if (a.is_zero()) {
        // Two zeros sum to -0 only when both are negative; -0 + +0 gives +0.
        if (b.is_zero())
            return zero(a.sign_bit() && b.sign_bit());
        return repack(b, flags);
    }
    if (b.is_zero())
        return repack(a, flags);
    const Parts pa = unpack(a);
    const Parts pb = unpack(b);
    return add_normalized(pa.negative, pa.exponent, pa.significand, pb.negative, pb.exponent,
                          pb.significand, flags);
}

Float80 subtract_special(Float80 a, Float80 b, Flags& flags) {
    if (!a.is_supported() || !b.is_supported())
        return invalid(flags);
    // NaNs are handled before b is negated, so that a propagated NaN keeps its own sign.
    if (a.is_nan() || b.is_nan())
        return propagate_nan(a, b, flags);
    return add_special(a, negate(b), flags);
}

Float80 multiply_special(Float80 a, Float80 b, Flags& flags) {
    if (!a.is_supported() || !b.is_supported())
        return invalid(flags);
    if (a.is_nan() || b.is_nan())
        return propagate_nan(a, b, flags);
    const bool negative = a.sign_bit() != b.sign_bit();
    if (a.is_infinite() || b.is_infinite()) {
        // Infinity times zero has no value, so this comes before the infinite result.
        if (a.is_zero() || b.is_zero())
            return invalid(flags);
        return Float80::infinity(negative);
    }
    if (a.is_zero() || b.is_zero())
        return zero(negative);
    const Parts pa = unpack(a);
    const Parts pb = unpack(b);
    return multiply_normalized(negative, pa.exponent, pa.significand, pb.exponent, pb.significand,
                               flags);
}

std::partial_ordering compare_special(Float80 a, Float80 b) {
    if (!a.is_supported() || !b.is_supported() || a.is_nan() || b.is_nan())
        return std::partial_ordering::unordered;
    if (a.is_zero() && b.is_zero())
        return std::partial_ordering::equivalent;
    // A zero counts as non-negative whatever its sign bit: -0 against -5 is decided here as
    // greater, and -0 against +5 goes on to the magnitudes.
    const bool na = a.sign_bit() && !a.is_zero();
    const bool nb = b.sign_bit() && !b.is_zero();
    if (na != nb)
        return na ? std::partial_ordering::less : std::partial_ordering::greater;
    // Same sign: the magnitude as (exponent, significand) with exponent 0 read as 1.
    const int ea = a.exponent_field() == 0 ? 1 : a.exponent_field();
    // Exponent fields 0 and 1 have the same scale, so between them the significands must decide.
    const int eb = b.exponent_field() == 0 ? 1 : b.exponent_field();
    std::partial_ordering magnitude = std::partial_ordering::equivalent;
    if (a.is_zero())
        magnitude = std::partial_ordering::less;
    else if (b.is_zero())
        magnitude = std::partial_ordering::greater;
    else if (ea != eb)
        magnitude = ea < eb ? std::partial_ordering::less : std::partial_ordering::greater;
    else if (a.significand() != b.significand())
        magnitude = a.significand() < b.significand() ? std::partial_ordering::less
                                                      : std::partial_ordering::greater;
    // Comparing 0 with the ordering reverses it, since of two negative values the one with the
    // larger magnitude is less: for -3 and -2, greater becomes less.
    return na ? 0 <=> magnitude : magnitude;
}

// Returns the encoding right-aligned: with 52 fraction and 11 exponent bits the sign is bit 63,
// the largest exponent field 2047 and the quiet bit is bit 51.
std::uint64_t narrow_slow(Float80 v, int fraction_bits, int exponent_bits, Flags& flags) {
    const std::uint64_t sign = static_cast<std::uint64_t>(v.sign_bit())
                               << (fraction_bits + exponent_bits);
    const std::uint64_t max_exponent = (std::uint64_t{1} << exponent_bits) - 1;
    const std::uint64_t infinity = max_exponent << fraction_bits;
    const std::uint64_t quiet = std::uint64_t{1} << (fraction_bits - 1);
    if (!v.is_supported()) {
        flags |= flag_invalid;
        // An unsupported encoding has no meaningful sign or payload, so the result is a fixed
        // negative quiet NaN, whatever v's sign.
        return (std::uint64_t{1} << (fraction_bits + exponent_bits)) | infinity | quiet;
    }
    if (v.is_nan()) {
        if (v.is_signaling_nan())
            flags |= flag_invalid;
        // The left shift drops the explicit integer bit, then the top fraction_bits of the payload
        // are kept. Setting `quiet` turns a signaling NaN into a quiet one and keeps the fraction
        // non-zero, which would otherwise read as infinity.
        return sign | infinity | quiet | ((v.significand() << 1) >> (64 - fraction_bits));
    }
    if (v.is_infinite())
        return sign | infinity;
    if (v.is_zero())
        return sign;
    const Parts p = unpack(v);
    // The precision counts the integer bit that the narrow format leaves implicit: 52 fraction
    // bits give precision 53, and 2047 >> 1 gives the bias 1023.
    const Format format{fraction_bits + 1, static_cast<int>(max_exponent >> 1),
                        static_cast<int>(max_exponent)};
    const Rounded r = round_to_format(format, p.negative, p.exponent, p.significand, 0,
                                      Rounding::to_nearest_even, flags);
    // The mask removes the integer bit. That also leaves an infinity with a zero fraction, and a
    // denormal rounded up to the smallest normal with exponent 1 and fraction 0.
    return sign | (static_cast<std::uint64_t>(r.exponent) << fraction_bits) |
           (r.significand & ((std::uint64_t{1} << fraction_bits) - 1));
}

}  // namespace detail

using detail::Parts;
using detail::unpack;

Float80 divide(Float80 a, Float80 b, Flags& flags) {
    const bool negative = a.sign_bit() != b.sign_bit();
    if (!detail::both_normal(a, b)) {
        if (!a.is_supported() || !b.is_supported())
            return detail::invalid(flags);
        if (a.is_nan() || b.is_nan())
            return detail::propagate_nan(a, b, flags);
        // Infinite dividends are settled before the zero divisor, so infinity / 0 is infinity
        // without the division-by-zero flag.
        if (a.is_infinite()) {
            if (b.is_infinite())
                return detail::invalid(flags);
            return Float80::infinity(negative);
        }
        if (b.is_infinite())
            return detail::zero(negative);
        if (b.is_zero()) {
            if (a.is_zero())
                return detail::invalid(flags);
            flags |= flag_division_by_zero;
            return Float80::infinity(negative);
        }
        if (a.is_zero())
            return detail::zero(negative);
    }
    const Parts pa = unpack(a);
    const Parts pb = unpack(b);
    std::int32_t exponent = pa.exponent - pb.exponent + Float80::exponent_bias;
    std::uint64_t hi = pa.significand;
    std::uint64_t lo = 0;
    // Scales the dividend so that hi < divisor, as the division needs, and the quotient has bit 63
    // set, as the rounding needs. For 1/3 the significand 2^63 is below 3 x 2^62, so the exponent
    // 16383 - 16384 + 16383 = 16382 drops to 16381, that of 1.33 x 2^-2.
    if (pa.significand < pb.significand) {
        --exponent;
    } else {
        lo = hi << 63;
        hi >>= 1;
    }
    std::uint64_t r;
    const std::uint64_t q = detail::div_128by64(hi, lo, pb.significand, r);
    // The remainder's part of the divisor, as far as the rounding needs it.
    std::uint64_t extra = 0;
    if (r != 0) {
        // Comparing r with divisor - r tells which side of half the remainder is on without
        // forming 2r, which could overflow. For 1/3, r = 2^63 exceeds 2^62, so three quarters
        // stands for the true two thirds and the quotient rounds up.
        const std::uint64_t other = pb.significand - r;
        extra = r > other    ? detail::three_quarters
                : r == other ? detail::half_bit
                             : detail::quarter;
    }
    return detail::round_pack(negative, exponent, q, extra, flags);
}

}  // namespace console::f80
