// The whole dialogue in memory: typed scripts and the screens they leave.
#include "ecore_from_iron.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "environment.h"
#include "memory_terminal.h"
#include "program_source.h"
#include "screen_fixture.h"
#include "state.h"

namespace {

using testing_support::expect_screen;
using testing_support::MemoryTerminal;
using testing_support::run_program;
using testing_support::screen_row;

const std::string worked_example = "2\r3\r3\r220\r12\r1.5\r";
const std::string bobbin_height_10 = "2\r3\r10\r220\r12\r1.5\r";

// Runs the program on the typed keys; the end of the script ends the process where
// it stands, leaving the screen to look at.
int run_typed(const std::string& keys, MemoryTerminal& terminal) {
    terminal.type(keys);
    return run_program(terminal, ecore_from_iron);
}

int run_typed(const std::string& keys) {
    MemoryTerminal terminal;
    return run_typed(keys, terminal);
}

char32_t cell(int row, int column) {
    return testing_support::screen_cell(row, column).character;
}

int column_of(char32_t character, int row) {
    for (int column = 1; column <= 80; ++column) {
        if (cell(row, column) == character)
            return column;
    }
    return 0;
}

char32_t last_character(int row) {
    for (int column = 80; column >= 1; --column) {
        if (cell(row, column) != U' ' && cell(row, column) != 0)
            return cell(row, column);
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(run_typed(c.keys), 0);
        expect_screen(c.screen);
    }
}

TEST(EcoreFromIron, LookAlikeLettersAndLabelLayout) {
    run_typed(worked_example);
    EXPECT_EQ(cell(4, 64), U'\u0042') << "volts are a Latin B";
    EXPECT_EQ(cell(5, 63), U'\u0042');
    EXPECT_EQ(cell(7, 64), U'\u0412') << "watts begin with a Cyrillic Ve";
    EXPECT_EQ(cell(9, 65), U'\u0041') << "amperes are a Latin A";
    EXPECT_EQ(cell(10, 65), U'\u0041');
    EXPECT_EQ(cell(22, 33), U'\u0412');
    EXPECT_EQ(cell(22, 39), U'\u0059');
    EXPECT_EQ(cell(22, 41), U'\u004E');
    // The two wire-length labels are one character shorter than the rest.
    for (int row = 4; row <= 20; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(column_of(U'=', row), row == 15 || row == 16 ? 54 : 55);
    }
    EXPECT_NE(screen_row(4).find("первичной  обмотке"), std::string::npos);
    EXPECT_NE(screen_row(11).find("в  первичной"), std::string::npos);
    EXPECT_NE(screen_row(15).find("первичной  обмотке"), std::string::npos);

    // Rows 8 and 9 are prompts 4 and 5; 13 and 15 the voltage re-asks; 17 the Imax line.
    run_typed("2\r3\r0\r0\r0\r3\r220\r12\r");
    EXPECT_EQ(cell(8, column_of(U'(', 8) + 1), U'\u0412') << "prompt 4 has a Cyrillic Ve";
    EXPECT_EQ(cell(9, column_of(U'(', 9) + 1), U'\u0042') << "prompt 5 has a Latin B";
    EXPECT_EQ(cell(13, column_of(U'(', 13) + 1), U'\u0042');
    EXPECT_EQ(cell(15, column_of(U'(', 15) + 1), U'\u0042');
    EXPECT_EQ(last_character(17), U'\u0041');
    EXPECT_EQ(cell(19, column_of(U'(', 19) + 1), U'\u0041');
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
        MemoryTerminal terminal;
        EXPECT_EQ(run_typed(c.keys, terminal), 0);
        expect_screen(c.screen);
        EXPECT_EQ(terminal.tone_starts().size(), c.tones);
    }
}

TEST(EcoreFromIron, CurrentAboveImaxOrNotAboveZeroIsReasked) {
    MemoryTerminal terminal;
    // Imax 1.5436069 is shown as 1.544, which is itself above Imax.
    run_typed("2\r3\r3\r220\r12\r1.544\r0\r-2\r", terminal);
    expect_screen("ecore_from_iron/screens/current_reasks.txt");
    EXPECT_EQ(terminal.tone_starts().size(), 3u);

    run_typed("2\r3\r3\r220\r12\r1.544\r1.543\r");
    EXPECT_EQ(screen_row(2), "           Расчетная характеристика заданного трансформатора");
    EXPECT_EQ(screen_row(10).substr(screen_row(10).size() - 9), "   1.54 A");
}

