// What a platform's entry needs of the console: a start on it, and the stop
// request its signal handler makes.
#pragma once

#include "platform.h"

namespace console {

// Makes a new console record on `platform` before a program's first statement:
// the screen as the terminal has it, attribute 7, cursor hidden, arithmetic
// settings, no pending error. Tests call it again for each program run.
void start_console(Platform& platform);

// Sets the stop request. Async-signal-safe: a signal handler may call it.
void request_stop() noexcept;

}  // namespace console
