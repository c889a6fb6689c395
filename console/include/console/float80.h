// A software 80-bit extended float: the value set and the arithmetic of the x87
// double-extended format, bit for bit, on any processor.
//
// Layout: a sign bit, a 15-bit biased exponent (bias 16383) and a 64-bit
// significand with an explicit integer bit, exactly as the x87 stores it. Every
// operation rounds once to nearest, ties to even, at 64 bits, with gradual
// underflow, as the x87 does with precision control at 64 bits and every exception
// masked; NaN results follow the x87's rules (the "real indefinite" for an invalid
// operation, a NaN operand quieted, of two NaNs the one with the larger
// significand). Integer arithmetic only, no long double: the one floating-point
// instruction is the binary64 square root that seeds the integer square root, and
// any seed above the root gives the same root, so the bits are the same on x86-64,
// ARM64 and 32-bit ARM whatever the rounding mode.
//
// Each operation exists in two forms: `add(a, b)` and `add(a, b, flags)`, the
// second OR-ing into `flags` the IEEE exceptions it raised (bit values of the x87
// status word: invalid 0x01, division by zero 0x04, overflow 0x08, underflow 0x10,
// inexact 0x20; the denormal-operand bit 0x02 is never set).
//
// Encodings the x87 rejects (an unnormal: exponent not 0 with the integer bit
// clear; pseudo-infinity and pseudo-NaN alike) are invalid operands, as on the
// 387 and later: the result is the real indefinite. Pseudo-denormals (exponent 0,
// integer bit set) are read as the x87 reads them, with exponent 1.
#pragma once

#include <bit>
#include <compare>
#include <cstdint>
#include <optional>

#include <console/bit_cast.h>

#if defined(__SIZEOF_INT128__) && !defined(FLOAT80_NO_INT128)
#define FLOAT80_HAS_INT128 1
#else
#define FLOAT80_HAS_INT128 0
#endif

namespace console::f80 {

// IEEE exception flags, with the bit values of the x87 status word.
using Flags = std::uint8_t;
inline constexpr Flags flag_invalid = 0x01;
inline constexpr Flags flag_division_by_zero = 0x04;
inline constexpr Flags flag_overflow = 0x08;
inline constexpr Flags flag_underflow = 0x10;  // tiny after rounding and inexact, as the x87
inline constexpr Flags flag_inexact = 0x20;

// The rounding directions: every arithmetic result rounds to nearest, ties to even;
// the others serve whole values (floor, trunc).
enum class Rounding { to_nearest_even, down, up, toward_zero };

class Float80 {
  public:
    static constexpr int exponent_bias = 16383;
    static constexpr int max_exponent_field = 0x7fff;
    static constexpr std::uint64_t integer_bit = 0x8000000000000000u;
    static constexpr std::uint64_t quiet_bit = 0x4000000000000000u;

    // +0.
    constexpr Float80() = default;

    // The raw encoding: bit 15 of sign_exponent is the sign, bits 0-14 the exponent.
    static constexpr Float80 from_bits(std::uint16_t sign_exponent, std::uint64_t significand) {
        Float80 v;
        v.sign_exponent_ = sign_exponent;
        v.significand_ = significand;
        return v;
    }
    constexpr std::uint16_t sign_exponent() const { return sign_exponent_; }
    constexpr std::uint64_t significand() const { return significand_; }
    constexpr bool sign_bit() const { return (sign_exponent_ & 0x8000u) != 0; }
    constexpr int exponent_field() const { return sign_exponent_ & 0x7fff; }

