// The shortest control sequences for what the renderer does on a terminal: a
// cursor move, a colour change, an erase, a repeated character. Each comes as its
// bytes and as its length, and both always agree. Which sequences may be used is
// the terminal's description.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "terminal_capabilities.h"

namespace console {

// A place on the terminal: row 0 where the place is unknown, column 0 where only
// the column is.
struct Position {
    int row = 0;
    int column = 0;
    bool operator==(const Position&) const = default;
};

// The colours the terminal writes in: an attribute 0..255, or one of these.
inline constexpr int default_pen = -1;  // the terminal's own colours
inline constexpr int unknown_pen = -2;

inline constexpr std::string_view erase_page = "\x1b[2J";  // the cursor stays
inline constexpr std::string_view erase_line = "\x1b[K";   // to the end of the line
inline constexpr std::string_view cursor_home = "\x1b[H";

class TerminalSequences {
  public:
    explicit TerminalSequences(const TerminalCapabilities& capabilities);

    // From `from` to `to` (a known place, columns 1..80). Line feeds count on the
    // tty's ONLCR, which the console's line modes keep, to return the carriage too.
    std::string move(Position from, Position to) const;
    std::size_t move_cost(Position from, Position to) const;

    // SGR from one pen to another: nothing when they are the same or the terminal
    // has no colours, only what differs where that is shorter than a reset.
    std::string colour_change(int from_pen, int to_pen) const;
    std::size_t colour_change_cost(int from_pen, int to_pen) const;

    static std::string erase_characters(int count);  // ECH; the cursor stays
    static std::size_t erase_characters_cost(int count);
    static std::string repeat(int count);  // REP: the character before, `count` more times
    static std::size_t repeat_cost(int count);

  private:
    enum class Route { stay, absolute, along, line_feeds };
    Route route(Position from, Position to, std::size_t& cost) const;
    std::string horizontal(int from_column, int to_column) const;
    std::string relative_horizontal(int from_column, int to_column) const;
    std::string vertical(int from_row, int to_row) const;
    std::size_t horizontal_cost(int from_column, int to_column) const;
    std::string sgr_parameters(int attribute) const;
    std::string sgr_differences(int from, int to) const;

    // Lengths of the horizontal and vertical parts, computed from their bytes
    // once per process for each set of moves a terminal may have.
    struct MoveCosts {
        std::vector<std::uint8_t> horizontal;       // [from 0..81][to 1..80]
        std::vector<std::uint8_t> vertical;         // [from 1..25][to 1..25]
        std::vector<std::uint8_t> from_column_one;  // [to 1..80], relative
    };
    static const MoveCosts& move_costs_for(const TerminalCapabilities& capabilities);
    // One that only builds them.
    TerminalSequences(const TerminalCapabilities& capabilities, const MoveCosts* move_costs)
        : capabilities_(capabilities), move_costs_(move_costs) {}
    std::size_t sgr_parameters_cost(int attribute) const;
    std::size_t sgr_differences_cost(int from, int to) const;

    TerminalCapabilities capabilities_;
    const MoveCosts* move_costs_;
};

}  // namespace console
