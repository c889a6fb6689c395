// The line editor: the key decoder that turns terminal bytes into keys, and the
// line those keys edit on the screen. Waiting for the keys is the console's.
#pragma once

#include <string>
#include <string_view>

#include "input/keys.h"
#include "platform/console_time.h"
#include "screen/screen_model.h"

namespace console {

inline constexpr std::size_t line_limit = 255;

class LineEditor {
  public:
    // Feeds terminal bytes that arrived at `arrived` to the key decoder. False
    // when they held Ctrl+C read as a byte (a terminal whose signals are off, keys
    // from a pipe): that is the stop key, and the bytes after it are never taken.
    bool feed(std::string_view bytes, Time arrived);
    KeyDecoder& decoder() { return decoder_; }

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

    KeyDecoder decoder_;
    std::string line_;
};

}  // namespace console