    // ---- Classification (of the encoding; never raises anything) ----------------
    constexpr bool is_nan() const {
        return exponent_field() == max_exponent_field && (significand_ & integer_bit) &&
               (significand_ << 1) != 0;
    }
    constexpr bool is_signaling_nan() const { return is_nan() && !(significand_ & quiet_bit); }
    constexpr bool is_quiet_nan() const { return is_nan() && (significand_ & quiet_bit); }
    constexpr bool is_infinite() const {
        return exponent_field() == max_exponent_field && significand_ == integer_bit;
    }
    // Zero, denormal (pseudo-denormals included) or normal.
    constexpr bool is_finite() const {
        return exponent_field() != max_exponent_field && is_supported();
    }
    constexpr bool is_zero() const { return exponent_field() == 0 && significand_ == 0; }
    constexpr bool is_denormal() const { return exponent_field() == 0 && significand_ != 0; }
    constexpr bool is_normal() const {
        return exponent_field() != 0 && exponent_field() != max_exponent_field &&
               (significand_ & integer_bit);
    }
    // False for the encodings the x87 rejects as operands: unnormals, pseudo-infinities
    // and pseudo-NaNs (exponent not 0, integer bit clear). No operation produces one.
    constexpr bool is_supported() const {
        return exponent_field() == 0 || (significand_ & integer_bit);
    }

    // ---- Exact conversions in --------------------------------------------------------
    static constexpr Float80 from_int64(std::int64_t value) {
        const bool negative = value < 0;
        const std::uint64_t magnitude =
            negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        return from_magnitude(negative, magnitude);
    }
    static constexpr Float80 from_uint64(std::uint64_t value) {
        return from_magnitude(false, value);
    }
    static constexpr Float80 from_int(int value) { return from_int64(value); }

    // A binary64 value, exactly; a signalling NaN is quieted and raises invalid.
    static constexpr Float80 from_binary64_bits(std::uint64_t bits, Flags& flags) {
        return from_ieee(bits, 52, 11, flags);
    }
    static constexpr Float80 from_binary64_bits(std::uint64_t bits) {
        Flags ignored = 0;
        return from_binary64_bits(bits, ignored);
    }
    static constexpr Float80 from_double(double value) {
        return from_binary64_bits(console::bit_cast<std::uint64_t>(value));
    }
    // A binary32 value, exactly; a signalling NaN is quieted and raises invalid.
    static constexpr Float80 from_binary32_bits(std::uint32_t bits, Flags& flags) {
        return from_ieee(bits, 23, 8, flags);
    }
    static constexpr Float80 from_binary32_bits(std::uint32_t bits) {
        Flags ignored = 0;
        return from_binary32_bits(bits, ignored);
    }
    static constexpr Float80 from_float(float value) {
        return from_binary32_bits(console::bit_cast<std::uint32_t>(value));
    }

    // ---- Constants ----------------------------------------------------------------------
    static constexpr Float80 infinity(bool negative = false) {
        return from_bits(static_cast<std::uint16_t>((negative ? 0x8000u : 0u) | 0x7fffu),
                         integer_bit);
    }
    // The x87 "real indefinite": the QNaN of every invalid operation.
    static constexpr Float80 indefinite() { return from_bits(0xffff, integer_bit | quiet_bit); }
    static constexpr Float80 largest_finite(bool negative = false) {
        return from_bits(static_cast<std::uint16_t>((negative ? 0x8000u : 0u) | 0x7ffeu),
                         ~std::uint64_t{0});
    }

