// The E-I transformer from the core at hand: from the core's cross-section, the
// bobbin height and the two voltages to the windings and their wire.
#pragma once

#include <console/console.h>

// The whole dialogue: start screen, inputs, results screen, exit prompt; ends the
// process through the console (normal end, stop key or error stop).
void ecore_from_iron();

// Lays `N` turns of wire of diameter `d` layer by layer, the first layer ending
// after turn `B` and each later layer after twice as many turns as the boundary
// before; each new layer's turns are 4*d longer. Works on the shared
// `turn_length` (left at the last layer's turn length) and returns the wire
// length in metres, rounded up to a whole number when it is not whole.
console::Single lay_winding(console::Single& turn_length, console::Single N, console::Single d,
                            console::Single B);