TEST(EcoreFromIron, ImaxTooWideForItsPictureMovesToTheNextRow) {
    // 370 A overflows "##.###"; its longer text no longer fits after the label.
    run_typed("2\r3\r3\r220\r.05\r");
    expect_screen("ecore_from_iron/screens/large_imax.txt");
}

TEST(EcoreFromIron, AnyOtherAnswerShowsTheSameResultsAgain) {
    // A blank after the letter stays in the answer, so "y " matches nothing.
    for (const char* answer : {"x", "", "yes", "YES", "no", "y "}) {
        SCOPED_TRACE(std::string("answer '") + answer + "'");
        MemoryTerminal terminal;
        EXPECT_EQ(run_typed(worked_example + answer + "\r" + "?\r", terminal), 0);
        expect_screen("ecore_from_iron/screens/worked_example.txt");
        EXPECT_EQ(terminal.tone_starts().size(), 0u);
    }
}

TEST(EcoreFromIron, NoStartsANewCalculation) {
    for (const char* answer : {"N", "n", " n"}) {
        SCOPED_TRACE(answer);
        run_typed(worked_example + answer + "\r");
        expect_screen("ecore_from_iron/screens/start.txt");
        run_typed(worked_example + answer + "\r" + bobbin_height_10);
        expect_screen("ecore_from_iron/screens/bobbin_height_10.txt");
    }
}

TEST(EcoreFromIron, YesClearsTheScreenAndEnds) {
    for (const char* answer : {"Y", "y", " y"}) {
        SCOPED_TRACE(answer);
        MemoryTerminal terminal;
        // Keys after the answer are never read.
        EXPECT_EQ(run_typed(worked_example + answer + "\r" + "2\r3\r", terminal), 0);
        EXPECT_EQ(terminal.exit_status(), 0);
        expect_screen("ecore_from_iron/screens/after_exit.txt");
    }
}

// The source line of the statement that stops a winding too long to count.
TEST(EcoreFromIron, WindingBeyondTheSingleCounterStopsWithOverflow) {
    // A 1e-6 cm^2 core at 220 V needs 1.1e10 primary turns, past the 2^24 where
    // adding one to a Single counter no longer changes it.
    const int line = testing_support::source_line_of("ecore_from_iron",
                                                     "check_counting(turn_before, turn_counter);");
    ASSERT_GT(line, 0);
    MemoryTerminal terminal;
    EXPECT_EQ(run_typed(".001\r.001\r3\r220\r12\r1e-14\r", terminal), 1);
    EXPECT_EQ(screen_row(16), "Error 6  at pgm-ctr: " + std::to_string(line));
    EXPECT_EQ(console::state().screen.cells[15][0].attribute, 0x07);
}

// The same dialogue in English: the same rows, colours and numbers, and the fit
// rule where a number does not fit its row.
TEST(EcoreFromIron, EnglishScreens) {
    const testing_support::ScopedLanguage english("en_US.UTF-8");
    struct Case {
        const char* keys;
        const char* name;
    };
    const Case cases[] = {
        {"", "start.txt"},
        {"0\r-1\r3\r220\r12\r0\r2\r3\r", "core_reasks.txt"},
        {"2\r3\r0\r0\r0\r3\r220\r12\r", "bobbin_and_voltage_reasks.txt"},
        {"2\r3\r3\r220\r12\r1.544\r0\r-2\r", "current_reasks.txt"},
        {"2\r3\r3\r220\r.05\r", "large_imax.txt"},
        {"2\r3\r3\r220\r12\r1.5\r", "worked_example.txt"},
        {"2\r3\r3\r220\r.05\r1\r", "tiny_secondary.txt"},
    };
    for (const Case& c : cases) {
        const std::string screen = std::string("ecore_from_iron/screens/en/") + c.name;
        SCOPED_TRACE(screen);
        EXPECT_EQ(run_typed(c.keys), 0);
        expect_screen(screen);
        testing_support::expect_same_numbers(screen,
                                             std::string("ecore_from_iron/screens/") + c.name);
    }
}

}  // namespace
