// The renderer's bytes, checked two ways: exact bytes where the sequence itself
// matters (colours, begin/finish, cursor), and through a small terminal emulator
// that shows whether the terminal ends up showing the model, whatever shortcuts
// the renderer took to get there.
#include "terminal/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <console/console.h>
#include "fixtures/random_screens.h"
#include "harness/memory_terminal.h"
#include "runtime/console_object.h"
#include "screen/utf8.h"

namespace {

using console::Attribute;
using console::Cell;
using console::Renderer;
using console::Screen;

constexpr char32_t untouched = U'#';
constexpr int default_colours = 0x100;  // after SGR 0: no palette attribute
constexpr int partly_default = 0x200;   // some colours set, some still the default

// A terminal that understands exactly the sequences the renderer may send. It
// starts full of '#', so cells the renderer must not touch stay recognisable,
// and records anything it would do that the renderer must never cause.
class EmulatedTerminal {
  public:
    struct Shown {
        char32_t character = untouched;
        int attribute = -1;
    };

    EmulatedTerminal(int rows, int columns)
        : rows_(rows), columns_(columns), cells_(rows * columns) {}

    void feed(std::string_view bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) i = feed_one(bytes, i);
    }

    const Shown& at(int row, int column) const { return cells_[(row - 1) * columns_ + column - 1]; }
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    bool autowrap() const { return autowrap_; }
    bool cursor_visible() const { return cursor_visible_; }
    bool alternate_screen() const { return alternate_; }
    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }
    // Everything the renderer must never make a terminal do.
    const std::vector<std::string>& faults() const { return faults_; }

  private:
    Shown& cell(int row, int column) { return cells_[(row - 1) * columns_ + column - 1]; }

    std::size_t feed_one(std::string_view bytes, std::size_t i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b == 0x1b)
            return feed_sequence(bytes, i);
        if (b == '\r') {
            column_ = 1;
            pending_wrap_ = false;
            return i + 1;
        }
        if (b == '\n') {  // the tty's ONLCR makes it CR LF
            if (row_ == rows_)
                faults_.push_back("terminal scrolled");
            row_ = std::min(row_ + 1, rows_);
            column_ = 1;
            pending_wrap_ = false;
            return i + 1;
        }
        if (b == '\t') {
            faults_.push_back("tab: the stops are the user's, wherever they are");
            return i + 1;
        }
        if (b == '\b') {
            column_ = std::max(1, column_ - 1);
            pending_wrap_ = false;
            return i + 1;
        }
        if (b < 0x20 || b == 0x7f) {
            faults_.push_back("control byte " + std::to_string(b));
            return i + 1;
        }
        std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        std::u32string decoded = console::decode_utf8(bytes.substr(i, length));
        put(decoded.empty() ? U'?' : decoded[0]);
        return i + length;
    }

    // Writes at the cursor the way a VT100-like terminal does: with autowrap on,
    // a character after the last column wraps (and scrolls on the last row).
    void put(char32_t c) {
        if (pending_wrap_) {
            faults_.push_back("autowrap at row " + std::to_string(row_));
            column_ = 1;
            if (row_ == rows_) {
                faults_.push_back("terminal scrolled");
            } else {
                ++row_;
            }
            pending_wrap_ = false;
        }
        cell(row_, column_) = Shown{c, attribute_};
        last_character_ = c;
        if (column_ < columns_) {
            ++column_;
        } else if (autowrap_) {
            pending_wrap_ = true;
        }
    }

    std::size_t feed_sequence(std::string_view bytes, std::size_t i) {
        if (i + 1 < bytes.size() && bytes[i + 1] == 'M') {  // reverse index
            if (row_ == 1)
                faults_.push_back("terminal scrolled back");
            row_ = std::max(1, row_ - 1);
            pending_wrap_ = false;
            return i + 2;
        }
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
            faults_.push_back("escape without CSI");
            return i + 1;
        }
        std::size_t j = i + 2;
        const bool private_mode = j < bytes.size() && bytes[j] == '?';
        if (private_mode)
            ++j;
        std::vector<int> parameters;
        std::string number;
        while (j < bytes.size() &&
               (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';')) {
            if (bytes[j] == ';') {
                parameters.push_back(number.empty() ? 0 : std::stoi(number));
                number.clear();
            } else {
                number += bytes[j];
            }
            ++j;
        }
        if (!number.empty() || !parameters.empty())
            parameters.push_back(number.empty() ? 0 : std::stoi(number));
        if (j >= bytes.size()) {
            faults_.push_back("unfinished sequence");
            return j;
        }
        apply(bytes[j], private_mode, parameters);
        return j + 1;
    }

    static int parameter(const std::vector<int>& p, std::size_t index) {
        return index < p.size() && p[index] != 0 ? p[index] : 1;
    }

    void apply(char final_byte, bool private_mode, const std::vector<int>& p) {
        if (private_mode) {
            apply_mode(final_byte, p.empty() ? 0 : p[0]);
            return;
        }
        pending_wrap_ = false;
        switch (final_byte) {
            case 'H':
                row_ = std::min(parameter(p, 0), rows_);
                column_ = std::min(parameter(p, 1), columns_);
                break;
            case 'A':
                row_ = std::max(1, row_ - parameter(p, 0));
                break;
            case 'B':
                row_ = std::min(rows_, row_ + parameter(p, 0));
                break;
            case 'C':
                column_ = std::min(columns_, column_ + parameter(p, 0));
                break;
            case 'D':
                column_ = std::max(1, column_ - parameter(p, 0));
                break;
            case 'G':
                column_ = std::min(parameter(p, 0), columns_);
                break;
            case 'd':
                row_ = std::min(parameter(p, 0), rows_);
                break;
            case 'b':
                for (int k = 0; k < parameter(p, 0); ++k) put(last_character_);
                break;
            case 'K':
                for (int c = column_; c <= columns_; ++c) cell(row_, c) = Shown{U' ', attribute_};
                break;
            case 'X':
                for (int c = column_; c < column_ + parameter(p, 0) && c <= columns_; ++c)
                    cell(row_, c) = Shown{U' ', attribute_};
                break;
            case 'm':
                apply_sgr(p);
                break;
            case 'J':  // the whole page, in the current colours
                for (Shown& shown : cells_) shown = Shown{U' ', attribute_};
                break;
            case 't':  // a window operation: nothing on the page
                break;
            default:
                faults_.push_back(std::string("sequence ") + final_byte);
        }
    }

    void apply_mode(char final_byte, int mode) {
        const bool set = final_byte == 'h';
        if (mode == 7) {
            autowrap_ = set;
        } else if (mode == 25) {
            cursor_visible_ = set;
        } else if (mode == 1049) {
            alternate_ = set;
        } else {
            faults_.push_back("mode " + std::to_string(mode) + final_byte);
        }
    }

    // Maps ANSI colours back to the IBM palette, so a cell's attribute can be
    // compared with the model's. A colour set alone changes only its part; a
    // reset (0, or no parameter) the whole; bold is a bright foreground.
    void apply_sgr(const std::vector<int>& p) {
        static constexpr int ibm_of_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        const std::vector<int> parameters = p.empty() ? std::vector<int>{0} : p;
        for (const int v : parameters) {
            if (v == 0) {
                foreground_ = background_ = -1;
                bold_ = blink_ = false;
            } else if (v >= 30 && v <= 37) {
                foreground_ = ibm_of_ansi[v - 30];
            } else if (v >= 90 && v <= 97) {
                foreground_ = 8 + ibm_of_ansi[v - 90];
            } else if (v >= 40 && v <= 47) {
                background_ = ibm_of_ansi[v - 40];
            } else if (v == 1 || v == 22) {
                bold_ = v == 1;
            } else if (v == 5 || v == 25) {
                blink_ = v == 5;
            } else {
                faults_.push_back("SGR " + std::to_string(v));
            }
        }
        attribute_ = default_colours;
        if (foreground_ >= 0 && background_ >= 0)
            attribute_ = (foreground_ | (bold_ ? 8 : 0)) | (background_ << 4) | (blink_ ? 0x80 : 0);
        else if (foreground_ >= 0 || background_ >= 0 || bold_ || blink_)
            attribute_ = partly_default;
    }

    int rows_;
    int columns_;
    std::vector<Shown> cells_;
    int row_ = 1;
    int column_ = 1;
    int attribute_ = default_colours;
    int foreground_ = -1;
    int background_ = -1;
    bool bold_ = false;
    bool blink_ = false;
    char32_t last_character_ = U' ';
    bool autowrap_ = true;
    bool pending_wrap_ = false;
    bool cursor_visible_ = true;
    bool alternate_ = false;
    std::vector<std::string> faults_;
};

