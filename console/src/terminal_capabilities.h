// What a terminal can do, from its description: which of the console's control
// sequences may be sent. The sequences themselves are ECMA-48 (and DEC's private
// modes); the description only decides which are used.
#pragma once

namespace console {

struct TerminalCapabilities {
    bool plain_text = false;              // no terminal at all: screens written as lines of text
    bool alternate_screen = false;        // smcup/rmcup: run on a page of its own
    bool background_colour_erase = true;  // bce: an erase fills in the current colours
    bool erase_characters = true;         // ech
    int colours = 16;                     // 16 or more; 8 (bright as bold); 0: none
    bool automatic_margins = true;        // am: the terminal wraps, so autowrap goes off
};

}  // namespace console
