// The web page's terminal: xterm.js, keys, the clock and WebAudio, reached through
// the page's device (web/page.js), in a build for WebAssembly.
#pragma once

namespace console {

// Starts the console on the page's terminal and runs `program`; the run ends
// inside (normal end, stop key, error stop). The page keeps the last screen and
// starts a new run (a fresh instance) when asked.
[[noreturn]] void run_in_page(void (*program)());

}  // namespace console
