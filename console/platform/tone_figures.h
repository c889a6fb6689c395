// The console's tone, as a PC speaker sounds it: the 1193182 Hz timer divided
// by 1492 (about 800 Hz), for 247 ms. Every constant here is the page's too: the
// web build writes them into web_protocol.js for web/page.js.
#pragma once

namespace console {

inline constexpr int tone_timer_hz = 1193182;
inline constexpr int tone_divisor = 1492;
inline constexpr int tone_milliseconds = 247;

}  // namespace console
