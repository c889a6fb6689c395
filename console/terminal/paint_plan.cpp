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
// entry), or from another state of the row (its column and pen), with what
// was done there on the way. Packed in 32 bits, as the tables hold thousands
// and are most of the memory a first screen touches; left unset in a table
// until its state is reached.
struct Back {
    enum class From : std::uint8_t { start, entry, state };
    From from : 2;
    bool acted : 1;
    PaintKind kind : 2;
    unsigned column : 7;  // the state or end column it came from, where it acted
    unsigned pen : 9;     // the pen index there
    unsigned count : 7;
};
static_assert(sizeof(Back) == 4 && state_columns < (1 << 7) && screen_columns < (1 << 7));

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

// One row's part of a table: a cost and a back step for each column and pen.
class TableRow {
  public:
    TableRow(StoredCost* cost, Back* back, int pens) : cost_(cost), back_(back), pens_(pens) {}
    std::size_t cost(int column, int pen) const { return cost_[at(column, pen)]; }
    const Back& back(int column, int pen) const { return back_[at(column, pen)]; }
    void relax(int column, int pen, std::size_t cost, const Back& back) {
        const std::size_t k = at(column, pen);
        if (cost < cost_[k]) {
            cost_[k] = static_cast<StoredCost>(cost);
            back_[k] = back;
        }
    }

  private:
    std::size_t at(int column, int pen) const {
        return static_cast<std::size_t>(column * pens_ + pen);
    }
    StoredCost* cost_;
    Back* back_;
    int pens_;
};

// The costs and back steps of every state and end of every row painted. The
// costs of a row's states are wanted only while the row is filled, so such a
// table keeps one row of them, set unreached again for each row.
class Table {
  public:
    enum class Costs { of_every_row, of_the_row_filled };
    Table(std::size_t rows, int pens, Costs costs)
        : pens_(pens),
          costs_(costs),
          cost_((costs == Costs::of_every_row ? rows : 1) * row_size(), infinite),
          // Left unset (new without braces) until a row reaches them: the web
          // build's standard library has no make_unique_for_overwrite.
          back_(new Back[rows * row_size()]) {}
    // Row `k`, where a table of one row of costs starts it unreached.
    TableRow row(std::size_t k) {
        if (costs_ == Costs::of_the_row_filled)
            return {cost_.data(), back_.get() + k * row_size(), pens_};
        return {cost_.data() + k * row_size(), back_.get() + k * row_size(), pens_};
    }
    TableRow start_row(std::size_t k) {
        if (costs_ == Costs::of_the_row_filled)
            std::fill(cost_.begin(), cost_.end(), static_cast<StoredCost>(infinite));
        return row(k);
    }
    // Every state from row `k` on unreached again.
    void forget_from(std::size_t k) {
        if (costs_ == Costs::of_every_row)
            std::fill(cost_.begin() + static_cast<std::ptrdiff_t>(k * row_size()), cost_.end(),
                      static_cast<StoredCost>(infinite));
    }

