// STUB: to be replaced by the numeric model.
#include "state.h"

namespace console {

Extended operator+(Extended a, Extended b) { return Extended::from_raw(a.raw() + b.raw()); }
Extended operator-(Extended a, Extended b) { return Extended::from_raw(a.raw() - b.raw()); }
Extended operator*(Extended a, Extended b) { return Extended::from_raw(a.raw() * b.raw()); }
Extended operator/(Extended a, Extended b) { return Extended::from_raw(a.raw() / b.raw()); }
Extended operator-(Extended a) { return Extended::from_raw(-a.raw()); }
bool operator<(Extended a, Extended b) { return a.raw() < b.raw(); }
bool operator<=(Extended a, Extended b) { return a.raw() <= b.raw(); }
bool operator>(Extended a, Extended b) { return a.raw() > b.raw(); }
bool operator>=(Extended a, Extended b) { return a.raw() >= b.raw(); }
bool operator==(Extended a, Extended b) { return a.raw() == b.raw(); }
bool operator!=(Extended a, Extended b) { return a.raw() != b.raw(); }
Single& Single::operator=(Extended value) {
    value_ = static_cast<float>(value.raw());
    return *this;
}
Extended square_root(Extended x) { return x; }
Extended power(Extended x, Extended) { return x; }
Extended whole_part(Extended v) { return v; }
void establish_arithmetic_settings() {}
void record_fault(int code) {
    if (state().pending_error == 0) state().pending_error = code;
}

}  // namespace console
