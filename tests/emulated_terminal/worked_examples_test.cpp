// Each program's worked example typed key by key on the in-memory terminal, the
// bytes it wrote fed to a terminal emulator, and the emulator's whole screen (every
// cell's text and colours, erased cells included, and the cursor) compared with the
// fixture the program shows at its exit prompt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ecore_design.h"
#include "ecore_from_iron.h"
#include "harness/memory_terminal.h"
#include "harness/vterm_terminal.h"
#include "toroid_design.h"

namespace {

using testing_support::MemoryTerminal;
using testing_support::VtermTerminal;

struct WorkedExample {
    const char* name;
    void (*program)();
    const char* keys;
    const char* fixture;
};

const WorkedExample worked_examples[] = {
    {"ecore_design", ecore_design, "220\r12\r1\r", "ecore_design/screens/example_220_12_1.txt"},
    {"ecore_from_iron", ecore_from_iron, "2\r3\r3\r220\r12\r1.5\r",
     "ecore_from_iron/screens/worked_example.txt"},
    {"toroid_design", toroid_design, "230\r9\r0.8\r340\r",
     "toroid_design/screens/example_class1.txt"},
};

// The terminal the program starts on: as a new window opens, or larger and full
// of a shell's old text, which every cell of the program's screen must cover.
struct TerminalAtStart {
    const char* name;
    int rows;
    int columns;
    std::vector<std::string> old_text;
};

std::vector<std::string> shell_lines(int count, int width) {
    std::vector<std::string> lines;
    for (int k = 0; k < count; ++k) lines.push_back(std::string(width - 1, 'a' + k % 26));
    return lines;
}

const TerminalAtStart terminals_at_start[] = {
    {"blank 80x25", 25, 80, {}},
    {"132x43 after the shell", 43, 132, shell_lines(50, 132)},
};

// Each key on its own, as a person types: every key is one key wait and one
// small update of the screen.
TEST(EmulatedTerminal, WorkedExamplesShowTheirResultsScreens) {
    for (const WorkedExample& example : worked_examples) {
        for (const TerminalAtStart& start : terminals_at_start) {
            SCOPED_TRACE(std::string(example.name) + " on " + start.name);
            MemoryTerminal memory(start.columns, start.rows);
            memory.type_one_by_one(example.keys);
            console::Console memory_console(memory);
            testing_support::run_program(memory_console, example.program);

            VtermTerminal terminal(start.rows, start.columns, start.old_text);
            terminal.feed(memory.output_at_last_key_wait());
            testing_support::expect_terminal_shows(terminal, example.fixture);
            EXPECT_TRUE(terminal.cursor_visible()) << "the answer is being edited";
        }
    }
}

}  // namespace