  private:
    std::size_t row_size() const {
        return static_cast<std::size_t>(state_columns) * static_cast<std::size_t>(pens_);
    }
    int pens_;
    Costs costs_;
    std::vector<StoredCost> cost_;
    std::unique_ptr<Back[]> back_;  // set where a cost is finite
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
          colour_costs_(static_cast<std::size_t>(pens_.size() * pens_.size()), unknown_cost),
          cheapest_end_(static_cast<std::size_t>(pens_.size())),
          states_(rows.size(), pens_.size(), Table::Costs::of_the_row_filled),
          ends_(rows.size(), pens_.size(), Table::Costs::of_every_row) {}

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
        const TableRow ends = ends_.row(last);
        int best_column = 0;
        int best_pen = 0;
        plan.cost = infinite;
        for (int column = 0; column < state_columns; ++column) {
            for (int pen = 0; pen < pens_.size(); ++pen) {
                const std::size_t cost = ends.cost(column, pen);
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
    // The row being filled: where it is, its cells and their facts, and its
    // part of each table.
    struct Row {
        int number;
        const std::array<Cell, screen_columns>& cells;
        RowFacts facts;
        TableRow states;
        TableRow ends;
    };

    static constexpr std::uint8_t unknown_cost = 0xFF;

    const std::vector<int>& rows() const { return *rows_; }

    void fill_row(std::size_t k) {
        const int number = rows()[k];
        const auto& cells = screen_.cells[number - 1];
        Row row{number, cells, facts_of_row(cells, shown_[number - 1], colours_),
                states_.start_row(k), ends_.row(k)};
        if (k == 0) {
            enter_row(row, start_.cursor, pens_.index(start_.pen), 0, Back{});
        } else {
            enter_from_previous_row(row, k);
        }
        for (int column = 1; column < state_columns; ++column) {
            for (int pen = 0; pen < pens_.size(); ++pen) {
                const std::size_t cost = row.states.cost(column, pen);
                if (cost < infinite)
                    go_on_from(row, column, pen, cost);
            }
        }
    }

    // Into the row: to its first change, or a little before it to write
    // unchanged cells again where that is cheaper than the move. From another
    // row a move costs a byte at least: where even that is no cheaper than
    // the way found, the move is not worked out.
    void enter_row(Row& row, Position from, int pen, std::size_t cost, const Back& back) {
        const int first = row.facts.next_change[1];
        const std::size_t least_move = from.row != 0 && from.row != row.number ? 1 : 0;
        for (int column = first; column >= std::max(1, first - longest_useful_rewrite); --column) {
            if (column < first && row.cells[column - 1].character == 0)
                break;
            if (cost + least_move >= row.states.cost(column, pen))
                continue;
            row.states.relax(column, pen, cost + sequences_.move_cost(from, {row.number, column}),
                             back);
        }
    }

    // An end dearer than the cheapest in its pen by more than a CUP can never
    // give the cheapest entry: it is not tried.
    void enter_from_previous_row(Row& row, std::size_t k) {
        const TableRow previous = ends_.row(k - 1);
        const int previous_number = rows()[k - 1];
        std::fill(cheapest_end_.begin(), cheapest_end_.end(), infinite);
        for (int column = 0; column < state_columns; ++column)
            for (int pen = 0; pen < pens_.size(); ++pen)
                cheapest_end_[pen] = std::min(cheapest_end_[pen], previous.cost(column, pen));
        for (int column = 0; column < state_columns; ++column) {
            for (int pen = 0; pen < pens_.size(); ++pen) {
                const std::size_t cost = previous.cost(column, pen);
                if (cost >= infinite || cost > cheapest_end_[pen] + longest_cursor_position)
                    continue;
                Back back{};
                back.from = Back::From::entry;
                back.column = static_cast<unsigned>(column);
                back.pen = static_cast<unsigned>(pen);
                enter_row(row, {previous_number, column}, pen, cost, back);
            }
        }
    }

    // Everything that may follow a state: moving on over unchanged cells, and
    // painting its cell in each pen worth having there.
    void go_on_from(Row& row, int column, int pen, std::size_t cost) {
        Back from_here{};
        from_here.from = Back::From::state;
        from_here.column = static_cast<unsigned>(column);
        from_here.pen = static_cast<unsigned>(pen);
        move_on(row, column, pen, cost, from_here);
        if (column > screen_columns)
            return;
        const Cell& cell = row.cells[column - 1];
        if (cell.character == 0)
            return;
        for (int to_pen : pens_for_cell(cell, pen)) {
            if (to_pen < 0)
                continue;
            Back acted = from_here;
            acted.acted = true;
            const std::size_t coloured = cost + colour_cost(pen, to_pen);
            write_from(row, cell.character, column, to_pen, coloured, acted);
            if (may_erase_ && cell.character == U' ')
                erase_from(row, column, to_pen, coloured, acted);
        }
    }

    // The colour change between two of the pens, worked out once a plan.
    std::size_t colour_cost(int from, int to) {
        std::uint8_t& known = colour_costs_[static_cast<std::size_t>(from * pens_.size() + to)];
        if (known == unknown_cost)
            known = static_cast<std::uint8_t>(
                sequences_.colour_change_cost(pens_.pen(from), pens_.pen(to)));
        return known;
    }

    // To the row's next change, or, past its last, to the row's end.
    void move_on(Row& row, int column, int pen, std::size_t cost, const Back& from_here) {
        const int next = row.facts.next_change[column];
        if (next > screen_columns) {
            const int cursor =
                column <= screen_columns ? column : column_after_last(terminal_columns_);
            row.ends.relax(cursor, pen, cost, from_here);
        } else if (column < next) {
            row.states.relax(next, pen,
                             cost + sequences_.move_cost({row.number, column}, {row.number, next}),
                             from_here);
        }
    }

    // The cell's own attribute, and for a blank the pen in force with the
    // blank's background (a blank needs only its background changed).
    std::array<int, 2> pens_for_cell(const Cell& cell, int pen) const {
        std::array<int, 2> candidates = {colours_ <= 0 ? pen : pens_.index(cell.attribute), -1};
        if (colours_ > 0 && cell.character == U' ' && pens_.pen(pen) >= 0)
            candidates[1] =
                pens_.index((pens_.pen(pen) & ~0x70) | (background_of(cell.attribute) << 4));
        if (candidates[1] == candidates[0])
            candidates[1] = -1;
        return candidates;
    }

    // The cell written, then REP to its run's last change or to its end.
    void write_from(Row& row, char32_t character, int column, int to_pen, std::size_t cost,
                    Back acted) {
        const std::size_t character_bytes = utf8_bytes(character);
        const std::size_t written = cost + character_bytes;
        acted.kind = PaintKind::write;
        acted.count = 1;
        row.states.relax(column + 1, to_pen, written, acted);
        if (!may_repeat_)
            return;
        for (const int last : {row.facts.last_needed[column], row.facts.run_end[column]}) {
            const int count = last - column + 1;
            if (count < 2)
                continue;
            const std::size_t repeat = TerminalSequences::repeat_cost(count - 1);
            if (repeat >= static_cast<std::size_t>(count - 1) * character_bytes)
                continue;
            acted.kind = PaintKind::repeat;
            acted.count = static_cast<unsigned>(count);
            row.states.relax(column + count, to_pen, written + repeat, acted);
        }
    }

    // ECH over the blanks to the run's last change, and EL where the run of
    // blanks reaches the row's end.
    void erase_from(Row& row, int column, int to_pen, std::size_t cost, Back acted) {
        const int end = row.facts.run_end[column] + 1;
        const int last_needed = row.facts.last_needed[column];
        if (last_needed >= column) {
            const int count = last_needed - column + 1;
            const std::size_t erased = cost + TerminalSequences::erase_characters_cost(count);
            acted.kind = PaintKind::erase;
            acted.count = static_cast<unsigned>(count);
            const int after = row.facts.next_change[last_needed + 1];
            if (after > screen_columns) {
                row.ends.relax(column, to_pen, erased, acted);
            } else {
                row.states.relax(
                    after, to_pen,
                    erased + sequences_.move_cost({row.number, column}, {row.number, after}),
                    acted);
            }
        }
        if (end > screen_columns && may_erase_line_) {
            acted.kind = PaintKind::erase_line;
            acted.count = static_cast<unsigned>(screen_columns + 1 - column);
            row.ends.relax(column, to_pen, cost + erase_line.size(), acted);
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
        Back step = ends_.row(k).back(column, pen);
        int pen_here = pen;
        for (;;) {
            if (step.acted) {
                actions.push_back({step.kind, rows()[k], static_cast<int>(step.column),
                                   static_cast<int>(step.count), pens_.pen(pen_here)});
            }
            if (step.from == Back::From::start)
                break;
            if (step.from == Back::From::entry) {
                --k;
                pen_here = static_cast<int>(step.pen);
                step = ends_.row(k).back(static_cast<int>(step.column), pen_here);
                continue;
            }
            pen_here = static_cast<int>(step.pen);
            step = states_.row(k).back(static_cast<int>(step.column), pen_here);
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
    std::vector<std::uint8_t> colour_costs_;  // unknown_cost until asked
    std::vector<std::size_t> cheapest_end_;   // by pen, of the row before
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
