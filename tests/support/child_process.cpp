#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

extern char** environ;

namespace testing_support {

namespace {

std::vector<char*> null_terminated(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

int shell_status(int wait_status) {
    if (WIFEXITED(wait_status))
        return WEXITSTATUS(wait_status);
    return 128 + WTERMSIG(wait_status);
}

// Reads both pipes until both are closed or the deadline passes; false on the
// deadline.
bool read_until_closed(int output_fd, int error_fd, ChildResult& result,
                       std::chrono::steady_clock::time_point deadline) {
    pollfd fds[2] = {{output_fd, POLLIN, 0}, {error_fd, POLLIN, 0}};
    std::string* sinks[2] = {&result.standard_output, &result.standard_error};
    int open_count = 2;
    while (open_count > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR)
            return false;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
    return true;
}

}  // namespace

ChildResult run_child(const ChildRun& run) {
    ChildResult result;
    int output_pipe[2];
    int error_pipe[2];
    if (pipe2(output_pipe, O_CLOEXEC) != 0)
        return result;
    if (pipe2(error_pipe, O_CLOEXEC) != 0) {
        close(output_pipe[0]);
        close(output_pipe[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (run.standard_input >= 0)
        posix_spawn_file_actions_adddup2(&actions, run.standard_input, STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(
        &actions, run.standard_output >= 0 ? run.standard_output : output_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, error_pipe[1], STDERR_FILENO);

    std::vector<char*> arguments = null_terminated(run.arguments);
    std::vector<char*> environment;
    if (run.environment)
        environment = null_terminated(*run.environment);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, arguments[0], &actions, nullptr, arguments.data(),
                                     run.environment ? environment.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output_pipe[1]);
    close(error_pipe[1]);
    if (spawned == 0) {
        const bool ended = read_until_closed(output_pipe[0], error_pipe[0], result,
                                             std::chrono::steady_clock::now() + run.timeout);
        if (!ended)
            kill(pid, SIGKILL);
        int wait_status = 0;
        while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
        }
        result.status = ended ? shell_status(wait_status) : -1;
    }
    close(output_pipe[0]);
    close(error_pipe[0]);
    return result;
}

bool program_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

}  // namespace testing_support
