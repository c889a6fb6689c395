#include "platform/posix/posix_tone.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

namespace console {

namespace {

// The console tone: 1193182 / 1492 Hz for 247 ms.
constexpr unsigned long tone_divisor = 1492;
constexpr unsigned long tone_milliseconds = 247;

}  // namespace

ConsoleTone::ConsoleTone(int fd) : fd_(fd), available_(ioctl(fd, KDMKTONE, 0UL) == 0) {}

void ConsoleTone::sound() const {
    if (available_)
        ioctl(fd_, KDMKTONE, (tone_milliseconds << 16) | tone_divisor);
}

void ConsoleTone::silence() const {
    if (available_)
        ioctl(fd_, KDMKTONE, 0UL);
}

}  // namespace console
