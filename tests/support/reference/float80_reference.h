// The hardware reference for the software Float80: the x87 itself, one instruction
// per operation (inline assembly, so the exception flags read are exactly those of
// that instruction), and the operand generators shared by the suite, the
// differential benchmark and the fuzzer. Also the x87-free parts (the generators)
// build everywhere.
#pragma once

#include <cstdint>
#include <cstring>

#include <console/float80.h>
#include "numeric/float80_math.h"

#if defined(__x86_64__) || defined(__i386__)
#define FLOAT80_HARDWARE_REFERENCE 1
#include <cmath>
#else
#define FLOAT80_HARDWARE_REFERENCE 0
#endif

namespace float80_reference {

using console::f80::Flags;
using console::f80::Float80;

// The flags the comparison looks at: invalid, division by zero, overflow,
// underflow and inexact (not the denormal-operand bit, which Float80 never sets).
inline constexpr Flags compared_flags = 0x3d;

// ---- Operand generators (any processor) ----------------------------------------------------

// SplitMix64: small, fast, and the same sequence everywhere.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }

  private:
    std::uint64_t state_;
};

// A significand biased to the hard cases: long runs of ones or zeros, a single
// bit, patterns next to a rounding halfway point, or plain random bits.
inline std::uint64_t hard_significand(Random& random) {
    const std::uint64_t bits = random.next();
    switch (random.below(12)) {
        case 0:
            return ~std::uint64_t{0} << random.below(64);  // ones, then zeros
        case 1:
            return ~std::uint64_t{0} >> random.below(64);  // zeros, then ones
        case 2:
            return std::uint64_t{1} << random.below(64);  // one bit
        case 3:
            return (std::uint64_t{1} << 63) | (bits & 0xff);  // 1.000...xx
        case 4:
            return ~std::uint64_t{0} ^ (bits & 0xff);  // 1.111...xx
        case 5: {                                      // runs of ones and zeros alternating
            std::uint64_t v = 0;
            int position = 0;
            bool one = bits & 1;
            while (position < 64) {
                const int run = 1 + static_cast<int>(random.below(20));
                for (int i = 0; i < run && position < 64; ++i, ++position)
                    if (one)
                        v |= std::uint64_t{1} << position;
                one = !one;
            }
            return v;
        }
        case 6:
            return bits & 0xffffff0000000000u;  // a binary32 significand
        case 7:
            return bits & 0xfffffffffffff800u;  // a binary64 significand
        case 8:
            return (bits | 0x8000000000000000u) & ~std::uint64_t{0x3ff};  // short products
        default:
            return bits;
    }
}

// A biased exponent field near the extremes (denormals, overflow, binary32 and
// binary64 edges), near 1, or anywhere.
inline int hard_exponent(Random& random) {
    const int wobble = static_cast<int>(random.below(130)) - 65;
    switch (random.below(10)) {
        case 0:
            return static_cast<int>(random.below(70));  // denormal zone
        case 1:
            return 0x7ffe - static_cast<int>(random.below(70));  // next to overflow
        case 2:
            return 16383 + wobble;  // next to 1
        case 3:
            return 16383 + 127 + wobble / 4;  // binary32 overflow
        case 4:
            return 16383 - 126 + wobble / 2;  // binary32 denormals
        case 5:
            return 16383 - 149 + wobble / 2;  // below them
        case 6:
            return 16383 + 1023 + wobble / 4;  // binary64 range
        case 7:
            return 0x2000 + static_cast<int>(random.below(0x4000));  // middle
        default:
            return static_cast<int>(random.below(0x7fff));
    }
}

// A supported encoding (no unnormals), with zeros, infinities and NaNs now and then.
inline Float80 hard_value(Random& random) {
    const std::uint16_t sign = random.below(2) ? 0x8000 : 0;
    switch (random.below(64)) {
        case 0:
            return Float80::from_bits(sign, 0);
        case 1:
            return Float80::infinity(sign != 0);
        case 2: {
            const std::uint64_t payload = random.next();
            return Float80::from_bits(sign | 0x7fff,
                                      0xC000000000000000u | (payload >> random.below(64) >> 2));
        }
        case 3:
            return Float80::from_bits(sign | 0x7fff,
                                      0x8000000000000000u | (1 + (random.next() >> 2)));
        case 4:
            return Float80::from_int(static_cast<int>(random.below(2001)) - 1000);
        default:
            break;
    }
    const int exponent = hard_exponent(random);
    std::uint64_t significand = hard_significand(random);
    if (exponent == 0) {
        if (random.below(8) != 0)
            significand &= 0x7fffffffffffffffu;  // a denormal (pseudo-denormals now and then)
    } else {
        significand |= 0x8000000000000000u;
    }
    return Float80::from_bits(static_cast<std::uint16_t>(sign | exponent), significand);
}

