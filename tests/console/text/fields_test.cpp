/*
 * Checks how one field is read from a typed line, as a number or as text, and how the decimal
 * conversion behaves at and past the ends of its range. Both readers take the line and a position
 * by reference, start there and move it on, so repeated calls with the same variable walk through
 * a comma-separated line. Tests that compare numeric results with long double literals are built
 * only where FLOAT80_HARDWARE_REFERENCE is set. The refusal, position and text tests need no such
 * type and run in either case.
 */
#include "text/fields.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "numeric/decimal_to_float80.h"
#include "reference/extended_values.h"

namespace {

using console::Extended;
using console::Float80;
using console::read_number_field;
using console::read_text_field;

#if FLOAT80_HARDWARE_REFERENCE
// Reads from the start of the line and drops the final position, so the tests built on it judge
// the value alone; positions have their own test further down.
long double number_of(const std::string& line) {
    std::size_t position = 0;
    return to_x87(read_number_field(line, position));
}

struct NumberCase {
    const char* line;
    long double value;
};

// Exact comparison: every expected value is the long double nearest the decimal,
// which is what a correctly rounded reading must give.
void expect_numbers(std::initializer_list<NumberCase> cases) {
    for (const NumberCase& c : cases) {
        // The two zeros compare equal here, so a row such as "-0" does not pin the sign of the
        // result.
        EXPECT_EQ(number_of(c.line), c.value) << "line \"" << c.line << "\"";
    }
}
#endif

#if FLOAT80_HARDWARE_REFERENCE
// Reading stops at the first character that cannot continue the number, and what was read so far
// counts: "1.2.3" gives 1.2 and "12abc" gives 12. D works as an exponent letter like E, in either
// case.
TEST(NumberField, DecimalForms) {
    // clang-format off
    expect_numbers({
        {"220",      220.0L},
        {" 220 ",    220.0L},
        {"220V",     220.0L},
        {"1.5",      1.5L},
        {"1,5",      1.0L},
        {".5",       0.5L},
        {"5.",       5.0L},
        {"-5",       -5.0L},
        {"+5",       5.0L},
        {"1e3",      1000.0L},
        {"1E+03",    1000.0L},
        {"1D3",      1000.0L},
        {"1d-2",     0.01L},
        {"1E-3",     0.001L},
        {"1.2.3",    1.2L},
        {"12 34",    12.0L},
        {"12abc",    12.0L},
        {"1e39",     1e39L},
        {"-0",       0.0L},
    });
    // clang-format on
}

// Digits after a bare &, &O or &Q are octal, so &17 is 1 x 8 + 7 = 15. The result is taken as a
// signed 16-bit number: &H7FFF is 32767, &H8000 turns to -32768, and &177777 (65535) is -1. A
// digit outside the base ends the number, so &b102 reads binary 10, which is 2.
TEST(NumberField, BasedForms) {
    // clang-format off
    expect_numbers({
        {"&H1F",     31.0L},
        {"&hff",     255.0L},
        {"&H1FG",    31.0L},
        {"&17",      15.0L},
        {"&O17",     15.0L},
        {"&q17",     15.0L},
        {"&B101",    5.0L},
        {"&b102",    2.0L},
        {"&HFFFF",   -1.0L},
        {"&H8000",   -32768.0L},
        {"&H7FFF",   32767.0L},
        {"&177777",  -1.0L},
        {" &H10 ,",  16.0L},
    });
    // clang-format on
}

// An exponent letter without digits spoils the whole field instead of ending it, so "12dogs" gives
// 0 where "12abc" gives 12: its d is taken as an exponent. Based numbers above 16 bits give 0
// rather than wrapping, as with &200000, which is 65536.
TEST(NumberField, InvalidOrAbsentGivesZero) {
    // clang-format off
    const char* const lines[] = {
        "",  "   ", "abc", "-", ".", "- 5", "+-5", "1e", "1E+", "1e-", "12dogs", "e5", ".e5",
        "&H10000", "&H10001", "&200000", "&HFFFFFFFFFFFFFFFFFFFF", "&H", "&", "&9", "&HG", "&B2",
    };
    // clang-format on
    for (const char* line : lines) {
        EXPECT_EQ(number_of(line), 0.0L) << "line \"" << line << "\"";
    }
}

// Leading zeros count as digits too: a 1 behind 17 zeros is still read as 1, but one more zero
// makes it 0.
TEST(NumberField, DigitCountLimit) {
    // clang-format off
    expect_numbers({
        // 18 digits are read in full, exactly.
        {"123456789012345678",    123456789012345678.0L},
        {"-999999999999999999",   -999999999999999999.0L},
        {"000000000000000001",    1.0L},
        {".000000000000000001",   1e-18L},
        {"12345678901234567.8",   12345678901234567.8L},
        // 19 digits, however they are placed, make the field invalid.
        {"1234567890123456789",   0.0L},
        {"0000000000000000001",   0.0L},
        {"1.234567890123456789",  0.0L},
        {".0000000000000000001",  0.0L},
    });
    // clang-format on
}

// The limit applies to the written exponent less the number of fraction digits, not to the size of
// the value. So "10e306" passes with 306 although it equals 1e307, which is refused, and
// "0.5e-306" fails because -306 - 1 is -307.
TEST(NumberField, ExponentRange) {
    // clang-format off
    expect_numbers({
        // The effective exponent (after the fraction digits) must lie within -306..306.
        {"1e306",                  1e306L},
        {"1e-306",                 1e-306L},
        {"1e307",                  0.0L},
        {"1e-307",                 0.0L},
        {"10e306",                 1e307L},
        {"0.1e307",                1e306L},
        {"100000000000000000e289", 1e306L},
        {"0.5e-306",               0.0L},
        // The exponent's digits count by value, up to 324.
        {"1e0000000000000000003",  1000.0L},
        {".000000000000000001e324", 1e306L},
        {"1e325",                  0.0L},
        {"1e99999999999999999999", 0.0L},
    });
    // clang-format on
}

TEST(NumberField, CorrectlyRoundedValues) {
    // clang-format off
    expect_numbers({
        {"0.1",                    0.1L},
        {"12.6",                   12.6L},
        {"2.2",                    2.2L},
        {".333333333333333333",    0.333333333333333333L},
        {"9.99999999999999999",    9.99999999999999999L},
        {"123456789012345678e-18", 0.123456789012345678L},
        {"123456789012345678e-30", 123456789012345678e-30L},
        {"123456789012345678e18",  123456789012345678e18L},
        {"314159265358979323e200", 314159265358979323e200L},
        {"271828182845904523e-306", 271828182845904523e-306L},
    });
    // clang-format on
    // 0.1 is not the binary64 value widened: every bit of the long double counts.
    EXPECT_NE(number_of("0.1"), static_cast<long double>(0.1));
}

// The exact conversion at the ends of its range, with the largest mantissa.
TEST(DecimalToFloat80, CorrectToTheEndsOfItsRange) {
    struct Case {
        std::uint64_t mantissa;
        int exponent;
        long double expected;
    };
    // 18446744073709551615 is 2^64 - 1, which fills all 64 bits of the mantissa.
    const Case cases[] = {
        {18446744073709551615u, 330, 18446744073709551615e330L},
        {18446744073709551615u, -330, 18446744073709551615e-330L},
        {1, 330, 1e330L},
        {1, -330, 1e-330L},
        {999999999999999999u, 329, 999999999999999999e329L},
    };
    for (const Case& c : cases) {
        const std::optional<Float80> v = console::decimal_to_float80(c.mantissa, c.exponent);
        // Must stop the test on an empty result, since the next line dereferences it.
        ASSERT_TRUE(v.has_value()) << c.mantissa << "e" << c.exponent;
        EXPECT_EQ(to_x87(Extended::from_float80(*v)), c.expected)
            << c.mantissa << "e" << c.exponent;
    }
}
#endif

// Beyond the range its exact integers are sized for, it refuses instead of
// losing a carry.
TEST(DecimalToFloat80, RefusesBeyondItsRange) {
    // The first two lie one step outside the range. The smallest int has no positive counterpart,
    // so a range check that negated the exponent first would overflow on it.
    const int exponents[] = {console::largest_decimal_exponent + 1,
                             -console::largest_decimal_exponent - 1,
                             367,
                             -367,
                             4933,
                             std::numeric_limits<int>::max(),
                             std::numeric_limits<int>::min()};
    for (const int exponent : exponents) {
        EXPECT_FALSE(console::decimal_to_float80(18446744073709551615u, exponent)) << exponent;
        // A zero mantissa is refused as well, although zero times any power is zero: the exponent
        // alone decides.
        EXPECT_FALSE(console::decimal_to_float80(0, exponent)) << exponent;
    }
}

// Offsets into the line: where reading begins, and where it must have stopped.
struct PositionCase {
    const char* line;
    std::size_t start;
    std::size_t after;
};

// In "  12  , 34" the number ends at 4, the blanks at 6 and the comma takes it to 7. A second
// comma stays for the next field. The d of "12dogs" is consumed even though the field is invalid,
// "abc" consumes nothing, and a start past the end comes back to the line's length.
TEST(NumberField, PassesTrailingBlanksAndOneComma) {
    // clang-format off
    const PositionCase cases[] = {
        {"12",          0, 2},
        {"  12  , 34",  0, 7},
        {"12,,3",       0, 3},
        {"1e5x",        0, 3},
        {"12dogs",      0, 3},
        {"&H1F , 2",    0, 6},
        {"abc",         0, 0},
        {"1, 2",        2, 4},
        {"1",           5, 1},
    };
    // clang-format on
    for (const PositionCase& c : cases) {
        std::size_t position = c.start;
        read_number_field(c.line, position);
        EXPECT_EQ(position, c.after) << "line \"" << c.line << "\"";
    }
    std::size_t position = 0;
    std::string line = "  12  , 34";
    read_number_field(line, position);
    // The first read left the position at 7, just after the comma, so this one skips a blank and
    // finds 34.
    EXPECT_EQ(as_double(read_number_field(line, position)), 34.0);
}

// Unquoted text loses its leading blanks but keeps trailing ones, and ends at a comma. Quotes
// protect commas; after the closing quote, blanks and one comma are passed, so "a,b"  , c ends at
// 5 + 2 + 1 = 8. Without a closing quote the text runs to the end of the line.
TEST(TextField, Forms) {
    struct TextCase {
        const char* line;
        const char* text;
        std::size_t after;
    };
    // clang-format off
    const TextCase cases[] = {
        {"y",              "y",        1},
        {" y",             "y",        2},
        {"y ",             "y ",       2},
        {"yes",            "yes",      3},
        {"y,n",            "y",        2},
        {"",               "",         0},
        {"   ",            "",         3},
        {"\"y\"",          "y",        3},
        {"\"a,b\"",        "a,b",      5},
        {"\"a,b\"  , c",   "a,b",      8},
        {"\"a,b\"x",       "a,b",      5},
        {"\"open, end",    "open, end", 10},
        {" a b ,c",        "a b ",     6},
        {"\"\"",           "",         2},
    };
    // clang-format on
    for (const TextCase& c : cases) {
        std::size_t position = 0;
        EXPECT_EQ(read_text_field(c.line, position), c.text) << "line \"" << c.line << "\"";
        EXPECT_EQ(position, c.after) << "line \"" << c.line << "\"";
    }
}

}  // namespace
