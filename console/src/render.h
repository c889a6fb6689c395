// Paints the screen on an ECMA-48 terminal. The renderer remembers what the
// terminal shows and sends only changed cells, at absolute positions, so the
// model does all the scrolling and the terminal never scrolls on its own. What
// the terminal can do (its description) decides which sequences are used.
#pragma once

#include <array>
#include <string>

#include "screen_model.h"
#include "terminal_capabilities.h"
#include "terminal_events.h"
#include "terminal_modes.h"

namespace console {

// What an ending leaves on the terminal besides its modes.
enum class Leave {
    last_screen,  // the screen's text, in the terminal's own colours, for the shell
    as_is,        // nothing (a suspension: the screen comes back on resume)
};

class Renderer {
  public:
    explicit Renderer(TerminalCapabilities capabilities = {});

    // Bytes sent once at start: the alternate screen where there is one,
    // autowrap off, cursor hidden, and the page cleared in the default colours.
    void begin(std::string& out);
    // Bytes that bring the terminal to the screen: changed cells, the cursor
    // position when the text cursor is shown, and the cursor's visibility.
    void render(const Screen& screen, std::string& out);
    // Bytes sent at the end or before a suspension: every mode the renderer set
    // put back, and what `leave` says. A second call sends nothing new.
    void finish(const Screen& screen, Leave leave, std::string& out);
    // The screen is about to be cleared: where there is no terminal, its text is
    // written now, or it would be lost.
    void before_clear(const Screen& screen, std::string& out);
    // What finish would send at the end of the process with `modes` set: the
    // modes put back and the screen's text left for the shell; for an ending
    // that cannot run it.
    std::string leaving_bytes(const Screen& screen, const TerminalModes& modes) const;
    // The modes the bytes rendered so far leave set on the terminal.
    const TerminalModes& modes() const { return modes_; }
    // The terminal lost its contents (resume, resize): repaint every written cell.
    void invalidate();
    // The terminal lost its contents and its modes (resumed after a suspension,
    // resized): the next render sets the modes again, clears the terminal and
    // paints every written cell, the cursor's place and visibility included.
    void repaint_all();
    // The terminal's size in cells, 0 where it is not known. While it is known to
    // be smaller than 80x25, render shows only a notice asking for a bigger
    // window; once it is big enough the whole screen comes back.
    void set_terminal_size(TerminalSize size);
    // The notice shows instead of the screen.
    bool terminal_too_small() const;

  private:
    using Row = std::array<Cell, screen_columns>;
    // What a cell of the terminal shows: character 0 where that is unknown,
    // attribute -1 for the terminal's own default colours.
    struct Shown {
        char32_t character = 0;
        int attribute = -1;
    };
    using ShownRow = std::array<Shown, screen_columns>;

    void paint_row(const Row& model, int row, std::string& out);
    int paint_blanks(const Row& model, int row, int column, std::string& out);
    void paint_character(const Cell& cell, int row, int column, std::string& out);
    void bridge_gap(const Row& model, int row, int gap_end, std::string& out);
    void move_cursor(int row, int column, std::string& out);
    void set_attribute(Attribute attribute, std::string& out);
    bool needs_paint(const Cell& model, int row, int column) const;
    int next_to_paint(const Row& model, int row, int from) const;
    void place_text_cursor(const Screen& screen, std::string& out);
    void clear_whole_screen_if_cheaper(const Screen& screen, std::string& out);
    bool terminal_is_the_screen() const;
    void enter_modes(std::string& out);
    void clear_to_default(std::string& out);
    void start_afresh(std::string& out);
    void show_size_notice(std::string& out);
    void ask_to_grow(std::string& out);
    void forget_shown(Shown as);
    void write_plain_screen(const Screen& screen, std::string& out);

    TerminalCapabilities capabilities_;
    TerminalModes modes_;
    std::array<ShownRow, screen_rows> shown_{};
    bool cursor_visible_ = true;
    bool cursor_visibility_known_ = false;
    int cursor_row_ = 0;     // where the terminal's cursor is; 0 when unknown
    int cursor_column_ = 0;  // 0 when unknown
    int attribute_ = -2;     // the terminal's current colours; -1 default, -2 unknown
    bool repaint_pending_ = false;
    bool notice_shown_ = false;  // the terminal shows the too-small notice, not the screen
    bool grow_asked_ = false;    // once per run: a smaller terminal is asked to grow
    bool grow_pending_ = false;
    bool plain_screen_written_ = false;  // a later one is set off by a form feed
    int terminal_columns_ = 0;           // 0 when unknown
    int terminal_rows_ = 0;              // 0 when unknown
};

}  // namespace console
