// STUB: to be replaced by the state record's lifecycle.
#include "state.h"

#include <cstdlib>

namespace console {

ConsoleState& state() {
    static ConsoleState record;
    return record;
}
void start_console(Platform& platform) { state().platform = &platform; }
void request_stop() noexcept { state().stop_request.store(true); }
void flush_output() {}
void end_process(int status) {
    state().platform->exit_process(status);
    std::abort();  // exit_process does not return
}

}  // namespace console
