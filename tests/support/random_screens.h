// Screens changed at random, as the programs change them: for the checks that a
// terminal shows each screen exactly after each render.
#pragma once

#include <random>
#include <span>

#include "screen_model.h"

namespace testing_support {

// One round of changes: runs of one character in one colour (2000 of them every
// tenth round, up to 40 otherwise), every cell written from round 10 on, as a
// cls leaves them, and a scroll of rows 1-24 every seventh round after that.
void change_screen_at_random(console::Screen& screen, std::mt19937& random, int round,
                             std::span<const console::Attribute> colours);

}  // namespace testing_support
