#include "posix_terminal.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <exception>
#include <mutex>

#include "console.h"
#include "state.h"

namespace console {

namespace {

// What finish() would have sent, for the ways out that bypass it.
constexpr char restore_bytes[] = "\x1b[0m\x1b[?25h\x1b[?7h";
constexpr std::string_view autowrap_off = "\x1b[?7l";
constexpr std::string_view autowrap_on = "\x1b[?7h";

// The console tone: 1193182 / 1492 Hz for 247 ms.
constexpr unsigned long tone_divisor = 1492;
constexpr unsigned long tone_milliseconds = 247;

constexpr int input_fd = STDIN_FILENO;
constexpr int output_fd = STDOUT_FILENO;

// Everything the signal handlers touch. It is set up before any handler is
// installed and afterwards only read, or changed through lock-free atomics.
struct SignalShared {
    int wake_read = -1;
    int wake_write = -1;
    termios saved{};
    bool have_saved = false;
    std::atomic<int> ending_signal{0};
    std::atomic<bool> restored{false};
    std::atomic<bool> restore_bytes_needed{false};
};

SignalShared shared;

// Writes everything unless the terminal is gone. Async-signal-safe.
void write_all(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written > 0) {
            bytes += written;
            size -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EAGAIN) {
            pollfd ready{fd, POLLOUT, 0};
            poll(&ready, 1, 100);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else {
            return;
        }
    }
}

// Puts the terminal back as it was found; only the first call acts, so every
// way out (normal end, fatal signal, terminate) may call it. Async-signal-safe.
void restore_terminal() noexcept {
    if (shared.restored.exchange(true))
        return;
    if (shared.restore_bytes_needed.load()) {
        write_all(output_fd, restore_bytes, sizeof restore_bytes - 1);
    }
    if (shared.have_saved)
        tcsetattr(input_fd, TCSANOW, &shared.saved);
}

void wake_key_wait() {
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = write(shared.wake_write, &byte, 1);
}

extern "C" void on_interrupt(int) {
    const int saved_errno = errno;
    request_stop();
    wake_key_wait();
    errno = saved_errno;
}

extern "C" void on_ending_signal(int signal_number) {
    const int saved_errno = errno;
    shared.ending_signal.store(signal_number);
    wake_key_wait();
    errno = saved_errno;
}

// The handler was installed to run once; re-raising ends the process with the
// signal's own default action (a core dump where that is the default).
extern "C" void on_fatal_signal(int signal_number) {
    restore_terminal();
    raise(signal_number);
}

void on_terminate() {
    restore_terminal();
    std::abort();
}

void install_handler(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal_number, &action, nullptr);
}

void install_signal_handlers() {
    install_handler(SIGINT, on_interrupt, 0);
    install_handler(SIGTERM, on_ending_signal, 0);
    install_handler(SIGHUP, on_ending_signal, 0);
    for (int fatal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
        install_handler(fatal, on_fatal_signal, SA_RESETHAND | SA_NODEFER);
    }
    // A closed output then fails a write instead of killing the process unrestored.
    install_handler(SIGPIPE, SIG_IGN, 0);
    std::set_terminate(on_terminate);
}

void open_wake_pipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    shared.wake_read = ends[0];
    shared.wake_write = ends[1];
}

// Keys one at a time, unechoed, CR left as it is. Ctrl+C still raises SIGINT,
// and Ctrl+Z still suspends; Ctrl+\ must not dump core, so it is disabled.
// NOFLSH keeps a Ctrl+C from discarding screen output already queued.
void enter_raw_mode() {
    if (!isatty(input_fd) || tcgetattr(input_fd, &shared.saved) != 0)
        return;
    shared.have_saved = true;
    termios raw = shared.saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_lflag |= NOFLSH;
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    tcsetattr(input_fd, TCSANOW, &raw);
}

Time monotonic_now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

int poll_timeout_milliseconds(std::optional<Duration> timeout) {
    if (!timeout)
        return -1;
    if (*timeout <= Duration::zero())
        return 0;
    // Rounded up: a wait that ends early would look like a timeout too soon.
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(*timeout).count();
    return milliseconds > 1000000000 ? 1000000000 : static_cast<int>(milliseconds);
}

