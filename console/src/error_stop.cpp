#include "arithmetic.h"
#include "screen_ops.h"
#include "state.h"

namespace console {

void check_arithmetic(SourceLocation where) {
    const ErrorCode pending = pending_fault();
    if (pending != ErrorCode::none)
        stop_with_error(pending, place_number(where));
}

void stop_with_error(ErrorCode code, int place) {
    ConsoleState& s = state();
    // The first arithmetic fault is the cause; a console argument error after it
    // is only where it surfaced.
    const ErrorCode reported = s.pending_error != ErrorCode::none ? s.pending_error : code;
    s.screen.attribute = 7;
    line_end();
    write_wrapping("Error" + free_format_text(static_cast<int>(reported)) +
                   " at pgm-ctr:" + free_format_text(place));
    // Unlike a normal end, a failure must not look like success to the caller.
    end_process(1);
}

void end_program() {
    end_process(0);
}

}  // namespace console
