#include "terminal/paint_plan.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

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
// entry), or from another state of the row (its column and pen), and what was
// done there on the way. Packed in 32 bits, as the tables hold thousands and
// are most of the memory a first screen touches; left unset in a table until
// its state is reached.
class Back {
  public:
    enum class From : std::uint32_t { start, entry, state };

    Back() = default;  // unset
    static constexpr Back start() { return Back(0); }
    static constexpr Back entry(int column, int pen) { return Back(From::entry, column, pen); }
    static constexpr Back state(int column, int pen) { return Back(From::state, column, pen); }
    // This step with `kind` done `count` times at its column.
    constexpr Back acting(PaintKind kind, int count) const {
        return Back((bits_ & ~(kind_mask | count_mask)) | acted_bit |
                    (static_cast<std::uint32_t>(kind) << kind_shift) |
                    (static_cast<std::uint32_t>(count) << count_shift));
    }

    From from() const { return static_cast<From>(bits_ & from_mask); }
    bool acted() const { return (bits_ & acted_bit) != 0; }
    PaintKind kind() const { return static_cast<PaintKind>((bits_ & kind_mask) >> kind_shift); }
    int column() const { return static_cast<int>((bits_ & column_mask) >> column_shift); }
    int pen() const { return static_cast<int>((bits_ & pen_mask) >> pen_shift); }
    int count() const { return static_cast<int>(bits_ >> count_shift); }
    bool operator==(const Back&) const = default;

  private:
    // from 2 bits, acted 1, kind 2, column 7, pen 13, count 7.
    static constexpr std::uint32_t from_mask = 0x3;
    static constexpr std::uint32_t acted_bit = 0x4;
    static constexpr int kind_shift = 3;
    static constexpr std::uint32_t kind_mask = 0x3U << kind_shift;
    static constexpr int column_shift = 5;
    static constexpr std::uint32_t column_mask = 0x7FU << column_shift;
    static constexpr int pen_shift = 12;
    static constexpr std::uint32_t pen_mask = 0x1FFFU << pen_shift;
    static constexpr int count_shift = 25;
    static constexpr std::uint32_t count_mask = 0x7FU << count_shift;

    explicit constexpr Back(std::uint32_t bits) : bits_(bits) {}
    constexpr Back(From from, int column, int pen)
        : bits_(static_cast<std::uint32_t>(from) |
                (static_cast<std::uint32_t>(column) << column_shift) |
                (static_cast<std::uint32_t>(pen) << pen_shift)) {}

    std::uint32_t bits_;
};
static_assert(sizeof(Back) == 4 && state_columns < (1 << 7) && screen_columns < (1 << 7));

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
    TableRow(StoredCost* cost, Back* back, int pens)
        : cost_(cost), back_(back), pens_(static_cast<std::size_t>(pens)) {}
    std::size_t cost(int column, int pen) const { return cost_[at(column, pen)]; }
    const Back& back(int column, int pen) const { return back_[at(column, pen)]; }
    const StoredCost* costs() const { return cost_; }
    const Back* backs() const { return back_; }
    // The costs and back steps of `other`, each reached cost greater by `more`.
    void take_over(const TableRow& other, StoredCost more) {
        const std::size_t size = static_cast<std::size_t>(state_columns) * pens_;
        for (std::size_t i = 0; i < size; ++i)
            cost_[i] = other.cost_[i] >= infinite ? static_cast<StoredCost>(infinite)
                                                  : other.cost_[i] + more;
        take_over_backs(other);
    }
    // Copied as bytes: the steps of states not reached are unset.
    void take_over_backs(const TableRow& other) {
        std::memcpy(back_, other.back_,
                    static_cast<std::size_t>(state_columns) * pens_ * sizeof(Back));
    }
    void relax(int column, int pen, std::size_t cost, const Back& back) {
        const std::size_t k = at(column, pen);
        if (cost < cost_[k]) {
            cost_[k] = static_cast<StoredCost>(cost);
            back_[k] = back;
        }
    }

  private:
    std::size_t at(int column, int pen) const {
        return static_cast<std::size_t>(column) * pens_ + static_cast<std::size_t>(pen);
    }
    StoredCost* cost_;
    Back* back_;
    std::size_t pens_;  // not an int, which every store of a cost might change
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