// Every written model cell is on the terminal with its colours; every unwritten
// cell, and everything beyond 25 x 80, is as the terminal had it.
void expect_terminal_shows(const EmulatedTerminal& terminal, const Screen& s) {
    EXPECT_TRUE(terminal.faults().empty()) << terminal.faults().front();
    int mismatches = 0;
    for (int row = 1; row <= terminal.rows(); ++row) {
        for (int column = 1; column <= terminal.columns(); ++column) {
            const EmulatedTerminal::Shown& shown = terminal.at(row, column);
            Cell expected{untouched, 0};
            bool painted = false;
            if (row <= console::screen_rows && column <= console::screen_columns &&
                s.cells[row - 1][column - 1].character != 0) {
                expected = s.cells[row - 1][column - 1];
                painted = true;
            }
            // An unwritten cell shows what the terminal had, or the blank in
            // default colours of the page cleared at start.
            // A blank shows only its background.
            const bool same_colours = expected.character == U' '
                                          ? shown.attribute < 0x100 &&
                                                ((shown.attribute ^ expected.attribute) & 0x70) == 0
                                          : shown.attribute == expected.attribute;
            const bool same =
                painted ? shown.character == expected.character && same_colours
                        : (shown.character == untouched && shown.attribute == -1) ||
                              (shown.character == U' ' && shown.attribute == default_colours);
            if (!same && ++mismatches <= 5) {
                ADD_FAILURE() << "cell " << row << "," << column << " shows U+" << std::hex
                              << static_cast<unsigned>(shown.character) << " in " << shown.attribute
                              << ", expected U+" << static_cast<unsigned>(expected.character)
                              << (painted ? " painted" : " untouched");
            }
        }
    }
}

