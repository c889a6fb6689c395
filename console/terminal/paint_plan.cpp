#include "terminal/paint_plan.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <limits>
#include <memory>

namespace console {

namespace {

// A cost is kept in 32 bits (a plan's bytes are far fewer), so that the tables
// stay small: their pages are most of what a first screen touches.
using StoredCost = std::uint32_t;
constexpr std::size_t infinite = std::numeric_limits<StoredCost>::max() / 4;
// State columns 1..80, and 81: after a character in column 80. End columns are
// the cursor's: 0 (unknown) to 81.
constexpr int state_columns = screen_columns + 2;
// A rewrite of unchanged cells to reach a row's first change costs a byte a
// cell; no cursor move costs more than this many.
constexpr int longest_useful_rewrite = 8;
// CUP to row 25, column 80: the dearest way to any place.
constexpr std::size_t longest_cursor_position = 8;

// How a state was reached: from the start, from the previous row's end (an
// entry), or from another state of the row, with what was done on the way.
// Left unset in the table until its state is reached (a table holds thousands).
struct Back {
    enum class From : std::uint8_t { start, entry, state };
    From from;
    bool acted;
    PaintKind kind;
    std::int8_t column;  // the state or end column it came from
    std::int16_t pen;    // the pen index there
    std::int8_t action_column;
    std::int8_t count;
};
static_assert(sizeof(Back) == 8 && state_columns <= 127);

int background_of(int attribute) {
    return (attribute >> 4) & 7;
}

std::size_t utf8_bytes(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

bool same_blank(const Cell& a, const Cell& b, int colours) {
    return a.character == U' ' && b.character == U' ' &&
           (colours <= 0 || background_of(a.attribute) == background_of(b.attribute));
}

// The pens worth having: where the plan starts, every attribute on the changed
// rows, and each of those with the background of a blank there (a blank needs
// only its background changed).
class Pens {
  public:
    Pens(const Screen& screen, const std::vector<int>& rows, int start_pen, int colours) {
        index_.fill(-1);
        add(start_pen);
        if (colours <= 0)
            return;
        std::bitset<256> attributes;
        std::bitset<8> backgrounds;
        for (int row : rows) {
            for (const Cell& cell : screen.cells[row - 1]) {
                if (cell.character == 0)
                    continue;
                attributes.set(cell.attribute);
                if (cell.character == U' ')
                    backgrounds.set(static_cast<std::size_t>(background_of(cell.attribute)));
            }
        }
        for (int a = 0; a < 256; ++a)
            if (attributes.test(static_cast<std::size_t>(a)))
                add(a);
        const std::vector<int> base = pens_;
        for (int pen : base) {
            if (pen < 0)
                continue;
            for (int b = 0; b < 8; ++b)
                if (backgrounds.test(static_cast<std::size_t>(b)))
                    add((pen & ~0x70) | (b << 4));
        }
    }
    int index(int pen) const { return index_[static_cast<std::size_t>(pen + 2)]; }
    int pen(int index) const { return pens_[static_cast<std::size_t>(index)]; }
    int size() const { return static_cast<int>(pens_.size()); }

  private:
    void add(int pen) {
        if (index(pen) >= 0)
            return;
        index_[static_cast<std::size_t>(pen + 2)] = size();
        pens_.push_back(pen);
    }
    std::array<int, 258> index_;
    std::vector<int> pens_;
};

// The costs and back steps of every state and end of every row painted.
class Table {
  public:
    Table(std::size_t rows, int pens)
        : pens_(pens),
          cost_(rows * state_columns * static_cast<std::size_t>(pens), infinite),
          // Left unset (new without braces) until a row reaches them: the web
          // build's standard library has no make_unique_for_overwrite.
          back_(new Back[cost_.size()]) {}
    std::size_t cost(std::size_t row, int column, int pen) const {
        return cost_[at(row, column, pen)];
    }
    Back& back(std::size_t row, int column, int pen) { return back_[at(row, column, pen)]; }
    const Back& back(std::size_t row, int column, int pen) const {
        return back_[at(row, column, pen)];
    }
    // Every state from row `row` on unreached again.
    void forget_from(std::size_t row) {
        std::fill(cost_.begin() + static_cast<std::ptrdiff_t>(at(row, 0, 0)), cost_.end(),
                  static_cast<StoredCost>(infinite));
    }
    void relax(std::size_t row, int column, int pen, std::size_t cost, const Back& back) {
        const std::size_t k = at(row, column, pen);
        if (cost < cost_[k]) {
            cost_[k] = static_cast<StoredCost>(cost);
            back_[k] = back;
        }
    }

  private:
    std::size_t at(std::size_t row, int column, int pen) const {
        return (row * state_columns + static_cast<std::size_t>(column)) *
                   static_cast<std::size_t>(pens_) +
               static_cast<std::size_t>(pen);
    }
    int pens_;
    std::vector<StoredCost> cost_;
    std::unique_ptr<Back[]> back_;  // set where cost_ is finite
};

}  // namespace

bool needs_paint(const Cell& model, const ShownCell& shown, int colours) {
    if (model.character == 0)
        return false;
    if (shown.character != model.character)
        return true;
    if (colours <= 0)
        return false;
    if (shown.attribute < 0 || background_of(shown.attribute) != background_of(model.attribute))
        return true;
    return model.character != U' ' && (model.attribute & 0x8F) != (shown.attribute & 0x8F);
}

PaintPlanner::PaintPlanner(const TerminalCapabilities& capabilities,
                           const TerminalSequences& sequences, int terminal_columns)
    : capabilities_(capabilities), sequences_(sequences), terminal_columns_(terminal_columns) {}

int column_after_last(int terminal_columns) {
    if (terminal_columns == screen_columns)
        return screen_columns;
    return terminal_columns > screen_columns ? screen_columns + 1 : 0;
}

namespace {

// What the planner needs of one row: for each column, whether it must change,
// the next that must, the end of its run of like cells (one character, shown
// alike by one pen) and the last cell of that run that must change.
struct RowFacts {
    bool needed[state_columns + 1] = {};
    int next_change[state_columns + 1];
    int run_end[state_columns + 1];
    int last_needed[state_columns + 1];
};

RowFacts facts_of_row(const std::array<Cell, screen_columns>& model,
                      const std::array<ShownCell, screen_columns>& shown, int colours) {
    RowFacts facts;
    facts.next_change[screen_columns + 1] = screen_columns + 1;
    for (int c = screen_columns; c >= 1; --c) {
        facts.needed[c] = needs_paint(model[c - 1], shown[c - 1], colours);
        facts.next_change[c] = facts.needed[c] ? c : facts.next_change[c + 1];
        const bool like_next =
            c < screen_columns && model[c - 1].character != 0 &&
            model[c].character == model[c - 1].character &&
            (colours <= 0 ||
             (model[c - 1].character == U' ' ? same_blank(model[c - 1], model[c], colours)
                                             : model[c].attribute == model[c - 1].attribute));
        facts.run_end[c] = like_next ? facts.run_end[c + 1] : c;
        facts.last_needed[c] = like_next && facts.last_needed[c + 1] > c ? facts.last_needed[c + 1]
                               : facts.needed[c]                         ? c
                                                                         : c - 1;
    }
    return facts;
}

// REP's and ECH's costs for every count a row can have, asked for thousands of
// times a plan.
using CostByCount = std::array<std::size_t, screen_columns + 1>;

CostByCount costs_by_count(std::size_t (*cost_of)(int)) {
    CostByCount costs{};
    for (int count = 1; count <= screen_columns; ++count)
        costs[static_cast<std::size_t>(count)] = cost_of(count);
    return costs;
}

std::size_t repeat_cost(int count) {
    static const CostByCount costs = costs_by_count(TerminalSequences::repeat_cost);
    return count >= 1 ? costs[static_cast<std::size_t>(count)]
                      : TerminalSequences::repeat_cost(count);
}

std::size_t erase_characters_cost(int count) {
    static const CostByCount costs = costs_by_count(TerminalSequences::erase_characters_cost);
    return costs[static_cast<std::size_t>(count)];
}

// One order of the changed rows planned: the tables filled row by row, each
// row entered from the previous row's ends, then the cheapest end of the last
// row found and the plan read back from it.
class OrderPlan {
  public:
    OrderPlan(const Screen& screen, const ShownGrid& shown,
              const TerminalCapabilities& capabilities, const TerminalSequences& sequences,
              int terminal_columns, PaintStart start, const std::vector<int>& rows)
        : screen_(screen),
          shown_(shown),
          sequences_(sequences),
          terminal_columns_(terminal_columns),
          colours_(capabilities.colours),
          may_erase_(capabilities.erase_characters &&
                     (capabilities.background_colour_erase || colours_ <= 0)),
          may_erase_line_(may_erase_ && capabilities.erase_line &&
                          terminal_columns == screen_columns),
          may_repeat_(capabilities.repeat_character),
          start_(start),
          rows_(&rows),
          pens_(screen, rows, start.pen, colours_),
          states_(rows.size(), pens_.size()),
          ends_(rows.size(), pens_.size()) {}

