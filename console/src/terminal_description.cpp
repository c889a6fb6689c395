#include "terminal_description.h"

#include <cstdlib>
#include <string_view>

#if CONSOLE_WITH_TERMINFO
// Last: it defines macros named after capabilities (columns, lines, ...).
#include <curses.h>
#include <term.h>
#endif

namespace console {

namespace {

constexpr std::string_view needed =
    "a terminal with cursor addressing is needed (TERM names one, e.g. xterm-256color)";

bool named_terminal(std::string& problem) {
    const char* name = std::getenv("TERM");
    if (name == nullptr || *name == '\0') {
        problem = "TERM is not set: " + std::string(needed);
        return false;
    }
    if (std::string_view(name) == "dumb") {
        problem = "TERM=dumb cannot show the screen: " + std::string(needed);
        return false;
    }
    return true;
}

}  // namespace

#if CONSOLE_WITH_TERMINFO

namespace {

// tigetstr fails in two ways: null for a capability the entry lacks, and the pointer value -1 for
// a name that is no string capability. Both become null here, so callers need a single test.
const char* string_of(const char* capability) {
    char* value = tigetstr(const_cast<char*>(capability));
    return value == nullptr || value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

bool has_string(const char* capability) {
    return string_of(capability) != nullptr;
}

// tigetflag answers -1 for a name that is no flag, which a plain truth test would take for
// "present".
bool has_flag(const char* capability) {
    return tigetflag(const_cast<char*>(capability)) > 0;
}

int number(const char* capability) {
    return tigetnum(const_cast<char*>(capability));
}

// A string capability as bytes to send: its padding ($<5>) is for terminals of
// another age and is left out.
std::string bytes_of(const char* capability) {
    const char* value = string_of(capability);
    std::string text = value == nullptr ? "" : value;
    for (std::size_t at = text.find("$<"); at != std::string::npos; at = text.find("$<", at)) {
        const std::size_t end = text.find('>', at);
        if (end == std::string::npos)
            break;
        text.erase(at, end + 1 - at);
    }
    return text;
}

// The console speaks ECMA-48: a terminal whose cursor addressing is not a CSI
// sequence (a VT52, say) would show its bytes as text.
bool speaks_ecma48() {
    return std::string_view(bytes_of("cup")).starts_with("\x1b[");
}

std::string terminal_name() {
    return std::getenv("TERM");
}

// What the description loaded by setupterm says.
std::optional<TerminalCapabilities> loaded_description(std::string& problem) {
    if (!has_string("cup")) {
        problem = "the terminal TERM=" + terminal_name() +
                  " cannot place the cursor: " + std::string(needed);
        return std::nullopt;
    }
    if (!speaks_ecma48()) {
        problem = "the terminal TERM=" + terminal_name() +
                  " has no ECMA-48 cursor addressing: " + std::string(needed);
        return std::nullopt;
    }
    TerminalCapabilities capabilities;
    capabilities.alternate_screen = has_string("smcup") && has_string("rmcup");
    if (capabilities.alternate_screen) {
        capabilities.enter_alternate = bytes_of("smcup");
        capabilities.leave_alternate = bytes_of("rmcup");
    }
    capabilities.background_colour_erase = has_flag("bce");
    capabilities.erase_characters = has_string("ech");
    capabilities.erase_line = has_string("el");
    const int colours = number("colors");
    capabilities.colours = colours >= 16 ? 16 : colours >= 8 ? 8 : 0;
    capabilities.automatic_margins = has_flag("am");
    capabilities.repeat_character = has_string("rep");
    capabilities.horizontal_position = has_string("hpa");
    capabilities.vertical_position = has_string("vpa");
    capabilities.tabs = has_string("ht") && number("it") == 8;
    capabilities.reverse_index = has_string("ri");
    return capabilities;
}

}  // namespace

std::optional<TerminalCapabilities> describe_terminal(int fd, std::string& problem) {
    if (!named_terminal(problem))
        return std::nullopt;
    int error = 0;
    if (setupterm(nullptr, fd, &error) != OK) {
        problem = "the terminal TERM=" + terminal_name() +
                  " is not described on this system: " + std::string(needed);
        return std::nullopt;
    }
    std::optional<TerminalCapabilities> capabilities = loaded_description(problem);
    del_curterm(cur_term);  // read once: nothing else asks the description
    return capabilities;
}

#else

// Without a terminfo library: any named terminal is taken to be an xterm.
std::optional<TerminalCapabilities> describe_terminal(int, std::string& problem) {
    if (!named_terminal(problem))
        return std::nullopt;
    TerminalCapabilities capabilities;
    // The alternate screen is the one ability that defaults to off; the default colours, moves and
    // sequences are kept.
    capabilities.alternate_screen = true;
    return capabilities;
}

#endif

}  // namespace console
