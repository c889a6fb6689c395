// Polling with a deadline, for conditions no event announces.
#pragma once

#include <chrono>
#include <thread>

namespace testing_support {

// Tests `condition` every 20 ms until it holds (true) or `timeout` has passed
// (false).
template <typename Condition>
bool poll_until(Condition condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace testing_support
