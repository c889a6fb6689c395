// The tty's line modes on standard input: the raw ones the console runs with,
// and the ones to put back, as found or, where those were plainly another
// program's raw ones, a sane cooked set.
#pragma once

namespace console {

// Sets the raw modes; the first call reads the modes found. True when standard
// input is no terminal (nothing to set); false, errno set, when refused.
bool set_raw_line_modes();

// Puts the modes found back where raw ones were set. TCSANOW: also while output
// is held and cannot drain. Async-signal-safe.
void put_line_modes_back() noexcept;

}  // namespace console
