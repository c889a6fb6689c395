/*
 * Turns terminal bytes into a queue of keys with a small state machine driven only by the times
 * its caller passes in. Each fed byte first settles a sequence whose wait has run out, then goes
 * to the handler for the pending state, which extends the sequence, ends it as a key, or ends it
 * and reads the byte again from the idle state. Finished keys wait in a queue until taken. While
 * no bytes arrive, the caller must advance the time, or a lone Esc stays undecided.
 */
#include "keys.h"

#include <chrono>

namespace console {

namespace {

using namespace std::chrono_literals;

// The Esc key sends the same byte that opens longer sequences, so only silence after it tells them
// apart.
constexpr Duration lone_escape_wait = 50ms;
// A slow link may split a sequence; once it has begun, wait much longer.
constexpr Duration sequence_wait = 500ms;
// A CSI that has not ended by then is garbage, not a key.
constexpr int sequence_cap = 32;

constexpr unsigned char escape_byte = 0x1B;
constexpr unsigned char carriage_return = 0x0D;
constexpr unsigned char line_feed = 0x0A;

bool is_printable(unsigned char byte) {
    return byte >= 0x20 && byte <= 0x7E;
}
bool is_csi_parameter_or_intermediate(unsigned char byte) {
    return byte >= 0x20 && byte <= 0x3F;
}
bool is_csi_final(unsigned char byte) {
    return byte >= 0x40 && byte <= 0x7E;
}
bool is_utf8_continuation(unsigned char byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

// Continuation bytes a UTF-8 lead byte announces; 0 when it is no lead byte.
int utf8_continuations(unsigned char byte) {
    // 0xC0, 0xC1 and 0xF5 upward never occur in valid UTF-8, so they count as stray bytes rather
    // than leads.
    if (byte >= 0xC2 && byte <= 0xDF)
        return 1;
    if (byte >= 0xE0 && byte <= 0xEF)
        return 2;
    if (byte >= 0xF0 && byte <= 0xF4)
        return 3;
    return 0;
}

}  // namespace

// With ESC at 0 ms and '[' at 60 ms, the 50 ms wait is over: Esc is queued first and '[' becomes a
// plain character.
void KeyDecoder::feed(unsigned char byte, Time now) {
    // A byte that comes after the deadline cannot belong to the pending sequence.
    advance(now);
    switch (pending_) {
        case Pending::none:
            start(byte, now);
            break;
        case Pending::escape:
            after_escape(byte, now);
            break;
        case Pending::csi:
            continue_csi(byte, now);
            break;
        case Pending::ss3:
            finish_ss3(byte, now);
            break;
        case Pending::utf8:
            continue_utf8(byte, now);
            break;
        case Pending::overlong:
            continue_overlong(byte, now);
            break;
    }
}

void KeyDecoder::advance(Time now) {
    // The deadline itself already counts as expired, so a caller that sleeps exactly until then
    // gets its key.
    std::optional<Time> due = deadline();
    if (!due || now < *due)
        return;
    if (pending_ == Pending::escape) {
        decide(KeyKind::escape);
    } else if (pending_ == Pending::overlong) {
        pending_ = Pending::none;  // its key was given when it grew too long
    } else {
        decide(KeyKind::ignored);
    }
}

std::optional<Time> KeyDecoder::deadline() const {
    switch (pending_) {
        case Pending::none:
            return std::nullopt;
        case Pending::escape:
            return pending_since_ + lone_escape_wait;
        default:
            // Accepted bytes move pending_since_ forward, so this limits the gap between bytes,
            // not the whole sequence.
            return pending_since_ + sequence_wait;
    }
}

std::optional<Key> KeyDecoder::next_key() {
    if (keys_.empty())
        return std::nullopt;
    Key key = keys_.front();
    keys_.pop_front();
    return key;
}

void KeyDecoder::reset() {
    keys_.clear();
    pending_ = Pending::none;
    pending_length_ = 0;
    csi_has_parameters_ = false;
    utf8_remaining_ = 0;
    // Without this, an LF arriving first after a reset could be swallowed as the end of a
    // forgotten CR.
    after_carriage_return_ = false;
}

// A byte with nothing pending before it.
void KeyDecoder::start(unsigned char byte, Time now) {
    // Must be worked out before the flag is overwritten. CR LF LF gives two Enters: the first LF
    // is dropped and clears the flag, the second counts.
    bool line_feed_of_crlf = after_carriage_return_ && byte == line_feed;
    after_carriage_return_ = byte == carriage_return;
    if (line_feed_of_crlf)
        return;

    if (is_printable(byte)) {
        push(KeyKind::character, static_cast<char>(byte));
    } else if (byte == 0x7F || byte == 0x08) {
        push(KeyKind::backspace);
    } else if (byte == carriage_return || byte == line_feed) {
        push(KeyKind::enter);
    } else if (byte == 0x00) {
        push(KeyKind::stop);
    } else if (byte == escape_byte) {
        begin(Pending::escape, now);
    } else if (int continuations = utf8_continuations(byte); continuations > 0) {
        begin(Pending::utf8, now);
        // Set after begin(), which zeroes the count.
        utf8_remaining_ = continuations;
    } else {
        push(KeyKind::ignored);
    }
}

void KeyDecoder::after_escape(unsigned char byte, Time now) {
    if (byte == '[') {
        begin(Pending::csi, now);
        pending_length_ = 2;
    } else if (byte == 'O') {
        begin(Pending::ss3, now);
        pending_length_ = 2;
    } else if (is_printable(byte) || byte == 0x7F) {
        decide(KeyKind::ignored);  // Alt with a key
    } else if (utf8_continuations(byte) > 0) {
        // Alt with a letter beyond ASCII: the letter, read whole, is the one key.
        pending_ = Pending::none;
        start(byte, now);
    } else {
        decide(KeyKind::escape);
        start(byte, now);
    }
}

void KeyDecoder::continue_csi(unsigned char byte, Time now) {
    if (is_csi_final(byte)) {
        // Only the bare form is Left arrow; ESC [ 1 D carries a parameter and is ignored.
        bool left = byte == 'D' && !csi_has_parameters_;
        decide(left ? KeyKind::left_arrow : KeyKind::ignored);
    } else if (is_csi_parameter_or_intermediate(byte)) {
        csi_has_parameters_ = true;
        pending_since_ = now;
        // The count includes ESC and '[', so the 30th parameter or intermediate byte reaches 32
        // and gives up.
        if (++pending_length_ >= sequence_cap) {
            decide(KeyKind::ignored);
            // Has to follow decide(), which clears the pending state. The tail is then swallowed
            // instead of showing up as typed characters.
            pending_ = Pending::overlong;
            pending_since_ = now;
        }
    } else {
        decide(KeyKind::ignored);
        start(byte, now);
    }
}

void KeyDecoder::finish_ss3(unsigned char byte, Time now) {
    if (is_printable(byte)) {
        decide(byte == 'D' ? KeyKind::left_arrow : KeyKind::ignored);
    } else {
        decide(KeyKind::ignored);
        start(byte, now);
    }
}

void KeyDecoder::continue_utf8(unsigned char byte, Time now) {
    if (!is_utf8_continuation(byte)) {
        // A broken letter must not swallow the key that follows it.
        decide(KeyKind::ignored);
        start(byte, now);
        return;
    }
    pending_since_ = now;
    // For E2 82 AC the count goes 2, 1, 0, and the single key is queued at the last byte.
    if (--utf8_remaining_ == 0)
        decide(KeyKind::ignored);
}

void KeyDecoder::continue_overlong(unsigned char byte, Time now) {
    if (is_csi_parameter_or_intermediate(byte)) {
        pending_since_ = now;
        return;
    }
    pending_ = Pending::none;
    // A final byte closes the swallowed tail and yields nothing; any other byte is a fresh start.
    if (!is_csi_final(byte))
        start(byte, now);
}

void KeyDecoder::begin(Pending kind, Time now) {
    pending_ = kind;
    pending_since_ = now;
    pending_length_ = 1;
    csi_has_parameters_ = false;
    utf8_remaining_ = 0;
}

// Ends the pending sequence as one key.
void KeyDecoder::decide(KeyKind kind) {
    // Callers may pass the current byte to start() right after this, which expects nothing
    // pending.
    pending_ = Pending::none;
    push(kind);
}

void KeyDecoder::push(KeyKind kind, char character) {
    keys_.push_back(Key{kind, character});
}

}  // namespace console
