// Number text: the one decimal conversion with 16 significant digits, laid out in
// free format or in a picture (number_layout.cpp).
//
// The digits depend on the exact scaling products, so the conversion works on the
// 80-bit values with the plain Float80 operations; it never goes through the
// Extended operators, which would record faults for the program.
#include <string>
#include <string_view>

#include <console/float80.h>
#include <console/number_text.h>
#include "numeric/decimal_to_float80.h"
#include "numeric/float80_math.h"
#include "text/number_layout.h"

namespace console {
namespace {

// The 80-bit values nearest log2(10) and log10(2).
constexpr Float80 log2_of10 = Float80::from_bits(0x4000, 0xd49a784bcd1b8afe);
constexpr Float80 log10_of2 = Float80::from_bits(0x3ffd, 0x9a209a84fbcff799);

constexpr int significant_digit_count = 16;

const Float80 ten = Float80::from_int(10);
constexpr Float80 lowest_scaled = exact_power_of_ten(significant_digit_count - 1);
constexpr Float80 highest_scaled = exact_power_of_ten(significant_digit_count);

// 2^(n x log2 10) with the exponent formed as one 80-bit product and the power
// correctly rounded.
Float80 power_of_two_for_ten(int n) {
    return f80::exp2(f80::multiply(Float80::from_int(n), log2_of10));
}

// The scale factor 10^n: exact up to 10^18, the base-2 power otherwise.
Float80 power_of_ten(int n) {
    if (n >= 0 && n <= last_exact_power_of_ten) {
        return exact_power_of_ten(n);
    }
    return power_of_two_for_ten(n);
}

// a x 10^n rounded once. Only a value far below any Single (a denormal near
// 1e-4950) needs a factor beyond the 80-bit range; two products keep it finite.
Float80 multiply_by_power_of_ten(Float80 a, int n) {
    constexpr int largest_safe_shift = 4900;
    if (n > largest_safe_shift) {
        return multiply_by_power_of_ten(f80::multiply(a, power_of_ten(n - largest_safe_shift)),
                                        largest_safe_shift);
    }
    return f80::multiply(a, power_of_ten(n));
}

// k = e2 x log10 2 rounded to nearest. The product is one 80-bit product of the
// whole e2 and the 64-bit constant; for every 80-bit exponent its error (below
// 1e-15) is far smaller than the distance of e2 x log10 2 from a half (at least
// 7e-6), so ties cannot occur and the rounding gives the mathematically right k.
int decimal_exponent_estimate(Float80 a) {
    const Float80 product = f80::multiply(Float80::from_int(f80::binary_exponent(a)), log10_of2);
    return static_cast<int>(*f80::to_int64(f80::nearbyint(product)));
}

std::string whole_digits(Float80 whole) {
    return std::to_string(*f80::to_uint64(whole));
}

bool is_below(Float80 a, Float80 b) {
    return f80::compare(a, b) < 0;
}

// Decimal form of a finite v: 16 significant digits (17 when the rounding reaches
// 10^16), or the exact digits of a whole value below 2^52.
DecimalForm decimal_form(Float80 v) {
    if (v.is_zero()) {
        return DecimalForm{.digits = "0"};
    }
    DecimalForm form;
    form.negative = v.sign_bit();
    const Float80 a = f80::abs(v);
    const int k = decimal_exponent_estimate(a);
    if (k >= 0 && k <= 15 && f80::is_whole(a)) {
        form.digits = whole_digits(a);
        return form;
    }
    const int n = (significant_digit_count - 1) - k;
    Float80 y = multiply_by_power_of_ten(a, n);
    form.exponent = -n;
    if (is_below(highest_scaled, y)) {
        y = f80::divide(y, ten);
        form.exponent += 1;
    } else if (is_below(y, lowest_scaled)) {
        y = f80::multiply(y, ten);
        form.exponent -= 1;
    }
    form.digits = whole_digits(f80::nearbyint(y));
    return form;
}

// Non-finite values never reach the conversion from the programs; they are shown
// as " Inf ", "-Inf " and " NaN " so that a stray one stays readable.
std::string non_finite_text(Float80 v) {
    if (v.is_nan()) {
        return " NaN ";
    }
    return v.sign_bit() ? "-Inf " : " Inf ";
}

}  // namespace

std::string free_format_text(Extended value) {
    const Float80 v = value.value();
    if (!v.is_finite()) {
        return non_finite_text(v);
    }
    return free_format_layout(decimal_form(v));
}

std::string format_using(std::string_view picture_text, Extended value) {
    const Float80 v = value.value();
    if (!v.is_finite()) {
        return overflow_form(non_finite_text(v));
    }
    return picture_layout(picture_text, decimal_form(v));
}

}  // namespace console
