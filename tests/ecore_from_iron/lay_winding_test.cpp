// The layer rule of the winding: boundaries double, the turn on the boundary stays
// in its layer, each layer's turns are 4*d longer, and the length in metres is
// raised to the next whole metre only when it has a fraction.
#include <gtest/gtest.h>

#include "ecore_from_iron.h"
#include "harness/memory_terminal.h"

namespace {

using console::Single;

struct LayerCase {
    const char* what;
    float first_boundary;  // B
    float turns;           // N, unrounded
    float diameter;        // d, mm
    float first_turn;      // turn_length before the winding, mm
    float metres;          // expected result
    float last_turn;       // expected turn_length after the winding, mm
};

// Turn lengths 1000, 2000, 3000, ... mm make each layer's share visible in whole metres.
const LayerCase layer_cases[] = {
    // Layers 1-2, 3-5, 6-10: 2*1000 + 3*2000 + 5*3000. Adding B instead of doubling
    // would give layers 1-2, 3-5, 6-7, 8-10 and 26 m.
    {"B 2.5 gives layers 1-2, 3-5, 6-10", 2.5f, 10, 250, 1000, 23, 3000},
    {"turns are counted up to the whole part of N", 2.5f, 10.9f, 250, 1000, 23, 3000},
    // Layers 1-2, 3-4, 5-8, 9-10; opening a layer on the boundary turn would give 29 m.
    {"the boundary turn stays in its layer", 2, 10, 250, 1000, 26, 4000},
    {"one layer when B covers every turn", 10, 10, 250, 1000, 10, 1000},
    {"a whole length is not raised", 1, 1, 0, 12000, 12, 12000},
    {"any fraction raises to the next metre", 1, 1, 0, 11000.1f, 12, 11000.1f},
    {"below one turn nothing is laid", 5, 0.45833334f, 1, 100, 0, 100},
};

TEST(LayWinding, LayerRule) {
    for (const LayerCase& c : layer_cases) {
        SCOPED_TRACE(c.what);
        Single metres;
        Single turn_length = Single::from_stored(c.first_turn);
        testing_support::MemoryTerminal terminal;
        console::Console console(terminal);
        const int status = testing_support::run_program(console, [&] {
            metres =
                lay_winding(turn_length, Single::from_stored(c.turns),
                            Single::from_stored(c.diameter), Single::from_stored(c.first_boundary));
        });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(metres.stored(), c.metres);
        EXPECT_EQ(turn_length.stored(), c.last_turn);
    }
}

}  // namespace
