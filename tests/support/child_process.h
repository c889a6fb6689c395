// Running a program as a child process for tests: its standard output and error
// captured apart, its environment chosen, its standard input given, and its exit
// status as a shell reports it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ChildRun {
    // The program (looked up in PATH when it has no '/') and its arguments.
    std::vector<std::string> arguments;
    // "NAME=value" strings; the test's own environment when not given.
    std::optional<std::vector<std::string>> environment;
    // A descriptor to become the child's standard input; /dev/null when -1.
    int standard_input = -1;
    // The child is killed when it has not ended by then.
    std::chrono::milliseconds timeout = std::chrono::seconds(60);
    // A descriptor to become the child's standard output; captured when -1.
    int standard_output = -1;
};

struct ChildResult {
    // The exit status, 128 + n after signal n, -1 when it could not start or was
    // killed for the timeout.
    int status = -1;
    std::string standard_output;
    std::string standard_error;
};

ChildResult run_child(const ChildRun& run);

// Whether `name` is an executable file in one of the PATH folders.
bool program_on_path(const std::string& name);

}  // namespace testing_support
