#include "platform/posix/posix_line_modes.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/posix/posix_output.h"

namespace console {

namespace {

constexpr int input_fd = STDIN_FILENO;
constexpr int output_fd = STDOUT_FILENO;

// Read once, before any raw modes are set; afterwards only read.
termios found_modes{};
termios raw{};
bool modes_read = false;
std::atomic<bool> raw_set{false};

// The terminal of standard output where it is not standard input's (keys from
// a pipe): its output processing is set and put back on its own.
termios found_output_modes{};
termios processed_output{};
bool output_modes_read = false;
std::atomic<bool> output_set{false};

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

// Output as the renderer needs it, whatever the user set (stty -onlcr, raw,
// olcuc): NL written as CR NL, every other byte as it is.
termios output_processing(termios modes) {
    modes.c_oflag &= ~static_cast<tcflag_t>(OLCUC | OCRNL | ONOCR | ONLRET | OFILL | OFDEL | NLDLY |
                                            CRDLY | TABDLY | BSDLY | VTDLY | FFDLY);
    modes.c_oflag |= OPOST | ONLCR;
    return modes;
}

// Keys one at a time, unechoed, CR left as it is, all eight bits of every byte
// (no stripping, no parity), no flow control. The terminal raises no signals:
// Ctrl+C and Ctrl+Z come as bytes, which the console reads as the stop key and
// Ctrl+Z, whatever the parent did to SIGINT and SIGTSTP and also where the
// terminal is not the process's controlling one (setsid); Ctrl+\ is a key it
// ignores. A break (a serial terminal's Break key) is a SIGINT, the stop key,
// rather than a NUL byte among the keys (as stty raw would leave it). Output
// is processed as the renderer needs it.
termios raw_modes(termios modes) {
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | INPCK |
                                            PARMRK | IUCLC | IGNBRK);
    modes.c_iflag |= BRKINT;
    modes = output_processing(modes);
    modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    modes.c_cflag |= CS8;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

// Sets `modes` on `fd`. From the background the terminal stops the process with
// SIGTTOU until the shell gives it the terminal (fg); the continue interrupts the
// call, which is then made again. An ending signal that came meanwhile (kill %1
// sends SIGTERM, then SIGCONT) is acted on first: the terminal is not touched.
bool apply_modes(int fd, const termios& modes) {
    for (;;) {
        if (ending_signal_arrived()) {
            errno = EINTR;
            return false;
        }
        if (tcsetattr(fd, TCSANOW, &modes) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// Whether standard output is a terminal other than standard input's.
bool output_is_another_terminal() {
    if (!isatty(output_fd))
        return false;
    struct stat input {};
    struct stat output {};
    return !isatty(input_fd) || fstat(input_fd, &input) != 0 || fstat(output_fd, &output) != 0 ||
           input.st_rdev != output.st_rdev;
}

// The output processing on standard output's own terminal, where it has one.
bool set_output_modes() {
    if (!output_modes_read) {
        if (!output_is_another_terminal())
            return true;
        if (tcgetattr(output_fd, &found_output_modes) != 0)
            return false;
        processed_output = output_processing(found_output_modes);
        output_modes_read = true;
    }
    const bool set_before = output_set.exchange(true);
    const bool set = apply_modes(output_fd, processed_output);
    if (!set)
        output_set.store(set_before);
    return set;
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
    if (!set_output_modes())
        return false;
    if (!isatty(input_fd))
        return true;
    if (!modes_read && !read_found_modes())
        return false;
    // Marked first: a signal in between puts back modes that may be set already.
    // A refusal leaves the terminal's modes as they were.
    const bool set_before = raw_set.exchange(true);
    const bool set = apply_modes(input_fd, raw);
    if (!set)
        raw_set.store(set_before);
    return set;
}

// SIGTTOU blocked: an ending in the background (raw modes left by a stop from
// outside) puts the modes back at once instead of waiting for the foreground.
void put_line_modes_back() noexcept {
    const bool raw_was_set = raw_set.exchange(false);
    const bool output_was_set = output_set.exchange(false);
    if (!raw_was_set && !output_was_set)
        return;
    sigset_t terminal_output;
    sigset_t before;
    sigemptyset(&terminal_output);
    sigaddset(&terminal_output, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &terminal_output, &before);
    if (raw_was_set)
        tcsetattr(input_fd, TCSANOW, &found_modes);
    if (output_was_set)
        tcsetattr(output_fd, TCSANOW, &found_output_modes);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

bool raw_line_modes_set() {
    return raw_set.load() || output_set.load();
}

bool in_background() {
    const pid_t foreground = tcgetpgrp(input_fd);
    return foreground > 0 && foreground != getpgrp();
}

}  // namespace console
