// The output benchmark: each program's worked example typed key by key on the
// in-memory terminal, one key per key wait as a person types. For each program it
// prints the bytes written from the start to the restore, a lower bound computed
// from the screens the console sent, their ratio, the writes per key wait and the
// time of the whole dialogue. It asserts nothing; `--quick` runs one timing pass
// (a smoke run for CTest).
//
// The lower bound: at every write the console's screen is taken; between one
// screen and the next (the first against the terminal as found: blank, in its
// default colours) every cell that visibly changes costs its UTF-8 bytes (a blank
// whose background changes counts, a cell never written never does), each run of
// changed cells the shortest cursor move to its start, each colour change within
// the runs one shortest SGR; the text cursor costs its move and each change of
// its visibility; the modes cost the console's own start and restore bytes.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console_object.h"
#include "ecore_design.h"
#include "ecore_from_iron.h"
#include "memory_terminal.h"
#include "render.h"
#include "screen_model.h"
#include "toroid_design.h"
#include "utf8.h"

namespace {

using console::Cell;
using console::Screen;
using console::screen_columns;
using console::screen_rows;
using testing_support::MemoryTerminal;

struct Dialogue {
    const char* program_name;
    void (*program)();
    const char* keys_shown;
    const char* keys;
};

const Dialogue dialogues[] = {
    {"ecore_design", ecore_design, "220 12 1 Y", "220\r12\r1\rY\r"},
    {"ecore_from_iron", ecore_from_iron, "2 3 3 220 12 1.5 Y", "2\r3\r3\r220\r12\r1.5\rY\r"},
    {"toroid_design", toroid_design, "230 9 0.8 340 Y", "230\r9\r0.8\r340\rY\r"},
};

// The memory terminal that also keeps the console's screen at every write and
// the restore bytes the console last gave before its end.
class RecordingTerminal : public MemoryTerminal {
  public:
    using MemoryTerminal::MemoryTerminal;
    bool write_output(std::string_view bytes) override {
        const bool sent = MemoryTerminal::write_output(bytes);
        screens.push_back(watched->screen());
        return sent;
    }
    void keep_restore_bytes(std::string_view bytes) override {
        MemoryTerminal::keep_restore_bytes(bytes);
        if (!bytes.empty())
            last_restore.assign(bytes);
    }

