// Paints the screen model on an ANSI/ECMA-48 terminal. The renderer remembers what
// the terminal shows and sends only changed cells, at absolute positions, so the
// model does all the scrolling and the terminal never scrolls on its own.
#pragma once

#include <string>

#include "screen_model.h"
#include "terminal_events.h"
#include "terminal_modes.h"

namespace console {

class Renderer {
  public:
    // Bytes sent once at start: autowrap off, cursor hidden. Nothing is cleared.
    void begin(std::string& out);
    // Bytes that bring the terminal to the screen: changed cells, the cursor
    // position when the text cursor is shown, and the cursor's visibility.
    void render(const Screen& screen, std::string& out);
    // Bytes sent at the end or before a suspension: the cursor at the screen's
    // cursor, then every mode the renderer set put back. A second call sends
    // only the cursor move, if any.
    void finish(const Screen& screen, std::string& out);
    // What finish would send to put the modes back, for an ending without it.
    std::string restore_bytes() const;
    // The modes the bytes rendered so far leave set on the terminal.
    const TerminalModes& modes() const { return modes_; }
    // The terminal lost its contents (resume, resize): repaint every written cell.
    void invalidate();
    // The terminal lost its contents and its modes (resumed after a suspension,
    // resized): the next render turns autowrap off again, clears the terminal and
    // paints every written cell, the cursor's place and visibility included.
    void repaint_all();
    // The terminal's size in cells, 0 where it is not known. While it is known to
    // be smaller than 80x25, render shows only a centred notice asking for a
    // bigger window; once it is big enough the whole screen comes back.
    void set_terminal_size(TerminalSize size);

  private:
    using Row = std::array<Cell, screen_columns>;

    void paint_row(const Row& model, int row, std::string& out);
    int paint_blanks(const Row& model, int row, int column, std::string& out);
    void paint_character(const Cell& cell, int row, int column, std::string& out);
    void bridge_gap(const Row& model, int row, int gap_end, std::string& out);
    void move_cursor(int row, int column, std::string& out);
    void set_attribute(Attribute attribute, std::string& out);
    int next_to_paint(const Row& model, int row, int from) const;
    void place_text_cursor(const Screen& screen, std::string& out);
    bool terminal_too_small() const;
    void start_afresh(std::string& out);
    void show_size_notice(std::string& out);

    TerminalModes modes_;
    ScreenGrid shown_{};  // character 0: the terminal's contents there are unknown
    bool cursor_visible_ = true;
    bool cursor_visibility_known_ = false;
    int cursor_row_ = 0;     // where the terminal's cursor is; 0 when unknown
    int cursor_column_ = 0;  // 0 when unknown
    int attribute_ = -1;     // the terminal's current colours; -1 when unknown
    bool repaint_pending_ = false;
    bool notice_shown_ = false;  // the terminal shows the too-small notice, not the screen
    int terminal_columns_ = 0;   // 0 when unknown
    int terminal_rows_ = 0;      // 0 when unknown
};

}  // namespace console
