// The toroidal-transformer dialogue run in memory: whole screens of the worked
// examples, the power classes at their boundaries, every way back, the error stops.
#include "toroid_design.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <console/console.h>
#include "fixtures/english_screens.h"
#include "fixtures/program_source.h"
#include "fixtures/screen_fixture.h"
#include "harness/environment.h"
#include "harness/memory_terminal.h"

namespace {

using testing_support::expect_screen;
using testing_support::ProgramRun;
using testing_support::screen_attributes;
using testing_support::screen_row;

const std::string section_unit = " см^2";
const std::string watt_unit = " Вт";
const std::string wrong_grade_before = "           Было введено";
const std::string wrong_grade_after = "- Это неверная марка стали";

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string attribute_row(const console::Console& console, int row) {
    std::string all = screen_attributes(console);
    return all.substr(static_cast<std::size_t>(row - 1) * 81, 80);
}

TEST(ToroidDesign, StartScreenWaitsForThePrimaryVoltage) {
    const ProgramRun run(toroid_design, "");
    EXPECT_EQ(run.status, 0);
    expect_screen(run.console, "toroid_design/screens/start.txt");
}

struct WorkedExample {
    const char* keys;
    const char* screen;
};

TEST(ToroidDesign, WorkedExamplesFillTheResultsScreen) {
    const WorkedExample examples[] = {
        {"230\r9\r0.8\r340\r", "toroid_design/screens/example_class1.txt"},
        {"220\r15\r1.2\r310\r", "toroid_design/screens/example_class2.txt"},
        {"220\r24\r2\r330\r", "toroid_design/screens/example_class4_low.txt"},
        {"220\r36\r2.5\r360\r", "toroid_design/screens/example_class4_high.txt"},
    };
    for (const WorkedExample& example : examples) {
        SCOPED_TRACE(example.keys);
        const ProgramRun run(toroid_design, example.keys);
        EXPECT_EQ(run.status, 0);
        expect_screen(run.console, example.screen);
    }
}

// Latin and Cyrillic look-alikes are told apart by their bytes: a Latin capital is
// one byte, its Cyrillic twin two.
TEST(ToroidDesign, LookAlikeLettersAreTheRightOnes) {
    const ProgramRun run(toroid_design, "");
    EXPECT_TRUE(ends_with(screen_row(run.console, 7), "(B) .....=?")) << screen_row(run.console, 7);
    const ProgramRun run_2(toroid_design, "230\r");
    EXPECT_TRUE(ends_with(screen_row(run_2.console, 8), "(B) ....=?"))
        << screen_row(run_2.console, 8);
    const ProgramRun run_3(toroid_design, "230\r9\r");
    EXPECT_TRUE(ends_with(screen_row(run_3.console, 9), "(A) ...........=?"))
        << screen_row(run_3.console, 9);

    const ProgramRun run_4(toroid_design, "230\r9\r0.8\r340\r");
    EXPECT_TRUE(ends_with(screen_row(run_4.console, 8), "= 230 B")) << screen_row(run_4.console, 8);
    EXPECT_TRUE(ends_with(screen_row(run_4.console, 9), "= 9 B")) << screen_row(run_4.console, 9);
    EXPECT_TRUE(ends_with(screen_row(run_4.console, 10), "= 0.04 A"))
        << screen_row(run_4.console, 10);
    EXPECT_TRUE(ends_with(screen_row(run_4.console, 11), "= 0.80 A"))
        << screen_row(run_4.console, 11);
    EXPECT_TRUE(ends_with(screen_row(run_4.console, 19), "  \xD0\xAD - 340"))
        << screen_row(run_4.console, 19);  // Cyrillic Э
    EXPECT_EQ(screen_row(run_4.console, 21).substr(0, 14), "          d`c ");
    EXPECT_EQ(screen_row(run_4.console, 23).substr(32),
              " B\xD1\x8B\xD1\x85\xD0\xBE\xD0\xB4 Y/N?");  // Latin B, ыход
}

struct BoundaryCase {
    const char* secondary_power;
    const char* core_section;   // row 12, "##.##"
    const char* overall_power;  // row 14, "###.#"
};

// The secondary voltage is the power and the current 1 A, so the core section on the
// results screen names the class that fired and the overall power the efficiency.
TEST(ToroidDesign, PowerClassBoundariesCompareTheStoredSingles) {
    // clang-format off
    const BoundaryCase cases[] = {
        // power       section   overall     class, efficiency
        {"8",        " 3.16",  " 10.0"},  // 1, 0.8: exactly 10
        {"8.000001", " 2.87",  " 10.0"},  // 2, 0.8: just above 10
        {"10",       " 3.21",  " 12.5"},  // 2, 0.8 (not 0.9)
        {"27",       " 4.98",  " 30.0"},  // 2, 0.9: exactly 30
        {"30",       " 4.81",  " 33.3"},  // 3, 0.9 (not 0.92)
        {"46",       " 5.89",  " 50.0"},  // 3, 0.92: exactly 50
        {"50",       " 5.90",  " 54.3"},  // 4, 0.92 (not 0.95)
        {"114",      " 8.76",  "120.0"},  // 4, 0.95: exactly 120, accepted
    };
    // clang-format on
    for (const BoundaryCase& c : cases) {
        SCOPED_TRACE(c.secondary_power);
        const ProgramRun run(toroid_design,
                             "220\r" + std::string(c.secondary_power) + "\r1\r310\r");
        EXPECT_TRUE(ends_with(screen_row(run.console, 12),
                              std::string("=") + c.core_section + section_unit))
            << screen_row(run.console, 12);
        EXPECT_TRUE(
            ends_with(screen_row(run.console, 14), std::string("=") + c.overall_power + watt_unit))
            << screen_row(run.console, 14);
    }
}

TEST(ToroidDesign, PowerAboveTheLimitShowsItsMessageAndAsksAgain) {
    struct MessageCase {
        const char* secondary_power;
        const char* screen;
    };
    const MessageCase cases[] = {
        {"114.0001", "toroid_design/screens/power_message_overall.txt"},    // 120.0001 overall
        {"120", "toroid_design/screens/power_message_overall.txt"},         // 126.3 overall
        {"120.0001", "toroid_design/screens/power_message_secondary.txt"},  // no efficiency
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.secondary_power);
        const ProgramRun run(toroid_design,
                             "220\r" + std::string(c.secondary_power) + "\r1\r310\r");
        expect_screen(run.console, c.screen);
    }
}

