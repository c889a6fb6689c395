// The cell grid of the 80x25 screen.
#pragma once

#include <array>

#include "console.h"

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

}  // namespace console
