// The program on a real terminal: one worked example end to end, its colours, the
// answer Y and the exit status.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/screen_fixture.h"
#include "harness/tmux_session.h"

namespace {

using testing_support::PaneCell;
using testing_support::TmuxSession;

// Black on light grey for the results, black on red for the prompt (palette numbers).
void expect_colours(const PaneCell& cell, int foreground, int background, const char* where) {
    EXPECT_EQ(cell.foreground, foreground) << where;
    EXPECT_EQ(cell.background, background) << where;
}

TEST(ToroidDesignTerminal, WorkedExampleEndToEnd) {
    SKIP_WITHOUT_TMUX();
    TmuxSession pane({PROGRAM_BINARY_DIR "/toroid_design"});

    ASSERT_TRUE(testing_support::answer_prompts(pane, {{"(B) .....=?", "230"},
                                                       {"(B) ....=?", "9"},
                                                       {"(A) ...........=?", "0.8"},
                                                       {"360)?", "340"}}));
    ASSERT_TRUE(pane.wait_for_text("Y/N?"));

    testing_support::expect_pane_shows(pane, "toroid_design/screens/example_class1.txt");

    const auto cells = testing_support::parse_pane_cells(pane.capture_with_escapes());
    ASSERT_GE(cells.size(), 25u);
    expect_colours(cells[7][60], 0, 7, "primary voltage value, row 8");
    expect_colours(cells[20][10], 0, 7, "d of the last label, row 21");
    // A blank shows only its background; the terminal may report no foreground for it.
    EXPECT_EQ(cells[22][0].background, 7) << "blanks before the prompt, row 23";
    EXPECT_EQ(cells[22][31].background, 7) << "last blank before the prompt";
    for (int column = 32; column < 44; ++column) {
        expect_colours(cells[22][column], 0, 4, "exit prompt and its question mark, row 23");
    }
    EXPECT_EQ(cells[22][33].character, "B");  // Latin, not the Cyrillic look-alike
    EXPECT_EQ(pane.cursor().y, 22);
    EXPECT_EQ(pane.cursor().x, 44);

    pane.type_line("Y");
    EXPECT_EQ(pane.wait_for_exit(), 0);
    // tmux reports the ended command in a line of its own; everything else is blank.
    for (const std::string& row : pane.screen_rows()) {
        if (row.rfind("Pane is dead", 0) != 0) {
            EXPECT_EQ(row, "");
        }
    }
}

// The user's own settings of the terminal change nothing of the screens: the
// same worked example, cell for cell, after each (answers on the keypad where
// it is left in application mode).
class ToroidDesignAfterSetting : public testing::TestWithParam<testing_support::UserSetting> {};

TEST_P(ToroidDesignAfterSetting, WorkedExampleShowsItsScreen) {
    SKIP_WITHOUT_TMUX();
    const testing_support::UserSetting& setting = GetParam();
    TmuxSession pane(
        testing_support::after_setting(setting, {PROGRAM_BINARY_DIR "/toroid_design"}));
    ASSERT_TRUE(testing_support::answer_prompts(pane,
                                                {{"(B) .....=?", "230"},
                                                 {"(B) ....=?", "9"},
                                                 {"(A) ...........=?", "0.8"},
                                                 {"360)?", "340"}},
                                                setting.typing));
    ASSERT_TRUE(pane.wait_for_text("Y/N?"));
    testing_support::expect_pane_shows(pane, "toroid_design/screens/example_class1.txt");
    EXPECT_EQ(pane.cursor().y, 22);
    EXPECT_EQ(pane.cursor().x, 44);
    ASSERT_TRUE(testing_support::answer_prompts(pane, {{"Y/N?", "Y"}}, setting.typing));
    EXPECT_EQ(pane.wait_for_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(UserSettings, ToroidDesignAfterSetting,
                         testing::ValuesIn(testing_support::user_settings()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ToroidDesignTerminal, ZeroCurrentEndsWithTheErrorReportAndStatusOne) {
    SKIP_WITHOUT_TMUX();
    TmuxSession pane({PROGRAM_BINARY_DIR "/toroid_design"});

    ASSERT_TRUE(pane.wait_for_text("(B) .....=?"));
    for (const char* value : {"220", "15", "0", "310"}) pane.type_line(value);
    EXPECT_EQ(pane.wait_for_exit(), 1);
    EXPECT_TRUE(std::regex_search(pane.capture_text(), std::regex("\nError 11  at pgm-ctr: \\d+")))
        << pane.capture_text();
}

}  // namespace
