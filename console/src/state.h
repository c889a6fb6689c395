// The one state record of the console, owned for the life of the process.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "keys.h"
#include "platform.h"
#include "render.h"
#include "screen_model.h"
#include "tone.h"

namespace console {

struct ConsoleState {
    ScreenGrid cells{};
    int cursor_row = 1;     // 1..25
    int cursor_column = 1;  // 1..80, never beyond
    Attribute attribute = 7;
    bool text_cursor_shown = false;
    std::string line_buffer;  // the last line typed: codes 32..126, at most 255
    std::size_t read_position = 0;
    TonePlayer tones;
    std::atomic<bool> stop_request{false};
    int pending_error = 0;  // first arithmetic fault of the statement, 0 if none

    Platform* platform = nullptr;
    Renderer renderer;
    KeyDecoder keys;
    std::string output;  // bytes gathered for the terminal, sent by flush_output
};

ConsoleState& state();

// Takes the screen as it finds it and sets up the record before a program's first
// statement: attribute 7, cursor hidden, arithmetic settings, no pending error.
// Tests call it again for each program run.
void start_console(Platform& platform);

// Sets the stop request. Async-signal-safe: a signal handler may call it.
void request_stop() noexcept;

// Renders the model and sends the gathered bytes in one write.
void flush_output();

// Ends the process as end_program does, with the given exit status: waits for
// queued tones, paints the last screen, restores the terminal.
[[noreturn]] void end_process(int status);

// Establishes the arithmetic settings: round to nearest, 64-bit precision.
void establish_arithmetic_settings();

// Records an arithmetic fault unless one is already pending.
void record_fault(int code);

}  // namespace console
