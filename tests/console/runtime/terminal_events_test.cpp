// What the console does with what a terminal reports besides keys: a window too
// small and back, a continue after a stop, Ctrl+Z, an ending signal at a key
// wait and in a pause; and the undo of the terminal modes, however often run.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <console/console.h>
#include "harness/environment.h"
#include "harness/memory_terminal.h"
#include "harness/terminal_bytes.h"
#include "runtime/console_object.h"
#include "terminal/terminal_modes.h"

namespace {

using namespace std::chrono_literals;
using testing_support::MemoryTerminal;
using testing_support::run_program;
using testing_support::screen_row;

const std::string notice = "нужно не меньше 80×25";
const std::string clear_page = "\x1b[2J";
// Where the console leaves the terminal for the shell (no alternate screen here).
const std::string leaving = "\x1b[?7h\x1b[H\x1b[2J";
const std::string greeting = "Привет";

void greet_and_ask() {
    console::set_color(0, 15);
    console::cls();
    console::print_text(greeting);
    console::print_newline();
    const std::string answer = console::input_text("Ответ");
    console::print_text("ответ " + answer);
    console::end_program();
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Every mode the console set is put back, and after the last reset only the
// screen's text follows, for the shell.
void expect_ends_restored(const std::string& out) {
    const std::size_t autowrap_on = out.rfind("\x1b[?7h");
    ASSERT_NE(autowrap_on, std::string::npos);
    EXPECT_LT(out.rfind("\x1b[?7l"), autowrap_on);
    EXPECT_LT(testing_support::last_colour_set(out), out.rfind("\x1b[0m"));
    const std::size_t hidden = out.rfind("\x1b[?25l");
    EXPECT_TRUE(hidden == std::string::npos || hidden < out.rfind("\x1b[?25h"));
    // The page is then cleared for the text (no alternate screen here).
    const std::size_t cleared = out.find(leaving, autowrap_on);
    EXPECT_EQ(cleared, autowrap_on);
    EXPECT_EQ(out.find('\x1b', cleared + leaving.size()), std::string::npos);
}

// What was painted before the console left the terminal.
std::string painted_part(const std::string& out) {
    return out.substr(0, out.rfind(leaving));
}

struct Case {
    const char* name;
    void (*script)(MemoryTerminal&);
    int status;
    std::size_t greetings_painted;  // how often the screen's text reached the terminal
    std::size_t repaints;           // the page cleared again after the start
    std::size_t notices;
};

// Each row: what the terminal reports while the prompt waits, then "y" Enter.
const Case cases[] = {
    {"nothing happens", [](MemoryTerminal& t) { t.type("y\r"); }, 0, 1, 0, 0},
    {"window too small, then large enough",
     [](MemoryTerminal& t) { t.resize(79, 24).resize(80, 25).type("y\r"); }, 0, 2, 2, 1},
    {"too small at two sizes: a notice for each",
     [](MemoryTerminal& t) {
         t.resize(79, 24, 1ms).resize(60, 20, 1ms).resize(80, 25).type("y\r");
     },
     0, 2, 3, 2},
    {"a larger window repaints the screen once",
     [](MemoryTerminal& t) { t.resize(120, 40).type("y\r"); }, 0, 2, 1, 0},
    {"continued after a stop: the whole screen once",
     [](MemoryTerminal& t) { t.continue_after_stop().type("y\r"); }, 0, 2, 1, 0},
    {"Ctrl+Z: restored, suspended, repainted once",
     [](MemoryTerminal& t) { t.press_suspend().type("y\r"); }, 0, 2, 1, 0},
    {"Ctrl+Z read as a key: the same", [](MemoryTerminal& t) { t.type("\x1a").type("y\r"); }, 0, 2,
     1, 0},
    {"Ctrl+Z as kitty reports it: the same",
     [](MemoryTerminal& t) { t.type("\x1b[122;5u").type("y\r"); }, 0, 2, 1, 0},
    {"SIGTERM at the prompt", [](MemoryTerminal& t) { t.send_signal(SIGTERM).type("y\r"); },
     128 + SIGTERM, 1, 0, 0},
    {"SIGHUP after a suspension", [](MemoryTerminal& t) { t.press_suspend().send_signal(SIGHUP); },
     128 + SIGHUP, 2, 1, 0},
};

TEST(TerminalEvents, PromptSurvivesOrEndsAsTheTerminalReports) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryTerminal terminal(80, 25);
        c.script(terminal);
        console::Console console(terminal);
        EXPECT_EQ(run_program(console, greet_and_ask), c.status);
        const std::string out = terminal.output();
        const std::string painted = painted_part(out);
        EXPECT_EQ(count_of(painted, greeting), c.greetings_painted);
        // A suspension leaves the page blank too.
        EXPECT_EQ(count_of(painted, clear_page) - count_of(painted, leaving), 1 + c.repaints);
        EXPECT_EQ(count_of(painted, notice), c.notices);
        EXPECT_EQ(screen_row(console, 1), greeting) << "the screen itself is never changed";
        EXPECT_EQ(screen_row(console, 2), c.status == 0 ? "Ответ? y" : "Ответ?");
        EXPECT_EQ(screen_row(console, 3), c.status == 0 ? "ответ y" : "");
        expect_ends_restored(out);
        EXPECT_EQ(terminal.restore_bytes(), "") << "nothing left for a crash to restore";
    }
}