    void fill_rows() {
        for (std::size_t k = 0; k < rows().size(); ++k) fill_row(k);
    }

    // The same rows in another order, the first `shared` as `earlier` had
    // them: its tables are taken over with those rows, the rest filled again.
    // The pens are the same, being those of the same rows.
    void refill_in_order(const std::vector<int>& rows, std::size_t shared) {
        rows_ = &rows;
        states_.forget_from(shared);
        ends_.forget_from(shared);
        for (std::size_t k = shared; k < rows.size(); ++k) fill_row(k);
    }

    PaintPlan cheapest() {
        PaintPlan plan;
        if (rows().empty()) {
            plan.cost = closing_cost(start_.cursor, start_.pen);
            return plan;
        }
        const std::size_t last = rows().size() - 1;
        int best_column = 0;
        int best_pen = 0;
        plan.cost = infinite;
        for (int column = 0; column < state_columns; ++column) {
            for (int pen = 0; pen < pens_.size(); ++pen) {
                const std::size_t cost = ends_.cost(last, column, pen);
                if (cost >= infinite)
                    continue;
                const std::size_t total =
                    cost + closing_cost({rows()[last], column}, pens_.pen(pen));
                if (total < plan.cost) {
                    plan.cost = total;
                    best_column = column;
                    best_pen = pen;
                }
            }
        }
        plan.actions = actions_back_from(best_column, best_pen);
        return plan;
    }

