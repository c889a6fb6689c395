// A program that gives the one it runs a careless parent's process state, then
// becomes it (exec), for tests: signals blocked or ignored, a file size or stack
// limit, standard input or output on a given file or on a pipe nobody reads.
//
//     exec_with --block=TERM,WINCH --ignore=INT -- ecore_design
//
// Options (each at most once, before "--"):
//   --block=NAMES           block these signals (names without SIG, comma
//                           separated; ALL for every one)
//   --ignore=NAMES          set these signals to be ignored
//   --file-size-limit=N     RLIMIT_FSIZE of N bytes, soft and hard
//   --stack-limit=N[:H]     RLIMIT_STACK of N KiB, soft and hard (or a hard
//                           limit of H KiB, or H "unlimited")
//   --stdin=PATH            standard input opened from PATH (a directory too)
//   --stdout=PATH           standard output a new file at PATH
//   --stdout-closed-pipe    standard output a pipe whose reading end is closed
//   --pid-file=PATH         its process id (the program's, after exec) written
//                           to PATH
// Exit status 127 when it cannot do what it is asked or cannot run the program.
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void give_up(const std::string& what) {
    std::fprintf(stderr, "exec_with: %s\n", what.c_str());
    std::exit(127);
}

int signal_named(std::string_view name) {
    for (int n = 1; n < NSIG; ++n) {
        const char* abbreviation = sigabbrev_np(n);
        if (abbreviation != nullptr && name == abbreviation)
            return n;
    }
    give_up("no signal named " + std::string(name));
}

// Calls `act` with every signal `names` lists.
template <typename Act>
void for_each_signal(std::string_view names, Act act) {
    if (names == "ALL") {
        for (int n = 1; n < NSIG; ++n) {
            if (n != SIGKILL && n != SIGSTOP && sigabbrev_np(n) != nullptr)
                act(n);
        }
        return;
    }
    while (!names.empty()) {
        const std::size_t comma = names.find(',');
        act(signal_named(names.substr(0, comma)));
        names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
    }
}

void block_signals(std::string_view names) {
    sigset_t blocked;
    sigemptyset(&blocked);
    for_each_signal(names, [&](int n) { sigaddset(&blocked, n); });
    if (sigprocmask(SIG_BLOCK, &blocked, nullptr) != 0)
        give_up("cannot block the signals");
}

void ignore_signals(std::string_view names) {
    for_each_signal(names, [](int n) {
        if (signal(n, SIG_IGN) == SIG_ERR)
            give_up(std::string("cannot ignore ") + sigabbrev_np(n));
    });
}

void limit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit limits{soft, hard};
    if (setrlimit(resource, &limits) != 0)
        give_up(std::string("cannot set the limit: ") + strerror(errno));
}

// A number of units, or "unlimited".
rlim_t number(std::string_view text, rlim_t unit = 1) {
    if (text == "unlimited")
        return RLIM_INFINITY;
    return std::strtoull(std::string(text).c_str(), nullptr, 10) * unit;
}

void open_as(int fd, const std::string& path, int flags) {
    const int opened = open(path.c_str(), flags, 0644);
    if (opened < 0 || dup2(opened, fd) < 0)
        give_up("cannot open " + path + ": " + strerror(errno));
    if (opened != fd)
        close(opened);
}

void pipe_nobody_reads_as_standard_output() {
    int ends[2];
    if (pipe(ends) != 0 || dup2(ends[1], STDOUT_FILENO) < 0)
        give_up("cannot make the pipe");
    close(ends[0]);
    if (ends[1] != STDOUT_FILENO)
        close(ends[1]);
}

// Written whole under a temporary name and renamed, so a reader never sees
// half a number.
void write_pid_file(const std::string& path) {
    const std::string temporary = path + ".new";
    FILE* file = std::fopen(temporary.c_str(), "w");
    if (file == nullptr || std::fprintf(file, "%d\n", static_cast<int>(getpid())) < 0 ||
        std::fclose(file) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0)
        give_up("cannot write " + path);
}

// Applies one option; false when `argument` is none.
bool apply_option(std::string_view argument) {
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : argument.substr(equals + 1);
    if (name == "--block") {
        block_signals(value);
    } else if (name == "--ignore") {
        ignore_signals(value);
    } else if (name == "--file-size-limit") {
        limit(RLIMIT_FSIZE, number(value), number(value));
    } else if (name == "--stack-limit") {
        const std::size_t colon = value.find(':');
        const rlim_t soft = number(value.substr(0, colon), 1024);
        limit(RLIMIT_STACK, soft,
              colon == std::string_view::npos ? soft : number(value.substr(colon + 1), 1024));
    } else if (name == "--stdin") {
        open_as(STDIN_FILENO, std::string(value), O_RDONLY);
    } else if (name == "--stdout") {
        open_as(STDOUT_FILENO, std::string(value), O_WRONLY | O_CREAT | O_TRUNC);
    } else if (name == "--pid-file") {
        write_pid_file(std::string(value));
    } else if (name == "--stdout-closed-pipe") {
        pipe_nobody_reads_as_standard_output();
    } else {
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int next = 1;
    for (; next < argc && std::string_view(argv[next]) != "--"; ++next) {
        if (!apply_option(argv[next]))
            give_up(std::string("unknown option ") + argv[next]);
    }
    if (next + 1 >= argc)
        give_up("usage: exec_with [OPTION]... -- PROGRAM [ARGUMENT]...");
    execvp(argv[next + 1], argv + next + 1);
    give_up(std::string("cannot run ") + argv[next + 1] + ": " + strerror(errno));
}
