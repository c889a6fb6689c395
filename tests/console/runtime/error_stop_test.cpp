// The error stop: the report's text, colour and place on the screen, the code a
// pending arithmetic fault puts in its stead, and how the process ends.
#include <gtest/gtest.h>

#include <string>

#include <console/console.h>
#include "harness/memory_terminal.h"
#include "numeric/fault_register.h"
#include "runtime/console_object.h"

namespace {

using console::ErrorCode;

using testing_support::MemoryTerminal;
using testing_support::run_program;
using testing_support::screen_cell;
using testing_support::screen_row;

// The report fills exactly its own cells, trailing blank included, in attribute 7.
void expect_report_at(const console::Console& console, int row, const std::string& report) {
    EXPECT_EQ(screen_row(console, row), report.substr(0, report.size() - 1));
    const int length = static_cast<int>(report.size());
    for (int column = 1; column <= length; ++column) {
        EXPECT_EQ(screen_cell(console, row, column).attribute, 7) << "column " << column;
    }
    EXPECT_EQ(screen_cell(console, row, length).character, U' ');
    EXPECT_EQ(console.screen().cursor_row, row);
    EXPECT_EQ(console.screen().cursor_column, length + 1);
}

// The report always starts in column 1 of a fresh row, scrolling from row 24
// and moving up from row 25 the way a line end does.
TEST(ErrorStop, ReportOnAFreshRowInLightGreyOnBlack) {
    // clang-format off
    const struct {
        int row, column;  // cursor before the stop
        int report_row;
    } cases[] = {
        {3,  1,  4},
        {3,  40, 4},
        {1,  80, 2},
        {24, 5,  24},
        {25, 10, 24},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        MemoryTerminal terminal;
        console::Console console(terminal);
        const int status = run_program(console, [&] {
            console::set_color(0, 15);
            console::cls();
            console::locate(c.row, 1);
            console::print_text("before");
            console::locate(c.row, c.column);
            console::stop_with_error(ErrorCode::invalid_operation, 123);
        });
        EXPECT_EQ(status, 1);
        expect_report_at(console, c.report_row, "Error 5  at pgm-ctr: 123 ");
        // The cursor's row keeps its text: row 24 moved up by the scroll, row 25
        // stayed. A scrolled-in row is blank in the report's attribute.
        const bool scrolled = c.row >= 24;
        const int kept_row = c.row == 24 ? 23 : c.row;
        EXPECT_EQ(screen_row(console, kept_row), "before");
        EXPECT_EQ(screen_cell(console, c.report_row, 30).attribute, scrolled ? 7 : 0x70);
    }
}

TEST(ErrorStop, PendingArithmeticFaultIsReportedInsteadOfTheConsoleCode) {
    // clang-format off
    const struct {
        ErrorCode pending;
        ErrorCode code;
        const char* report;
    } cases[] = {
        {ErrorCode::none,              ErrorCode::invalid_operation, "Error 5  at pgm-ctr: 77 "},
        {ErrorCode::division_by_zero,  ErrorCode::invalid_operation, "Error 11  at pgm-ctr: 77 "},
        {ErrorCode::overflow,          ErrorCode::invalid_operation, "Error 6  at pgm-ctr: 77 "},
        {ErrorCode::invalid_operation, ErrorCode::overflow,          "Error 5  at pgm-ctr: 77 "},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        MemoryTerminal terminal;
        console::Console console(terminal);
        run_program(console, [&] {
            console::cls();
            if (c.pending != ErrorCode::none)
                console::record_fault(c.pending);
            console::stop_with_error(c.code, 77);
        });
        expect_report_at(console, 2, c.report);
    }
}

TEST(ErrorStop, ConsoleRangeErrorDuringAPendingFaultReportsTheFault) {
    MemoryTerminal terminal;
    unsigned place = 0;
    console::Console console(terminal);
    run_program(console, [&] {
        console::cls();
        console::record_fault(ErrorCode::division_by_zero);
        const auto here = console::SourceLocation::current();
        place = here.line();
        console::locate(26, 1, here);
    });
    expect_report_at(console, 2, "Error 11  at pgm-ctr: " + std::to_string(place) + " ");
}

TEST(CheckArithmetic, GoesOnWithoutAFaultAndStopsWithTheFirstOne) {
    MemoryTerminal clean;
    bool went_on = false;
    console::Console clean_console(clean);
    EXPECT_EQ(run_program(clean_console,
                          [&] {
                              console::Single x;
                              x = console::Extended(1) / console::Extended(4);
                              console::check_arithmetic();
                              went_on = true;
                          }),
              0);
    EXPECT_TRUE(went_on);

    MemoryTerminal faulty;
    unsigned place = 0;
    went_on = false;
    console::Console faulty_console(faulty);
    const int status = run_program(faulty_console, [&] {
        console::cls();
        console::Single x;
        x = console::Extended(1) / console::Extended(0);
        const auto here = console::SourceLocation::current();
        place = here.line();
        console::check_arithmetic(here);
        went_on = true;
    });
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(went_on);
    expect_report_at(faulty_console, 2, "Error 11  at pgm-ctr: " + std::to_string(place) + " ");
}

// A stop request does not hide the report: it is written whole, and the status
// still tells a failure.
TEST(ErrorStop, ReportIsWrittenEvenWithAStopRequestPending) {
    MemoryTerminal terminal;
    console::Console console(terminal);
    const int status = run_program(console, [&] {
        console::cls();
        console.request_stop();
        console::stop_with_error(ErrorCode::invalid_operation, 9);
    });
    EXPECT_EQ(status, 1);
    expect_report_at(console, 2, "Error 5  at pgm-ctr: 9 ");
}

// Every end lets queued tones sound out, and the final screen reaches the
// terminal before the process ends.
TEST(ProcessEnd, QueuedTonesFinishAndTheScreenIsSent) {
    for (bool failure : {false, true}) {
        SCOPED_TRACE(failure ? "error stop" : "end_program");
        MemoryTerminal terminal;
        console::Console console(terminal);
        const int status = run_program(console, [&] {
            console::cls();
            console::beep();
            console::beep();
            console::beep();
            if (failure)
                console::stop_with_error(ErrorCode::invalid_operation, 1);
            console::print_text("bye");
            console::end_program();
        });
        EXPECT_EQ(status, failure ? 1 : 0);
        EXPECT_EQ(terminal.tone_starts().size(), 3u);
        const std::string sent = terminal.output();
        EXPECT_NE(sent.find(failure ? "pgm-ctr:" : "bye"), std::string::npos);
    }
}

}  // namespace
