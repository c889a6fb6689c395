// Arbitrary bytes as keystrokes through the key decoder, the line editor and both
// fields. Whatever arrives, the line stays within 255 printable characters, the
// cursor on the screen, and a number field gives 0 or a finite value.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console.h"
#include "fields.h"
#include "memory_terminal.h"
#include "state.h"

namespace {

void check_invariants() {
    const console::ConsoleState& s = console::state();
    if (s.line_buffer.size() > 255)
        std::abort();
    for (char c : s.line_buffer) {
        if (c < 32 || c > 126)
            std::abort();
    }
    if (s.screen.cursor_row < 1 || s.screen.cursor_row > 25)
        std::abort();
    if (s.screen.cursor_column < 1 || s.screen.cursor_column > 80)
        std::abort();
}

void read_lines_until_input_ends() {
    for (int i = 0;; ++i) {
        if (i % 2 == 0) {
            console::Extended value = console::input_number("Число");
            if (!value.value().is_finite())
                std::abort();
        } else {
            std::string text = console::input_text("Текст");
            if (text.size() > 255)
                std::abort();
        }
        check_invariants();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The field readers alone, on the raw bytes as one line.
    std::size_t position = 0;
    console::Extended value = console::read_number_field(bytes, position);
    if (!value.value().is_finite() || position > bytes.size())
        std::abort();
    position = 0;
    if (console::read_text_field(bytes, position).size() > bytes.size())
        std::abort();

    // The whole editor, split into reads at 0xFF bytes with a pause between, so
    // that escape-sequence timing is exercised too.
    testing_support::MemoryTerminal terminal;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i == bytes.size() || data[i] == 0xFF) {
            terminal.type(bytes.substr(start, i - start), std::chrono::milliseconds(i % 700));
            start = i + 1;
        }
    }
    testing_support::run_program(terminal, read_lines_until_input_ends);
    check_invariants();
    return 0;
}
