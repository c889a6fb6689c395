#include "platform/posix/posix_signals.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/posix/posix_line_modes.h"
#include "platform/posix/posix_output.h"

namespace console {

namespace {

// Room for the bytes that put the terminal's modes back after a crash and leave
// the last screen's text: 25 rows of 80 characters of up to 4 bytes.
constexpr std::size_t restore_capacity = 9000;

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
struct SignalFlags {
    int wake_fd = -1;  // an eventfd: one descriptor, even when few are left
    std::atomic<int> ending_signal{0};
    std::atomic<bool> interrupted{false};
    std::atomic<bool> suspend_requested{false};
    std::atomic<bool> continued{false};
    std::atomic<bool> resized{false};
    std::atomic<bool> restored{false};
    // The restore bytes given last: a length of 0 while they change.
    char restore[restore_capacity]{};
    std::atomic<std::size_t> restore_length{0};
};

SignalFlags flags;

alignas(16) char alternate_stack[alternate_stack_size];

// Set once before the handlers are installed.
bool suspend_allowed = true;

// For the endings the console cannot run: the kept restore bytes, then the line
// modes as found. Only the first call acts. Async-signal-safe.
void restore_terminal_in_emergency() noexcept {
    if (flags.restored.exchange(true))
        return;
    write_all(flags.restore, flags.restore_length.load(),
              milliseconds_now() + ending_grace_milliseconds);
    put_line_modes_back();
}

void wake_key_wait() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = write(flags.wake_fd, &one, sizeof one);
}

// What a handler does: sets its flag and wakes the key wait, errno kept.
void set_flag_and_wake(std::atomic<bool>& flag) {
    const int saved_errno = errno;
    flag.store(true);
    wake_key_wait();
    errno = saved_errno;
}

extern "C" void on_interrupt(int) {
    set_flag_and_wake(flags.interrupted);
}

extern "C" void on_ending_signal(int signal_number) {
    const int saved_errno = errno;
    flags.ending_signal.store(signal_number);
    give_up_writing_soon();
    wake_key_wait();
    errno = saved_errno;
}

// Ctrl+Z: the program's thread puts the terminal back before it stops.
extern "C" void on_suspend(int) {
    set_flag_and_wake(flags.suspend_requested);
}

// After any stop (our own or a SIGSTOP from outside) the terminal may have been
// given other modes and other contents.
extern "C" void on_continue(int) {
    set_flag_and_wake(flags.continued);
}

extern "C" void on_resize(int) {
    set_flag_and_wake(flags.resized);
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

bool install_handler(int signal_number, void (*handler)(int), int flags_of_action) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags_of_action;
    return sigaction(signal_number, &action, nullptr) == 0;
}

bool ignored_at_start(int signal_number) {
    struct sigaction current {};
    return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// A signal the parent set to be ignored (nohup, a background job of a shell
// without job control) stays ignored. The handler is set and the one found
// read in one call (a start sets dozens); the signals are blocked meanwhile
// (`with_signals_blocked`), and putting SIG_IGN back discards one that came.
bool install_unless_ignored(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    struct sigaction found {};
    if (sigaction(signal_number, &action, &found) != 0)
        return ignored_at_start(signal_number);  // one kept by a debugger reads as ignored
    return found.sa_handler != SIG_IGN || sigaction(signal_number, &found, nullptr) == 0;
}

// Runs `install` with every signal blocked, then lets them all through.
bool with_signals_blocked(bool (*install)()) {
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    const bool blocked = sigprocmask(SIG_SETMASK, &all, nullptr) == 0;
    const bool installed = blocked && install();
    return sigprocmask(SIG_SETMASK, &none, nullptr) == 0 && installed;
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

// A parent's blocked signals would keep Ctrl+Z, a resize and the ending signals
// from ever arriving: every one is let through. The terminal's own stops for a
// background job are what the shell expects, whatever the parent chose.
bool take_default_signal_state() {
    sigset_t none;
    sigemptyset(&none);
    return sigprocmask(SIG_SETMASK, &none, nullptr) == 0 && install_handler(SIGTTOU, SIG_DFL, 0) &&
           install_handler(SIGTTIN, SIG_DFL, 0);
}

// A closed output fails a write instead of killing the process unrestored.
bool install_handlers() {
    return install_unless_ignored(SIGINT, on_interrupt) && install_ending_handlers() &&
           install_unless_ignored(SIGTSTP, on_suspend) &&
           install_handler(SIGCONT, on_continue, 0) && install_handler(SIGWINCH, on_resize, 0) &&
           install_fatal_handlers() && install_handler(SIGPIPE, SIG_IGN, 0);
}

}  // namespace

bool open_wake_descriptor() {
    flags.wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return flags.wake_fd >= 0;
}

bool install_signal_handlers() {
    // A parent that ignores SIGTSTP does not want the program stopped: Ctrl+Z
    // then does nothing, as it would on a cooked terminal.
    suspend_allowed = !ignored_at_start(SIGTSTP);
    const bool installed = take_default_signal_state() && with_signals_blocked(install_handlers);
    std::set_terminate(on_terminate);
    return installed;
}

int wake_descriptor() {
    return flags.wake_fd;
}

void drain_wake_descriptor() {
    std::uint64_t count = 0;
    while (read(flags.wake_fd, &count, sizeof count) > 0) {
    }
}

bool events_pending() {
    return flags.ending_signal.load() != 0 || flags.suspend_requested.load() ||
           flags.continued.load() || flags.resized.load();
}

int take_ending_signal() {
    return flags.ending_signal.exchange(0);
}

bool take_suspend_request() {
    return flags.suspend_requested.exchange(false);
}

bool take_continued() {
    return flags.continued.exchange(false);
}

bool take_resized() {
    return flags.resized.exchange(false);
}

bool take_interrupt() {
    return flags.interrupted.exchange(false);
}

void stop_as_ctrl_z() {
    if (!suspend_allowed || !install_handler(SIGTSTP, SIG_DFL, 0))
        return;
    raise(SIGTSTP);
    install_handler(SIGTSTP, on_suspend, 0);
}

void keep_emergency_restore(std::string_view bytes) {
    const std::size_t length = std::min(bytes.size(), restore_capacity);
    flags.restore_length.store(0);
    std::memcpy(flags.restore, bytes.data(), length);
    flags.restore_length.store(length);
}

void restore_at_exit() {
    flags.restored.store(true);
    write_all(flags.restore, flags.restore_length.load(), milliseconds_now());
}

}  // namespace console
