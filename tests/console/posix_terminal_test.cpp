// The real-terminal platform, run in a child process on a pseudo-terminal: the
// bytes it sends, the terminal modes while it runs and after it ends, keys,
// Ctrl+C, SIGTERM and a crash.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "console.h"
#include "real_terminal.h"

namespace {

// The bytes leave autowrap on, the cursor shown and the colours reset: each
// mode's last change is its reset, and the output ends with the restore.
bool ends_with_modes_restored(const std::string& out) {
    const auto after = [&](std::string_view reset, std::string_view set) {
        const std::size_t last_reset = out.rfind(reset);
        return last_reset != std::string::npos &&
               (out.rfind(set) == std::string::npos || out.rfind(set) < last_reset);
    };
    return out.ends_with("\x1b[?7h") && after("\x1b[?7h", "\x1b[?7l") &&
           after("\x1b[?25h", "\x1b[?25l") && after("\x1b[0m", "\x1b[0;");
}
const std::string cursor_shown = "\x1b[?25h";

struct ChildRun {
    std::string output;
    int wait_status = 0;
    termios before{};
    termios while_waiting{};  // taken when the prompt showed the cursor
    termios after{};
};

// Called with everything the child has written so far; may type on the master
// or signal the child. Returns true once it has acted.
using Reaction = std::function<bool(pid_t child, int master, const std::string& output)>;

[[noreturn]] void run_child(const char* slave_name, int master, int parent_slave, void (*program)(),
                            bool keys_through_pipe) {
    setsid();
    const int slave = open(slave_name, O_RDWR);
    ioctl(slave, TIOCSCTTY, 0);
    close(master);
    close(parent_slave);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (keys_through_pipe) {
        int ends[2];
        if (pipe(ends) != 0)
            _exit(98);
        if (write(ends[1], "y\n", 2) != 2)
            _exit(98);
        close(ends[1]);
        dup2(ends[0], STDIN_FILENO);
    } else {
        dup2(slave, STDIN_FILENO);
    }
    dup2(slave, STDOUT_FILENO);
    console::run_on_real_terminal(program);
}

// Runs `program` through run_on_real_terminal with a new pseudo-terminal as its
// controlling terminal, reacting once to its output, until it ends.
ChildRun run_in_pty(void (*program)(), const Reaction& reaction, bool keys_through_pipe = false) {
    ChildRun run;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    grantpt(master);
    unlockpt(master);
    const std::string slave_name = ptsname(master);
    // Kept open by the parent so the modes can be read after the child is gone.
    const int slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY);
    const winsize size{25, 80, 0, 0};
    ioctl(master, TIOCSWINSZ, &size);
    tcgetattr(slave, &run.before);

    const pid_t child = fork();
    if (child == 0)
        run_child(slave_name.c_str(), master, slave, program, keys_through_pipe);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool reacted = false;
    for (;;) {
        pollfd readable{master, POLLIN, 0};
        if (poll(&readable, 1, 20) > 0 && (readable.revents & POLLIN)) {
            char bytes[4096];
            const ssize_t count = read(master, bytes, sizeof bytes);
            if (count > 0)
                run.output.append(bytes, static_cast<std::size_t>(count));
        }
        if (!reacted && run.output.find(cursor_shown) != std::string::npos) {
            tcgetattr(slave, &run.while_waiting);
        }
        if (!reacted && reaction)
            reacted = reaction(child, master, run.output);
        if (waitpid(child, &run.wait_status, WNOHANG) == child)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &run.wait_status, 0);
            ADD_FAILURE() << "the child did not end; output so far: " << run.output.size()
                          << " bytes";
            break;
        }
    }
    for (pollfd readable{master, POLLIN, 0}; poll(&readable, 1, 50) > 0;) {
        char bytes[4096];
        const ssize_t count = read(master, bytes, sizeof bytes);
        if (count <= 0)
            break;
        run.output.append(bytes, static_cast<std::size_t>(count));
    }
    tcgetattr(slave, &run.after);
    close(slave);
    close(master);
    return run;
}

void expect_modes_restored(const ChildRun& run) {
    EXPECT_EQ(run.after.c_lflag, run.before.c_lflag);
    EXPECT_EQ(run.after.c_iflag, run.before.c_iflag);
    EXPECT_EQ(run.after.c_oflag, run.before.c_oflag);
    EXPECT_EQ(run.after.c_cc[VQUIT], run.before.c_cc[VQUIT]);
    EXPECT_EQ(run.after.c_cc[VMIN], run.before.c_cc[VMIN]);
}

int exit_status(const ChildRun& run) {
    return WIFEXITED(run.wait_status) ? WEXITSTATUS(run.wait_status) : -WTERMSIG(run.wait_status);
}

