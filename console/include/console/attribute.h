// The colour byte of a screen cell.
#pragma once

#include <cstdint>

namespace console {

// Foreground 0..15 in bits 0-3, background 0..7 in bits 4-6, blink in bit 7;
// colour numbers of the IBM PC text palette.
using Attribute = std::uint8_t;

}  // namespace console
