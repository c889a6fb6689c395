// STUB: to be replaced by the tone player.
#include "tone.h"

#include "console.h"

namespace console {

TonePlayer::~TonePlayer() {}
void TonePlayer::beep(Platform& platform) { platform.sound_tone(); }
void TonePlayer::wait_until_idle(Platform&) {}
void TonePlayer::shut_down(Platform&) {}
void beep() {}
void beep_times(std::int16_t, std::source_location) {}

}  // namespace console