// A second operand related to the first: the same or a near exponent (cancellation,
// exact halfway sums), a neighbour, or unrelated.
inline Float80 related_value(Random& random, Float80 a) {
    switch (random.below(6)) {
        case 0: {  // exponent a little apart: sums with a bit exactly at the 64th place
            const int e = a.exponent_field() + static_cast<int>(random.below(131)) - 65;
            if (e <= 0 || e >= 0x7fff)
                return hard_value(random);
            const int sign = random.below(2) ? 0x8000 : 0;     // (one draw per statement: the
            const std::uint64_t m = hard_significand(random);  // same sequence everywhere)
            return Float80::from_bits(static_cast<std::uint16_t>(sign | e),
                                      m | 0x8000000000000000u);
        }
        case 1: {  // a neighbour: heavy cancellation
            const std::uint64_t m = a.significand() + (random.next() % 5) - 2;
            const int flip = random.below(2) ? 0x8000 : 0;
            return Float80::from_bits(static_cast<std::uint16_t>(a.sign_exponent() ^ flip),
                                      a.exponent_field() ? (m | 0x8000000000000000u) : m);
        }
        case 2: {  // the reciprocal region: quotients and products near 1
            const int e = 2 * 16383 - a.exponent_field() + static_cast<int>(random.below(5)) - 2;
            if (e <= 0 || e >= 0x7fff)
                return hard_value(random);
            const int sign = random.below(2) ? 0x8000 : 0;
            const std::uint64_t m = hard_significand(random);
            return Float80::from_bits(static_cast<std::uint16_t>(sign | e),
                                      m | 0x8000000000000000u);
        }
        default:
            return hard_value(random);
    }
}

#if FLOAT80_HARDWARE_REFERENCE

inline long double to_hardware(Float80 v) {
    long double x = 0;
    const std::uint64_t m = v.significand();
    const std::uint16_t se = v.sign_exponent();
    std::memcpy(&x, &m, 8);
    std::memcpy(reinterpret_cast<char*>(&x) + 8, &se, 2);
    return x;
}

inline Float80 from_hardware(long double x) {
    std::uint64_t m;
    std::uint16_t se;
    std::memcpy(&m, &x, 8);
    std::memcpy(&se, reinterpret_cast<const char*>(&x) + 8, 2);
    return Float80::from_bits(se, m);
}

// Round to nearest, 64-bit precision, every exception masked (037Fh), as the
// behaviour Float80 reproduces; per thread.
inline void set_x87_control_word() {
    const std::uint16_t word = 0x037f;
    asm volatile("fldcw %0" : : "m"(word));
}

struct Result {
    Float80 value;
    Flags flags;
};

#define FLOAT80_X87_BINARY(name, instruction)                                   \
    inline Result name(Float80 a, Float80 b) {                                  \
        long double x = to_hardware(a), y = to_hardware(b), r;                  \
        std::uint16_t status;                                                   \
        asm volatile(                                                           \
            "fnclex\n\t"                                                        \
            "fldt %3\n\t"                                                       \
            "fldt %2\n\t" instruction                                           \
            " %%st(1), %%st\n\t"                                                \
            "fstpt %0\n\t"                                                      \
            "fstp %%st(0)\n\t"                                                  \
            "fnstsw %1"                                                         \
            : "=m"(r), "=a"(status)                                             \
            : "m"(x), "m"(y)                                                    \
            : "st", "st(1)", "memory");                                         \
        return {from_hardware(r), static_cast<Flags>(status & compared_flags)}; \
    }
FLOAT80_X87_BINARY(x87_add, "fadd")
FLOAT80_X87_BINARY(x87_subtract, "fsub")
FLOAT80_X87_BINARY(x87_multiply, "fmul")
FLOAT80_X87_BINARY(x87_divide, "fdiv")
#undef FLOAT80_X87_BINARY

inline Result x87_sqrt(Float80 a) {
    long double x = to_hardware(a), r;
    std::uint16_t status;
    asm volatile("fnclex\n\tfldt %2\n\tfsqrt\n\tfstpt %0\n\tfnstsw %1"
                 : "=m"(r), "=a"(status)
                 : "m"(x)
                 : "st", "memory");
    return {from_hardware(r), static_cast<Flags>(status & compared_flags)};
}

