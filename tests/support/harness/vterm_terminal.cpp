/*
 * Feeds a program's output bytes to a libvterm terminal held in the test process and checks the
 * resulting screen against a fixture. Bytes enter through feed(); libvterm updates its screen and
 * calls back into VtermCallbacks, which records cursor visibility, the alternate screen flag and
 * scrolled-off lines in the VtermTerminal. Queries read the screen back as TerminalCell values in
 * PC palette numbers, and expect_terminal_shows() builds on them to report differing rows and the
 * cursor in a single failure. Rows and columns count from 1 here and from 0 inside libvterm.
 */
#include "harness/vterm_terminal.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "fixtures/screen_fixture.h"
#include "screen/utf8.h"

namespace testing_support {

namespace {

// SGR numbers colours in ANSI order (red 1, blue 4); the PC palette has blue 1,
// red 4.
constexpr int pc_of_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The caller passes `is_default` because libvterm has separate default tests for foreground and
// background. It is checked first: the default mark is a flag beside the colour's type, so a
// default colour can also look indexed or RGB. RGB colours all become other_colour.
int pc_colour(const VTermColor& colour, bool is_default) {
    if (is_default)
        return default_colour;
    if (!VTERM_COLOR_IS_INDEXED(&colour))
        return other_colour;
    const int index = colour.indexed.idx;
    // Bit 3 is the bright bit and is kept while the low three bits are reordered: ANSI 12 gives 8
    // | pc_of_ansi[4] = 9. Indexes from 16 up pass unchanged.
    return index < 16 ? (index & 8) | pc_of_ansi[index & 7] : index;
}

std::string character_of(const VTermScreenCell& cell) {
    // libvterm puts 0 in a cell without a character and -1 in the second column of a wide one.
    // Both read as a space, so every column yields some text.
    if (cell.chars[0] == 0 || cell.chars[0] == static_cast<uint32_t>(-1))
        return " ";
    std::string text;
    // Combining characters follow their base character. A full array has no closing 0, so the
    // length bound is needed as well.
    for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && cell.chars[k] != 0; ++k)
        console::append_utf8(text, static_cast<char32_t>(cell.chars[k]));
    return text;
}

TerminalCell terminal_cell(const VTermScreenCell& cell) {
    TerminalCell out;
    out.character = character_of(cell);
    out.foreground = pc_colour(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
    out.background = pc_colour(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
    out.bold = cell.attrs.bold;
    out.blink = cell.attrs.blink;
    return out;
}

std::string without_trailing_blanks_of(std::string row) {
    // For a row of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // row is erased.
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

}  // namespace

// libvterm takes plain function pointers, so these are static and get their terminal back through
// `user`, the `this` that the constructor registers.
struct VtermCallbacks {
    static int set_property(VTermProp property, VTermValue* value, void* user) {
        auto* terminal = static_cast<VtermTerminal*>(user);
        if (property == VTERM_PROP_CURSORVISIBLE)
            terminal->cursor_visible_ = value->boolean;
        if (property == VTERM_PROP_ALTSCREEN)
            terminal->alternate_screen_ = value->boolean;
        return 1;
    }

    // Called for a line that scrolls off the top; its text is kept and its colours are dropped.
    static int push_line(int columns, const VTermScreenCell* cells, void* user) {
        std::string text;
        for (int c = 0; c < columns; ++c) text += character_of(cells[c]);
        static_cast<VtermTerminal*>(user)->scrollback_.push_back(without_trailing_blanks_of(text));
        return 1;
    }

    // libvterm keeps the pointer to this table and does not copy it, so the table must outlive
    // every terminal. Null entries are skipped.
    static constexpr VTermScreenCallbacks table = {
        .damage = nullptr,
        .moverect = nullptr,
        .movecursor = nullptr,
        .settermprop = set_property,
        .bell = nullptr,
        .resize = nullptr,
        .sb_pushline = push_line,
        .sb_popline = nullptr,
    };
};

// Bold text in a dark colour counts as the bright one: bold 6 becomes 14. Negative values and
// colours from 8 up stay as they are.
int shown_foreground(const TerminalCell& cell) {
    if (cell.bold && cell.foreground >= 0 && cell.foreground < 8)
        return cell.foreground + 8;
    return cell.foreground;
}

VtermTerminal::VtermTerminal(int rows, int columns, const std::vector<std::string>& old_text)
    : rows_(rows), columns_(columns) {
    vterm_ = vterm_new(rows, columns);
    if (vterm_ == nullptr)
        throw std::runtime_error("libvterm: no terminal");
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    // Without this libvterm refuses a switch to the alternate screen, and set_property would not
    // hear of it.
    vterm_screen_enable_altscreen(screen_, 1);
    // Registered before the reset, so that the properties the reset sets, such as a visible
    // cursor, reach set_property.
    vterm_screen_set_callbacks(screen_, &VtermCallbacks::table, this);
    vterm_screen_reset(screen_, 1);
    // Old text that does not fit scrolls into scrollback_: on 25 rows, 30 short lines leave the
    // first 6 there and the cursor on the empty last row.
    for (const std::string& line : old_text) feed(line + "\r\n");
}

VtermTerminal::~VtermTerminal() {
    // The screen belongs to vterm_ and is freed with it.
    vterm_free(vterm_);
}

// The bytes as they come out of a tty with ONLCR, as the console's line modes
// keep it: a line feed also returns the carriage.
void VtermTerminal::feed(std::string_view bytes) {
    std::string translated;
    translated.reserve(bytes.size());
    for (const char c : bytes) {
        // A line that already ends in "\r\n" becomes "\r\r\n"; the second return finds the cursor
        // in the first column and changes nothing.
        if (c == '\n')
            translated += '\r';
        translated += c;
    }
    vterm_input_write(vterm_, translated.data(), translated.size());
    vterm_screen_flush_damage(screen_);
}

void VtermTerminal::resize(int rows, int columns) {
    // row_text() runs to columns_, so the stored size must follow libvterm's, or cell() would
    // throw past the edge.
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(vterm_, rows, columns);
    vterm_screen_flush_damage(screen_);
}

TerminalCell VtermTerminal::cell(int row, int column) const {
    VTermScreenCell cell{};
    // libvterm returns 0 for a position outside the screen, so row 0 or a column past the width
    // throws instead of reading as a blank.
    if (!vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell))
        throw std::out_of_range("no cell " + std::to_string(row) + "," + std::to_string(column));
    return terminal_cell(cell);
}

std::string VtermTerminal::row_text(int row) const {
    std::string text;
    for (int column = 1; column <= columns_; ++column) text += cell(row, column).character;
    return text;
}

VtermTerminal::Cursor VtermTerminal::cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return {position.row + 1, position.col + 1};
}

std::string VtermTerminal::take_replies() {
    std::string replies;
    char buffer[256];
    // Reading empties libvterm's output buffer, so each call returns just the replies made since
    // the last one; longer replies arrive in pieces of up to 256 bytes.
    while (const std::size_t n = vterm_output_read(vterm_, buffer, sizeof buffer))
        replies.append(buffer, n);
    return replies;
}

namespace {

struct Colours {
    int foreground;
    int background;
};

// The palette colours a fixture letter stands for; '?' stands for none known.
std::optional<Colours> colours_of_letter(char letter) {
    switch (letter) {
        case 'W':
            return Colours{0, 7};
        case 'G':
            return Colours{0, 2};
        case 'R':
            return Colours{0, 4};
        case 'k':
            return Colours{7, 0};
        default:
            return std::nullopt;
    }
}

// A blank shows only its background; a cell never written keeps the terminal's
// default colours, which the fixture writes as light grey on black.
bool colours_match(const TerminalCell& shown, char letter) {
    const std::optional<Colours> expected = colours_of_letter(letter);
    // Any letter outside the four known ones ends here too, leaving only the cell's text to be
    // checked.
    if (!expected)
        return true;
    if (shown.blank()) {
        return shown.background == expected->background ||
               (letter == 'k' && shown.background == default_colour);
    }
    // Written characters get no allowance for default colours, and bold counts: bold 7 on 0 shows
    // as 15 and does not match 'k'.
    return shown_foreground(shown) == expected->foreground &&
           shown.background == expected->background && !shown.blink;
}

// The letter a fixture would hold for the cell (by background alone for a
// blank); '-' for the terminal's default background, '?' for any other colours.
char letter_of(const TerminalCell& shown) {
    // Tested before the letters, so a blank on the default background prints '-' even where the
    // fixture has 'k' and the cell matches.
    if (shown.background == default_colour)
        return '-';
    for (char letter : {'W', 'G', 'R', 'k'}) {
        if (colours_match(shown, letter))
            return letter;
    }
    return '?';
}

// `letters` and `marks` hold one byte per column, while `text` is UTF-8 and may hold more.
struct RowComparison {
    std::string text;
    std::string letters;
    std::string marks;  // '^' under each cell that differs
};

// The wanted text comes decoded, so that index k counts characters, one per column, and not bytes.
RowComparison compare_row(const VtermTerminal& terminal, int row, const std::u32string& want_text,
                          const std::string& want_letters) {
    RowComparison out;
    for (int column = 1; column <= 80; ++column) {
        const TerminalCell shown = terminal.cell(row, column);
        const std::size_t k = static_cast<std::size_t>(column - 1);
        // Past the end of a short fixture row the wanted text is '?', which marks the cell unless
        // it shows a question mark; the '?' letter lets any colours through.
        const char32_t want = k < want_text.size() ? want_text[k] : U'?';
        const char letter = k < want_letters.size() ? want_letters[k] : '?';
        const bool same_text = shown.character == console::encode_utf8(std::u32string(1, want));
        const bool same = same_text && colours_match(shown, letter);
        out.text += shown.character;
        out.letters += letter_of(shown);
        out.marks += same ? ' ' : '^';
    }
    return out;
}

}  // namespace

void expect_terminal_shows(const VtermTerminal& terminal, std::string_view fixture_path) {
    // A larger terminal is accepted, but only its top left 25 x 80 cells are compared. These
    // checks keep cell() from throwing, and the two on the fixture's size keep the indexing below
    // in range.
    ASSERT_GE(terminal.rows(), 25);
    ASSERT_GE(terminal.columns(), 80);
    const ScreenFixture expected = read_screen_fixture(fixture_path);
    ASSERT_EQ(expected.rows.size(), 25u) << fixture_path;
    ASSERT_EQ(expected.attributes.size(), 25u) << fixture_path;

    std::ostringstream report;
    for (int row = 1; row <= 25; ++row) {
        const std::string& want_text = expected.rows[row - 1];
        const std::string& want_letters = expected.attributes[row - 1];
        const RowComparison shown =
            compare_row(terminal, row, console::decode_utf8(want_text), want_letters);
        if (shown.marks.find('^') == std::string::npos)
            continue;
        report << "row " << row << "\n"
               << "  text     expected |" << want_text << "|\n"
               << "           shown    |" << shown.text << "|\n"
               << "  colours  expected |" << want_letters << "|\n"
               << "           shown    |" << shown.letters << "|\n"
               << "                     " << shown.marks << "\n";
    }

    std::ifstream in(std::string(TEST_SOURCE_DIR) + "/" + std::string(fixture_path));
    int want_row = 0, want_column = 0;
    // Lines of another form leave both numbers alone, and a later cursor line replaces an earlier
    // one. With none, they stay 0 0, which cursor() cannot return, so a visible cursor is
    // reported.
    for (std::string line; std::getline(in, line);)
        std::sscanf(line.c_str(), "cursor %d %d", &want_row, &want_column);
    const VtermTerminal::Cursor cursor = terminal.cursor();
    // A hidden cursor may be anywhere.
    if (terminal.cursor_visible() && (cursor.row != want_row || cursor.column != want_column)) {
        report << "cursor at " << cursor.row << " " << cursor.column << ", expected " << want_row
               << " " << want_column << "\n";
    }
    if (!report.str().empty()) {
        ADD_FAILURE() << "the terminal does not show " << fixture_path
                      << " ('^' marks a differing cell; colours '-' default, '?' other)\n"
                      << report.str();
    }
}

}  // namespace testing_support
