// The real terminal: a Linux tty in raw mode, signals, the tone device. It only
// reports what happened (keys, signals, a new size) and does what the console
// asks; the console decides what to paint and how to end.
#include <fcntl.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "charset.h"
#include "console.h"
#include "platform.h"
#include "real_terminal.h"
#include "startup.h"
#include "terminal_description.h"

namespace console {

namespace {

// The console tone: 1193182 / 1492 Hz for 247 ms.
constexpr unsigned long tone_divisor = 1492;
constexpr unsigned long tone_milliseconds = 247;

constexpr int input_fd = STDIN_FILENO;
constexpr int output_fd = STDOUT_FILENO;

// Room for the bytes that put the terminal's modes back after a crash and leave
// the last screen's text: 25 rows of 80 characters of up to 4 bytes.
constexpr std::size_t restore_capacity = 9000;

// Everything the signal handlers touch. It is set up before any handler is
// installed and afterwards only read, or changed through lock-free atomics.
struct SignalShared {
    int wake_read = -1;
    int wake_write = -1;
    termios saved{};
    bool have_saved = false;
    termios raw{};
    std::atomic<int> ending_signal{0};
    std::atomic<bool> ending_signal_arrived{false};  // stays set once one came
    std::atomic<bool> suspend_requested{false};
    std::atomic<bool> continued{false};
    std::atomic<bool> resized{false};
    std::atomic<bool> restored{false};
    // The restore bytes the console gave last: a length of 0 while they change.
    char restore[restore_capacity]{};
    std::atomic<std::size_t> restore_length{0};
};

SignalShared shared;

// Whether a write that cannot go on should be given up: a signal that ends the
// process must not stay stuck behind a stalled terminal.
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
        if (on_ending == OnEndingSignal::give_up && shared.ending_signal_arrived.load())
            return;
        if (errno == EAGAIN) {
            pollfd ready{fd, POLLOUT, 0};
            poll(&ready, 1, 100);
        }
    }
}

void put_line_modes_back() noexcept {
    if (shared.have_saved)
        tcsetattr(input_fd, TCSANOW, &shared.saved);
}

// For the endings the console cannot run: the kept restore bytes, then the line
// modes as found. Only the first call acts. Async-signal-safe.
void restore_terminal_in_emergency() noexcept {
    if (shared.restored.exchange(true))
        return;
    write_all(output_fd, shared.restore, shared.restore_length.load());
    put_line_modes_back();
}

bool apply_raw_mode() {
    return !shared.have_saved || tcsetattr(input_fd, TCSANOW, &shared.raw) == 0;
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
    shared.ending_signal_arrived.store(true);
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
    restore_terminal_in_emergency();
    raise(signal_number);
}

void on_terminate() {
    restore_terminal_in_emergency();
    std::abort();
}

bool install_handler(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    return sigaction(signal_number, &action, nullptr) == 0;
}

// A signal the parent set to be ignored (nohup, a background job of a shell
// without job control) stays ignored.
bool install_unless_ignored(int signal_number, void (*handler)(int)) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) != 0)
        return false;
    return current.sa_handler == SIG_IGN || install_handler(signal_number, handler, 0);
}

bool install_signal_handlers() {
    bool installed = install_unless_ignored(SIGINT, on_interrupt) &&
                     install_unless_ignored(SIGTERM, on_ending_signal) &&
                     install_unless_ignored(SIGHUP, on_ending_signal) &&
                     install_unless_ignored(SIGTSTP, on_suspend) &&
                     install_handler(SIGCONT, on_continue, 0) &&
                     install_handler(SIGWINCH, on_resize, 0);
    for (int fatal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT, SIGTRAP, SIGSYS}) {
        installed = installed && install_handler(fatal, on_fatal_signal, SA_RESETHAND | SA_NODEFER);
    }
    // A closed output then fails a write instead of killing the process unrestored.
    installed = installed && install_handler(SIGPIPE, SIG_IGN, 0);
    std::set_terminate(on_terminate);
    return installed;
}

