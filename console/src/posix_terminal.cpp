#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "console.h"
#include "real_terminal.h"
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

// How often a pause on the program's thread looks for signals to act on.
constexpr Duration signal_check_interval = std::chrono::milliseconds(50);

constexpr int input_fd = STDIN_FILENO;
constexpr int output_fd = STDOUT_FILENO;

// Everything the signal handlers touch. It is set up before any handler is
// installed and afterwards only read, or changed through lock-free atomics.
struct SignalShared {
    int wake_read = -1;
    int wake_write = -1;
    termios saved{};
    bool have_saved = false;
    termios raw{};
    std::atomic<int> ending_signal{0};
    std::atomic<bool> suspend_requested{false};
    std::atomic<bool> continued{false};
    std::atomic<bool> resized{false};
    std::atomic<bool> restored{false};
    std::atomic<bool> restore_bytes_needed{false};
};

SignalShared shared;

// Whether a write that cannot go on should be given up: a SIGTERM or SIGHUP
// waits to end the process, which must not stay stuck behind a stalled terminal.
enum class OnEndingSignal { keep_writing, give_up };

// Writes everything unless the terminal is gone (EIO after a hang-up and other
// errors end the write at once). Async-signal-safe.
void write_all(int fd, const char* bytes, std::size_t size,
               OnEndingSignal on_ending = OnEndingSignal::keep_writing) {
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written > 0) {
            bytes += written;
            size -= static_cast<std::size_t>(written);
            continue;
        }
        if (written == 0 || (errno != EAGAIN && errno != EINTR))
            return;
        if (on_ending == OnEndingSignal::give_up && shared.ending_signal.load() != 0)
            return;
        if (errno == EAGAIN) {
            pollfd ready{fd, POLLOUT, 0};
            poll(&ready, 1, 100);
        }
    }
}

// Colours reset, cursor shown, autowrap on, the modes as found. Async-signal-safe.
void put_terminal_back() noexcept {
    if (shared.restore_bytes_needed.load()) {
        write_all(output_fd, restore_bytes, sizeof restore_bytes - 1);
    }
    if (shared.have_saved)
        tcsetattr(input_fd, TCSANOW, &shared.saved);
}

// Puts the terminal back as it was found for good; only the first call acts, so
// every way out (normal end, fatal signal, terminate) may call it.
// Async-signal-safe.
void restore_terminal() noexcept {
    if (shared.restored.exchange(true))
        return;
    put_terminal_back();
}

