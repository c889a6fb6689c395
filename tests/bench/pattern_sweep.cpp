/*
 * Runs a caller's check over 32-bit patterns and gathers counts and the lowest failures. In a full
 * sweep, workers draw blocks of indices from a shared queue, turn each index into a pattern by
 * multiplying by the stride, and write only to their own tally. The calling thread waits, joins
 * the workers and only then merges the tallies, so these need no lock. A given list of patterns
 * takes the same counting and merging path on the calling thread alone.
 */
#include "pattern_sweep.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace pattern_sweep {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t all_patterns = std::uint64_t{1} << 32;
// Blocks small enough to share the work evenly, large enough to keep the
// counter cold.
constexpr std::uint64_t largest_block = std::uint64_t{1} << 16;
constexpr std::uint64_t blocks_per_thread = 64;
constexpr auto progress_interval = std::chrono::seconds(30);

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One thread's share of the result, on a cache line of its own so that the
// counting threads do not slow each other.
struct alignas(64) Tally {
    std::uint64_t checked = 0;
    std::uint64_t failed = 0;
    std::vector<Failure> first_failures;
};

// The failure count goes on rising after the list is full, so the total stays exact while memory
// stays bounded by failures_kept.
void check_one(const PatternCheck& check, std::uint32_t bits, std::size_t failures_kept,
               Tally& tally) {
    ++tally.checked;
    std::optional<std::string> problem = check(bits);
    if (!problem)
        return;
    ++tally.failed;
    if (tally.first_failures.size() < failures_kept)
        tally.first_failures.push_back({bits, std::move(*problem)});
}

// Pattern indices are handed out in blocks; a thread's blocks rise, so the
// failures it keeps are its lowest ones.
class WorkQueue {
  public:
    WorkQueue(std::uint64_t count, unsigned threads)
        : count_(count),
          block_(
              std::clamp<std::uint64_t>(count / (threads * blocks_per_thread), 1, largest_block)) {}
    bool take(std::uint64_t& first, std::uint64_t& last) {
        // The atomic add gives each caller a range of its own. next_ may run past count_, which
        // just tells later callers that nothing is left.
        first = next_.fetch_add(block_);
        if (first >= count_)
            return false;
        // The last block may be short; clipping it keeps indices in range and lets done_ end at
        // exactly count_.
        last = std::min(first + block_, count_);
        return true;
    }
    void finished(std::uint64_t n) { done_ += n; }
    std::uint64_t done() const { return done_.load(); }

  private:
    const std::uint64_t count_;
    const std::uint64_t block_;
    std::atomic<std::uint64_t> next_{0};
    std::atomic<std::uint64_t> done_{0};
};

void work(const PatternCheck& check, const SweepOptions& options, WorkQueue& queue, Tally& tally) {
    // Each thread has its own floating-point control word; set the console's.
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    while (queue.take(first, last)) {
        for (std::uint64_t i = first; i < last; ++i)
            check_one(check, static_cast<std::uint32_t>(i * options.stride), options.failures_kept,
                      tally);
        // Reported only after the whole block is checked, so done() reaches the count only when no
        // pattern is outstanding.
        queue.finished(last - first);
    }
}

void report_progress(std::uint64_t done, std::uint64_t count, Clock::time_point start) {
    const double elapsed = seconds_since(start);
    const double rate = done / std::max(elapsed, 1e-9);
    std::fprintf(stderr, "  %llu of %llu (%.2f%%), %.0f s, %.2f million/s, about %.0f s left\n",
                 static_cast<unsigned long long>(done), static_cast<unsigned long long>(count),
                 100.0 * done / count, elapsed, rate / 1e6, (count - done) / std::max(rate, 1.0));
}

// Waits for the workers, reporting now and then if asked.
void wait_for(std::vector<std::thread>& workers, const WorkQueue& queue, std::uint64_t count,
              bool progress, Clock::time_point start) {
    auto next_report = Clock::now() + progress_interval;
    // Without progress this loop is skipped and the joins do all the waiting. With it, the sleep
    // can add up to about 200 ms to the measured time.
    while (progress && queue.done() < count) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (Clock::now() >= next_report) {
            report_progress(queue.done(), count, start);
            next_report += progress_interval;
        }
    }
    for (std::thread& worker : workers) worker.join();
}

SweepResult merge(const std::vector<Tally>& tallies, std::size_t failures_kept) {
    SweepResult result;
    for (const Tally& tally : tallies) {
        result.checked += tally.checked;
        result.failed += tally.failed;
        result.first_failures.insert(result.first_failures.end(), tally.first_failures.begin(),
                                     tally.first_failures.end());
    }
    // Each tally holds its thread's lowest failures, so any pattern among the lowest overall is in
    // one of them. Sorting and cutting the joined list therefore gives the true lowest ones in a
    // sweep.
    std::sort(result.first_failures.begin(), result.first_failures.end(),
              [](const Failure& a, const Failure& b) { return a.bits < b.bits; });
    if (result.first_failures.size() > failures_kept)
        result.first_failures.resize(failures_kept);
    return result;
}

}  // namespace

SweepResult sweep_patterns(const PatternCheck& check, const SweepOptions& options) {
    const std::uint64_t stride = std::max<std::uint64_t>(options.stride, 1);
    SweepOptions used = options;
    used.stride = stride;
    // hardware_concurrency() may return 0 when the number is unknown, hence the floor of one
    // thread.
    const unsigned threads =
        options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    // Rounds up so the last partial step counts. Stride 3 gives 1431655766 indices, the last being
    // 1431655765 x 3 = 0xFFFFFFFF, so the product still fits 32 bits.
    const std::uint64_t count = (all_patterns + stride - 1) / stride;

    const Clock::time_point start = Clock::now();
    WorkQueue queue(count, threads);
    // Sized before any thread starts, since the workers hold references to the elements and a
    // reallocation would leave them dangling.
    std::vector<Tally> tallies(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back(work, std::cref(check), std::cref(used), std::ref(queue),
                             std::ref(tallies[t]));
    wait_for(workers, queue, count, options.report_progress, start);

    SweepResult result = merge(tallies, options.failures_kept);
    result.seconds = seconds_since(start);
    result.threads = threads;
    return result;
}

SweepResult check_patterns(const PatternCheck& check, const std::vector<std::uint32_t>& patterns,
                           std::size_t failures_kept) {
    const Clock::time_point start = Clock::now();
    Tally tally;
    for (std::uint32_t bits : patterns) check_one(check, bits, failures_kept, tally);
    SweepResult result = merge({tally}, failures_kept);
    result.seconds = seconds_since(start);
    result.threads = 1;
    return result;
}

void print_result(const std::string& name, const SweepResult& result) {
    std::printf("%s: %llu patterns checked, %llu failed, %.1f s on %u thread%s", name.c_str(),
                static_cast<unsigned long long>(result.checked),
                static_cast<unsigned long long>(result.failed), result.seconds, result.threads,
                result.threads == 1 ? "" : "s");
    if (result.seconds > 0)
        std::printf(" (%.2f million/s)", result.checked / result.seconds / 1e6);
    std::printf("\n");
    for (const Failure& failure : result.first_failures)
        std::printf("  0x%08X: %s\n", failure.bits, failure.problem.c_str());
}

}  // namespace pattern_sweep
