// Screens changed at random, as the programs change them: for the checks that a
// terminal shows each screen exactly after each render.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>

#include "screen/screen_model.h"
#include "terminal/render.h"

namespace testing_support {

// One round of changes: runs of one character in one colour (2000 of them every
// tenth round, up to 40 otherwise), every cell written from round 10 on, as a
// cls leaves them, and a scroll of rows 1-24 every seventh round after that.
void change_screen_at_random(console::Screen& screen, std::mt19937& random, int round,
                             std::span<const console::Attribute> colours);

// Sixty rounds of change_screen_at_random on `screen`, each rendered and its bytes
// (the first round's after the renderer's start) handed to `check_round`. Stops
// after the first round that fails, as later rounds would only repeat it.
template <class CheckRound>
void render_random_rounds(console::Screen& screen, console::Renderer& renderer,
                          std::mt19937& random, std::span<const console::Attribute> colours,
                          CheckRound check_round) {
    std::string out;
    renderer.begin(out);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        change_screen_at_random(screen, random, round, colours);
        renderer.render(screen, out);
        check_round(out);
        out.clear();
        if (::testing::Test::HasFailure())
            return;
    }
}

}  // namespace testing_support
