#include "platform/posix/posix_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>

namespace console {

namespace {

// A wait for room to write wakes this often to see whether to give up.
constexpr int write_wait_slice_milliseconds = 100;

timespec clock_base{};
int output_fd = STDOUT_FILENO;
// Milliseconds since `clock_base` after which a write stuck on a stalled
// terminal gives up; -1 until an ending signal has arrived.
std::atomic<long> give_up_writing_at{-1};

// Waits (in slices) until the output takes more bytes; false once the wait must
// be given up: past `deadline` (-1: none) or past the grace of an ending signal.
bool wait_for_room(long deadline) {
    const long ending_deadline = give_up_writing_at.load();
    if (ending_deadline >= 0 && (deadline < 0 || ending_deadline < deadline))
        deadline = ending_deadline;
    int timeout = write_wait_slice_milliseconds;
    if (deadline >= 0) {
        const long left = deadline - milliseconds_now();
        if (left <= 0)
            return false;
        timeout = static_cast<int>(std::min<long>(left, timeout));
    }
    pollfd ready{output_fd, POLLOUT, 0};
    poll(&ready, 1, timeout);
    return true;
}

// Unix98 pseudo-terminals, /dev/pts/<minor>.
constexpr unsigned pseudo_terminal_major = 136;

// The device of the terminal on standard output, "" where it is none. A
// pseudo-terminal's name follows from its device number and is checked to be
// the same file; only other terminals are named by ttyname, whose reading of
// /proc costs more than the rest of the opening together.
std::string output_terminal_name() {
    struct stat output {};
    if (fstat(STDOUT_FILENO, &output) != 0 || !S_ISCHR(output.st_mode))
        return "";
    if (major(output.st_rdev) == pseudo_terminal_major) {
        const std::string name = "/dev/pts/" + std::to_string(minor(output.st_rdev));
        struct stat named {};
        if (stat(name.c_str(), &named) == 0 && S_ISCHR(named.st_mode) &&
            named.st_rdev == output.st_rdev && named.st_dev == output.st_dev &&
            named.st_ino == output.st_ino)
            return name;
    }
    // ttyname fails for what is no terminal: no isatty of its own is asked first.
    const char* name = ttyname(STDOUT_FILENO);
    return name != nullptr ? name : "";
}

}  // namespace

void start_output_clock() {
    clock_gettime(CLOCK_MONOTONIC, &clock_base);
}

long milliseconds_now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - clock_base.tv_sec) * 1000 + (now.tv_nsec - clock_base.tv_nsec) / 1000000;
}

void give_up_writing_soon() {
    long no_deadline = -1;
    give_up_writing_at.compare_exchange_strong(no_deadline,
                                               milliseconds_now() + ending_grace_milliseconds);
}

bool ending_signal_arrived() {
    return give_up_writing_at.load() >= 0;
}

// The shell's shared descriptor keeps its blocking mode. Without a descriptor of
// our own (none left, no device name) writes block as before.
void open_output_descriptor() {
    const std::string name = output_terminal_name();
    if (name.empty())
        return;
    const int fd = open(name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0)
        output_fd = fd;
}

int output_descriptor() {
    return output_fd;
}

bool write_all(const char* bytes, std::size_t size, long deadline) {
    while (size > 0) {
        const ssize_t written = write(output_fd, bytes, size);
        if (written > 0) {
            bytes += written;
            size -= static_cast<std::size_t>(written);
            continue;
        }
        if (written == 0 || (errno != EAGAIN && errno != EINTR))
            return false;
        if (!wait_for_room(deadline))
            return false;
    }
    return true;
}

}  // namespace console
