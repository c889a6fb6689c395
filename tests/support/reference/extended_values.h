// Extended values for tests: to and from the hardware long double for the tables
// written in long double literals (x86 only: the x87's 80-bit format is
// Extended's own), and a plain double for small values on any processor.
#pragma once

#include <console/console.h>
#include <console/float80.h>
#include "reference/float80_reference.h"

// The binary64 value of e (exact for the small whole and binary fractions tests use).
inline double as_double(console::Extended e) {
    return console::f80::to_double(e.value());
}

#if FLOAT80_HARDWARE_REFERENCE

// The Extended with the bits of the x87 value v.
inline console::Extended from_x87(long double v) {
    return console::Extended::from_float80(float80_reference::from_hardware(v));
}

// The x87 value with the bits of e.
inline long double to_x87(console::Extended e) {
    return float80_reference::to_hardware(e.value());
}

#endif