bool open_wake_pipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    shared.wake_read = ends[0];
    shared.wake_write = ends[1];
    return true;
}

// Keys one at a time, unechoed, CR left as it is. Ctrl+C still raises SIGINT,
// and Ctrl+Z still suspends; Ctrl+\ must not dump core, so it is disabled.
// NOFLSH keeps a Ctrl+C from discarding screen output already queued.
// Standard input that is not a terminal is left as it is.
bool enter_raw_mode() {
    if (!isatty(input_fd))
        return true;
    if (tcgetattr(input_fd, &shared.saved) != 0)
        return false;
    termios raw = shared.saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_lflag |= NOFLSH;
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    shared.raw = raw;
    shared.have_saved = true;
    return apply_raw_mode();
}

// The output terminal's size; 0 by 0 when it is not a terminal or does not say.
TerminalSize terminal_size() {
    winsize size{};
    if (ioctl(output_fd, TIOCGWINSZ, &size) != 0)
        return {};
    return {size.ws_col, size.ws_row};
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

bool events_pending() {
    return shared.ending_signal.load() != 0 || shared.suspend_requested.load() ||
           shared.continued.load() || shared.resized.load();
}

void sleep_without_interruption(Time t) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(t);
    timespec until{};
    until.tv_sec = static_cast<time_t>(seconds.count());
    until.tv_nsec = static_cast<long>((t - seconds).count());
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

class PosixTerminal : public Platform {
  public:
    PosixTerminal(TerminalCapabilities capabilities, std::unique_ptr<LocaleCharset> charset)
        : capabilities_(capabilities),
          charset_(std::move(charset)),
          input_is_tty_(isatty(input_fd) == 1),
          // Only a Linux virtual console that lets this process sound its tone.
          console_tone_(ioctl(output_fd, KDMKTONE, 0UL) == 0) {}

    TerminalCapabilities capabilities() override { return capabilities_; }

    void write_output(std::string_view bytes) override {
        std::lock_guard lock(output_mutex_);
        if (charset_) {
            const std::string converted = charset_->to_terminal(bytes);
            write_all(output_fd, converted.data(), converted.size(), OnEndingSignal::give_up);
            return;
        }
        write_all(output_fd, bytes.data(), bytes.size(), OnEndingSignal::give_up);
    }

    void keep_restore_bytes(std::string_view bytes) override {
        const std::size_t length = std::min(bytes.size(), restore_capacity);
        shared.restore_length.store(0);
        std::memcpy(shared.restore, bytes.data(), length);
        shared.restore_length.store(length);
    }

    InputStatus read_input(std::string& out, std::optional<Duration> timeout) override {
        if (events_pending())
            return InputStatus::woken;
        pollfd waits[2] = {{input_fd, POLLIN, 0}, {shared.wake_read, POLLIN, 0}};
        const int ready = poll(waits, 2, poll_timeout_milliseconds(timeout));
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

    void sleep_until(Time t) override { sleep_without_interruption(t); }

    bool wait_until(Time t) override {
        for (Time now = monotonic_now(); now < t; now = monotonic_now()) {
            if (events_pending())
                return false;
            pollfd wake{shared.wake_read, POLLIN, 0};
            if (poll(&wake, 1, poll_timeout_milliseconds(t - now)) > 0)
                drain_wake_pipe();
        }
        return !events_pending();
    }

    void sound_tone() override {
        if (capabilities_.plain_text)
            return;  // a bell would land in the text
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

    TerminalEvents take_events() override {
        TerminalEvents events;
        events.ending_signal = shared.ending_signal.exchange(0);
        events.suspend_requested = shared.suspend_requested.exchange(false);
        const bool continued = shared.continued.exchange(false);
        // A hung-up terminal (EIO) ends the program through its end of input.
        if (continued && !apply_raw_mode() && errno != EIO)
            fail("cannot set the terminal's modes again after a stop");
        const bool resized = shared.resized.exchange(false);
        // Either may have left other contents (and after a stop, another size).
        events.contents_lost = continued || resized;
        if (continued || resized || !size_reported_) {
            events.size = terminal_size();
            size_reported_ = true;
        }
        events.failed = failure_ != nullptr;
        return events;
    }

    void suspend() override {
        put_line_modes_back();
        if (!install_handler(SIGTSTP, SIG_DFL, 0))
            return;
        raise(SIGTSTP);
        install_handler(SIGTSTP, on_suspend, 0);
        // SIGCONT has set `continued`: the next events take the modes again and
        // report the size.
    }

    [[noreturn]] void exit_process(int status) override {
        {
            // Waits for a write under way, e.g. the tone player's bell.
            std::lock_guard lock(output_mutex_);
            shared.restored.store(true);
            put_line_modes_back();
        }
        if (failure_) {
            std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, failure_);
            _exit(1);
        }
        _exit(status);
    }

  private:
    // A failure during the run is reported to the console, which ends the
    // process; the message follows once the terminal is back as it was.
    void fail(const char* what) { failure_ = what; }

    InputStatus read_available(std::string& out) {
        char bytes[256];
        const ssize_t count = read(input_fd, bytes, sizeof bytes);
        if (count > 0) {
            const std::string_view typed(bytes, static_cast<std::size_t>(count));
            out += charset_ ? charset_->from_terminal(typed) : std::string(typed);
            return InputStatus::bytes;
        }
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            return InputStatus::woken;
        return InputStatus::end_of_input;  // end of file, or EIO from a hung-up terminal
    }

    const TerminalCapabilities capabilities_;
    const std::unique_ptr<LocaleCharset> charset_;  // none for UTF-8
    std::mutex output_mutex_;
    bool input_is_tty_;
    bool console_tone_;
    bool size_reported_ = false;
    const char* failure_ = nullptr;
};

// Before anything is changed: the terminal is left untouched.
[[noreturn]] void fail_at_start(const char* what) {
    std::fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, what, std::strerror(errno));
    std::exit(1);
}

// Output that is no terminal gets the screens as plain text; a terminal that
// cannot show the screen is told so before anything is sent to it. NO_COLOR
// (set and not empty) asks for no colours.
TerminalCapabilities describe_or_stop() {
    TerminalCapabilities capabilities;
    if (!isatty(output_fd)) {
        capabilities.plain_text = true;
        if (isatty(input_fd)) {
            std::fprintf(stderr,
                         "%s: standard output is not a terminal: the screens go to it as plain "
                         "text; type each answer and press Enter\n",
                         program_invocation_short_name);
        }
        return capabilities;
    }
    std::string problem;
    const std::optional<TerminalCapabilities> described = describe_terminal(output_fd, problem);
    if (!described) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, problem.c_str());
        std::exit(1);
    }
    capabilities = *described;
    const char* no_color = std::getenv("NO_COLOR");
    if (no_color != nullptr && *no_color != '\0')
        capabilities.colours = 0;
    return capabilities;
}

}  // namespace

void run_on_real_terminal(void (*program)()) {
    std::setlocale(LC_CTYPE, "");
    const TerminalCapabilities capabilities = describe_or_stop();
    if (!open_wake_pipe())
        fail_at_start("cannot create the wake-up pipe");
    if (!install_signal_handlers())
        fail_at_start("cannot install the signal handlers");
    // Without a screen to see, the terminal's own line editing and echo serve.
    if (!capabilities.plain_text && !enter_raw_mode())
        fail_at_start("cannot set the terminal's modes");
    // Never destroyed: the process ends with _exit while the tone thread may
    // still hold a reference to it.
    static PosixTerminal* const terminal =
        new PosixTerminal(capabilities, LocaleCharset::from_locale());
    start_console(*terminal);
    program();
    end_program();
}

}  // namespace console
