#include "platform/posix/terminal_description.h"

#include <cstdlib>
#include <string_view>

#include <console/language.h>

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

std::string without_padding(std::string_view capability) {
    std::string text(capability);
    for (std::size_t at = text.find("$<"); at != std::string::npos; at = text.find("$<", at)) {
        const std::size_t end = text.find('>', at);
        if (end == std::string::npos)
            break;
        text.erase(at, end + 1 - at);
    }
    return text;
}

#if CONSOLE_WITH_TERMINFO

namespace {

const char* string_of(const char* capability) {
    char* value = tigetstr(const_cast<char*>(capability));
    return value == nullptr || value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

bool has_string(const char* capability) {
    return string_of(capability) != nullptr;
}

bool has_flag(const char* capability) {
    return tigetflag(const_cast<char*>(capability)) > 0;
}

int number(const char* capability) {
    return tigetnum(const_cast<char*>(capability));
}

std::string bytes_of(const char* capability) {
    const char* value = string_of(capability);
    return without_padding(value == nullptr ? "" : value);
}

// The console speaks ECMA-48: a terminal whose cursor addressing is not a CSI
// sequence (a VT52, say) would show its bytes as text.
bool speaks_ecma48() {
    return std::string_view(bytes_of("cup")).starts_with("\x1b[");
}

// What the description loaded by setupterm says.
std::optional<TerminalCapabilities> loaded_description(std::string& problem) {
    if (!has_string("cup")) {
        problem = problem_text(translated("терминал TERM=%s не умеет ставить курсор"),
                               std::getenv("TERM"));
        return std::nullopt;
    }
    if (!speaks_ecma48()) {
        problem = problem_text(
            translated("терминал TERM=%s не умеет ставить курсор последовательностями ECMA-48"),
            std::getenv("TERM"));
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
    capabilities.reverse_index = has_string("ri");
    return capabilities;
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
    capabilities.alternate_screen = true;
    return capabilities;
}

#endif

}  // namespace console
