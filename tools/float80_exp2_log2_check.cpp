// Checks Float80's exp2 and log2 against MPFR (64-bit precision, the x87
// double-extended exponent range, denormals by mpfr_subnormalize) and counts where
// glibc's exp2l and log2l differ from it. Built when TRANSFORMER_DESIGN_MPFR_CHECK
// is on (it needs libmpfr-dev); CTest then runs a short pass:
//
//   cmake -B build-mpfr -DTRANSFORMER_DESIGN_MPFR_CHECK=ON && cmake --build build-mpfr
//   build-mpfr/tools/float80_exp2_log2_check 10000000 [seed]
#include <mpfr.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <console/float80.h>
#include "reference/float80_reference.h"

using namespace float80_reference;
namespace f80 = console::f80;

namespace {

Float80 correctly_rounded(bool exponential, Float80 x) {
    mpfr_t a, r;
    mpfr_init2(a, 64);
    mpfr_init2(r, 64);
    mpfr_set_ld(a, to_hardware(x), MPFR_RNDN);  // exact: 64 bits
    int ternary = exponential ? mpfr_exp2(r, a, MPFR_RNDN) : mpfr_log2(r, a, MPFR_RNDN);
    mpfr_subnormalize(r, ternary, MPFR_RNDN);
    const Float80 v = from_hardware(mpfr_get_ld(r, MPFR_RNDN));
    mpfr_clear(a);
    mpfr_clear(r);
    return v;
}

// Arguments where the functions are interesting: exp2 over its whole finite range,
// the number text's n x log2(10), tiny arguments; log2 everywhere, next to 1 most.
Float80 argument(Random& random, bool exponential) {
    const unsigned sign = random.below(2) ? 0x8000 : 0;
    const std::uint64_t significand = random.next() | 0x8000000000000000u;
    if (exponential) {
        switch (random.below(4)) {
            case 0:
                return hard_value(random);
            case 1:
                return Float80::from_bits(
                    static_cast<std::uint16_t>(sign | (16383 + random.below(15))), significand);
            case 2:
                return Float80::from_bits(
                    static_cast<std::uint16_t>(sign | (16383 - 70 + random.below(70))),
                    significand);
            default: {
                const int n = static_cast<int>(random.below(10000)) - 5000;
                return f80::multiply(Float80::from_int(n),
                                     Float80::from_bits(0x4000, 0xd49a784bcd1b8afeu));
            }
        }
    }
    switch (random.below(3)) {
        case 0:
            return f80::abs(hard_value(random));
        case 1: {  // next to 1, from above and below
            const unsigned exponent = 0x3fff - random.below(2);
            const unsigned shift = random.below(64);
            const std::uint64_t m = exponent == 0x3fff
                                        ? (0x8000000000000000u | (random.next() >> shift))
                                        : ((~std::uint64_t{0} << shift) | 1u);
            return Float80::from_bits(static_cast<std::uint16_t>(exponent), m);
        }
        default:
            return Float80::from_bits(static_cast<std::uint16_t>(random.below(0x7fff)),
                                      significand);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::atol(argv[1]) : 1000000;
    set_x87_control_word();
    mpfr_set_emin(-16444);  // MPFR's exponent: the value lies in [2^(e-1), 2^e)
    mpfr_set_emax(16384);
    Random random(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 2027);
    int failures = 0;
    for (int function = 0; function < 2; ++function) {
        const bool exponential = function == 0;
        long checked = 0, wrong = 0, glibc_differs = 0, glibc_wrong = 0, second_rung = 0;
        for (long i = 0; i < count; ++i) {
            const Float80 x = argument(random, exponential);
            if (!x.is_finite())
                continue;
            ++checked;
            const Float80 soft = exponential ? f80::exp2(x) : f80::log2(x);
            const Float80 right = correctly_rounded(exponential, x);
            const bool both_nan = soft.is_nan() && right.is_nan();
            if (!f80::same_bits(soft, right) && !both_nan && wrong++ < 10)
                std::printf("%s(%04x:%016" PRIx64 ") = %04x:%016" PRIx64 ", MPFR %04x:%016" PRIx64
                            "\n",
                            exponential ? "exp2" : "log2", x.sign_exponent(), x.significand(),
                            soft.sign_exponent(), soft.significand(), right.sign_exponent(),
                            right.significand());
            f80::Flags flags = 0;
            bool certain = false;
            if (exponential)
                f80::detail::exp2_at_precision(x, 2, flags, certain);
            else
                f80::detail::log2_at_precision(x, 2, flags, certain);
            second_rung += !certain;
            const Float80 glibc =
                from_hardware(exponential ? exp2l(to_hardware(x)) : log2l(to_hardware(x)));
            if (!f80::same_bits(glibc, soft) && !(glibc.is_nan() && soft.is_nan())) {
                ++glibc_differs;
                glibc_wrong += !f80::same_bits(glibc, right);
            }
        }
        std::printf(
            "%s: %ld arguments, %ld differ from MPFR; glibc's %s differs from Float80 on %ld "
            "(of which %ld differ from MPFR too); 128-bit rung not certain on %ld\n",
            exponential ? "exp2" : "log2", checked, wrong, exponential ? "exp2l" : "log2l",
            glibc_differs, glibc_wrong, second_rung);
        failures += wrong != 0;
    }
    const unsigned uncertain = f80::detail::uncertain_exp2_log2_results();
    std::printf("512-bit rung not certain on %u\n", uncertain);
    return failures + (uncertain != 0);
}
