// Float80 beyond its operators: the square root, whole values, scaling and
// decomposition, and the correctly rounded base-2 exponential and logarithm.
#include "numeric/float80_math.h"

#include <atomic>
#include <cmath>

#include "numeric/big_unsigned.h"
#include "numeric/float80_parts.h"

namespace console::f80 {
namespace detail {
namespace {

// floor(sqrt(hi:lo)) for 2^126 <= hi:lo < 2^128, and the remainder.
std::uint64_t square_root_128(std::uint64_t hi, std::uint64_t lo, U128& remainder) {
    // A binary64 first guess (within 2^13 of the root whatever the rounding mode),
    // raised above the root; Newton's iteration then falls to floor(sqrt) exactly.
    const double guess =
        std::sqrt(static_cast<double>(hi) * 18446744073709551616.0 + static_cast<double>(lo));
    std::uint64_t x = guess >= 18446744073709551616.0 - 32768.0
                          ? all_ones
                          : static_cast<std::uint64_t>(guess) + 16384;
    for (int step = 0; step < 64; ++step) {  // two or three steps in practice
        // The quotient fits unless x is the root 2^64 - 1 itself (then it is above x).
        std::uint64_t unused;
        const std::uint64_t q = hi < x ? div_128by64(hi, lo, x, unused) : all_ones;
        const std::uint64_t y = (x >> 1) + (q >> 1) + (x & q & 1);
        if (y >= x)
            break;
        x = y;
    }
    remainder = sub128({hi, lo}, mul_64x64(x, x));
    return x;
}

// What whole values and scaling give for an operand that is not a finite non-zero
// number: invalid for an unsupported encoding, a NaN quieted, an infinity or a
// zero as it is; nothing for the rest.
std::optional<Float80> unchanged_or_invalid(Float80 v, Flags& flags) {
    if (!v.is_supported())
        return invalid(flags);
    if (v.is_nan())
        return propagate_nan(v, flags);
    if (v.is_infinite() || v.is_zero())
        return v;
    return std::nullopt;
}

}  // namespace
}  // namespace detail

using detail::Parts;
using detail::unpack;

Float80 sqrt(Float80 a, Flags& flags) {
    if (!a.is_supported())
        return detail::invalid(flags);
    if (a.is_nan())
        return detail::propagate_nan(a, flags);
    if (a.is_zero())
        return a;
    if (a.sign_bit())
        return detail::invalid(flags);
    if (a.is_infinite())
        return a;
    const Parts p = unpack(a);
    const std::int32_t e = p.exponent - Float80::exponent_bias;  // a = significand x 2^(e - 63)
    std::uint64_t hi;
    std::uint64_t lo;
    std::int32_t exponent;
    if ((e & 1) == 0) {
        hi = p.significand >> 1;
        lo = p.significand << 63;
        exponent = Float80::exponent_bias + e / 2;
    } else {
        hi = p.significand;
        lo = 0;
        exponent = Float80::exponent_bias + (e - 1) / 2;
    }
    detail::U128 remainder;
    const std::uint64_t root = detail::square_root_128(hi, lo, remainder);
    // sqrt lies above root + 1/2 exactly when the remainder exceeds root; never on it.
    std::uint64_t extra = 0;
    if (remainder.hi != 0 || remainder.lo != 0)
        extra = detail::less128({0, root}, remainder) ? detail::three_quarters : detail::quarter;
    return detail::round_pack(false, exponent, root, extra, flags);
}

std::optional<std::int64_t> to_int64(Float80 v) {
    const std::optional<std::uint64_t> magnitude = to_uint64(abs(v));
    if (!magnitude)
        return std::nullopt;
    if (!v.sign_bit()) {
        if (*magnitude > 0x7fffffffffffffffu)
            return std::nullopt;
        return static_cast<std::int64_t>(*magnitude);
    }
    if (*magnitude > 0x8000000000000000u)
        return std::nullopt;
    return static_cast<std::int64_t>(0 - *magnitude);
}

std::optional<std::uint64_t> to_uint64(Float80 v) {
    if (!v.is_finite())
        return std::nullopt;
    if (v.is_zero())
        return 0;
    if (v.sign_bit())
        return std::nullopt;
    const Parts p = unpack(v);
    const std::int32_t e = p.exponent - Float80::exponent_bias;
    if (e < 0 || e > 63)
        return std::nullopt;
    if (e < 63 && (p.significand << (e + 1)) != 0)
        return std::nullopt;
    return e == 63 ? p.significand : p.significand >> (63 - e);
}

Float80 round_to_whole(Float80 v, Rounding direction, Flags& flags) {
    if (const std::optional<Float80> special = detail::unchanged_or_invalid(v, flags))
        return *special;
    const Parts p = unpack(v);
    const std::int32_t e = p.exponent - Float80::exponent_bias;
    if (e >= 63)
        return v;
    // The whole part, and the fraction with its half at bit 63.
    const detail::U128 parts =
        detail::shift_right_sticky({p.significand, 0}, static_cast<std::uint64_t>(63 - e));
    if (parts.lo == 0)
        return v.exponent_field() == 0 ? detail::repack(v, flags) : v;
    flags |= flag_inexact;
    const std::uint64_t whole =
        parts.hi + detail::rounds_away(p.negative, parts.hi & 1, parts.lo, direction);
    if (whole == 0)
        return detail::zero(p.negative);
    const Float80 magnitude = Float80::from_uint64(whole);
    return p.negative ? negate(magnitude) : magnitude;
}

Float80 scale_by_power_of_two(Float80 v, int n, Flags& flags) {
    if (const std::optional<Float80> special = detail::unchanged_or_invalid(v, flags))
        return *special;
    const Parts p = unpack(v);
    const std::int32_t step = n > 100000 ? 100000 : n < -100000 ? -100000 : n;
    return detail::round_pack(p.negative, p.exponent + step, p.significand, 0, flags);
}

int binary_exponent(Float80 v) {
    if (v.exponent_field() == Float80::max_exponent_field)
        return v.significand() << 1 == 0 ? exponent_of_infinity : exponent_of_zero;
    if (v.significand() == 0)
        return exponent_of_zero;
    const int exponent = v.exponent_field() == 0 ? 1 : v.exponent_field();
    return exponent - Float80::exponent_bias - std::countl_zero(v.significand());
}

bool is_whole(Float80 v) {
    if (!v.is_finite())
        return false;
    if (v.is_zero())
        return true;
    const Parts p = unpack(v);
    const std::int32_t e = p.exponent - Float80::exponent_bias;
    if (e < 0)
        return false;
    return e >= 63 || (p.significand << (e + 1)) == 0;
}

// ---- Base-2 exponential and logarithm ----------------------------------------------------------
//
// Both are evaluated in fixed point with 2 integer bits and 64N - 2 fraction bits
// (N = 2, 4 or 8 limbs), with an error bound of a few units of the last place; the
// value is rounded at the low and the high end of that bound, and when both give the
// same 80-bit result it is the correctly rounded one (Ziv's test). Otherwise the
// computation is repeated with twice the limbs. The results are never exactly
// halfway for a non-whole exponent or a logarithm of a value that is not a power of
// two (2^t and log2 x are then irrational), so the ladder ends.

namespace detail {
namespace {

#include "numeric/float80_tables.inc"

constexpr int table_limbs = 8;

// A fixed-point value: 2 integer bits and fraction_bits<N>() fraction bits.
template <int N>
using Fixed = BigUnsigned<N>;

template <int N>
constexpr int fraction_bits() {
    return 64 * N - 2;
}

template <int N>
Fixed<N> load(const std::uint64_t (&constant)[table_limbs]) {
    Fixed<N> r;
    for (int i = 0; i < N; ++i) r.w[i] = constant[N - 1 - i];
    return r;
}

// The product of two values below 4 whose product is below 4, truncated.
template <int N>
Fixed<N> mul(const Fixed<N>& a, const Fixed<N>& b) {
    std::uint64_t p[2 * N] = {};
    for (int i = 0; i < N; ++i) {
        std::uint64_t carry = 0;
        for (int j = 0; j < N; ++j) {
            const U128 m = mul_64x64(a.w[i], b.w[j]);
            const std::uint64_t s = m.lo + p[i + j];
            const std::uint64_t t = s + carry;
            carry = m.hi + (s < m.lo) + (t < s);
            p[i + j] = t;
        }
        p[i + N] = carry;
    }
    Fixed<N> r;
    for (int k = 0; k < N; ++k) r.w[k] = (p[N + k] << 2) | (p[N + k - 1] >> 62);
    return r;
}

// value x 2^shift into N limbs, truncated; `lost` tells whether bits were dropped.
template <int N>
Fixed<N> place(U128 value, int shift, bool& lost) {
    Fixed<N> r{};
    lost = false;
    if (shift < 0) {
        const int s = -shift;
        U128 kept{0, 0};
        if (s >= 128) {
            lost = value.hi != 0 || value.lo != 0;
        } else if (s >= 64) {
            kept = {0, value.hi >> (s - 64)};
            lost = value.lo != 0 || (s > 64 && (value.hi << (128 - s)) != 0);
        } else {
            kept = {value.hi >> s, (value.lo >> s) | (value.hi << (64 - s))};
            lost = (value.lo << (64 - s)) != 0;
        }
        r.w[0] = kept.lo;
        if constexpr (N > 1)
            r.w[1] = kept.hi;
        return r;
    }
    const int limb = shift / 64;
    const int bit = shift % 64;
    const std::uint64_t parts[3] = {value.lo << bit,
                                    bit ? (value.hi << bit) | (value.lo >> (64 - bit)) : value.hi,
                                    bit ? value.hi >> (64 - bit) : 0};
    for (int i = 0; i < 3; ++i)
        if (limb + i < N)
            r.w[limb + i] = parts[i];
    return r;
}

// (-1)^negative x w x 2^scale, rounded once, for a w that approximates an
// irrational value: the value is never exactly w, so a sticky bit below w stands
// for what the approximation left out (inexact, and underflow when tiny, are then
// raised even when w's own bits end at the significand).
template <int N>
Float80 round_fixed(bool negative, const Fixed<N>& w, std::int32_t scale, Flags& flags) {
    if (is_zero(w))
        return zero(negative);
    const int lead = leading_bit(w);
    const std::uint64_t significand = bits_from(w, lead);
    const std::uint64_t extra = bits_from(w, lead - 64) | any_below(w, lead - 127) | 1u;
    const std::int32_t exponent = Float80::exponent_bias + lead + scale;
    return round_pack(negative, exponent, significand, extra, flags);
}

// Rounds w -+ error and w; certain when the two ends agree.
template <int N>
Float80 round_with_error(bool negative, const Fixed<N>& w, std::int32_t scale, std::uint64_t error,
                         Flags& flags, bool& certain) {
    Flags low_flags = 0, high_flags = 0, mid_flags = 0;
    const Float80 low = round_fixed(negative, sub(w, from_uint64<N>(error)), scale, low_flags);
    const Float80 high = round_fixed(negative, add(w, from_uint64<N>(error)), scale, high_flags);
    const Float80 mid = round_fixed(negative, w, scale, mid_flags);
    certain = same_bits(low, high) && same_bits(low, mid);
    flags |= mid_flags;
    return mid;
}

// The error of the fixed-point values, in units u = 2^-F of the last fraction bit
// (F = 64N - 2). Every table constant is a floor (below 1u off) and every product
// is truncated (below 1u).
//
// exp2: t = n + j/64 + r with 0 <= r < 1/64 (r 1u high at most when t < 0), y = r ln 2
// < ln 2/64 < 2^-6.5, so y is within 2u. The K = exp_terms(N) terms of
// e^y - 1 = y (1 + y/2! + ... + y^(K-1)/K!) leave out below y^(K+1)/(K+1)!: 2^-138,
// 2^-269, 2^-528 for N = 2, 4, 8, under 2^-(F+8) each. Horner's sum (at most 1,
// each step adding 1u for its constant, 1u for its product and half its y error)
// is within 3.1u, e^y - 1 = y x sum within 3.1u, and table x (1 + that) with the
// table value below 2 within 1u + 1u + 2 x 3.1u: below 9u.
//
// log2: x = 2^e m, r = m c - 1 exact with |r| < 2^-6. The K = log_terms(N) terms of
// ln(1 + r)/r = 1 - r/2 + r^2/3 ... leave out below 2^-6K/(K+1): 2^-136, 2^-269,
// 2^-522, again under 2^-(F+8). Horner's sum is within 2u/(1 - 2^-6) < 2.1u, times
// 1/ln 2 within 1u + 1u + 1.45 x 2.1u < 5u; r x that within 1.1u, plus the table's
// 1u: 2.1u; next to 1, (r moved up) x ratio within 1u + 5u = 6u.
//
// error_bound is 64u, seven times the worst of these. Ziv's test then leaves a
// result in doubt only within 64u of a rounding boundary: at most a 2^-49 part of
// an ulp at N = 2, a 2^-433 part at N = 8, where none has been seen; every one
// would be counted in uncertain_results.
constexpr std::uint64_t error_bound = 64;

constexpr int exp_terms(int n) {
    return n == 2 ? 14 : n == 4 ? 26 : 48;
}
constexpr int log_terms(int n) {
    return n == 2 ? 22 : n == 4 ? 44 : 86;
}

// 2^t for a finite t with 2^-70 <= |t| < 32768.
template <int N>
Float80 exp2_fixed(Float80 t, Flags& flags, bool& certain) {
    constexpr int F = fraction_bits<N>();
    const Parts p = unpack(t);
    const std::int32_t e = p.exponent - Float80::exponent_bias;  // t = m x 2^(e - 63)
    std::int64_t whole = 0;
    std::uint64_t fraction = p.significand;  // the bits of |t| below the point
    if (e >= 0) {
        whole = static_cast<std::int64_t>(p.significand >> (63 - e));
        fraction = (p.significand << (e + 1)) >> (e + 1);
    }
    bool lost = false;
    Fixed<N> f = place<N>({0, fraction}, F + e - 63, lost);  // frac(|t|), truncated
    std::int64_t n = whole;
    if (p.negative) {
        n = -whole;
        if (!is_zero(f) || lost) {
            // 1 - frac(|t|): from the truncated fraction it is at most one unit high.
            f = sub(from_uint64<N>(0), f);               // modulo 2^(64N): 2^(64N) - f ...
            f.w[N - 1] &= (std::uint64_t{1} << 62) - 1;  // ... minus 3 x 2^F: 2^F - f
            --n;
        }
    }
    if (is_zero(f) && !lost) {  // a whole t: 2^n exactly (or its rounding below the denormals)
        certain = true;
        return round_pack(false, static_cast<std::int32_t>(n) + Float80::exponent_bias,
                          Float80::integer_bit, 0, flags);
    }
    const int j = static_cast<int>((f.w[N - 1] >> 56) & 63);
    Fixed<N> r = f;
    r.w[N - 1] &= ~(std::uint64_t{63} << 56);
    const Fixed<N> y = mul(r, load<N>(ln2_fixed[0]));  // below ln2 / 64
    Fixed<N> sum = load<N>(inverse_factorial[exp_terms(N)]);
    for (int k = exp_terms(N) - 1; k >= 1; --k)
        sum = add(load<N>(inverse_factorial[k]), mul(y, sum));
    const Fixed<N> expm1 = mul(y, sum);  // e^y - 1
    const Fixed<N> table = load<N>(exp2_table[j]);
    const Fixed<N> value = add(table, mul(table, expm1));
    return round_with_error(false, value, static_cast<std::int32_t>(n) - F, error_bound, flags,
                            certain);
}

// log2 x for a finite x > 0 that is not a power of two.
template <int N>
Float80 log2_fixed(Float80 x, Flags& flags, bool& certain) {
    constexpr int F = fraction_bits<N>();
    const Parts p = unpack(x);
    const std::int32_t e =
        p.exponent - Float80::exponent_bias;  // x = m x 2^(e - 63), m/2^63 in [1, 2)
    const int j = static_cast<int>((p.significand >> 57) & 63);
    // r = m/2^63 x c/1024 - 1 = (m x c - 2^73) / 2^73, exactly; |r| < 2^-6.
    const U128 product = mul_64x64(p.significand, log_reciprocal[j]);
    const U128 one = {std::uint64_t{1} << 9, 0};
    const bool r_negative = less128(product, one);
    const U128 a = r_negative ? sub128(one, product) : sub128(product, one);
    bool lost = false;
    const Fixed<N> r = place<N>(a, F - 73, lost);  // |r|, exact (lost stays false)
    // P(r) = ln(1 + r) / r = 1 - r/2 + r^2/3 - ...; every partial sum stays positive.
    Fixed<N> sum = load<N>(inverse[log_terms(N)]);
    for (int k = log_terms(N) - 1; k >= 1; --k) {
        const Fixed<N> term = mul(r, sum);
        sum = r_negative ? add(load<N>(inverse[k]), term) : sub(load<N>(inverse[k]), term);
    }
    const Fixed<N> ratio = mul(sum, load<N>(inverse_ln2_fixed[0]));  // log2(1 + r) / r, about 1.44
    if ((j == 0 && e == 0) || (j == 63 && e == -1)) {
        // x next to 1: log2 x = log2(1 + r) alone, kept to full relative precision by
        // moving the leading one of |r| to bit F - 1 first.
        const int up = F - 1 - leading_bit(r);
        const Fixed<N> value = mul(shift_left(r, up), ratio);
        return round_with_error(r_negative, value, -F - up, error_bound, flags, certain);
    }
    const std::int32_t whole = e;
    // Otherwise |log2 x| >= 0.011: whole + log2(1/c) + log2(1 + r) in fixed point with
    // one more limb for the whole part.
    const Fixed<N> part = mul(r, ratio);  // |log2(1 + r)|
    const Fixed<N> table = load<N>(log2_table[j]);
    Fixed<N + 1> positive{};
    Fixed<N + 1> negative{};
    auto widen = [](const Fixed<N>& v) {
        Fixed<N + 1> w{};
        for (int i = 0; i < N; ++i) w.w[i] = v.w[i];
        return w;
    };
    const std::uint64_t magnitude =
        static_cast<std::uint64_t>(whole < 0 ? -static_cast<std::int64_t>(whole) : whole);
    Fixed<N + 1> whole_fixed{};
    // magnitude x 2^F: F = 64N - 2, so the bits go to limbs N-1 and N.
    whole_fixed.w[N - 1] = magnitude << 62;
    whole_fixed.w[N] = magnitude >> 2;
    if (whole >= 0)
        positive = add(positive, whole_fixed);
    else
        negative = add(negative, whole_fixed);
    positive = add(positive, widen(table));
    if (r_negative)
        negative = add(negative, widen(part));
    else
        positive = add(positive, widen(part));
    const bool result_negative = less(positive, negative);
    const Fixed<N + 1> value = result_negative ? sub(negative, positive) : sub(positive, negative);
    return round_with_error(result_negative, value, -F, error_bound, flags, certain);
}

Float80 exp2_ladder(Float80 t, int limbs, Flags& flags, bool& certain) {
    switch (limbs) {
        case 2:
            return exp2_fixed<2>(t, flags, certain);
        case 4:
            return exp2_fixed<4>(t, flags, certain);
        default:
            return exp2_fixed<8>(t, flags, certain);
    }
}

Float80 log2_ladder(Float80 x, int limbs, Flags& flags, bool& certain) {
    switch (limbs) {
        case 2:
            return log2_fixed<2>(x, flags, certain);
        case 4:
            return log2_fixed<4>(x, flags, certain);
        default:
            return log2_fixed<8>(x, flags, certain);
    }
}

// The special operands of exp2, or nothing when t needs the fixed-point evaluation.
std::optional<Float80> exp2_special(Float80 t, Flags& flags) {
    if (!t.is_supported())
        return invalid(flags);
    if (t.is_nan())
        return propagate_nan(t, flags);
    if (t.is_infinite())
        return t.sign_bit() ? zero(false) : t;
    if (t.is_zero())
        return Float80::from_int(1);
    const Parts p = unpack(t);
    const std::int32_t e = p.exponent - Float80::exponent_bias;
    if (e < -70) {  // 2^t within 2^-70 of 1
        flags |= flag_inexact;
        return Float80::from_int(1);
    }
    if (e >= 14 && !p.negative) {
        flags |= flag_overflow | flag_inexact;
        return Float80::infinity(false);
    }
    if (e >= 15) {
        flags |= flag_underflow | flag_inexact;
        return zero(false);
    }
    return std::nullopt;
}

std::optional<Float80> log2_special(Float80 x, Flags& flags) {
    if (!x.is_supported())
        return invalid(flags);
    if (x.is_nan())
        return propagate_nan(x, flags);
    if (x.is_zero()) {
        flags |= flag_division_by_zero;
        return Float80::infinity(true);
    }
    if (x.sign_bit())
        return invalid(flags);
    if (x.is_infinite())
        return x;
    const Parts p = unpack(x);
    if (p.significand == Float80::integer_bit)
        return Float80::from_int(p.exponent - Float80::exponent_bias);
    return std::nullopt;
}

}  // namespace

Float80 exp2_at_precision(Float80 v, int limbs, Flags& flags, bool& certain) {
    certain = true;
    if (const std::optional<Float80> special = exp2_special(v, flags))
        return *special;
    return exp2_ladder(v, limbs, flags, certain);
}

Float80 log2_at_precision(Float80 v, int limbs, Flags& flags, bool& certain) {
    certain = true;
    if (const std::optional<Float80> special = log2_special(v, flags))
        return *special;
    return log2_ladder(v, limbs, flags, certain);
}

}  // namespace detail

namespace {

// One way of computing a result at a precision of `limbs` 64-bit words, which says
// whether its rounding is certain.
using Ladder = Float80 (*)(Float80 v, int limbs, Flags& flags, bool& certain);

// Results the last precision left in doubt. Relaxed: only the total is read.
std::atomic<unsigned> uncertain_results{0};

// 128 bits first, then 256 and 512 while the rounding is in doubt.
Float80 finer_until_certain(Float80 v, Flags& flags, Ladder ladder) {
    Float80 result;
    for (int limbs = 2; limbs <= 8; limbs *= 2) {
        Flags these = 0;
        bool certain = false;
        result = ladder(v, limbs, these, certain);
        if (certain || limbs == 8) {
            if (!certain) [[unlikely]]
                uncertain_results.fetch_add(1, std::memory_order_relaxed);
            flags |= these;
            break;
        }
    }
    return result;
}

}  // namespace

unsigned detail::uncertain_exp2_log2_results() {
    return uncertain_results.load(std::memory_order_relaxed);
}

Float80 exp2(Float80 v, Flags& flags) {
    if (const std::optional<Float80> special = detail::exp2_special(v, flags))
        return *special;
    return finer_until_certain(v, flags, detail::exp2_ladder);
}

Float80 log2(Float80 v, Flags& flags) {
    if (const std::optional<Float80> special = detail::log2_special(v, flags))
        return *special;
    return finer_until_certain(v, flags, detail::log2_ladder);
}

}  // namespace console::f80