void drain_wake_pipe() {
    char bytes[64];
    while (read(shared.wake_read, bytes, sizeof bytes) > 0) {
    }
}

class PosixTerminal : public Platform {
  public:
    PosixTerminal()
        : input_is_tty_(isatty(input_fd) == 1),
          // Only a Linux virtual console that lets this process sound its tone.
          console_tone_(ioctl(output_fd, KDMKTONE, 0UL) == 0) {}

    void write_output(std::string_view bytes) override {
        std::lock_guard lock(output_mutex_);
        note_terminal_modes(bytes);
        write_all(output_fd, bytes.data(), bytes.size());
    }

    InputStatus read_input(std::string& out, std::optional<Duration> timeout) override {
        end_if_signalled();
        pollfd waits[2] = {{input_fd, POLLIN, 0}, {shared.wake_read, POLLIN, 0}};
        const int ready = poll(waits, 2, poll_timeout_milliseconds(timeout));
        end_if_signalled();
        if (ready < 0 && errno != EINTR)
            return InputStatus::end_of_input;
        if (ready == 0)
            return InputStatus::timeout;
        if (ready < 0 || waits[1].revents != 0) {
            drain_wake_pipe();
            return InputStatus::woken;
        }
        if (waits[0].revents & POLLIN)
            return read_available(out);
        return InputStatus::end_of_input;  // POLLHUP, POLLERR, POLLNVAL
    }

    void discard_input() override {
        if (input_is_tty_)
            tcflush(input_fd, TCIFLUSH);
    }

    Time now() override { return monotonic_now(); }

    void sleep_until(Time t) override {
        const auto seconds = std::chrono::floor<std::chrono::seconds>(t);
        timespec until{};
        until.tv_sec = static_cast<time_t>(seconds.count());
        until.tv_nsec = static_cast<long>((t - seconds).count());
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
    }

    void sound_tone() override {
        if (console_tone_) {
            ioctl(output_fd, KDMKTONE, (tone_milliseconds << 16) | tone_divisor);
        } else {
            write_output("\a");
        }
    }

    void silence_tone() override {
        if (console_tone_)
            ioctl(output_fd, KDMKTONE, 0UL);
    }

    [[noreturn]] void exit_process(int status) override {
        {
            // Waits for a write under way, e.g. the tone player's bell.
            std::lock_guard lock(output_mutex_);
            restore_terminal();
        }
        _exit(status);
    }

  private:
    // Whether the terminal is left with autowrap off and so needs the restore
    // bytes if the process ends without the console's own finish.
    void note_terminal_modes(std::string_view bytes) {
        const std::size_t off = bytes.rfind(autowrap_off);
        const std::size_t on = bytes.rfind(autowrap_on);
        if (on != std::string_view::npos && (off == std::string_view::npos || on > off)) {
            shared.restore_bytes_needed.store(false);
        } else if (off != std::string_view::npos) {
            shared.restore_bytes_needed.store(true);
        }
    }

    InputStatus read_available(std::string& out) {
        char bytes[256];
        const ssize_t count = read(input_fd, bytes, sizeof bytes);
        if (count > 0) {
            out.append(bytes, static_cast<std::size_t>(count));
            return InputStatus::bytes;
        }
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            return InputStatus::woken;
        return InputStatus::end_of_input;  // end of file, or EIO from a hung-up terminal
    }

    // SIGTERM and SIGHUP end the program at its key wait, the terminal restored.
    void end_if_signalled() {
        const int signal_number = shared.ending_signal.load();
        if (signal_number != 0)
            end_process(128 + signal_number);
    }

    std::mutex output_mutex_;
    bool input_is_tty_;
    bool console_tone_;
};

}  // namespace

void run_on_real_terminal(void (*program)()) {
    open_wake_pipe();
    // The stop handler reaches the state record; it must exist before a signal can.
    static_cast<void>(state());
    install_signal_handlers();
    enter_raw_mode();
    // Never destroyed: the process ends with _exit while the tone thread may
    // still hold a reference to it.
    static PosixTerminal* const terminal = new PosixTerminal;
    start_console(*terminal);
    program();
    end_program();
}

}  // namespace console
