#include "harness/terminal_bytes.h"

#include "platform/posix/terminal_description.h"

#if TEST_WITH_TERMINFO
// Last: it defines macros named after capabilities (columns, lines, ...).
#include <curses.h>
#include <term.h>
#endif

namespace testing_support {

std::size_t last_colour_set(std::string_view out) {
    std::size_t last = std::string_view::npos;
    for (std::size_t at = out.find("\x1b["); at != std::string_view::npos;
         at = out.find("\x1b[", at + 1)) {
        std::size_t end = at + 2;
        while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';')) ++end;
        if (end >= out.size() || out[end] != 'm')
            continue;
        const std::string_view parameters = out.substr(at + 2, end - at - 2);
        if (!parameters.empty() && parameters != "0")
            last = at;
    }
    return last;
}

namespace {

#if TEST_WITH_TERMINFO
std::string terminfo_string(const char* terminal, const char* capability) {
    int error = 0;
    if (setupterm(const_cast<char*>(terminal), -1, &error) != OK)
        return "";
    const char* value = tigetstr(const_cast<char*>(capability));
    std::string text = value == nullptr || value == reinterpret_cast<char*>(-1) ? "" : value;
    del_curterm(cur_term);
    return console::without_padding(text);
}
#endif

}  // namespace

std::string enter_alternate_screen([[maybe_unused]] const char* terminal) {
#if TEST_WITH_TERMINFO
    return terminfo_string(terminal, "smcup");
#else
    return "\x1b[?1049h";
#endif
}

std::string leave_alternate_screen([[maybe_unused]] const char* terminal) {
#if TEST_WITH_TERMINFO
    return terminfo_string(terminal, "rmcup");
#else
    return "\x1b[?1049l";
#endif
}

}  // namespace testing_support
