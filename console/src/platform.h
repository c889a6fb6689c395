// The narrow seam between the console and the machine: terminal output, key
// input, a monotonic clock, the tone device and the end of the process. The real
// terminal is one implementation (posix_terminal.h); tests use an in-memory one
// with scripted keys and a fake clock.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace console {

using Duration = std::chrono::nanoseconds;
// Time since the platform's own epoch, from a monotonic clock.
using Time = std::chrono::nanoseconds;

enum class InputStatus {
    bytes,         // at least one byte was appended
    timeout,       // the timeout passed with nothing read
    end_of_input,  // the keyboard is gone (closed pipe, hung-up terminal)
    woken,         // a stop request or a signal interrupted the wait; not a key
};

class Platform {
  public:
    virtual ~Platform() = default;

    // Writes all of `bytes` to the terminal. Thread-safe: one call is never
    // interleaved with another, so an escape sequence is never split.
    virtual void write_output(std::string_view bytes) = 0;

    // Waits for key bytes and appends those available to `out`. No timeout means
    // wait until something happens.
    virtual InputStatus read_input(std::string& out, std::optional<Duration> timeout) = 0;

    // Drops keystrokes typed but not yet read.
    virtual void discard_input() = 0;

    virtual Time now() = 0;
    virtual void sleep_until(Time t) = 0;

    // Starts one 247 ms tone of 1193182/1492 Hz on the device and returns at once.
    virtual void sound_tone() = 0;
    // Silences the device (a tone cut short at the end of the process).
    virtual void silence_tone() = 0;

    // Called on the program's thread before every paint of the screen (each flush
    // and the last paint at the end). A platform acts here on what arrived
    // asynchronously: it may end or suspend the process, or tell the renderer that
    // the terminal changed size or lost its contents. Does nothing by default.
    virtual void before_paint() {}

    // Restores the terminal modes it changed and ends the process. Output the
    // console wanted on the terminal has already been written.
    [[noreturn]] virtual void exit_process(int status) = 0;
};

}  // namespace console