  private:
    static constexpr Float80 from_magnitude(bool negative, std::uint64_t magnitude) {
        if (magnitude == 0)
            return from_bits(negative ? 0x8000 : 0, 0);
        const int shift = std::countl_zero(magnitude);
        return from_bits(
            static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (exponent_bias + 63 - shift)),
            magnitude << shift);
    }
    // An IEEE binary format with `fraction_bits` and `exponent_bits`, widened exactly.
    static constexpr Float80 from_ieee(std::uint64_t bits, int fraction_bits, int exponent_bits,
                                       Flags& flags) {
        const bool negative = (bits >> (fraction_bits + exponent_bits)) & 1u;
        const std::uint16_t sign = negative ? 0x8000 : 0;
        const std::uint64_t fraction = bits & ((std::uint64_t{1} << fraction_bits) - 1);
        const int max_exponent = (1 << exponent_bits) - 1;
        const int bias = max_exponent >> 1;
        const int exponent = static_cast<int>((bits >> fraction_bits) & max_exponent);
        const int shift_up = 63 - fraction_bits;
        if (exponent == max_exponent) {
            if (fraction == 0)
                return infinity(negative);
            if (!(fraction >> (fraction_bits - 1)))
                flags |= flag_invalid;  // signalling
            return from_bits(sign | 0x7fff, integer_bit | quiet_bit | (fraction << shift_up));
        }
        if (exponent == 0) {
            if (fraction == 0)
                return from_bits(sign, 0);
            const int shift = std::countl_zero(fraction);
            return from_bits(
                static_cast<std::uint16_t>(sign | (exponent_bias - bias + 1 + shift_up - shift)),
                fraction << shift);
        }
        return from_bits(static_cast<std::uint16_t>(sign | (exponent - bias + exponent_bias)),
                         integer_bit | (fraction << shift_up));
    }

    std::uint64_t significand_ = 0;
    std::uint16_t sign_exponent_ = 0;
};

// Bit-for-bit identity (not the IEEE equality of operator==).
constexpr bool same_bits(Float80 a, Float80 b) {
    return a.sign_exponent() == b.sign_exponent() && a.significand() == b.significand();
}

// ---- 128-bit helpers (unsigned __int128 where the compiler has it) -----------------------
namespace detail {

struct U128 {
    std::uint64_t hi;
    std::uint64_t lo;
};

#if FLOAT80_HAS_INT128
__extension__ typedef unsigned __int128 Native128;  // __extension__: no -Wpedantic warning
#endif

constexpr U128 mul_64x64_portable(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a_lo = a & 0xffffffffu, a_hi = a >> 32;
    const std::uint64_t b_lo = b & 0xffffffffu, b_hi = b >> 32;
    const std::uint64_t ll = a_lo * b_lo, lh = a_lo * b_hi, hl = a_hi * b_lo, hh = a_hi * b_hi;
    const std::uint64_t middle = (ll >> 32) + (lh & 0xffffffffu) + (hl & 0xffffffffu);
    return {hh + (lh >> 32) + (hl >> 32) + (middle >> 32), (middle << 32) | (ll & 0xffffffffu)};
}

constexpr U128 mul_64x64(std::uint64_t a, std::uint64_t b) {
#if FLOAT80_HAS_INT128
    const Native128 p = static_cast<Native128>(a) * b;
    return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#else
    return mul_64x64_portable(a, b);
#endif
}

inline constexpr std::uint64_t half_bit = 0x8000000000000000u;

// ---- The rounding primitives: every result that drops bits goes through these ----

// (hi:lo) shifted right by `count`, every bit shifted out of the 128 OR-ed into the
// lowest ("sticky"), so the rounding still sees whether anything was left behind.
constexpr U128 shift_right_sticky(U128 v, std::uint64_t count) {
    if (count == 0)
        return v;
    if (count < 64)
        return {v.hi >> count,
                (v.hi << (64 - count)) | (v.lo >> count) | ((v.lo << (64 - count)) != 0)};
    if (count == 64)
        return {0, v.hi | (v.lo != 0)};
    if (count < 128)
        return {0, (v.hi >> (count - 64)) | (((v.hi << (128 - count)) | v.lo) != 0)};
    return {0, (v.hi | v.lo) != 0};
}

// Whether a magnitude rounds away from zero, given the lowest kept bit and the
// dropped bits `rest` (the half at bit 63, below it sticky): the one ties-to-even
// test, and the directed roundings.
constexpr bool rounds_away(bool negative, bool kept_odd, std::uint64_t rest,
                           Rounding direction = Rounding::to_nearest_even) {
    switch (direction) {
        case Rounding::to_nearest_even:
            return rest > half_bit || (rest == half_bit && kept_odd);
        case Rounding::down:
            return negative && rest != 0;
        case Rounding::up:
            return !negative && rest != 0;
        case Rounding::toward_zero:
            return false;
    }
    return false;
}

// round_pack outside the plain normal range: overflow to infinity, gradual
// underflow to a denormal or zero.
Float80 round_pack_slow(bool negative, std::int32_t exponent, std::uint64_t significand,
                        std::uint64_t extra, Flags& flags);

// Rounds (-1)^negative x (significand + extra/2^64) x 2^(exponent - 16383 - 63) once
// to nearest, ties to even. `significand` has bit 63 set; `exponent` is biased and
// may lie outside 1..0x7ffd; `extra` holds the bits below the significand with
// every bit shifted out further OR-ed into its lowest bit. The normal range is
// inline; the rest is the one rounding of every precision (float80.cpp).
inline Float80 round_pack(bool negative, std::int32_t exponent, std::uint64_t significand,
                          std::uint64_t extra, Flags& flags) {
    if (exponent >= 1 && exponent <= 0x7ffd) [[likely]] {
        if (extra != 0) {
            flags |= flag_inexact;
            if (rounds_away(negative, significand & 1, extra)) {
                if (++significand == 0) {
                    significand = Float80::integer_bit;
                    ++exponent;
                }
            }
        }
        return Float80::from_bits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | exponent),
                                  significand);
    }
    return round_pack_slow(negative, exponent, significand, extra, flags);
}

