// The numeric model: operation faults, the rounding store into Single, exact
// comparisons, square_root, power and whole_part; the tables are written in x87
// long double values, so they run where the x87 is.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <concepts>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <console/console.h>
#include "numeric/fault_register.h"
#include "reference/extended_values.h"

namespace {

using console::Extended;
using console::Single;

// ---- The types reject the forms that would compute in the wrong precision -----------

static_assert(std::is_same_v<decltype(std::declval<Single>() * 1.3), Extended>);
static_assert(std::is_same_v<decltype(std::declval<Single>() + std::declval<Single>()), Extended>);
static_assert(std::is_same_v<decltype(std::declval<Single>() / 2), Extended>);
static_assert(std::is_same_v<decltype(-std::declval<Extended>()), Extended>);

static_assert(!std::is_convertible_v<Single, float>);
static_assert(!std::is_convertible_v<Single, double>);
static_assert(!std::is_convertible_v<Single, long double>);
static_assert(!std::is_convertible_v<Single, int>);
static_assert(!std::is_constructible_v<double, Single>);
static_assert(!std::is_constructible_v<int, Single>);
static_assert(!std::is_convertible_v<Extended, long double>);
static_assert(!std::is_constructible_v<double, Extended>);

static_assert(!std::is_assignable_v<Single&, float>);
static_assert(!std::is_assignable_v<Single&, long double>);
static_assert(!std::is_assignable_v<Single&, long>);
static_assert(std::is_assignable_v<Single&, Extended>);
static_assert(std::is_assignable_v<Single&, double>);  // a literal such as 0.75

static_assert(!std::is_constructible_v<Extended, float>);
static_assert(!std::is_constructible_v<Extended, long double>);
static_assert(!std::is_constructible_v<Extended, long long>);
static_assert(!std::is_constructible_v<Extended, unsigned>);

// Requires-expressions need a template parameter to report failure as false.
template <typename T>
concept multiplies_with_single = requires(Single s, T v) {
    s* v;
};
template <typename T>
concept adds_to_single = requires(Single s, T v) {
    s + v;
};
template <typename T>
concept stores_into_single = requires(Single s, T v) {
    s = v;
};
template <typename S>
concept has_compound_assignment = requires(S s) {
    s += 1.0;
};
template <typename S>
concept casts_to_double = requires(S s) {
    static_cast<double>(s);
};
template <typename S>
concept tests_as_condition = requires(S s) {
    s ? 1 : 0;
};

static_assert(multiplies_with_single<double> && multiplies_with_single<int>);
static_assert(!multiplies_with_single<float> && !multiplies_with_single<long double>);
static_assert(!adds_to_single<float> && !adds_to_single<long double>);
static_assert(!adds_to_single<long> && !adds_to_single<unsigned>);
static_assert(!stores_into_single<float> && !stores_into_single<long double>);
static_assert(!has_compound_assignment<Single>);
static_assert(!casts_to_double<Single> && !casts_to_double<Extended>);
static_assert(!tests_as_condition<Single> && !tests_as_condition<Extended>);

class Arithmetic : public testing::Test {
  protected:
    void SetUp() override { console::clear_pending_fault(); }

