// Every way a program can end, in a real terminal: afterwards the terminal has
// the modes it had before, the cursor is shown, autowrap is on, colours are
// reset, the last screen is still there, and the shell sees the stated status.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "harness/child_process.h"
#include "harness/poll_until.h"
#include "scripted_run.h"

namespace {

using robustness::Input;
using robustness::ScriptedRun;
using testing_support::PaneCell;
using testing_support::TmuxSession;
using testing_support::Typing;

const std::string ecore_design = PROGRAM_BINARY_DIR "/ecore_design";
const std::string ecore_from_iron = PROGRAM_BINARY_DIR "/ecore_from_iron";
const std::string toroid_design = PROGRAM_BINARY_DIR "/toroid_design";

// Prompt ends in plain ASCII, unique on their screens.
const char* const ecore_design_first = "(B) =?";
const char* const ecore_from_iron_first = "...................?";
const char* const toroid_design_first = "(B) .....=?";

bool built_with_sanitizers() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

enum class Act {
    nothing,  // the program ends by itself
    line,     // types `act_text` and Enter
    key,      // presses the tmux key `act_text`
    signal,   // sends `signal_number` from another process
};

struct Ending {
    const char* name;
    const std::string* program;
    Input input;
    std::vector<std::string> lines;  // typed first, each with Enter
    const char* prompt;              // waited for before `typed` and the act
    const char* typed;               // typed at that prompt without Enter
    Act act;
    const char* act_text;
    int signal_number;
    int status;
    const char* last_screen;  // text of the last screen that must stay for the
                              // shell; none after a Y, whose screen is blank
};

// Names the case in gtest's messages instead of dumping its bytes.
void PrintTo(const Ending& e, std::ostream* out) {
    *out << e.name;
}

std::string row_text(const std::vector<PaneCell>& row) {
    std::string text;
    for (const PaneCell& cell : row) text += cell.character;
    return text;
}

// The colours of the marker's cells, which the shell wrote after the program.
void expect_marker_in_default_colours(TmuxSession& pane) {
    const std::string marker = robustness::script_finished;
    for (const auto& row : testing_support::parse_pane_cells(pane.capture_with_escapes())) {
        for (std::size_t start = 0; start + marker.size() <= row.size(); ++start) {
            std::string here;
            for (std::size_t i = 0; i < marker.size(); ++i) here += row[start + i].character;
            if (here != marker)
                continue;
            EXPECT_EQ(row[start].foreground, -1) << row_text(row);
            EXPECT_EQ(row[start].background, -1) << row_text(row);
            return;
        }
    }
    ADD_FAILURE() << "no marker line on the pane";
}

// Nothing of the program is left: every cell tmux reports is in the terminal's
// own colours.
void expect_nothing_of_the_program(TmuxSession& pane) {
    const auto rows = testing_support::parse_pane_cells(pane.capture_with_escapes());
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (const PaneCell& cell : rows[row]) {
            EXPECT_EQ(cell.background, -1) << "row " << row + 1;
            if (testing::Test::HasFailure())
                return;
        }
    }
}

void expect_last_screen(TmuxSession& pane, const char* text) {
    if (text == nullptr) {
        expect_nothing_of_the_program(pane);
        return;
    }
    EXPECT_NE(pane.capture_text().find(text), std::string::npos) << pane.capture_text();
}

void act(ScriptedRun& run, const Ending& e) {
    TmuxSession& pane = run.pane();
    switch (e.act) {
        case Act::nothing:
            break;
        case Act::line:
            pane.type_line(e.act_text);
            break;
        case Act::key:
            pane.send_key(e.act_text);
            break;
        case Act::signal: {
            const pid_t pid = run.program_pid();
            ASSERT_GT(pid, 0);
            ASSERT_EQ(kill(pid, e.signal_number), 0);
            break;
        }
    }
}

class EndingTest : public testing::TestWithParam<Ending> {};

