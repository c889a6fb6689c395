#include <cstdint>

#include "screen_ops.h"
#include "state.h"
#include "utf8.h"

namespace console {

namespace {

constexpr Cell blank_cell(Attribute attribute) {
    return Cell{U' ', attribute};
}

// Rows 2..24 move up one row, row 24 becomes blank; row 25 is left alone.
void scroll_up() {
    ConsoleState& s = state();
    for (int row = 1; row < scrolling_rows; ++row) s.screen.cells[row - 1] = s.screen.cells[row];
    s.screen.cells[scrolling_rows - 1].fill(blank_cell(s.screen.attribute));
}

// Ranges are checked as unsigned 16-bit numbers, so negative values fail too.
bool within(std::int16_t value, unsigned low, unsigned high) {
    const unsigned unsigned_value = static_cast<std::uint16_t>(value);
    return unsigned_value >= low && unsigned_value <= high;
}

// A text that would not end at or before column 80 starts on the next row.
void write_fitted(std::string_view text) {
    const std::u32string characters = decode_utf8(text);
    if (characters.empty())
        return;
    const std::size_t used = static_cast<std::size_t>(state().screen.cursor_column - 1);
    if (used + characters.size() > static_cast<std::size_t>(screen_columns))
        line_end();
    for (char32_t c : characters) write_character(c);
}

}  // namespace

void write_character(char32_t character) {
    ConsoleState& s = state();
    s.screen.cells[s.screen.cursor_row - 1][s.screen.cursor_column - 1] =
        Cell{character, s.screen.attribute};
    ++s.screen.cursor_column;
    if (s.screen.cursor_column > screen_columns)
        line_end();
}

void line_end() {
    ConsoleState& s = state();
    s.screen.cursor_column = 1;
    if (s.screen.cursor_row < scrolling_rows) {
        ++s.screen.cursor_row;
        return;
    }
    scroll_up();
    s.screen.cursor_row = scrolling_rows;
}

void move_cursor_back() {
    ConsoleState& s = state();
    if (s.screen.cursor_column > 1) {
        --s.screen.cursor_column;
    } else if (s.screen.cursor_row > 1) {
        --s.screen.cursor_row;
        s.screen.cursor_column = screen_columns;
    }
}

void write_wrapping(std::string_view text) {
    for (char32_t c : decode_utf8(text)) write_character(c);
}

void end_if_stop_requested() {
    ConsoleState& s = state();
    if (!s.stop_request.load())
        return;
    s.platform->discard_input();
    s.keys.reset();
    s.stop_request.store(false);
    end_process(0);
}

void cls() {
    ConsoleState& s = state();
    s.renderer.before_clear(s.screen, s.output);
    for (auto& row : s.screen.cells) row.fill(blank_cell(s.screen.attribute));
    s.screen.cursor_row = 1;
    s.screen.cursor_column = 1;
}

void locate(std::optional<std::int16_t> row, std::optional<std::int16_t> column,
            SourceLocation where) {
    if (row && !within(*row, 1, screen_rows))
        stop_with_error(ErrorCode::invalid_operation, place_number(where));
    if (column && !within(*column, 1, screen_columns))
        stop_with_error(ErrorCode::invalid_operation, place_number(where));
    ConsoleState& s = state();
    if (row)
        s.screen.cursor_row = *row;
    if (column)
        s.screen.cursor_column = *column;
}

void set_color(std::optional<std::int16_t> foreground, std::optional<std::int16_t> background,
               SourceLocation where) {
    ConsoleState& s = state();
    if (foreground) {
        if (!within(*foreground, 0, 31))
            stop_with_error(ErrorCode::invalid_operation, place_number(where));
        const unsigned value = static_cast<unsigned>(*foreground);
        const unsigned blink = value >= 16 ? 0x80u : 0u;
        s.screen.attribute =
            static_cast<Attribute>((s.screen.attribute & 0x70u) | blink | (value & 0x0Fu));
    }
    if (background) {
        if (!within(*background, 0, 15))
            stop_with_error(ErrorCode::invalid_operation, place_number(where));
        const unsigned bits = (static_cast<unsigned>(*background) & 0x07u) << 4;
        s.screen.attribute = static_cast<Attribute>((s.screen.attribute & 0x8Fu) | bits);
    }
}

void print_text(std::string_view text) {
    end_if_stop_requested();
    write_fitted(text);
}

void print_newline() {
    line_end();
}

void print_number(Extended value, SourceLocation where) {
    end_if_stop_requested();
    if (!value.value().is_finite())
        stop_with_error(ErrorCode::overflow, place_number(where));
    write_fitted(free_format_text(value));
}

}  // namespace console