// The arithmetic the software and the x87 are compared on, in this order.
enum class Arithmetic { add, subtract, multiply, divide, sqrt };

// One operation done both ways; the square root takes `a` alone.
struct BothWays {
    Float80 soft;
    Flags soft_flags = 0;
    Result hard;
};

inline BothWays both_ways(Arithmetic operation, Float80 a, Float80 b) {
    BothWays r;
    switch (operation) {
        case Arithmetic::add:
            r.soft = console::f80::add(a, b, r.soft_flags);
            r.hard = x87_add(a, b);
            break;
        case Arithmetic::subtract:
            r.soft = console::f80::subtract(a, b, r.soft_flags);
            r.hard = x87_subtract(a, b);
            break;
        case Arithmetic::multiply:
            r.soft = console::f80::multiply(a, b, r.soft_flags);
            r.hard = x87_multiply(a, b);
            break;
        case Arithmetic::divide:
            r.soft = console::f80::divide(a, b, r.soft_flags);
            r.hard = x87_divide(a, b);
            break;
        case Arithmetic::sqrt:
            r.soft = console::f80::sqrt(a, r.soft_flags);
            r.hard = x87_sqrt(a);
            break;
    }
    return r;
}

struct StoreResult {
    std::uint32_t bits;
    Flags flags;
};

// FSTP m32: the store into a binary32 variable.
inline StoreResult x87_store_binary32(Float80 a) {
    long double x = to_hardware(a);
    float f;
    std::uint16_t status;
    asm volatile("fnclex\n\tfldt %2\n\tfstps %0\n\tfnstsw %1"
                 : "=m"(f), "=a"(status)
                 : "m"(x)
                 : "st", "memory");
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return {bits, static_cast<Flags>(status & compared_flags)};
}

struct Store64Result {
    std::uint64_t bits;
    Flags flags;
};

inline Store64Result x87_store_binary64(Float80 a) {
    long double x = to_hardware(a);
    double d;
    std::uint16_t status;
    asm volatile("fnclex\n\tfldt %2\n\tfstpl %0\n\tfnstsw %1"
                 : "=m"(d), "=a"(status)
                 : "m"(x)
                 : "st", "memory");
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return {bits, static_cast<Flags>(status & compared_flags)};
}

// FLD m32 / FLD m64: the exact widening (a signalling NaN raises invalid).
inline Result x87_load_binary32(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    long double r;
    std::uint16_t status;
    asm volatile("fnclex\n\tflds %2\n\tfstpt %0\n\tfnstsw %1"
                 : "=m"(r), "=a"(status)
                 : "m"(f)
                 : "st", "memory");
    return {from_hardware(r), static_cast<Flags>(status & compared_flags)};
}

inline Result x87_load_binary64(std::uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, 8);
    long double r;
    std::uint16_t status;
    asm volatile("fnclex\n\tfldl %2\n\tfstpt %0\n\tfnstsw %1"
                 : "=m"(r), "=a"(status)
                 : "m"(d)
                 : "st", "memory");
    return {from_hardware(r), static_cast<Flags>(status & compared_flags)};
}

// FCOMI's answer as std::partial_ordering (the console compares with C++ operators,
// which give the same answers).
inline std::partial_ordering x87_compare(Float80 a, Float80 b) {
    const long double x = to_hardware(a), y = to_hardware(b);
    if (x < y)
        return std::partial_ordering::less;
    if (x > y)
        return std::partial_ordering::greater;
    if (x == y)
        return std::partial_ordering::equivalent;
    return std::partial_ordering::unordered;
}

// The console's whole_part: glibc's floorl.
inline Float80 x87_floor(Float80 a) {
    return from_hardware(std::floor(to_hardware(a)));
}

// The faults as console/numeric/numeric.cpp judges them, from operands and result:
// 5 invalid (a NaN out of non-NaN operands), 6 overflow (an infinity out of finite
// ones), 11 division by zero (a division by zero, or a NaN quotient of non-NaNs).
inline int judged_fault(Float80 a, Float80 b, Float80 r, bool division) {
    if (division) {
        if (a.is_nan() || b.is_nan())
            return 0;
        if (b.is_zero() || r.is_nan())
            return 11;
        if (r.is_infinite() && a.is_finite() && b.is_finite())
            return 6;
        return 0;
    }
    if (r.is_nan() && !a.is_nan() && !b.is_nan())
        return 5;
    if (r.is_infinite() && a.is_finite() && b.is_finite())
        return 6;
    return 0;
}

#endif  // FLOAT80_HARDWARE_REFERENCE

}  // namespace float80_reference
