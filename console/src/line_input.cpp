#include <algorithm>

#include "fields.h"
#include "screen_ops.h"
#include "state.h"

namespace console {

namespace {

constexpr std::size_t line_limit = 255;

// Ctrl+C read as a byte (a terminal whose signals are off, keys from a pipe) is
// the stop key, as its SIGINT is: the keys typed before it are still taken, those
// after it never are.
constexpr char ctrl_c = 0x03;

void feed_bytes(std::string_view bytes, Time arrived) {
    const std::string_view keys = bytes.substr(0, bytes.find(ctrl_c));
    for (char byte : keys) state().keys.feed(static_cast<unsigned char>(byte), arrived);
    if (keys.size() < bytes.size())
        request_stop();
}

// Waits for terminal bytes (or the decoder's own deadline for a lone Esc) and
// feeds whatever arrived to the key decoder. A dead keyboard acts as the stop
// key, so a program never spins on an input that can give nothing more.
void receive_input() {
    ConsoleState& s = state();
    std::optional<Duration> timeout;
    if (const std::optional<Time> deadline = s.keys.deadline()) {
        timeout = std::max(Duration::zero(), *deadline - s.platform->now());
    }
    std::string bytes;
    switch (s.platform->read_input(bytes, timeout)) {
        case InputStatus::bytes: {
            const Time arrived = s.platform->now();
            feed_bytes(bytes, arrived);
            break;
        }
        case InputStatus::timeout:
            s.keys.advance(s.platform->now());
            break;
        case InputStatus::end_of_input:
            // A hang-up comes with its SIGHUP, whose status is the one to end with.
            act_on_terminal_events();
            request_stop();
            break;
        case InputStatus::woken:
            break;  // a signal is never a key; the stop request is checked next
    }
}

// The next key for the editor; a stop key or stop request ends the process here.
Key wait_for_key() {
    ConsoleState& s = state();
    for (;;) {
        if (const std::optional<Key> key = s.keys.next_key()) {
            if (key->kind == KeyKind::stop) {
                request_stop();
            } else if (!s.renderer.terminal_too_small()) {
                return *key;
            }
            // Typed while only the notice shows: the dialogue is not seen, so the
            // key must not reach it.
        }
        end_if_stop_requested();
        flush_output();
        receive_input();
    }
}

bool is_printable(char c) {
    return c >= 32 && c <= 126;
}

// The last character leaves the line and its cell is blanked; the cursor ends
// where that character was.
void erase_last_character() {
    ConsoleState& s = state();
    if (s.line_buffer.empty())
        return;
    s.line_buffer.pop_back();
    move_cursor_back();
    write_character(U' ');
    move_cursor_back();
}

void append_character(char c) {
    ConsoleState& s = state();
    if (!is_printable(c) || s.line_buffer.size() >= line_limit)
        return;
    s.line_buffer += c;
    write_character(static_cast<unsigned char>(c));
}

// Edits one line into the line buffer until Enter; other keys are ignored.
void edit_line() {
    ConsoleState& s = state();
    s.line_buffer.clear();
    s.screen.text_cursor_shown = true;
    for (;;) {
        const Key key = wait_for_key();
        switch (key.kind) {
            case KeyKind::character:
                append_character(key.character);
                break;
            case KeyKind::backspace:
            case KeyKind::left_arrow:
                erase_last_character();
                break;
            case KeyKind::escape:
                while (!s.line_buffer.empty()) erase_last_character();
                break;
            case KeyKind::enter:
                s.screen.text_cursor_shown = false;
                return;
            case KeyKind::stop:
            case KeyKind::suspend:
            case KeyKind::ignored:
                break;
        }
    }
}

// Prompt, "? ", the edited line and a line end; the first field is read next.
void read_line(std::string_view prompt) {
    write_wrapping(prompt);
    write_wrapping("? ");
    edit_line();
    line_end();
    state().read_position = 0;
}

}  // namespace

Extended input_number(std::string_view prompt) {
    read_line(prompt);
    ConsoleState& s = state();
    return read_number_field(s.line_buffer, s.read_position);
}

std::string input_text(std::string_view prompt) {
    read_line(prompt);
    ConsoleState& s = state();
    return read_text_field(s.line_buffer, s.read_position);
}

}  // namespace console