TEST_P(EndingTest, LeavesTheTerminalAsFoundWithTheLastScreen) {
    SKIP_WITHOUT_TMUX();
    const Ending& e = GetParam();
    if (e.input == Input::no_threads && built_with_sanitizers())
        GTEST_SKIP() << "a sanitizer cannot run under a small address-space limit";
    ScriptedRun run(*e.program, e.input);
    TmuxSession& pane = run.pane();
    for (const std::string& line : e.lines) {
        pane.type_line(line);
    }
    if (e.prompt) {
        ASSERT_TRUE(pane.wait_for_text(e.prompt)) << pane.capture_text();
        pane.send_text(e.typed);
        // Shown by the program itself, so it is waiting for the next key.
        ASSERT_TRUE(pane.wait_for_text(std::string(e.prompt) + " " + e.typed))
            << pane.capture_text();
    }
    act(run, e);

    ASSERT_TRUE(run.wait_until_program_ended()) << pane.capture_text();
    EXPECT_EQ(run.program_status(), e.status);
    EXPECT_FALSE(run.modes_before().empty());
    EXPECT_EQ(run.modes_after(), run.modes_before());
    EXPECT_TRUE(pane.cursor_visible());
    EXPECT_EQ(pane.display("#{wrap_flag}"), "1") << "autowrap back on";
    expect_marker_in_default_colours(pane);
    expect_last_screen(pane, e.last_screen);
    run.finish_script();
}

// clang-format off
const Ending endings[] = {
    // name                      program           input               lines typed first
    //     prompt waited for       typed  act          act text  signal   status          last screen
    {"AnswerY",                  &toroid_design,   Input::terminal,    {"230", "9", "0.8", "340"},
           "Y/N?",                 "",    Act::line,    "Y",     0,       0,              nullptr},
    {"StopKeyCtrlC",             &ecore_from_iron, Input::terminal,    {},
           ecore_from_iron_first,  "2",   Act::key,     "C-c",   0,       0,              "...................? 2"},
    {"ErrorStop",                &toroid_design,   Input::terminal,    {"220", "15", "0", "310"},
           nullptr,                "",    Act::nothing, "",      0,       1,              "Error 11"},
    {"InputFromDevNull",         &ecore_design,    Input::null_device, {},
           nullptr,                "",    Act::nothing, "",      0,       0,              ecore_design_first},
    {"InputPipeCloses",          &ecore_design,    Input::closing_pipe, {},
           nullptr,                "",    Act::nothing, "",      0,       0,              "(B) =? 220"},
    {"Sighup",                   &toroid_design,   Input::terminal,    {},
           toroid_design_first,    "23",  Act::signal,  "",      SIGHUP,  128 + SIGHUP,   "=? 23"},
    {"Sigterm",                  &ecore_from_iron, Input::terminal,    {},
           ecore_from_iron_first,  "3",   Act::signal,  "",      SIGTERM, 128 + SIGTERM,  "? 3"},
    {"SigintFromAnotherProcess", &ecore_design,    Input::terminal,    {},
           ecore_design_first,     "22",  Act::signal,  "",      SIGINT,  0,              "=? 22"},
    {"Sigsegv",                  &toroid_design,   Input::terminal,    {},
           toroid_design_first,    "1",   Act::signal,  "",      SIGSEGV, 128 + SIGSEGV,  "=? 1"},
    {"Sigabrt",                  &ecore_design,    Input::terminal,    {},
           ecore_design_first,     "9",   Act::signal,  "",      SIGABRT, 128 + SIGABRT,  "=? 9"},
    // Too little memory for a thread's usual stack: the re-ask still sounds and
    // the dialogue goes on to its end.
    {"LowMemoryReaskSounds",     &ecore_design,    Input::no_threads,  {"220", "12", "1", "x"},
           "Y/N ?",                "",    Act::line,    "Y",     0,       0,              nullptr},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Robustness, EndingTest, testing::ValuesIn(endings),
                         [](const testing::TestParamInfo<Ending>& info) {
                             return std::string(info.param.name);
                         });

