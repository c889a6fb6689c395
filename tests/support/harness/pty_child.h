// A program run in a child whose controlling terminal is a new 80x25
// pseudo-terminal: a console program run on the POSIX terminal in a forked
// child, or a program file executed. The test holds the master side: it reads
// everything the program writes, reads the terminal's modes, signals the program
// and can hang the terminal up. Every wait has a deadline; a child still running
// at the deadline of wait_for_exit, or when the PtyChild goes, is killed with
// its process group and reaped. Should the test process die first, the child
// gets SIGKILL too.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

enum class Placement {
    // The program is the session leader: a hang-up signals it directly.
    session_leader,
    // The program is a foreground job of a small parent in the same session, as
    // under a job-control shell, so that Ctrl+Z can really stop it.
    foreground_job,
};

// A program file to run on the terminal, as the session leader.
struct PtyCommand {
    // The program's path and its arguments.
    std::vector<std::string> arguments;
    // "NAME=value" strings; the test's own environment when not given.
    std::optional<std::vector<std::string>> environment;
    // Standard input is the terminal; standard output is too, or else a pipe read
    // apart (standard_output()). Standard error is always a pipe.
    bool output_on_terminal = true;
};

class PtyChild {
  public:
    // Starts `program`; `prepare`, when given, runs in the child just before.
    PtyChild(void (*program)(), Placement placement, void (*prepare)() = nullptr);
    // Executes `command` (status 127 when that fails); throws std::runtime_error
    // when there is no pseudo-terminal or pipe for it.
    explicit PtyChild(const PtyCommand& command);
    // Kills whatever still runs.
    ~PtyChild();
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    // Reads the program's output until `needle` appears at or after offset
    // `from`; false on timeout.
    bool wait_for_output(std::string_view needle, std::size_t from = 0,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10));
    const std::string& output() const { return output_; }
    // What an executed command wrote to its standard output when that is a pipe,
    // and to its standard error; complete once wait_for_exit has returned a status.
    const std::string& standard_output() const { return standard_output_; }
    const std::string& standard_error() const { return standard_error_; }

    // The program's process id.
    pid_t program_pid() const { return program_pid_; }
    // The terminal's modes now, and as they were before the program started.
    termios modes() const;
    const termios& modes_at_start() const { return modes_at_start_; }

    // Polls until the program is stopped (or, with `stopped` false, running).
    bool wait_until_stopped(bool stopped = true,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The program's exit status, 128 + n after signal n; nothing on timeout, when
    // the program has been killed.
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
    // Opens the pseudo-terminal; returns the name of its slave side.
    std::string open_terminal();
    // Reads what has come from the terminal and the pipes, waiting at most
    // `wait_milliseconds` for the first bytes.
    void read_available(int wait_milliseconds);
    // Reads the pipes until the ended child's writers have closed them.
    void drain_pipes();
    // Kills the child and what it started, and reaps it.
    void end_child();

    int master_ = -1;
    int slave_ = -1;  // kept open so the modes can be read after the program is gone
    int output_pipe_ = -1;
    int error_pipe_ = -1;
    pid_t child_ = 0;
    pid_t program_pid_ = 0;
    bool ended_ = false;
    std::optional<int> exit_status_;  // nothing when the child was killed
    std::string output_;
    std::string standard_output_;
    std::string standard_error_;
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

// The terminal's modes are `expected`: every flag and control character. The
// one comparison of modes for the tests.
void expect_modes_equal(const termios& now, const termios& expected);

// The terminal has the modes it had before the program started.
void expect_modes_as_at_start(const PtyChild& child);

}  // namespace testing_support
