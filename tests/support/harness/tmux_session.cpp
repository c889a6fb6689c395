#include "harness/tmux_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "fixtures/screen_fixture.h"
#include "harness/child_process.h"
#include "harness/poll_until.h"

namespace testing_support {

namespace {

// tmux's own commands end at once; one that does not is a hung server.
constexpr std::chrono::seconds tmux_command_timeout{10};

const std::string session_name = "program";

std::string unique_socket_name() {
    static std::atomic<int> counter{0};
    return "test-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000);
}

// A new file under /tmp holding `text`; returns its path.
std::string make_temp_file(const std::string& text) {
    char path[] = "/tmp/tmux-session-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        throw std::runtime_error("cannot create a temporary file");
    bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (!written)
        throw std::runtime_error("cannot write a temporary file");
    return path;
}

std::string read_small_file(const std::string& path) {
    std::string text;
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return text;
    char buffer[64];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return text;
}

// A configuration that keeps a dead pane (its last screen stays readable) and shows
// no status line, so the whole window is the pane.
const char* const tmux_configuration = "set -g remain-on-exit on\nset -g status off\n";

// The command runs under a small shell that writes its exit status to a file
// ($0): tmux 3.3 now and then marks a pane dead without ever reporting its status.
// The trap keeps that shell alive through a Ctrl+C meant for the command; a trap
// with a handler is reset by exec, so the command still gets the default action.
const char* const status_recorder = "trap : INT; \"$@\"; echo $? > \"$0\"";

// Should the test process die with the server still up (a crash, or SIGKILL at a
// test's timeout), a watcher outside the test's process tree kills the server: it
// waits on a pipe only the test holds. A byte down the pipe, sent when the
// session has cleaned up, ends the watch with nothing to do. Returns the pipe's
// write end, -1 when no watch could start.
int watch_server(const std::string& socket_name) {
    const std::vector<std::string> kill_server = {"tmux", "-L", socket_name, "kill-server"};
    std::vector<char*> argv = null_terminated(kill_server);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    const pid_t middle = fork();
    if (middle == 0) {
        // In the forked child of a multi-threaded process: no allocation. The
        // middle process ends at once, leaving the watcher to the init process.
        setsid();
        if (fork() != 0)
            _exit(0);
        const int null_device = open("/dev/null", O_RDWR);
        dup2(ends[0], STDIN_FILENO);
        dup2(null_device, STDOUT_FILENO);
        dup2(null_device, STDERR_FILENO);
        closefrom(STDERR_FILENO + 1);  // keeps none of the test's descriptors
        char done = 0;
        ssize_t count = 0;
        while ((count = read(STDIN_FILENO, &done, 1)) < 0 && errno == EINTR) {
        }
        if (count == 1)
            _exit(0);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(ends[0]);
    if (middle < 0) {
        close(ends[1]);
        return -1;
    }
    // Not its group: the watcher is in it. It has ended or is about to.
    while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }
    return ends[1];
}

// SGR numbers colours in ANSI order (red 1, blue 4); the screen model uses the PC
// palette (blue 1, red 4).
int pc_colour_of_ansi(int ansi) {
    static const int pc_of_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return (ansi & 8) | pc_of_ansi[ansi & 7];
}

// Applies one SGR parameter list ("30;47", "0", "38;5;7") to the current colours.
void apply_sgr(const std::string& parameters, PaneCell& colours) {
    std::vector<int> codes;
    std::size_t start = 0;
    while (start <= parameters.size()) {
        std::size_t end = parameters.find(';', start);
        if (end == std::string::npos)
            end = parameters.size();
        const std::string part = parameters.substr(start, end - start);
        codes.push_back(part.empty() ? 0 : std::atoi(part.c_str()));
        start = end + 1;
    }
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int c = codes[i];
        if (c == 0) {
            colours.foreground = colours.background = -1;
        } else if (c >= 30 && c <= 37) {
            colours.foreground = pc_colour_of_ansi(c - 30);
        } else if (c >= 90 && c <= 97) {
            colours.foreground = pc_colour_of_ansi(c - 90 + 8);
        } else if (c == 39) {
            colours.foreground = -1;
        } else if (c >= 40 && c <= 47) {
            colours.background = pc_colour_of_ansi(c - 40);
        } else if (c >= 100 && c <= 107) {
            colours.background = pc_colour_of_ansi(c - 100 + 8);
        } else if (c == 49) {
            colours.background = -1;
        } else if ((c == 38 || c == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
            const int ansi = codes[i + 2];
            (c == 38 ? colours.foreground : colours.background) =
                ansi < 16 ? pc_colour_of_ansi(ansi) : ansi;
            i += 2;
        }
    }
}

std::size_t utf8_length(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if ((lead >> 5) == 6)
        return 2;
    if ((lead >> 4) == 14)
        return 3;
    if ((lead >> 3) == 30)
        return 4;
    return 1;
}

}  // namespace

bool tmux_available() {
    return run_child({{"tmux", "-V"}, std::nullopt, -1, tmux_command_timeout}).status == 0;
}

std::vector<std::vector<PaneCell>> parse_pane_cells(std::string_view captured) {
    std::vector<std::vector<PaneCell>> rows(1);
    PaneCell colours;
    std::size_t i = 0;
    while (i < captured.size()) {
        const char c = captured[i];
        if (c == '\n') {
            rows.emplace_back();
            ++i;
        } else if (c == '\x1b' && i + 1 < captured.size() && captured[i + 1] == '[') {
            std::size_t end = captured.find_first_of("ABCDEFGHJKSTfmhlsu", i + 2);
            if (end == std::string_view::npos)
                break;
            if (captured[end] == 'm') {
                apply_sgr(std::string(captured.substr(i + 2, end - i - 2)), colours);
            }
            i = end + 1;
        } else {
            const std::size_t n = utf8_length(static_cast<unsigned char>(c));
            PaneCell cell = colours;
            cell.character = std::string(captured.substr(i, n));
            rows.back().push_back(cell);
            i += n;
        }
    }
    if (rows.back().empty())
        rows.pop_back();
    return rows;
}

TmuxSession::TmuxSession(const std::vector<std::string>& command, int columns, int rows)
    : socket_name_(unique_socket_name()),
      config_path_(make_temp_file(tmux_configuration)),
      status_path_(make_temp_file("")) {
    std::vector<std::string> arguments = {
        "new-session",       "-d", "-s", session_name, "-x", std::to_string(columns), "-y",
        std::to_string(rows)};
    arguments.insert(arguments.end(), {"sh", "-c", status_recorder, status_path_});
    arguments.insert(arguments.end(), command.begin(), command.end());
    try {
        // First: the server may come up even when the test dies while starting it.
        server_watch_ = watch_server(socket_name_);
        tmux(arguments);
        pane_session_ = std::atoi(display("#{pane_pid}").c_str());
        socket_path_ = display("#{socket_path}");
        const std::string shown = display("#{pane_width}x#{pane_height}");
        if (shown != std::to_string(columns) + "x" + std::to_string(rows)) {
            throw std::runtime_error("tmux pane is " + shown);
        }
    } catch (...) {
        clean_up();  // no destructor runs for a half-built session
        throw;
    }
}

TmuxSession::~TmuxSession() {
    clean_up();
}

void TmuxSession::clean_up() {
    // Also the jobs an interactive shell in the pane started, which a hang-up
    // alone may leave running.
    if (pane_session_ > 0) {
        for (const pid_t pid : processes_of_session(pane_session_)) kill(pid, SIGKILL);
    }
    tmux({"kill-server"}, false);
    if (!socket_path_.empty())
        unlink(socket_path_.c_str());
    unlink(config_path_.c_str());
    unlink(status_path_.c_str());
    if (server_watch_ >= 0) {
        const char done = 1;
        if (write(server_watch_, &done, 1) != 1) {
            // The watcher then kills a server that is already gone.
        }
        close(server_watch_);
    }
}

std::string TmuxSession::tmux(std::vector<std::string> arguments, bool must_succeed) {
    std::vector<std::string> argv = {"tmux", "-L", socket_name_, "-f", config_path_};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const ChildResult result = run_child({argv, std::nullopt, -1, tmux_command_timeout});
    if (must_succeed && result.status != 0) {
        throw std::runtime_error("tmux " + arguments.front() + " failed");
    }
    return result.standard_output;
}

void TmuxSession::send_text(std::string_view text) {
    tmux({"send-keys", "-t", session_name, "-l", "--", std::string(text)});
}

void TmuxSession::send_key(std::string_view key) {
    tmux({"send-keys", "-t", session_name, std::string(key)});
}

void TmuxSession::type_line(std::string_view text) {
    send_text(text);
    send_key("Enter");
}

bool TmuxSession::wait_for_text(std::string_view needle, std::chrono::milliseconds timeout) {
    return poll_until([&] { return capture_text().find(needle) != std::string::npos; }, timeout);
}

bool TmuxSession::wait_for_match(const std::regex& pattern, std::chrono::milliseconds timeout) {
    return poll_until([&] { return std::regex_search(capture_text(), pattern); }, timeout);
}

std::string TmuxSession::capture_text() {
    return tmux({"capture-pane", "-t", session_name, "-p", "-N"});
}

std::vector<std::string> TmuxSession::screen_rows() {
    std::vector<std::string> rows;
    std::istringstream text(capture_text());
    for (std::string row; std::getline(text, row);) rows.push_back(without_trailing_blanks(row));
    return rows;
}

std::string TmuxSession::capture_with_escapes() {
    return tmux({"capture-pane", "-t", session_name, "-p", "-e", "-N"});
}

TmuxSession::Cursor TmuxSession::cursor() {
    const std::string text = display("#{cursor_x} #{cursor_y}");
    Cursor c;
    if (std::sscanf(text.c_str(), "%d %d", &c.x, &c.y) != 2) {
        throw std::runtime_error("tmux cursor report: " + text);
    }
    return c;
}

bool TmuxSession::cursor_visible() {
    return display("#{cursor_flag}") == "1";
}

std::optional<int> TmuxSession::wait_for_exit(std::chrono::milliseconds timeout) {
    std::string status;
    bool ended = poll_until(
        [&] {
            status = read_small_file(status_path_);
            return !status.empty() && status.back() == '\n' && display("#{pane_dead}") == "1";
        },
        timeout);
    if (!ended)
        return std::nullopt;
    return std::atoi(status.c_str());
}

bool TmuxSession::resize(int columns, int rows) {
    tmux({"resize-window", "-t", session_name, "-x", std::to_string(columns), "-y",
          std::to_string(rows)});
    const std::string wanted = std::to_string(columns) + "x" + std::to_string(rows);
    return poll_until([&] { return display("#{pane_width}x#{pane_height}") == wanted; },
                      std::chrono::seconds(5));
}

void TmuxSession::kill_pane() {
    tmux({"kill-pane", "-t", session_name}, false);
}

std::string TmuxSession::pane_tty() {
    return display("#{pane_tty}");
}

std::string TmuxSession::display(std::string_view format) {
    std::string text = tmux({"display-message", "-t", session_name, "-p", std::string(format)});
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

namespace {

// The palette colours a fixture letter stands for, as the terminal shows them.
std::pair<int, int> colours_of_letter(char letter) {
    switch (letter) {
        case 'W':
            return {0, 7};  // black on light grey
        case 'R':
            return {0, 4};  // black on red
        case 'G':
            return {0, 2};  // black on green
        default:
            return {7, 0};  // light grey on black
    }
}

}  // namespace

void expect_pane_shows(TmuxSession& pane, std::string_view fixture_path) {
    const ScreenFixture expected = read_screen_fixture(fixture_path);
    const auto cells = parse_pane_cells(pane.capture_with_escapes());
    ASSERT_EQ(cells.size(), 25u);
    for (int row = 0; row < 25; ++row) {
        ASSERT_LE(cells[row].size(), 80u) << "row " << row + 1;
        std::string text;
        for (const auto& cell : cells[row]) text += cell.character;
        text.append(80 - cells[row].size(), ' ');
        EXPECT_EQ(text, expected.rows[row]) << "row " << row + 1;
        for (std::size_t column = 0; column < cells[row].size(); ++column) {
            const auto [foreground, background] =
                colours_of_letter(expected.attributes[row][column]);
            const auto& cell = cells[row][column];
            // A blank shows no foreground, and tmux keeps none for an erased cell.
            const bool blank = cell.character == " ";
            if ((!blank && cell.foreground != foreground) || cell.background != background) {
                ADD_FAILURE() << "row " << row + 1 << " column " << column + 1 << ": colours "
                              << cell.foreground << " on " << cell.background << ", expected "
                              << foreground << " on " << background;
                break;  // one report per row is enough
            }
        }
    }
}

namespace {

// The keypad's keys in tmux's names; each character not on it goes as text.
void type_on_keypad(TmuxSession& pane, std::string_view text) {
    for (const char c : text) {
        if ((c >= '0' && c <= '9') || c == '.' || c == '-') {
            pane.send_key(std::string("KP") + c);
        } else {
            pane.send_text(std::string(1, c));
        }
    }
    pane.send_key("KPEnter");
}

}  // namespace

bool answer_prompts(TmuxSession& pane, std::initializer_list<PromptAnswer> dialogue,
                    Typing typing) {
    for (const PromptAnswer& step : dialogue) {
        if (!pane.wait_for_text(step.prompt)) {
            ADD_FAILURE() << "no prompt " << step.prompt;
            return false;
        }
        if (typing == Typing::keypad) {
            type_on_keypad(pane, step.answer);
        } else {
            pane.type_line(step.answer);
        }
    }
    return true;
}

void PrintTo(const UserSetting& setting, std::ostream* out) {
    *out << setting.command;
}

const std::vector<UserSetting>& user_settings() {
    static const std::vector<UserSetting> settings = {
        {"Tabs4", "tabs -4", Typing::main_keys, 4},
        {"Tabs159", "tabs 1,5,9", Typing::main_keys, 4},
        {"NoOnlcr", "stty -onlcr", Typing::main_keys, 8},
        {"NoOpost", "stty -opost", Typing::main_keys, 8},
        {"Raw", "stty raw", Typing::main_keys, 8},
        {"Olcuc", "stty olcuc", Typing::main_keys, 8},
        {"KeypadApplicationMode", "printf '\\033='", Typing::keypad, 8},
    };
    return settings;
}

std::vector<std::string> after_setting(const UserSetting& setting,
                                       const std::vector<std::string>& command) {
    std::vector<std::string> arguments = {"sh", "-c",
                                          std::string(setting.command) + "; exec \"$@\"", "sh"};
    arguments.insert(arguments.end(), command.begin(), command.end());
    return arguments;
}

}  // namespace testing_support
