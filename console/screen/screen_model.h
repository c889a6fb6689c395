// The 80x25 screen as a value: its cells, the cursor, the current attribute and
// whether the text cursor is shown. The console's operations change it; the
// renderer paints it and reads nothing else.
#pragma once

#include <array>

#include <console/attribute.h>

namespace console {

inline constexpr int screen_rows = 25;
inline constexpr int screen_columns = 80;
inline constexpr int scrolling_rows = 24;  // rows 1..24 scroll; row 25 never does

// A cell the program never wrote holds character 0: whatever the terminal showed
// at start. It is never painted and reads as a blank.
struct Cell {
    char32_t character = 0;
    Attribute attribute = 7;
    bool operator==(const Cell&) const = default;
};

// cells[row - 1][column - 1]
using ScreenGrid = std::array<std::array<Cell, screen_columns>, screen_rows>;

struct Screen {
    ScreenGrid cells{};
    int cursor_row = 1;     // 1..25
    int cursor_column = 1;  // 1..80, never beyond
    Attribute attribute = 7;
    bool text_cursor_shown = false;

    const Cell& at(int row, int column) const { return cells[row - 1][column - 1]; }
    Cell& at(int row, int column) { return cells[row - 1][column - 1]; }
};

}  // namespace console
