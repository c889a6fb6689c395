// The console's number text and number field as they were computed on the x87
// long double, kept as the reference the software Extended is compared with. The
// layout of the text and the reading of the field's characters are the console's
// own: only the arithmetic that finds the digits and the value is the x87's.
#include "reference/x87_number_text.h"

#if FLOAT80_HARDWARE_REFERENCE

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "text/fields.h"
#include "text/number_layout.h"

namespace x87_reference {
namespace {

using float80_reference::from_hardware;
using float80_reference::to_hardware;

#include "reference/pow2_table.inc"

// The long double nearest log2(10) and log10(2).
constexpr long double log2_of10 = 0x1.a934f0979a3715fcp+1L;
constexpr long double log10_of2 = 0x1.34413509f79fef32p-2L;

constexpr int significant_digit_count = 16;
constexpr long double lowest_scaled = 1e15L;   // 10^15, exact
constexpr long double highest_scaled = 1e16L;  // 10^16, exact
constexpr int max_exact_power = 18;            // 10^18 is exact in the long double

// Keeps the conversion from disturbing the program's floating-point state: flags
// raised while scaling must not look like faults of the program's statement, and
// no trap may fire. Rounding is to nearest while the conversion runs.
class QuietFloatingPoint {
  public:
    QuietFloatingPoint() {
        std::feholdexcept(&saved_);
        std::fesetround(FE_TONEAREST);
    }
    ~QuietFloatingPoint() { std::fesetenv(&saved_); }
    QuietFloatingPoint(const QuietFloatingPoint&) = delete;
    QuietFloatingPoint& operator=(const QuietFloatingPoint&) = delete;

  private:
    std::fenv_t saved_;
};

// The binary64 powers 10^0..10^18, all exact.
constexpr long double exact_powers_of_ten[] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
    1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18,
};
constexpr int last_exact_power = 18;

// The powers beyond the table: exp2l as the console had it, or the correctly
// rounded one (the software exp2, itself checked against MPFR).
thread_local PowersBeyondTable powers_beyond_table = PowersBeyondTable::exp2l;

// 2^(n x log2 10) with the exponent formed as one long double product and the
// power correctly rounded: from the generated table where it has the entry, since
// exp2l is off by one unit for some n; beyond it as chosen.
long double power_of_two_for_ten(int n) {
    if (n >= pow2_table_first && n <= pow2_table_last) {
        return pow2_table[n - pow2_table_first];
    }
    const long double t = static_cast<long double>(n) * log2_of10;
    if (powers_beyond_table == PowersBeyondTable::correctly_rounded)
        return to_hardware(console::f80::exp2(from_hardware(t)));
    return std::exp2l(t);
}

// The scale factor 10^n: exact up to 10^18, the base-2 power otherwise.
long double power_of_ten(int n) {
    if (n >= 0 && n <= last_exact_power) {
        return exact_powers_of_ten[n];
    }
    return power_of_two_for_ten(n);
}

// a x 10^n rounded once. Only a long double far below any Single (a denormal
// near 1e-4950) needs a factor beyond the long double range; two products keep
// it finite there.
long double multiply_by_power_of_ten(long double a, int n) {
    constexpr int largest_safe_shift = 4900;
    if (n > largest_safe_shift) {
        return multiply_by_power_of_ten(a * power_of_ten(n - largest_safe_shift),
                                        largest_safe_shift);
    }
    return a * power_of_ten(n);
}

// k = e2 x log10 2 rounded to nearest. The product is one long double product
// of the whole e2 and the 64-bit constant; for every long double exponent its
// error (below 1e-15) is far smaller than the distance of e2 x log10 2 from a
// half (at least 7e-6), so the rounding always gives the mathematically right k.
int decimal_exponent_estimate(long double a) {
    const int e2 = std::ilogbl(a);
    return static_cast<int>(std::lroundl(static_cast<long double>(e2) * log10_of2));
}

std::string whole_digits(long double whole) {
    return std::to_string(static_cast<unsigned long long>(whole));
}

// Decimal form of a finite v: 16 significant digits (17 when the rounding reaches
// 10^16), or the exact digits of a whole value below 2^52.
console::DecimalForm decimal_form(long double v) {
    console::DecimalForm form;
    if (v == 0) {
        form.digits = "0";
        return form;
    }
    form.negative = std::signbit(v);
    const long double a = std::fabs(v);
    const int k = decimal_exponent_estimate(a);
    if (k >= 0 && k <= 15 && a == std::truncl(a)) {
        form.digits = whole_digits(a);
        return form;
    }
    const int n = (significant_digit_count - 1) - k;
    long double y = multiply_by_power_of_ten(a, n);
    form.exponent = -n;
    if (y > highest_scaled) {
        y = y / 10;
        form.exponent += 1;
    } else if (y < lowest_scaled) {
        y = y * 10;
        form.exponent -= 1;
    }
    form.digits = whole_digits(std::nearbyintl(y));
    return form;
}

// Non-finite values never reach the conversion from the programs; they are shown
// as " Inf ", "-Inf " and " NaN " so that a stray one stays readable.
std::string non_finite_text(long double v) {
    if (std::isnan(v)) {
        return " NaN ";
    }
    return v < 0 ? "-Inf " : " Inf ";
}

long double exact_power_of_ten_for_field(int exponent) {
    std::uint64_t power = 1;
    for (int i = 0; i < exponent; ++i) power *= 10;
    return static_cast<long double>(power);
}

// mantissa x 10^exponent in Extended. Up to 10^18 the power is exact, so one
// operation rounds once. Beyond, the library's conversion gives the correctly
// rounded value, which a chain of Extended multiplications could miss by ulps.
long double decimal_value(std::uint64_t mantissa, int exponent) {
    auto exact_mantissa = static_cast<long double>(mantissa);
    if (exponent >= 0 && exponent <= max_exact_power) {
        return exact_mantissa * exact_power_of_ten_for_field(exponent);
    }
    if (exponent < 0 && -exponent <= max_exact_power) {
        return exact_mantissa / exact_power_of_ten_for_field(-exponent);
    }
    std::string text = std::to_string(mantissa) + "e" + std::to_string(exponent);
    return std::strtold(text.c_str(), nullptr);
}

}  // namespace

std::string free_format_text(long double v, PowersBeyondTable powers) {
    powers_beyond_table = powers;
    if (!std::isfinite(v)) {
        return non_finite_text(v);
    }
    QuietFloatingPoint quiet;
    return console::free_format_layout(decimal_form(v));
}

std::string format_using(std::string_view picture_text, long double value,
                         PowersBeyondTable powers) {
    powers_beyond_table = powers;
    if (!std::isfinite(value)) {
        return console::overflow_form(non_finite_text(value));
    }
    QuietFloatingPoint quiet;
    return console::picture_layout(picture_text, decimal_form(value));
}

long double read_number_field(std::string_view line, std::size_t& position) {
    const std::optional<console::FieldNumber> number = console::parse_number_field(line, position);
    if (!number)
        return 0.0L;
    const long double value = decimal_value(number->mantissa, number->exponent);
    return number->negative ? -value : value;
}

}  // namespace x87_reference

#endif  // FLOAT80_HARDWARE_REFERENCE
