// The terminal's description, read once at start from the terminfo entry that
// TERM names.
#pragma once

#include <optional>
#include <string>

#include "terminal_capabilities.h"

namespace console {

// What the terminal on `fd` can do; nothing, with `problem` saying what is
// missing, when it cannot show the screen at all (TERM unset, unknown, "dumb",
// no cursor addressing).
std::optional<TerminalCapabilities> describe_terminal(int fd, std::string& problem);

}  // namespace console