std::unique_ptr<Screen> fresh_screen() {
    return std::make_unique<Screen>();
}

void write(Screen& s, int row, int column, std::string_view text, Attribute attribute) {
    for (char32_t c : console::decode_utf8(text))
        s.cells[row - 1][column++ - 1] = Cell{c, attribute};
}

void fill_row(Screen& s, int row, Attribute attribute) {
    s.cells[row - 1].fill(Cell{U' ', attribute});
}

// A results screen as the programs draw it: cleared in black on light grey, a
// title, dotted Russian labels with numbers, a green line, a red prompt, the
// footer in row 25 reaching column 80.
void draw_results_screen(Screen& s) {
    for (int row = 1; row <= console::screen_rows; ++row) fill_row(s, row, 0x70);
    write(s, 1, 20, "РАСЧЁТ СЕТЕВОГО ТРАНСФОРМАТОРА", 0x70);
    write(s, 3, 1, "Напряжение первичной обмотки, В.......= 220", 0x70);
    write(s, 4, 1, "Ток вторичной обмотки, А..............= 1.5", 0x70);
    write(s, 5, 1, "Число витков первичной обмотки........= 1283", 0x70);
    write(s, 6, 1, "Диаметр провода, мм...................= 0.2360000014305115", 0x70);
    write(s, 8, 1, "Imax =  2.345678", 0x20);
    write(s, 22, 33, "Выход (Y/N)? ", 0x40);
    write(s, 25, 39, "Расчёт трансформатора на Ш-образном железе", 0x70);
}

std::size_t shown_text_bytes(const Screen& s) {
    std::size_t bytes = 0;
    for (const auto& row : s.cells)
        for (const Cell& cell : row)
            if (cell.character != 0)
                bytes += console::encode_utf8(std::u32string(1, cell.character)).size();
    return bytes;
}

TEST(Render, ColoursFollowTheIbmPalette) {
    struct Case {
        Attribute attribute;
        const char* sgr;  // from the terminal's default colours
    };
    const Case cases[] = {
        {0x70, "\x1b[30;47m"},    // black on light grey
        {0x20, "\x1b[30;42m"},    // black on green
        {0x40, "\x1b[30;41m"},    // black on red
        {0x07, "\x1b[37;40m"},    // light grey on black
        {0x0E, "\x1b[93;40m"},    // yellow: bright brown
        {0x19, "\x1b[94;44m"},    // light blue on blue
        {0x63, "\x1b[36;43m"},    // cyan on brown
        {0x91, "\x1b[34;44;5m"},  // blinking blue on blue
        {0xCD, "\x1b[95;41;5m"},  // blinking light magenta on red
    };
    for (const Case& c : cases) {
        auto s = fresh_screen();
        Renderer renderer;
        std::string out;
        renderer.begin(out);
        out.clear();
        s->cells[2][4] = Cell{U'x', c.attribute};
        renderer.render(*s, out);
        EXPECT_EQ(out, std::string("\x1b[2J\x1b[3;5H") + c.sgr + "x")
            << "attribute " << int(c.attribute);
    }
}

