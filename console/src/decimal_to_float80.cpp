// Exact arithmetic on a small fixed-size unsigned integer: the decimal value is
// formed exactly (a product, or a quotient with its remainder), and only then
// rounded to 64 bits, so the result is the correctly rounded one for every text.
#include "decimal_to_float80.h"

#include <algorithm>
#include <array>
#include <bit>

namespace console {

namespace {

constexpr int limb_count = 40;  // 32-bit limbs, least significant first

// An upper bound of the bit length of 10^n (log2 10 < 3.322).
constexpr int power_of_ten_bits(int n) {
    return n * 3322 / 1000 + 1;
}
// The largest value formed: the product 2^64 x 10^e, and the dividend of the
// quotient, the divisor's length plus 66 bits.
static_assert(32 * limb_count >= 66 + power_of_ten_bits(largest_decimal_exponent));

class Unsigned {
  public:
    explicit Unsigned(std::uint64_t value) {
        limbs_[0] = static_cast<std::uint32_t>(value);
        limbs_[1] = static_cast<std::uint32_t>(value >> 32);
    }

    void multiply_by(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
    }

    void shift_left(int bits) {
        const int whole = bits / 32, part = bits % 32;
        for (int i = limb_count - 1; i >= 0; --i) {
            const std::uint64_t high = i - whole >= 0 ? limbs_[i - whole] : 0;
            const std::uint64_t low = i - whole - 1 >= 0 ? limbs_[i - whole - 1] : 0;
            limbs_[i] = static_cast<std::uint32_t>(((high << 32 | low) << part) >> 32);
        }
    }

    void set_lowest_bit() { limbs_[0] |= 1u; }

    void shift_right_by_one() {
        for (int i = 0; i < limb_count; ++i) {
            const std::uint32_t next = i + 1 < limb_count ? limbs_[i + 1] : 0;
            limbs_[i] = (limbs_[i] >> 1) | (next << 31);
        }
    }

    // Subtracts `other`, which is not larger.
    void subtract(const Unsigned& other) {
        std::uint64_t borrow = 0;
        for (int i = 0; i < limb_count; ++i) {
            const std::uint64_t difference = std::uint64_t{limbs_[i]} - other.limbs_[i] - borrow;
            limbs_[i] = static_cast<std::uint32_t>(difference);
            borrow = (difference >> 32) & 1u;
        }
    }

    bool is_below(const Unsigned& other) const {
        for (int i = limb_count - 1; i >= 0; --i)
            if (limbs_[i] != other.limbs_[i])
                return limbs_[i] < other.limbs_[i];
        return false;
    }

    bool is_zero() const {
        return std::all_of(limbs_.begin(), limbs_.end(), [](std::uint32_t l) { return l == 0; });
    }

    int bit_length() const {
        for (int i = limb_count - 1; i >= 0; --i)
            if (limbs_[i] != 0)
                return 32 * i + 32 - std::countl_zero(limbs_[i]);
        return 0;
    }

    bool bit(int position) const {
        return position >= 0 && ((limbs_[position / 32] >> (position % 32)) & 1u);
    }

    bool any_bit_below(int position) const {
        for (int i = 0; i < position; ++i)
            if (bit(i))
                return true;
        return false;
    }

    // The 64 bits from `position` downward.
    std::uint64_t bits_below(int position) const {
        std::uint64_t result = 0;
        for (int i = position; i > position - 64; --i) result = (result << 1) | bit(i);
        return result;
    }

  private:
    std::array<std::uint32_t, limb_count> limbs_{};
};

Unsigned power_of_ten(int n) {
    Unsigned power(1);
    for (; n >= 9; n -= 9) power.multiply_by(1000000000u);
    for (; n > 0; --n) power.multiply_by(10u);
    return power;
}

// Rounds value x 2^-scale (value above 2^64, `inexact_below` telling whether a
// remainder beyond its bits was dropped) to the nearest 80-bit value.
Float80 round_to_float80(const Unsigned& value, int scale, bool inexact_below) {
    const int length = value.bit_length();
    const std::uint64_t significand = value.bits_below(length - 1);
    const bool half = value.bit(length - 65);
    const bool sticky = inexact_below || value.any_bit_below(length - 65);
    const std::uint64_t extra = (half ? f80::detail::half_bit : 0) | (sticky ? 1u : 0u);
    f80::Flags ignored = 0;
    return f80::detail::round_pack(false, Float80::exponent_bias + length - 1 - scale, significand,
                                   extra, ignored);
}

Float80 scaled_up(std::uint64_t mantissa, int exponent) {
    Unsigned value(mantissa);
    for (; exponent >= 9; exponent -= 9) value.multiply_by(1000000000u);
    for (; exponent > 0; --exponent) value.multiply_by(10u);
    if (value.bit_length() <= 64)
        return Float80::from_uint64(value.bits_below(63));
    return round_to_float80(value, 0, false);
}

// mantissa / 10^places: a quotient of at least 66 bits by long division, its
// remainder only telling whether anything is left.
Float80 scaled_down(std::uint64_t mantissa, int places) {
    const Unsigned divisor = power_of_ten(places);
    Unsigned remainder(mantissa);
    const int mantissa_length = std::bit_width(mantissa);
    const int scale = divisor.bit_length() - mantissa_length + 66;
    remainder.shift_left(scale);
    const int top = remainder.bit_length() - divisor.bit_length();
    Unsigned shifted = divisor;
    shifted.shift_left(top);
    Unsigned quotient(0);
    for (int position = top; position >= 0; --position) {
        quotient.shift_left(1);
        if (!remainder.is_below(shifted)) {
            remainder.subtract(shifted);
            quotient.set_lowest_bit();
        }
        shifted.shift_right_by_one();
    }
    return round_to_float80(quotient, scale, !remainder.is_zero());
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
