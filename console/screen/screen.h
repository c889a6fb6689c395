// The rules of the screen model: where a character lands, line ends, scrolling
// that spares row 25, the fit rule, cls, and the ranges of locate and set_color.
// Pure operations on a Screen; the console decides what a range error does.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "screen/screen_model.h"

namespace console {

// Writes one character at the cursor in the current attribute; passing column 80
// makes a line end at once, so the column never rests beyond 80.
void write_character(Screen& screen, char32_t character);

// Column 1 of the next row; rows 1..24 scroll from row 24 or 25, row 25 never.
void line_end(Screen& screen);

// One cell back: stays at row 1, column 1; from column 1 to column 80 above.
void move_cursor_back(Screen& screen);

// Writes a UTF-8 text character by character with no fit rule: it simply wraps.
void write_wrapping(Screen& screen, std::string_view text);

// Writes a UTF-8 text under the fit rule: a text that would not end at or before
// column 80 starts on the next row.
void write_fitted(Screen& screen, std::string_view text);

// Blanks rows 1..25 in the current attribute; cursor to row 1, column 1.
void clear(Screen& screen);

// Moves the cursor; an omitted coordinate is kept. False, with nothing moved,
// when a given one is out of range.
bool move_cursor(Screen& screen, std::optional<std::int16_t> row,
                 std::optional<std::int16_t> column);

// Sets the current attribute's foreground (0..31, 16..31 blinking), then its
// background (0..15, bit 3 dropped). False at the first value out of range: a
// valid foreground is then already applied.
bool set_colours(Screen& screen, std::optional<std::int16_t> foreground,
                 std::optional<std::int16_t> background);

}  // namespace console