// After the user's own settings every ending leaves them as found: the tty's
// modes (stty -onlcr, -opost, raw, olcuc) as the shell had them, the keypad
// still in application mode, and the tab stops where the user set them (they
// cannot be read back: the shell's tab after the program shows them).
struct SettingEnding {
    const char* name;
    Input input;
    Act act;
    const char* act_text;
    int signal_number;
};

const SettingEnding setting_endings[] = {
    {"AnswerY", Input::terminal, Act::line, "Y", 0},
    {"StopKey", Input::terminal, Act::key, "C-c", 0},
    {"Sigterm", Input::terminal, Act::signal, "", SIGTERM},
    // The screen on the terminal, the keys from a pipe that closes.
    {"InputPipeCloses", Input::closing_pipe, Act::nothing, "", 0},
};

void PrintTo(const SettingEnding& e, std::ostream* out) {
    *out << e.name;
}

using SettingAndEnding = std::tuple<testing_support::UserSetting, SettingEnding>;

class EndingAfterSettingTest : public testing::TestWithParam<SettingAndEnding> {};

TEST_P(EndingAfterSettingTest, LeavesTheUsersSettingsAsFound) {
    SKIP_WITHOUT_TMUX();
    const auto& [setting, ending] = GetParam();
    ScriptedRun run(toroid_design, ending.input, setting.command);
    TmuxSession& pane = run.pane();
    if (ending.act == Act::nothing) {
        // Ends by itself.
    } else if (ending.act == Act::line) {
        ASSERT_TRUE(testing_support::answer_prompts(pane,
                                                    {{toroid_design_first, "230"},
                                                     {"(B) ....=?", "9"},
                                                     {"(A) ...........=?", "0.8"},
                                                     {"360)?", "340"}},
                                                    setting.typing));
        ASSERT_TRUE(pane.wait_for_text("Y/N?"));
    } else {
        ASSERT_TRUE(pane.wait_for_text(toroid_design_first));
    }
    const Ending as_ending{ending.name, &toroid_design,  Input::terminal,      {}, nullptr, "",
                           ending.act,  ending.act_text, ending.signal_number, 0,  nullptr};
    act(run, as_ending);
    ASSERT_TRUE(run.wait_until_program_ended()) << pane.capture_text();
    EXPECT_FALSE(run.modes_before().empty());
    EXPECT_EQ(run.modes_after(), run.modes_before());
    EXPECT_EQ(pane.display("#{keypad_flag}"), setting.typing == Typing::keypad ? "1" : "0");
    const std::string tab_line = "<" + std::string(setting.tab_width - 1, ' ') + ">";
    const std::vector<std::string> rows = pane.screen_rows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), tab_line), rows.end()) << pane.capture_text();
    run.finish_script();
}

INSTANTIATE_TEST_SUITE_P(Robustness, EndingAfterSettingTest,
                         testing::Combine(testing::ValuesIn(testing_support::user_settings()),
                                          testing::ValuesIn(setting_endings)),
                         [](const testing::TestParamInfo<SettingAndEnding>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    std::get<1>(info.param).name;
                         });

// Killing the pane hangs up the terminal: reads and writes fail with EIO and
// SIGHUP arrives. The program must end soon, neither hanging nor spinning.
TEST(HangUp, KillingThePaneEndsTheProgram) {
    SKIP_WITHOUT_TMUX();
    ScriptedRun run(ecore_design, Input::terminal);
    ASSERT_TRUE(run.pane().wait_for_text(ecore_design_first));
    const pid_t pid = run.program_pid();
    ASSERT_GT(pid, 0);
    run.pane().kill_pane();
    // Ended, or ended and not yet reaped by its new parent.
    const bool gone = testing_support::poll_until(
        [&] {
            const char state = testing_support::process_state(pid);
            return state == 0 || state == 'Z';
        },
        std::chrono::seconds(5));
    EXPECT_TRUE(gone) << "the program still runs after its terminal was hung up";
}

}  // namespace
