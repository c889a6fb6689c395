// The shortest control sequences for what the renderer does on a terminal: a
// cursor move, a colour change, an erase, a repeated character. Each comes as its
// bytes and as its length, and both always agree. Which sequences may be used is
// the terminal's description.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/terminal_capabilities.h"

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
    // tty's ONLCR, which the console's line modes set, to return the carriage too.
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
    // The lengths of their bytes, counted rather than written: the plan asks
    // them for every pair of places.
    static std::size_t relative_horizontal_cost(int from_column, int to_column);
    std::size_t horizontal_cost(int from_column, int to_column) const;
    std::size_t vertical_cost(int from_row, int to_row) const;
    std::string sgr_parameters(int attribute) const;
    std::string sgr_differences(int from, int to) const;

    std::size_t sgr_parameters_cost(int attribute) const;
    std::size_t sgr_differences_cost(int from, int to) const;

    TerminalCapabilities capabilities_;
};

}  // namespace console
