// STUB: to be replaced by the error stop.
#include "state.h"

namespace console {

void check_arithmetic(std::source_location where) {
    if (state().pending_error != 0) stop_with_error(state().pending_error, where.line());
}
void stop_with_error(int, int) { end_process(1); }
void end_program() { end_process(0); }

}  // namespace console
