// Random cases for the number text and the number field, shared by the suite's
// differential test and the benchmark run: values aimed at digit boundaries, and
// typed texts aimed at every path of the field's decimal scaling.
#pragma once

#include <cstdint>
#include <string>

#include <console/float80.h>
#include "numeric/decimal_to_float80.h"
#include "reference/float80_reference.h"

namespace number_text_cases {

using console::Float80;
using float80_reference::Random;

// A value next to a 16-digit decimal: digits x 10^exponent rounded, then moved a
// few units in the last place, where the 16th digit and its rounding are decided.
inline Float80 near_decimal(Random& random, int exponent_spread) {
    const std::uint64_t digits = 1000000000000000u + random.next() % 9000000000000000u;
    const int exponent = static_cast<int>(random.below(2 * exponent_spread + 1)) - exponent_spread;
    const Float80 v = *console::decimal_to_float80(digits, exponent);
    const std::uint64_t moved = v.significand() + random.below(7) - 3;
    const std::uint16_t sign = random.below(2) ? 0x8000 : 0;
    return Float80::from_bits(static_cast<std::uint16_t>(v.sign_exponent() | sign),
                              moved | Float80::integer_bit);
}

// A value as the programs meet them (a Single widened, a whole number, a value near
// 1e-30..1e30), a decimal boundary anywhere the exponent can reach, or any encoding.
inline Float80 random_value(Random& random) {
    switch (random.below(6)) {
        case 0:
            return Float80::from_binary32_bits(static_cast<std::uint32_t>(random.next()));
        case 1:
            return Float80::from_int64(
                static_cast<std::int64_t>(random.next() >> random.below(64)));
        case 2:
            return near_decimal(random, 30);
        case 3:
            return near_decimal(random, 300);
        case 4:
            return float80_reference::hard_value(random);
        default: {
            const int exponent = Float80::exponent_bias + static_cast<int>(random.below(401)) - 200;
            return Float80::from_bits(
                static_cast<std::uint16_t>((random.below(2) ? 0x8000 : 0) | exponent),
                random.next() | Float80::integer_bit);
        }
    }
}

// A picture of '#' with at most one '.', now and then with another character.
inline std::string random_picture(Random& random) {
    std::string picture(random.below(12), '#');
    if (random.below(4) != 0)
        picture += '.' + std::string(random.below(10), '#');
    if (random.below(8) == 0)
        picture.insert(random.below(static_cast<std::uint32_t>(picture.size()) + 1), 1, ',');
    return picture;
}

inline std::string digits(Random& random, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + random.below(10));
    return text;
}

// A typed field: sign, up to 19 digits with or without a point, an exponent that
// puts the effective one anywhere in -330..330, now and then a based whole, a
// malformed exponent or trailing text.
inline std::string random_field_text(Random& random) {
    if (random.below(16) == 0) {
        const char* const prefixes[] = {"&H", "&h", "&O", "&", "&B"};
        return prefixes[random.below(5)] + digits(random, 1 + random.below(6));
    }
    std::string text;
    const char* const signs[] = {"", "", "-", "+"};
    text += signs[random.below(4)];
    const int count = 1 + static_cast<int>(random.below(19));
    std::string mantissa = digits(random, count);
    if (random.below(2) != 0)
        mantissa.insert(random.below(static_cast<std::uint32_t>(count) + 1), 1, '.');
    text += mantissa;
    if (random.below(4) != 0) {
        const char letters[] = {'E', 'e', 'D', 'd'};
        text += letters[random.below(4)];
        const int exponent = static_cast<int>(random.below(661)) - 330;
        text += exponent < 0 ? "-" : (random.below(2) ? "+" : "");
        text += std::string(random.below(8) == 0 ? random.below(4) : 0, '0');
        text += std::to_string(exponent < 0 ? -exponent : exponent);
    }
    if (random.below(16) == 0)
        text += random.below(2) ? " , 5" : "x";
    return text;
}

}  // namespace number_text_cases
