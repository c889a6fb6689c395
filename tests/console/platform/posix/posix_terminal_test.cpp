// The real-terminal platform, run in a child process on a pseudo-terminal: the
// bytes it sends, the terminal modes while it runs and after it ends, keys,
// Ctrl+C, SIGTERM and a crash.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <string>

#include <console/console.h>
#include "harness/pty_child.h"
#include "harness/terminal_bytes.h"

namespace {

const std::string cursor_shown = "\x1b[?25h";

using testing_support::carried_over;
using testing_support::ends_with_modes_restored;
using testing_support::expect_modes_as_at_start;
using testing_support::Placement;
using testing_support::PtyChild;

// Keys from a pipe holding "y" and a line end, the terminal still the output.
void keys_from_a_pipe() {
    int ends[2];
    if (pipe(ends) != 0 || write(ends[1], "y\n", 2) != 2)
        _exit(98);
    close(ends[1]);
    dup2(ends[0], STDIN_FILENO);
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
    console::locate(10, 1);
    console::input_text("");
    console::end_program();
}

TEST(PosixTerminal, PaintsInAnsiColoursAndLeavesTheTerminalAsItFoundIt) {
    PtyChild child(colours_and_end, Placement::session_leader);
    EXPECT_TRUE(child.wait_for_output("конец"));
    child.type("\r");
    EXPECT_EQ(child.wait_for_exit(), 0);
    const std::string& out = child.output();
    EXPECT_TRUE(
        out.starts_with(testing_support::enter_alternate_screen("xterm-256color") + "\x1b[?7l"))
        << "a page of its own, autowrap off, before anything is painted";
    const char* expected[] = {
        "\x1b[?25l",     // cursor hidden
        "\x1b[30;47m",   // black on light grey, from the defaults
        "\x1b[42mImax",  // black on green: the background alone changes
        "\x1b[93;40mжёлтый", "\x1b[34;44;5mмигает",
        "\x1b[0;30;41m",  // black on red, blinking no more

    };
    for (const char* bytes : expected) EXPECT_NE(out.find(bytes), std::string::npos) << bytes;
    EXPECT_LT(out.find("\x1b[?25l"), out.find("Imax"));
    EXPECT_TRUE(ends_with_modes_restored(out));
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos) << "its page starts blank";
    const std::string carried = carried_over(out);
    EXPECT_TRUE(carried.starts_with("Imaxжёлтыймигает\r\n")) << testing::PrintToString(carried);
    EXPECT_TRUE(carried.ends_with("конец\r\n")) << "row 25 is the last one kept: " << carried;
    expect_modes_as_at_start(child);
}

void ask_for_no_colours() {
    setenv("NO_COLOR", "1", 1);
}

// NO_COLOR set: the same screen and layout, without a single colour.
TEST(PosixTerminal, NoColorMeansNoColours) {
    PtyChild coloured(colours_and_end, Placement::session_leader);
    EXPECT_TRUE(coloured.wait_for_output("конец"));
    coloured.type("\r");
    EXPECT_EQ(coloured.wait_for_exit(), 0);
    PtyChild plain(colours_and_end, Placement::session_leader, ask_for_no_colours);
    EXPECT_TRUE(plain.wait_for_output("конец"));
    plain.type("\r");
    EXPECT_EQ(plain.wait_for_exit(), 0);
    const std::string& out = plain.output();
    EXPECT_EQ(testing_support::last_colour_set(out), std::string::npos) << "no colour set";
    EXPECT_EQ(out.find(";5m"), std::string::npos) << "no blink";
    EXPECT_TRUE(ends_with_modes_restored(out));
    EXPECT_EQ(carried_over(out), carried_over(coloured.output()));
    EXPECT_NE(out.find("Imaxжёлтыймигает"), std::string::npos);
}

void ask_then_answer() {
    console::set_color(0, 15);
    console::cls();
    const std::string answer = console::input_text("Ответ");
    console::print_text(answer == "y" ? "ответ да" : "ответ нет");
    console::end_program();
}

// Each way the dialogue at a prompt can end: a typed answer, Ctrl+C, SIGTERM.
TEST(PosixTerminal, PromptEndsByAnswerStopKeyOrSignal) {
    struct Case {
        const char* name;
        std::function<bool(PtyChild&)> act;
        int status;
        bool answered;
    };
    const Case cases[] = {
        {"answer y and Enter", [](PtyChild& child) { return child.type("y\r"); }, 0, true},
        {"Ctrl+C", [](PtyChild& child) { return child.type("\x03"); }, 0, false},
        {"SIGTERM", [](PtyChild& child) { return kill(child.program_pid(), SIGTERM) == 0; },
         128 + SIGTERM, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyChild child(ask_then_answer, Placement::session_leader);
        ASSERT_TRUE(child.wait_for_output(cursor_shown));
        // While the prompt waits: keys one by one, unechoed, CR as typed, no
        // signals from the keyboard (Ctrl+C, Ctrl+Z and Ctrl+\ come as keys).
        const termios raw = child.modes();
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
        EXPECT_EQ(raw.c_cc[VMIN], 1);

        ASSERT_TRUE(c.act(child));
        EXPECT_EQ(child.wait_for_exit(), c.status);
        const std::string& out = child.output();
        EXPECT_EQ(out.find("ответ да") != std::string::npos, c.answered);
        EXPECT_EQ(out.find("ответ нет"), std::string::npos);
        EXPECT_TRUE(ends_with_modes_restored(out));
        expect_modes_as_at_start(child);
    }
}

TEST(PosixTerminal, KeysFromAPipeWork) {
    PtyChild child(ask_then_answer, Placement::session_leader, keys_from_a_pipe);
    EXPECT_EQ(child.wait_for_exit(), 0);
    EXPECT_NE(child.output().find("ответ да"), std::string::npos);
    EXPECT_TRUE(ends_with_modes_restored(child.output()));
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
    PtyChild child(crash_after_a_tone, Placement::session_leader);
    EXPECT_EQ(child.wait_for_exit(), 128 + SIGABRT);
    const std::string& out = child.output();
    EXPECT_NE(out.find("перед сбоем"), std::string::npos);
    EXPECT_NE(out.find('\a'), std::string::npos) << "a pty has no console tone: the bell";
    EXPECT_TRUE(ends_with_modes_restored(out)) << "restore bytes after the last screen";
    expect_modes_as_at_start(child);
}

}  // namespace