  private:
    const std::vector<int>& rows() const { return *rows_; }

    const std::array<Cell, screen_columns>& model(std::size_t k) const {
        return screen_.cells[rows()[k] - 1];
    }

    void fill_row(std::size_t k) {
        const RowFacts facts = facts_of_row(model(k), shown_[rows()[k] - 1], colours_);
        if (k == 0) {
            enter_row(k, facts, start_.cursor, pens_.index(start_.pen), 0, Back{});
        } else {
            enter_from_previous_row(k, facts);
        }
        for (int column = 1; column < state_columns; ++column) {
            for (int pen = 0; pen < pens_.size(); ++pen) {
                const std::size_t cost = states_.cost(k, column, pen);
                if (cost < infinite)
                    go_on_from(k, facts, column, pen, cost);
            }
        }
    }

    // Into the row: to its first change, or a little before it to write
    // unchanged cells again where that is cheaper than the move.
    void enter_row(std::size_t k, const RowFacts& facts, Position from, int pen, std::size_t cost,
                   const Back& back) {
        const int row = rows()[k];
        const int first = facts.next_change[1];
        for (int column = first; column >= std::max(1, first - longest_useful_rewrite); --column) {
            if (column < first && model(k)[column - 1].character == 0)
                break;
            states_.relax(k, column, pen, cost + sequences_.move_cost(from, {row, column}), back);
        }
    }