// Both operands normal (no zero, denormal, infinity, NaN or unsupported encoding).
inline bool both_normal(Float80 a, Float80 b) {
    const unsigned ea = static_cast<unsigned>(a.exponent_field()) - 1u;
    const unsigned eb = static_cast<unsigned>(b.exponent_field()) - 1u;
    return ((ea < 0x7ffeu) & (eb < 0x7ffeu)) != 0 &&
           ((a.significand() & b.significand()) >> 63) != 0;
}

// The sum of two non-zero finite values with significands normalized (bit 63 set)
// and biased exponents (possibly below 1 for denormals).
inline Float80 add_normalized(bool na, std::int32_t ea, std::uint64_t ma, bool nb, std::int32_t eb,
                              std::uint64_t mb, Flags& flags) {
    if (ea < eb || (ea == eb && ma < mb)) {
        const bool ns = na;
        na = nb;
        nb = ns;
        const std::int32_t es = ea;
        ea = eb;
        eb = es;
        const std::uint64_t ms = ma;
        ma = mb;
        mb = ms;
    }
    // b's significand aligned to a's, and the bits shifted out of it.
    const U128 aligned = shift_right_sticky({mb, 0}, static_cast<std::uint32_t>(ea - eb));
    const std::uint64_t bs = aligned.hi;
    std::uint64_t bx = aligned.lo;
    if (na == nb) {
        std::uint64_t sum = ma + bs;
        if (sum < ma) {  // carry: one place to the right
            bx = (bx >> 1) | (bx & 1) | (sum << 63);
            sum = (sum >> 1) | Float80::integer_bit;
            ++ea;
        }
        return round_pack(na, ea, sum, bx, flags);
    }
    // |a| >= |b|: (ma:0) - (bs:bx)
    std::uint64_t lo = 0 - bx;
    std::uint64_t hi = ma - bs - (bx != 0);
    if (hi == 0 && lo == 0)
        return Float80();  // exact cancellation: +0 when rounding to nearest
    if (!(hi >> 63)) {
        if (hi == 0) {
            const int shift = std::countl_zero(lo);
            hi = lo << shift;
            lo = 0;
            ea -= 64 + shift;
        } else {
            const int shift = std::countl_zero(hi);
            hi = (hi << shift) | (lo >> (64 - shift));
            lo <<= shift;
            ea -= shift;
        }
    }
    return round_pack(na, ea, hi, lo, flags);
}

