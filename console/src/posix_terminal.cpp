// The real terminal: a Linux tty in raw mode, signals, the tone device. It only
// reports what happened (keys, signals, a new size) and does what the console
// asks; the console decides what to paint and how to end.
#include <fcntl.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/eventfd.h>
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

#include "charset.h"
#include "console.h"
#include "language.h"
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
// Sizes and the tone device are asked of standard output itself; the bytes go
// through `shared.output_fd`, which may be a non-blocking copy of it.
constexpr int terminal_fd = STDOUT_FILENO;

// Room for the bytes that put the terminal's modes back after a crash and leave
// the last screen's text: 25 rows of 80 characters of up to 4 bytes.
constexpr std::size_t restore_capacity = 9000;

// How long an ending waits for a stalled terminal (output held, a terminal that
// stops reading) to take its last bytes before it ends without them.
constexpr long ending_grace_milliseconds = 500;
// A wait for room to write wakes this often to see whether to give up.
constexpr int write_wait_slice_milliseconds = 100;

// Room for the handler of a fatal signal when the stack itself has overflowed.
constexpr std::size_t alternate_stack_size = 64 * 1024;

// Signals whose default action ends the process: the console ends through its
// own path with status 128 + n, the terminal put back. Signals that stand for a
// fault in the program (and SIGQUIT, which asks for a core dump) are fatal
// instead: restored in an emergency, then ended by the signal itself.
constexpr int asynchronous_ending_signals[] = {
    SIGTERM, SIGHUP,  SIGUSR1, SIGUSR2,   SIGALRM, SIGVTALRM,
    SIGPROF, SIGXCPU, SIGXFSZ, SIGSTKFLT, SIGPWR,  SIGIO,
};
constexpr int fatal_signals[] = {SIGSEGV, SIGBUS,  SIGFPE, SIGILL,
                                 SIGABRT, SIGTRAP, SIGSYS, SIGQUIT};

// Everything the signal handlers touch. It is set up before any handler is
// installed and afterwards only read, or changed through lock-free atomics.
struct SignalShared {
    int wake_fd = -1;  // an eventfd: one descriptor, even when few are left
    int output_fd = STDOUT_FILENO;
    termios saved{};
    bool have_saved = false;
    termios raw{};
    timespec clock_base{};  // the monotonic clock at the start, for `milliseconds_now`
    std::atomic<int> ending_signal{0};
    // Milliseconds since `clock_base` after which a write stuck on a stalled
    // terminal gives up; -1 until an ending signal has arrived.
    std::atomic<long> give_up_writing_at{-1};
    std::atomic<bool> suspend_requested{false};
    std::atomic<bool> continued{false};
    std::atomic<bool> resized{false};
    std::atomic<bool> restored{false};
    // The restore bytes the console gave last: a length of 0 while they change.
    char restore[restore_capacity]{};
    std::atomic<std::size_t> restore_length{0};
};

SignalShared shared;

alignas(16) char alternate_stack[alternate_stack_size];

// Milliseconds on the monotonic clock since the start. Async-signal-safe.
long milliseconds_now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - shared.clock_base.tv_sec) * 1000 +
           (now.tv_nsec - shared.clock_base.tv_nsec) / 1000000;
}

// Waits (in slices) until `fd` takes more bytes; false once the wait must be
// given up: past `deadline` (-1: none) or past the grace of an ending signal.
bool wait_for_room(int fd, long deadline) {
    const long ending_deadline = shared.give_up_writing_at.load();
    if (ending_deadline >= 0 && (deadline < 0 || ending_deadline < deadline))
        deadline = ending_deadline;
    int timeout = write_wait_slice_milliseconds;
    if (deadline >= 0) {
        const long left = deadline - milliseconds_now();
        if (left <= 0)
            return false;
        timeout = static_cast<int>(std::min<long>(left, timeout));
    }
    pollfd ready{fd, POLLOUT, 0};
    poll(&ready, 1, timeout);
    return true;
}

// Writes everything unless the terminal is gone (EIO after a hang-up and other
// errors end the write at once) or the wait for room is given up. True when
// every byte was written. Async-signal-safe.
bool write_all(int fd, const char* bytes, std::size_t size, long deadline = -1) {
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written > 0) {
            bytes += written;
            size -= static_cast<std::size_t>(written);
            continue;
        }
        if (written == 0 || (errno != EAGAIN && errno != EINTR))
            return false;
        if (!wait_for_room(fd, deadline))
            return false;
    }
    return true;
}

