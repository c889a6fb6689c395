// The program in a real terminal: the worked example end to end, the colours of
// the Imax line, and the exit status of each way out.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/screen_fixture.h"
#include "harness/tmux_session.h"

namespace {

using testing_support::TmuxSession;

const char* const program = PROGRAM_BINARY_DIR "/ecore_from_iron";

// The ends of the five prompts, which differ from each other.
const char* const prompt_ends[] = {"(см) ...................?", "(см) ....................?",
                                   "(см)............?", "(В) .............?", "(B) .............?"};

// Types the five core and voltage values of the worked example, waiting for each prompt.
void type_worked_example_core(TmuxSession& pane) {
    ASSERT_TRUE(testing_support::answer_prompts(pane, {{prompt_ends[0], "2"},
                                                       {prompt_ends[1], "3"},
                                                       {prompt_ends[2], "3"},
                                                       {prompt_ends[3], "220"},
                                                       {prompt_ends[4], "12"}}));
}

TEST(EcoreFromIronTerminal, WorkedExampleEndToEnd) {
    SKIP_WITHOUT_TMUX();
    TmuxSession pane({program});
    ASSERT_NO_FATAL_FAILURE(type_worked_example_core(pane));
    ASSERT_TRUE(pane.wait_for_text("(Imax) ... = 1.544 A"));
    ASSERT_TRUE(pane.wait_for_text("I max (A)?"));

    // Row 11: eight blanks in black on light grey, then the line in black on green.
    const auto cells = testing_support::parse_pane_cells(pane.capture_with_escapes());
    ASSERT_GE(cells.size(), 11u);
    const auto& imax_row = cells[10];
    ASSERT_GE(imax_row.size(), 70u);
    EXPECT_EQ(imax_row[7].background, 7);
    for (int column = 9; column <= 70; ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(imax_row[column - 1].foreground, 0);
        EXPECT_EQ(imax_row[column - 1].background, 2);
    }

    pane.type_line("1.5");
    ASSERT_TRUE(pane.wait_for_text("Y/N?"));
    testing_support::expect_pane_shows(pane, "ecore_from_iron/screens/worked_example.txt");

    pane.type_line("y");
    EXPECT_EQ(pane.wait_for_exit(), 0);
}

// The user's own settings of the terminal change nothing of the screens: the
// same worked example, cell for cell, after each (answers on the keypad where
// it is left in application mode).
class EcoreFromIronAfterSetting : public testing::TestWithParam<testing_support::UserSetting> {};

TEST_P(EcoreFromIronAfterSetting, WorkedExampleShowsItsScreen) {
    SKIP_WITHOUT_TMUX();
    const testing_support::UserSetting& setting = GetParam();
    TmuxSession pane(testing_support::after_setting(setting, {program}));
    ASSERT_TRUE(testing_support::answer_prompts(pane,
                                                {{prompt_ends[0], "2"},
                                                 {prompt_ends[1], "3"},
                                                 {prompt_ends[2], "3"},
                                                 {prompt_ends[3], "220"},
                                                 {prompt_ends[4], "12"},
                                                 {"I max (A)?", "1.5"}},
                                                setting.typing));
    ASSERT_TRUE(pane.wait_for_text("Y/N?"));
    testing_support::expect_pane_shows(pane, "ecore_from_iron/screens/worked_example.txt");
    ASSERT_TRUE(testing_support::answer_prompts(pane, {{"Y/N?", "y"}}, setting.typing));
    EXPECT_EQ(pane.wait_for_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(UserSettings, EcoreFromIronAfterSetting,
                         testing::ValuesIn(testing_support::user_settings()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EcoreFromIronTerminal, ExitStatuses) {
    SKIP_WITHOUT_TMUX();
    {
        SCOPED_TRACE("stop key at a prompt");
        TmuxSession pane({program});
        ASSERT_TRUE(pane.wait_for_text(prompt_ends[0]));
        pane.send_key("C-c");
        EXPECT_EQ(pane.wait_for_exit(), 0);
    }
    {
        // 1e39 is beyond the Single range: an overflow at its store.
        SCOPED_TRACE("error stop");
        TmuxSession pane({program});
        ASSERT_TRUE(pane.wait_for_text(prompt_ends[0]));
        pane.type_line("1e39");
        EXPECT_EQ(pane.wait_for_exit(), 1);
        EXPECT_NE(pane.capture_text().find("Error 6  at pgm-ctr:"), std::string::npos);
    }
}

}  // namespace
