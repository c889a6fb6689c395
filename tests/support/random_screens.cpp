#include "random_screens.h"

#include <algorithm>
#include <iterator>

namespace testing_support {

void change_screen_at_random(console::Screen& screen, std::mt19937& random, int round,
                             std::span<const console::Attribute> colours) {
    using console::Cell;
    const char32_t alphabet[] = {U' ', U' ', U' ', U'a', U'Z', U'.', U'=', U'Ш', U'ё', U'Я'};
    const int changes = round % 10 == 0 ? 2000 : static_cast<int>(random() % 40);
    for (int k = 0; k < changes; ++k) {
        const int row = static_cast<int>(random() % 25);
        const int column = static_cast<int>(random() % 80);
        const int length = static_cast<int>(random() % 12) + 1;
        const Cell cell{alphabet[random() % std::size(alphabet)],
                        colours[random() % colours.size()]};
        for (int c = column; c < std::min(80, column + length); ++c) screen.cells[row][c] = cell;
    }
    if (round == 10) {
        for (auto& row : screen.cells)
            for (Cell& cell : row)
                if (cell.character == 0)
                    cell = Cell{U' ', 0x70};
    }
    if (round > 10 && round % 7 == 3) {
        for (int row = 0; row < 23; ++row) screen.cells[row] = screen.cells[row + 1];
        screen.cells[23].fill(Cell{U' ', 0x20});
    }
}

}  // namespace testing_support
