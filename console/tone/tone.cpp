#include "tone/tone.h"

#include <signal.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace console {

namespace {

// The player sleeps in short slices so that shut_down never waits long for it.
constexpr Duration sleep_slice = std::chrono::milliseconds(50);

// The 18.2 Hz clock ticks every 65536 periods of the 1193182 Hz timer.
constexpr long long timer_hz = tone_timer_hz;
constexpr long long timer_periods_per_tick = 65536;
constexpr long long nanoseconds_per_second = 1000000000;
constexpr int ticks_per_pause = 8;

// The player only waits and sounds: a small stack, so that it still starts
// under a tight memory limit.
constexpr std::size_t player_stack_size = 256 * 1024;

// The tick in progress at `elapsed` nanoseconds and the first nanosecond of a
// later tick, each exact in 64 bits: whole seconds and the nanoseconds left are
// turned into timer periods apart, so no product passes 64 bits for centuries
// of uptime (and 32-bit ARM has no wider integer type).
std::uint64_t tick_at(std::uint64_t elapsed) {
    const std::uint64_t periods_in_seconds = elapsed / nanoseconds_per_second * timer_hz;
    const std::uint64_t rest =
        periods_in_seconds % timer_periods_per_tick * nanoseconds_per_second +
        elapsed % nanoseconds_per_second * timer_hz;
    return periods_in_seconds / timer_periods_per_tick +
           rest / (timer_periods_per_tick * nanoseconds_per_second);
}

// Rounded up, so that a pause never ends before its tick.
std::uint64_t start_of_tick(std::uint64_t tick) {
    const std::uint64_t periods = tick * timer_periods_per_tick;
    const std::uint64_t rest = periods % timer_hz * nanoseconds_per_second;
    return periods / timer_hz * nanoseconds_per_second + (rest + timer_hz - 1) / timer_hz;
}

}  // namespace

// The platform's clock is monotonic from its epoch, so `now` is never negative.
Time end_of_pause_after(Time now) {
    const auto elapsed = static_cast<std::uint64_t>(std::max<Time::rep>(now.count(), 0));
    return Time{static_cast<Time::rep>(start_of_tick(tick_at(elapsed) + ticks_per_pause))};
}

namespace {

// Starts `body` on a thread with a small stack and every signal blocked, so that
// signals reach only the program's thread, whose handlers expect them there.
bool start_quiet_thread(pthread_t& thread, void* (*body)(void*), void* argument) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_attr_setstacksize(
        &attributes, std::max(player_stack_size, static_cast<std::size_t>(PTHREAD_STACK_MIN)));
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const bool started = pthread_create(&thread, &attributes, body, argument) == 0;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    pthread_attr_destroy(&attributes);
    return started;
}

}  // namespace

TonePlayer::~TonePlayer() {
    try {
        stop_player();
    } catch (...) {
        // A destructor that throws would terminate the process at exit.
    }
}

void TonePlayer::beep() {
    while (!beep_within(std::chrono::hours(1))) {
    }
}

bool TonePlayer::beep_within(std::chrono::milliseconds patience) {
    if (!player_running_ && !start_player()) {
        sound_without_player();
        return true;
    }
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, patience,
                           [this] { return waiting_.size() < std::size_t{tone_queue_limit}; }))
        return false;
    // Back to back with the tone before it, or now when the player is idle.
    const Time start = std::max(platform_.now(), last_end_);
    waiting_.push_back(start);
    last_end_ = start + tone_length;
    changed_.notify_all();
    return true;
}

std::optional<Time> TonePlayer::all_started_within(std::chrono::milliseconds patience) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, patience, [this] { return waiting_.empty(); }))
        return std::nullopt;
    return last_end_;
}

void TonePlayer::wait_for_starts_before(Time t) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this, t] { return waiting_.empty() || waiting_.front() >= t; });
}

void TonePlayer::shut_down() {
    const bool was_running = player_running_;
    stop_player();
    if (was_running)
        platform_.silence_tone();
}

bool TonePlayer::start_player() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }
    player_running_ = start_quiet_thread(player_, run_player, this);
    return player_running_;
}

void* TonePlayer::run_player(void* player) {
    static_cast<TonePlayer*>(player)->play();
    return nullptr;
}

// The tone starts now, not after the ones before it; an end still waits for it
// to finish sounding. The next beep tries the thread again.
void TonePlayer::sound_without_player() {
    const Time start = platform_.now();
    platform_.sound_tone();
    std::lock_guard lock(mutex_);
    last_end_ = std::max(last_end_, start + tone_length);
}

// Sounds the head of the queue at its start time, then takes it off, so a beep
// waiting for room goes on once a tone has started.
void TonePlayer::play() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (stopping_)
            return;
        const Time start = waiting_.front();
        lock.unlock();
        if (!sleep_until_start(start))
            return;
        platform_.sound_tone();
        lock.lock();
        waiting_.pop_front();
        changed_.notify_all();
    }
}

// Sleeps until `start`; false when the player is told to stop meanwhile.
bool TonePlayer::sleep_until_start(Time start) {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return false;
        }
        const Time now = platform_.now();
        if (now >= start)
            return true;
        platform_.sleep_until(std::min(start, now + sleep_slice));
    }
}

// Joins the player and forgets the tones it had not sounded.
void TonePlayer::stop_player() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (player_running_) {
        pthread_join(player_, nullptr);
        player_running_ = false;
    }
    std::lock_guard lock(mutex_);
    waiting_.clear();
    last_end_ = Time{};
    stopping_ = false;
    // Anyone waiting for room or for the queue to drain may go on.
    changed_.notify_all();
}

}  // namespace console
