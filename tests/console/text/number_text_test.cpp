// Free-format text and picture layout of numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>

#include <console/console.h>
#include <console/float80.h>
#include "reference/extended_values.h"

namespace {

#if FLOAT80_HARDWARE_REFERENCE
#include "reference/pow2_table.inc"
#endif

using console::Extended;
using console::format_using;
using console::free_format_text;

#if FLOAT80_HARDWARE_REFERENCE
Extended raw(long double v) {
    return from_x87(v);
}
#endif
// The value of the float nearest to x, widened.
Extended single(float x) {
    return Extended::from_float80(console::Float80::from_float(x));
}

struct FreeFormatCase {
    const char* what;
    Extended value;
    const char* text;
};

template <std::size_t N>
void expect_free_format(const FreeFormatCase (&cases)[N]) {
    for (const FreeFormatCase& c : cases) {
        EXPECT_EQ(free_format_text(c.value), c.text) << c.what;
    }
}

#if FLOAT80_HARDWARE_REFERENCE
TEST(FreeFormat, DocumentedValues) {
    // clang-format off
    const FreeFormatCase cases[] = {
        {"zero",                 raw(0.0L),                                " 0 "},
        {"negative zero",        raw(-0.0L),                               " 0 "},
        {"whole",                raw(220),                                 " 220 "},
        {"fraction",             raw(12.5L),                               " 12.5 "},
        {"no leading zero",      raw(0.5L),                                " .5 "},
        {"negative",             raw(-3.25L),                              "-3.25 "},
        {"negative below one",   raw(-0.5L),                               "-.5 "},
        {"Single 0.3",           single(0.3f),                             " .300000011920929 "},
        {"Single 12.6",          single(12.6f),                            " 12.60000038146973 "},
        {"Single 0.1",           single(0.1f),                             " .1000000014901161 "},
        {"Single 1/3",           single(1.0f / 3.0f),                      " .3333333432674408 "},
        {"below 0.1",            raw(0.0625L),                             " 6.25E-002 "},
        {"Single 1E-05",         single(1e-5f),                            " 9.999999747378752E-006 "},
        {"10^10 whole",          raw(1e10L),                               " 10000000000 "},
        {"Single 1E+16",         single(1e16f),                            " 1.000000027256422E+016 "},
        {"Single 1E+20",         single(1e20f),                            " 1.000000020040877E+020 "},
        {"whole part 1234.5678", raw(std::floor((long double)1234.5678f)), " 1234 "},
        {"whole part -2.5",      raw(std::floor(-2.5L)),                   "-3 "},
    };
    // clang-format on
    expect_free_format(cases);
}

// Where the layout switches between the plain and the exponent form.
TEST(FreeFormat, FormBoundaries) {
    // clang-format off
    const FreeFormatCase cases[] = {
        {"Single 0.09999999 is exponent",   single(0.09999999f),         " 9.999998658895493E-002 "},
        {"0.1 as long double",              raw(0.1L),                   " .1 "},
        {"whole just below 2^52 shortcut",  raw(4503599627370495.0L),    " 4503599627370495 "},
        {"whole 2^52 scaled, in full",      raw(4503599627370496.0L),    " 4503599627370496 "},
        {"whole 9999999999999998",          raw(9999999999999998.0L),    " 9999999999999998 "},
        {"largest whole Single below 1e16", single(9999999198822400.0f), " 9999999198822400 "},
        {"whole 10^16",                     raw(1e16L),                  " 1E+016 "},
        {"whole 10^16 + 2 keeps 16 digits", raw(10000000000000002.0L),   " 1E+016 "},
        {"Single 1E+15 whole",              single(1e15f),               " 999999986991104 "},
    };
    // clang-format on
    expect_free_format(cases);
}

// The scaled value rounds up to 10^16: 17 digits, the exponent still right.
TEST(FreeFormat, RoundingReachesTenToThe16) {
    const long double below_one = 1.0L - 0x1p-64L;
    const long double below_tenth = std::nextafterl(0.1L, 0.0L);
    // clang-format off
    const FreeFormatCase cases[] = {
        {"just below 1",   raw(below_one),   " 1 "},
        {"just above -1",  raw(-below_one),  "-1 "},
        {"just below 0.1", raw(below_tenth), " 1E-001 "},
        {"whole 10^20",    raw(1e20L),       " 1E+020 "},
    };
    // clang-format on
    expect_free_format(cases);
}
#endif

TEST(FreeFormat, SingleExtremesAndNegativeExponents) {
    const float largest = std::numeric_limits<float>::max();
    const float smallest_normal = std::numeric_limits<float>::min();
    const float smallest_denormal = std::numeric_limits<float>::denorm_min();
    // clang-format off
    const FreeFormatCase cases[] = {
        {"largest Single",             single(largest),            " 3.402823466385289E+038 "},
        {"negative largest Single",    single(-largest),           "-3.402823466385289E+038 "},
        {"smallest normal Single",     single(smallest_normal),    " 1.175494350822288E-038 "},
        {"smallest denormal Single",   single(smallest_denormal),  " 1.401298464324817E-045 "},
        {"negative smallest denormal", single(-smallest_denormal), "-1.401298464324817E-045 "},
        {"negative Single 1E-05",      single(-1e-5f),             "-9.999999747378752E-006 "},
    };
    // clang-format on
    expect_free_format(cases);
}

// The 16th digit of these Singles depends on the correctly rounded power of
// ten; exp2l's power (one unit off at n = 21, 36, 45, 54) gives the next digit.
TEST(FreeFormat, DigitsFollowCorrectlyRoundedPowerOfTen) {
    // clang-format off
    const FreeFormatCase cases[] = {
        {"n = 21", single(0x1.0000dep-21f),  " 4.768434678226185E-007 "},
        {"n = 36", single(0x1.00179p-71f),   " 4.236687427145196E-022 "},
        {"n = 45", single(0x1.003b4cp-101f), " 3.947873326954155E-031 "},
        {"n = 54", single(0x1.003c8p-131f),  " 3.676810988603314E-040 "},
    };
    // clang-format on
    expect_free_format(cases);
}

#if FLOAT80_HARDWARE_REFERENCE
// Never reached from the programs; documented so a stray value stays readable.
TEST(FreeFormat, NonFiniteValues) {
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    EXPECT_EQ(free_format_text(raw(inf)), " Inf ");
    EXPECT_EQ(free_format_text(raw(-inf)), "-Inf ");
    EXPECT_EQ(free_format_text(raw(nan)), " NaN ");
    EXPECT_EQ(format_using("##.##", raw(inf)), "%Inf ");
    EXPECT_EQ(format_using("##.##", raw(-inf)), "%-Inf ");
    EXPECT_EQ(format_using("##.##", raw(nan)), "%NaN ");
}

// Values far outside the Single range still convert: the scale factor stays
// finite even for the smallest denormal. Only the form and the leading digits are
// checked; the last digits there rest on exp2l.
TEST(FreeFormat, LongDoubleExtremes) {
    using limits = std::numeric_limits<long double>;
    const struct {
        long double value;
        const char* leading;
        const char* exponent;
    } cases[] = {
        // clang-format off
        {limits::max(),        " 1.1897314953572", "E+4932 "},
        {-limits::max(),       "-1.1897314953572", "E+4932 "},
        {limits::min(),        " 3.3621031431120", "E-4932 "},
        {limits::denorm_min(), " 3.6451995318824", "E-4951 "},
        // clang-format on
    };
    for (const auto& c : cases) {
        const std::string text = free_format_text(raw(c.value));
        EXPECT_TRUE(text.starts_with(c.leading)) << text;
        EXPECT_TRUE(text.ends_with(c.exponent)) << text;
    }
}
#endif

// The conversion must not leave flags behind that could pass for a fault of the
// program's statement, nor clear the ones the statement raised.
TEST(FreeFormat, LeavesFloatingPointFlagsAsTheyWere) {
    std::feclearexcept(FE_ALL_EXCEPT);
    free_format_text(single(12.6f));
    format_using("##.###", single(1e-30f));
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);

