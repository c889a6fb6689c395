// The signals of a program on a terminal: each handler only sets a flag and
// wakes the key wait; the platform reports the flags as events. A fatal signal
// (a fault in the program) restores the terminal from the bytes kept for it,
// then ends the process by the signal itself.
#pragma once

#include <string_view>

namespace console {

// Opens the wake-up descriptor and installs every handler; false on failure.
// Every signal is unblocked and SIGTTOU and SIGTTIN have their default action
// (a background job stops until it has the terminal); the other signals the
// parent set to be ignored stay ignored (nohup's SIGHUP, a SIGTSTP).
bool open_wake_descriptor();
bool install_signal_handlers();

// The wake-up descriptor a key wait polls besides the keyboard, and its drain.
int wake_descriptor();
void drain_wake_descriptor();

// Whether an event is waiting to be taken (a stop request is not an event).
bool events_pending();

// Each takes its flag and clears it.
int take_ending_signal();  // 0: none
bool take_suspend_request();
bool take_continued();
bool take_resized();
bool take_interrupt();

// Stops the process as Ctrl+Z does and returns once it is continued; returns at
// once where the parent ignored SIGTSTP.
void stop_as_ctrl_z();

// The bytes that put the terminal's modes back and leave the last screen's text,
// for an ending the console cannot run itself (a fatal signal, terminate).
void keep_emergency_restore(std::string_view bytes);
// The normal end: the kept bytes are written once more (they are kept only
// while not all got out), given up at once if the terminal stalls, and no
// emergency restore follows.
void restore_at_exit();

}  // namespace console
