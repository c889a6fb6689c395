#include "terminal_description.h"

#include <cstdlib>
#include <string_view>

#include "language.h"

#if CONSOLE_WITH_TERMINFO
// Last: it defines macros named after capabilities (columns, lines, ...).
#include <curses.h>
#include <term.h>
#endif

namespace console {

namespace {

// What is wrong, then what is needed, in the user's language.
std::string problem_text(std::string_view what_is_wrong, std::string_view name = {}) {
    const std::string_view needed = translated(
        "нужен терминал, умеющий ставить курсор (TERM называет его, например xterm-256color)");
    return filled_in(what_is_wrong, {name}) + ": " + std::string(needed);
}

bool named_terminal(std::string& problem) {
    const char* name = std::getenv("TERM");
    if (name == nullptr || *name == '\0') {
        problem = problem_text(translated("TERM не задана"));
        return false;
    }
    if (std::string_view(name) == "dumb") {
        problem = problem_text(translated("TERM=dumb не может показать экран"));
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
        problem = problem_text(translated("терминал TERM=%s не описан в этой системе"),
                               std::getenv("TERM"));
        return std::nullopt;
    }
    if (!has_string("cup")) {
        problem = problem_text(translated("терминал TERM=%s не умеет ставить курсор"),
                               std::getenv("TERM"));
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
