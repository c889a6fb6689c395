#include "harness/pty_child.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <console/posix_terminal.h>
#include <console/program_entry.h>
#include "harness/child_process.h"
#include "harness/terminal_bytes.h"

extern char** environ;

namespace testing_support {

namespace {

// What every child does first: it dies with the test process (as the PtyChild's
// destructor would have killed it) and dumps no core.
void bind_to_test(pid_t test) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != test)
        _exit(99);  // the test died before the line above
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
}

// A new session whose controlling terminal is `slave_name`; its descriptor.
int take_terminal(const char* slave_name) {
    setsid();
    const int slave = open(slave_name, O_RDWR);
    ioctl(slave, TIOCSCTTY, 0);
    return slave;
}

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

// Like a job-control shell: the program gets its own process group, which owns
// the terminal; this parent waits for it to end and passes its status on.
[[noreturn]] void run_as_job(int slave, int report, void (*program)(), void (*prepare)()) {
    const pid_t parent = getpid();
    const pid_t job = fork();
    if (job == 0) {
        bind_to_test(parent);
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
    while (waitpid(job, &wait_status, 0) < 0 && errno == EINTR) {
    }
    _exit(shell_status(wait_status));
}

[[noreturn]] void run_child(const char* slave_name, int report, void (*program)(),
                            Placement placement, void (*prepare)()) {
    const int slave = take_terminal(slave_name);
    if (placement == Placement::foreground_job)
        run_as_job(slave, report, program, prepare);
    close(report);
    become_program(slave, program, prepare);
}

// In the forked child of a multi-threaded test process: only calls that
// allocate nothing. The terminal's master and the pipes' read ends close on exec.
[[noreturn]] void execute_on_terminal(const char* slave_name, int output_fd, int error_fd,
                                      char* const argv[], char* const envp[]) {
    const int slave = take_terminal(slave_name);
    if (slave < 0)
        _exit(126);
    dup2(slave, STDIN_FILENO);
    dup2(output_fd >= 0 ? output_fd : slave, STDOUT_FILENO);
    dup2(error_fd, STDERR_FILENO);
    if (slave > STDERR_FILENO)
        close(slave);
    execve(argv[0], argv, envp);
    _exit(127);
}

void close_on_exec(int fd) {
    fcntl(fd, F_SETFD, FD_CLOEXEC);
}

}  // namespace

std::string PtyChild::open_terminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        if (master_ >= 0)
            close(master_);
        throw std::runtime_error("no pseudo-terminal");
    }
    const std::string slave_name = ptsname(master_);
    slave_ = open(slave_name.c_str(), O_RDWR | O_NOCTTY);
    close_on_exec(master_);
    close_on_exec(slave_);
    const winsize size{25, 80, 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
    tcgetattr(slave_, &modes_at_start_);
    return slave_name;
}

PtyChild::PtyChild(void (*program)(), Placement placement, void (*prepare)()) {
    const std::string slave_name = open_terminal();
    int report[2];
    if (pipe(report) != 0) {
        close(master_);
        close(slave_);
        throw std::runtime_error("no pipe");
    }
    const pid_t test = getpid();
    child_ = fork();
    if (child_ == 0) {
        bind_to_test(test);
        close(report[0]);
        close(master_);
        close(slave_);
        run_child(slave_name.c_str(), report[1], program, placement, prepare);
    }
    close(report[1]);
    program_pid_ = child_;
    if (placement == Placement::foreground_job &&
        read(report[0], &program_pid_, sizeof program_pid_) != sizeof program_pid_) {
        program_pid_ = 0;
    }
    close(report[0]);
}

