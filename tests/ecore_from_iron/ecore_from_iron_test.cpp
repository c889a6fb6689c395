// The whole dialogue in memory: typed scripts and the screens they leave.
#include "ecore_from_iron.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "fixtures/english_screens.h"
#include "fixtures/program_source.h"
#include "fixtures/screen_fixture.h"
#include "harness/environment.h"
#include "harness/memory_terminal.h"
#include "runtime/console_object.h"

namespace {

using testing_support::expect_screen;
using testing_support::ProgramRun;
using testing_support::screen_row;

const std::string worked_example = "2\r3\r3\r220\r12\r1.5\r";
const std::string bobbin_height_10 = "2\r3\r10\r220\r12\r1.5\r";

char32_t cell(const ProgramRun& run, int row, int column) {
    return testing_support::screen_cell(run.console, row, column).character;
}

int column_of(const ProgramRun& run, char32_t character, int row) {
    for (int column = 1; column <= 80; ++column) {
        if (cell(run, row, column) == character)
            return column;
    }
    return 0;
}

char32_t last_character(const ProgramRun& run, int row) {
    for (int column = 80; column >= 1; --column) {
        if (cell(run, row, column) != U' ' && cell(run, row, column) != 0)
            return cell(run, row, column);
    }
    return 0;
}

TEST(EcoreFromIron, ResultScreens) {
    struct Case {
        const char* keys;
        const char* screen;
    };
    const Case cases[] = {
        {"2\r3\r3\r220\r12\r1.5\r", "ecore_from_iron/screens/worked_example.txt"},
        // The secondary's first boundary is capped at its 110 turns: one layer.
        {"2\r3\r10\r220\r12\r1.5\r", "ecore_from_iron/screens/bobbin_height_10.txt"},
        // 0.05 V prints in exponent form on a row of its own, pushing the rest down;
        // its winding has no whole turn and no length.
        {"2\r3\r3\r220\r.05\r1\r", "ecore_from_iron/screens/tiny_secondary.txt"},
        // A core of 100 by 100 cm: the section and both powers overflow their
        // pictures, and each unit follows the field's own trailing blank.
        {"100\r100\r3\r220\r12\r1\r", "ecore_from_iron/screens/large_core.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const ProgramRun run(ecore_from_iron, c.keys);
        EXPECT_EQ(run.status, 0);
        expect_screen(run.console, c.screen);
    }
}

TEST(EcoreFromIron, LookAlikeLettersAndLabelLayout) {
    const ProgramRun run(ecore_from_iron, worked_example);
    EXPECT_EQ(cell(run, 4, 64), U'\u0042') << "volts are a Latin B";
    EXPECT_EQ(cell(run, 5, 63), U'\u0042');
    EXPECT_EQ(cell(run, 7, 64), U'\u0412') << "watts begin with a Cyrillic Ve";
    EXPECT_EQ(cell(run, 9, 65), U'\u0041') << "amperes are a Latin A";
    EXPECT_EQ(cell(run, 10, 65), U'\u0041');
    EXPECT_EQ(cell(run, 22, 33), U'\u0412');
    EXPECT_EQ(cell(run, 22, 39), U'\u0059');
    EXPECT_EQ(cell(run, 22, 41), U'\u004E');
    // The two wire-length labels are one character shorter than the rest.
    for (int row = 4; row <= 20; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(column_of(run, U'=', row), row == 15 || row == 16 ? 54 : 55);
    }
    EXPECT_NE(screen_row(run.console, 4).find("первичной  обмотке"), std::string::npos);
    EXPECT_NE(screen_row(run.console, 11).find("в  первичной"), std::string::npos);
    EXPECT_NE(screen_row(run.console, 15).find("первичной  обмотке"), std::string::npos);

    // Rows 8 and 9 are prompts 4 and 5; 13 and 15 the voltage re-asks; 17 the Imax line.
    const ProgramRun run_2(ecore_from_iron, "2\r3\r0\r0\r0\r3\r220\r12\r");
    EXPECT_EQ(cell(run_2, 8, column_of(run_2, U'(', 8) + 1), U'\u0412')
        << "prompt 4 has a Cyrillic Ve";
    EXPECT_EQ(cell(run_2, 9, column_of(run_2, U'(', 9) + 1), U'\u0042') << "prompt 5 has a Latin B";
    EXPECT_EQ(cell(run_2, 13, column_of(run_2, U'(', 13) + 1), U'\u0042');
    EXPECT_EQ(cell(run_2, 15, column_of(run_2, U'(', 15) + 1), U'\u0042');
    EXPECT_EQ(last_character(run_2, 17), U'\u0041');
    EXPECT_EQ(cell(run_2, 19, column_of(run_2, U'(', 19) + 1), U'\u0041');
}

TEST(EcoreFromIron, CoreValuesAreReaskedOnlyAfterAllFiveAreRead) {
    struct Case {
        const char* keys;
        const char* screen;
        std::size_t tones;
    };
    const Case cases[] = {
        // Width re-asked until above zero, only then the length.
        {"0\r-1\r3\r220\r12\r0\r2\r3\r", "ecore_from_iron/screens/core_reasks.txt", 3},
        {"2\r3\r0\r0\r0\r3\r220\r12\r", "ecore_from_iron/screens/bobbin_and_voltage_reasks.txt", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const ProgramRun run(ecore_from_iron, c.keys);
        EXPECT_EQ(run.status, 0);
        expect_screen(run.console, c.screen);
        EXPECT_EQ(run.terminal.tone_starts().size(), c.tones);
    }
}

TEST(EcoreFromIron, CurrentAboveImaxOrNotAboveZeroIsReasked) {
    // Imax 1.5436069 is shown as 1.544, which is itself above Imax.
    const ProgramRun run(ecore_from_iron, "2\r3\r3\r220\r12\r1.544\r0\r-2\r");
    expect_screen(run.console, "ecore_from_iron/screens/current_reasks.txt");
    EXPECT_EQ(run.terminal.tone_starts().size(), 3u);

    const ProgramRun run_2(ecore_from_iron, "2\r3\r3\r220\r12\r1.544\r1.543\r");
    EXPECT_EQ(screen_row(run_2.console, 2),
              "           Расчетная характеристика заданного трансформатора");
    EXPECT_EQ(screen_row(run_2.console, 10).substr(screen_row(run_2.console, 10).size() - 9),
              "   1.54 A");
}

TEST(EcoreFromIron, ImaxTooWideForItsPictureMovesToTheNextRow) {
    // 370 A overflows "##.###"; its longer text no longer fits after the label.
    const ProgramRun run(ecore_from_iron, "2\r3\r3\r220\r.05\r");
    expect_screen(run.console, "ecore_from_iron/screens/large_imax.txt");
}

TEST(EcoreFromIron, AnyOtherAnswerShowsTheSameResultsAgain) {
    // A blank after the letter stays in the answer, so "y " matches nothing.
    for (const char* answer : {"x", "", "yes", "YES", "no", "y "}) {
        SCOPED_TRACE(std::string("answer '") + answer + "'");
        const ProgramRun run(ecore_from_iron, worked_example + answer + "\r" + "?\r");
        EXPECT_EQ(run.status, 0);
        expect_screen(run.console, "ecore_from_iron/screens/worked_example.txt");
        EXPECT_EQ(run.terminal.tone_starts().size(), 0u);
    }
}

TEST(EcoreFromIron, NoStartsANewCalculation) {
    for (const char* answer : {"N", "n", " n"}) {
        SCOPED_TRACE(answer);
        const ProgramRun run(ecore_from_iron, worked_example + answer + "\r");
        expect_screen(run.console, "ecore_from_iron/screens/start.txt");
        const ProgramRun run_2(ecore_from_iron, worked_example + answer + "\r" + bobbin_height_10);
        expect_screen(run_2.console, "ecore_from_iron/screens/bobbin_height_10.txt");
    }
}

TEST(EcoreFromIron, YesClearsTheScreenAndEnds) {
    for (const char* answer : {"Y", "y", " y"}) {
        SCOPED_TRACE(answer);
        // Keys after the answer are never read.
        const ProgramRun run(ecore_from_iron, worked_example + answer + "\r" + "2\r3\r");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.terminal.exit_status(), 0);
        expect_screen(run.console, "ecore_from_iron/screens/after_exit.txt");
    }
}

// The source line of the statement that stops a winding too long to count.
TEST(EcoreFromIron, WindingBeyondTheSingleCounterStopsWithOverflow) {
    // A 1e-6 cm^2 core at 220 V needs 1.1e10 primary turns, past the 2^24 where
    // adding one to a Single counter no longer changes it.
    const int line = testing_support::source_line_of("ecore_from_iron",
                                                     "check_counting(turn_before, turn_counter);");
    ASSERT_GT(line, 0);
    const ProgramRun run(ecore_from_iron, ".001\r.001\r3\r220\r12\r1e-14\r");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(screen_row(run.console, 16), "Error 6  at pgm-ctr: " + std::to_string(line));
    EXPECT_EQ(run.console.screen().cells[15][0].attribute, 0x07);
}

// The same dialogue in English: the same rows, colours and numbers, and the fit
// rule where a number does not fit its row.
TEST(EcoreFromIron, EnglishScreens) {
    const testing_support::ScopedLanguage english("en_US.UTF-8");
    const testing_support::EnglishScreenCase cases[] = {
        {"", "start.txt"},
        {"0\r-1\r3\r220\r12\r0\r2\r3\r", "core_reasks.txt"},
        {"2\r3\r0\r0\r0\r3\r220\r12\r", "bobbin_and_voltage_reasks.txt"},
        {"2\r3\r3\r220\r12\r1.544\r0\r-2\r", "current_reasks.txt"},
        {"2\r3\r3\r220\r.05\r", "large_imax.txt"},
        {"2\r3\r3\r220\r12\r1.5\r", "worked_example.txt"},
        {"2\r3\r3\r220\r.05\r1\r", "tiny_secondary.txt"},
        // One blank between an overflowed field and its unit, as in Russian.
        {"100\r100\r3\r220\r12\r1\r", "large_core.txt"},
    };
    testing_support::expect_english_screens(ecore_from_iron, "ecore_from_iron", cases);
}

}  // namespace
