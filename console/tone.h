// The tone queue and its player thread: at most 32 tones waiting, each 247 ms,
// sounded one after another with no gap while the program goes on.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform.h"

namespace console {

inline constexpr Duration tone_length = std::chrono::milliseconds(247);
inline constexpr int tone_queue_limit = 32;

class TonePlayer {
public:
    ~TonePlayer();
    // Queues one tone; waits while 32 are waiting.
    void beep(Platform& platform);
    // Returns when every queued tone has sounded its full length.
    void wait_until_idle(Platform& platform);
    // Stops the player thread (after wait_until_idle, or to cut tones short).
    void shut_down(Platform& platform);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Time> waiting_;  // start times of tones not yet sounded
    std::thread player_;
};

}  // namespace console