void colours_and_end() {
    console::set_color(0, 15);
    console::cls();
    console::set_color(0, 2);
    console::print_text("Imax");
    console::set_color(14, 0);
    console::print_text("жёлтый");
    console::set_color(17, 1);
    console::print_text("мигает");
    console::locate(25, 75);
    console::set_color(0, 4);
    console::print_text("конец");
    console::end_program();
}

TEST(PosixTerminal, PaintsInAnsiColoursAndLeavesTheTerminalAsItFoundIt) {
    const ChildRun run = run_in_pty(colours_and_end, nullptr);
    EXPECT_EQ(exit_status(run), 0);
    const std::string& out = run.output;
    EXPECT_TRUE(out.starts_with("\x1b[?7l")) << "autowrap goes off before anything is painted";
    const char* expected[] = {
        "\x1b[?25l",          // cursor hidden
        "\x1b[0;30;47m",      // black on light grey
        "\x1b[0;30;42mImax",  // black on green
        "\x1b[0;93;40mжёлтый", "\x1b[0;34;44;5mмигает", "\x1b[0;30;41mконец",
    };
    for (const char* bytes : expected) EXPECT_NE(out.find(bytes), std::string::npos) << bytes;
    EXPECT_LT(out.find("\x1b[?25l"), out.find("Imax"));
    EXPECT_TRUE(ends_with_modes_restored(out));
    EXPECT_EQ(out.find("\x1b[?1049h"), std::string::npos) << "no alternate screen";
    EXPECT_EQ(out.find("\x1b[2J"), std::string::npos) << "the terminal is never cleared";
    expect_modes_restored(run);
}

void ask_then_answer() {
    console::set_color(0, 15);
    console::cls();
    const std::string answer = console::input_text("Ответ");
    console::print_text(answer == "y" ? "ответ да" : "ответ нет");
    console::end_program();
}

bool type_bytes(int master, std::string_view bytes) {
    return write(master, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// Each way the dialogue at a prompt can end: a typed answer, Ctrl+C, SIGTERM.
TEST(PosixTerminal, PromptEndsByAnswerStopKeyOrSignal) {
    struct Case {
        const char* name;
        std::function<bool(pid_t, int)> act;
        int status;
        bool answered;
    };
    const Case cases[] = {
        {"answer y and Enter", [](pid_t, int master) { return type_bytes(master, "y\r"); }, 0,
         true},
        {"Ctrl+C", [](pid_t, int master) { return type_bytes(master, "\x03"); }, 0, false},
        {"SIGTERM", [](pid_t child, int) { return kill(child, SIGTERM) == 0; }, 128 + SIGTERM,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildRun run =
            run_in_pty(ask_then_answer, [&](pid_t child, int master, const std::string& out) {
                return out.find(cursor_shown) != std::string::npos && c.act(child, master);
            });
        EXPECT_EQ(exit_status(run), c.status);
        EXPECT_EQ(run.output.find("ответ да") != std::string::npos, c.answered);
        EXPECT_EQ(run.output.find("ответ нет"), std::string::npos);
        EXPECT_TRUE(ends_with_modes_restored(run.output));
        expect_modes_restored(run);

        // While the prompt waited: keys one by one, unechoed, CR as typed,
        // Ctrl+C a signal, Ctrl+\ disabled.
        const termios& raw = run.while_waiting;
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_NE(raw.c_lflag & ISIG, 0u);
        EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
        EXPECT_EQ(raw.c_cc[VMIN], 1);
        EXPECT_EQ(raw.c_cc[VQUIT], _POSIX_VDISABLE);
    }
}

TEST(PosixTerminal, KeysFromAPipeWork) {
    const ChildRun run = run_in_pty(ask_then_answer, nullptr, true);
    EXPECT_EQ(exit_status(run), 0);
    EXPECT_NE(run.output.find("ответ да"), std::string::npos);
    EXPECT_TRUE(ends_with_modes_restored(run.output));
}

void crash_after_a_tone() {
    console::set_color(0, 15);
    console::cls();
    console::print_text("перед сбоем");
    console::beep_times(1);  // flushes: the screen and its modes reach the terminal
    std::abort();
}

// A crash still restores colours, cursor, autowrap and the modes, then dies of
// its own signal.
TEST(PosixTerminal, CrashRestoresTheTerminal) {
    const ChildRun run = run_in_pty(crash_after_a_tone, nullptr);
    EXPECT_EQ(exit_status(run), -SIGABRT);
    EXPECT_NE(run.output.find("перед сбоем"), std::string::npos);
    EXPECT_NE(run.output.find('\a'), std::string::npos) << "a pty has no console tone: the bell";
    EXPECT_TRUE(ends_with_modes_restored(run.output)) << "restore bytes after the last screen";
    expect_modes_restored(run);
}

}  // namespace
