// Hostile terminals and environments, on a pseudo-terminal: closed standard
// descriptors, tight memory, stack and descriptor limits, held output, every
// signal that ends a process, inherited terminal modes of every kind and the
// raw modes another copy left behind. Each ends in bounded time with the
// terminal's modes put back (read back on the terminal itself) and, where the
// terminal can still be written, the restore bytes received.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <console/console.h>
#include "harness/pty_child.h"

namespace {

using testing_support::ends_with_modes_restored;
using testing_support::expect_modes_equal;
using testing_support::Placement;
using testing_support::PtyChild;
using namespace std::chrono_literals;

// Sanitizers need address space, stack and descriptors of their own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

const std::string cursor_shown = "\x1b[?25h";

// ---- The programs --------------------------------------------------------

void prompt_then_show_answer() {
    console::set_color(0, 15);
    console::cls();
    const std::string answer = console::input_text("Ответ");
    console::print_text("[" + answer + "]");
    console::end_program();
}

void tone_then_text() {
    console::set_color(0, 15);
    console::cls();
    console::print_text("до сигнала");
    console::beep_times(1);
    console::print_text("после сигнала");
    console::end_program();
}

// Every answer is re-asked with a tone, as the programs do with one they refuse.
void reask_with_a_tone_forever() {
    console::set_color(0, 15);
    console::cls();
    for (;;) {
        console::input_number("N");
        console::beep();
    }
}

// True when the thread's status shows every signal the console handles blocked.
bool blocks_the_console_signals(const std::filesystem::path& status_file) {
    std::ifstream status(status_file);
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with("SigBlk:"))
            continue;
        const unsigned long long blocked = std::stoull(line.substr(7), nullptr, 16);
        for (int signal_number :
             {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH, SIGUSR1, SIGALRM, SIGRTMIN}) {
            if ((blocked >> (signal_number - 1) & 1) == 0)
                return false;
        }
        return true;
    }
    return false;
}

// With the tone thread running, looks at every thread but the program's own.
void tone_then_report_thread_signals() {
    console::set_color(0, 15);
    console::cls();
    console::beep_times(1);
    int others = 0;
    bool all_blocked = true;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == std::to_string(getpid()))
            continue;
        ++others;
        all_blocked = all_blocked && blocks_the_console_signals(task.path() / "status");
    }
    console::print_text(others == 0   ? "других потоков нет"
                        : all_blocked ? "сигналы только у главного потока"
                                      : "сигналы доходят до других потоков");
    console::end_program();
}

// Never true: keeps the compiler from seeing an endless recursion.
volatile int depth_that_never_comes = -1;

int recurse(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth == depth_that_never_comes)
        return 0;
    return recurse(depth + 1) + frame[0];
}

void paint_then_overflow_the_stack() {
    console::set_color(0, 15);
    console::cls();
    console::print_text("перед переполнением");
    // The pause sends the screen, and with it the restore kept for a crash.
    console::beep_times(1);
    if (recurse(0) != 0)
        console::print_text("после переполнения");
    console::end_program();
}

// ---- How the child is prepared --------------------------------------------

void close_standard_input() {
    close(STDIN_FILENO);
}

void close_standard_descriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) close(fd);
}

// A limit a little above what the process has mapped now: room for the
// program, none for a thread with the usual 8 MB stack.
void limit_address_space() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with("VmSize:"))
            continue;
        const rlim_t now = std::stoull(line.substr(7)) * 1024;
        const rlimit limit{now + 3 * 1024 * 1024, RLIM_INFINITY};
        setrlimit(RLIMIT_AS, &limit);
    }
}

void limit_stack() {
    const rlimit limit{512 * 1024, RLIM_INFINITY};
    setrlimit(RLIMIT_STACK, &limit);
}

// Only the standard descriptors and one more may be open.
void limit_descriptors() {
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    const rlimit limit{4, 4};
    setrlimit(RLIMIT_NOFILE, &limit);
}

// Keys from a pipe that stays open: Ctrl+C as a byte, then an answer.
void ctrl_c_byte_then_answer_from_a_pipe() {
    int ends[2];
    if (pipe(ends) != 0 || write(ends[1], "\x03y\r", 3) != 3)
        _exit(98);
    dup2(ends[0], STDIN_FILENO);
}

// ---- Inherited terminal modes ----------------------------------------------

void signals_off(termios& modes) {
    modes.c_lflag &= ~static_cast<tcflag_t>(ISIG);
}

void eighth_bit_stripped(termios& modes) {
    modes.c_iflag |= ISTRIP;
}

// A pseudo-terminal keeps eight bits without parity whatever it is told, so
// only the input side of a parity setting can be inherited here.
void parity_check_and_flow_control(termios& modes) {
    modes.c_iflag |= INPCK | IXON | IXOFF;
}

