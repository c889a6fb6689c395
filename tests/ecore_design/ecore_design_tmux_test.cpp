// The built ecore_design binary in a real 80x25 terminal (tmux): what a person at
// the keyboard sees, the cursor, the exit status and the terminal left behind.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/screen_fixture.h"
#include "harness/tmux_session.h"

namespace {

using testing_support::TmuxSession;

const std::string program = PROGRAM_BINARY_DIR "/ecore_design";

// The pane's text without the line tmux adds once the command has ended.
std::string screen_without_dead_pane_notice(TmuxSession& pane) {
    std::istringstream rows(pane.capture_text());
    std::string text;
    for (std::string row; std::getline(rows, row);) {
        if (!row.starts_with("Pane is dead"))
            text += row + "\n";
    }
    return text;
}

TEST(EcoreDesignTerminal, FirstWorkedExampleThenYes) {
    SKIP_WITHOUT_TMUX();
    TmuxSession pane({program});
    ASSERT_TRUE(testing_support::answer_prompts(
        pane, {{"(B) =?", "220"}, {"обмотке (B) =?", "12"}, {"(A) =?", "1"}}));
    ASSERT_TRUE(pane.wait_for_text("Y/N ?"));

    testing_support::expect_pane_shows(pane, "ecore_design/screens/example_220_12_1.txt");
    const TmuxSession::Cursor cursor = pane.cursor();
    EXPECT_EQ(cursor.x, 45);             // column 46: after "? "
    EXPECT_EQ(cursor.y, 18);             // row 19
    EXPECT_TRUE(pane.cursor_visible());  // shown while the line is edited

    pane.type_line("Y");
    EXPECT_EQ(pane.wait_for_exit(), std::optional<int>(0));
    EXPECT_EQ(screen_without_dead_pane_notice(pane).find_first_not_of(" \n"), std::string::npos);
}

// The user's own settings of the terminal change nothing of the screens: the
// same worked example, cell for cell, after each (answers on the keypad where
// it is left in application mode).
class EcoreDesignAfterSetting : public testing::TestWithParam<testing_support::UserSetting> {};

TEST_P(EcoreDesignAfterSetting, FirstWorkedExampleShowsItsScreen) {
    SKIP_WITHOUT_TMUX();
    const testing_support::UserSetting& setting = GetParam();
    TmuxSession pane(testing_support::after_setting(setting, {program}));
    ASSERT_TRUE(testing_support::answer_prompts(
        pane, {{"(B) =?", "220"}, {"обмотке (B) =?", "12"}, {"(A) =?", "1"}}, setting.typing));
    ASSERT_TRUE(pane.wait_for_text("Y/N ?"));
    testing_support::expect_pane_shows(pane, "ecore_design/screens/example_220_12_1.txt");
    EXPECT_EQ(pane.cursor().x, 45);
    EXPECT_EQ(pane.cursor().y, 18);
    ASSERT_TRUE(testing_support::answer_prompts(pane, {{"Y/N ?", "Y"}}, setting.typing));
    EXPECT_EQ(pane.wait_for_exit(), std::optional<int>(0));
}

INSTANTIATE_TEST_SUITE_P(UserSettings, EcoreDesignAfterSetting,
                         testing::ValuesIn(testing_support::user_settings()),
                         [](const auto& info) { return std::string(info.param.name); });

// Keys from a pipe, the screen on the terminal: the terminal's output
// processing is still set as the screens need it, whatever the user's setting.
TEST(EcoreDesignTerminal, KeysFromAPipeAfterEachSetting) {
    SKIP_WITHOUT_TMUX();
    for (const testing_support::UserSetting& setting : testing_support::user_settings()) {
        SCOPED_TRACE(setting.command);
        // The pipe stays open, so the program waits at its exit prompt; the pane
        // and what runs in it go with the session.
        TmuxSession pane(testing_support::after_setting(
            setting, {"sh", "-c", "(printf '220\\r12\\r1\\r'; sleep 60) | \"$0\"", program}));
        ASSERT_TRUE(pane.wait_for_text("Y/N ?"));
        testing_support::expect_pane_shows(pane, "ecore_design/screens/example_220_12_1.txt");
    }
}

// The language comes from the environment the terminal gives the program.
TEST(EcoreDesignTerminal, FirstWorkedExampleInEnglish) {
    SKIP_WITHOUT_TMUX();
    TmuxSession pane({"env", "-u", "LANGUAGE", "-u", "LC_ALL", "-u", "LC_MESSAGES",
                      "LANG=en_GB.UTF-8", program});
    ASSERT_TRUE(testing_support::answer_prompts(
        pane,
        {{"Primary voltage (V) =?", "220"}, {"secondary voltage (V) =?", "12"}, {"(A) =?", "1"}}));
    ASSERT_TRUE(pane.wait_for_text("Exit (Y/N)?"));

    testing_support::expect_pane_shows(pane, "ecore_design/screens/en/example_220_12_1.txt");
    EXPECT_EQ(pane.cursor().x, 45);  // column 46: after "? ", as in Russian
    pane.type_line("y");
    EXPECT_EQ(pane.wait_for_exit(), std::optional<int>(0));
}

TEST(EcoreDesignTerminal, ErrorStopExitsWithStatusOne) {
    SKIP_WITHOUT_TMUX();
    TmuxSession pane({program});
    ASSERT_TRUE(pane.wait_for_text("(B) =?"));
    pane.type_line("1E39");
    EXPECT_EQ(pane.wait_for_exit(), std::optional<int>(1));
    EXPECT_TRUE(std::regex_search(pane.capture_text(), std::regex("\nError 6  at pgm-ctr: \\d+")));
}

TEST(EcoreDesignTerminal, CtrlCAtAPromptEndsAtOnceAndRestoresTheTerminal) {
    SKIP_WITHOUT_TMUX();
    // The program path reaches the shell as an argument, not as part of its script.
    // Ctrl+C signals the whole foreground group; the trap keeps this shell alive to
    // report (exec resets a trap with a handler, so the program gets the default).
    // The shell waits at the end so that the cursor is read before the pane dies
    // (tmux hides it for its notice of a dead pane).
    TmuxSession pane({"sh", "-c",
                      "trap : INT; \"$1\"; echo \"status=$?\"; stty -a; echo stty-done; read x",
                      "sh", program});
    ASSERT_TRUE(pane.wait_for_text("(B) =?"));
    pane.send_text("22");
    pane.send_key("C-c");
    ASSERT_TRUE(pane.wait_for_text("stty-done"));
    const std::string text = pane.capture_text();
    EXPECT_NE(text.find("status=0"), std::string::npos) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("(^|\\s)icanon(\\s|$)"))) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("(^|\\s)echo(\\s|$)"))) << text;
    EXPECT_TRUE(pane.cursor_visible());
    pane.send_key("Enter");
    EXPECT_EQ(pane.wait_for_exit(), std::optional<int>(0));
}

}  // namespace
