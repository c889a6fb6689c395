// A program run in tmux under a small fixed shell script that records what an
// ending must not change: the terminal's modes (stty -a) before and after the
// program, its exit status as the shell sees it, and its process id, so tests
// can signal it. After the program has gone the script prints a marker line and
// waits for Enter, so the pane, its cursor and its modes can still be read.
// Paths and the program reach the script as arguments, never as script text.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

#include "harness/temporary_directory.h"
#include "harness/tmux_session.h"

namespace robustness {

// Printed by the script once the program has ended.
inline constexpr const char* script_finished = "script-finished";

// Where the program's standard input comes from.
enum class Input {
    terminal,      // the pane's terminal
    null_device,   // /dev/null: input ends at once
    closing_pipe,  // a pipe holding "220" and Enter, then closed
    no_threads,    // the terminal, with memory limits under which no thread can start
};

class ScriptedRun {
  public:
    // `setting`: a shell command the script runs first (tabs -4, stty -onlcr),
    // or nothing.
    ScriptedRun(const std::string& program, Input input, const std::string& setting = "");
    ScriptedRun(const ScriptedRun&) = delete;
    ScriptedRun& operator=(const ScriptedRun&) = delete;

    testing_support::TmuxSession& pane() { return *pane_; }

    // The program's process id, once the script has recorded it; 0 on timeout.
    pid_t program_pid(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits for the script's marker line after the program.
    bool wait_until_program_ended(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The program's exit status as the shell reports it (128 + n after signal n).
    std::optional<int> program_status();
    // `stty -a` of the pane's terminal before and after the program.
    std::string modes_before();
    std::string modes_after();
    // Lets the waiting script end, and waits for the pane to die.
    void finish_script();

  private:
    std::string read_file(const std::string& name) const;

    // Before the pane, so the pane has gone before its records are removed.
    testing_support::TemporaryDirectory directory_;
    std::optional<testing_support::TmuxSession> pane_;
};

}  // namespace robustness
