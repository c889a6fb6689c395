// Arbitrary bytes as keystrokes through the key decoder, the line editor and both
// fields. Whatever arrives, the line stays within 255 printable characters, the
// cursor on the screen, and a number field gives 0 or a finite value. The decoder
// alone gives at most one key per byte and holds nothing back past its deadline,
// and keys typed after a terminal's string or mouse report arrive intact whatever
// the payload.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <console/console.h>
#include "harness/memory_terminal.h"
#include "input/keys.h"
#include "runtime/console_object.h"
#include "text/fields.h"

namespace {

using console::Key;
using console::KeyKind;
using namespace std::chrono_literals;

void check_invariants(const console::Console& console) {
    if (console.line().size() > 255)
        std::abort();
    for (char c : console.line()) {
        if (c < 32 || c > 126)
            std::abort();
    }
    const console::Screen& screen = console.screen();
    if (screen.cursor_row < 1 || screen.cursor_row > 25)
        std::abort();
    if (screen.cursor_column < 1 || screen.cursor_column > 80)
        std::abort();
}

void read_lines_until_input_ends(const console::Console& console) {
    for (int i = 0;; ++i) {
        if (i % 2 == 0) {
            console::Extended value = console::input_number("Число");
            if (!value.value().is_finite())
                std::abort();
        } else {
            std::string text = console::input_text("Текст");
            if (text.size() > 255)
                std::abort();
        }
        check_invariants(console);
    }
}

std::vector<Key> drain(console::KeyDecoder& decoder) {
    std::vector<Key> keys;
    while (std::optional<Key> key = decoder.next_key()) {
        if (key->kind == KeyKind::character && (key->character < 32 || key->character > 126))
            std::abort();
        keys.push_back(*key);
    }
    return keys;
}

// Every 0xFF byte comes after a pause long enough to end any pending sequence.
void check_decoder_alone(std::string_view bytes) {
    console::KeyDecoder decoder;
    console::Time now{};
    std::size_t keys = 0;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0xFF)
            now += 600ms;
        decoder.feed(byte, now);
        keys += drain(decoder).size();
    }
    if (std::optional<console::Time> due = decoder.deadline()) {
        decoder.advance(*due);
        keys += drain(decoder).size();
    }
    if (decoder.deadline() || keys > bytes.size())
        std::abort();
}

// The whole of `bytes` is one ignored key, then "12" and Enter.
void check_one_ignored_then_typed(const std::string& bytes) {
    console::KeyDecoder decoder;
    for (char c : bytes + "12\r") decoder.feed(static_cast<unsigned char>(c), console::Time{});
    const std::vector<Key> expected = {
        {KeyKind::ignored}, {KeyKind::character, '1'}, {KeyKind::character, '2'}, {KeyKind::enter}};
    if (drain(decoder) != expected)
        std::abort();
}

void check_keys_after_terminal_strings(std::string_view bytes) {
    // A string's payload is anything but control bytes (and so no ESC).
    std::string payload;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F)
            payload += c;
    }
    check_one_ignored_then_typed("\x1b]" + payload + "\a");
    for (const char* introducer : {"\x1b]", "\x1bP", "\x1b_", "\x1b^", "\x1bX"})
        check_one_ignored_then_typed(introducer + payload + "\x1b\\");
    // A mouse report's three bytes are anything at all.
    std::string report(bytes.substr(0, 3));
    report.resize(3, ' ');
    check_one_ignored_then_typed("\x1b[M" + report);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The field readers alone, on the raw bytes as one line.
    std::size_t position = 0;
    console::Extended value = console::read_number_field(bytes, position);
    if (!value.value().is_finite() || position > bytes.size())
        std::abort();
    position = 0;
    if (console::read_text_field(bytes, position).size() > bytes.size())
        std::abort();

    check_decoder_alone(bytes);
    check_keys_after_terminal_strings(bytes);

    // The whole editor, split into reads at 0xFF bytes with a pause between, so
    // that escape-sequence timing is exercised too.
    testing_support::MemoryTerminal terminal;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i == bytes.size() || data[i] == 0xFF) {
            terminal.type(bytes.substr(start, i - start), std::chrono::milliseconds(i % 700));
            start = i + 1;
        }
    }
    console::Console console(terminal);
    testing_support::run_program(console, [&] { read_lines_until_input_ends(console); });
    check_invariants(console);
    return 0;
}