// The notice stays alone on the terminal while the window is small: the typed
// key changes the screen, but nothing of it is painted until the window grows.
TEST(TerminalEvents, NothingOfTheScreenIsPaintedWhileTheWindowIsTooSmall) {
    MemoryTerminal terminal(80, 25);
    terminal.resize(70, 20).type("y").resize(80, 25).type("\r");
    console::Console console(terminal);
    run_program(console, greet_and_ask);
    const std::string out = terminal.output();
    const std::size_t notice_at = out.find(notice);
    ASSERT_NE(notice_at, std::string::npos);
    const std::size_t repaint_at = out.find(clear_page, notice_at + notice.size());
    ASSERT_NE(repaint_at, std::string::npos);
    const std::string while_small = out.substr(notice_at, repaint_at - notice_at);
    EXPECT_EQ(while_small.find('y'), std::string::npos) << while_small;
    EXPECT_EQ(screen_row(console, 3), "ответ")
        << "the key typed meanwhile never reached the dialogue";
    // The window's size is named, on the middle rows (10 and 11 of 20).
    EXPECT_NE(out.find("Окно 70×20, а нужно не меньше 80×25"), std::string::npos);
    EXPECT_NE(out.rfind("\x1b[10;", notice_at), std::string::npos);
    EXPECT_NE(out.find("Ctrl+C", notice_at), std::string::npos);
}

