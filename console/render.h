// Paints the screen model on an ANSI/ECMA-48 terminal. The renderer remembers what
// the terminal shows and sends only changed cells, at absolute positions, so the
// model does all the scrolling and the terminal never scrolls on its own.
#pragma once

#include <string>

#include "screen_model.h"

namespace console {

struct ConsoleState;

class Renderer {
public:
    // Bytes sent once at start: autowrap off, cursor hidden. Nothing is cleared.
    void begin(std::string& out);
    // Bytes that bring the terminal to the model: changed cells, the cursor
    // position when the text cursor is shown, and the cursor's visibility.
    void render(const ConsoleState& s, std::string& out);
    // Bytes sent at the end: cursor at the console's cursor, colours reset,
    // cursor shown, autowrap on.
    void finish(const ConsoleState& s, std::string& out);
    // The terminal lost its contents (resume, resize): repaint every written cell.
    void invalidate();

private:
    ScreenGrid shown_{};
    bool cursor_visible_ = true;
};

}  // namespace console
