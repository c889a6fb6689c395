// Endings and suspensions away from the key wait, on a pseudo-terminal: a signal
// during a pause, a hung-up terminal whose reads and writes fail, an exception
// nobody catches.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>

#include <console/console.h>
#include "harness/pty_child.h"
#include "harness/terminal_bytes.h"

namespace {

using testing_support::expect_modes_as_at_start;
using testing_support::Placement;
using testing_support::PtyChild;
using namespace std::chrono_literals;

// What the console sends when it gives the terminal back for a while: the modes
// put back, the page blank in the default colours, the alternate screen left.
const std::string restore_bytes = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[H\x1b[2J" +
                                  testing_support::leave_alternate_screen("xterm-256color");
const std::string cursor_shown = "\x1b[?25h";

void expect_raw_modes(const PtyChild& child) {
    EXPECT_EQ(child.modes().c_lflag & (ICANON | ECHO), 0u);
}

// Twenty tones, each with its pause: about 8.8 s unless something ends it.
void long_pause() {
    console::set_color(0, 15);
    console::cls();
    console::print_text("перед паузой");
    console::beep_times(20);
    console::print_text("после паузы");
    console::end_program();
}

void short_pause() {
    console::set_color(0, 15);
    console::cls();
    console::print_text("перед паузой");
    console::beep_times(3);
    console::print_text("после паузы");
    console::end_program();
}

void prompt() {
    console::set_color(0, 15);
    console::cls();
    static_cast<void>(console::input_text("Ответ"));
    console::print_text("ответ получен");
    console::end_program();
}

void throw_after_painting() {
    console::set_color(0, 15);
    console::cls();
    console::print_text("перед исключением");
    console::beep_times(1);  // flushes: the screen reaches the terminal
    throw std::runtime_error("nobody catches this");
}

void ignore_hangups() {
    signal(SIGHUP, SIG_IGN);
}

TEST(PtyEnding, SignalDuringAPauseEndsTheProgramThere) {
    for (const int signal_number : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal_number));
        PtyChild child(long_pause, Placement::session_leader);
        ASSERT_TRUE(child.wait_for_output("\a"));
        const auto sent = std::chrono::steady_clock::now();
        kill(child.program_pid(), signal_number);
        EXPECT_EQ(child.wait_for_exit(3s), 128 + signal_number);
        EXPECT_LT(std::chrono::steady_clock::now() - sent, 1500ms) << "not at the end of the pause";
        EXPECT_EQ(child.output().find("после паузы"), std::string::npos);
        EXPECT_TRUE(testing_support::ends_with_modes_restored(child.output()));
        expect_modes_as_at_start(child);
    }
}

// Ctrl+Z in the middle of beep_times: the terminal is given back before the
// stop, and taken again and repainted whole when the program continues.
TEST(PtyEnding, SuspendDuringAPauseRestoresThenRepaints) {
    PtyChild child(short_pause, Placement::foreground_job);
    ASSERT_TRUE(child.wait_for_output("\a"));
    ASSERT_TRUE(child.wait_for_output("перед паузой"));
    std::size_t from = child.output().size();
    kill(child.program_pid(), SIGTSTP);
    ASSERT_TRUE(child.wait_until_stopped());
    EXPECT_TRUE(child.wait_for_output(restore_bytes, from, 1s));
    expect_modes_as_at_start(child);

    from = child.output().size();
    kill(child.program_pid(), SIGCONT);
    ASSERT_TRUE(child.wait_until_stopped(false));
    ASSERT_TRUE(child.wait_for_output("\x1b[2J", from))
        << "the terminal is cleared for the repaint";
    from = child.output().find("\x1b[2J", from);
    EXPECT_TRUE(child.wait_for_output("перед паузой", from)) << "and the screen painted again";
    expect_raw_modes(child);

    EXPECT_EQ(child.wait_for_exit(), 0);
    EXPECT_NE(child.output().find("после паузы"), std::string::npos);
    expect_modes_as_at_start(child);
}

// A hung-up terminal fails every read and write with EIO. Whether the SIGHUP
// that comes with it is handled or ignored (nohup), the program ends at once
// without spinning on the dead terminal.
TEST(PtyEnding, HungUpTerminalEndsTheProgram) {
    struct Case {
        const char* name;
        void (*program)();
        const char* waiting_sign;  // in the output once the program waits
        void (*prepare)();
        int status;
    };
    const Case cases[] = {
        {"at a prompt", prompt, cursor_shown.c_str(), nullptr, 128 + SIGHUP},
        {"at a prompt, SIGHUP ignored", prompt, cursor_shown.c_str(), ignore_hangups, 0},
        {"in a pause", long_pause, "\a", nullptr, 128 + SIGHUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyChild child(c.program, Placement::session_leader, c.prepare);
        ASSERT_TRUE(child.wait_for_output(c.waiting_sign));
        child.hang_up();
        EXPECT_EQ(child.wait_for_exit(3s), c.status);
        EXPECT_LT(child.cpu_time(), 500ms);
    }
}

TEST(PtyEnding, UncaughtExceptionRestoresTheTerminal) {
    PtyChild child(throw_after_painting, Placement::session_leader);
    EXPECT_EQ(child.wait_for_exit(), 128 + SIGABRT);
    EXPECT_NE(child.output().find("перед исключением"), std::string::npos);
    EXPECT_TRUE(testing_support::ends_with_modes_restored(child.output()));
    expect_modes_as_at_start(child);
}

}  // namespace
