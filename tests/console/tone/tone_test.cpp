// The tone schedule on the in-memory terminal's fake clock: tones back to back,
// the queue limit, and the pauses of beep_times on the 18.2 Hz tick.
#include "tone/tone.h"

#include <gtest/gtest.h>

#include <vector>

#include <console/console.h>
#include "harness/memory_terminal.h"
#include "runtime/console_object.h"

namespace {

using console::Time;
using testing_support::MemoryTerminal;
using testing_support::run_program;
using namespace std::chrono_literals;

constexpr Time ms(long long count) {
    return std::chrono::milliseconds(count);
}

// Ticks of the 18.2 Hz clock, rounded up to the nanosecond.
constexpr Time tick_8 = std::chrono::nanoseconds(439403210);
constexpr Time tick_9 = std::chrono::nanoseconds(494328611);
constexpr Time tick_16 = std::chrono::nanoseconds(878806419);

// Tones as the console sounds them: queued by beep, played back to back, heard
// to their end when the process ends. (On the fake clock a sleeping player moves
// time too, so a pause is only begun with no tone waiting to start.)
TEST(TonePlayer, TonesStartBackToBackOrWhenAsked) {
    struct Case {
        const char* name;
        void (*program)();
        std::vector<Time> starts;
        Time end;  // when the process ends: the last tone over
    };
    const Case cases[] = {
        {"two at once: one continuous tone",
         [] {
             console::beep();
             console::beep();
         },
         {ms(0), ms(247)},
         ms(494)},
        {"after the pause of beep_times: when asked",
         [] {
             console::beep_times(1);
             console::beep();
         },
         {ms(0), tick_8},
         tick_8 + console::tone_length},
        {"three at once: each after the one before",
         [] {
             console::beep();
             console::beep();
             console::beep();
         },
         {ms(0), ms(247), ms(494)},
         ms(741)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryTerminal terminal;
        console::Console console(terminal);
        EXPECT_EQ(run_program(console, c.program), 0);
        EXPECT_EQ(terminal.tone_starts(), c.starts);
        EXPECT_EQ(terminal.now(), c.end);
    }
}

// The 33rd beep finds 32 waiting and goes on once the first has started.
TEST(TonePlayer, BeepBeyondTheQueueLimitWaitsForRoom) {
    MemoryTerminal terminal;
    console::Console console(terminal);
    run_program(console, [] {
        for (int k = 0; k < console::tone_queue_limit + 1; ++k) console::beep();
    });
    std::vector<Time> expected;
    for (int k = 0; k < console::tone_queue_limit + 1; ++k) expected.push_back(k * ms(247));
    EXPECT_EQ(terminal.tone_starts(), expected);
    EXPECT_EQ(terminal.now(), 33 * ms(247));
}

// A console dropped with tones queued (a test's, never the program's) neither
// hangs nor terminates.
TEST(TonePlayer, AConsoleLeftWithTonesQueuedStopsItsPlayer) {
    MemoryTerminal terminal;
    {
        console::Console abandoned(terminal);
        for (int k = 0; k < 5; ++k) abandoned.beep();
    }
    EXPECT_LE(terminal.tone_starts().size(), 5u);
}

class BeepTimes : public ::testing::Test {
  protected:
    MemoryTerminal terminal;
    console::Console console{terminal};
};

// Each pause ends on the 8th tick, the first tick being what is left of the
// current one: 0.38 to 0.44 s after the tone starts.
TEST(BeepTimesPause, OneToneThenEightTicks) {
    struct Case {
        Time called_at;
        Time returns_at;
    };
    const Case cases[] = {
        {ms(0), tick_8},                               // on a tick: eight whole ticks
        {ms(30), tick_8},                              // within the first tick
        {std::chrono::nanoseconds(54925401), tick_8},  // just before tick 1
        {std::chrono::nanoseconds(54925402), tick_9},  // just after it
    };
    for (const Case& c : cases) {
        MemoryTerminal terminal;
        console::Console console(terminal);
        terminal.sleep_until(c.called_at);
        console.beep_times(1, console::SourceLocation::current());
        EXPECT_EQ(terminal.tone_starts(), std::vector<Time>{c.called_at});
        EXPECT_EQ(terminal.now(), c.returns_at);
        const Time pause = terminal.now() - c.called_at;
        EXPECT_GE(pause, ms(380));
        EXPECT_LE(pause, ms(440));
    }
}

TEST_F(BeepTimes, SeveralTonesEachFollowedByItsPause) {
    console.beep_times(2, console::SourceLocation::current());
    EXPECT_EQ(terminal.tone_starts(), (std::vector<Time>{ms(0), tick_8}));
    EXPECT_EQ(terminal.now(), tick_16);
}

TEST_F(BeepTimes, ZeroDoesNothing) {
    console.beep_times(0, console::SourceLocation::current());
    EXPECT_TRUE(terminal.tone_starts().empty());
    EXPECT_EQ(terminal.now(), Time{});
}

TEST_F(BeepTimes, NegativeCountStopsWithCode5) {
    const int status = run_program(console, [] { console::beep_times(-1); });
    EXPECT_TRUE(terminal.exit_status().has_value());
    EXPECT_EQ(status, *terminal.exit_status());
    EXPECT_TRUE(terminal.tone_starts().empty());
    EXPECT_NE(testing_support::screen_text(console).find("Error 5  at pgm-ctr:"),
              std::string::npos);
}

}  // namespace