// What another copy of a console program leaves while it runs.
void raw_as_another_copy_left_it(termios& modes) {
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    modes.c_lflag |= NOFLSH;
    modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    modes.c_cc[VQUIT] = _POSIX_VDISABLE;
}

// ---- What is done once the program waits -----------------------------------

std::function<void(PtyChild&)> send(int signal_number) {
    return [signal_number](PtyChild& child) { kill(child.program_pid(), signal_number); };
}

std::function<void(PtyChild&)> type(std::string keys) {
    return [keys](PtyChild& child) { EXPECT_TRUE(child.type(keys)); };
}

// A key is typed with output held, so its echo is stuck in the write; then the
// signal, and with `released_after` the output flows again that long after it.
std::function<void(PtyChild&)> hold_output_then_send(
    int signal_number, std::optional<std::chrono::milliseconds> released_after = std::nullopt) {
    return [=](PtyChild& child) {
        ASSERT_TRUE(child.hold_output(true));
        ASSERT_TRUE(child.type("y"));
        std::this_thread::sleep_for(300ms);
        kill(child.program_pid(), signal_number);
        if (released_after) {
            std::this_thread::sleep_for(*released_after);
            child.hold_output(false);
        }
    };
}

// Enough answers typed ahead for the tones to fill their queue many times over,
// then the signal, once the program is well into them.
std::function<void(PtyChild&)> type_ahead_then_send(int signal_number) {
    return [signal_number](PtyChild& child) {
        ASSERT_TRUE(child.type(std::string(300, '\r')));
        std::this_thread::sleep_for(300ms);
        kill(child.program_pid(), signal_number);
    };
}

