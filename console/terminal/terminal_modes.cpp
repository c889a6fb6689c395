#include "terminal/terminal_modes.h"

#include <utility>

namespace console {

namespace {

std::size_t index_of(TerminalMode mode) {
    return static_cast<std::size_t>(mode);
}

}  // namespace

TerminalModes::TerminalModes(std::string enter_alternate, std::string leave_alternate)
    : enter_alternate_(std::move(enter_alternate)), leave_alternate_(std::move(leave_alternate)) {}

ModeSequences TerminalModes::sequences_of(TerminalMode mode) const {
    switch (mode) {
        case TerminalMode::raw_keys:
            return {"", ""};
        case TerminalMode::alternate_screen:
            return {enter_alternate_, leave_alternate_};
        case TerminalMode::autowrap_off:
            return {"\x1b[?7l", "\x1b[?7h"};
        case TerminalMode::cursor_hidden:
            return {"\x1b[?25l", "\x1b[?25h"};
        case TerminalMode::colours:
            return {"", "\x1b[0m"};
    }
    return {};
}

void TerminalModes::set(TerminalMode mode, std::string& out) {
    out += sequences_of(mode).set;
    recorded_.set(index_of(mode));
}

void TerminalModes::reset(TerminalMode mode, std::string& out) {
    out += sequences_of(mode).reset;
    recorded_.reset(index_of(mode));
}

bool TerminalModes::is_set(TerminalMode mode) const {
    return recorded_.test(index_of(mode));
}

void TerminalModes::restore(std::string& out) {
    out += restore_bytes();
    recorded_.reset();
}

std::string TerminalModes::restore_bytes() const {
    std::string bytes;
    for (std::size_t k = terminal_mode_count; k > 0; --k) {
        if (recorded_.test(k - 1))
            bytes += sequences_of(static_cast<TerminalMode>(k - 1)).reset;
    }
    return bytes;
}

void TerminalModes::forget() {
    recorded_.reset();
}

TerminalModes TerminalModes::joined_with(const TerminalModes& other) const {
    TerminalModes joined = other;
    joined.recorded_ |= recorded_;
    return joined;
}

}  // namespace console
