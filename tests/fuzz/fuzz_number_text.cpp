// Every Single bit pattern through the free format and every picture the programs
// use: the text reads back to within one unit of its 16th significant digit, and a
// picture gives exactly its width or the "%" form.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console.h"
#include "extended_values.h"

namespace {

const char* const pictures[] = {"#.##",   "##.#",    "##.##",    "###.#",    "##.###",
                                "####.#", "####.##", "####.###", "#####.##", "######.#"};

void check_free_format(float f) {
    long double v = f;
    std::string text = console::free_format_text(from_x87(v));
    if (text.size() < 3 || text.back() != ' ')
        std::abort();
    if (text[0] != ' ' && text[0] != '-')
        std::abort();
    long double back = std::strtold(text.c_str(), nullptr);
    long double tolerance = std::fabs(v) * 1e-15L;
    if (std::fabs(back - v) > tolerance)
        std::abort();
}

void check_pictures(long double v) {
    for (const char* picture : pictures) {
        std::string field = console::format_using(picture, from_x87(v));
        if (field.size() != std::strlen(picture) && (field.empty() || field[0] != '%')) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    std::uint32_t bits;
    std::memcpy(&bits, data, 4);
    float f;
    std::memcpy(&f, &bits, 4);
    if (!std::isfinite(f))
        return 0;
    check_free_format(f);
    check_pictures(f);
    // Whole parts are printed too (turn counts, areas).
    check_pictures(std::floor(static_cast<long double>(f)));
    return 0;
}
