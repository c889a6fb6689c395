// The real terminal: a Linux tty in raw mode, ANSI output, signals, the tone device.
#pragma once

namespace console {

// Sets up the terminal on standard input/output, starts the console and runs
// `program`; the process ends inside (normal end, stop key, error stop, signal).
[[noreturn]] void run_on_real_terminal(void (*program)());

}  // namespace console
