#include "runtime/running_console.h"

#include <cstdio>
#include <cstdlib>

namespace console {

namespace {

thread_local Console* running = nullptr;

[[noreturn]] void abort_with(const char* message) {
    std::fputs(message, stderr);
    std::abort();
}

}  // namespace

RunningConsoleBinding::RunningConsoleBinding(Console& console) {
    if (running != nullptr)
        abort_with("console: a console was run while another runs on the same thread\n");
    running = &console;
}

RunningConsoleBinding::~RunningConsoleBinding() {
    running = nullptr;
}

Console& running_console() {
    if (running == nullptr)
        abort_with("console: an operation was called with no console running\n");
    return *running;
}

}  // namespace console