    static int pending() { return static_cast<int>(console::pending_fault()); }
    static void clear() { console::clear_pending_fault(); }
};

TEST_F(Arithmetic, ProductOverflowsOnlyWhenStored) {
    const Extended product = Extended(1E20) * Extended(1E20);
    EXPECT_EQ(pending(), 0);
    Single s;
    s = product;
    EXPECT_EQ(pending(), 6);
}

TEST_F(Arithmetic, TenToMinusEightStoresAsNearestSingle) {
    Single s;
    s = console::power(10, -8);
    EXPECT_EQ(s.stored(), 1E-08f);
    EXPECT_EQ(pending(), 0);
}

#if FLOAT80_HARDWARE_REFERENCE

constexpr long double infinity = std::numeric_limits<long double>::infinity();
constexpr long double quiet_nan = std::numeric_limits<long double>::quiet_NaN();
constexpr long double largest = std::numeric_limits<long double>::max();
constexpr long double smallest_normal = std::numeric_limits<long double>::min();

Extended raw(long double v) {
    return from_x87(v);
}
long double two_to(int exponent) {
    return std::ldexp(1.0L, exponent);
}

// Same bits, so that -0 differs from +0 and NaN equals NaN.
bool same_value(long double a, long double b) {
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

TEST_F(Arithmetic, LiteralsEnterExactly) {
    const Single one = Single::from_stored(1.0f);
    const Extended product = one * 1.3;
    EXPECT_TRUE(same_value(to_x87(product), static_cast<long double>(1.3)));
    EXPECT_NE(to_x87(product), 1.3L);

    // A whole literal beyond float's 24 bits stays whole and exact.
    EXPECT_EQ(to_x87(Extended(16777217)), 16777217.0L);
    EXPECT_TRUE(Extended(16777217) != Single::from_stored(16777216.0f));
    EXPECT_EQ(pending(), 0);
}

// ---- Operation faults -------------------------------------------------------------

enum class Op { add, subtract, multiply, divide };

struct OperationCase {
    const char* name;
    Op op;
    long double a;
    long double b;
    int code;
    long double result;
};

Extended apply(Op op, Extended a, Extended b) {
    switch (op) {
        case Op::add:
            return a + b;
        case Op::subtract:
            return a - b;
        case Op::multiply:
            return a * b;
        case Op::divide:
            return a / b;
    }
    return Extended();
}

// What the x87 flags for the same operation, mapped onto the error codes.
int hardware_code(Op op, long double a, long double b) {
    volatile long double x = a;
    volatile long double y = b;
    volatile long double r = 0;
    std::feclearexcept(FE_ALL_EXCEPT);
    switch (op) {
        case Op::add:
            r = x + y;
            break;
        case Op::subtract:
            r = x - y;
            break;
        case Op::multiply:
            r = x * y;
            break;
        case Op::divide:
            r = x / y;
            break;
    }
    (void)r;
    const int flags = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    if (flags & FE_DIVBYZERO)
        return 11;
    if (flags & FE_INVALID)
        return op == Op::divide ? 11 : 5;
    if (flags & FE_OVERFLOW)
        return 6;
    return 0;
}

TEST_F(Arithmetic, OperationsRecordTheFaultTheyMeet) {
    const long double third = 1.0L / 3;
    const std::vector<OperationCase> cases = {
        // clang-format off
        // name      op            a      b      code result
        // division by zero, and the invalid divisions
        {"1/0",      Op::divide,   1,     0,     11,   infinity},
        {"-1/+0",    Op::divide,   -1,    0,     11,   -infinity},
        {"1/-0",     Op::divide,   1,     -0.0L, 11,   -infinity},
        {"0/0",      Op::divide,   0,     0,     11,   quiet_nan},
        {"inf/inf",  Op::divide,   infinity,  infinity,  11,   quiet_nan},
        // overflow from finite operands
        {"max*2",    Op::multiply, largest,  2,     6,    infinity},
        {"max+max",  Op::add,      largest,  largest,  6,    infinity},
        {"-max-max", Op::subtract, -largest, largest,  6,    -infinity},
        {"max/0.5",  Op::divide,   largest,  0.5L,  6,    infinity},
        // other invalid operations
        {"inf-inf",  Op::subtract, infinity,  infinity,  5,    quiet_nan},
        {"inf+-inf", Op::add,      infinity,  -infinity, 5,    quiet_nan},
        {"0*inf",    Op::multiply, 0,     infinity,  5,    quiet_nan},
        // silent: inexact, underflow, denormal results
        {"1/3",      Op::divide,   1,     3,     0,    third},
        {"min*min",  Op::multiply, smallest_normal,  smallest_normal,  0,    0},
        {"min/3",    Op::divide,   smallest_normal,  3,     0,    smallest_normal / 3},
        {"-min*min", Op::multiply, -smallest_normal, smallest_normal,  0,    -0.0L},
        // values left by an earlier fault add nothing
        {"inf*2",    Op::multiply, infinity,  2,     0,    infinity},
        {"nan+1",    Op::add,      quiet_nan,  1,     0,    quiet_nan},
        {"nan/0",    Op::divide,   quiet_nan,  0,     0,    quiet_nan},
        // clang-format on
    };
    for (const OperationCase& c : cases) {
        clear();
        const Extended r = apply(c.op, raw(c.a), raw(c.b));
        EXPECT_EQ(pending(), c.code) << c.name;
        EXPECT_TRUE(same_value(to_x87(r), c.result)) << c.name << " gave " << to_x87(r);
        EXPECT_EQ(hardware_code(c.op, c.a, c.b), c.code) << c.name << " (x87 flags)";
    }
}

TEST_F(Arithmetic, FirstFaultOfAStatementWins) {
    // One statement's operations in order, no check in between.
    Single s;
    (void)(Extended(1) / Extended(0));
    (void)(raw(largest) * 2);
    s = Extended(1E20) * Extended(1E20);
    EXPECT_EQ(pending(), 11);

    clear();
    (void)(raw(largest) * 2);
    (void)(Extended(1) / Extended(0));
    (void)console::square_root(-1);
    EXPECT_EQ(pending(), 6);
}

TEST_F(Arithmetic, NegationIsExactAndSilent) {
    EXPECT_TRUE(same_value(to_x87(-Extended(0)), -0.0L));
    EXPECT_TRUE(same_value(to_x87(-raw(largest)), -largest));
    EXPECT_TRUE(std::isnan(to_x87(-raw(quiet_nan))));
    EXPECT_EQ(pending(), 0);
}

// ---- Extended keeps 64 bits and rounds to nearest ---------------------------------

TEST_F(Arithmetic, ExtendedCarriesTheFullSignificand) {
    const Extended one = Extended(1);
    const Extended sum = one + raw(two_to(-63));
    EXPECT_TRUE(sum != one);
    EXPECT_EQ(to_x87(sum - one), two_to(-63));  // nothing lost to 53 bits
    // A half unit in the last place rounds to the even neighbour, either way.
    EXPECT_EQ(to_x87(one + raw(two_to(-64))), 1.0L);
    EXPECT_EQ(to_x87(sum + raw(two_to(-64))), 1.0L + two_to(-62));
    // Above half a unit rounds up, not toward zero.
    EXPECT_EQ(to_x87(one + raw(3 * two_to(-65))), 1.0L + two_to(-63));
    EXPECT_EQ(pending(), 0);
}

// The hardware's rounding mode and precision are no part of the arithmetic: a
// spoiled x87 control word and a spoiled rounding mode change nothing.
TEST_F(Arithmetic, HardwareSettingsChangeNothing) {
    const long double one_and_a_bit = 1.0L + two_to(-63);  // before the hardware is spoiled
    std::uint16_t original = 0;
    asm volatile("fnstcw %0" : "=m"(original));
    // Spoil both fields: 53-bit precision and rounding toward zero.
    const std::uint16_t spoiled = (0x037f & ~0x0F00) | 0x0200 | 0x0C00;
    asm volatile("fldcw %0" : : "m"(spoiled));
    std::fesetround(FE_TOWARDZERO);

    const Extended one = Extended(1);
    EXPECT_EQ(to_x87(one + raw(two_to(-63)) - one), two_to(-63));
    EXPECT_EQ(to_x87(one + raw(3 * two_to(-65))), one_and_a_bit);
    // A division by zero is recorded, never trapped.
    EXPECT_EQ(to_x87(one / Extended(0)), infinity);
    EXPECT_EQ(pending(), 11);

    asm volatile("fldcw %0" : : "m"(original));
    std::fesetround(FE_TONEAREST);
}

// ---- The store into Single --------------------------------------------------------

struct StoreCase {
    const char* name;
    long double value;
    float stored;
    int code;
};

TEST_F(Arithmetic, StoreRoundsOnceToSingle) {
    const float flt_max = std::numeric_limits<float>::max();
    const float inf = std::numeric_limits<float>::infinity();
    const long double overflow_edge = two_to(128) - two_to(103);  // FLT_MAX + half ulp
    const std::vector<StoreCase> cases = {
        // clang-format off
        // name                 value                             stored                      code
        // overflow of the store
        {"1E40",                1E40L,                            inf,                        6},
        {"-1E40",               -1E40L,                           -inf,                       6},
        {"FLT_MAX + half ulp",  overflow_edge,                    inf,                        6},
        {"just below that",     overflow_edge - two_to(64),       flt_max,                    0},
        // underflow is silent
        {"1E-40",               static_cast<long double>(1E-40),  std::ldexp(71362.0f, -149), 0},
        {"1E-50",               static_cast<long double>(1E-50),  0.0f,                       0},
        {"-1E-50",              static_cast<long double>(-1E-50), -0.0f,                      0},
        // rounding to nearest, ties to even, done once from 64 bits
        {"1+2^-24 (tie, down)", 1 + two_to(-24),                  1.0f,                       0},
        {"1+3*2^-24 (tie, up)", 1 + 3 * two_to(-24),              1 + std::ldexp(1.0f, -22),  0},
        {"just above a tie",    1 + two_to(-24) + two_to(-60),    1 + std::ldexp(1.0f, -23),  0},
        {"12.6",                static_cast<long double>(12.6),   12.6f,                      0},
        // values left by an earlier fault add nothing
        {"inf",                 infinity,                             inf,                        0},
        // clang-format on
    };
    for (const StoreCase& c : cases) {
        clear();
        Single s;
        s = raw(c.value);
        EXPECT_EQ(pending(), c.code) << c.name;
        EXPECT_TRUE(same_value(s.stored(), c.stored)) << c.name << " stored " << s.stored();
    }
    EXPECT_EQ(std::ldexp(71362.0f, -149), 1E-40f);  // the denormal nearest to 1E-40
}

TEST_F(Arithmetic, NanStoreIsSilent) {
    Single s;
    s = raw(quiet_nan);
    EXPECT_TRUE(std::isnan(s.stored()));
    EXPECT_EQ(pending(), 0);
}

// ---- Comparisons ------------------------------------------------------------------

TEST_F(Arithmetic, ComparisonsAreExact) {
    const Single tenth = Single::from_stored(0.1f);
    EXPECT_TRUE(tenth != 0.1);  // the Single is not rounded back to the literal
    EXPECT_TRUE(tenth > 0.1);
    EXPECT_TRUE(Extended(16777217) > Single::from_stored(16777216.0f));
    EXPECT_TRUE(raw(1 + two_to(-63)) > 1);
    EXPECT_TRUE(Extended(-0.0) == 0);
    EXPECT_TRUE(Extended(2) <= 2 && Extended(2) >= 2 && !(Extended(2) < 2));
    EXPECT_EQ(pending(), 0);
}

TEST_F(Arithmetic, ComparisonWithNanIsInvalid) {
    using Compare = bool (*)(Extended, Extended);
    const std::vector<std::pair<const char*, Compare>> comparisons = {
        // clang-format off
        {"<",  [](Extended a, Extended b) { return a < b; }},
        {"<=", [](Extended a, Extended b) { return a <= b; }},
        {">",  [](Extended a, Extended b) { return a > b; }},
        {">=", [](Extended a, Extended b) { return a >= b; }},
        {"==", [](Extended a, Extended b) { return a == b; }},
        {"!=", [](Extended a, Extended b) { return a != b; }},
        // clang-format on
    };
    for (const auto& [name, compare] : comparisons) {
        clear();
        compare(raw(quiet_nan), 1);
        EXPECT_EQ(pending(), 5) << "NaN " << name << " 1";
        clear();
        compare(1, raw(quiet_nan));
        EXPECT_EQ(pending(), 5) << "1 " << name << " NaN";
        clear();
        compare(raw(infinity), 1);
        EXPECT_EQ(pending(), 0) << "inf " << name << " 1";
    }
}

// ---- square_root, power, whole_part -----------------------------------------------

struct UnaryCase {
    const char* name;
    long double argument;
    long double result;
    int code;
};

TEST_F(Arithmetic, SquareRoot) {
    const std::vector<UnaryCase> cases = {
        // clang-format off
        // name      argument        result           code
        {"4",        4,              2,               0},
        {"2",        2,              std::sqrt(2.0L), 0},
        {"+0",       0,              0,               0},
        {"-0",       -0.0L,          -0.0L,           0},
        {"2^-16444", two_to(-16444), two_to(-8222),   0},
        {"-1",       -1,             quiet_nan,            5},
        {"-min",     -smallest_normal,          quiet_nan,            5},
        {"inf",      infinity,           infinity,            0},
        // clang-format on
    };
    for (const UnaryCase& c : cases) {
        clear();
        const Extended r = console::square_root(raw(c.argument));
        EXPECT_EQ(pending(), c.code) << c.name;
        EXPECT_TRUE(same_value(to_x87(r), c.result)) << c.name << " gave " << to_x87(r);
    }
    // Correctly rounded: the square of the root of 2 straddles 2 by under one ulp.
    const long double root = to_x87(console::square_root(2));
    EXPECT_LT(std::fabs(root * root - 2), two_to(-61));
}

struct PowerCase {
    const char* name;
    long double base;
    long double exponent;
    long double result;
    int code;
};

TEST_F(Arithmetic, Power) {
    const long double three_to_40 = 12157665459056928801.0L;  // needs all 64 bits
    const long double reciprocal_1e8 = 1.0L / 100000000;
    const std::vector<PowerCase> cases = {
        // clang-format off
        // name        base   exponent    result          code
        // zero exponent, zero base
        {"5^0",        5,     0,          1,              0},
        {"0^0",        0,     0,          1,              0},
        {"(-2)^-0",    -2,    -0.0L,      1,              0},
        {"nan^0",      quiet_nan,  0,          1,              0},
        {"0^2",        0,     2,          0,              0},
        {"(-0)^2",     -0.0L, 2,          -0.0L,          0},
        {"0^0.5",      0,     0.5L,       0,              0},
        {"0^-1",       0,     -1,         quiet_nan,           0},
        // whole exponents: binary exponentiation
        {"2.5^2",      2.5L,  2,          6.25L,          0},
        {"10^-8",      10,    -8,         reciprocal_1e8, 0},
        {"(-3)^2",     -3,    2,          9,              0},
        {"(-3)^3",     -3,    3,          -27,            0},
        {"2^-1",       2,     -1,         0.5L,           0},
        {"3^40",       3,     40,         three_to_40,    0},
        {"2^65535",    2,     65535,      infinity,           6},
        {"10^-5000",   10,    -5000,      0,              6},
        // other exponents: through the logarithm
        {"4^0.5",      4,     0.5L,       2,              0},
        {"2^65536",    2,     65536,      infinity,           6},
        {"0.5^70000",  0.5L,  70000,      0,              0},
        {"(-1)^65536", -1,    65536,      1,              0},
        {"(-1)^65537", -1,    65537,      -1,             0},
        {"(-2)^0.5",   -2,    0.5L,       quiet_nan,           5},
        {"(-2)^2^64",  -2,    two_to(64), quiet_nan,           5},
        // clang-format on
    };
    for (const PowerCase& c : cases) {
        clear();
        const Extended r = console::power(raw(c.base), raw(c.exponent));
        EXPECT_EQ(pending(), c.code) << c.name;
        EXPECT_TRUE(same_value(to_x87(r), c.result)) << c.name << " gave " << to_x87(r);
    }
}

TEST_F(Arithmetic, WholePartRoundsDownExactly) {
    const std::vector<UnaryCase> cases = {
        // clang-format off
        // name            argument           result      code
        {"1783.85",        1783.85L,          1783,       0},
        {"2.5",            2.5L,              2,          0},
        {"-0.5",           -0.5L,             -1,         0},
        {"-2.5",           -2.5L,             -3,         0},
        {"-0.3",           -0.3L,             -1,         0},
        {"-0",             -0.0L,             -0.0L,      0},
        {"0",              0,                 0,          0},
        {"7",              7,                 7,          0},
        {"-7",             -7,                -7,         0},
        {"2^62 + 0.5",     two_to(62) + 0.5L, two_to(62), 0},
        {"tiny",           two_to(-16000),    0,          0},
        {"-tiny",          -two_to(-16000),   -1,         0},
        {"Single 1783.85", 1783.85f,          1783,       0},
        // clang-format on
    };
    for (const UnaryCase& c : cases) {
        clear();
        const Extended r = console::whole_part(raw(c.argument));
        EXPECT_EQ(pending(), c.code) << c.name;
        EXPECT_TRUE(same_value(to_x87(r), c.result)) << c.name << " gave " << to_x87(r);
    }
}

#endif  // FLOAT80_HARDWARE_REFERENCE

}  // namespace