// TCSANOW: the modes are put back even while output is held and cannot drain.
void put_line_modes_back() noexcept {
    if (shared.have_saved)
        tcsetattr(input_fd, TCSANOW, &shared.saved);
}

// For the endings the console cannot run: the kept restore bytes, then the line
// modes as found. Only the first call acts. Async-signal-safe.
void restore_terminal_in_emergency() noexcept {
    if (shared.restored.exchange(true))
        return;
    write_all(shared.output_fd, shared.restore, shared.restore_length.load(),
              milliseconds_now() + ending_grace_milliseconds);
    put_line_modes_back();
}

bool apply_raw_mode() {
    return !shared.have_saved || tcsetattr(input_fd, TCSANOW, &shared.raw) == 0;
}

void wake_key_wait() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = write(shared.wake_fd, &one, sizeof one);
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
    long no_deadline = -1;
    shared.give_up_writing_at.compare_exchange_strong(
        no_deadline, milliseconds_now() + ending_grace_milliseconds);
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

// The real-time signals end the process by default too; the first few belong
// to the C library, which leaves them out of SIGRTMIN.
bool install_ending_handlers() {
    bool installed = true;
    for (int signal_number : asynchronous_ending_signals) {
        installed = installed && install_unless_ignored(signal_number, on_ending_signal);
    }
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
        installed = installed && install_unless_ignored(signal_number, on_ending_signal);
    }
    return installed;
}

// The fatal handlers run on a stack of their own, so that a stack overflow
// still puts the terminal back.
bool install_fatal_handlers() {
    stack_t stack{};
    stack.ss_sp = alternate_stack;
    stack.ss_size = sizeof alternate_stack;
    bool installed = sigaltstack(&stack, nullptr) == 0;
    for (int fatal : fatal_signals) {
        installed = installed &&
                    install_handler(fatal, on_fatal_signal, SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
    }
    return installed;
}

bool install_signal_handlers() {
    bool installed = install_unless_ignored(SIGINT, on_interrupt) && install_ending_handlers() &&
                     install_unless_ignored(SIGTSTP, on_suspend) &&
                     install_handler(SIGCONT, on_continue, 0) &&
                     install_handler(SIGWINCH, on_resize, 0) && install_fatal_handlers();
    // A closed output then fails a write instead of killing the process unrestored.
    installed = installed && install_handler(SIGPIPE, SIG_IGN, 0);
    std::set_terminate(on_terminate);
    return installed;
}

// A closed standard descriptor would be taken by the next file opened (the
// wake-up descriptor would become the keyboard); /dev/null stands in for it,
// so a closed standard input reads as the end of input.
bool open_standard_descriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free descriptor is taken: this one.
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened != fd)
            return false;
    }
    return true;
}

bool open_wake_descriptor() {
    shared.wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return shared.wake_fd >= 0;
}

// A terminal is written through a non-blocking descriptor of its own, so that a
// write to a terminal whose output is held can be given up; the shell's shared
// descriptor keeps its blocking mode. Without one (no descriptor left, no device
// name) writes block as before.
void open_output_descriptor() {
    if (isatty(terminal_fd) != 1)
        return;
    const char* name = ttyname(terminal_fd);
    if (name == nullptr)
        return;
    const int fd = open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0)
        shared.output_fd = fd;
}

// Modes that are plainly not a cooked terminal (neither canonical nor echoing)
// were left by another program, e.g. a second copy on the same terminal: the
// end brings a usable cooked terminal back instead of them.
bool plainly_not_cooked(const termios& modes) {
    return (modes.c_lflag & (ICANON | ECHO)) == 0;
}