void apply_raw_mode() {
    if (shared.have_saved)
        tcsetattr(input_fd, TCSANOW, &shared.raw);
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

// Ctrl+Z: the program's thread puts the terminal back before it stops.
extern "C" void on_suspend(int) {
    const int saved_errno = errno;
    shared.suspend_requested.store(true);
    wake_key_wait();
    errno = saved_errno;
}

// After any stop (our own or a SIGSTOP from outside) the terminal may have been
// given other modes and other contents.
extern "C" void on_continue(int) {
    const int saved_errno = errno;
    shared.continued.store(true);
    wake_key_wait();
    errno = saved_errno;
}

extern "C" void on_resize(int) {
    const int saved_errno = errno;
    shared.resized.store(true);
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

// A signal the parent set to be ignored (nohup, a background job of a shell
// without job control) stays ignored.
void install_unless_ignored(int signal_number, void (*handler)(int)) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
        return;
    install_handler(signal_number, handler, 0);
}

void install_signal_handlers() {
    install_unless_ignored(SIGINT, on_interrupt);
    install_unless_ignored(SIGTERM, on_ending_signal);
    install_unless_ignored(SIGHUP, on_ending_signal);
    install_unless_ignored(SIGTSTP, on_suspend);
    install_handler(SIGCONT, on_continue, 0);
    install_handler(SIGWINCH, on_resize, 0);
    for (int fatal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT, SIGTRAP, SIGSYS}) {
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
    termios raw = shared.saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_lflag |= NOFLSH;
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    shared.raw = raw;
    shared.have_saved = true;
    apply_raw_mode();
}

// Stops the process as Ctrl+Z would have without our handler, and returns once
// it is continued.
void stop_process() {
    install_handler(SIGTSTP, SIG_DFL, 0);
    raise(SIGTSTP);
    install_handler(SIGTSTP, on_suspend, 0);
}

// The output terminal's size; 0 by 0 when it is not a terminal or does not say.
winsize terminal_size() {
    winsize size{};
    if (ioctl(output_fd, TIOCGWINSZ, &size) != 0)
        return winsize{};
    return size;
}

void tell_renderer_the_size() {
    const winsize size = terminal_size();
    state().renderer.set_terminal_size(size.ws_col, size.ws_row);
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
        : program_thread_(std::this_thread::get_id()),
          input_is_tty_(isatty(input_fd) == 1),
          // Only a Linux virtual console that lets this process sound its tone.
          console_tone_(ioctl(output_fd, KDMKTONE, 0UL) == 0) {}

    void write_output(std::string_view bytes) override {
        std::lock_guard lock(output_mutex_);
        note_terminal_modes(bytes);
        write_all(output_fd, bytes.data(), bytes.size(), OnEndingSignal::give_up);
    }

    InputStatus read_input(std::string& out, std::optional<Duration> timeout) override {
        end_if_signalled();
        // A suspension, continuation or resize is acted on by the flush that
        // follows every wake; it is never taken for a key.
        if (screen_signal_pending())
            return InputStatus::woken;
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
        return input_ended();  // POLLHUP, POLLERR, POLLNVAL
    }

    void discard_input() override {
        if (input_is_tty_)
            tcflush(input_fd, TCIFLUSH);
    }

    Time now() override { return monotonic_now(); }

    // The program's thread sleeps in slices and acts on signals between them (a
    // signal may well be taken by the tone thread and not interrupt this sleep).
    void sleep_until(Time t) override {
        if (!on_program_thread()) {
            sleep_without_interruption(t);
            return;
        }
        for (Time now = monotonic_now(); now < t; now = monotonic_now()) {
            sleep_without_interruption(std::min(t, now + signal_check_interval));
            act_on_signals();
        }
    }

    void before_paint() override { act_on_signals(); }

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
        return input_ended();  // end of file, or EIO from a hung-up terminal
    }

    // A hang-up usually comes with its SIGHUP, which then gives the exit status.
    static InputStatus input_ended() {
        end_if_signalled();
        return InputStatus::end_of_input;
    }

    static bool screen_signal_pending() {
        return shared.suspend_requested.load() || shared.continued.load() || shared.resized.load();
    }

    static void sleep_without_interruption(Time t) {
        const auto seconds = std::chrono::floor<std::chrono::seconds>(t);
        timespec until{};
        until.tv_sec = static_cast<time_t>(seconds.count());
        until.tv_nsec = static_cast<long>((t - seconds).count());
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
    }

    bool on_program_thread() const { return std::this_thread::get_id() == program_thread_; }

    // SIGTERM and SIGHUP end the program at its next key wait, pause or flush,
    // the terminal restored. The signal is taken first, so the end, which pauses
    // for its tones and flushes, does not start over.
    static void end_if_signalled() {
        const int signal_number = shared.ending_signal.exchange(0);
        if (signal_number != 0)
            end_process(128 + signal_number);
    }

    // On the program's thread, where the model and the renderer agree: ends,
    // suspends, or has the next paint redo the whole terminal.
    void act_on_signals() {
        if (!on_program_thread())
            return;
        end_if_signalled();
        if (shared.suspend_requested.exchange(false))
            suspend();
        if (shared.continued.exchange(false)) {
            apply_raw_mode();
            state().renderer.repaint_all();
        }
        if (shared.resized.exchange(false)) {
            tell_renderer_the_size();
            state().renderer.repaint_all();
        }
    }

    // Leaves the terminal as an ending would, stops, and on being continued takes
    // the terminal again; the next paint brings the whole screen back.
    void suspend() {
        ConsoleState& s = state();
        std::string bytes;
        s.renderer.finish(s, bytes);
        write_output(bytes);
        put_terminal_back();
        stop_process();
        apply_raw_mode();
        shared.continued.store(false);
        tell_renderer_the_size();  // the window may have changed meanwhile
        s.renderer.repaint_all();
    }

    const std::thread::id program_thread_;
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
    tell_renderer_the_size();
    program();
    end_program();
}

}  // namespace console
