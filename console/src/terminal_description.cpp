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

bool has_string(const char* capability) {
    char* value = tigetstr(const_cast<char*>(capability));
    return value != nullptr && value != reinterpret_cast<char*>(-1);
}

bool has_flag(const char* capability) {
    return tigetflag(const_cast<char*>(capability)) > 0;
}

int number(const char* capability) {
    return tigetnum(const_cast<char*>(capability));
}

}  // namespace

std::optional<TerminalCapabilities> describe_terminal(int fd, std::string& problem) {
    if (!named_terminal(problem))
        return std::nullopt;
    int error = 0;
    if (setupterm(nullptr, fd, &error) != OK) {
        problem = "the terminal TERM=" + std::string(std::getenv("TERM")) +
                  " is not described on this system: " + std::string(needed);
        return std::nullopt;
    }
    if (!has_string("cup")) {
        problem = "the terminal TERM=" + std::string(std::getenv("TERM")) +
                  " cannot place the cursor: " + std::string(needed);
        return std::nullopt;
    }
    TerminalCapabilities capabilities;
    capabilities.alternate_screen = has_string("smcup") && has_string("rmcup");
    capabilities.background_colour_erase = has_flag("bce");
    capabilities.erase_characters = has_string("ech");
    const int colours = number("colors");
    capabilities.colours = colours >= 16 ? 16 : colours >= 8 ? 8 : 0;
    capabilities.automatic_margins = has_flag("am");
    return capabilities;
}

#else

// Without a terminfo library: any named terminal is taken to be an xterm.
std::optional<TerminalCapabilities> describe_terminal(int, std::string& problem) {
    if (!named_terminal(problem))
        return std::nullopt;
    TerminalCapabilities capabilities;
    capabilities.alternate_screen = true;
    return capabilities;
}

#endif

}  // namespace console
