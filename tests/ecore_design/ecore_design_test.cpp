// The whole ecore_design dialogue against the in-memory terminal: scripted keys in,
// the complete screen (text, colour of every cell, cursor) compared with expected
// screens under screens/. A script that runs out ends the process at its key wait,
// so each screen is the one the program shows while it waits there.
#include "ecore_design.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fixtures/english_screens.h"
#include "fixtures/program_source.h"
#include "fixtures/screen_fixture.h"
#include "fixtures/text_file.h"
#include "harness/environment.h"
#include "harness/memory_terminal.h"

namespace {

using testing_support::ProgramRun;
using testing_support::read_file;

constexpr const char* example_220_12_1 = "ecore_design/screens/example_220_12_1.txt";
constexpr const char* example_127_6_3_0_3 = "ecore_design/screens/example_127_6.3_0.3.txt";
constexpr const char* start_screen = "ecore_design/screens/start.txt";
constexpr const char* asked_again = "ecore_design/screens/asked_again.txt";
constexpr const char* ended = "ecore_design/screens/ended.txt";

// An error screen fixture holds "{place}" (7 characters) where the report shows its
// place number; the row, its colours and the cursor close up to the real width.
std::string error_fixture(const std::string& path, int place) {
    const std::string digits = std::to_string(place);
    const std::string marker = "{place}";
    const std::size_t shrink = marker.size() - digits.size();
    std::vector<std::string> lines;
    std::istringstream in(read_file(std::string(TEST_SOURCE_DIR) + "/" + path));
    for (std::string line; std::getline(in, line);) lines.push_back(line);

    int marker_row = -1;
    std::size_t marker_column = 0;  // index in the row's characters (not bytes)
    for (int row = 0; row < 25 && marker_row < 0; ++row) {
        const std::size_t at = lines[row].find(marker);
        if (at == std::string::npos)
            continue;
        marker_row = row;
        marker_column = at - 1;  // rows with a report hold only ASCII before it
        lines[row].replace(at, marker.size(), digits);
        lines[row].insert(lines[row].size() - 1, shrink, ' ');
    }
    EXPECT_GE(marker_row, 0) << path << " has no {place}";
    if (marker_row < 0)
        return {};
    std::string& colours = lines[25 + marker_row];
    colours.erase(marker_column + digits.size(), shrink);
    colours.append(shrink, colours.back());
    int cursor_row = 0;
    std::size_t cursor_column = 0;
    std::sscanf(lines[50].c_str(), "cursor %d %zu", &cursor_row, &cursor_column);
    if (cursor_row == marker_row + 1 && cursor_column > marker_column + 1)
        cursor_column -= shrink;
    lines[50] = "cursor " + std::to_string(cursor_row) + " " + std::to_string(cursor_column);

    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

char32_t cell(const ProgramRun& run, int row, int column) {
    return testing_support::screen_cell(run.console, row, column).character;
}

TEST(EcoreDesignDialogue, StartScreenWaitsAtTheFirstPrompt) {
    const ProgramRun run(ecore_design, "");
    EXPECT_EQ(run.status, 0);
    testing_support::expect_screen(run.console, start_screen);
}

// Every script ends at the exit prompt of its last calculation.
TEST(EcoreDesignDialogue, ResultsScreens) {
    struct Case {
        const char* what;
        std::string keys;
        const char* screen;
    };
    const Case cases[] = {
        {"first worked example", "220\r12\r1\r", example_220_12_1},
        {"second worked example", "127\r6.3\r0.3\r", example_127_6_3_0_3},
        {"only the bad value is re-asked", "220\r0\r1\r12\r", example_220_12_1},
        {"every value re-asked, 1,5 reads as 1", "0\r-12\rabc\r-1\r220\r12\r1,5\r",
         example_220_12_1},
        {"N starts over with new values", "220\r12\r1\rN\r127\r6.3\r0.3\r", example_127_6_3_0_3},
        {"n starts over after a re-asked answer", "220\r12\r1\rx\rn\r127\r6.3\r0.3\r",
         example_127_6_3_0_3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run(ecore_design, c.keys);
        EXPECT_EQ(run.status, 0);
        testing_support::expect_screen(run.console, c.screen);
    }
}

TEST(EcoreDesignDialogue, ReaskPromptsStackUnderTheInput) {
    const ProgramRun run(ecore_design, "0\r-12\rabc\r-1\r220\r12\r");
    EXPECT_EQ(run.status, 0);
    testing_support::expect_screen(run.console, "ecore_design/screens/reasked.txt");
}

// Re-asks beyond row 24 scroll the dialogue; the footer keeps row 25.
TEST(EcoreDesignDialogue, ManyReasksScrollAboveTheFooter) {
    std::string keys = "0\r12\r1\r";
    for (int i = 0; i < 30; ++i) keys += "-1\r";
    const ProgramRun run(ecore_design, keys);
    EXPECT_EQ(testing_support::screen_row(run.console, 25).substr(36),
              "Ctrl+C - выход из программы в любой момент");
    for (int row = 1; row <= 24; ++row) {
        EXPECT_TRUE(testing_support::screen_row(run.console, row).starts_with("   "))
            << "row " << row;
    }
    EXPECT_TRUE(testing_support::screen_row(run.console, 23).ends_with("0(B)? -1"));
    EXPECT_TRUE(testing_support::screen_row(run.console, 24).ends_with("0(B)?"));
    EXPECT_EQ(run.console.screen().cursor_row, 24);
}

// The load current typed, then either its re-ask prompt or the results' exit prompt.
TEST(EcoreDesignDialogue, OnlyValuesAboveZeroAreAccepted) {
    struct Case {
        const char* typed;
        bool reasked;
    };
    const Case cases[] = {
        {"0", true},     {"-0.5", true},   {"", true},     {"abc", true},   {"-", true},
        {"1E-50", true}, {"0.001", false}, {" 2A", false}, {"1e-3", false}, {"&H1F", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        const ProgramRun run(ecore_design, std::string("220\r12\r") + c.typed + "\r");
        if (c.reasked) {
            EXPECT_TRUE(testing_support::screen_row(run.console, 7).ends_with("0(A)?"));
            EXPECT_EQ(run.console.screen().cursor_row, 7);
        } else {
            EXPECT_TRUE(testing_support::screen_row(run.console, 19).ends_with("Y/N ?"));
        }
    }
}

TEST(EcoreDesignDialogue, ExitPromptAnswers) {
    struct Case {
        std::string answers;
        const char* screen;
        std::size_t tones;
    };
    const Case cases[] = {
        {"Y\r", ended, 0},
        {"y\r", ended, 0},
        {"  y\r", ended, 0},  // leading blanks are skipped by the text field
        {"N\r", start_screen, 0},
        {"n\r", start_screen, 0},
        {"\r", asked_again, 1},
        {"yes\r", asked_again, 1},
        {"1\r", asked_again, 1},
        {"y \r", asked_again, 1},                // a trailing blank stays in the answer
        {"\xd0\x94\xd0\xb0\r", asked_again, 1},  // Cyrillic keys are ignored: empty
        {"x\rq\r", asked_again, 2},
        {"x\rY\r", ended, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("answers \"" + c.answers + "\"");
        const ProgramRun run(ecore_design, "220\r12\r1\r" + c.answers);
        EXPECT_EQ(run.status, 0);
        testing_support::expect_screen(run.console, c.screen);
        EXPECT_EQ(run.terminal.tone_starts().size(), c.tones);
    }
}

TEST(EcoreDesignDialogue, ArithmeticFaultsStopWithTheirReport) {
    struct Case {
        const char* what;
        const char* keys;
        const char* screen;
        const char* statement;
    };
    const Case cases[] = {
        {"typed value beyond Single", "1E39\r", "ecore_design/screens/overflow_typed.txt",
         "primary_voltage = input_number("},
        {"secondary power beyond Single", "220\r1E20\r1E20\r",
         "ecore_design/screens/overflow_calculated.txt",
         "secondary_power = winding_current * secondary_voltage;"},
        {"power underflows to 0, turns divide by it", "220\r1E-30\r1E-30\r",
         "ecore_design/screens/division_by_zero.txt",
         "primary_turns = (primary_voltage * 50) / core_section;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run(ecore_design, c.keys);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(testing_support::screen_fixture(run.console),
                  error_fixture(c.screen, testing_support::place_of_check_after("ecore_design",
                                                                                c.statement)));
    }
}

// Latin and Cyrillic look-alikes stand exactly where the dialogue wants each.
TEST(EcoreDesignDialogue, LookAlikeLettersAreTheRightOnes) {
    struct Letter {
        int row;
        int column;
        char32_t code;
    };
    const ProgramRun input(ecore_design, "0\r-12\rabc\r-1\r220\r12\r");
    const Letter input_letters[] = {
        {4, 36, U'B'}, {5, 49, U'B'}, {6, 32, U'A'},   // (B), (B), (A) of the prompts
        {7, 57, U'B'}, {9, 57, U'B'}, {10, 65, U'A'},  // and of the re-asks
    };
    for (const Letter& l : input_letters) {
        EXPECT_EQ(cell(input, l.row, l.column), l.code)
            << "row " << l.row << " column " << l.column;
    }

    const ProgramRun results(ecore_design, "220\r12\r1\r");
    const Letter result_letters[] = {
        {4, 62, U'\u0412'},   // volts of the primary: Cyrillic
        {5, 61, U'B'},        // volts of the secondary: Latin
        {6, 62, U'A'},        // amperes: Latin
        {10, 61, U'A'},       //
        {8, 62, U'\u0412'},   // watts: Cyrillic
        {19, 34, U'\u0412'},  // the exit word: Cyrillic
        {19, 40, U'Y'},       // Y/N: Latin
        {19, 42, U'N'},
    };
    for (const Letter& l : result_letters) {
        EXPECT_EQ(cell(results, l.row, l.column), l.code)
            << "row " << l.row << " column " << l.column;
    }
}

// The same dialogue in English: the same rows, colours and numbers.
TEST(EcoreDesignDialogue, EnglishScreens) {
    const testing_support::ScopedLanguage english("en_US.UTF-8");
    const testing_support::EnglishScreenCase cases[] = {
        {"", "start.txt"},
        {"0\r-12\rabc\r-1\r220\r12\r", "reasked.txt"},
        {"220\r12\r1\r", "example_220_12_1.txt"},
        {"127\r6.3\r0.3\r", "example_127_6.3_0.3.txt"},
        {"220\r12\r1\rx\r", "asked_again.txt"},
    };
    testing_support::expect_english_screens(ecore_design, "ecore_design", cases);
}

}  // namespace
