// Design of a small mains transformer on an E-I or tape-wound E core from the
// primary voltage, the secondary voltage and the load current.
#pragma once

// The whole interactive program: title and input, re-asks, calculation, results
// screen and exit prompt. Returns only through the console's end of the process.
void ecore_design();
