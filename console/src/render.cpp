#include "render.h"

#include <algorithm>
#include <string_view>

#include "utf8.h"

namespace console {

namespace {

// The IBM PC palette orders its colours differently from ANSI.
constexpr int ansi_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr char space = ' ';

// Shown instead of the screen while the terminal is smaller than the screen.
constexpr std::u32string_view size_notice = U"Окно должно быть не меньше 80×25";

// Cursor home, whole terminal erased.
constexpr std::string_view erase_terminal = "\x1b[H\x1b[2J";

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

std::string full_sgr(Attribute attribute) {
    const int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x07;
    const int foreground_code =
        foreground < 8 ? 30 + ansi_colour[foreground] : 90 + ansi_colour[foreground - 8];
    std::string parameters =
        "0;" + std::to_string(foreground_code) + ";" + std::to_string(40 + ansi_colour[background]);
    if (attribute & 0x80)
        parameters += ";5";
    return control(parameters, 'm');
}

std::size_t utf8_length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

bool needs_paint(const Cell& model, const Cell& shown) {
    return model.character != 0 && model != shown;
}

}  // namespace

void Renderer::begin(std::string& out) {
    invalidate();
    modes_.set(TerminalMode::autowrap_off, out);
    modes_.set(TerminalMode::cursor_hidden, out);
    cursor_visible_ = false;
    cursor_visibility_known_ = true;
}

void Renderer::render(const Screen& screen, std::string& out) {
    if (terminal_too_small()) {
        show_size_notice(out);
        return;
    }
    if (repaint_pending_)
        start_afresh(out);
    for (int row = 1; row <= screen_rows; ++row) paint_row(screen.cells[row - 1], row, out);
    place_text_cursor(screen, out);
}

void Renderer::finish(const Screen& screen, std::string& out) {
    move_cursor(screen.cursor_row, screen.cursor_column, out);
    modes_.restore(out);
    attribute_ = -1;
    cursor_visible_ = true;
    cursor_visibility_known_ = true;
}

void Renderer::invalidate() {
    shown_ = ScreenGrid{};
    cursor_visibility_known_ = false;
    cursor_row_ = 0;
    cursor_column_ = 0;
    attribute_ = -1;
}

void Renderer::repaint_all() {
    repaint_pending_ = true;
    notice_shown_ = false;
}

void Renderer::set_terminal_size(TerminalSize size) {
    terminal_columns_ = size.columns;
    terminal_rows_ = size.rows;
}

std::string Renderer::restore_bytes() const {
    return modes_.restore_bytes();
}

bool Renderer::terminal_too_small() const {
    const bool known = terminal_columns_ > 0 && terminal_rows_ > 0;
    return known && (terminal_columns_ < screen_columns || terminal_rows_ < screen_rows);
}

// Clears the terminal and forgets what it showed, so every written cell is
// painted again.
void Renderer::start_afresh(std::string& out) {
    invalidate();
    modes_.set(TerminalMode::autowrap_off, out);
    modes_.reset(TerminalMode::colours, out);
    out += erase_terminal;
    cursor_row_ = 1;
    cursor_column_ = 1;
    attribute_ = -1;  // the terminal default, which need not be light grey on black
    repaint_pending_ = false;
    notice_shown_ = false;
}

// The notice goes on the middle row, centred and cut to the terminal's width,
// in the terminal's default colours with the cursor hidden. It is painted once
// per size; the screen is painted afresh when the terminal is big enough again.
void Renderer::show_size_notice(std::string& out) {
    if (notice_shown_)
        return;
    start_afresh(out);
    const std::u32string_view text = size_notice.substr(
        0, std::min(size_notice.size(), static_cast<std::size_t>(terminal_columns_)));
    const int column = 1 + (terminal_columns_ - static_cast<int>(text.size())) / 2;
    const int row = 1 + (terminal_rows_ - 1) / 2;
    out += absolute_move(row, column);
    for (char32_t c : text) append_utf8(out, c);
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
        if (needs_paint(model[end - 1], shown_[row - 1][end - 1]))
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
    if (count > 1 && erase_cost < spaces_cost) {
        // ECH leaves the cursor where it was.
        out += erase;
    } else {
        out.append(static_cast<std::size_t>(count), space);
        cursor_row_ = end > screen_columns ? 0 : row;
        cursor_column_ = end > screen_columns ? 0 : end;
    }
    for (int c = column; c < end; ++c) shown_[row - 1][c - 1] = blank;
    return end;
}

void Renderer::paint_character(const Cell& cell, int row, int column, std::string& out) {
    set_attribute(cell.attribute, out);
    append_utf8(out, cell.character);
    shown_[row - 1][column - 1] = cell;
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
    modes_.set(TerminalMode::colours, out);
    out += full_sgr(attribute);
    attribute_ = attribute;
}

int Renderer::next_to_paint(const Row& model, int row, int from) const {
    int column = from;
    while (column <= screen_columns && !needs_paint(model[column - 1], shown_[row - 1][column - 1]))
        ++column;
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
