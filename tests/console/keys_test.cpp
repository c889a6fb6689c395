#include "keys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace console {

// Readable keys in failure messages.
void PrintTo(const Key& key, std::ostream* out) {
    static const char* const names[] = {"character", "backspace", "left_arrow", "escape",
                                        "enter",     "stop",      "ignored"};
    *out << names[static_cast<int>(key.kind)];
    if (key.kind == KeyKind::character)
        *out << " '" << key.character << "'";
}

}  // namespace console

namespace {

using console::Key;
using console::KeyDecoder;
using console::KeyKind;
using console::Time;
using Keys = std::vector<Key>;
using namespace std::chrono_literals;

Key ch(char c) {
    return Key{KeyKind::character, c};
}
const Key backspace{KeyKind::backspace};
const Key left{KeyKind::left_arrow};
const Key escape{KeyKind::escape};
const Key enter{KeyKind::enter};
const Key stop{KeyKind::stop};
const Key ignored{KeyKind::ignored};

// At `ms`, the bytes arrive (all at once, as one read) or, when there are none,
// the decoder is only told the time; `keys` are those decided by then.
struct Step {
    int ms;
    std::string bytes;
    Keys keys;
};

struct Script {
    const char* name;
    std::vector<Step> steps;
};

Time at_ms(int ms) {
    return std::chrono::milliseconds(ms);
}

void feed(KeyDecoder& decoder, const std::string& bytes, Time now) {
    for (char byte : bytes) decoder.feed(static_cast<unsigned char>(byte), now);
}

Keys drain(KeyDecoder& decoder) {
    Keys keys;
    while (std::optional<Key> key = decoder.next_key()) keys.push_back(*key);
    return keys;
}

void run(const Script& script) {
    SCOPED_TRACE(script.name);
    KeyDecoder decoder;
    for (const Step& step : script.steps) {
        SCOPED_TRACE(testing::Message() << "at " << step.ms << " ms");
        if (step.bytes.empty()) {
            decoder.advance(at_ms(step.ms));
        } else {
            feed(decoder, step.bytes, at_ms(step.ms));
        }
        EXPECT_EQ(drain(decoder), step.keys);
    }
}

TEST(KeyDecoder, PlainBytes) {
    const Script scripts[] = {
        {"printable ASCII", {{0, "aZ~ 0", {ch('a'), ch('Z'), ch('~'), ch(' '), ch('0')}}}},
        {"0x7F and 0x08 are Backspace", {{0, "\x7f\x08", {backspace, backspace}}}},
        {"NUL is the stop key", {{0, std::string(1, '\0'), {stop}}}},
        {"Tab and other controls", {{0, "\t\x01\x1f", {ignored, ignored, ignored}}}},
        {"several keys in one read",
         {{0, "1\x7f\x1b[D2\r", {ch('1'), backspace, left, ch('2'), enter}}}},
    };
    for (const Script& script : scripts) run(script);
}

TEST(KeyDecoder, LineEnds) {
    const Script scripts[] = {
        {"CR", {{0, "\r", {enter}}}},
        {"LF", {{0, "\n", {enter}}}},
        {"CR LF is one Enter", {{0, "\r\n", {enter}}}},
        {"CR LF split across reads", {{0, "\r", {enter}}, {100, "\n", {}}}},
        {"LF LF", {{0, "\n\n", {enter, enter}}}},
        {"LF CR", {{0, "\n\r", {enter, enter}}}},
        {"CR CR LF", {{0, "\r\r\n", {enter, enter}}}},
        {"CR LF LF", {{0, "\r\n\n", {enter, enter}}}},
        {"a key between CR and LF", {{0, "\ra\n", {enter, ch('a'), enter}}}},
    };
    for (const Script& script : scripts) run(script);
}

TEST(KeyDecoder, EscapeTiming) {
    const Script scripts[] = {
        {"lone Esc after 50 ms", {{0, "\x1b", {}}, {49, "", {}}, {50, "", {escape}}}},
        {"late byte decides Esc first", {{0, "\x1b", {}}, {60, "[D", {escape, ch('['), ch('D')}}}},
        {"ESC ESC", {{0, "\x1b\x1b", {escape}}, {49, "", {}}, {50, "", {escape}}}},
        {"Esc then Enter", {{0, "\x1b\r", {escape, enter}}}},
        {"Esc then NUL", {{0, std::string("\x1b\0", 2), {escape, stop}}}},
        {"ESC [ split with a delay", {{0, "\x1b", {}}, {30, "[", {}}, {400, "D", {left}}}},
        {"ESC [ 1 5 ~ split", {{0, "\x1b[1", {}}, {450, "5", {}}, {900, "~", {ignored}}}},
        {"ESC [ gives up after 500 ms", {{0, "\x1b[", {}}, {499, "", {}}, {500, "", {ignored}}}},
        {"ESC O gives up after 500 ms", {{0, "\x1bO", {}}, {500, "D", {ignored, ch('D')}}}},
    };
    for (const Script& script : scripts) run(script);
}

TEST(KeyDecoder, EscapeSequences) {
    const Script scripts[] = {
        {"ESC [ D", {{0, "\x1b[D", {left}}}},
        {"ESC O D", {{0, "\x1bOD", {left}}}},
        {"F5: ESC [ 1 5 ~", {{0, "\x1b[15~", {ignored}}}},
        {"F1: ESC O P", {{0, "\x1bOP", {ignored}}}},
        {"up arrow", {{0, "\x1b[A", {ignored}}}},
        {"Ctrl+Left is not Left", {{0, "\x1b[1;5D", {ignored}}}},
        {"intermediate byte", {{0, "\x1b[ q", {ignored}}}},
        {"CSI broken by a control", {{0, "\x1b[1\r", {ignored, enter}}}},
        {"SS3 broken by a control", {{0, "\x1bO\x7f", {ignored, backspace}}}},
        {"Alt+a",
         {{0,
           "\x1b"
           "a1",
           {ignored, ch('1')}}}},
        {"Alt+Backspace", {{0, "\x1b\x7f", {ignored}}}},
        {"Alt+Д",
         {{0,
           "\x1b\xd0\x94"
           "1",
           {ignored, ch('1')}}}},
        {"Esc before a stray byte", {{0, "\x1b\xff", {escape, ignored}}}},
    };
    for (const Script& script : scripts) run(script);
}

TEST(KeyDecoder, Utf8) {
    const Script scripts[] = {
        {"Д is one key", {{0, "\xd0\x94", {ignored}}}},
        {"Д split across reads", {{0, "\xd0", {}}, {10, "\x94", {ignored}}}},
        {"three-byte letter", {{0, "\xe2\x82\xac", {ignored}}}},
        {"four-byte letter", {{0, "\xf0\x9f\x98\x80", {ignored}}}},
        {"broken lead then a digit",
         {{0,
           "\xd0"
           "1",
           {ignored, ch('1')}}}},
        {"broken three-byte then Esc", {{0, "\xe2\x82\x1b", {ignored}}, {50, "", {escape}}}},
        {"stray continuation then a digit",
         {{0,
           "\x94"
           "1",
           {ignored, ch('1')}}}},
        {"bytes that lead nothing", {{0, "\xc0\xff", {ignored, ignored}}}},
        {"lone lead gives up", {{0, "\xd0", {}}, {499, "", {}}, {500, "", {ignored}}}},
    };
    for (const Script& script : scripts) run(script);
}

TEST(KeyDecoder, EndlessCsiIsOneIgnoredKeyAndItsTailIsSwallowed) {
    const std::string digits(10000, '1');
    run({"ended by its final byte", {{0, "\x1b[" + digits, {ignored}}, {1, "Da", {ch('a')}}}});
    run({"ended by silence",
         {{0, "\x1b[" + digits, {ignored}},
          {400, "", {}},
          {900, "", {}},
          {901, "12", {ch('1'), ch('2')}}}});
}

TEST(KeyDecoder, DeadlineFollowsThePendingSequence) {
    KeyDecoder decoder;
    EXPECT_EQ(decoder.deadline(), std::nullopt);
    decoder.feed(0x1b, at_ms(10));
    EXPECT_EQ(decoder.deadline(), at_ms(60));
    decoder.feed('[', at_ms(20));
    EXPECT_EQ(decoder.deadline(), at_ms(520));
    decoder.feed('1', at_ms(300));
    EXPECT_EQ(decoder.deadline(), at_ms(800));
    decoder.feed('~', at_ms(310));
    EXPECT_EQ(decoder.deadline(), std::nullopt);
    decoder.feed('\r', at_ms(320));  // the LF it waits for is no deadline
    EXPECT_EQ(decoder.deadline(), std::nullopt);
}

TEST(KeyDecoder, ResetForgetsKeysHalfSequencesAndTheCarriageReturn) {
    KeyDecoder decoder;
    feed(decoder, "ab\x1b", at_ms(0));
    decoder.reset();
    EXPECT_EQ(decoder.next_key(), std::nullopt);
    EXPECT_EQ(decoder.deadline(), std::nullopt);
    feed(decoder, "[", at_ms(1));
    EXPECT_EQ(drain(decoder), Keys{ch('[')});

    feed(decoder, "\r", at_ms(2));
    decoder.reset();
    feed(decoder, "\n", at_ms(3));
    EXPECT_EQ(drain(decoder), Keys{enter});
}

}  // namespace
