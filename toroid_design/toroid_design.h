// Design of a toroidal-core mains transformer of at most 120 W, steel grades 310-360.
#pragma once

// The whole dialogue: title, four inputs, results screen and exit prompt, until the
// user answers Y at the exit prompt (or stops the program).
void toroid_design();
