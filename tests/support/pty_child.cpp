#include "pty_child.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "posix_terminal.h"
#include "program_entry.h"

namespace testing_support {

namespace {

// As in a program's main: an exception that escapes the program calls
// std::terminate here instead of unwinding into the test framework's frames,
// which this forked child shares.
[[noreturn]] void run_as_main(void (*program)()) noexcept {
    console::run_program(console::open_posix_terminal(), program);
}

[[noreturn]] void become_program(int slave, void (*program)(), void (*prepare)()) {
    // What the terminal is, whatever the test itself runs under; `prepare` may
    // change it.
    setenv("TERM", "xterm-256color", 1);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    if (slave > STDOUT_FILENO)
        close(slave);
    if (prepare)
        prepare();
    run_as_main(program);
}

int shell_status(int wait_status) {
    if (WIFEXITED(wait_status))
        return WEXITSTATUS(wait_status);
    return 128 + WTERMSIG(wait_status);
}

// Like a job-control shell: the program gets its own process group, which owns
// the terminal; this parent waits for it to end and passes its status on.
[[noreturn]] void run_as_job(int slave, int report, void (*program)(), void (*prepare)()) {
    const pid_t job = fork();
    if (job == 0) {
        close(report);
        setpgid(0, 0);
        signal(SIGTTOU, SIG_IGN);  // taking the terminal from the background
        tcsetpgrp(slave, getpid());
        signal(SIGTTOU, SIG_DFL);
        become_program(slave, program, prepare);
    }
    setpgid(job, job);
    if (write(report, &job, sizeof job) != static_cast<ssize_t>(sizeof job))
        _exit(97);
    close(report);
    int wait_status = 0;
    while (waitpid(job, &wait_status, 0) < 0) {
    }
    _exit(shell_status(wait_status));
}

[[noreturn]] void run_child(const char* slave_name, int master, int parent_slave, int report,
                            void (*program)(), Placement placement, void (*prepare)()) {
    setsid();
    const int slave = open(slave_name, O_RDWR);
    ioctl(slave, TIOCSCTTY, 0);
    close(master);
    close(parent_slave);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (placement == Placement::foreground_job)
        run_as_job(slave, report, program, prepare);
    close(report);
    become_program(slave, program, prepare);
}

// The state letter of /proc/<pid>/stat ('T' for stopped); 0 when it is gone.
char process_state(pid_t pid) {
    FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!stat)
        return 0;
    char buffer[512] = {};
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, stat);
    std::fclose(stat);
    const std::string text(buffer, n);
    const std::size_t close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? 0 : text[close + 2];
}

}  // namespace

PtyChild::PtyChild(void (*program)(), Placement placement, void (*prepare)()) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        throw std::runtime_error("no pseudo-terminal");
    const std::string slave_name = ptsname(master_);
    slave_ = open(slave_name.c_str(), O_RDWR | O_NOCTTY);
    const winsize size{25, 80, 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
    tcgetattr(slave_, &modes_at_start_);
    int report[2];
    if (pipe(report) != 0)
        throw std::runtime_error("no pipe");

    child_ = fork();
    if (child_ == 0)
        run_child(slave_name.c_str(), master_, slave_, report[1], program, placement, prepare);
    close(report[1]);
    program_pid_ = child_;
    if (placement == Placement::foreground_job &&
        read(report[0], &program_pid_, sizeof program_pid_) != sizeof program_pid_) {
        program_pid_ = 0;
    }
    close(report[0]);
}

PtyChild::~PtyChild() {
    if (!ended_) {
        if (program_pid_ > 0)
            kill(program_pid_, SIGKILL);
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0)
        close(master_);
    close(slave_);
}

void PtyChild::read_available(int wait_milliseconds) {
    if (master_ < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(wait_milliseconds));
        return;
    }
    pollfd readable{master_, POLLIN, 0};
    while (poll(&readable, 1, wait_milliseconds) > 0 && (readable.revents & POLLIN)) {
        char bytes[4096];
        const ssize_t count = read(master_, bytes, sizeof bytes);
        if (count <= 0)
            return;
        output_.append(bytes, static_cast<std::size_t>(count));
        wait_milliseconds = 0;
    }
}

bool PtyChild::wait_for_output(std::string_view needle, std::size_t from,
                               std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (output_.size() >= from && output_.find(needle, from) != std::string::npos)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        read_available(20);
    }
}

termios PtyChild::modes() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
}

bool PtyChild::wait_until_stopped(bool stopped, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if ((process_state(program_pid_) == 'T') == stopped)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        read_available(20);
    }
}

std::optional<int> PtyChild::wait_for_exit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int wait_status = 0;
        rusage usage{};
        if (wait4(child_, &wait_status, WNOHANG, &usage) == child_) {
            ended_ = true;
            read_available(50);
            cpu_time_ = std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
            return shell_status(wait_status);
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        read_available(20);
    }
}

bool PtyChild::type(std::string_view bytes) {
    return master_ >= 0 &&
           write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

bool PtyChild::hold_output(bool held) {
    return tcflow(slave_, held ? TCOOFF : TCOON) == 0;
}

void PtyChild::hang_up() {
    close(master_);
    master_ = -1;
}

bool ends_with_modes_restored(const std::string& out) {
    const auto after = [&](std::string_view reset, std::string_view set) {
        const std::size_t last_set = out.rfind(set);
        const std::size_t last_reset = out.rfind(reset);
        return last_set == std::string::npos ||
               (last_reset != std::string::npos && last_set < last_reset);
    };
    const std::size_t left = out.rfind("\x1b[?1049l");
    return after("\x1b[?1049l", "\x1b[?1049h") && after("\x1b[?7h", "\x1b[?7l") &&
           after("\x1b[?25h", "\x1b[?25l") && after("\x1b[0m", "\x1b[0;") &&
           out.find('\x1b', left + 1) == std::string::npos;
}

std::string carried_over(const std::string& out) {
    const std::size_t left = out.rfind("\x1b[?1049l");
    std::string text = left == std::string::npos ? "" : out.substr(left + 8);
    for (std::size_t at = text.find("\r\r\n"); at != std::string::npos; at = text.find("\r\r\n"))
        text.erase(at, 1);
    return text;
}

void expect_modes_equal(const termios& now, const termios& expected) {
    EXPECT_EQ(now.c_iflag, expected.c_iflag);
    EXPECT_EQ(now.c_oflag, expected.c_oflag);
    EXPECT_EQ(now.c_cflag, expected.c_cflag);
    EXPECT_EQ(now.c_lflag, expected.c_lflag);
    EXPECT_EQ(std::memcmp(now.c_cc, expected.c_cc, sizeof now.c_cc), 0);
}

void expect_modes_as_at_start(const PtyChild& child) {
    expect_modes_equal(child.modes(), child.modes_at_start());
}

}  // namespace testing_support