// From one colour to the next only what differs is sent, or a reset and the
// whole where that is shorter; where the colours are unknown, always the whole.
TEST(Render, ColourChangesSendOnlyWhatDiffers) {
    struct Case {
        Attribute from, to;
        int colours;
        const char* sgr;
    };
    const Case cases[] = {
        {0x70, 0x40, 16, "\x1b[41m"},       // the background alone
        {0x70, 0x7E, 16, "\x1b[93m"},       // the foreground alone
        {0x70, 0xF0, 16, "\x1b[5m"},        // blink on
        {0xF0, 0x70, 16, "\x1b[25m"},       // blink off
        {0x70, 0x0E, 16, "\x1b[93;40m"},    // both
        {0x70, 0x7E, 8, "\x1b[1;33m"},      // bright as bold
        {0x7E, 0x70, 8, "\x1b[22;30m"},     // and back
        {0x9E, 0x07, 16, "\x1b[0;37;40m"},  // three parts: a reset is no longer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        console::TerminalCapabilities capabilities;
        capabilities.colours = c.colours;
        auto s = fresh_screen();
        Renderer renderer(capabilities);
        std::string out;
        renderer.begin(out);
        s->cells[2][4] = Cell{U'x', c.from};
        renderer.render(*s, out);
        out.clear();
        s->cells[2][5] = Cell{U'y', c.to};
        renderer.render(*s, out);
        EXPECT_EQ(out, std::string(c.sgr) + "y");
    }
    auto s = fresh_screen();
    Renderer renderer;
    std::string out;
    s->cells[0][0] = Cell{U'x', 0x70};
    renderer.render(*s, out);
    EXPECT_EQ(out, "\x1b[H\x1b[0;30;47mx\x1b[?25l") << "the colours in force are unknown";
}

TEST(Render, BeginAndFinishSetAndRestoreTheModes) {
    auto s = fresh_screen();
    Renderer renderer;
    std::string out;
    renderer.begin(out);
    EXPECT_EQ(out, "\x1b[?7l\x1b[?25l") << "the first render clears the page";
    out.clear();
    s->cursor_row = 12;
    s->cursor_column = 34;
    renderer.finish(*s, console::Leave::blank_page, out);
    EXPECT_EQ(out, "\x1b[?25h\x1b[?7h\x1b[H\x1b[2J")
        << "no colours were set: none to reset; the page left blank";
    out.clear();
    renderer.finish(*s, console::Leave::blank_page, out);
    EXPECT_EQ(out, "") << "a second finish has nothing left to restore";

    // Colours set and the cursor shown: only what is set is put back.
    s->at(1, 1) = Cell{U'x', 0x70};
    s->text_cursor_shown = true;
    renderer.begin(out);
    renderer.render(*s, out);
    out.clear();
    renderer.finish(*s, console::Leave::blank_page, out);
    EXPECT_EQ(out, "\x1b[0m\x1b[?7h\x1b[H\x1b[2J");
}

// The whole screen reaches the terminal, at its place, without wrapping or
// scrolling the terminal (row 25, column 80 included), on an exact 80 x 25
// terminal and on a larger one whose extra rows and columns stay untouched.
TEST(Render, ResultsScreenArrivesWholeOnAnyTerminalSize) {
    struct Size {
        int rows, columns;
    };
    for (Size size : {Size{25, 80}, Size{30, 100}}) {
        SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns));
        auto s = fresh_screen();
        draw_results_screen(*s);
        ASSERT_EQ(s->cells[24][79].character, U'е');
        Renderer renderer;
        EmulatedTerminal terminal(size.rows, size.columns);
        std::string out;
        renderer.begin(out);
        renderer.render(*s, out);
        terminal.feed(out);
        expect_terminal_shows(terminal, *s);
        EXPECT_FALSE(terminal.autowrap());
        EXPECT_FALSE(terminal.cursor_visible());
        EXPECT_EQ(out.find("\x1b[?1049h"), std::string::npos) << "the terminal has none";

        out.clear();
        renderer.render(*s, out);
        EXPECT_EQ(out, "") << "an unchanged screen sends nothing";

        renderer.finish(*s, console::Leave::blank_page, out);
        terminal.feed(out);
        EXPECT_TRUE(terminal.autowrap());
        EXPECT_TRUE(terminal.cursor_visible());
    }
}

