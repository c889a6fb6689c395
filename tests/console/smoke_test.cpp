#include <gtest/gtest.h>

#include "console.h"
#include "memory_terminal.h"

TEST(Smoke, ProgramRunsToItsEnd) {
    testing_support::MemoryTerminal terminal;
    EXPECT_EQ(testing_support::run_program(terminal, [] { console::print_text("x"); }), 0);
}