    const console::Console* watched = nullptr;
    std::vector<Screen> screens;
    std::string last_restore;
};

// ---- What the terminal shows, as far as a person can see it ----

constexpr int default_colour = -1;

struct Pen {
    int foreground = default_colour;
    int background = default_colour;
    bool blink = false;
    bool operator==(const Pen&) const = default;
};

struct Look {
    char32_t character = U' ';
    Pen pen;
};

using Shown = std::array<std::array<Look, screen_columns>, screen_rows>;

Pen pen_of(console::Attribute attribute) {
    return {attribute & 0x0F, (attribute >> 4) & 0x07, (attribute & 0x80) != 0};
}

// A blank shows only its background.
bool looks_different(const Look& a, const Look& b) {
    if (a.character != b.character || a.pen.background != b.pen.background)
        return true;
    return a.character != U' ' &&
           (a.pen.foreground != b.pen.foreground || a.pen.blink != b.pen.blink);
}

bool pen_fits(const Pen& pen, const Look& look) {
    return pen.background == look.pen.background &&
           (look.character == U' ' ||
            (pen.foreground == look.pen.foreground && pen.blink == look.pen.blink));
}

// ---- The shortest control sequences ----

// CSI with an optional count; a count of 1 is the default and is left out.
std::size_t counted_sequence(int count) {
    return 3 + (count == 1 ? 0 : std::to_string(count).size());
}

std::size_t digits(int n) {
    return std::to_string(n).size();
}

// CUP: row and column 1 are defaults and may be left out.
std::size_t absolute_move(int row, int column) {
    if (column == 1)
        return 3 + (row == 1 ? 0 : digits(row));
    return 4 + (row == 1 ? 0 : digits(row)) + digits(column);
}

// Moves along the column: CUD or LFs down, CUU or RIs up, or VPA.
std::size_t vertical_move(int from, int to) {
    if (from == to)
        return 0;
    const int n = from < to ? to - from : from - to;
    const std::size_t relative = from < to ? std::min<std::size_t>(counted_sequence(n), n)
                                           : std::min<std::size_t>(counted_sequence(n), 2 * n);
    return std::min(relative, 3 + (to == 1 ? 0 : digits(to)));
}

// Moves along the row: CR, CR then CUF, CUF, BSs or CUB, or CHA.
std::size_t horizontal_move(int from, int to) {
    if (from == to)
        return 0;
    std::size_t best = 3 + (to == 1 ? 0 : digits(to));  // CHA
    if (to == 1)
        best = 1;
    else
        best = std::min(best, 1 + counted_sequence(to - 1));
    if (to > from)
        best = std::min(best, counted_sequence(to - from));
    else
        best = std::min({best, static_cast<std::size_t>(from - to), counted_sequence(from - to)});
    return best;
}

// The shortest bytes from (from_row, from_column) to (row, column); a from_row of
// 0 means the cursor's place is unknown.
std::size_t cursor_move(int from_row, int from_column, int row, int column) {
    if (from_row == row && from_column == column)
        return 0;
    std::size_t best = absolute_move(row, column);
    if (from_row == 0)
        return best;
    best = std::min(best, vertical_move(from_row, row) + horizontal_move(from_column, column));
    if (row != from_row) {  // CNL or CPL land on column 1
        const int n = row > from_row ? row - from_row : from_row - row;
        best = std::min(best, counted_sequence(n) + horizontal_move(1, column));
    }
    return best;
}

std::size_t colour_code_length(int colour) {
    return colour == default_colour ? 0 : 2;  // 30..37, 90..97, 40..47
}

// One SGR from `from` to `to`: the changed parts alone, or a reset (an empty
// first parameter) followed by what differs from the default.
std::size_t shortest_sgr(const Pen& from, const Pen& to) {
    std::vector<std::size_t> changed;
    if (from.foreground != to.foreground)
        changed.push_back(2);  // 30..37, 90..97 or 39
    if (from.background != to.background)
        changed.push_back(2);  // 40..47 or 49
    if (from.blink != to.blink)
        changed.push_back(to.blink ? 1 : 2);
    std::size_t incremental = 2;
    for (std::size_t k = 0; k < changed.size(); ++k) incremental += changed[k] + (k > 0 ? 1 : 0);
    ++incremental;
    std::size_t after_reset = 3;  // CSI ... m with the reset as an empty parameter
    for (std::size_t length : {colour_code_length(to.foreground), colour_code_length(to.background),
                               static_cast<std::size_t>(to.blink ? 1 : 0)}) {
        if (length > 0)
            after_reset += 1 + length;
    }
    return std::min(incremental, after_reset);
}

// ---- The lower bound ----

struct Bound {
    std::size_t characters = 0;  // UTF-8 bytes of the cells written, gaps rewritten included
    std::size_t erases = 0;      // ECH, EL and ED
    std::size_t moves = 0;
    std::size_t colours = 0;
    std::size_t text_cursor = 0;  // its moves and its visibility
    std::size_t modes = 0;
    std::size_t total() const {
        return characters + erases + moves + colours + text_cursor + modes;
    }
};

// What a lower bound may count on. Taken literally, every changed cell is
// written and every run is reached by a cursor move; a terminal that erases in
// the current background (bce) also lets a blank run be erased (ECH, EL), the
// whole screen be cleared (ED), and a short unchanged gap be written again
// instead of moved over.
struct BoundRules {
    bool erases = false;
    bool gap_rewrites = false;
};

// The terminal as the bound sees it while the screens follow one another.
struct TerminalState {
    Shown shown{};  // the terminal as found: blank in its default colours
    Pen pen;
    int cursor_row = 0;  // unknown at first
    int cursor_column = 0;
    bool cursor_shown = false;  // the console's start hides it
    Bound bound;
};

class BoundCounter {
  public:
    explicit BoundCounter(BoundRules rules) : rules_(rules) {}

    // The cheaper of painting the changes into what the terminal shows and, where
    // erases count, clearing the whole screen first.
    void add_screen(const Screen& screen) {
        TerminalState painted = state_;
        paint(screen, painted);
        if (rules_.erases && every_cell_written(screen)) {
            TerminalState cleared = state_;
            clear_whole_screen(most_common_background(screen), cleared);
            paint(screen, cleared);
            if (cleared.bound.total() < painted.bound.total())
                painted = cleared;
        }
        state_ = painted;
    }

    const Bound& bound() const { return state_.bound; }

  private:
    static Look look_of(const Cell& cell) { return {cell.character, pen_of(cell.attribute)}; }

    static bool every_cell_written(const Screen& screen) {
        for (const auto& row : screen.cells)
            for (const Cell& cell : row)
                if (cell.character == 0)
                    return false;
        return true;
    }

    static int most_common_background(const Screen& screen) {
        int count[8] = {};
        for (const auto& row : screen.cells)
            for (const Cell& cell : row) ++count[(cell.attribute >> 4) & 7];
        return static_cast<int>(std::max_element(count, count + 8) - count);
    }

    static bool changes(const Screen& screen, const TerminalState& t, int row, int column) {
        const Cell& cell = screen.at(row, column);
        return cell.character != 0 && looks_different(look_of(cell), t.shown[row - 1][column - 1]);
    }

