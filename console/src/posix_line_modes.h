// The tty's line modes on standard input: the raw ones the console runs with,
// and the ones to put back, as found or, where those were plainly another
// program's raw ones, a sane cooked set.
#pragma once

namespace console {

// Sets the raw modes; the first call reads the modes found. True when standard
// input is no terminal (nothing to set); false, errno set, when refused or
// given up for an ending signal (EINTR). From the background it waits, stopped
// by SIGTTOU, until the process has the terminal.
bool set_raw_line_modes();

// Puts the modes found back where raw ones were set. TCSANOW: also while output
// is held and cannot drain. Async-signal-safe.
void put_line_modes_back() noexcept;

// Whether the raw modes may be on the terminal now (set and not put back).
// Async-signal-safe.
bool raw_line_modes_set();

// Whether standard input is a terminal whose foreground is another process
// group (a job the shell stopped or put in the background). A terminal that is
// not the controlling one is never the background. Async-signal-safe.
bool in_background();

}  // namespace console
