// The console that console.h's operations act on. The programs are plain
// procedures and call those operations with no console in hand, so each thread
// has at most one running console: bound by Console::run for as long as the run
// lasts, and reached by nothing but the operations.
#pragma once

namespace console {

class Console;

// Binds `console` to this thread's operations for the guard's lifetime, also when
// a test's platform ends the run by throwing. A second run on a thread whose
// console is still running is a fault of the caller: the process aborts.
class RunningConsoleBinding {
  public:
    explicit RunningConsoleBinding(Console& console);
    ~RunningConsoleBinding();
    RunningConsoleBinding(const RunningConsoleBinding&) = delete;
    RunningConsoleBinding& operator=(const RunningConsoleBinding&) = delete;
};

// The console running on this thread; an operation called with none running
// aborts the process with a message.
Console& running_console();

}  // namespace console
