#include "program_source.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace testing_support {

namespace {

// The first line holding `first`, then (when `then` is given) the first one
// from there holding `then`.
int line_of(std::string_view program, std::string_view first, std::string_view then) {
    const std::string path = std::string(TEST_SOURCE_DIR) + "/../" + std::string(program) + "/" +
                             std::string(program) + ".cpp";
    std::ifstream source(path);
    std::string line;
    bool seen = false;
    for (int number = 1; std::getline(source, line); ++number) {
        if (!seen)
            seen = line.find(first) != std::string::npos;
        if (seen && (then.empty() || line.find(then) != std::string::npos))
            return number;
    }
    ADD_FAILURE() << "not found in " << path << ": " << first;
    return -1;
}

}  // namespace

int source_line_of(std::string_view program, std::string_view text) {
    return line_of(program, text, {});
}

int place_of_check_after(std::string_view program, std::string_view statement) {
    return line_of(program, statement, "check_arithmetic();");
}

}  // namespace testing_support
