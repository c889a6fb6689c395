#include "render.h"

#include <algorithm>
#include <string_view>

#include "utf8.h"

namespace console {

namespace {

// The IBM PC palette orders its colours differently from ANSI.
constexpr int ansi_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr char space = ' ';

// The screen's size, as the notice names it.
constexpr std::string_view screen_size_text = "80×25";

// Cursor home, whole terminal erased.
constexpr std::string_view erase_terminal = "\x1b[H\x1b[2J";
// The whole terminal erased; the cursor stays.
constexpr std::string_view erase_in_place = "\x1b[2J";

std::string control(const std::string& parameters, char final_byte) {
    return "\x1b[" + parameters + final_byte;
}

// A cursor movement by `count` cells with the given final byte; 1 needs no number.
std::string step(int count, char final_byte) {
    return control(count == 1 ? "" : std::to_string(count), final_byte);
}

// CUP with the shortest parameters for the position.
std::string absolute_move(int row, int column) {
    if (column == 1)
        return control(row == 1 ? "" : std::to_string(row), 'H');
    return control(std::to_string(row) + ";" + std::to_string(column), 'H');
}

// Moves within one row, from a known column.
std::string horizontal_move(int from, int to) {
    if (to == from)
        return "";
    if (to == 1)
        return "\r";
    if (to > from)
        return step(to - from, 'C');
    if (to == from - 1)
        return "\b";
    return step(from - to, 'D');
}

// The shortest bytes taking the cursor from (from_row, from_column) to
// (row, column); a from_row of 0 means the cursor's position is unknown. CUD and
// CUU never scroll, so relative moves are as safe as CUP.
std::string cursor_move(int from_row, int from_column, int row, int column) {
    std::string best = absolute_move(row, column);
    if (from_row == 0)
        return best;
    std::string relative;
    if (row > from_row)
        relative = step(row - from_row, 'B');
    if (row < from_row)
        relative = step(from_row - row, 'A');
    relative += horizontal_move(from_column, column);
    return relative.size() < best.size() ? relative : best;
}

// The colours of an attribute as one SGR that first resets everything. With
// fewer than 16 colours a bright foreground is bold; with none, nothing is sent.
std::string full_sgr(Attribute attribute, int colours) {
    if (colours <= 0)
        return "";
    const int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x07;
    std::string parameters = "0;";
    if (foreground < 8) {
        parameters += std::to_string(30 + ansi_colour[foreground]);
    } else if (colours >= 16) {
        parameters += std::to_string(90 + ansi_colour[foreground - 8]);
    } else {
        parameters += "1;" + std::to_string(30 + ansi_colour[foreground - 8]);
    }
    parameters += ";" + std::to_string(40 + ansi_colour[background]);
    if (attribute & 0x80)
        parameters += ";5";
    return control(parameters, 'm');
}

// A row's text as the shell gets it at the end: unwritten cells as blanks,
// trailing blanks dropped.
std::string row_text(const std::array<Cell, screen_columns>& row) {
    std::u32string text;
    for (const Cell& cell : row) text += cell.character == 0 ? U' ' : cell.character;
    while (!text.empty() && text.back() == U' ') text.pop_back();
    std::string bytes;
    for (char32_t c : text) append_utf8(bytes, c);
    return bytes;
}

// Rows 1 to the last that is not blank, each followed by `line_end`.
std::string carried_text(const Screen& screen, std::string_view line_end = "\r\n") {
    std::string rows[screen_rows];
    int last = 0;
    for (int row = 1; row <= screen_rows; ++row) {
        rows[row - 1] = row_text(screen.cells[row - 1]);
        if (!rows[row - 1].empty())
            last = row;
    }
    std::string text;
    for (int row = 1; row <= last; ++row) text += rows[row - 1] + std::string(line_end);
    return text;
}

std::size_t utf8_length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

}  // namespace

Renderer::Renderer(TerminalCapabilities capabilities) : capabilities_(capabilities) {}

// The terminal's colours at start are taken to be its defaults.
void Renderer::begin(std::string& out) {
    if (capabilities_.plain_text)
        return;
    invalidate();
    enter_modes(out);
    modes_.set(TerminalMode::cursor_hidden, out);
    cursor_visible_ = false;
    cursor_visibility_known_ = true;
    attribute_ = -1;
    clear_to_default(out);
}

void Renderer::render(const Screen& screen, std::string& out) {
    if (capabilities_.plain_text)
        return;
    if (grow_pending_)
        ask_to_grow(out);
    if (terminal_too_small()) {
        show_size_notice(out);
        return;
    }
    if (repaint_pending_)
        start_afresh(out);
    clear_whole_screen_if_cheaper(screen, out);
    for (int row = 1; row <= screen_rows; ++row) paint_row(screen.cells[row - 1], row, out);
    place_text_cursor(screen, out);
}

void Renderer::before_clear(const Screen& screen, std::string& out) {
    if (capabilities_.plain_text)
        write_plain_screen(screen, out);
}

// A screen as lines of text; screens are set apart by a line holding a form
// feed, and a blank screen is not written at all.
void Renderer::write_plain_screen(const Screen& screen, std::string& out) {
    const std::string text = carried_text(screen, "\n");
    if (text.empty())
        return;
    if (plain_screen_written_)
        out += "\f\n";
    out += text;
    plain_screen_written_ = true;
}

void Renderer::finish(const Screen& screen, Leave leave, std::string& out) {
    if (capabilities_.plain_text) {
        if (leave == Leave::last_screen)
            write_plain_screen(screen, out);
        return;
    }
    if (leave == Leave::last_screen) {
        out += leaving_bytes(screen, modes_);
        modes_.forget();
        forget_shown(Shown{});
        cursor_row_ = 0;
        cursor_column_ = 0;
    } else {
        move_cursor(screen.cursor_row, screen.cursor_column, out);
        modes_.restore(out);
    }
    attribute_ = -2;
    cursor_visible_ = true;
    cursor_visibility_known_ = true;
}

// Where the terminal has no page of its own for the program, the program's page
// is cleared, in the default colours the restore has just set, before its text
// is written again for the shell. Nothing when the modes are already put back.
std::string Renderer::leaving_bytes(const Screen& screen, const TerminalModes& modes) const {
    if (capabilities_.plain_text)
        return "";
    std::string out = modes.restore_bytes();
    if (out.empty())
        return out;
    if (!modes.is_set(TerminalMode::alternate_screen))
        out += erase_terminal;
    out += carried_text(screen);
    return out;
}

void Renderer::invalidate() {
    forget_shown(Shown{});
    cursor_visibility_known_ = false;
    cursor_row_ = 0;
    cursor_column_ = 0;
    attribute_ = -2;
}

void Renderer::repaint_all() {
    repaint_pending_ = true;
    notice_shown_ = false;
}

void Renderer::set_terminal_size(TerminalSize size) {
    terminal_columns_ = size.columns;
    terminal_rows_ = size.rows;
    const bool known = size.columns > 0 && size.rows > 0;
    if (known && !grow_asked_) {
        grow_asked_ = true;
        grow_pending_ = terminal_too_small();
    }
}

bool Renderer::terminal_too_small() const {
    const bool known = terminal_columns_ > 0 && terminal_rows_ > 0;
    return known && (terminal_columns_ < screen_columns || terminal_rows_ < screen_rows);
}

bool Renderer::terminal_is_the_screen() const {
    return terminal_columns_ == screen_columns && terminal_rows_ == screen_rows;
}

void Renderer::forget_shown(Shown as) {
    for (ShownRow& row : shown_) row.fill(as);
}

void Renderer::enter_modes(std::string& out) {
    if (capabilities_.alternate_screen && !modes_.is_set(TerminalMode::alternate_screen))
        modes_.set(TerminalMode::alternate_screen, out);
    if (capabilities_.automatic_margins)
        modes_.set(TerminalMode::autowrap_off, out);
}

// The whole terminal blank in its default colours, the cursor at home.
void Renderer::clear_to_default(std::string& out) {
    out += erase_terminal;
    cursor_row_ = 1;
    cursor_column_ = 1;
    forget_shown(Shown{U' ', -1});
}

// Sets the modes again, clears the terminal and forgets what it showed, so every
// written cell is painted again.
void Renderer::start_afresh(std::string& out) {
    invalidate();
    enter_modes(out);
    modes_.reset(TerminalMode::colours, out);
    attribute_ = -1;
    clear_to_default(out);
    repaint_pending_ = false;
    notice_shown_ = false;
}

// When most of an exactly fitting terminal is to become blank in one colour
// (a cls), one erase of the whole terminal in that colour does it; only a
// terminal that erases in the current colours can.
void Renderer::clear_whole_screen_if_cheaper(const Screen& screen, std::string& out) {
    const bool erase_in_colour =
        capabilities_.background_colour_erase || capabilities_.colours <= 0;
    if (!terminal_is_the_screen() || !erase_in_colour)
        return;
    int blanks[256] = {};
    for (int row = 1; row <= screen_rows; ++row) {
        for (int column = 1; column <= screen_columns; ++column) {
            const Cell& cell = screen.at(row, column);
            if (cell.character == U' ' && needs_paint(cell, row, column))
                ++blanks[cell.attribute];
        }
    }
    const int attribute = static_cast<int>(std::max_element(blanks, blanks + 256) - blanks);
    int kept = 0;  // cells right now that the erase would make wrong
    for (int row = 1; row <= screen_rows; ++row) {
        for (int column = 1; column <= screen_columns; ++column) {
            const Cell& cell = screen.at(row, column);
            const bool blank_there = cell.character == U' ' && cell.attribute == attribute;
            if (cell.character != 0 && !blank_there && !needs_paint(cell, row, column))
                ++kept;
        }
    }
    if (blanks[attribute] < 2 * kept + 160)
        return;
    set_attribute(static_cast<Attribute>(attribute), out);
    out += erase_in_place;
    forget_shown(Shown{U' ', attribute});
}

// A terminal smaller than the screen is asked once to grow to it, never to shrink.
void Renderer::ask_to_grow(std::string& out) {
    grow_pending_ = false;
    const int rows = std::max(terminal_rows_, screen_rows);
    const int columns = std::max(terminal_columns_, screen_columns);
    out += control("8;" + std::to_string(rows) + ";" + std::to_string(columns), 't');
}

// The notice fills the terminal in the programs' colours: the window's size and
// the size needed, and how to quit, centred on the middle rows and cut to the
// width. It is painted once per size; the screen is painted afresh when the
// terminal is big enough again.
void Renderer::show_size_notice(std::string& out) {
    if (notice_shown_)
        return;
    start_afresh(out);
    set_attribute(0x70, out);
    if (capabilities_.background_colour_erase || capabilities_.colours <= 0) {
        out += erase_in_place;
    } else {
        for (int row = 1; row <= terminal_rows_; ++row) {
            out += absolute_move(row, 1);
            out.append(static_cast<std::size_t>(terminal_columns_), space);
        }
    }
    const std::string size =
        std::to_string(terminal_columns_) + "×" + std::to_string(terminal_rows_);
    const std::u32string lines[] = {
        decode_utf8("Окно " + size + ", а нужно не меньше " + std::string(screen_size_text)),
        decode_utf8("Увеличьте окно или нажмите Ctrl+C для выхода"),
    };
    const int count = terminal_rows_ >= 2 ? 2 : 1;
    const int first_row = 1 + (terminal_rows_ - count) / 2;
    for (int k = 0; k < count; ++k) {
        const std::u32string text = lines[k].substr(
            0, std::min(lines[k].size(), static_cast<std::size_t>(terminal_columns_)));
        const int column = 1 + (terminal_columns_ - static_cast<int>(text.size())) / 2;
        out += absolute_move(first_row + k, column);
        for (char32_t c : text) append_utf8(out, c);
    }
    modes_.set(TerminalMode::cursor_hidden, out);
    // The terminal's cursor, colours and cells no longer match the model.
    invalidate();
    repaint_pending_ = true;
    notice_shown_ = true;
}

// Paints the changed cells of one row left to right, choosing between moving
// the cursor over an unchanged gap and simply writing the gap again.
void Renderer::paint_row(const Row& model, int row, std::string& out) {
    int column = next_to_paint(model, row, 1);
    while (column <= screen_columns) {
        move_cursor(row, column, out);
        int end = column + 1;
        if (model[column - 1].character == U' ') {
            end = paint_blanks(model, row, column, out);
        } else {
            paint_character(model[column - 1], row, column, out);
        }
        column = next_to_paint(model, row, end);
        if (column <= screen_columns)
            bridge_gap(model, row, column, out);
    }
}

// Paints the blank run that starts at `column` (blanks of one colour, ending
// with the last of them that needs painting) as spaces or as one ECH, whichever
// costs fewer bytes including the cursor move to the next cell to paint.
// Returns the column after the run.
int Renderer::paint_blanks(const Row& model, int row, int column, std::string& out) {
    const Cell blank = model[column - 1];
    int end = column;
    int last_changed = column;
    while (end <= screen_columns && model[end - 1] == blank) {
        if (needs_paint(model[end - 1], row, end))
            last_changed = end;
        ++end;
    }
    end = last_changed + 1;
    const int count = end - column;
    set_attribute(blank.attribute, out);

    const std::string erase = step(count, 'X');
    const int next = next_to_paint(model, row, end);
    std::size_t spaces_cost = static_cast<std::size_t>(count);
    std::size_t erase_cost = erase.size();
    if (next <= screen_columns) {
        spaces_cost += cursor_move(row, end, row, next).size();
        erase_cost += cursor_move(row, column, row, next).size();
    }
    // An erase fills in the current colours only where the terminal says so.
    const bool may_erase = capabilities_.erase_characters &&
                           (capabilities_.background_colour_erase || capabilities_.colours <= 0);
    if (may_erase && count > 1 && erase_cost < spaces_cost) {
        // ECH leaves the cursor where it was.
        out += erase;
    } else {
        out.append(static_cast<std::size_t>(count), space);
        cursor_row_ = end > screen_columns ? 0 : row;
        cursor_column_ = end > screen_columns ? 0 : end;
    }
    for (int c = column; c < end; ++c)
        shown_[row - 1][c - 1] = Shown{blank.character, blank.attribute};
    return end;
}

void Renderer::paint_character(const Cell& cell, int row, int column, std::string& out) {
    set_attribute(cell.attribute, out);
    append_utf8(out, cell.character);
    shown_[row - 1][column - 1] = Shown{cell.character, cell.attribute};
    // With autowrap off the cursor stops at the terminal's last column, which is
    // not column 80 on a wider terminal, so after column 80 it is unknown.
    cursor_row_ = column == screen_columns ? 0 : row;
    cursor_column_ = column == screen_columns ? 0 : column + 1;
}

// Writes the unchanged cells between the cursor and `gap_end` again when that is
// shorter than moving over them. Only cells already written in the current
// colours qualify: anything else would change what they show.
void Renderer::bridge_gap(const Row& model, int row, int gap_end, std::string& out) {
    if (cursor_row_ != row)
        return;
    const int gap_start = cursor_column_;
    std::size_t cost = 0;
    for (int c = gap_start; c < gap_end; ++c) {
        const Cell& cell = model[c - 1];
        if (cell.character == 0 || cell.attribute != attribute_)
            return;
        cost += utf8_length(cell.character);
    }
    if (cost >= cursor_move(row, gap_start, row, gap_end).size())
        return;
    for (int c = gap_start; c < gap_end; ++c) append_utf8(out, model[c - 1].character);
    cursor_column_ = gap_end;
}

void Renderer::move_cursor(int row, int column, std::string& out) {
    if (row == cursor_row_ && column == cursor_column_)
        return;
    out += cursor_move(cursor_row_, cursor_column_, row, column);
    cursor_row_ = row;
    cursor_column_ = column;
}

void Renderer::set_attribute(Attribute attribute, std::string& out) {
    if (attribute == attribute_)
        return;
    if (capabilities_.colours > 0)
        modes_.set(TerminalMode::colours, out);
    out += full_sgr(attribute, capabilities_.colours);
    attribute_ = attribute;
}

bool Renderer::needs_paint(const Cell& model, int row, int column) const {
    const Shown& shown = shown_[row - 1][column - 1];
    return model.character != 0 &&
           (model.character != shown.character || model.attribute != shown.attribute);
}

int Renderer::next_to_paint(const Row& model, int row, int from) const {
    int column = from;
    while (column <= screen_columns && !needs_paint(model[column - 1], row, column)) ++column;
    return column;
}

void Renderer::place_text_cursor(const Screen& screen, std::string& out) {
    const bool wanted = screen.text_cursor_shown;
    if (wanted)
        move_cursor(screen.cursor_row, screen.cursor_column, out);
    if (cursor_visibility_known_ && cursor_visible_ == wanted)
        return;
    if (wanted) {
        modes_.reset(TerminalMode::cursor_hidden, out);
    } else {
        modes_.set(TerminalMode::cursor_hidden, out);
    }
    cursor_visible_ = wanted;
    cursor_visibility_known_ = true;
}

}  // namespace console
