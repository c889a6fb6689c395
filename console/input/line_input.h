// The line editor: the line that keys edit on the screen. Decoding the keys and
// waiting for them are the console's.
#pragma once

#include <string>

#include "input/keys.h"
#include "screen/screen_model.h"

namespace console {

inline constexpr std::size_t line_limit = 255;

class LineEditor {
  public:
    // Empties the line and shows the text cursor.
    void start_line(Screen& screen);
    // Applies one key to the line and the screen; true when Enter ended the line
    // (the text cursor hidden again). Keys other than the editing ones are ignored.
    bool edit(Key key, Screen& screen);

    // The last line typed: codes 32..126, at most 255.
    const std::string& line() const { return line_; }

  private:
    void append_character(char c, Screen& screen);
    void erase_last_character(Screen& screen);

    std::string line_;
};

}  // namespace console