TEST(Render, FullScreenCostsLittleMoreThanItsText) {
    auto s = fresh_screen();
    draw_results_screen(*s);
    Renderer renderer;
    std::string out;
    renderer.render(*s, out);
    EXPECT_LE(out.size() * 2, shown_text_bytes(*s) * 3)
        << out.size() << " bytes for " << shown_text_bytes(*s) << " bytes of text";
}

TEST(Render, LongBlankRunsAreErasedShortOnesWritten) {
    auto s = fresh_screen();
    fill_row(*s, 4, 0x70);
    write(*s, 6, 1, "a b", 0x70);
    Renderer renderer;
    std::string out;
    renderer.render(*s, out);
    EXPECT_NE(out.find("\x1b[80X"), std::string::npos) << out;
    EXPECT_EQ(out.find("          "), std::string::npos) << "ten spaces in a row";
    EXPECT_NE(out.find("a b"), std::string::npos) << out;
}

// Cells the program never wrote keep whatever the terminal showed, even between
// written cells of one row and after invalidate().
TEST(Render, UnwrittenCellsAreNeverPainted) {
    auto s = fresh_screen();
    write(*s, 2, 1, "ab", 0x07);
    write(*s, 2, 5, "cd", 0x07);  // columns 3-4 unwritten
    write(*s, 25, 79, "ef", 0x70);
    Renderer renderer;
    EmulatedTerminal terminal(25, 80);
    std::string out;
    renderer.render(*s, out);
    terminal.feed(out);
    expect_terminal_shows(terminal, *s);

    renderer.invalidate();
    EmulatedTerminal repainted(25, 80);
    out.clear();
    renderer.render(*s, out);
    repainted.feed(out);
    expect_terminal_shows(repainted, *s);

    // A scroll before any cls brings unwritten cells up under written ones: the
    // terminal keeps what it shows there, and no NUL is ever sent.
    for (int row = 0; row < 23; ++row) s->cells[row] = s->cells[row + 1];
    out.clear();
    renderer.render(*s, out);
    repainted.feed(out);
    EXPECT_EQ(out.find('\0'), std::string::npos);
    EXPECT_TRUE(repainted.faults().empty());
    EXPECT_EQ(repainted.at(2, 1).character, U'a') << "an unwritten cell is left as it was";
    EXPECT_EQ(repainted.at(1, 1).character, U'a');
}

TEST(Render, TextCursorIsShownOnlyWhileTheEditorWaits) {
    auto s = fresh_screen();
    Renderer renderer;
    std::string out;
    renderer.begin(out);
    write(*s, 10, 1, "? ", 0x70);
    s->cursor_row = 10;
    s->cursor_column = 3;
    s->text_cursor_shown = true;
    out.clear();
    renderer.render(*s, out);
    EmulatedTerminal terminal(25, 80);
    terminal.feed(out);
    EXPECT_TRUE(terminal.cursor_visible());
    EXPECT_EQ(terminal.cursor_row(), 10);
    EXPECT_EQ(terminal.cursor_column(), 3);
    EXPECT_TRUE(out.ends_with("\x1b[?25h")) << out;

    // A typed key: one byte, the cursor already follows it.
    write(*s, 10, 3, "7", 0x70);
    s->cursor_column = 4;
    out.clear();
    renderer.render(*s, out);
    EXPECT_EQ(out, "7");

    s->text_cursor_shown = false;
    out.clear();
    renderer.render(*s, out);
    EXPECT_EQ(out, "\x1b[?25l");
}

// The sequences a terminal's description may leave out: REP, CHA, VPA, RI and
// EL, each found by what it looks like in the bytes.
std::vector<std::string> optional_sequences_in(const std::string& out) {
    std::vector<std::string> found;
    if (out.find("\x1bM") != std::string::npos)
        found.push_back("RI");
    for (std::size_t at = out.find("\x1b["); at != std::string::npos;
         at = out.find("\x1b[", at + 1)) {
        std::size_t end = at + 2;
        while (end < out.size() &&
               (std::isdigit(static_cast<unsigned char>(out[end])) || out[end] == ';'))
            ++end;
        if (end < out.size() && std::string_view("bGdK").find(out[end]) != std::string_view::npos)
            found.push_back(std::string("CSI ") + out[end]);
    }
    return found;
}

