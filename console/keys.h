// Key decoder: raw terminal bytes in, editor keys out. It is fed bytes together
// with the time they arrived and told the time while nothing arrives, so a lone
// Esc (nothing after it for about 50 ms) is decided without a real clock.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "platform.h"

namespace console {

enum class KeyKind {
    character,   // printable ASCII 32..126, in `character`
    backspace,   // 0x7F or 0x08
    left_arrow,  // ESC [ D or ESC O D
    escape,      // a lone Esc
    enter,       // CR or LF
    stop,        // the stop key (a NUL byte: the break of a Linux console)
    ignored,     // anything else, read whole: other sequences, UTF-8 letters, controls
};

struct Key {
    KeyKind kind = KeyKind::ignored;
    char character = 0;
    bool operator==(const Key&) const = default;
};

class KeyDecoder {
public:
    // One byte that arrived at `now`.
    void feed(unsigned char byte, Time now);
    // No byte arrived up to `now`: a pending sequence whose time is up is decided.
    void advance(Time now);
    // When the decoder will decide a pending sequence by itself, if nothing comes.
    std::optional<Time> deadline() const;
    // The next decoded key, oldest first.
    std::optional<Key> next_key();
    // Forgets decoded keys and any half-read sequence.
    void reset();

private:
    std::deque<Key> keys_;
    std::string pending_;  // bytes of an unfinished sequence
    Time pending_since_{};
};

}  // namespace console
