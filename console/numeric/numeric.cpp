// The numeric model's out-of-line parts: the judging of non-finite results and the operations that
// are more than one rounding.
//
// Faults are decided by looking at operands and results: an operand that is
// already a NaN or an infinity only arises after a recorded fault, so operations
// on it record nothing new (the first fault wins anyway).
#include <console/numeric.h>
#include "numeric/fault_register.h"
#include "numeric/float80_math.h"

namespace console {

namespace {

// The quiet NaN a failed power or square root gives: positive, no payload.
constexpr Float80 quiet_nan() {
    return Float80::from_bits(Float80::max_exponent_field,
                              Float80::integer_bit | Float80::quiet_bit);
}

bool is_zero(Extended v) {
    return v.value().is_zero();
}

// The raw ordering, for the console's own tests of a value: never a fault.
bool is_negative_nonzero(Float80 v) {
    return f80::compare(v, Float80()) < 0;
}

bool is_positive_nonzero(Float80 v) {
    return f80::compare(v, Float80()) > 0;
}

// Binary exponentiation from the most significant bit of |y|, each product
// rounded to Extended; a negative y takes the reciprocal once at the end.
Extended power_by_squaring(Extended x, Float80 y) {
    const auto magnitude = static_cast<unsigned>(*f80::to_uint64(f80::abs(y)));
    int bit = 31;
    while (((magnitude >> bit) & 1u) == 0) --bit;
    Extended r = x;
    for (--bit; bit >= 0; --bit) {
        r = r * r;
        if ((magnitude >> bit) & 1u)
            r = r * x;
    }
    return y.sign_bit() ? Extended(1) / r : r;
}

// 2^(y * log2 |x|) for a positive magnitude, both correctly rounded; overflow of
// the exponential from a finite exponent is a fault.
Extended power_by_logarithm(Float80 magnitude, Extended y) {
    const Extended exponent = y * Extended::from_float80(f80::log2(magnitude));
    const Float80 r = f80::exp2(exponent.value());
    if (r.is_infinite() && exponent.value().is_finite())
        record_fault(ErrorCode::overflow);
    return Extended::from_float80(r);
}

bool is_below_two_to_64(Float80 magnitude) {
    return f80::compare(magnitude, f80::scale_by_power_of_two(Float80::from_int(1), 64)) < 0;
}

// A negative base is defined only for whole exponents, whose parity gives the sign.
Extended power_of_negative_base(Float80 x, Extended y) {
    const Float80 magnitude = f80::abs(y.value());
    if (!f80::is_whole(y.value()) || !is_below_two_to_64(magnitude)) {
        record_fault(ErrorCode::invalid_operation);
        return Extended::from_float80(quiet_nan());
    }
    const std::uint64_t whole = *f80::to_uint64(magnitude);
    const Extended r = power_by_logarithm(f80::negate(x), y);
    return (whole & 1u) ? -r : r;
}

bool is_small_whole(Float80 y) {
    return f80::is_whole(y) && f80::compare(f80::abs(y), Float80::from_int(65536)) < 0;
}

}  // namespace

namespace detail {

void judge_non_finite_result(Float80 a, Float80 b, Float80 result) {
    if (result.is_nan() && !a.is_nan() && !b.is_nan())
        record_fault(ErrorCode::invalid_operation);
    else if (result.is_infinite() && a.is_finite() && b.is_finite())
        record_fault(ErrorCode::overflow);
}

void judge_non_finite_quotient(Float80 a, Float80 b, Float80 result) {
    if (a.is_nan() || b.is_nan())
        return;
    if (b.is_zero() || result.is_nan())
        record_fault(ErrorCode::division_by_zero);
    else if (result.is_infinite() && a.is_finite() && b.is_finite())
        record_fault(ErrorCode::overflow);
}

void record_unordered_comparison() {
    record_fault(ErrorCode::invalid_operation);
}

void record_store_overflow() {
    record_fault(ErrorCode::overflow);
}

}  // namespace detail

Extended square_root(Extended x) {
    if (is_negative_nonzero(x.value())) {
        record_fault(ErrorCode::invalid_operation);
        return Extended::from_float80(quiet_nan());
    }
    return Extended::from_float80(f80::sqrt(x.value()));
}

Extended power(Extended x, Extended y) {
    if (is_zero(y))
        return Extended(1);
    if (x.value().is_nan() || y.value().is_nan())
        return Extended::from_float80(quiet_nan());
    if (is_zero(x))
        return is_positive_nonzero(y.value()) ? x : Extended::from_float80(quiet_nan());
    if (is_small_whole(y.value()))
        return power_by_squaring(x, y.value());
    if (is_negative_nonzero(x.value()))
        return power_of_negative_base(x.value(), y);
    return power_by_logarithm(x.value(), y);
}

Extended whole_part(Extended v) {
    return Extended::from_float80(f80::floor(v.value()));
}

}  // namespace console