console::TerminalCapabilities bare_terminal() {
    console::TerminalCapabilities capabilities;
    capabilities.repeat_character = false;
    capabilities.horizontal_position = false;
    capabilities.vertical_position = false;
    capabilities.reverse_index = false;
    capabilities.erase_line = false;
    return capabilities;
}

// The dot leaders of a results screen are repeats where the description has
// them; without them the same screen arrives by the moves every ECMA-48
// terminal has. Never by tabs (the emulator counts one as a fault).
TEST(Render, MovesAndRepeatsOnlyWhereTheDescriptionHasThem) {
    auto s = fresh_screen();
    draw_results_screen(*s);
    for (const bool bare : {false, true}) {
        SCOPED_TRACE(bare ? "bare" : "full");
        Renderer renderer(bare ? bare_terminal() : console::TerminalCapabilities{});
        renderer.set_terminal_size({80, 25});
        EmulatedTerminal terminal(25, 80);
        std::string out;
        renderer.begin(out);
        renderer.render(*s, out);
        terminal.feed(out);
        expect_terminal_shows(terminal, *s);
        const std::vector<std::string> used = optional_sequences_in(out);
        if (bare) {
            EXPECT_TRUE(used.empty()) << testing::PrintToString(used);
        } else {
            EXPECT_NE(std::find(used.begin(), used.end(), "CSI b"), used.end()) << out;
        }
    }
}

// A prompt and the footer below it change in one render: the footer is painted
// first, so the colours left set are the prompt's and the typed key is one byte.
TEST(Render, ThePromptsColoursAreLeftForTheTypedKey) {
    auto s = fresh_screen();
    draw_results_screen(*s);
    Renderer renderer;
    renderer.set_terminal_size({80, 25});
    std::string out;
    renderer.begin(out);
    renderer.render(*s, out);
    write(*s, 25, 39, "Иной текст в строке подвала", 0x70);
    write(*s, 22, 46, "? ", 0x40);
    s->attribute = 0x40;
    s->cursor_row = 22;
    s->cursor_column = 48;
    s->text_cursor_shown = true;
    out.clear();
    renderer.render(*s, out);
    write(*s, 22, 48, "Y", 0x40);
    s->cursor_column = 49;
    out.clear();
    renderer.render(*s, out);
    EXPECT_EQ(out, "Y");
}

// Random screens in random colours, changed a little at a time and scrolled: the
// terminal must show each model exactly after each render, with every sequence
// the description allows and with only those of every ECMA-48 terminal.
TEST(Render, SuccessiveChangesKeepTheTerminalEqualToTheModel) {
    // An exact terminal stops its cursor on column 80, a wider one on 81.
    for (int columns : {80, 81}) {
        for (const bool bare : {false, true}) {
            SCOPED_TRACE(std::to_string(columns) + " columns" + (bare ? ", bare" : ""));
            std::mt19937 random(12345);
            const Attribute colours[] = {0x70, 0x20, 0x40, 0x07, 0x9E};
            auto s = fresh_screen();
            Renderer renderer(bare ? bare_terminal() : console::TerminalCapabilities{});
            renderer.set_terminal_size({columns, 26});
            EmulatedTerminal terminal(26, columns);
            testing_support::render_random_rounds(
                *s, renderer, random, colours, [&](const std::string& out) {
                    terminal.feed(out);
                    if (bare) {
                        EXPECT_TRUE(optional_sequences_in(out).empty());
                    }
                    expect_terminal_shows(terminal, *s);
                });
            if (HasFailure())
                return;
        }
    }
}

