// The binding of console.h's operations: one running console per thread, reached
// by the operations of that thread only; an operation with none running, or a
// second run on the same thread, is a fault that ends the process.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <console/console.h>
#include "harness/memory_terminal.h"
#include "runtime/console_object.h"

namespace {

using testing_support::MemoryTerminal;
using testing_support::run_program;
using testing_support::screen_row;

// Two runs meet here, each inside its own program: true once both arrived, false
// after the deadline.
class Meeting {
  public:
    bool arrive_and_wait() {
        std::unique_lock lock(mutex_);
        ++arrived_;
        met_.notify_all();
        return met_.wait_for(lock, std::chrono::seconds(10), [this] { return arrived_ == 2; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable met_;
    int arrived_ = 0;
};

TEST(RunningConsole, EachThreadsOperationsReachTheConsoleRunningOnIt) {
    Meeting meeting;
    struct Run {
        std::string name;
        MemoryTerminal terminal;
        console::Console console{terminal};
        bool met = false;
        int status = -1;
    };
    Run runs[2];
    runs[0].name = "first";
    runs[1].name = "second";
    auto run_on_own_thread = [&](Run& run) {
        run.status = run_program(run.console, [&] {
            console::print_text(run.name);
            console::print_newline();
            run.met = meeting.arrive_and_wait();
            console::print_text(run.name + " after meeting");
        });
    };
    std::thread other(run_on_own_thread, std::ref(runs[1]));
    run_on_own_thread(runs[0]);
    other.join();
    for (const Run& run : runs) {
        EXPECT_TRUE(run.met) << run.name;
        EXPECT_EQ(run.status, 0) << run.name;
        EXPECT_EQ(screen_row(run.console, 1), run.name);
        EXPECT_EQ(screen_row(run.console, 2), run.name + " after meeting");
    }
}

TEST(RunningConsoleDeathTest, AnOperationWithNoConsoleRunningAborts) {
    EXPECT_DEATH(console::cls(), "an operation was called with no console running");
}

TEST(RunningConsoleDeathTest, ASecondRunOnTheSameThreadAborts) {
    MemoryTerminal outer_terminal;
    console::Console outer{outer_terminal};
    MemoryTerminal inner_terminal;
    console::Console inner{inner_terminal};
    EXPECT_DEATH(run_program(outer, [&] { run_program(inner, [] {}); }),
                 "a console was run while another runs on the same thread");
}

}  // namespace