    void clear_whole_screen(int background, TerminalState& t) const {
        Pen wanted = t.pen;
        wanted.background = background;
        set_pen(wanted, t);
        t.bound.erases += std::string_view("\x1b[2J").size();
        for (auto& row : t.shown) row.fill(Look{U' ', wanted});
    }

    void paint(const Screen& screen, TerminalState& t) const {
        for (int row = 1; row <= screen_rows; ++row) paint_row(screen, row, t);
        place_text_cursor(screen, t);
    }

    void paint_row(const Screen& screen, int row, TerminalState& t) const {
        int column = 1;
        while (column <= screen_columns) {
            if (!changes(screen, t, row, column)) {
                ++column;
                continue;
            }
            reach(screen, row, column, t);
            column = paint_from(screen, row, column, t);
        }
    }

    // Paints the cell at `column` or, for a blank, the run of changed blanks of
    // its colour that starts there; returns the column after what was painted.
    int paint_from(const Screen& screen, int row, int column, TerminalState& t) const {
        const Look look = look_of(screen.at(row, column));
        if (look.character != U' ') {
            write_cell(look, row, column, t);
            return column + 1;
        }
        int end = column;
        while (end <= screen_columns && changes(screen, t, row, end) &&
               look_of(screen.at(row, end)).character == U' ' &&
               screen.at(row, end).attribute == screen.at(row, column).attribute)
            ++end;
        const int count = end - column;
        const std::size_t erase = end > screen_columns ? 3 : counted_sequence(count);
        const std::size_t skip = end > screen_columns ? 0 : horizontal_move(column, end);
        if (rules_.erases && erase + skip < static_cast<std::size_t>(count)) {
            Pen wanted = t.pen;
            wanted.background = look.pen.background;
            set_pen(wanted, t);
            t.bound.erases += erase;
            for (int c = column; c < end; ++c) t.shown[row - 1][c - 1] = Look{U' ', wanted};
            return end;  // the cursor stays at `column`: the next reach pays the skip
        }
        for (int c = column; c < end; ++c) write_cell(look, row, c, t);
        return end;
    }

    // Takes the cursor to the start of a run: a cursor move or, where allowed and
    // shorter, the unchanged cells before it written again in the current colours.
    void reach(const Screen& screen, int row, int column, TerminalState& t) const {
        const std::size_t move = cursor_move(t.cursor_row, t.cursor_column, row, column);
        const std::optional<std::size_t> rewrite = gap_rewrite_cost(screen, row, column, t);
        if (rewrite && *rewrite < move) {
            t.bound.characters += *rewrite;
        } else {
            t.bound.moves += move;
        }
        t.cursor_row = row;
        t.cursor_column = column;
    }

    std::optional<std::size_t> gap_rewrite_cost(const Screen& screen, int row, int column,
                                                const TerminalState& t) const {
        if (!rules_.gap_rewrites || t.cursor_row != row || t.cursor_column > column)
            return std::nullopt;
        std::size_t cost = 0;
        for (int c = t.cursor_column; c < column; ++c) {
            const Cell& cell = screen.at(row, c);
            if (cell.character == 0 || !pen_fits(t.pen, look_of(cell)))
                return std::nullopt;
            cost += console::encode_utf8(std::u32string(1, cell.character)).size();
        }
        return cost;
    }

    static void set_pen(const Pen& wanted, TerminalState& t) {
        if (wanted == t.pen)
            return;
        t.bound.colours += shortest_sgr(t.pen, wanted);
        t.pen = wanted;
    }

    // With autowrap off the cursor stays on column 80 of an 80-column terminal.
    static void write_cell(const Look& look, int row, int column, TerminalState& t) {
        if (!pen_fits(t.pen, look)) {
            Pen wanted = look.pen;
            if (look.character == U' ') {  // a blank needs only its background
                wanted = t.pen;
                wanted.background = look.pen.background;
            }
            set_pen(wanted, t);
        }
        t.bound.characters += console::encode_utf8(std::u32string(1, look.character)).size();
        t.shown[row - 1][column - 1] = look;
        t.cursor_row = row;
        t.cursor_column = std::min(column + 1, screen_columns);
    }

    static void place_text_cursor(const Screen& screen, TerminalState& t) {
        if (screen.text_cursor_shown) {
            t.bound.text_cursor +=
                cursor_move(t.cursor_row, t.cursor_column, screen.cursor_row, screen.cursor_column);
            t.cursor_row = screen.cursor_row;
            t.cursor_column = screen.cursor_column;
        }
        if (screen.text_cursor_shown != t.cursor_shown) {
            t.bound.text_cursor += std::string_view("\x1b[?25h").size();
            t.cursor_shown = screen.text_cursor_shown;
        }
    }

