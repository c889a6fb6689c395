#include "posix_line_modes.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>

namespace console {

namespace {

constexpr int input_fd = STDIN_FILENO;

// Read once, before any raw modes are set; afterwards only read.
termios found_modes{};
termios raw{};
bool modes_read = false;
bool ever_set = false;
std::atomic<bool> raw_set{false};

// Modes that are plainly not a cooked terminal (neither canonical nor echoing)
// were left by another program, e.g. a second copy on the same terminal: the
// end brings a usable cooked terminal back instead of them.
bool plainly_not_cooked(const termios& modes) {
    return (modes.c_lflag & (ICANON | ECHO)) == 0;
}

// A cooked terminal as a sane one is set up: line editing, echo, signals, CR
// read as a line end, NL written as CR NL, the usual control characters. The
// speed, character size and other hardware settings are kept.
termios sane_cooked_modes(termios modes) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | INLCR | IGNCR | IUCLC | IXANY | IXOFF);
    modes.c_iflag |= BRKINT | ICRNL | IXON | IMAXBEL;
    modes.c_oflag &= ~static_cast<tcflag_t>(OLCUC | OCRNL | ONOCR | ONLRET | OFILL | OFDEL | NLDLY |
                                            CRDLY | TABDLY | BSDLY | VTDLY | FFDLY);
    modes.c_oflag |= OPOST | ONLCR;
    modes.c_cflag |= CREAD;
    modes.c_lflag &=
        ~static_cast<tcflag_t>(ECHONL | NOFLSH | XCASE | TOSTOP | ECHOPRT | FLUSHO | EXTPROC);
    modes.c_lflag |= ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN | ECHOCTL | ECHOKE;
    const struct {
        int index;
        cc_t value;
    } characters[] = {
        {VINTR, 0x03},  {VQUIT, 0x1c}, {VERASE, 0x7f},   {VKILL, 0x15},    {VEOF, 0x04},
        {VTIME, 0},     {VMIN, 1},     {VSWTC, 0},       {VSTART, 0x11},   {VSTOP, 0x13},
        {VSUSP, 0x1a},  {VEOL, 0},     {VREPRINT, 0x12}, {VDISCARD, 0x0f}, {VWERASE, 0x17},
        {VLNEXT, 0x16}, {VEOL2, 0},
    };
    for (const auto& character : characters) modes.c_cc[character.index] = character.value;
    return modes;
}

// Keys one at a time, unechoed, CR left as it is, all eight bits of every byte
// (no stripping, no parity), no flow control. Ctrl+C raises SIGINT even where
// signals were off, and Ctrl+Z still suspends; Ctrl+\ must not dump core, so it
// is disabled. NOFLSH keeps a Ctrl+C from discarding screen output already
// queued. Output processing is left as found.
termios raw_modes(termios modes) {
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    modes.c_lflag |= ISIG | NOFLSH;
    modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | INPCK |
                                            PARMRK | IUCLC);
    modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    modes.c_cflag |= CS8;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    modes.c_cc[VINTR] = 0x03;
    modes.c_cc[VQUIT] = _POSIX_VDISABLE;
    return modes;
}

bool read_found_modes() {
    termios found{};
    if (tcgetattr(input_fd, &found) != 0)
        return false;
    found_modes = plainly_not_cooked(found) ? sane_cooked_modes(found) : found;
    raw = raw_modes(found);
    modes_read = true;
    return true;
}

}  // namespace

bool set_raw_line_modes() {
    if (!isatty(input_fd))
        return true;
    if (!modes_read && !read_found_modes())
        return false;
    // Marked first: a signal in between puts back modes that may be set already.
    // A first refusal leaves the terminal as it was found.
    raw_set.store(true);
    const bool set = tcsetattr(input_fd, TCSANOW, &raw) == 0;
    if (!set && !ever_set)
        raw_set.store(false);
    ever_set = ever_set || set;
    return set;
}

void put_line_modes_back() noexcept {
    if (raw_set.exchange(false))
        tcsetattr(input_fd, TCSANOW, &found_modes);
}

}  // namespace console
