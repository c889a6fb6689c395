// The number text and the number field in software against the x87 long double
// computation the console had before, on random values and typed texts.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include <console/console.h>
#include <console/float80.h>
#include "reference/float80_reference.h"
#include "reference/number_text_cases.h"
#include "reference/x87_number_text.h"
#include "text/fields.h"

#if FLOAT80_HARDWARE_REFERENCE

namespace {

using console::Extended;
using console::Float80;
using float80_reference::Random;
using float80_reference::to_hardware;
using x87_reference::PowersBeyondTable;

constexpr int cases = 1000000;

// Inside the correctly rounded table of powers (decimal exponents about -85..95)
// the reference is exactly the console's former computation; beyond it, exp2l is
// one unit off for some exponents, and the software follows the correctly rounded
// power instead.
bool powers_come_from_table(Float80 v) {
    const int exponent = console::f80::binary_exponent(v);
    return !v.is_finite() || v.is_zero() || (exponent > -280 && exponent < 310);
}

TEST(NumberTextDifferential, FreeFormatAndPicturesMatchTheX87) {
    const unsigned uncertain_before = console::f80::detail::uncertain_exp2_log2_results();
    Random random(0x7e47);
    int beyond_table_differences = 0;
    for (int i = 0; i < cases; ++i) {
        const Float80 v = number_text_cases::random_value(random);
        const std::string picture = number_text_cases::random_picture(random);
        const Extended e = Extended::from_float80(v);
        const std::string text = console::free_format_text(e);
        const std::string field = console::format_using(picture, e);
        const long double x = to_hardware(v);
        const auto correct = PowersBeyondTable::correctly_rounded;
        ASSERT_EQ(text, x87_reference::free_format_text(x, correct))
            << std::hex << v.sign_exponent() << ' ' << v.significand();
        ASSERT_EQ(field, x87_reference::format_using(picture, x, correct))
            << picture << " with " << text;
        if (powers_come_from_table(v)) {
            ASSERT_EQ(text, x87_reference::free_format_text(x)) << text;
            ASSERT_EQ(field, x87_reference::format_using(picture, x)) << picture << " " << text;
        } else if (text != x87_reference::free_format_text(x)) {
            ++beyond_table_differences;
        }
    }
    std::printf("free format beyond the table of powers: %d of %d differ from exp2l's digits\n",
                beyond_table_differences, cases);
    // Every power of ten beyond the exact ones came out of a certain rounding.
    EXPECT_EQ(console::f80::detail::uncertain_exp2_log2_results(), uncertain_before);
}

TEST(NumberTextDifferential, NumberFieldMatchesTheX87) {
    Random random(0xf1e1d);
    for (int i = 0; i < cases; ++i) {
        const std::string line = number_text_cases::random_field_text(random);
        std::size_t position = 0, reference_position = 0;
        const Float80 value = console::read_number_field(line, position).value();
        const Float80 reference = float80_reference::from_hardware(
            x87_reference::read_number_field(line, reference_position));
        ASSERT_TRUE(console::f80::same_bits(value, reference)) << '"' << line << '"';
        ASSERT_EQ(position, reference_position) << '"' << line << '"';
    }
}

}  // namespace

#endif  // FLOAT80_HARDWARE_REFERENCE