    // An end dearer than the cheapest in its pen by more than a CUP can never
    // give the cheapest entry: it is not tried.
    void enter_from_previous_row(std::size_t k, const RowFacts& facts) {
        std::vector<std::size_t> cheapest_end(static_cast<std::size_t>(pens_.size()), infinite);
        for (int column = 0; column < state_columns; ++column)
            for (int pen = 0; pen < pens_.size(); ++pen)
                cheapest_end[pen] = std::min(cheapest_end[pen], ends_.cost(k - 1, column, pen));
        for (int column = 0; column < state_columns; ++column) {
            for (int pen = 0; pen < pens_.size(); ++pen) {
                const std::size_t cost = ends_.cost(k - 1, column, pen);
                if (cost >= infinite || cost > cheapest_end[pen] + longest_cursor_position)
                    continue;
                Back back{};
                back.from = Back::From::entry;
                back.column = static_cast<std::int8_t>(column);
                back.pen = static_cast<std::int16_t>(pen);
                enter_row(k, facts, {rows()[k - 1], column}, pen, cost, back);
            }
        }
    }

    // Everything that may follow a state: moving on over unchanged cells, and
    // painting its cell in each pen worth having there.
    void go_on_from(std::size_t k, const RowFacts& facts, int column, int pen, std::size_t cost) {
        Back from_here{};
        from_here.from = Back::From::state;
        from_here.column = static_cast<std::int8_t>(column);
        from_here.pen = static_cast<std::int16_t>(pen);
        move_on(k, facts, column, pen, cost, from_here);
        if (column > screen_columns || model(k)[column - 1].character == 0)
            return;
        for (int to_pen : pens_for_cell(model(k)[column - 1], pen)) {
            if (to_pen < 0)
                continue;
            Back acted = from_here;
            acted.acted = true;
            acted.action_column = static_cast<std::int8_t>(column);
            const std::size_t coloured =
                cost + sequences_.colour_change_cost(pens_.pen(pen), pens_.pen(to_pen));
            write_from(k, facts, column, to_pen, coloured, acted);
            if (may_erase_ && model(k)[column - 1].character == U' ')
                erase_from(k, facts, column, to_pen, coloured, acted);
        }
    }

    // To the row's next change, or, past its last, to the row's end.
    void move_on(std::size_t k, const RowFacts& facts, int column, int pen, std::size_t cost,
                 const Back& from_here) {
        const int row = rows()[k];
        const int next = facts.next_change[column];
        if (next > screen_columns) {
            const int cursor =
                column <= screen_columns ? column : column_after_last(terminal_columns_);
            ends_.relax(k, cursor, pen, cost, from_here);
        } else if (column < next) {
            states_.relax(k, next, pen, cost + sequences_.move_cost({row, column}, {row, next}),
                          from_here);
        }
    }

    // The cell's own attribute, and for a blank the pen in force with the
    // blank's background (a blank shows only its background).
    std::array<int, 2> pens_for_cell(const Cell& cell, int pen) const {
        std::array<int, 2> candidates = {
            pens_.index(colours_ <= 0 ? pens_.pen(pen) : cell.attribute), -1};
        if (colours_ > 0 && cell.character == U' ' && pens_.pen(pen) >= 0)
            candidates[1] =
                pens_.index((pens_.pen(pen) & ~0x70) | (background_of(cell.attribute) << 4));
        if (candidates[1] == candidates[0])
            candidates[1] = -1;
        return candidates;
    }

    // The cell written, then REP to its run's last change or to its end.
    void write_from(std::size_t k, const RowFacts& facts, int column, int to_pen, std::size_t cost,
                    Back acted) {
        const char32_t character = model(k)[column - 1].character;
        const std::size_t written = cost + utf8_bytes(character);
        acted.kind = PaintKind::write;
        acted.count = 1;
        states_.relax(k, column + 1, to_pen, written, acted);
        if (!may_repeat_)
            return;
        for (const int last : {facts.last_needed[column], facts.run_end[column]}) {
            const int count = last - column + 1;
            const std::size_t repeat = repeat_cost(count - 1);
            if (count < 2 || repeat >= static_cast<std::size_t>(count - 1) * utf8_bytes(character))
                continue;
            acted.kind = PaintKind::repeat;
            acted.count = static_cast<std::int8_t>(count);
            states_.relax(k, column + count, to_pen, written + repeat, acted);
        }
    }