// However the keys typed into the notice arrive, none of them answers the
// prompt the user cannot see, neither now nor once the window has grown.
TEST(TerminalEvents, KeysTypedWhileTheNoticeShowsAreAllDropped) {
    const struct {
        const char* name;
        void (*typed)(MemoryTerminal&);
    } cases[] = {
        {"an answer in one read", [](MemoryTerminal& t) { t.type("no\r"); }},
        {"an answer key by key", [](MemoryTerminal& t) { t.type_one_by_one("no\r"); }},
        {"keypad keys split across reads",
         [](MemoryTerminal& t) { t.type("\x1bOq\x1bO").type("r\x1bOM"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryTerminal terminal(80, 24);
        c.typed(terminal);
        terminal.resize(80, 25).type("y\r");
        console::Console console(terminal);
        EXPECT_EQ(run_program(console, greet_and_ask), 0);
        EXPECT_EQ(screen_row(console, 2), "Ответ? y");
        EXPECT_EQ(screen_row(console, 3), "ответ y");
        EXPECT_NE(terminal.output().find(notice), std::string::npos);
    }
}

TEST(TerminalEvents, TheSizeNoticeIsInTheUsersLanguage) {
    const testing_support::ScopedLanguage english("en_GB.UTF-8");
    MemoryTerminal terminal(80, 25);
    terminal.resize(70, 20).resize(80, 25).type("y\r");
    console::Console console(terminal);
    run_program(console, greet_and_ask);
    const std::string out = terminal.output();
    EXPECT_NE(out.find("The window is 70×20, at least 80×25 is needed"), std::string::npos);
    EXPECT_NE(out.find("Enlarge the window or press Ctrl+C to quit"), std::string::npos);
}

// A suspension sends the finishing bytes before the process stops, and after it
// the modes are set again before the screen comes back.
TEST(TerminalEvents, SuspensionLeavesTheTerminalAsFoundBeforeItStops) {
    MemoryTerminal terminal(80, 25);
    terminal.press_suspend().type("y\r");
    console::Console console(terminal);
    run_program(console, greet_and_ask);
    ASSERT_EQ(terminal.suspensions().size(), 1u);
    const std::string out = terminal.output();
    const std::string before = out.substr(0, terminal.suspensions()[0]);
    const std::string after = out.substr(terminal.suspensions()[0]);
    EXPECT_TRUE(before.ends_with("\x1b[0m\x1b[?7h\x1b[H\x1b[2J"))
        << "the modes put back (the cursor shows), the page left blank";
    EXPECT_TRUE(after.starts_with("\x1b[?7l\x1b[0;30;47m\x1b[2J")) << after.substr(0, 20);
}

// A signal that ends the process during the pause of beep_times ends it there:
// the tones not yet started are never sounded.
TEST(TerminalEvents, EndingSignalInAPauseEndsTheProcessThere) {
    MemoryTerminal terminal(80, 25);
    terminal.send_signal(SIGTERM, 500ms);
    console::Console console(terminal);
    const int status = run_program(console, [&] {
        console::cls();
        console::beep_times(5);
    });
    EXPECT_EQ(status, 128 + SIGTERM);
    EXPECT_EQ(terminal.tone_starts().size(), 2u) << "the signal came in the second pause";
}

// The tty's line modes are the console's to set: raw keys from the start, put
// back before a suspension and taken again after it or after any continue, put
// back at every end; a plain-text run keeps the terminal's own line editing.
TEST(TerminalModes, RawKeysFromTheStartUntilEveryEnd) {
    struct LineModesCase {
        const char* name;
        void (*script)(MemoryTerminal&);
        bool plain_text;
        std::vector<bool> changes;  // true: raw keys set, false: put back
    };
    const LineModesCase cases[] = {
        {"a normal end", [](MemoryTerminal& t) { t.type("y\r"); }, false, {true, false}},
        {"continued after a stop from outside",
         [](MemoryTerminal& t) { t.continue_after_stop().type("y\r"); },
         false,
         {true, true, false}},
        {"Ctrl+Z",
         [](MemoryTerminal& t) { t.press_suspend().type("y\r"); },
         false,
         {true, false, true, false}},
        {"an ending signal",
         [](MemoryTerminal& t) { t.send_signal(SIGTERM); },
         false,
         {true, false}},
        {"the stop key", [](MemoryTerminal& t) { t.press_stop(); }, false, {true, false}},
        {"plain text", [](MemoryTerminal& t) { t.type("y\r"); }, true, {}},
    };
    for (const LineModesCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryTerminal terminal(80, 25);
        terminal.describe({.plain_text = c.plain_text});
        c.script(terminal);
        console::Console console(terminal);
        run_program(console, greet_and_ask);
        EXPECT_EQ(terminal.raw_keys_changes(), c.changes);
    }
}

TEST(TerminalModes, RestoreResetsWhatWasSetInnermostFirstAndOnlyOnce) {
    using console::TerminalMode;
    console::TerminalModes modes;
    std::string out;
    modes.set(TerminalMode::colours, out);
    modes.set(TerminalMode::autowrap_off, out);
    modes.set(TerminalMode::cursor_hidden, out);
    EXPECT_EQ(out, "\x1b[?7l\x1b[?25l") << "colours are set by the renderer's own SGR";
    EXPECT_EQ(modes.restore_bytes(), "\x1b[0m\x1b[?25h\x1b[?7h");
    out.clear();
    modes.reset(TerminalMode::cursor_hidden, out);
    EXPECT_EQ(out, "\x1b[?25h");
    out.clear();
    modes.restore(out);
    EXPECT_EQ(out, "\x1b[0m\x1b[?7h");
    out.clear();
    modes.restore(out);
    EXPECT_EQ(out, "") << "a second restore sends nothing";
}

// What the platform keeps for a crash is always what the end would send now: the
// modes put back and the screen's text for the shell.
TEST(TerminalModes, PlatformKeepsWhatTheEndWouldSendNow) {
    MemoryTerminal terminal(80, 25);
    std::string kept_blank, kept_with_text;
    console::Console console(terminal);
    run_program(console, [&] {
        console::set_color(0, 15);
        console::cls();
        console.flush_output();
        kept_blank = terminal.restore_bytes();
        console::locate(3, 1);
        console::print_text("Ш");
        console.flush_output();
        kept_with_text = terminal.restore_bytes();
        console::end_program();
    });
    EXPECT_EQ(kept_blank, "\x1b[0m\x1b[?25h\x1b[?7h\x1b[H\x1b[2J");
    EXPECT_EQ(kept_with_text, kept_blank + "\r\n\r\nШ\r\n");
    EXPECT_EQ(terminal.restore_bytes(), "") << "after the end there is nothing left to do";
    EXPECT_TRUE(terminal.output().ends_with(kept_with_text));
}

// What a crash would send leaves the alternate screen by the terminal's own
// rmcup, as the end does.
TEST(TerminalModes, KeptRestoreLeavesTheAlternateScreenAsTheTerminalSays) {
    console::TerminalCapabilities capabilities;
    capabilities.alternate_screen = true;
    capabilities.enter_alternate = "\x1b[?1049h\x1b[22;0;0t";
    capabilities.leave_alternate = "\x1b[?1049l\x1b[23;0;0t";
    MemoryTerminal terminal(80, 25);
    terminal.describe(capabilities);
    std::string kept;
    console::Console console(terminal);
    run_program(console, [&] {
        console::cls();
        console.flush_output();
        kept = terminal.restore_bytes();
        console::end_program();
    });
    EXPECT_TRUE(terminal.output().starts_with(capabilities.enter_alternate));
    EXPECT_TRUE(kept.ends_with("\x1b[H\x1b[2J" + capabilities.leave_alternate)) << kept;
    EXPECT_TRUE(terminal.output().ends_with(capabilities.leave_alternate));
}

}  // namespace