// A cooked terminal as a sane one is set up: line editing, echo, signals, CR
// read as a line end, NL written as CR NL, the usual control characters. The
// speed, character size and other hardware settings are kept.
termios sane_cooked_modes(termios modes) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | INLCR | IGNCR | IUCLC | IXANY | IXOFF);
    modes.c_iflag |= BRKINT | ICRNL | IXON | IMAXBEL;
    modes.c_oflag &= ~static_cast<tcflag_t>(OLCUC | OCRNL | ONOCR | ONLRET | OFILL | OFDEL | NLDLY |
                                            CRDLY | TABDLY | BSDLY | VTDLY | FFDLY);
    modes.c_oflag |= OPOST | ONLCR;
    modes.c_cflag |= CREAD;
    modes.c_lflag &=
        ~static_cast<tcflag_t>(ECHONL | NOFLSH | XCASE | TOSTOP | ECHOPRT | FLUSHO | EXTPROC);
    modes.c_lflag |= ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN | ECHOCTL | ECHOKE;
    const struct {
        int index;
        cc_t value;
    } characters[] = {
        {VINTR, 0x03},  {VQUIT, 0x1c}, {VERASE, 0x7f},   {VKILL, 0x15},    {VEOF, 0x04},
        {VTIME, 0},     {VMIN, 1},     {VSWTC, 0},       {VSTART, 0x11},   {VSTOP, 0x13},
        {VSUSP, 0x1a},  {VEOL, 0},     {VREPRINT, 0x12}, {VDISCARD, 0x0f}, {VWERASE, 0x17},
        {VLNEXT, 0x16}, {VEOL2, 0},
    };
    for (const auto& character : characters) modes.c_cc[character.index] = character.value;
    return modes;
}

// Keys one at a time, unechoed, CR left as it is, all eight bits of every byte
// (no stripping, no parity), no flow control. Ctrl+C raises SIGINT even where
// signals were off, and Ctrl+Z still suspends; Ctrl+\ must not dump core, so it
// is disabled. NOFLSH keeps a Ctrl+C from discarding screen output already
// queued. Output processing is left as found.
termios raw_modes(termios modes) {
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    modes.c_lflag |= ISIG | NOFLSH;
    modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | INPCK |
                                            PARMRK | IUCLC);
    modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    modes.c_cflag |= CS8;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    modes.c_cc[VINTR] = 0x03;
    modes.c_cc[VQUIT] = _POSIX_VDISABLE;
    return modes;
}

// Standard input that is not a terminal is left as it is.
bool enter_raw_mode() {
    if (!isatty(input_fd))
        return true;
    termios found{};
    if (tcgetattr(input_fd, &found) != 0)
        return false;
    shared.saved = plainly_not_cooked(found) ? sane_cooked_modes(found) : found;
    shared.raw = raw_modes(found);
    shared.have_saved = true;
    return apply_raw_mode();
}