// A program's whole run through the console on a terminal without an alternate
// screen: the model scrolls with the footer kept in row 25, and the end leaves
// its text for the shell in the terminal's own colours with the cursor below
// it, every mode as it was.
TEST(Render, ProgramRunLeavesItsLastScreenOnTheTerminal) {
    testing_support::MemoryTerminal memory;
    console::Console memory_console(memory);
    const int status = testing_support::run_program(memory_console, [&] {
        console::set_color(0, 15);
        console::cls();
        console::locate(25, 37);
        console::print_text("Ввод - Enter, выход - Ctrl+C");
        console::locate(1, 1);
        for (int line = 1; line <= 30; ++line) {
            console::print_text("Строка номер " + std::to_string(line));
            console::print_newline();
        }
        console::set_color(0, 2);
        console::print_text("зелёная");
        console::end_program();
    });
    EXPECT_EQ(status, 0);
    const std::string out = memory.output();
    const Screen& s = memory_console.screen();
    EXPECT_EQ(s.cells[0][0].character, U'С') << "the first lines scrolled away";
    EXPECT_TRUE(out.starts_with("\x1b[?7l\x1b[?25l")) << "modes set before anything is painted";

    EXPECT_NE(out.rfind("\x1b[?7h\x1b[H\x1b[2J"), std::string::npos) << "the page cleared";

    EmulatedTerminal terminal(27, 90);
    terminal.feed(out);
    EXPECT_TRUE(terminal.faults().empty()) << terminal.faults().front();
    for (int row = 1; row <= 25; ++row) {
        std::u32string expected;
        for (const Cell& cell : s.cells[row - 1])
            expected += cell.character == 0 ? U' ' : cell.character;
        for (int column = 1; column <= 80; ++column) {
            EXPECT_EQ(terminal.at(row, column).character, expected[column - 1])
                << row << "," << column;
            EXPECT_EQ(terminal.at(row, column).attribute, default_colours) << row << "," << column;
            if (HasFailure())
                return;
        }
    }
    EXPECT_TRUE(terminal.autowrap());
    EXPECT_TRUE(terminal.cursor_visible());
    EXPECT_EQ(terminal.cursor_row(), 26) << "the shell goes on below the text";
    EXPECT_EQ(terminal.cursor_column(), 1);
}

// Where no shell follows the end (a web page), the last screen stays as the
// program left it: painted in its own colours, what was written since the last
// render included, on the program's own page, the cursor shown at its place.
TEST(Render, EndWithoutShellKeepsTheLastScreenInItsColours) {
    console::TerminalCapabilities page;
    page.alternate_screen = true;
    page.shell_after_end = false;
    auto s = fresh_screen();
    draw_results_screen(*s);
    Renderer renderer(page);
    EmulatedTerminal terminal(25, 80);
    std::string out;
    renderer.begin(out);
    renderer.render(*s, out);
    write(*s, 23, 1, "Error 11  at pgm-ctr: 42", 0x07);
    s->cursor_row = 23;
    s->cursor_column = 25;
    renderer.finish(*s, console::Leave::last_screen, out);
    terminal.feed(out);
    expect_terminal_shows(terminal, *s);
    EXPECT_TRUE(terminal.alternate_screen()) << "the page the user reads is not left";
    EXPECT_TRUE(terminal.autowrap());
    EXPECT_TRUE(terminal.cursor_visible());
    EXPECT_EQ(terminal.cursor_row(), 23);
    EXPECT_EQ(terminal.cursor_column(), 25);
    EXPECT_EQ(out.find("\x1b[2J", out.find("Error")), std::string::npos) << "nothing erased";
}

}  // namespace

namespace {

// The plan counts moves without writing them: every cost is its bytes' length,
// with and without the optional moves, from known places, unknown columns and
// unknown places. No move is a tab.
TEST(TerminalSequences, EveryMovesCostIsItsLength) {
    for (const bool bare : {false, true}) {
        SCOPED_TRACE(bare ? "bare" : "full");
        const console::TerminalSequences sequences(bare ? bare_terminal()
                                                        : console::TerminalCapabilities{});
        for (const int from_row : {0, 1, 2, 3, 12, 24, 25}) {
            for (int from_column = 0; from_column <= 81; ++from_column) {
                for (int to_row = 1; to_row <= 25; ++to_row) {
                    for (const int to_column : {1, 2, 3, 9, 10, 40, 73, 79, 80}) {
                        const console::Position from{from_row, from_column};
                        const console::Position to{to_row, to_column};
                        const std::string bytes = sequences.move(from, to);
                        ASSERT_EQ(sequences.move_cost(from, to), bytes.size())
                            << from_row << "," << from_column << " to " << to_row << ","
                            << to_column;
                        ASSERT_EQ(bytes.find('\t'), std::string::npos);
                    }
                }
            }
        }
    }
}

}  // namespace
