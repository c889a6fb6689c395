// Typed bytes of a locale's character set other than UTF-8 converted to the
// console's UTF-8, read by read as they arrive from the terminal.
#include "platform/posix/charset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using console::LocaleCharset;

// The reads concatenated, as the key decoder gets them.
std::string converted(LocaleCharset& charset, const std::vector<std::string>& reads) {
    std::string out;
    for (const std::string& bytes : reads) out += charset.from_terminal(bytes);
    return out;
}

// A character split across two reads is converted once it is whole; a byte that
// can begin none, or a beginning that the next byte does not continue, is
// dropped without taking the key after it.
TEST(LocaleCharset, CharacterSplitAcrossReadsIsKeptForTheNextRead) {
    // clang-format off
    const struct {
        const char* charset;
        std::vector<std::string> reads;
        std::string expected;
    } cases[] = {
        // GB18030 U+0080 is 81 30 81 30: its tail bytes 0x30 are the digit 0 alone.
        {"GB18030",   {"2\x81", "\x30\x81\x30" "5"},  "2\xc2\x80" "5"},
        {"GB18030",   {"2\x81\x30", "\x81\x30" "5"},  "2\xc2\x80" "5"},
        {"GB18030",   {"2\x81\x30\x81", "\x30" "5"},  "2\xc2\x80" "5"},
        {"GB18030",   {"2\x81", "\x30", "\x81", "\x30" "5"}, "2\xc2\x80" "5"},
        {"GB18030",   {"2\x81", "\r"},                "2\r"},
        {"GB18030",   {"\xff" "1"},                   "1"},
        // Shift_JIS 82 A0 is a hiragana letter.
        {"SHIFT_JIS", {"1\x82", "\xa0" "2"},          "1\xe3\x81\x82" "2"},
        // A single-byte set has nothing to keep.
        {"KOI8-R",    {"1\xc1", "\xc2" "2"},          "1\xd0\xb0\xd0\xb1" "2"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.charset);
        SCOPED_TRACE(testing::PrintToString(c.reads));
        const std::unique_ptr<LocaleCharset> charset = LocaleCharset::named(c.charset);
        if (!charset)
            GTEST_SKIP() << "iconv has no " << c.charset;
        EXPECT_EQ(converted(*charset, c.reads), c.expected);
    }
}

// A character the set lacks is written in characters it has, the same in the
// text the console lays out and in the bytes sent: the screens' units by their
// own stand-ins (the rest as iconv transliterates them in the locale, which
// differs between locales, or '?').
TEST(LocaleCharset, ACharacterTheSetLacksGetsAReadableStandIn) {
    // clang-format off
    const struct {
        const char* charset;
        std::string text;
        std::string shown;
    } cases[] = {
        {"ISO-8859-1", "127.38 Ω",        "127.38 Ohm"},
        {"ISO-8859-1", "6.00 cm²",        "6.00 cm²"},   // Latin-1 has it
        {"ISO-8859-1", "80×25",           "80×25"},
        {"KOI8-R",     "0.45 Ω",          "0.45 Ohm"},
        {"KOI8-R",     "Ом, см²",         "Ом, см²"},
        {"KOI8-R",     "80×25",           "80x25"},
        {"CP1251",     "6.00 cm², 12 Ω",  "6.00 cm^2, 12 Ohm"},
        {"CP866",      "Ω=\u2126",        "Ohm=Ohm"},    // the ohm sign too
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.charset) + " " + c.text);
        const std::unique_ptr<LocaleCharset> charset = LocaleCharset::named(c.charset);
        if (!charset)
            GTEST_SKIP() << "iconv has no " << c.charset;
        EXPECT_EQ(charset->shown(c.text), c.shown);
        // Sent as it is shown: the terminal's bytes read back give the same text.
        const std::unique_ptr<LocaleCharset> reader = LocaleCharset::named(c.charset);
        EXPECT_EQ(reader->from_terminal(charset->to_terminal(c.text)), c.shown);
    }
}

}  // namespace

// The locale is loaded only where its name leaves the character set open: a
// codeset other than UTF-8, a name without one (its set is the locale's own), an
// alias or a path.
TEST(LocaleCharset, OnlyANameThatLeavesTheSetOpenHasTheLocaleLoaded) {
    // clang-format off
    const struct {
        const char* name;
        bool settled;
    } cases[] = {
        {nullptr, true}, {"C", true}, {"POSIX", true},
        {"C.UTF-8", true}, {"C.utf8", true}, {"ru_RU.UTF-8", true}, {"en_GB.utf8@euro", true},
        {"ru_RU.Utf_8", true},
        {"ru_RU.KOI8-R", false}, {"ru_RU", false}, {"russian", false}, {"ru_RU.UTF-16", false},
        {"ru_RU.UTF-8x", false}, {"ru_RU@UTF-8", false}, {"/tmp/locales/ru_RU.UTF-8", false},
        {"C.", false},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(LocaleCharset::needs_no_conversion_by_name(c.name), c.settled)
            << (c.name ? c.name : "(none)");
    }
}