    std::feraiseexcept(FE_OVERFLOW);
    free_format_text(single(0.3f));
    EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0);
    std::feclearexcept(FE_ALL_EXCEPT);
}

struct PictureCase {
    const char* picture;
    Extended value;
    const char* field;
};

template <std::size_t N>
void expect_pictures(const PictureCase (&cases)[N]) {
    for (const PictureCase& c : cases) {
        EXPECT_EQ(format_using(c.picture, c.value), c.field)
            << c.picture << " with " << free_format_text(c.value);
    }
}

#if FLOAT80_HARDWARE_REFERENCE
TEST(Picture, DocumentedValues) {
    // clang-format off
    const PictureCase cases[] = {
        {"##.###",   raw(0.5L),          " 0.500"},
        {"##.###",   single(12.3456f),   "12.346"},
        {"##.###",   single(1.2345f),    " 1.235"},
        {"##.###",   raw(-1.5L),         "-1.500"},
        {"##.###",   single(9.9996f),    "10.000"},
        {"##.###",   single(99.9996f),   "%99.99960327148438 "},
        {"##.###",   single(0.0005f),    " 0.001"},
        {"#.##",     raw(0.125L),        "0.13"},
        {"#.##",     single(2.675f),     "2.67"},
        {"#.##",     single(9.996f),     "%9.996000289916992 "},
        {"#.##",     single(9.9996f),    "%9.999600410461426 "},
        {"#.##",     raw(-0.5L),         "%-.5 "},
        {"#.##",     raw(0.0L),          "0.00"},
        {"##.##",    raw(-12.5L),        "%-12.5 "},
        {"##.##",    single(-0.004f),    "-0.00"},
        {"##.##",    single(-1e-40f),    " 0.00"},
        {"##.##",    raw(1e10L),         "%10000000000 "},
        {"##.#",     single(99.95f),     "99.9"},
        {"###.#",    single(0.04f),      "  0.0"},
        {"####.##",  raw(1234),          "1234.00"},
        {"####.##",  raw(0.0625L),       "   0.06"},
        {"####.##",  raw(-0.125L),       "  -0.13"},
        {"####.###", single(12345.6f),   "%12345.599609375 "},
        {"#####.##", single(-1234.567f), "-1234.57"},
        {"######.#", single(123456.7f),  "123456.7"},
    };
    // clang-format on
    expect_pictures(cases);
}

