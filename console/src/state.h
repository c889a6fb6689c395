// The one state record of the console, owned for the life of the process.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "console.h"
#include "keys.h"
#include "platform.h"
#include "render.h"
#include "screen_model.h"
#include "startup.h"
#include "tone.h"

namespace console {

struct ConsoleState {
    Screen screen;
    std::string line_buffer;  // the last line typed: codes 32..126, at most 255
    std::size_t read_position = 0;
    TonePlayer tones;
    std::atomic<bool> stop_request{false};
    ErrorCode pending_error = ErrorCode::none;  // first fault of the statement

    Platform* platform = nullptr;
    Renderer renderer;
    KeyDecoder keys;
    std::string output;        // bytes gathered for the terminal, sent by flush_output
    TerminalModes modes_kept;  // the modes whose undo the platform keeps now
    std::string restore_kept;  // the bytes it keeps for them
};

// The record of the running console (before any start, an idle one).
ConsoleState& state();

// Acts on what the terminal reported, then renders the screen and sends the
// gathered bytes in one write.
void flush_output();

// Acts on what the terminal reported: ends the process on an ending signal,
// suspends on request, repaints after lost contents or a new size.
void act_on_terminal_events();

// Pauses the program's thread until `t`, acting on terminal events meanwhile.
void pause_until(Time t);

// Ends the process as end_program does, with the given exit status: waits for
// queued tones, paints the last screen, puts the terminal's modes back.
[[noreturn]] void end_process(int status);

}  // namespace console
