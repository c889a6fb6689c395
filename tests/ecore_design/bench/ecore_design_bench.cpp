// Benchmark of the first worked example in memory: the bytes sent to the terminal,
// the writes per key wait and the time of the whole dialogue. It prints figures
// and asserts nothing; `--quick` runs one pass (a smoke run for CTest).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "ecore_design.h"
#include "memory_terminal.h"
#include "screen_model.h"
#include "state.h"
#include "utf8.h"

namespace {

using testing_support::MemoryTerminal;

const std::string dialogue = "220\r12\r1\r";

// Each key arrives on its own, as a person types, so every key is one key wait.
void type_keys(MemoryTerminal& terminal, const std::string& keys) {
    for (char key : keys) terminal.type(std::string(1, key));
}

// UTF-8 bytes of the visible (non-blank) characters on the console's screen.
std::size_t visible_bytes() {
    std::string text;
    for (const auto& row : console::state().screen.cells) {
        for (const console::Cell& cell : row) {
            if (cell.character != 0 && cell.character != U' ')
                console::append_utf8(text, cell.character);
        }
    }
    return text.size();
}

// The dialogue shows two screens: the input screen (complete once the last value
// is typed) and the results at the exit prompt.
std::size_t bytes_on_screens() {
    MemoryTerminal input;
    type_keys(input, "220\r12\r1");  // stops before Enter: the input screen still stands
    testing_support::run_program(input, ecore_design);
    const std::size_t input_screen = visible_bytes();
    MemoryTerminal results;
    type_keys(results, dialogue);
    testing_support::run_program(results, ecore_design);
    return input_screen + visible_bytes();
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const int passes = quick ? 1 : 2000;

    MemoryTerminal terminal;
    type_keys(terminal, dialogue);
    testing_support::run_program(terminal, ecore_design);
    const std::size_t bytes = terminal.output().size();
    const std::size_t writes = terminal.write_sizes().size();
    const int waits = terminal.key_waits();
    const std::size_t shown = bytes_on_screens();

    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < passes; ++i) {
        MemoryTerminal t;
        type_keys(t, dialogue);
        testing_support::run_program(t, ecore_design);
    }
    const std::chrono::duration<double, std::micro> elapsed =
        std::chrono::steady_clock::now() - start;

    std::printf("bytes sent to the terminal:      %zu\n", bytes);
    std::printf("UTF-8 bytes shown on its screens: %zu (ratio %.2f, aim at most 1.50)\n", shown,
                static_cast<double>(bytes) / static_cast<double>(shown));
    std::printf("writes: %zu, key waits: %d (%.2f writes per wait, aim 1)\n", writes, waits,
                static_cast<double>(writes) / waits);
    std::printf("whole dialogue: %.1f us (mean of %d passes)\n", elapsed.count() / passes, passes);
    return 0;
}