inline Float80 multiply_normalized(bool negative, std::int32_t ea, std::uint64_t ma,
                                   std::int32_t eb, std::uint64_t mb, Flags& flags) {
    U128 p = mul_64x64(ma, mb);
    std::int32_t exponent = ea + eb - Float80::exponent_bias + 1;
    if (!(p.hi >> 63)) {
        p.hi = (p.hi << 1) | (p.lo >> 63);
        p.lo <<= 1;
        --exponent;
    }
    return round_pack(negative, exponent, p.hi, p.lo, flags);
}

Float80 add_special(Float80 a, Float80 b, Flags& flags);
Float80 subtract_special(Float80 a, Float80 b, Flags& flags);
Float80 multiply_special(Float80 a, Float80 b, Flags& flags);
std::partial_ordering compare_special(Float80 a, Float80 b);
std::uint64_t narrow_slow(Float80 v, int fraction_bits, int exponent_bits, Flags& flags);

}  // namespace detail

// ---- Exact sign operations ------------------------------------------------------------------
// Only the sign bit changes (a NaN keeps its payload, as FCHS and FABS).
constexpr Float80 negate(Float80 a) {
    return Float80::from_bits(static_cast<std::uint16_t>(a.sign_exponent() ^ 0x8000u),
                              a.significand());
}
constexpr Float80 abs(Float80 a) {
    return Float80::from_bits(static_cast<std::uint16_t>(a.sign_exponent() & 0x7fffu),
                              a.significand());
}

// ---- The four operations, each rounded once --------------------------------------------------
inline Float80 add(Float80 a, Float80 b, Flags& flags) {
    if (detail::both_normal(a, b)) [[likely]]
        return detail::add_normalized(a.sign_bit(), a.exponent_field(), a.significand(),
                                      b.sign_bit(), b.exponent_field(), b.significand(), flags);
    return detail::add_special(a, b, flags);
}
inline Float80 subtract(Float80 a, Float80 b, Flags& flags) {
    if (detail::both_normal(a, b)) [[likely]]
        return detail::add_normalized(a.sign_bit(), a.exponent_field(), a.significand(),
                                      !b.sign_bit(), b.exponent_field(), b.significand(), flags);
    return detail::subtract_special(a, b, flags);
}
inline Float80 multiply(Float80 a, Float80 b, Flags& flags) {
    if (detail::both_normal(a, b)) [[likely]]
        return detail::multiply_normalized(a.sign_bit() != b.sign_bit(), a.exponent_field(),
                                           a.significand(), b.exponent_field(), b.significand(),
                                           flags);
    return detail::multiply_special(a, b, flags);
}
Float80 divide(Float80 a, Float80 b, Flags& flags);

inline Float80 add(Float80 a, Float80 b) {
    Flags ignored = 0;
    return add(a, b, ignored);
}
inline Float80 subtract(Float80 a, Float80 b) {
    Flags ignored = 0;
    return subtract(a, b, ignored);
}
inline Float80 multiply(Float80 a, Float80 b) {
    Flags ignored = 0;
    return multiply(a, b, ignored);
}
inline Float80 divide(Float80 a, Float80 b) {
    Flags ignored = 0;
    return divide(a, b, ignored);
}

inline Float80 operator+(Float80 a, Float80 b) {
    return add(a, b);
}
inline Float80 operator-(Float80 a, Float80 b) {
    return subtract(a, b);
}
inline Float80 operator*(Float80 a, Float80 b) {
    return multiply(a, b);
}
inline Float80 operator/(Float80 a, Float80 b) {
    return divide(a, b);
}
constexpr Float80 operator-(Float80 a) {
    return negate(a);
}

