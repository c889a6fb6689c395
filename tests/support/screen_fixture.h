// Whole expected screens kept as small text files a person can check by eye:
//
//   |<80 characters of row 1>|
//   ... 25 rows ...
//   <80 attribute letters of row 1>
//   ... 25 rows ...
//   cursor <row> <column>
//
// Attribute letters: W black on light grey (0x70), G black on green (0x20),
// R black on red (0x40), k light grey on black (0x07); any other attribute is
// written as two hex digits would not fit, so it shows as '?'.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/console_object.h"

namespace testing_support {

char attribute_letter(unsigned attribute);

// The attribute of every cell of the console's screen: 25 lines of 80 letters.
std::string screen_attributes(const console::Console& console);

// The console's screen in fixture form.
std::string screen_fixture(const console::Console& console);

// A fixture file read back: its 25 text rows (80 characters, without the '|'
// frames) and its 25 rows of attribute letters.
struct ScreenFixture {
    std::vector<std::string> rows;
    std::vector<std::string> attributes;
};
ScreenFixture read_screen_fixture(std::string_view path);

// The same rows without their trailing blanks, as a terminal reports a row whose
// end was only erased.
std::vector<std::string> fixture_rows_trimmed(std::string_view path);

std::string without_trailing_blanks(std::string row);

// The same screen in two languages: row for row, the numbers of `path` (digits
// with their sign, point and exponent) are those of `other_path`.
void expect_same_numbers(std::string_view path, std::string_view other_path);

// Compares the console's screen with the fixture file `path` (relative to
// tests/). On a mismatch the actual screen is written next to it as
// `<path>.actual` and a row-by-row difference is reported as a test failure.
void expect_screen(const console::Console& console, std::string_view path);

}  // namespace testing_support
