// The tty's line modes on standard input: the raw ones the console runs with
// (the output processing the renderer needs among them), and the ones to put
// back, as found or, where those were plainly another program's raw ones, a
// sane cooked set. Where standard output is a terminal of its own (keys from a
// pipe), its output processing is set and put back as found alike.
#pragma once

namespace console {

// Sets the raw modes; the first call reads the modes found. True when there is
// no terminal to set them on; false, errno set, when refused or
// given up for an ending signal (EINTR). From the background it waits, stopped
// by SIGTTOU, until the process has the terminal.
bool set_raw_line_modes();

// Puts the modes found back where the console's were set. TCSANOW: also while output
// is held and cannot drain. Async-signal-safe.
void put_line_modes_back() noexcept;

// Whether the console's modes may be on a terminal now (set and not put back).
// Async-signal-safe.
bool raw_line_modes_set();

// Whether standard input is a terminal whose foreground is another process
// group (a job the shell stopped or put in the background). A terminal that is
// not the controlling one is never the background. Async-signal-safe.
bool in_background();

}  // namespace console