    // ECH over the blanks to the run's last change, and EL where the run of
    // blanks reaches the row's end.
    void erase_from(std::size_t k, const RowFacts& facts, int column, int to_pen, std::size_t cost,
                    Back acted) {
        const int row = rows()[k];
        const int end = facts.run_end[column] + 1;
        if (facts.last_needed[column] >= column) {
            const int count = facts.last_needed[column] - column + 1;
            const std::size_t erased = cost + erase_characters_cost(count);
            acted.kind = PaintKind::erase;
            acted.count = static_cast<std::int8_t>(count);
            const int after = facts.next_change[facts.last_needed[column] + 1];
            if (after > screen_columns) {
                ends_.relax(k, column, to_pen, erased, acted);
            } else {
                states_.relax(k, after, to_pen,
                              erased + sequences_.move_cost({row, column}, {row, after}), acted);
            }
        }
        if (end > screen_columns && may_erase_line_) {
            acted.kind = PaintKind::erase_line;
            acted.count = static_cast<std::int8_t>(screen_columns + 1 - column);
            ends_.relax(k, column, to_pen, cost + erase_line.size(), acted);
        }
    }

    // The text cursor's place and the colour of the next typed key close the plan.
    std::size_t closing_cost(Position at, int pen) const {
        if (!screen_.text_cursor_shown)
            return 0;
        return sequences_.move_cost(at, {screen_.cursor_row, screen_.cursor_column}) +
               sequences_.colour_change_cost(pen, screen_.attribute);
    }

    // Back from the end of the last row to the start, gathering what was done.
    std::vector<PaintAction> actions_back_from(int column, int pen) {
        std::vector<PaintAction> actions;
        std::size_t k = rows().size() - 1;
        Back step = ends_.back(k, column, pen);
        int pen_here = pen;
        for (;;) {
            if (step.acted) {
                actions.push_back(
                    {step.kind, rows()[k], step.action_column, step.count, pens_.pen(pen_here)});
            }
            if (step.from == Back::From::start)
                break;
            if (step.from == Back::From::entry) {
                --k;
                pen_here = step.pen;
                step = ends_.back(k, step.column, step.pen);
                continue;
            }
            pen_here = step.pen;
            step = states_.back(k, step.column, step.pen);
        }
        std::reverse(actions.begin(), actions.end());
        return actions;
    }

    const Screen& screen_;
    const ShownGrid& shown_;
    const TerminalSequences& sequences_;
    int terminal_columns_;
    int colours_;
    bool may_erase_;
    bool may_erase_line_;
    bool may_repeat_;
    PaintStart start_;
    const std::vector<int>* rows_;
    Pens pens_;
    Table states_;
    Table ends_;
};

}  // namespace

PaintPlan PaintPlanner::plan(const Screen& screen, const ShownGrid& shown, PaintStart start,
                             RowOrders orders) const {
    std::vector<int> rows;
    for (int row = 1; row <= screen_rows; ++row) {
        for (int column = 1; column <= screen_columns; ++column) {
            if (needs_paint(screen.at(row, column), shown[row - 1][column - 1],
                            capabilities_.colours)) {
                rows.push_back(row);
                break;
            }
        }
    }
    OrderPlan order(screen, shown, capabilities_, sequences_, terminal_columns_, start, rows);
    order.fill_rows();
    PaintPlan best = order.cheapest();
    // The prompt's row last, so the colour typed in is the one left set; the
    // rows above it keep what was planned for them.
    const auto cursor_row = std::find(rows.begin(), rows.end(), screen.cursor_row);
    if (orders == RowOrders::also_prompt_last && screen.text_cursor_shown &&
        cursor_row != rows.end() && cursor_row + 1 != rows.end()) {
        const auto shared = static_cast<std::size_t>(cursor_row - rows.begin());
        std::vector<int> prompt_last = rows;
        std::rotate(prompt_last.begin() + static_cast<std::ptrdiff_t>(shared),
                    prompt_last.begin() + static_cast<std::ptrdiff_t>(shared) + 1,
                    prompt_last.end());
        order.refill_in_order(prompt_last, shared);
        PaintPlan plan = order.cheapest();
        if (plan.cost < best.cost)
            best = std::move(plan);
    }
    return best;
}

}  // namespace console
