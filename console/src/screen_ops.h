// The screen's building blocks shared by the console's own modules (the line
// editor and the error report write through them); programs use console.h.
#pragma once

#include <string_view>

namespace console {

// Writes one character at the cursor in the current attribute; passing column 80
// makes a line end at once, so the column never rests beyond 80.
void write_character(char32_t character);

// Column 1 of the next row; rows 1..24 scroll from row 24 or 25, row 25 never.
void line_end();

// One cell back: stays at row 1, column 1; from column 1 to column 80 above.
void move_cursor_back();

// Writes a UTF-8 text character by character with no fit rule: it simply wraps.
void write_wrapping(std::string_view text);

// Acts on a pending stop request: drops unread keys, clears the request and ends
// the process with status 0, no message. Returns when no stop is requested.
void end_if_stop_requested();

}  // namespace console
