// A program meets terminals other than a plain 80x25 one: GNU screen, which has no
// background-colour erase; a larger window full of the shell's text; and no
// usable terminal at all (TERM=dumb, vt52 or unset).
//
// These wait for the console to read the terminal's description, to clear a
// larger window and to refuse a terminal it cannot drive: until then they are
// disabled (run them with --gtest_also_run_disabled_tests).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "screen_fixture.h"
#include "tmux_session.h"

extern char** environ;

namespace {

using testing_support::TmuxSession;

const std::string ecore_design = PROGRAM_BINARY_DIR "/ecore_design";
const char* const first_prompt = "(B) =?";

// True when `program` runs and succeeds with `argument` (looked up in PATH).
bool runs(const char* program, const char* argument) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A private directory for GNU screen's sockets and its configuration: no status
// line, no startup message, no visual bell, UTF-8 windows.
class ScreenConfiguration {
  public:
    ScreenConfiguration() {
        char path[] = "/tmp/screen-test-XXXXXX";
        if (mkdtemp(path) == nullptr)
            throw std::runtime_error("cannot make a directory for GNU screen");
        directory_ = path;
        std::ofstream(directory_ + "/screenrc") << "startup_message off\n"
                                                   "hardstatus off\n"
                                                   "caption splitonly\n"
                                                   "vbell off\n"
                                                   "defutf8 on\n";
    }
    ~ScreenConfiguration() { std::filesystem::remove_all(directory_); }
    ScreenConfiguration(const ScreenConfiguration&) = delete;
    ScreenConfiguration& operator=(const ScreenConfiguration&) = delete;

    // `program` in a GNU screen window with the `screen` description, which has
    // no bce; with the status line off its window is the whole 80x25 pane.
    std::vector<std::string> command(const std::string& program) const {
        return {"env",  "SCREENDIR=" + directory_, "screen", "-U",
                "-c",   directory_ + "/screenrc",  "-T",     "screen",
                program};
    }

  private:
    std::string directory_;
};

int light_grey_cells(TmuxSession& pane) {
    int count = 0;
    for (const auto& row : testing_support::parse_pane_cells(pane.capture_with_escapes())) {
        for (const testing_support::PaneCell& cell : row) count += cell.background == 7;
    }
    return count;
}

// Without bce a blank erased in a colour shows the default colour: every grey
// cell must be written as a grey blank.
TEST(TerminalKinds, InsideGnuScreenEveryCellIsLightGrey) {
    SKIP_WITHOUT_TMUX();
    if (!runs("screen", "-v"))
        GTEST_SKIP() << "no GNU screen";
    ScreenConfiguration screen;
    TmuxSession pane(screen.command(ecore_design));
    ASSERT_TRUE(pane.wait_for_text(first_prompt));
    EXPECT_EQ(light_grey_cells(pane), 80 * 25);
}

// The shell printed 40 rows of 120 zeros; the program's 80x25 screen stands at
// the top left and nothing of those rows is left beside or below it.
TEST(TerminalKinds, LargerWindowKeepsNothingOfTheShellsText) {
    SKIP_WITHOUT_TMUX();
    const std::string shell_then_program =
        "for i in $(seq 40); do printf '%0120d\\n' 0; done; exec \"$0\"";
    TmuxSession pane({"sh", "-c", shell_then_program, ecore_design}, 120, 35);
    ASSERT_TRUE(pane.wait_for_text(first_prompt));

    std::vector<std::string> expected =
        testing_support::fixture_rows_trimmed("ecore_design/screens/start.txt");
    expected.resize(35);  // rows 26..35 blank
    const std::vector<std::string> rows = pane.screen_rows();
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t row = 0; row < rows.size(); ++row)
        EXPECT_EQ(rows[row], expected[row]) << "row " << row + 1;
}

struct PtyRun {
    std::optional<int> status;  // nothing when the program still ran at the deadline
    std::string terminal_output;
    std::string standard_error;
    bool modes_unchanged = false;
};

// The environment without TERM, and with TERM=`term` when one is given.
std::vector<std::string> environment_with_term(const std::optional<std::string>& term) {
    std::vector<std::string> variables;
    for (char** v = environ; *v != nullptr; ++v) {
        if (std::strncmp(*v, "TERM=", 5) != 0)
            variables.push_back(*v);
    }
    if (term)
        variables.push_back("TERM=" + *term);
    return variables;
}