// Rounding on the decimal text: carries, halves, and what is left of tiny values.
TEST(Picture, RoundingAndCarry) {
    // clang-format off
    const PictureCase cases[] = {
        {"#.##",   raw(9.995L),    "%9.995 "},  // carry needs a digit it lacks
        {"##.##",  raw(0.995L),    " 1.00"},    // carry from the fraction only
        {"####.#", raw(999.96L),   "1000.0"},   // carry through every digit
        {"##.##",  raw(0.0049L),   " 0.00"},    // below half of the last place
        {"##.###", single(-1e-5f), "-0.000"},   // rounds to zero, sign kept
    };
    // clang-format on
    expect_pictures(cases);
}

// Exponent parts move the point; below 1E-036 the value is plain zero.
TEST(Picture, ExponentTextsAndZero) {
    // clang-format off
    const PictureCase cases[] = {
        {"##.##",    raw(0.0625L),    " 0.06"},                     // 6.25E-002 shifted right
        {"####.##",  single(1e-5f),   "   0.00"},
        {"##.##",    single(-1e-36f), "-0.00"},                     // E-036 is still shifted
        {"##.##",    single(-1e-37f), " 0.00"},                     // taken as zero: no minus
        {"##.##",    raw(-0.0L),      " 0.00"},
        {"##.##",    single(1e16f),   "%1.000000027256422E+016 "},
        {"######.#", raw(1e5L),       "100000.0"},
    };
    // clang-format on
    expect_pictures(cases);
}

// The table holds 2^t correctly rounded for t = n x log2 10 (long double product).
TEST(PowerOfTwoTable, HoldsTheGeneratedValues) {
    const auto entry = [](int n) { return pow2_table[n - pow2_table_first]; };
    EXPECT_EQ(entry(-45), 0x1.6d601ad376ab916ep-150L);
    EXPECT_EQ(entry(-1), 0x1.999999999999999ap-4L);
    EXPECT_EQ(entry(21), 0x1.b1ae4d6e2ef50012p+69L);
    EXPECT_EQ(entry(60), 0x1.3e9e4e4c2f344434p+199L);
    EXPECT_LE(pow2_table_first, -60);
    EXPECT_GE(pow2_table_last, 80);
}

// Why the table exists: this glibc's exp2l is one unit off for some n. Every other entry equals
// it, which also shows each t is the long double product the code forms.
TEST(PowerOfTwoTable, DiffersFromExp2lOnlyWhereExp2lIsWrong) {
    const int wrong_in_exp2l[] = {-78, -74, -70, -45, -29, -1, 8,  9,  15,
                                  21,  36,  45,  54,  70,  76, 83, 92, 98};
    for (int n = pow2_table_first; n <= pow2_table_last; ++n) {
        const long double t = static_cast<long double>(n) * 0x1.a934f0979a3715fcp+1L;
        const long double from_exp2l = std::exp2l(t);
        const long double from_table = pow2_table[n - pow2_table_first];
        const bool known_wrong = std::find(std::begin(wrong_in_exp2l), std::end(wrong_in_exp2l),
                                           n) != std::end(wrong_in_exp2l);
        if (known_wrong) {
            EXPECT_NE(from_table, from_exp2l) << "n = " << n;
            EXPECT_EQ(std::nextafterl(from_table, from_exp2l), from_exp2l) << "one unit, n = " << n;
        } else {
            EXPECT_EQ(from_table, from_exp2l) << "n = " << n;
        }
    }
}
#endif

}  // namespace
