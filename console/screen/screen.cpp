#include "screen/screen.h"

#include "screen/utf8.h"

namespace console {

namespace {

constexpr Cell blank_cell(Attribute attribute) {
    return Cell{U' ', attribute};
}

// Rows 2..24 move up one row, row 24 becomes blank; row 25 is left alone.
void scroll_up(Screen& screen) {
    for (int row = 1; row < scrolling_rows; ++row) screen.cells[row - 1] = screen.cells[row];
    screen.cells[scrolling_rows - 1].fill(blank_cell(screen.attribute));
}

// Ranges are checked as unsigned 16-bit numbers, so negative values fail too.
bool within(std::int16_t value, unsigned low, unsigned high) {
    const unsigned unsigned_value = static_cast<std::uint16_t>(value);
    return unsigned_value >= low && unsigned_value <= high;
}

}  // namespace

void write_character(Screen& screen, char32_t character) {
    screen.cells[screen.cursor_row - 1][screen.cursor_column - 1] =
        Cell{character, screen.attribute};
    ++screen.cursor_column;
    if (screen.cursor_column > screen_columns)
        line_end(screen);
}

void line_end(Screen& screen) {
    screen.cursor_column = 1;
    if (screen.cursor_row < scrolling_rows) {
        ++screen.cursor_row;
        return;
    }
    scroll_up(screen);
    screen.cursor_row = scrolling_rows;
}

void move_cursor_back(Screen& screen) {
    if (screen.cursor_column > 1) {
        --screen.cursor_column;
    } else if (screen.cursor_row > 1) {
        --screen.cursor_row;
        screen.cursor_column = screen_columns;
    }
}

void write_wrapping(Screen& screen, std::string_view text) {
    for (char32_t c : decode_utf8(text)) write_character(screen, c);
}

void write_fitted(Screen& screen, std::string_view text) {
    const std::u32string characters = decode_utf8(text);
    if (characters.empty())
        return;
    const std::size_t used = static_cast<std::size_t>(screen.cursor_column - 1);
    if (used + characters.size() > static_cast<std::size_t>(screen_columns))
        line_end(screen);
    for (char32_t c : characters) write_character(screen, c);
}

void clear(Screen& screen) {
    for (auto& row : screen.cells) row.fill(blank_cell(screen.attribute));
    screen.cursor_row = 1;
    screen.cursor_column = 1;
}

bool move_cursor(Screen& screen, std::optional<std::int16_t> row,
                 std::optional<std::int16_t> column) {
    if (row && !within(*row, 1, screen_rows))
        return false;
    if (column && !within(*column, 1, screen_columns))
        return false;
    if (row)
        screen.cursor_row = *row;
    if (column)
        screen.cursor_column = *column;
    return true;
}

bool set_colours(Screen& screen, std::optional<std::int16_t> foreground,
                 std::optional<std::int16_t> background) {
    if (foreground) {
        if (!within(*foreground, 0, 31))
            return false;
        const unsigned value = static_cast<unsigned>(*foreground);
        const unsigned blink = value >= 16 ? 0x80u : 0u;
        screen.attribute =
            static_cast<Attribute>((screen.attribute & 0x70u) | blink | (value & 0x0Fu));
    }
    if (background) {
        if (!within(*background, 0, 15))
            return false;
        const unsigned bits = (static_cast<unsigned>(*background) & 0x07u) << 4;
        screen.attribute = static_cast<Attribute>((screen.attribute & 0x8Fu) | bits);
    }
    return true;
}

}  // namespace console
