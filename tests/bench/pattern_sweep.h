// Runs one check over Single bit patterns (all 2^32 of them, or every n-th) on
// several threads and gathers the failures. The check is any function of the bit
// pattern, so the same sweep serves every comparison that must hold for each
// Single: today's number text against its rules, or another implementation's
// text against today's.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pattern_sweep {

// What is wrong with the pattern, or nothing when it passes. Called from several
// threads at once: it must not touch shared state.
using PatternCheck = std::function<std::optional<std::string>(std::uint32_t bits)>;

struct SweepOptions {
    std::uint64_t stride = 1;       // checks the patterns 0, stride, 2 x stride, ...
    unsigned threads = 0;           // 0: as many as the hardware runs at once
    std::size_t failures_kept = 8;  // the lowest failing patterns are kept with their problem
    bool report_progress = false;   // a line on stderr now and then: done, rate, time left
};

struct Failure {
    std::uint32_t bits;
    std::string problem;
};

struct SweepResult {
    std::uint64_t checked = 0;
    std::uint64_t failed = 0;
    std::vector<Failure> first_failures;  // lowest patterns first, at most failures_kept
    double seconds = 0;
    unsigned threads = 0;
};

// The patterns the stride selects, spread over threads in blocks.
SweepResult sweep_patterns(const PatternCheck& check, const SweepOptions& options);

// The given patterns only, on the calling thread.
SweepResult check_patterns(const PatternCheck& check, const std::vector<std::uint32_t>& patterns,
                           std::size_t failures_kept = 8);

// "name: N patterns checked, F failed, S s on T threads" and the first failures.
void print_result(const std::string& name, const SweepResult& result);

}  // namespace pattern_sweep
