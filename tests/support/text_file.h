// Files the tests read whole: fixtures, records a child left behind.
#pragma once

#include <string>

namespace testing_support {

// The bytes of the file at `path`, unchanged; empty when it cannot be read.
std::string read_file(const std::string& path);

}  // namespace testing_support
