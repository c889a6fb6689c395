#include "platform/posix/posix_tone.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

#include "platform/tone_figures.h"

namespace console {

ConsoleTone::ConsoleTone(int fd) : fd_(fd), available_(ioctl(fd, KDMKTONE, 0UL) == 0) {}

void ConsoleTone::sound() const {
    if (available_)
        ioctl(fd_, KDMKTONE, (static_cast<unsigned long>(tone_milliseconds) << 16) | tone_divisor);
}

void ConsoleTone::silence() const {
    if (available_)
        ioctl(fd_, KDMKTONE, 0UL);
}

}  // namespace console
