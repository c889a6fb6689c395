// Where text lands: the fit rule, wrapping, scrolling that spares row 25, cls,
// locate and set_color with their range errors, print_number's placement, and the
// stop request at a print.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <console/console.h>
#include "fixtures/screen_fixture.h"
#include "harness/memory_terminal.h"
#include "numeric/fault_register.h"
#include "runtime/console_object.h"
#include "screen/utf8.h"

namespace {

using testing_support::MemoryTerminal;
using testing_support::run_program;
using testing_support::screen_cell;
using testing_support::screen_row;

// Both checks are non-fatal, so a wrong row does not hide a wrong column. Positions count from 1,
// as locate takes them.
void expect_cursor(const console::Console& console, int row, int column) {
    EXPECT_EQ(console.screen().cursor_row, row);
    EXPECT_EQ(console.screen().cursor_column, column);
}

// One print from a known cursor. When first_row differs from row, the text is expected to have
// moved whole to another row instead of being split at the right edge.
struct FitCase {
    const char* name;
    int row, column;              // cursor before print_text
    std::string text;             // UTF-8
    int first_row, first_column;  // where the first character lands
    int cursor_row, cursor_column;
};

// A text stays in its row only if the columns from the cursor to 80 hold all of it. From column 71
// ten are left, so ten characters fit and the cursor wraps to the next row. From column 72 only
// nine are left, so the text starts in column 1 of row 4 and the cursor stops in column 11.
TEST(PrintText, FitRuleAndWrapping) {
    const std::string ten(10, 'x');
    // Measured in bytes this would need 20 columns and move to row 4; measured in characters it
    // ends exactly in column 80 of row 3.
    const std::string ten_cyrillic = "ШШШШШШШШШШ";  // 20 bytes, 10 characters
    // clang-format off
    const FitCase cases[] = {
        // name                         row col text          first    cursor
        {"ten fit from column 71",      3,  71, ten,          3,  71,  4,  1},
        {"ten moved from column 72",    3,  72, ten,          4,  1,   4,  11},
        {"cyrillic counts characters",  3,  71, ten_cyrillic, 3,  71,  4,  1},
        {"one char in column 80",       9,  80, "z",          9,  80,  10, 1},
        {"row 25 wraps to row 24",      25, 75, "abcdef",     25, 75,  24, 1},
    };
    // clang-format on
    for (const FitCase& c : cases) {
        // Names the failing case, since every case runs through the same checks.
        SCOPED_TRACE(c.name);
        MemoryTerminal terminal;
        console::Console console(terminal);
        run_program(console, [&] {
            console::cls();
            console::locate(c.row, c.column);
            console::print_text(c.text);
        });
        // Decoding gives whole characters, so a Cyrillic letter of two bytes is compared with the
        // single cell it takes.
        EXPECT_EQ(screen_cell(console, c.first_row, c.first_column).character,
                  console::decode_utf8(c.text).front());
        expect_cursor(console, c.cursor_row, c.cursor_column);
        // A moved text must leave nothing behind in the row it did not fit. The row was blanked by
        // cls and still compares equal to "", because screen_row drops trailing blanks.
        if (c.first_row != c.row) {
            EXPECT_EQ(screen_row(console, c.row), "");
        }
    }
}

// A text longer than a whole row fits nowhere, so the fit rule moves it even from column 1: row 5
// stays blank, 80 characters fill row 6 and the last one goes to row 7.
TEST(PrintText, EightyOneCharactersFillTheNextRowAndOneMore) {
    MemoryTerminal terminal;
    console::Console console(terminal);
    run_program(console, [&] {
        console::cls();
        console::locate(5, 1);
        console::print_text(std::string(80, 'a') + "b");
    });
    EXPECT_EQ(screen_row(console, 5), "");
    EXPECT_EQ(screen_row(console, 6), std::string(80, 'a'));
    EXPECT_EQ(screen_row(console, 7), "b");
}

TEST(PrintText, EmptyTextChangesNothingAndNewlineAfterItGivesOneEmptyRow) {
    MemoryTerminal terminal;
    console::Console console(terminal);
    run_program(console, [&] {
        console::cls();
        // In column 80 a single character would already wrap the cursor to row 3, so an unchanged
        // cursor shows that empty text counts as no characters at all.
        console::locate(2, 80);
        console::print_text("");
    });
    expect_cursor(console, 2, 80);

    // A second console has its own screen model, so this part starts from a fresh cursor although
    // it shares the terminal.
    console::Console console_2(terminal);
    run_program(console_2, [&] {
        console::cls();
        console::print_text("top");
        console::print_newline();
        // The cursor is already at the start of row 2 here. The empty print leaves it there, and
        // the newline after it goes on to row 3.
        console::print_text("");
        console::print_newline();
        console::print_text("third");
    });
    EXPECT_EQ(screen_row(console_2, 1), "top");
    EXPECT_EQ(screen_row(console_2, 2), "");
    EXPECT_EQ(screen_row(console_2, 3), "third");
}

TEST(PrintText, TextEndingInColumn80ThenNewlineLeavesTheNextRowEmpty) {
    MemoryTerminal terminal;
    console::Console console(terminal);
    run_program(console, [&] {
        console::cls();
        // Ten characters from column 71 end in column 80, and that alone puts the cursor at row 4,
        // column 1. The newline then leaves row 4 empty and moves to row 5; the wrap and the
        // newline are not merged into one.
        console::locate(3, 71);
        console::print_text("0123456789");
        console::print_newline();
        console::print_text("after");
    });
    EXPECT_EQ(screen_row(console, 3), std::string(70, ' ') + "0123456789");
    EXPECT_EQ(screen_row(console, 4), "");
    EXPECT_EQ(screen_row(console, 5), "after");
}

// Scrolling from row 24: rows move up keeping their colours, the new row 24 is
// blank in the current colour, row 25 keeps its text.
TEST(Scroll, Row24ScrollsUpAndSparesTheFooter) {
    MemoryTerminal terminal;
    console::Console console(terminal);
    run_program(console, [&] {
        console::set_color(0, 15);
        console::cls();
        console::locate(25, 37);
        // Twelve characters from column 37 end in column 48, so this print does not wrap out of
        // row 25.
        console::print_text("footer stays");
        console::locate(1, 1);
        console::print_text("lost row");
        console::print_newline();
        console::print_text("kept row");
        console::locate(24, 1);
        // The colour changes after cls, so only the cells of this text take it. They must carry it
        // along when the row moves up to row 23.
        console::set_color(0, 4);
        console::print_text("red row");
        // Set before the newline because the scroll blanks the new row 24 in the colour in force
        // at that moment. The rows moved up must not take this green.
        console::set_color(0, 2);
        console::print_newline();
    });
    // The stored screen is compared as a whole after the run.
    testing_support::expect_screen(console, "console/screen/screens/scroll_from_row_24.txt");
}

TEST(Scroll, NewlineInRow25ScrollsAndMovesToRow24) {
    MemoryTerminal terminal;
    console::Console console(terminal);
    run_program(console, [&] {
        console::cls();
        console::print_text("first");
        console::locate(24, 1);
        console::print_text("bottom");
        console::locate(25, 1);
        console::print_text("footer");
        // A newline in row 25 has no row below it, so rows 1 to 24 move up by one: "first" is
        // lost, "bottom" goes from row 24 to 23, and the cursor enters the emptied row 24.
        console::print_newline();
    });
    expect_cursor(console, 24, 1);
    EXPECT_EQ(screen_row(console, 1), "");
    EXPECT_EQ(screen_row(console, 23), "bottom");
    EXPECT_EQ(screen_row(console, 24), "");
    EXPECT_EQ(screen_row(console, 25), "footer");
}

TEST(Cls, BlanksEveryRowInTheCurrentColourAndHomesTheCursor) {
    MemoryTerminal terminal;
    console::Console console(terminal);
    run_program(console, [&] {
        // Text in row 25 comes first, to show that cls clears the footer row which scrolling
        // spares.
        console::locate(25, 10);
        console::print_text("footer");
        // Must precede cls, which fills the cells with the current attribute: foreground 0 on
        // background 2 is 0x20.
        console::set_color(0, 2);
        console::cls();
    });
    expect_cursor(console, 1, 1);
    for (int row = 1; row <= console::screen_rows; ++row) {
        for (int column = 1; column <= console::screen_columns; ++column) {
            // A fatal check stops at the first wrong cell; otherwise a wrong colour could report
            // all 2000 of them.
            ASSERT_EQ(screen_cell(console, row, column), (console::Cell{U' ', 0x20}))
                << row << "," << column;
        }
    }
}

// Each pair runs on its own console, so no cursor position carries over from the pair before. In
// the last two, the coordinate passed as nullopt must keep its value from locate(7, 9).
TEST(Locate, AcceptsTheWholeScreenAndKeepsAnOmittedCoordinate) {
    MemoryTerminal terminal;
    console::Console console(terminal);
    run_program(console, [&] { console::locate(25, 1); });
    expect_cursor(console, 25, 1);
    console::Console console_2(terminal);
    run_program(console_2, [&] { console::locate(1, 80); });
    expect_cursor(console_2, 1, 80);
    console::Console console_3(terminal);
    run_program(console_3, [&] {
        console::locate(7, 9);
        console::locate(std::nullopt, 30);
    });
    expect_cursor(console_3, 7, 30);
    console::Console console_4(terminal);
    run_program(console_4, [&] {
        console::locate(7, 9);
        console::locate(12, std::nullopt);
    });
    expect_cursor(console_4, 12, 9);
}

// A range error reports code 5 where the cursor was: nothing of the call moved it.
TEST(Locate, OutOfRangeStopsWithCode5) {
    // Most cases lie just past an edge of 1 to 25 or 1 to 80. With {10, 81} the row is valid and
    // only the column is not: had the row been applied before the column was checked, the message
    // would not appear in row 4.
    const struct {
        std::int16_t row, column;
    } cases[] = {{26, 1}, {0, 1}, {1, 81}, {1, 0}, {-1, 1}, {1, -1}, {10, 81}, {-32768, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        MemoryTerminal terminal;
        unsigned place = 0;
        console::Console console(terminal);
        const int status = run_program(console, [&] {
            console::cls();
            console::locate(3, 10);
            // The location is taken first and passed on explicitly, so the test knows which line
            // number the message must contain.
            const auto here = console::SourceLocation::current();
            place = here.line();
            console::locate(c.row, c.column, here);
        });
        EXPECT_EQ(status, 1);
        // The cursor stood in row 3, and the message starts in the row below it.
        EXPECT_EQ(screen_row(console, 4), "Error 5  at pgm-ctr: " + std::to_string(place));
    }
}

// The low four bits of the foreground fill bits 0 to 3, the low three bits of the background bits
// 4 to 6, and a foreground of 16 or more sets 0x80 for blink. So 17 on 1 gives 0x01 + 0x10 + 0x80
// = 0x91, while background 8 comes out as 0. An omitted colour keeps its part of the starting 7,
// as in 0x47.
TEST(SetColor, AttributesOfTheProgramsColoursAndOfBlink) {
    // clang-format off
    const struct {
        std::optional<std::int16_t> foreground, background;
        console::Attribute attribute;  // starting from 7
    } cases[] = {
        // foreground    background    attribute
        {0,             15,           0x70},
        {0,             2,            0x20},
        {0,             4,            0x40},
        {17,            1,            0x91},
        {31,            7,            0xFF},
        {7,             0,            0x07},
        {15,            8,            0x0F},
        {std::nullopt,  4,            0x47},
        {17,            std::nullopt, 0x81},
    };
    // clang-format on
    for (const auto& c : cases) {
        MemoryTerminal terminal;
        console::Console console(terminal);
        run_program(console, [&] {
            console::set_color(c.foreground, c.background);
            console::print_text("x");
        });
        // An omitted colour is printed as -99, a value no case uses.
        EXPECT_EQ(screen_cell(console, 1, 1).attribute, c.attribute)
            << c.foreground.value_or(-99) << "," << c.background.value_or(-99);
    }
}

TEST(SetColor, ForegroundBelowBlinkClearsTheBlinkBitAndKeepsTheBackground) {
    MemoryTerminal terminal;
    console::Console console(terminal);
    run_program(console, [&] {
        // This gives 0x91. The next call replaces the foreground and blink together, leaving
        // background 1 with foreground 2, which is 0x12.
        console::set_color(17, 1);
        console::set_color(2, std::nullopt);
    });
    EXPECT_EQ(console.screen().attribute, 0x12);
}

TEST(SetColor, OutOfRangeStopsWithCode5) {
    // The limits are 31 for the foreground, blink included, and 15 for the background.
    const struct {
        std::int16_t foreground, background;
    } cases[] = {{32, 0}, {0, 16}, {-1, 0}, {0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.foreground) + "," + std::to_string(c.background));
        MemoryTerminal terminal;
        bool went_on = false;
        console::Console console(terminal);
        const int status = run_program(console, [&] {
            console::cls();
            console::set_color(c.foreground, c.background);
            // Stays false only if the failing call does not return to the program.
            went_on = true;
        });
        EXPECT_EQ(status, 1);
        EXPECT_FALSE(went_on);
        EXPECT_EQ(screen_row(console, 2).substr(0, 9), "Error 5  ");
    }
}

// The number takes five columns: a leading space, three digits and a trailing space. From column
// 76 these end in column 80; from 77 only four columns are left, so the whole number moves to row
// 3 and the cursor stops in column 6. The trailing space counts although it would not be visible.
TEST(PrintNumber, FitRuleMovesTheWholeNumber) {
    // clang-format off
    const struct {
        int column;
        int first_row, first_column, cursor_row, cursor_column;
    } cases[] = {
        // column  first    cursor
        {76,       2, 76,   3, 1},
        {77,       3, 1,    3, 6},
        {78,       3, 1,    3, 6},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        MemoryTerminal terminal;
        console::Console console(terminal);
        run_program(console, [&] {
            console::cls();
            console::locate(2, c.column);
            console::print_number(220);
        });
        expect_cursor(console, c.cursor_row, c.cursor_column);
        const std::string& row_text = screen_row(console, c.first_row);
        // The trailing space of the number is missing here because screen_row drops trailing
        // blanks.
        EXPECT_EQ(row_text.substr(c.first_column - 1), " 220");
    }
}

TEST(PrintNumber, NonFiniteWritesNothingAndStopsWithCode6) {
    using console::Float80;
    const Float80 values[] = {Float80::infinity(), Float80::infinity(true),
                              Float80::from_bits(0x7fff, 0xc000000000000000)};  // quiet NaN
    for (Float80 value : values) {
        MemoryTerminal terminal;
        unsigned place = 0;
        console::Console console(terminal);
        const int status = run_program(console, [&] {
            console::cls();
            // Leaves the cursor in the middle of row 1, where any part of the number written
            // before the error would show up after "abc".
            console::print_text("abc");
            const auto here = console::SourceLocation::current();
            place = here.line();
            console::print_number(console::Extended::from_float80(value), here);
        });
        EXPECT_EQ(status, 1);
        EXPECT_EQ(screen_row(console, 1), "abc");
        EXPECT_EQ(screen_row(console, 2), "Error 6  at pgm-ctr: " + std::to_string(place));
    }
}

// cls, locate, set_color and print_newline do not look at the request; the next
// print_text or print_number ends the process before writing anything.
TEST(StopRequest, ActedOnAtTheNextPrintBeforeItWrites) {
    for (bool number : {false, true}) {
        SCOPED_TRACE(number ? "print_number" : "print_text");
        MemoryTerminal terminal;
        bool went_on = false;
        console::Console console(terminal);
        const int status = run_program(console, [&] {
            console::cls();
            // The request is made from inside the program, so it is already pending for every call
            // that follows.
            console.request_stop();
            console::cls();
            console::locate(2, 5);
            console::set_color(0, 2);
            console::print_newline();
            if (number) {
                console::print_number(7);
            } else {
                console::print_text("never");
            }
            went_on = true;
        });
        EXPECT_EQ(status, 0);
        EXPECT_FALSE(went_on);
        // The newline went from row 2, column 5 to row 3, column 1, so the calls after the request
        // still did their work and the print moved nothing.
        expect_cursor(console, 3, 1);
        EXPECT_EQ(console.screen().attribute, 0x20);
        EXPECT_EQ(screen_row(console, 3), "");
        // Acting on the request also clears it. Status 0 sets this end apart from an error, which
        // gives 1.
        EXPECT_FALSE(console.stop_requested());
    }
}

// The fault register is the arithmetic's, not the console's: a new console
// starts with none pending, whatever the run before it left.
TEST(Lifecycle, EachRunStartsFromAFreshConsole) {
    MemoryTerminal first;
    console::Console first_console(first);
    run_program(first_console, [&] {
        console::set_color(0, 2);
        console::cls();
        console::locate(9, 9);
        console::record_fault(console::ErrorCode::division_by_zero);
        // No print follows, so none acts on this request; it must not reach the second console.
        first_console.request_stop();
    });
    MemoryTerminal second;
    console::Console second_console(second);
    // Checked before the second run begins, so a clean register cannot be the work of that run.
    EXPECT_EQ(console::pending_fault(), console::ErrorCode::none);
    // An empty program leaves the starting state in place for the checks below.
    run_program(second_console, [&] {});
    const console::Screen& screen = second_console.screen();
    EXPECT_EQ(screen.attribute, 7);
    expect_cursor(second_console, 1, 1);
    EXPECT_FALSE(second_console.stop_requested());
    EXPECT_FALSE(screen.text_cursor_shown);
    // Character 0 marks a cell never written, unlike the space that cls writes.
    EXPECT_EQ(screen_cell(second_console, 9, 9), (console::Cell{0, 7}));
    EXPECT_EQ(second.exit_status(), 0);
}

TEST(Lifecycle, EndProgramEndsWithStatus0AndLeavesTheScreen) {
    MemoryTerminal terminal;
    bool went_on = false;
    console::Console console(terminal);
    const int status = run_program(console, [&] {
        console::cls();
        console::print_text("kept");
        console::end_program();
        // Reached only if end_program returned.
        went_on = true;
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(went_on);
    EXPECT_EQ(screen_row(console, 1), "kept");
}

}  // namespace
