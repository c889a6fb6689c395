// Exact arithmetic on a small fixed-size unsigned integer: the decimal value is
// formed exactly (a product, or a quotient with its remainder), and only then
// rounded to 64 bits, so the result is the correctly rounded one for every text.
#include "numeric/decimal_to_float80.h"

#include <bit>

#include "numeric/big_unsigned.h"

namespace console {

namespace {

using f80::detail::BigUnsigned;

constexpr int limb_count = 20;  // 64-bit limbs
using Unsigned = BigUnsigned<limb_count>;

// An upper bound of the bit length of 10^n (log2 10 < 3.322).
constexpr int power_of_ten_bits(int n) {
    return n * 3322 / 1000 + 1;
}
// The largest value formed: the product 2^64 x 10^e, and the dividend of the
// quotient, the divisor's length plus 66 bits.
static_assert(64 * limb_count >= 66 + power_of_ten_bits(largest_decimal_exponent));

constexpr std::uint64_t largest_power_of_ten = 10000000000000000000u;  // 10^19 < 2^64

Unsigned times_power_of_ten(Unsigned value, int n) {
    for (; n >= 19; n -= 19) value = f80::detail::multiply_small(value, largest_power_of_ten);
    std::uint64_t rest = 1;
    for (; n > 0; --n) rest *= 10;
    return f80::detail::multiply_small(value, rest);
}

// Rounds value x 2^-scale (value above 2^64, `inexact_below` telling whether a
// remainder beyond its bits was dropped) to the nearest 80-bit value.
Float80 round_to_float80(const Unsigned& value, int scale, bool inexact_below) {
    const int length = f80::detail::bit_length(value);
    const std::uint64_t significand = f80::detail::bits_from(value, length - 1);
    const std::uint64_t extra = f80::detail::bits_from(value, length - 65) |
                                f80::detail::any_below(value, length - 129) | inexact_below;
    f80::Flags ignored = 0;
    return f80::detail::round_pack(false, Float80::exponent_bias + length - 1 - scale, significand,
                                   extra, ignored);
}

Float80 scaled_up(std::uint64_t mantissa, int exponent) {
    const Unsigned value =
        times_power_of_ten(f80::detail::from_uint64<limb_count>(mantissa), exponent);
    if (f80::detail::bit_length(value) <= 64)
        return Float80::from_uint64(value.w[0]);
    return round_to_float80(value, 0, false);
}

// mantissa / 10^places: a quotient of at least 66 bits by long division, its
// remainder only telling whether anything is left.
Float80 scaled_down(std::uint64_t mantissa, int places) {
    const Unsigned divisor = times_power_of_ten(f80::detail::from_uint64<limb_count>(1), places);
    const int divisor_length = f80::detail::bit_length(divisor);
    const int scale = divisor_length - std::bit_width(mantissa) + 66;
    Unsigned remainder =
        f80::detail::shift_left(f80::detail::from_uint64<limb_count>(mantissa), scale);
    const int top = f80::detail::bit_length(remainder) - divisor_length;
    Unsigned shifted = f80::detail::shift_left(divisor, top);
    Unsigned quotient = f80::detail::from_uint64<limb_count>(0);
    for (int position = top; position >= 0; --position) {
        quotient = f80::detail::shift_left(quotient, 1);
        if (!f80::detail::less(remainder, shifted)) {
            remainder = f80::detail::sub(remainder, shifted);
            quotient.w[0] |= 1;
        }
        shifted = f80::detail::shift_right_one(shifted);
    }
    return round_to_float80(quotient, scale, !f80::detail::is_zero(remainder));
}

}  // namespace

std::optional<Float80> decimal_to_float80(std::uint64_t mantissa, int exponent) {
    if (exponent < -largest_decimal_exponent || exponent > largest_decimal_exponent)
        return std::nullopt;
    if (mantissa == 0)
        return Float80();
    if (exponent >= 0)
        return scaled_up(mantissa, exponent);
    return scaled_down(mantissa, -exponent);
}

}  // namespace console
