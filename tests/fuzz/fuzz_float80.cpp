// Random operation sequences through the software Float80 and the x87 side by
// side: every result's bits, every raised flag and the console's judged fault
// (first fault wins) must agree, for any bit pattern (unnormals and pseudo-NaNs
// included). exp2 and log2 have no hardware counterpart that rounds correctly, so
// they are checked against their own precision ladder instead.
//
// Input: up to 8 registers of 10 bytes (significand, then sign and exponent), then
// instructions of 3 bytes: operation, destination register, source registers.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <console/float80.h>
#include "reference/float80_reference.h"

namespace {

using console::f80::Flags;
using console::f80::Float80;
namespace f80 = console::f80;

void fail() {
    std::abort();
}

void same(Float80 soft, Float80 hard) {
    if (!f80::same_bits(soft, hard))
        fail();
}

#if FLOAT80_HARDWARE_REFERENCE
using namespace float80_reference;

struct Machine {
    Float80 registers[8];
    int soft_fault = 0;  // the console's pending error, in each arithmetic
    int hard_fault = 0;

    void judge(Float80 a, Float80 b, Float80 soft, Float80 hard, bool division) {
        const int s = judged_fault(a, b, soft, division);
        const int h = judged_fault(a, b, hard, division);
        if (soft_fault == 0)
            soft_fault = s;
        if (hard_fault == 0)
            hard_fault = h;
        if (soft_fault != hard_fault)
            fail();
    }
};

void check_flags(Flags soft, Flags hard) {
    if ((soft & compared_flags) != hard)
        fail();
}

void step(Machine& m, std::uint8_t operation, std::uint8_t operands, std::uint8_t extra) {
    Float80& d = m.registers[operands & 7];
    const Float80 a = m.registers[(operands >> 3) & 7];
    const Float80 b = m.registers[extra & 7];
    Flags flags = 0;
    switch (operation % 16) {
        case 0:
        case 1:
        case 2:
        case 3: {
            const BothWays both = both_ways(static_cast<Arithmetic>(operation % 16), a, b);
            same(both.soft, both.hard.value);
            check_flags(both.soft_flags, both.hard.flags);
            m.judge(a, b, both.soft, both.hard.value, operation % 16 == 3);
            d = both.soft;
            break;
        }
        case 4: {
            const BothWays both = both_ways(Arithmetic::sqrt, a, a);
            same(both.soft, both.hard.value);
            check_flags(both.soft_flags, both.hard.flags);
            d = both.soft;
            break;
        }
        case 5: {  // the store into a Single and the widening back
            const std::uint32_t soft = f80::to_binary32_bits(a, flags);
            const StoreResult hard = x87_store_binary32(a);
            if (soft != hard.bits)
                fail();
            check_flags(flags, hard.flags);
            flags = 0;
            d = Float80::from_binary32_bits(soft, flags);
            const Result back = x87_load_binary32(soft);
            same(d, back.value);
            check_flags(flags, back.flags);
            break;
        }
        case 6: {
            const std::uint64_t soft = f80::to_binary64_bits(a, flags);
            const Store64Result hard = x87_store_binary64(a);
            if (soft != hard.bits)
                fail();
            check_flags(flags, hard.flags);
            flags = 0;
            d = Float80::from_binary64_bits(soft, flags);
            const Result back = x87_load_binary64(soft);
            same(d, back.value);
            check_flags(flags, back.flags);
            break;
        }
        case 7:
            if (f80::compare(a, b) != x87_compare(a, b))
                fail();
            break;
        case 8:
            d = f80::floor(a);
            same(d, x87_floor(a));
            break;
        case 9: {  // a whole literal
            const int whole = static_cast<std::int16_t>((operands << 8) | extra);
            d = Float80::from_int(whole);
            same(d, from_hardware(static_cast<long double>(whole)));
            break;
        }
        case 10:
            d = f80::negate(a);
            same(d, from_hardware(-to_hardware(a)));
            break;
        case 11:
            if (a.is_supported()) {
                const int n = static_cast<int>(extra) * 128 - 16384;
                d = f80::scale_by_power_of_two(a, n);
                same(d, from_hardware(std::ldexp(to_hardware(a), n)));
            }
            break;
        case 12:
            if (a.is_supported()) {
                same(f80::trunc(a), from_hardware(std::trunc(to_hardware(a))));
                same(f80::nearbyint(a), from_hardware(std::nearbyint(to_hardware(a))));
                if (a.is_finite() &&
                    f80::is_whole(a) != (std::floor(to_hardware(a)) == to_hardware(a)))
                    fail();
            }
            break;
        case 13:
        case 14: {  // exp2 and log2: the first rung of the ladder, when certain, is the last
            bool certain_first = false, certain_last = false;
            Flags first_flags = 0, last_flags = 0;
            const bool exponential = operation % 16 == 13;
            const Float80 first =
                exponential ? f80::detail::exp2_at_precision(a, 2, first_flags, certain_first)
                            : f80::detail::log2_at_precision(a, 2, first_flags, certain_first);
            const Float80 last =
                exponential ? f80::detail::exp2_at_precision(a, 8, last_flags, certain_last)
                            : f80::detail::log2_at_precision(a, 8, last_flags, certain_last);
            if (certain_first && (!f80::same_bits(first, last) || first_flags != last_flags))
                fail();
            d = exponential ? f80::exp2(a) : f80::log2(a);
            if (certain_last && !f80::same_bits(d, last))
                fail();
            break;
        }
        default: {  // y x log2 x, then 2^that: the logarithm path of power
            const Float80 magnitude = f80::abs(a);
            d = f80::exp2(f80::multiply(b, f80::log2(magnitude)));
            break;
        }
    }
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
#if FLOAT80_HARDWARE_REFERENCE
    set_x87_control_word();
    Machine m;
    std::size_t at = 0;
    for (int r = 0; r < 8; ++r) {
        if (size - at < 10) {
            m.registers[r] = Float80::from_int(r);
            continue;
        }
        std::uint64_t significand;
        std::uint16_t sign_exponent;
        std::memcpy(&significand, data + at, 8);
        std::memcpy(&sign_exponent, data + at + 8, 2);
        m.registers[r] = Float80::from_bits(sign_exponent, significand);
        at += 10;
    }
    for (; size - at >= 3; at += 3) step(m, data[at], data[at + 1], data[at + 2]);
#else
    (void)data;
    (void)size;
#endif
    return 0;
}
