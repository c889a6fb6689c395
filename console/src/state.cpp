#include "state.h"

#include <cstdlib>

namespace console {

ConsoleState& state() {
    static ConsoleState record;
    return record;
}

// Every field back to its value at process start. The tone player is left as the
// previous end_process left it: idle, its thread joined.
static void reset_fields(ConsoleState& s, Platform& platform) {
    for (auto& row : s.cells) row.fill(Cell{});
    s.cursor_row = 1;
    s.cursor_column = 1;
    s.attribute = 7;
    s.text_cursor_shown = false;
    s.line_buffer.clear();
    s.read_position = 0;
    s.stop_request.store(false);
    s.pending_error = 0;
    s.platform = &platform;
    s.renderer = Renderer{};
    s.keys = KeyDecoder{};
    s.output.clear();
}

void start_console(Platform& platform) {
    ConsoleState& s = state();
    reset_fields(s, platform);
    establish_arithmetic_settings();
    s.renderer.begin(s.output);
}

void request_stop() noexcept {
    state().stop_request.store(true);
}

// Sends the gathered bytes in one write, so an escape sequence is never split.
static void send_output(ConsoleState& s) {
    if (!s.output.empty())
        s.platform->write_output(s.output);
    s.output.clear();
}

void flush_output() {
    ConsoleState& s = state();
    s.platform->before_paint();
    s.renderer.render(s, s.output);
    send_output(s);
}

void end_process(int status) {
    ConsoleState& s = state();
    s.tones.wait_until_idle(*s.platform);
    s.platform->silence_tone();
    s.tones.shut_down(*s.platform);
    s.platform->before_paint();
    s.renderer.render(s, s.output);
    s.renderer.finish(s, s.output);
    send_output(s);
    s.platform->exit_process(status);
    std::abort();  // exit_process does not return
}

}  // namespace console