    BoundRules rules_;
    TerminalState state_;
};

// The terminal the figures are for: an 80x25 xterm, as its terminfo entry
// describes it.
console::TerminalCapabilities xterm() {
    console::TerminalCapabilities capabilities;
    capabilities.alternate_screen = true;
    return capabilities;
}

std::string console_start_bytes() {
    console::Renderer renderer(xterm());
    std::string start;
    renderer.begin(start);
    return start;
}

// What the console sends at its end besides the last screen's text.
std::string console_end_bytes() {
    console::Renderer renderer(xterm());
    std::string bytes;
    renderer.begin(bytes);
    renderer.render(Screen{}, bytes);
    bytes.clear();
    renderer.finish(Screen{}, console::Leave::last_screen, bytes);
    return bytes;
}

Bound lower_bound(const RecordingTerminal& terminal, BoundRules rules) {
    BoundCounter counter(rules);
    for (const Screen& screen : terminal.screens) counter.add_screen(screen);
    Bound bound = counter.bound();
    bound.modes = console_start_bytes().size() + console_end_bytes().size();
    return bound;
}

// ---- The figures ----

struct Figures {
    std::size_t bytes = 0;
    Bound bound;
    Bound literal_bound;
    std::size_t writes = 0;
    int key_waits = 0;
    double microseconds = 0;
    bool starts_with_start_bytes = true;
};

Figures measure(const Dialogue& dialogue, int passes) {
    Figures figures;
    RecordingTerminal terminal(80, 25);
    terminal.describe(xterm());
    terminal.type_one_by_one(dialogue.keys);
    console::Console console(terminal);
    terminal.watched = &console;
    testing_support::run_program(console, dialogue.program);
    figures.bytes = terminal.output().size();
    figures.bound = lower_bound(terminal, BoundRules{.erases = true, .gap_rewrites = true});
    figures.literal_bound = lower_bound(terminal, BoundRules{});
    figures.writes = terminal.write_sizes().size();
    figures.key_waits = terminal.key_waits();
    figures.starts_with_start_bytes = terminal.output().starts_with(console_start_bytes());

    const auto start = std::chrono::steady_clock::now();
    for (int pass = 0; pass < passes; ++pass) {
        MemoryTerminal timed(80, 25);
        timed.describe(xterm());
        timed.type_one_by_one(dialogue.keys);
        console::Console console(timed);
        testing_support::run_program(console, dialogue.program);
    }
    const std::chrono::duration<double, std::micro> elapsed =
        std::chrono::steady_clock::now() - start;
    figures.microseconds = elapsed.count() / passes;
    return figures;
}

void print_figures(const Dialogue& dialogue, const Figures& f) {
    std::printf("%-16s %-20s %6zu %6zu %6.3f %7zu %6d %8.2f %10.1f\n", dialogue.program_name,
                dialogue.keys_shown, f.bytes, f.bound.total(),
                static_cast<double>(f.bytes) / static_cast<double>(f.bound.total()), f.writes,
                f.key_waits, static_cast<double>(f.writes) / f.key_waits, f.microseconds);
}

void print_bound(const char* name, const Bound& b) {
    std::printf("%-26s %6zu %6zu %6zu %6zu %6zu %6zu %6zu\n", name, b.characters, b.erases, b.moves,
                b.colours, b.text_cursor, b.modes, b.total());
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const int passes = quick ? 1 : 1000;

    std::vector<Figures> all;
    for (const Dialogue& dialogue : dialogues) all.push_back(measure(dialogue, passes));

    std::printf("%-16s %-20s %6s %6s %6s %7s %6s %8s %10s\n", "program", "keys", "bytes", "bound",
                "ratio", "writes", "waits", "wr/wait", "us/run");
    for (std::size_t k = 0; k < all.size(); ++k) print_figures(dialogues[k], all[k]);
    std::printf("(aim: ratio at most 1.15, one write per key wait; us/run: mean of %d passes)\n\n",
                passes);

    std::printf(
        "the lower bound in parts (literal: every changed cell written, every run "
        "reached by a cursor move):\n");
    std::printf("%-26s %6s %6s %6s %6s %6s %6s %6s\n", "program", "cells", "erases", "moves", "SGR",
                "cursor", "modes", "total");
    for (std::size_t k = 0; k < all.size(); ++k) {
        print_bound(dialogues[k].program_name, all[k].bound);
        print_bound((std::string(dialogues[k].program_name) + " literal").c_str(),
                    all[k].literal_bound);
    }
    for (std::size_t k = 0; k < all.size(); ++k) {
        if (!all[k].starts_with_start_bytes)
            std::printf("note: %s's output does not begin with the console's start bytes\n",
                        dialogues[k].program_name);
    }
    return 0;
}
