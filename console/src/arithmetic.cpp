// The numeric model: 80-bit operations with per-operation fault detection, the
// rounding store into Single, and the two non-elementary operations.
//
// Faults are decided by looking at operands and results rather than at the
// processor's sticky flags: the outcome is then the same whatever the compiler
// does with flag reads, and it matches what the x87 flags for finite operands.
// Operands that are already a NaN or an infinity only arise after a recorded
// fault, so operations on them record nothing new (the first fault wins anyway).
#include "arithmetic.h"

#include <fpu_control.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "state.h"

namespace console {

namespace {

// Round to nearest, 64-bit significand, every exception masked (037Fh): faults
// are found by inspection, so a trap must never fire. Bit 6 reads as one.
constexpr fpu_control_t always_set_bit = 0x0040;
constexpr fpu_control_t control_word = _FPU_EXTENDED | _FPU_RC_NEAREST | _FPU_MASK_IM |
                                       _FPU_MASK_DM | _FPU_MASK_ZM | _FPU_MASK_OM | _FPU_MASK_UM |
                                       _FPU_MASK_PM | always_set_bit;
static_assert(control_word == 0x037F);

long double quiet_nan() {
    return std::numeric_limits<long double>::quiet_NaN();
}

bool is_nan(long double v) {
    return std::isnan(v);
}
bool is_finite(long double v) {
    return std::isfinite(v);
}

// Records the fault an operation on a and b met, judged from its result r.
void judge_result(long double a, long double b, long double r) {
    if (is_nan(r) && !is_nan(a) && !is_nan(b))
        record_fault(ErrorCode::invalid_operation);
    else if (std::isinf(r) && is_finite(a) && is_finite(b))
        record_fault(ErrorCode::overflow);
}

// A comparison is an invalid operation when either side is a NaN.
void judge_comparison(long double a, long double b) {
    if (is_nan(a) || is_nan(b))
        record_fault(ErrorCode::invalid_operation);
}

bool is_whole(long double v) {
    return is_finite(v) && std::floor(v) == v;
}

// Binary exponentiation from the most significant bit of |y|, each product
// rounded to Extended; a negative y takes the reciprocal once at the end.
Extended power_by_squaring(Extended x, long double y) {
    const unsigned magnitude = static_cast<unsigned>(std::fabs(y));
    int bit = 31;
    while (((magnitude >> bit) & 1u) == 0) --bit;
    Extended r = x;
    for (--bit; bit >= 0; --bit) {
        r = r * r;
        if ((magnitude >> bit) & 1u)
            r = r * x;
    }
    return y < 0 ? Extended(1) / r : r;
}

// 2^(y * log2 |x|) for a positive magnitude; overflow of the exponential from a
// finite exponent is a fault.
Extended power_by_logarithm(long double magnitude, Extended y) {
    const Extended exponent = y * Extended::from_raw(std::log2(magnitude));
    const long double r = std::exp2(exponent.raw());
    if (std::isinf(r) && is_finite(exponent.raw()))
        record_fault(ErrorCode::overflow);
    return Extended::from_raw(r);
}

// A negative base is defined only for whole exponents, whose parity gives the sign.
Extended power_of_negative_base(long double x, Extended y) {
    const long double two_to_64 = 18446744073709551616.0L;
    if (!is_whole(y.raw()) || std::fabs(y.raw()) >= two_to_64) {
        record_fault(ErrorCode::invalid_operation);
        return Extended::from_raw(quiet_nan());
    }
    const auto whole = static_cast<unsigned long long>(std::fabs(y.raw()));
    const Extended r = power_by_logarithm(-x, y);
    return (whole & 1u) ? -r : r;
}

}  // namespace

void establish_arithmetic_settings() {
    fpu_control_t word = control_word;
    _FPU_SETCW(word);
    std::fesetround(FE_TONEAREST);
}

void record_fault(ErrorCode code) {
    ConsoleState& s = state();
    if (s.pending_error == ErrorCode::none)
        s.pending_error = code;
}

ErrorCode pending_fault() {
    return state().pending_error;
}

void clear_pending_fault() {
    state().pending_error = ErrorCode::none;
}

Extended operator+(Extended a, Extended b) {
    const long double r = a.raw() + b.raw();
    judge_result(a.raw(), b.raw(), r);
    return Extended::from_raw(r);
}

Extended operator-(Extended a, Extended b) {
    const long double r = a.raw() - b.raw();
    judge_result(a.raw(), b.raw(), r);
    return Extended::from_raw(r);
}

Extended operator*(Extended a, Extended b) {
    const long double r = a.raw() * b.raw();
    judge_result(a.raw(), b.raw(), r);
    return Extended::from_raw(r);
}

// Every division by zero counts, and so do the invalid divisions 0/0 and inf/inf.
Extended operator/(Extended a, Extended b) {
    const long double r = a.raw() / b.raw();
    if (is_nan(a.raw()) || is_nan(b.raw()))
        return Extended::from_raw(r);
    if (b.raw() == 0 || is_nan(r))
        record_fault(ErrorCode::division_by_zero);
    else if (std::isinf(r) && is_finite(a.raw()) && is_finite(b.raw()))
        record_fault(ErrorCode::overflow);
    return Extended::from_raw(r);
}

Extended operator-(Extended a) {
    return Extended::from_raw(-a.raw());
}

bool operator<(Extended a, Extended b) {
    judge_comparison(a.raw(), b.raw());
    return a.raw() < b.raw();
}

bool operator<=(Extended a, Extended b) {
    judge_comparison(a.raw(), b.raw());
    return a.raw() <= b.raw();
}

bool operator>(Extended a, Extended b) {
    judge_comparison(a.raw(), b.raw());
    return a.raw() > b.raw();
}

bool operator>=(Extended a, Extended b) {
    judge_comparison(a.raw(), b.raw());
    return a.raw() >= b.raw();
}

bool operator==(Extended a, Extended b) {
    judge_comparison(a.raw(), b.raw());
    return a.raw() == b.raw();
}

bool operator!=(Extended a, Extended b) {
    judge_comparison(a.raw(), b.raw());
    return a.raw() != b.raw();
}

// The x87 store rounds the 80-bit value to binary32 once; an infinity out of a
// finite value is an overflow of the store.
Single& Single::operator=(Extended value) {
    const long double source = value.raw();
    value_ = static_cast<float>(source);
    if (std::isinf(value_) && is_finite(source))
        record_fault(ErrorCode::overflow);
    return *this;
}

Extended square_root(Extended x) {
    if (x.raw() < 0) {
        record_fault(ErrorCode::invalid_operation);
        return Extended::from_raw(quiet_nan());
    }
    return Extended::from_raw(std::sqrt(x.raw()));
}

Extended power(Extended x, Extended y) {
    if (y.raw() == 0)
        return Extended(1);
    if (is_nan(x.raw()) || is_nan(y.raw()))
        return Extended::from_raw(quiet_nan());
    if (x.raw() == 0)
        return y.raw() > 0 ? x : Extended::from_raw(quiet_nan());
    if (is_whole(y.raw()) && std::fabs(y.raw()) < 65536)
        return power_by_squaring(x, y.raw());
    if (x.raw() < 0)
        return power_of_negative_base(x.raw(), y);
    return power_by_logarithm(x.raw(), y);
}

Extended whole_part(Extended v) {
    return Extended::from_raw(std::floor(v.raw()));
}

}  // namespace console