TEST(ToroidDesign, PowerMessageComesBeforeAWrongGrade) {
    const ProgramRun run(toroid_design, "220\r200\r1\r999\r");
    expect_screen(run.console, "toroid_design/screens/power_message_secondary.txt");
}

TEST(ToroidDesign, AfterAPowerMessageAllFourValuesAreAskedAgain) {
    const ProgramRun run(toroid_design, "220\r200\r1\r310\r220\r15\r1.2\r310\r");
    expect_screen(run.console, "toroid_design/screens/example_class2.txt");
}

TEST(ToroidDesign, WrongGradeShowsItInFreeFormatAndAsksOnlyTheGrade) {
    const struct {
        const char* grade;
        const char* shown;
    } cases[] = {
        {"315", " 315 "}, {"0", " 0 "}, {"-310", "-310 "}, {"abc", " 0 "}, {"360.5", " 360.5 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grade);
        const ProgramRun run(toroid_design, "220\r15\r1.2\r" + std::string(c.grade) + "\r");
        EXPECT_EQ(screen_row(run.console, 1), "");
        EXPECT_EQ(screen_row(run.console, 2), "");
        EXPECT_EQ(screen_row(run.console, 3), wrong_grade_before + c.shown + wrong_grade_after);
    }

    const ProgramRun run_2(toroid_design, "220\r15\r1.2\r315\r310.5\r");
    expect_screen(run_2.console, "toroid_design/screens/wrong_grade.txt");
    const ProgramRun run_3(toroid_design, "220\r15\r1.2\r315\r310.5\r310\r");
    expect_screen(run_3.console, "toroid_design/screens/example_class2.txt");
}

TEST(ToroidDesign, GradeTypedWithAZeroFractionIsAccepted) {
    const ProgramRun run(toroid_design, "220\r15\r1.2\r310.0\r");
    expect_screen(run.console, "toroid_design/screens/example_class2.txt");
}

TEST(ToroidDesign, AnswerNStartsANewCalculation) {
    for (const char* answer : {"N\r", "n\r"}) {
        SCOPED_TRACE(answer);
        const ProgramRun run(toroid_design, std::string("230\r9\r0.8\r340\r") + answer);
        expect_screen(run.console, "toroid_design/screens/start.txt");
    }
    const ProgramRun run_2(toroid_design, "230\r9\r0.8\r340\rN\r220\r15\r1.2\r310\r");
    expect_screen(run_2.console, "toroid_design/screens/example_class2.txt");
}

TEST(ToroidDesign, AnswerYClearsTheScreenAndEnds) {
    for (const char* answer : {"Y\r", "y\r", " y\r"}) {
        SCOPED_TRACE(answer);
        // Keys after the answer would show on the screen if the program went on.
        const ProgramRun run(toroid_design, std::string("230\r9\r0.8\r340\r") + answer + "N\r");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.terminal.exit_status(), 0);
        for (int row = 1; row <= 25; ++row)
            EXPECT_EQ(screen_row(run.console, row), "") << "row " << row;
        EXPECT_EQ(attribute_row(run.console, 1), std::string(80, 'W'));
    }
}