// While the prompt waits the raw modes are complete: eight clean bits, no
// parity, no flow control, no signals from the keyboard (Ctrl+C is read as a key).
void expect_complete_raw_modes_then_answer(PtyChild& child) {
    const termios raw = child.modes();
    EXPECT_EQ(raw.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(raw.c_cflag & PARENB, 0u);
    EXPECT_EQ(raw.c_iflag & (ISTRIP | INPCK | IXON | IXOFF), 0u);
    EXPECT_EQ(raw.c_lflag & ISIG, 0u);
    EXPECT_TRUE(child.type("\r"));
}

// ---- The terminal afterwards ------------------------------------------------

enum class ModesAfter {
    as_found,     // exactly the modes the terminal had when the program started
    sane_cooked,  // a usable cooked terminal, whatever was found
};

void expect_sane_cooked(const termios& now) {
    const tcflag_t line_editing = ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN;
    EXPECT_EQ(now.c_lflag & line_editing, line_editing);
    EXPECT_NE(now.c_iflag & ICRNL, 0u);
    EXPECT_EQ(now.c_oflag & (OPOST | ONLCR), static_cast<tcflag_t>(OPOST | ONLCR));
    EXPECT_EQ(now.c_cc[VINTR], 0x03);
    EXPECT_EQ(now.c_cc[VQUIT], 0x1c);
    EXPECT_EQ(now.c_cc[VERASE], 0x7f);
    EXPECT_EQ(now.c_cc[VKILL], 0x15);
    EXPECT_EQ(now.c_cc[VEOF], 0x04);
}

// ---- The table ----------------------------------------------------------------

struct Case {
    std::string name;
    void (*program)();
    void (*environment)() = nullptr;              // in the child, before the program
    void (*inherited_modes)(termios&) = nullptr;  // set on the terminal before the program
    const char* waiting_sign = nullptr;           // in the output once the program waits
    std::function<void(PtyChild&)> act = nullptr;
    int status = 0;
    std::chrono::milliseconds within = 3s;  // from the act (or the start) to the end
    ModesAfter modes_after = ModesAfter::as_found;
    bool restore_received = true;
    const char* shown = nullptr;      // in the output at the end
    const char* not_shown = nullptr;  // never in the output
    bool needs_unsanitized_build = false;
};

// The forked child reads the case it runs from here.
const Case* case_in_child = nullptr;

void prepare_child() {
    if (case_in_child->inherited_modes) {
        termios modes{};
        tcgetattr(STDIN_FILENO, &modes);
        case_in_child->inherited_modes(modes);
        tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    }
    if (case_in_child->environment)
        case_in_child->environment();
}

std::vector<Case> hostile_cases() {
    std::vector<Case> cases = {
        {.name = "standard input closed: the end of input",
         .program = prompt_then_show_answer,
         .environment = close_standard_input},
        {.name = "all standard descriptors closed",
         .program = prompt_then_show_answer,
         .environment = close_standard_descriptors,
         .restore_received = false},
        {.name = "address space too small for a thread's usual stack",
         .program = tone_then_text,
         .environment = limit_address_space,
         .shown = "после сигнала",
         .needs_unsanitized_build = true},
        {.name = "SIGTERM with output held",
         .program = prompt_then_show_answer,
         .waiting_sign = cursor_shown.c_str(),
         .act = hold_output_then_send(SIGTERM),
         .status = 128 + SIGTERM,
         .within = 1500ms,
         .restore_received = false},
        {.name = "SIGHUP with output held",
         .program = prompt_then_show_answer,
         .waiting_sign = cursor_shown.c_str(),
         .act = hold_output_then_send(SIGHUP),
         .status = 128 + SIGHUP,
         .within = 1500ms,
         .restore_received = false},
        {.name = "SIGTERM with output held, released within the grace",
         .program = prompt_then_show_answer,
         .waiting_sign = cursor_shown.c_str(),
         .act = hold_output_then_send(SIGTERM, 100ms),
         .status = 128 + SIGTERM,
         .within = 1500ms},
        {.name = "stack overflow",
         .program = paint_then_overflow_the_stack,
         .environment = limit_stack,
         .status = 128 + SIGSEGV,
         .shown = "перед переполнением",
         .needs_unsanitized_build = true},
        {.name = "SIGTERM with answers and tones queued",
         .program = reask_with_a_tone_forever,
         .waiting_sign = cursor_shown.c_str(),
         .act = type_ahead_then_send(SIGTERM),
         .status = 128 + SIGTERM,
         .within = 1500ms},
        {.name = "the tone thread blocks every signal",
         .program = tone_then_report_thread_signals,
         .shown = "сигналы только у главного потока"},
        {.name = "SIGTERM with one free descriptor",
         .program = prompt_then_show_answer,
         .environment = limit_descriptors,
         .waiting_sign = cursor_shown.c_str(),
         .act = send(SIGTERM),
         .status = 128 + SIGTERM,
         .needs_unsanitized_build = true},
        {.name = "signals off: Ctrl+C still stops",
         .program = prompt_then_show_answer,
         .inherited_modes = signals_off,
         .waiting_sign = cursor_shown.c_str(),
         .act = type("\x03"),
         .not_shown = "[]"},
        {.name = "Ctrl+C as a byte from a pipe stops before the keys after it",
         .program = prompt_then_show_answer,
         .environment = ctrl_c_byte_then_answer_from_a_pipe,
         .not_shown = "[y]"},
        {.name = "eighth bit stripped: the keys come whole",
         .program = prompt_then_show_answer,
         .inherited_modes = eighth_bit_stripped,
         .waiting_sign = cursor_shown.c_str(),
         .act = type("2Я0\r"),
         .shown = "[20]"},
        {.name = "parity check and flow control",
         .program = prompt_then_show_answer,
         .inherited_modes = parity_check_and_flow_control,
         .waiting_sign = cursor_shown.c_str(),
         .act = expect_complete_raw_modes_then_answer},
        {.name = "raw modes another copy left: a sane cooked terminal after",
         .program = prompt_then_show_answer,
         .inherited_modes = raw_as_another_copy_left_it,
         .waiting_sign = cursor_shown.c_str(),
         .act = type("\r"),
         .modes_after = ModesAfter::sane_cooked},
    };
    // Every signal that ends a process by default, sent at a prompt.
    for (int signal_number : {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
                              SIGSTKFLT, SIGPWR, SIGIO, SIGRTMIN, SIGRTMAX, SIGTRAP, SIGSYS}) {
        cases.push_back({.name = strsignal(signal_number),
                         .program = prompt_then_show_answer,
                         .waiting_sign = cursor_shown.c_str(),
                         .act = send(signal_number),
                         .status = 128 + signal_number});
    }
    return cases;
}

TEST(Hostile, EveryEndingPutsTheTerminalBackInBoundedTime) {
    for (const Case& c : hostile_cases()) {
        SCOPED_TRACE(c.name);
        if (c.needs_unsanitized_build && sanitized)
            continue;
        case_in_child = &c;
        PtyChild child(c.program, Placement::session_leader, prepare_child);
        termios found = child.modes_at_start();
        if (c.inherited_modes)
            c.inherited_modes(found);
        if (c.waiting_sign && !child.wait_for_output(c.waiting_sign)) {
            ADD_FAILURE() << "the program never waited";
            continue;
        }
        const auto acted = std::chrono::steady_clock::now();
        if (c.act)
            c.act(child);
        EXPECT_EQ(child.wait_for_exit(c.within + 2s), c.status);
        EXPECT_LT(std::chrono::steady_clock::now() - acted, c.within);

        const std::string& out = child.output();
        if (c.restore_received) {
            EXPECT_TRUE(ends_with_modes_restored(out));
        }
        if (c.shown) {
            EXPECT_NE(out.find(c.shown), std::string::npos) << c.shown;
        }
        if (c.not_shown) {
            EXPECT_EQ(out.find(c.not_shown), std::string::npos) << c.not_shown;
        }
        if (c.modes_after == ModesAfter::as_found) {
            expect_modes_equal(child.modes(), found);
        } else {
            expect_sane_cooked(child.modes());
        }
    }
}

}  // namespace
