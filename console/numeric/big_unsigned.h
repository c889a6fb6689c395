// An unsigned integer of N 64-bit limbs, least significant first: the exact
// arithmetic under the correctly rounded operations (the fixed-point values of
// exp2 and log2, the products and quotients of the decimal reading). Operations
// wrap modulo 2^(64N) where they do not say otherwise.
#pragma once

#include <bit>
#include <cstdint>

#include <console/float80.h>

namespace console::f80::detail {

template <int N>
struct BigUnsigned {
    std::uint64_t w[N];
};

template <int N>
BigUnsigned<N> add(const BigUnsigned<N>& a, const BigUnsigned<N>& b) {
    BigUnsigned<N> r;
    std::uint64_t carry = 0;
    for (int i = 0; i < N; ++i) {
        const std::uint64_t s = a.w[i] + b.w[i];
        const std::uint64_t t = s + carry;
        carry = (s < a.w[i]) | (t < s);
        r.w[i] = t;
    }
    return r;
}

template <int N>
BigUnsigned<N> sub(const BigUnsigned<N>& a, const BigUnsigned<N>& b) {
    BigUnsigned<N> r;
    std::uint64_t borrow = 0;
    for (int i = 0; i < N; ++i) {
        const std::uint64_t d = a.w[i] - b.w[i];
        const std::uint64_t t = d - borrow;
        borrow = (a.w[i] < b.w[i]) | (d < borrow);
        r.w[i] = t;
    }
    return r;
}

template <int N>
bool less(const BigUnsigned<N>& a, const BigUnsigned<N>& b) {
    for (int i = N - 1; i >= 0; --i)
        if (a.w[i] != b.w[i])
            return a.w[i] < b.w[i];
    return false;
}

template <int N>
bool is_zero(const BigUnsigned<N>& a) {
    for (int i = 0; i < N; ++i)
        if (a.w[i] != 0)
            return false;
    return true;
}

template <int N>
BigUnsigned<N> from_uint64(std::uint64_t value) {
    BigUnsigned<N> r{};
    r.w[0] = value;
    return r;
}

// The position of the leading one (w not zero).
template <int N>
int leading_bit(const BigUnsigned<N>& w) {
    int top = N - 1;
    while (w.w[top] == 0) --top;
    return 64 * top + 63 - std::countl_zero(w.w[top]);
}

// The 64 bits of w whose highest is bit `high` (bits below bit 0 read as zeros).
template <int N>
std::uint64_t bits_from(const BigUnsigned<N>& w, int high) {
    const int low = high - 63;
    if (high < 0)
        return 0;
    if (low < 0)
        return w.w[0] << -low;
    const int limb = low / 64;
    const int bit = low % 64;
    std::uint64_t v = w.w[limb] >> bit;
    if (bit != 0 && limb + 1 < N)
        v |= w.w[limb + 1] << (64 - bit);
    return v;
}

// Whether any of the lowest `count` bits of w is set.
template <int N>
bool any_below(const BigUnsigned<N>& w, int count) {
    for (int i = 0; i < N && count > 0; ++i, count -= 64) {
        const std::uint64_t mask =
            count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
        if (w.w[i] & mask)
            return true;
    }
    return false;
}

template <int N>
BigUnsigned<N> shift_left(const BigUnsigned<N>& w, int shift) {
    BigUnsigned<N> r{};
    const int limbs = shift / 64;
    const int bit = shift % 64;
    for (int i = N - 1; i >= limbs; --i) {
        r.w[i] = w.w[i - limbs] << bit;
        if (bit != 0 && i - limbs - 1 >= 0)
            r.w[i] |= w.w[i - limbs - 1] >> (64 - bit);
    }
    return r;
}

// w x factor (the part beyond N limbs dropped).
template <int N>
BigUnsigned<N> multiply_small(const BigUnsigned<N>& w, std::uint64_t factor) {
    BigUnsigned<N> r;
    std::uint64_t carry = 0;
    for (int i = 0; i < N; ++i) {
        const U128 p = mul_64x64(w.w[i], factor);
        r.w[i] = p.lo + carry;
        carry = p.hi + (r.w[i] < p.lo);
    }
    return r;
}

template <int N>
BigUnsigned<N> shift_right_one(const BigUnsigned<N>& w) {
    BigUnsigned<N> r;
    for (int i = 0; i < N; ++i) r.w[i] = (w.w[i] >> 1) | (i + 1 < N ? w.w[i + 1] << 63 : 0);
    return r;
}

// The number of significant bits (0 for zero).
template <int N>
int bit_length(const BigUnsigned<N>& w) {
    return is_zero(w) ? 0 : leading_bit(w) + 1;
}

}  // namespace console::f80::detail
