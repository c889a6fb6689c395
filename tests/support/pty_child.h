// A console program run on the POSIX terminal in a forked child whose
// controlling terminal is a new 80x25 pseudo-terminal. The test holds the master
// side: it reads everything the program writes, reads the terminal's modes,
// signals the program and can hang the terminal up.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace testing_support {

enum class Placement {
    // The program is the session leader: a hang-up signals it directly.
    session_leader,
    // The program is a foreground job of a small parent in the same session, as
    // under a job-control shell, so that Ctrl+Z can really stop it.
    foreground_job,
};

class PtyChild {
  public:
    // Starts `program`; `prepare`, when given, runs in the child just before.
    PtyChild(void (*program)(), Placement placement, void (*prepare)() = nullptr);
    // Kills whatever still runs.
    ~PtyChild();
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    // Reads the program's output until `needle` appears at or after offset
    // `from`; false on timeout.
    bool wait_for_output(std::string_view needle, std::size_t from = 0,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10));
    const std::string& output() const { return output_; }

    // The program's process id.
    pid_t program_pid() const { return program_pid_; }
    // The terminal's modes now, and as they were before the program started.
    termios modes() const;
    const termios& modes_at_start() const { return modes_at_start_; }

    // Polls until the program is stopped (or, with `stopped` false, running).
    bool wait_until_stopped(bool stopped = true,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The program's exit status, 128 + n after signal n; nothing on timeout.
    std::optional<int> wait_for_exit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // CPU time the ended program used (session leader placement only).
    std::chrono::microseconds cpu_time() const { return cpu_time_; }

    // Types `bytes` on the terminal's keyboard.
    bool type(std::string_view bytes);
    // Holds the program's output (as Scroll Lock does) or lets it flow again.
    bool hold_output(bool held);
    // Closes the master side: the terminal is hung up, its reads and writes fail.
    void hang_up();

  private:
    void read_available(int wait_milliseconds);

    int master_ = -1;
    int slave_ = -1;  // kept open so the modes can be read after the program is gone
    pid_t child_ = 0;
    pid_t program_pid_ = 0;
    bool ended_ = false;
    std::string output_;
    termios modes_at_start_{};
    std::chrono::microseconds cpu_time_{0};
};

// The bytes leave every mode as found: each mode's last change is its reset, and
// after the alternate screen is left only plain text follows (the last screen
// carried over for the shell).
bool ends_with_modes_restored(const std::string& out);

// What is written after the alternate screen is left: the text carried over,
// with the CR the terminal's output processing adds to each line end taken out.
std::string carried_over(const std::string& out);

// The terminal's modes are `expected`: every flag and control character.
void expect_modes_equal(const termios& now, const termios& expected);

// The terminal has the modes it had before the program started.
void expect_modes_as_at_start(const PtyChild& child);

}  // namespace testing_support
