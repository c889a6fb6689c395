// Reading the console's terminal bytes in tests: where colours were last set,
// and the alternate screen's sequences as a terminal's description gives them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace testing_support {

// Where the last SGR that sets colours (any but a reset) begins; npos if none.
std::size_t last_colour_set(std::string_view out);

// The terminfo entry's smcup and rmcup for `terminal`, padding removed (xterm's
// where there is no terminfo library).
std::string enter_alternate_screen(const char* terminal);
std::string leave_alternate_screen(const char* terminal);

}  // namespace testing_support
