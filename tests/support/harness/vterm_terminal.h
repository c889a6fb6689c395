// A terminal emulator in the test process (libvterm): fed the console's bytes, it
// shows every cell as a real terminal would, erased cells and their colours
// included, with no timing of its own. It can start with old text on it, as a
// shell leaves a terminal, and it keeps what scrolls off its top.
//
//     VtermTerminal terminal(25, 80);
//     terminal.feed(memory.output());
//     expect_terminal_shows(terminal, "ecore_design/screens/start.txt");
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace testing_support {

inline constexpr int default_colour = -1;  // the terminal's own foreground or background
inline constexpr int other_colour = -2;    // a colour outside the 256 indexed ones (RGB)

// One cell as the terminal shows it. Colours are numbers of the PC text palette
// (0 black, 1 blue, 4 red, 7 light grey, 8..15 the bright ones; 16..255 as
// indexed), mapped back from the terminal's ANSI order.
struct TerminalCell {
    std::string character = " ";  // UTF-8; an erased or never-written cell is a blank
    int foreground = default_colour;
    int background = default_colour;
    bool bold = false;
    bool blink = false;

    bool blank() const { return character == " "; }
};

// The foreground a person sees: on an 8-colour terminal bold is how a bright
// colour is shown, so bold with colours 0..7 counts as 8..15.
int shown_foreground(const TerminalCell& cell);

class VtermTerminal {
  public:
    // A terminal of `rows` x `columns` in its default colours; `old_text`, when
    // given, is printed first as lines ending in CR LF, as a shell would.
    VtermTerminal(int rows, int columns, const std::vector<std::string>& old_text = {});
    ~VtermTerminal();
    VtermTerminal(const VtermTerminal&) = delete;
    VtermTerminal& operator=(const VtermTerminal&) = delete;

    void feed(std::string_view bytes);
    // The window changes size (the shell's text reflows as libvterm does it).
    void resize(int rows, int columns);

    int rows() const { return rows_; }
    int columns() const { return columns_; }

    // The cell at row 1..rows, column 1..columns of the screen in use.
    TerminalCell cell(int row, int column) const;
    // One row's characters, trailing blanks kept.
    std::string row_text(int row) const;

    struct Cursor {
        int row = 1;  // 1-based
        int column = 1;
    };
    Cursor cursor() const;
    bool cursor_visible() const { return cursor_visible_; }

    // Whether the alternate screen is in use. After it is left the cells are the
    // normal screen's again, as the shell's user sees them.
    bool alternate_screen() const { return alternate_screen_; }

    // The rows that scrolled off the top of the normal screen, oldest first,
    // trailing blanks removed.
    const std::vector<std::string>& scrollback() const { return scrollback_; }

    // What the terminal answered (cursor position reports and the like) since
    // the last call.
    std::string take_replies();

  private:
    friend struct VtermCallbacks;  // libvterm's callbacks write the fields below

    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    int rows_;
    int columns_;
    bool cursor_visible_ = true;
    bool alternate_screen_ = false;
    std::vector<std::string> scrollback_;
};

// The terminal shows the screen fixture at `fixture_path` (relative to tests/):
// the text of all 25 x 80 cells, the background of every cell, erased ones
// included, the foreground and blink of every non-blank one, and, while the
// cursor is visible, its place. Blanks in the fixture's light grey on black may
// also be in the terminal's default colours: cells the program never wrote. A
// mismatch is reported row by row.
void expect_terminal_shows(const VtermTerminal& terminal, std::string_view fixture_path);

}  // namespace testing_support
