#include "memory_terminal.h"

#include "state.h"
#include "utf8.h"

namespace testing_support {

MemoryTerminal& MemoryTerminal::type(std::string_view bytes, Duration delay) {
    std::lock_guard lock(mutex_);
    script_.push_back({delay, std::string(bytes), false});
    return *this;
}

MemoryTerminal& MemoryTerminal::press_stop(Duration delay) {
    std::lock_guard lock(mutex_);
    script_.push_back({delay, {}, true});
    return *this;
}

std::string MemoryTerminal::output() const {
    std::lock_guard lock(mutex_);
    return output_;
}

std::vector<std::size_t> MemoryTerminal::write_sizes() const {
    std::lock_guard lock(mutex_);
    return write_sizes_;
}

std::vector<Time> MemoryTerminal::tone_starts() const {
    std::lock_guard lock(mutex_);
    return tone_starts_;
}

int MemoryTerminal::key_waits() const {
    std::lock_guard lock(mutex_);
    return key_waits_;
}

std::optional<int> MemoryTerminal::exit_status() const {
    std::lock_guard lock(mutex_);
    return exit_status_;
}

void MemoryTerminal::write_output(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    output_ += bytes;
    write_sizes_.push_back(bytes.size());
}

console::InputStatus MemoryTerminal::read_input(std::string& out, std::optional<Duration> timeout) {
    bool stop = false;
    {
        std::lock_guard lock(mutex_);
        ++key_waits_;
        if (script_.empty())
            return console::InputStatus::end_of_input;
        Event& next = script_.front();
        if (timeout && next.delay > *timeout) {
            now_ += *timeout;
            next.delay -= *timeout;
            return console::InputStatus::timeout;
        }
        now_ += next.delay;
        stop = next.stop;
        out += next.bytes;
        script_.pop_front();
    }
    if (stop) {
        console::request_stop();
        return console::InputStatus::woken;
    }
    return console::InputStatus::bytes;
}

void MemoryTerminal::discard_input() {
    std::lock_guard lock(mutex_);
    // Only what has "arrived" is discarded: events due now, not later ones.
    while (!script_.empty() && script_.front().delay == Duration::zero() && !script_.front().stop) {
        script_.pop_front();
    }
}

Time MemoryTerminal::now() {
    std::lock_guard lock(mutex_);
    return now_;
}

void MemoryTerminal::sleep_until(Time t) {
    std::lock_guard lock(mutex_);
    if (t > now_)
        now_ = t;
}

void MemoryTerminal::sound_tone() {
    std::lock_guard lock(mutex_);
    tone_starts_.push_back(now_);
}

void MemoryTerminal::silence_tone() {
    std::lock_guard lock(mutex_);
    ++silenced_;
}

void MemoryTerminal::exit_process(int status) {
    {
        std::lock_guard lock(mutex_);
        exit_status_ = status;
    }
    throw ProcessEnded{status};
}

int run_program(MemoryTerminal& terminal, const std::function<void()>& program) {
    console::start_console(terminal);
    try {
        program();
        // A program that returns instead of ending ends as end_program does.
        console::end_program();
    } catch (const ProcessEnded& ended) {
        return ended.status;
    }
}

const console::Cell& screen_cell(int row, int column) {
    return console::state().cells[row - 1][column - 1];
}

std::string screen_row(int row) {
    std::u32string text;
    for (const console::Cell& cell : console::state().cells[row - 1]) {
        text += cell.character == 0 ? U' ' : cell.character;
    }
    while (!text.empty() && text.back() == U' ') text.pop_back();
    return console::encode_utf8(text);
}

std::string screen_text() {
    std::string out;
    for (const auto& row : console::state().cells) {
        for (const console::Cell& cell : row) {
            console::append_utf8(out, cell.character == 0 ? U' ' : cell.character);
        }
        out += '\n';
    }
    return out;
}

}  // namespace testing_support