TEST(ToroidDesign, AnyOtherAnswerShowsThePromptAloneWithoutATone) {
    for (const char* answer : {"\r", "yes\r", "1\r", "y \r", "\"n \"\r"}) {
        SCOPED_TRACE(answer);
        const ProgramRun run(toroid_design, std::string("230\r9\r0.8\r340\r") + answer);
        expect_screen(run.console, "toroid_design/screens/exit_prompt_again.txt");
        EXPECT_TRUE(run.terminal.tone_starts().empty());
    }
    const ProgramRun run_2(toroid_design, "230\r9\r0.8\r340\rx\rx\r");
    expect_screen(run_2.console, "toroid_design/screens/exit_prompt_again.txt");
}

struct ErrorCase {
    const char* keys;
    int code;
    const char* failing_statement;
    int report_row;
};

TEST(ToroidDesign, ImpossibleInputsEndInAnErrorStop) {
    // clang-format off
    const ErrorCase cases[] = {
        // keys                    code  statement that fails                          row
        // division by zero
        {"220\r15\r0\r310\r",      11, "turns_per_volt_a = row.turns_numerator_a",    12},
        {"220\r0\r1.2\r310\r",     11, "turns_per_volt_a = row.turns_numerator_a",    12},
        {"0\r15\r1.2\r310\r",      11, "primary_current = overall_power /",           12},
        // square root of a negative value
        {"220\r-15\r1.2\r310\r",    5, "core_section = square_root(overall_power);",  12},
        {"-220\r15\r1.2\r310\r",    5, "primary_wire_diameter = square_root(",        12},
        {"220\r-15\r-1.2\r310\r",   5, "secondary_wire_diameter = square_root(",      12},
        // beyond the Single range
        {"1e39\r",                  6, "primary_voltage =",                            9},
        {"220\r1e20\r1e20\r310\r",  6, "secondary_power = secondary_current *",       12},
    };
    // clang-format on
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.keys);
        const ProgramRun run(toroid_design, c.keys);
        EXPECT_EQ(run.status, 1);
        const std::string report = "Error " + std::to_string(c.code) + "  at pgm-ctr: " +
                                   std::to_string(testing_support::place_of_check_after(
                                       "toroid_design", c.failing_statement));
        EXPECT_EQ(screen_row(run.console, c.report_row), report);
        EXPECT_EQ(attribute_row(run.console, c.report_row).substr(0, report.size() + 1),
                  std::string(report.size() + 1, 'k'));
        EXPECT_EQ(screen_row(run.console, c.report_row + 1), "");
    }
}

// The same dialogue in English: the same rows, colours and numbers.
TEST(ToroidDesign, EnglishScreens) {
    const testing_support::ScopedLanguage english("en_US.UTF-8");
    const testing_support::EnglishScreenCase cases[] = {
        {"", "start.txt"},
        {"230\r9\r0.8\r340\r", "example_class1.txt"},
        {"220\r15\r1.2\r310\r", "example_class2.txt"},
        {"220\r24\r2\r330\r", "example_class4_low.txt"},
        {"220\r36\r2.5\r360\r", "example_class4_high.txt"},
        {"220\r120\r1\r310\r", "power_message_overall.txt"},
        {"220\r120.0001\r1\r310\r", "power_message_secondary.txt"},
        {"220\r15\r1.2\r315\r310.5\r", "wrong_grade.txt"},
        {"230\r9\r0.8\r340\rx\r", "exit_prompt_again.txt"},
    };
    testing_support::expect_english_screens(toroid_design, "toroid_design", cases);
}

}  // namespace
