// Key decoder: raw terminal bytes in, editor keys out. It is fed bytes together
// with the time they arrived and told the time while nothing arrives, so a lone
// Esc (nothing after it for about 50 ms) is decided without a real clock.
//
// The rules, byte by byte:
// - 32..126 is that character; 0x7F and 0x08 are Backspace; NUL is the stop key.
// - CR is Enter, and so is LF, except an LF right after a CR: CR LF is one Enter.
// - ESC waits 50 ms. Then, or if a control byte follows, it is Esc (and the
//   byte is read anew, so ESC ESC is Esc and a new ESC). ESC [ starts a CSI
//   (parameter and intermediate bytes up to a final byte 0x40..0x7E); ESC O
//   takes one more byte; ESC [ D and ESC O D are Left arrow, every other
//   sequence one ignored key. ESC before any other byte is Alt with that key:
//   ignored, the key with it (a whole UTF-8 letter after ESC included).
// - A started sequence waits 500 ms for each further byte, then is ignored; a
//   byte that cannot continue it ends it as ignored and is read anew. A CSI
//   longer than 32 bytes is ignored at once and its tail swallowed unstored.
// - A UTF-8 lead byte and its continuation bytes are one ignored key; every
//   other control code and stray byte is ignored on its own.
#pragma once

#include <deque>
#include <optional>

#include "console_time.h"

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
    // What an unfinished sequence is, so far.
    enum class Pending {
        none,
        escape,    // ESC alone
        csi,       // ESC [ and parameter or intermediate bytes
        ss3,       // ESC O
        utf8,      // a UTF-8 lead byte and some of its continuation bytes
        overlong,  // the tail of a CSI already given up as too long
    };

    void start(unsigned char byte, Time now);
    void after_escape(unsigned char byte, Time now);
    void continue_csi(unsigned char byte, Time now);
    void finish_ss3(unsigned char byte, Time now);
    void continue_utf8(unsigned char byte, Time now);
    void continue_overlong(unsigned char byte, Time now);
    void begin(Pending kind, Time now);
    void decide(KeyKind kind);
    void push(KeyKind kind, char character = 0);

    std::deque<Key> keys_;
    Pending pending_ = Pending::none;
    Time pending_since_{};    // when the last byte of the pending sequence arrived
    int pending_length_ = 0;  // bytes of the pending sequence; never above the cap
    bool csi_has_parameters_ = false;
    int utf8_remaining_ = 0;              // continuation bytes still expected
    bool after_carriage_return_ = false;  // an LF right now ends the same line
};

}  // namespace console