PtyChild::PtyChild(const PtyCommand& command) {
    std::vector<char*> argv = null_terminated(command.arguments);
    std::vector<char*> envp;
    if (command.environment)
        envp = null_terminated(*command.environment);
    const std::string slave_name = open_terminal();
    int output[2] = {-1, -1};
    int error[2];
    if ((!command.output_on_terminal && pipe2(output, O_CLOEXEC) != 0) ||
        pipe2(error, O_CLOEXEC) != 0) {
        for (int fd : {master_, slave_, output[0], output[1]}) close(fd);
        throw std::runtime_error("no pipe");
    }
    const pid_t test = getpid();
    child_ = fork();
    if (child_ == 0) {
        bind_to_test(test);
        execute_on_terminal(slave_name.c_str(), output[1], error[1], argv.data(),
                            command.environment ? envp.data() : environ);
    }
    program_pid_ = child_;
    output_pipe_ = output[0];
    error_pipe_ = error[0];
    if (output[1] >= 0)
        close(output[1]);
    close(error[1]);
}

PtyChild::~PtyChild() {
    if (!ended_)
        end_child();
    for (int fd : {master_, slave_, output_pipe_, error_pipe_}) {
        if (fd >= 0)
            close(fd);
    }
}

void PtyChild::end_child() {
    // A job has a process group of its own, apart from its parent's.
    if (program_pid_ > 0 && program_pid_ != child_)
        kill(-program_pid_, SIGKILL);
    kill_group_and_reap(child_);
    ended_ = true;
}

void PtyChild::read_available(int wait_milliseconds) {
    struct Source {
        int* fd;
        std::string* sink;
    };
    const Source sources[] = {
        {&master_, &output_}, {&output_pipe_, &standard_output_}, {&error_pipe_, &standard_error_}};
    for (;;) {
        // poll skips the closed ones (-1), and with none only waits.
        pollfd readable[3];
        for (int i = 0; i < 3; ++i) readable[i] = {*sources[i].fd, POLLIN, 0};
        if (poll(readable, 3, wait_milliseconds) <= 0)
            return;
        for (int i = 0; i < 3; ++i) {
            if (readable[i].fd < 0 || readable[i].revents == 0)
                continue;
            char bytes[4096];
            const ssize_t count = read(readable[i].fd, bytes, sizeof bytes);
            if (count > 0) {
                sources[i].sink->append(bytes, static_cast<std::size_t>(count));
            } else if (sources[i].fd == &master_) {
                return;
            } else {
                close(*sources[i].fd);  // the pipe's writers are gone
                *sources[i].fd = -1;
            }
        }
        wait_milliseconds = 0;
    }
}

void PtyChild::drain_pipes() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    read_available(50);
    while ((output_pipe_ >= 0 || error_pipe_ >= 0) && std::chrono::steady_clock::now() < deadline)
        read_available(20);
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
    if (ended_)
        return exit_status_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!has_ended(child_)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            end_child();
            return std::nullopt;
        }
        read_available(20);
    }
    rusage usage{};
    exit_status_ = shell_status(kill_group_and_reap(child_, &usage));
    ended_ = true;
    drain_pipes();
    cpu_time_ = std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    return exit_status_;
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
    const auto after = [&](std::size_t last_set, std::string_view reset) {
        const std::size_t last_reset = out.rfind(reset);
        return last_set == std::string::npos ||
               (last_reset != std::string::npos && last_set < last_reset);
    };
    const std::string enter = enter_alternate_screen("xterm-256color");
    const std::string leave = leave_alternate_screen("xterm-256color");
    const std::size_t left = out.rfind(leave);
    return after(out.rfind(enter), leave) && after(out.rfind("\x1b[?7l"), "\x1b[?7h") &&
           after(out.rfind("\x1b[?25l"), "\x1b[?25h") && after(last_colour_set(out), "\x1b[0m") &&
           left != std::string::npos && out.find('\x1b', left + leave.size()) == std::string::npos;
}

std::string carried_over(const std::string& out) {
    const std::string leave = leave_alternate_screen("xterm-256color");
    const std::size_t left = out.rfind(leave);
    std::string text = left == std::string::npos ? "" : out.substr(left + leave.size());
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
