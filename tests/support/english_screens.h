// The programs' English screens checked against their fixtures and against the
// Russian screens of the same dialogue.
#pragma once

#include <functional>
#include <span>
#include <string_view>

namespace testing_support {

struct EnglishScreenCase {
    const char* keys;
    const char* name;
};

// For each case: `program` run after its keys ends with status 0, leaves the
// screen `<folder>/screens/en/<name>`, and that screen shows row for row the
// numbers of the Russian `<folder>/screens/<name>`. The caller sets the language.
void expect_english_screens(const std::function<void()>& program, std::string_view folder,
                            std::span<const EnglishScreenCase> cases);

}  // namespace testing_support