// ---- Comparison --------------------------------------------------------------------------------
// Exact; -0 == +0; unordered when either operand is a NaN (or an unsupported encoding).
inline std::partial_ordering compare(Float80 a, Float80 b) {
    if (detail::both_normal(a, b)) [[likely]] {
        if (a.sign_bit() != b.sign_bit())
            return a.sign_bit() ? std::partial_ordering::less : std::partial_ordering::greater;
        const std::uint64_t ka = static_cast<std::uint64_t>(a.exponent_field());
        const std::uint64_t kb = static_cast<std::uint64_t>(b.exponent_field());
        std::partial_ordering magnitude =
            ka != kb ? (ka < kb ? std::partial_ordering::less : std::partial_ordering::greater)
            : a.significand() != b.significand()
                ? (a.significand() < b.significand() ? std::partial_ordering::less
                                                     : std::partial_ordering::greater)
                : std::partial_ordering::equivalent;
        return a.sign_bit() ? 0 <=> magnitude : magnitude;
    }
    return detail::compare_special(a, b);
}
// The same, raising invalid when the answer is unordered (the signalling predicates
// <, <=, >, >= of IEEE 754, and the x87 FCOM; the console treats == alike).
inline std::partial_ordering compare(Float80 a, Float80 b, Flags& flags) {
    const std::partial_ordering order = compare(a, b);
    if (order == std::partial_ordering::unordered)
        flags |= flag_invalid;
    return order;
}
inline std::partial_ordering operator<=>(Float80 a, Float80 b) {
    return compare(a, b);
}
inline bool operator==(Float80 a, Float80 b) {
    return compare(a, b) == 0;
}

// ---- Conversions out -------------------------------------------------------------------------
// Rounded once to nearest, ties to even: overflow gives an infinity (overflow and
// inexact), a value below the normal range a denormal or zero (underflow when
// inexact); a NaN keeps its sign and the leading bits of its payload, quieted
// (invalid when it was signalling); an unsupported encoding gives the default NaN.
inline std::uint32_t to_binary32_bits(Float80 v, Flags& flags) {
    // A normal binary32 result (or an overflow out of the last binade) inline.
    const unsigned exponent =
        static_cast<unsigned>(v.exponent_field() - Float80::exponent_bias + 127);
    if (exponent - 1u < 254u && (v.significand() >> 63)) [[likely]] {
        const std::uint64_t significand = v.significand();
        std::uint32_t kept = static_cast<std::uint32_t>(significand >> 40);  // 24 bits
        const std::uint64_t rest = significand << 24;
        if (rest != 0) {
            flags |= flag_inexact;
            kept += detail::rounds_away(v.sign_bit(), kept & 1, rest);
        }
        // A carry out of the 24 bits steps the exponent up, to infinity at the top.
        const std::uint32_t magnitude = (exponent << 23) + kept - 0x800000u;
        if (magnitude >= 0x7f800000u)
            flags |= flag_overflow | flag_inexact;
        return (static_cast<std::uint32_t>(v.sign_bit()) << 31) | magnitude;
    }
    return static_cast<std::uint32_t>(detail::narrow_slow(v, 23, 8, flags));
}
inline std::uint32_t to_binary32_bits(Float80 v) {
    Flags ignored = 0;
    return to_binary32_bits(v, ignored);
}
inline float to_float(Float80 v, Flags& flags) {
    return console::bit_cast<float>(to_binary32_bits(v, flags));
}
inline float to_float(Float80 v) {
    return console::bit_cast<float>(to_binary32_bits(v));
}
inline std::uint64_t to_binary64_bits(Float80 v, Flags& flags) {
    return detail::narrow_slow(v, 52, 11, flags);
}
inline std::uint64_t to_binary64_bits(Float80 v) {
    Flags ignored = 0;
    return to_binary64_bits(v, ignored);
}
inline double to_double(Float80 v) {
    return console::bit_cast<double>(to_binary64_bits(v));
}

}  // namespace console::f80

namespace console {
using f80::Float80;
}  // namespace console
