// The renderer's bytes on a full terminal emulator rather than the small one of
// the console's own render tests: random screens changed a little at a time and
// scrolled, on an exact and on a wider terminal that starts full of old text.
#include "terminal/render.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fixtures/random_screens.h"
#include "harness/vterm_terminal.h"
#include "screen/utf8.h"

namespace {

using console::Attribute;
using console::Cell;
using console::Screen;
using testing_support::TerminalCell;
using testing_support::VtermTerminal;

constexpr char old_character = '#';

// Every written model cell shows its character and colours; every unwritten one
// still shows the old text.
void expect_terminal_equals_model(const VtermTerminal& terminal, const Screen& s) {
    int mismatches = 0;
    for (int row = 1; row <= console::screen_rows; ++row) {
        for (int column = 1; column <= console::screen_columns; ++column) {
            const Cell& model = s.at(row, column);
            const TerminalCell shown = terminal.cell(row, column);
            bool same = false;
            if (model.character == 0) {
                // Never written: the old text, or the blank of the page cleared at start.
                same =
                    (shown.character == std::string(1, old_character) || shown.character == " ") &&
                    shown.background == testing_support::default_colour;
            } else {
                const bool blank = model.character == U' ';
                same =
                    shown.character == console::encode_utf8(std::u32string(1, model.character)) &&
                    shown.background == ((model.attribute >> 4) & 7) &&
                    (blank ||
                     (testing_support::shown_foreground(shown) == (model.attribute & 0x0F) &&
                      shown.blink == ((model.attribute & 0x80) != 0)));
            }
            if (!same && ++mismatches <= 5) {
                ADD_FAILURE() << "cell " << row << "," << column << " shows '" << shown.character
                              << "' " << testing_support::shown_foreground(shown) << " on "
                              << shown.background << ", model U+" << std::hex
                              << static_cast<unsigned>(model.character) << " in "
                              << static_cast<unsigned>(model.attribute);
            }
        }
    }
}

// Every cell of the terminal holds old text, the cursor at home.
void fill_with_old_text(VtermTerminal& terminal) {
    const int cells = terminal.rows() * terminal.columns();
    terminal.feed(std::string(static_cast<std::size_t>(cells), old_character) + "\x1b[H");
}

TEST(RenderOnEmulatedTerminal, SuccessiveChangesKeepTheTerminalEqualToTheModel) {
    struct Size {
        int rows, columns;
    };
    for (Size size : {Size{25, 80}, Size{30, 100}}) {
        SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns));
        std::mt19937 random(54321);
        const Attribute colours[] = {0x70, 0x20, 0x40, 0x07, 0x9E, 0x1F};
        auto s = std::make_unique<Screen>();
        console::Renderer renderer;
        VtermTerminal terminal(size.rows, size.columns);
        fill_with_old_text(terminal);
        testing_support::render_random_rounds(*s, renderer, random, colours,
                                              [&](const std::string& out) {
                                                  terminal.feed(out);
                                                  expect_terminal_equals_model(terminal, *s);
                                              });
        if (HasFailure())
            return;
    }
}

}  // namespace
