#include "screen_ops.h"
#include "state.h"

namespace console {

void check_arithmetic(SourceLocation where) {
    const int pending = state().pending_error;
    if (pending != 0)
        stop_with_error(pending, static_cast<int>(where.line()));
}

void stop_with_error(int code, int place) {
    ConsoleState& s = state();
    // The first arithmetic fault is the cause; a console argument error after it
    // is only where it surfaced.
    const int reported = s.pending_error != 0 ? s.pending_error : code;
    s.attribute = 7;
    line_end();
    write_wrapping("Error" + free_format_text(reported) + " at pgm-ctr:" + free_format_text(place));
    // Unlike a normal end, a failure must not look like success to the caller.
    end_process(1);
}

void end_program() {
    end_process(0);
}

}  // namespace console
