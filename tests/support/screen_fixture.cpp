#include "screen_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "memory_terminal.h"
#include "text_file.h"

namespace testing_support {

char attribute_letter(unsigned attribute) {
    switch (attribute) {
        case 0x70:
            return 'W';
        case 0x20:
            return 'G';
        case 0x40:
            return 'R';
        case 0x07:
            return 'k';
        default:
            return '?';
    }
}

std::string screen_attributes(const console::Console& console) {
    std::string out;
    for (const auto& row : console.screen().cells) {
        for (const console::Cell& cell : row) out += attribute_letter(cell.attribute);
        out += '\n';
    }
    return out;
}

std::string screen_fixture(const console::Console& console) {
    std::string out;
    std::istringstream rows(screen_text(console));
    std::string line;
    while (std::getline(rows, line)) out += "|" + line + "|\n";
    out += screen_attributes(console);
    const console::Screen& screen = console.screen();
    out += "cursor " + std::to_string(screen.cursor_row) + " " +
           std::to_string(screen.cursor_column) + "\n";
    return out;
}

static std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

ScreenFixture read_screen_fixture(std::string_view path) {
    std::ifstream in(std::string(TEST_SOURCE_DIR) + "/" + std::string(path));
    ScreenFixture fixture;
    std::string line;
    while (fixture.rows.size() < 25 && std::getline(in, line)) {
        fixture.rows.push_back(line.substr(1, line.size() - 2));
    }
    while (fixture.attributes.size() < 25 && std::getline(in, line)) {
        fixture.attributes.push_back(line);
    }
    return fixture;
}

std::string without_trailing_blanks(std::string row) {
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

std::vector<std::string> fixture_rows_trimmed(std::string_view path) {
    std::vector<std::string> rows = read_screen_fixture(path).rows;
    for (std::string& row : rows) row = without_trailing_blanks(row);
    return rows;
}

void expect_screen(const console::Console& console, std::string_view path) {
    const std::string full = std::string(TEST_SOURCE_DIR) + "/" + std::string(path);
    const std::string actual = screen_fixture(console);
    const std::string expected = read_file(full);
    if (expected == actual)
        return;

    std::ofstream(full + ".actual") << actual;
    std::vector<std::string> want = lines_of(expected);
    std::vector<std::string> got = lines_of(actual);
    std::ostringstream report;
    report << "screen differs from " << path << " (actual written to " << path << ".actual)\n";
    for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
        std::string w = i < want.size() ? want[i] : "<missing>";
        std::string g = i < got.size() ? got[i] : "<missing>";
        if (w != g)
            report << "line " << i + 1 << "\n  expected " << w << "\n  actual   " << g << "\n";
    }
    ADD_FAILURE() << report.str();
}

}  // namespace testing_support
