// The tone schedule on the in-memory terminal's fake clock: tones back to back,
// the queue limit, and the pauses of beep_times on the 18.2 Hz tick.
#include "tone.h"

#include <gtest/gtest.h>

#include <vector>

#include "console.h"
#include "memory_terminal.h"
#include "state.h"

namespace {

using console::Time;
using console::TonePlayer;
using testing_support::MemoryTerminal;
using namespace std::chrono_literals;

constexpr Time ms(long long count) {
    return std::chrono::milliseconds(count);
}

// Ticks of the 18.2 Hz clock, rounded up to the nanosecond.
constexpr Time tick_8 = std::chrono::nanoseconds(439403210);
constexpr Time tick_9 = std::chrono::nanoseconds(494328611);
constexpr Time tick_16 = std::chrono::nanoseconds(878806419);

TEST(TonePlayer, TonesStartBackToBackOrWhenAsked) {
    struct Case {
        const char* name;
        std::vector<Time> beep_times;  // fake time of each beep call
        std::vector<Time> starts;
    };
    const Case cases[] = {
        {"two at once: one continuous tone", {ms(0), ms(0)}, {ms(0), ms(247)}},
        {"second during the first", {ms(0), ms(100)}, {ms(0), ms(247)}},
        {"second after a silence", {ms(0), ms(1000)}, {ms(0), ms(1000)}},
        {"three, the last after a gap", {ms(0), ms(0), ms(600)}, {ms(0), ms(247), ms(600)}},
    };
    for (const Case& c : cases) {
        MemoryTerminal terminal;
        TonePlayer player;
        for (Time t : c.beep_times) {
            player.pause_until(terminal, t);
            player.beep(terminal);
        }
        player.wait_until_idle(terminal);
        EXPECT_EQ(terminal.tone_starts(), c.starts) << c.name;
        EXPECT_EQ(terminal.now(), c.starts.back() + console::tone_length) << c.name;
        player.shut_down(terminal);
    }
}

// The 33rd beep finds 32 waiting and goes on once the first has started.
TEST(TonePlayer, BeepBeyondTheQueueLimitWaitsForRoom) {
    MemoryTerminal terminal;
    TonePlayer player;
    for (int k = 0; k < console::tone_queue_limit + 1; ++k) player.beep(terminal);
    player.wait_until_idle(terminal);
    std::vector<Time> expected;
    for (int k = 0; k < console::tone_queue_limit + 1; ++k) expected.push_back(k * ms(247));
    EXPECT_EQ(terminal.tone_starts(), expected);
    EXPECT_EQ(terminal.now(), 33 * ms(247));
}

TEST(TonePlayer, ShutDownIsRepeatableAndThePlayerStartsAgain) {
    MemoryTerminal terminal;
    {
        TonePlayer abandoned;
        for (int k = 0; k < 5; ++k) abandoned.beep(terminal);
        // Its destructor must neither hang nor terminate with tones queued.
    }
    TonePlayer player;
    player.beep(terminal);
    player.shut_down(terminal);
    player.shut_down(terminal);
    player.wait_until_idle(terminal);  // nothing queued: returns at once

    const std::size_t before = terminal.tone_starts().size();
    player.beep(terminal);
    player.wait_until_idle(terminal);
    EXPECT_EQ(terminal.tone_starts().size(), before + 1);
    player.shut_down(terminal);
}

class BeepTimes : public ::testing::Test {
  protected:
    void SetUp() override { console::start_console(terminal); }
    void TearDown() override { console::state().tones.shut_down(terminal); }
    MemoryTerminal terminal;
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
        console::start_console(terminal);
        terminal.sleep_until(c.called_at);
        console::beep_times(1);
        EXPECT_EQ(terminal.tone_starts(), std::vector<Time>{c.called_at});
        EXPECT_EQ(terminal.now(), c.returns_at);
        const Time pause = terminal.now() - c.called_at;
        EXPECT_GE(pause, ms(380));
        EXPECT_LE(pause, ms(440));
        console::state().tones.shut_down(terminal);
    }
}

TEST_F(BeepTimes, SeveralTonesEachFollowedByItsPause) {
    console::beep_times(2);
    EXPECT_EQ(terminal.tone_starts(), (std::vector<Time>{ms(0), tick_8}));
    EXPECT_EQ(terminal.now(), tick_16);
}

TEST_F(BeepTimes, ZeroDoesNothing) {
    console::beep_times(0);
    EXPECT_TRUE(terminal.tone_starts().empty());
    EXPECT_EQ(terminal.now(), Time{});
}

TEST_F(BeepTimes, NegativeCountStopsWithCode5) {
    MemoryTerminal stopped;
    const int status = testing_support::run_program(stopped, [] { console::beep_times(-1); });
    EXPECT_TRUE(stopped.exit_status().has_value());
    EXPECT_EQ(status, *stopped.exit_status());
    EXPECT_TRUE(stopped.tone_starts().empty());
    EXPECT_NE(testing_support::screen_text().find("Error 5  at pgm-ctr:"), std::string::npos);
    console::state().tones.shut_down(stopped);
}

}  // namespace
