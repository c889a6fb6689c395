// Writes to the terminal bounded by deadlines: a terminal whose output is held
// (Scroll Lock, a stopped tmux pane) never keeps an ending from ending. Every
// function here is async-signal-safe unless it says otherwise.
#pragma once

#include <cstddef>

namespace console {

// Starts the clock of milliseconds_now; once, before any handler is installed.
void start_output_clock();
// Milliseconds on the monotonic clock since start_output_clock.
long milliseconds_now();

// How long an ending waits for a stalled terminal to take its last bytes before
// it ends without them.
inline constexpr long ending_grace_milliseconds = 500;
// An ending signal arrived: every write, this one and later ones, gives up once
// the grace is over. Only the first call counts.
void give_up_writing_soon();
// Whether an ending signal has arrived (give_up_writing_soon was called).
bool ending_signal_arrived();

// The descriptor the terminal's bytes go through: a non-blocking one of its own
// where standard output is a terminal with a name (not async-signal-safe: once,
// at the start), standard output itself otherwise.
void open_output_descriptor();
int output_descriptor();

// Writes everything unless the terminal is gone (EIO after a hang-up and other
// errors end the write at once) or the wait for room is given up: past
// `deadline` (milliseconds_now; -1: none) or past an ending's grace. True when
// every byte was written.
bool write_all(const char* bytes, std::size_t size, long deadline = -1);

}  // namespace console
