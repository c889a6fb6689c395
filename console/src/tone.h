// The tone queue and its player thread: at most 32 tones waiting, each 247 ms,
// sounded one after another with no gap while the program goes on. Where no
// thread can be started (too little memory) a tone is sounded at once on the
// program's thread instead.
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>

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
    // Returns once every queued tone has started, with the time the last ends.
    Time wait_until_all_started();
    // Returns once every tone due to start before `t` has started.
    void wait_for_starts_before(Time t);
    // Returns at `t`, once every tone due to start before `t` has started. On a
    // clock that only moves when someone sleeps, this keeps every tone's start on
    // its schedule.
    void pause_until(Platform& platform, Time t);
    // Stops the player thread (after wait_until_idle, or to cut tones short).
    void shut_down(Platform& platform);

  private:
    bool start_player(Platform& platform);
    static void* run_player(void* player);
    void sound_without_player(Platform& platform);
    void play(Platform& platform);
    bool sleep_until_start(Platform& platform, Time start);
    void stop_player();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Time> waiting_;  // start times of tones not yet sounded
    pthread_t player_{};
    bool player_running_ = false;
    Platform* player_platform_ = nullptr;  // the platform the running player sounds on
    Time last_end_{};                      // when the last tone queued stops sounding
    bool stopping_ = false;
};

}  // namespace console