// In the forked child: only calls that allocate nothing.
[[noreturn]] void exec_on_terminal(const char* slave_name, int error_fd, char* const argv[],
                                   char* const envp[]) {
    setsid();
    const int terminal = open(slave_name, O_RDWR);  // becomes the controlling terminal
    if (terminal < 0)
        _exit(126);
    dup2(terminal, 0);
    dup2(terminal, 1);
    dup2(error_fd, 2);
    execve(argv[0], argv, envp);
    _exit(127);
}

bool read_some(int fd, std::string& into) {
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0)
        return false;
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
}

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Runs `program` with standard input and output on a new 80x25 pseudo-terminal
// and standard error on a pipe, for at most `deadline`, and collects both streams.
PtyRun run_on_pty(const std::string& program, const std::optional<std::string>& term,
                  std::chrono::milliseconds deadline = std::chrono::seconds(3)) {
    PtyRun run;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    const std::string slave_name = ptsname(master);
    const int slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY);  // keeps the modes readable
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(master, TIOCSWINSZ, &size);
    termios modes_at_start{};
    tcgetattr(slave, &modes_at_start);
    int error_pipe[2];
    if (pipe(error_pipe) != 0)
        throw std::runtime_error("no pipe");
    const std::vector<std::string> variables = environment_with_term(term);
    std::vector<char*> envp;
    for (const std::string& v : variables) envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};

    const pid_t child = fork();
    if (child == 0) {
        close(master);
        close(error_pipe[0]);
        exec_on_terminal(slave_name.c_str(), error_pipe[1], argv, envp.data());
    }
    close(error_pipe[1]);
    const auto end = std::chrono::steady_clock::now() + deadline;
    int wait_status = 0;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < end) {
        pollfd fds[2] = {{master, POLLIN, 0}, {error_pipe[0], POLLIN, 0}};
        poll(fds, 2, 20);
        if (fds[0].revents & POLLIN)
            read_some(master, run.terminal_output);
        if (fds[1].revents & POLLIN)
            read_some(error_pipe[0], run.standard_error);
        ended = waitpid(child, &wait_status, WNOHANG) == child;
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &wait_status, 0);
    } else if (WIFEXITED(wait_status)) {
        run.status = WEXITSTATUS(wait_status);
    } else {
        run.status = 128 + WTERMSIG(wait_status);
    }
    fcntl(master, F_SETFL, O_NONBLOCK);
    while (read_some(master, run.terminal_output)) {
    }
    while (read_some(error_pipe[0], run.standard_error)) {
    }
    termios modes_at_end{};
    tcgetattr(slave, &modes_at_end);
    run.modes_unchanged = same_modes(modes_at_start, modes_at_end);
    close(error_pipe[0]);
    close(slave);
    close(master);
    return run;
}

// Printable text for a failure message: escapes shown as "\e".
std::string shown(const std::string& bytes) {
    std::string out;
    for (char c : bytes) out += c == '\x1b' ? std::string("\\e") : std::string(1, c);
    return out.size() > 300 ? out.substr(0, 300) + "..." : out;
}

// A terminal that cannot place the cursor, or not with ECMA-48 sequences (a
// VT52): the program says so on standard error and ends with status 1 without
// writing a byte to the terminal or changing its modes.
TEST(TerminalKinds, NoUsableTerminalGetsAMessageAndStatusOne) {
    const std::optional<std::string> terms[] = {std::string("dumb"), std::string("vt52"),
                                                std::nullopt};
    for (const std::optional<std::string>& term : terms) {
        SCOPED_TRACE(term ? "TERM=" + *term : std::string("TERM unset"));
        const PtyRun run = run_on_pty(ecore_design, term);
        EXPECT_EQ(run.status, std::optional<int>(1)) << "(nothing: still running)";
        EXPECT_TRUE(run.terminal_output.empty())
            << run.terminal_output.size() << " bytes: " << shown(run.terminal_output);
        EXPECT_FALSE(run.standard_error.empty()) << "no message";
        EXPECT_TRUE(run.standard_error.ends_with("\n")) << shown(run.standard_error);
        EXPECT_EQ(run.standard_error.find('\x1b'), std::string::npos) << shown(run.standard_error);
        EXPECT_TRUE(run.modes_unchanged);
    }
}

}  // namespace