RowFacts facts_of_row(const std::array<Cell, screen_columns>& model, const ShownRow& shown,
                      int colours) {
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
    OrderPlan(const Screen& screen, ShownRows shown, const TerminalCapabilities& capabilities,
              const TerminalSequences& sequences, int terminal_columns, PaintStart start,
              const std::vector<int>& rows)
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
          cheapest_ends_(rows.size() * static_cast<std::size_t>(pens_.size()), infinite),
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
        entry_costs_.clear();  // they were the last row's, not the row before `shared`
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
        const RowFacts& facts;
        TableRow states;
        TableRow ends;
        std::size_t* cheapest_ends;  // by pen, kept as the ends are reached
    };

    static constexpr std::uint8_t unknown_cost = 0xFF;

    const std::vector<int>& rows() const { return *rows_; }

    void fill_row(std::size_t k) {
        const int number = rows()[k];
        const auto& cells = screen_.cells[number - 1];
        const bool like_before = k > 0 && same_row_as_before(k);
        // The facts of a row like the one before are those already worked out.
        if (!(like_before && facts_row_ == rows()[k - 1]))
            facts_ = facts_of_row(cells, shown_.row(number), colours_);
        facts_row_ = number;
        std::size_t* const cheapest_ends = cheapest_ends_of(k);
        std::fill(cheapest_ends, cheapest_ends + pens_.size(), infinite);
        Row row{number, cells, facts_, states_.start_row(k), ends_.row(k), cheapest_ends};
        if (k == 0) {
            enter_row(row, start_.cursor, pens_.index(start_.pen), 0, Back::start());
        } else {
            enter_from_previous_row(row, k);
        }
        if (like_before && repeat_row_before(k))
            return;
        keep_entries(row);
        const int pens = pens_.size();
        const StoredCost* cost = row.states.costs() + pens;  // from column 1
        for (int column = 1; column < state_columns; ++column, cost += pens) {
            for (int pen = 0; pen < pens; ++pen) {
                if (cost[pen] < infinite)
                    go_on_from(row, column, pen, cost[pen]);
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

    // ---- A row like the one before ----
    //
    // A row planned right after one with the same cells, shown alike, at a row
    // number of as many digits (none of them row 1), has the same moves along
    // it. Where it is entered in the same places at costs all greater by one
    // amount, from the same ends, its plan is the row before's, every cost
    // greater by that amount: the row before's ends are taken over instead of
    // being worked out again (the screens' blank rows, painted alike).

    bool same_row_as_before(std::size_t k) const {
        static_assert(screen_rows < 100, "row numbers of one or two digits");
        const int number = rows()[k];
        const int before = rows()[k - 1];
        return number != 1 && before != 1 && (number < 10) == (before < 10) &&
               screen_.cells[number - 1] == screen_.cells[before - 1] &&
               shown_.row(number) == shown_.row(before);
    }

    // The row's entries, as the states' costs and back steps right after it is
    // entered, kept for the next row to be compared with.
    void keep_entries(const Row& row) {
        const std::size_t size = static_cast<std::size_t>(state_columns * pens_.size());
        entry_costs_.assign(row.states.costs(), row.states.costs() + size);
        // Copied as bytes: the steps of states not reached are unset.
        entry_backs_.resize(size);
        std::memcpy(entry_backs_.data(), row.states.backs(), size * sizeof(Back));
    }

    // Takes over the row before's plan where the row is entered as it was, at
    // costs greater by one amount; false where it is not.
    bool repeat_row_before(std::size_t k) {
        const TableRow states = states_.row(k);
        const std::size_t size = static_cast<std::size_t>(state_columns * pens_.size());
        if (entry_costs_.size() != size)
            return false;
        std::optional<StoredCost> more;
        for (std::size_t i = 0; i < size; ++i) {
            const StoredCost now = states.costs()[i];
            const StoredCost before = entry_costs_[i];
            if ((now >= infinite) != (before >= infinite))
                return false;
            if (now >= infinite)
                continue;
            if (now < before || (more && now - before != *more) ||
                !(states.backs()[i] == entry_backs_[i]))
                return false;
            more = now - before;
        }
        if (!more)
            return false;
        ends_.row(k).take_over(ends_.row(k - 1), *more);
        states_.row(k).take_over_backs(states_.row(k - 1));
        const std::size_t pens = static_cast<std::size_t>(pens_.size());
        const std::size_t* before = cheapest_ends_of(k - 1);
        std::size_t* cheapest = cheapest_ends_of(k);
        for (std::size_t pen = 0; pen < pens; ++pen)
            cheapest[pen] = before[pen] >= infinite ? infinite : before[pen] + *more;
        // The entries kept are now this row's.
        for (StoredCost& cost : entry_costs_)
            if (cost < infinite)
                cost += *more;
        return true;
    }

    std::size_t* cheapest_ends_of(std::size_t k) {
        return cheapest_ends_.data() + k * static_cast<std::size_t>(pens_.size());
    }

    // An end dearer than the cheapest in its pen by more than a CUP can never
    // give the cheapest entry: it is not tried.
    void enter_from_previous_row(Row& row, std::size_t k) {
        const int previous_number = rows()[k - 1];
        const std::size_t* const cheapest_ends = cheapest_ends_of(k - 1);
        const int pens = pens_.size();
        // The dearest end tried in each pen: none where the pen has no end.
        worth_entering_.resize(static_cast<std::size_t>(pens));
        for (int pen = 0; pen < pens; ++pen)
            worth_entering_[pen] = static_cast<StoredCost>(
                cheapest_ends[pen] >= infinite ? infinite - 1
                                               : cheapest_ends[pen] + longest_cursor_position);
        const StoredCost* cost = ends_.row(k - 1).costs();
        for (int column = 0; column < state_columns; ++column, cost += pens) {
            for (int pen = 0; pen < pens; ++pen) {
                if (cost[pen] <= worth_entering_[pen])
                    enter_row(row, {previous_number, column}, pen, cost[pen],
                              Back::entry(column, pen));
            }
        }
    }

    // An end of the row reached, and the cheapest of its pen kept.
    static void reach_end(Row& row, int column, int pen, std::size_t cost, const Back& back) {
        row.ends.relax(column, pen, cost, back);
        std::size_t& cheapest = row.cheapest_ends[pen];
        cheapest = std::min(cheapest, cost);
    }

    // Everything that may follow a state: moving on over unchanged cells, and
    // painting its cell in each pen worth having there.
    void go_on_from(Row& row, int column, int pen, std::size_t cost) {
        const Back from_here = Back::state(column, pen);
        move_on(row, column, pen, cost, from_here);
        if (column > screen_columns)
            return;
        const Cell& cell = row.cells[column - 1];
        if (cell.character == 0)
            return;
        const int own_pen = colours_ <= 0 ? pen : pens_.index(cell.attribute);
        act_in_pen(row, cell, column, pen, own_pen, cost, from_here);
        // A blank shows only its background: the pen in force with it will do.
        if (colours_ > 0 && cell.character == U' ') {
            const int kept_pen = with_background(pen, background_of(cell.attribute));
            if (kept_pen >= 0 && kept_pen != own_pen)
                act_in_pen(row, cell, column, pen, kept_pen, cost, from_here);
        }
    }

    // The pen with its background changed to `background`; -1 for the
    // terminal's own colours or an unknown pen, which have none to keep.
    int with_background(int pen, int background) const {
        const int value = pens_.pen(pen);
        return value < 0 ? -1 : pens_.index((value & ~0x70) | (background << 4));
    }

    // The cell painted in `to_pen`: written, and for a blank erased.
    void act_in_pen(Row& row, const Cell& cell, int column, int pen, int to_pen, std::size_t cost,
                    const Back& from_here) {
        const std::size_t coloured = cost + colour_cost(pen, to_pen);
        write_from(row, cell.character, column, to_pen, coloured, from_here);
        if (may_erase_ && cell.character == U' ')
            erase_from(row, column, to_pen, coloured, from_here);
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
            reach_end(row, cursor, pen, cost, from_here);
        } else if (column < next) {
            row.states.relax(next, pen,
                             cost + sequences_.move_cost({row.number, column}, {row.number, next}),
                             from_here);
        }
    }

    // The cell written, then REP to its run's last change or to its end.
    void write_from(Row& row, char32_t character, int column, int to_pen, std::size_t cost,
                    const Back& from_here) {
        const std::size_t character_bytes = utf8_bytes(character);
        const std::size_t written = cost + character_bytes;
        row.states.relax(column + 1, to_pen, written, from_here.acting(PaintKind::write, 1));
        if (!may_repeat_)
            return;
        const int last_needed = row.facts.last_needed[column];
        const int run_end = row.facts.run_end[column];
        repeat_to(row, column, last_needed, to_pen, written, character_bytes, from_here);
        if (run_end != last_needed)
            repeat_to(row, column, run_end, to_pen, written, character_bytes, from_here);
    }

    // REP of the character just written, to `last`, where that is shorter than
    // writing it again.
    static void repeat_to(Row& row, int column, int last, int to_pen, std::size_t written,
                          std::size_t character_bytes, const Back& from_here) {
        const int count = last - column + 1;
        if (count < 2)
            return;
        const std::size_t repeat = TerminalSequences::repeat_cost(count - 1);
        if (repeat >= static_cast<std::size_t>(count - 1) * character_bytes)
            return;
        row.states.relax(column + count, to_pen, written + repeat,
                         from_here.acting(PaintKind::repeat, count));
    }

    // ECH over the blanks to the run's last change, and EL where the run of
    // blanks reaches the row's end.
    void erase_from(Row& row, int column, int to_pen, std::size_t cost, const Back& from_here) {
        const int end = row.facts.run_end[column] + 1;
        const int last_needed = row.facts.last_needed[column];
        if (last_needed >= column) {
            const int count = last_needed - column + 1;
            const std::size_t erased = cost + TerminalSequences::erase_characters_cost(count);
            const Back acted = from_here.acting(PaintKind::erase, count);
            const int after = row.facts.next_change[last_needed + 1];
            if (after > screen_columns) {
                reach_end(row, column, to_pen, erased, acted);
            } else {
                row.states.relax(
                    after, to_pen,
                    erased + sequences_.move_cost({row.number, column}, {row.number, after}),
                    acted);
            }
        }
        if (end > screen_columns && may_erase_line_) {
            reach_end(row, column, to_pen, cost + erase_line.size(),
                      from_here.acting(PaintKind::erase_line, screen_columns + 1 - column));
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
            if (step.acted()) {
                actions.push_back(
                    {step.kind(), rows()[k], step.column(), step.count(), pens_.pen(pen_here)});
            }
            if (step.from() == Back::From::start)
                break;
            pen_here = step.pen();
            if (step.from() == Back::From::entry) {
                --k;
                step = ends_.row(k).back(step.column(), pen_here);
                continue;
            }
            step = states_.row(k).back(step.column(), pen_here);
        }
        std::reverse(actions.begin(), actions.end());
        return actions;
    }

    const Screen& screen_;
    ShownRows shown_;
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
    std::vector<std::size_t> cheapest_ends_;  // by row and pen
    RowFacts facts_;                          // of row facts_row_
    int facts_row_ = 0;                       // none
    std::vector<StoredCost> worth_entering_;  // by pen
    std::vector<StoredCost> entry_costs_;     // of the row filled last
    std::vector<Back> entry_backs_;
    Table states_;
    Table ends_;
};

}  // namespace

PaintPlan PaintPlanner::plan(const Screen& screen, ShownRows shown, PaintStart start,
                             RowOrders orders) const {
    std::vector<int> rows;
    for (int row = 1; row <= screen_rows; ++row) {
        for (int column = 1; column <= screen_columns; ++column) {
            if (needs_paint(screen.at(row, column), shown.row(row)[column - 1],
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