// The output terminal's size; 0 by 0 when it is not a terminal or does not say.
TerminalSize terminal_size() {
    winsize size{};
    if (ioctl(terminal_fd, TIOCGWINSZ, &size) != 0)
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

void drain_wake_descriptor() {
    std::uint64_t count = 0;
    while (read(shared.wake_fd, &count, sizeof count) > 0) {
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
          console_tone_(ioctl(terminal_fd, KDMKTONE, 0UL) == 0) {}

    TerminalCapabilities capabilities() override { return capabilities_; }

    bool write_output(std::string_view bytes) override {
        std::lock_guard lock(output_mutex_);
        if (charset_) {
            const std::string converted = charset_->to_terminal(bytes);
            return write_all(shared.output_fd, converted.data(), converted.size());
        }
        return write_all(shared.output_fd, bytes.data(), bytes.size());
    }

    void keep_restore_bytes(std::string_view utf8) override {
        const std::string converted = charset_ ? charset_->to_terminal(utf8) : std::string();
        const std::string_view bytes = charset_ ? std::string_view(converted) : utf8;
        const std::size_t length = std::min(bytes.size(), restore_capacity);
        shared.restore_length.store(0);
        std::memcpy(shared.restore, bytes.data(), length);
        shared.restore_length.store(length);
    }

    InputStatus read_input(std::string& out, std::optional<Duration> timeout) override {
        if (events_pending())
            return InputStatus::woken;
        pollfd waits[2] = {{input_fd, POLLIN, 0}, {shared.wake_fd, POLLIN, 0}};
        const int ready = poll(waits, 2, poll_timeout_milliseconds(timeout));
        if (ready < 0 && errno != EINTR)
            return InputStatus::end_of_input;
        if (ready == 0)
            return InputStatus::timeout;
        if (ready < 0 || waits[1].revents != 0) {
            drain_wake_descriptor();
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
            pollfd wake{shared.wake_fd, POLLIN, 0};
            if (poll(&wake, 1, poll_timeout_milliseconds(t - now)) > 0)
                drain_wake_descriptor();
        }
        return !events_pending();
    }

    void sound_tone() override {
        if (capabilities_.plain_text)
            return;  // a bell would land in the text
        if (console_tone_) {
            ioctl(terminal_fd, KDMKTONE, (tone_milliseconds << 16) | tone_divisor);
        } else {
            write_output("\a");
        }
    }

    void silence_tone() override {
        if (console_tone_)
            ioctl(terminal_fd, KDMKTONE, 0UL);
    }

    TerminalEvents take_events() override {
        TerminalEvents events;
        events.ending_signal = shared.ending_signal.exchange(0);
        events.suspend_requested = shared.suspend_requested.exchange(false);
        const bool continued = shared.continued.exchange(false);
        // A hung-up terminal (EIO) ends the program through its end of input.
        if (continued && !apply_raw_mode() && errno != EIO)
            fail(translated("не удается снова установить режимы терминала после остановки"));
        const bool resized = shared.resized.exchange(false);
        // Either may have left other contents (and after a stop, another size).
        events.contents_lost = continued || resized;
        if (continued || resized || !size_reported_) {
            events.size = terminal_size();
            size_reported_ = true;
        }
        events.failed = !failure_.empty();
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
            // Restore bytes still kept did not all get out (a stalled terminal
            // at an ending signal): one more try, given up at once if it stalls.
            write_all(shared.output_fd, shared.restore, shared.restore_length.load(),
                      milliseconds_now());
            put_line_modes_back();
        }
        if (!failure_.empty()) {
            std::fprintf(stderr, "%s: %.*s\n", program_invocation_short_name,
                         static_cast<int>(failure_.size()), failure_.data());
            _exit(1);
        }
        _exit(status);
    }

  private:
    // A failure during the run is reported to the console, which ends the
    // process; the message follows once the terminal is back as it was.
    void fail(std::string_view what) { failure_ = what; }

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
    std::string_view failure_;
};

// Before anything is changed: the terminal is left untouched.
[[noreturn]] void fail_at_start(std::string_view what) {
    const int error = errno;
    std::fprintf(stderr, "%s: %.*s: %s\n", program_invocation_short_name,
                 static_cast<int>(what.size()), what.data(), std::strerror(error));
    std::exit(1);
}

// Output that is no terminal gets the screens as plain text; a terminal that
// cannot show the screen is told so before anything is sent to it. NO_COLOR
// (set and not empty) asks for no colours.
TerminalCapabilities describe_or_stop() {
    TerminalCapabilities capabilities;
    if (!isatty(terminal_fd)) {
        capabilities.plain_text = true;
        if (isatty(input_fd)) {
            const std::string_view message = translated(
                "стандартный вывод - не терминал: экраны идут в него простым текстом; "
                "наберите каждый ответ и нажмите Enter");
            std::fprintf(stderr, "%s: %.*s\n", program_invocation_short_name,
                         static_cast<int>(message.size()), message.data());
        }
        return capabilities;
    }
    std::string problem;
    const std::optional<TerminalCapabilities> described = describe_terminal(terminal_fd, problem);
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
    if (!open_standard_descriptors())
        std::_Exit(1);  // with no standard error to say so
    std::setlocale(LC_CTYPE, "");
    const TerminalCapabilities capabilities = describe_or_stop();
    clock_gettime(CLOCK_MONOTONIC, &shared.clock_base);
    if (!open_wake_descriptor())
        fail_at_start(translated("не удается создать дескриптор пробуждения"));
    open_output_descriptor();
    if (!install_signal_handlers())
        fail_at_start(translated("не удается установить обработчики сигналов"));
    // Without a screen to see, the terminal's own line editing and echo serve.
    if (!capabilities.plain_text && !enter_raw_mode())
        fail_at_start(translated("не удается установить режимы терминала"));
    // Never destroyed: the process ends with _exit while the tone thread may
    // still hold a reference to it.
    static PosixTerminal* const terminal =
        new PosixTerminal(capabilities, LocaleCharset::from_locale());
    start_console(*terminal);
    program();
    end_program();
}

}  // namespace console
