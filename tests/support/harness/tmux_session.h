// A program running in a real terminal for tests: a private tmux server (its own
// socket, no user configuration) with one pane of exactly 80x25 running a command.
// The server and whatever runs in the pane end with the session, and with the
// test process should it die first. Every tmux command has a deadline.
// Keys go in with send-keys; the screen, its colours and the cursor come out
// through tmux's own reports. The command runs as the child of a small fixed shell
// script that records its exit status. tmux is run with an argument vector, and
// the command is handed on as arguments, never inside a shell command line.
//
//     TmuxSession pane({PROGRAM_BINARY_DIR "/ecore_design"});
//     ASSERT_TRUE(pane.wait_for_text("(B) =?"));
//     pane.send_text("220");
//     pane.send_key("Enter");
#pragma once

#include <sys/types.h>

#include <chrono>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// True when a tmux binary can be run; tests skip otherwise (SKIP_WITHOUT_TMUX).
bool tmux_available();

#define SKIP_WITHOUT_TMUX()                     \
    do {                                        \
        if (!testing_support::tmux_available()) \
            GTEST_SKIP() << "no tmux";          \
    } while (false)

// A cell of the pane as tmux shows it: the character (UTF-8) and its colours as
// numbers of the PC text palette (0 black, 1 blue, 4 red, 7 light grey, 8..15 the
// bright ones), or -1 for the terminal's default colour. Cells tmux never had
// written to are missing at the end of their row.
struct PaneCell {
    std::string character;
    int foreground = -1;
    int background = -1;
};

// The pane's cells row by row, read from `capture-pane -p -e -N` text.
std::vector<std::vector<PaneCell>> parse_pane_cells(std::string_view captured);

class TmuxSession {
  public:
    // Starts a server on a fresh socket and runs `command` (program and arguments)
    // in a pane of `columns` x `rows`. The pane stays after the command ends so
    // that its last screen and exit status can be read. Throws std::runtime_error
    // when tmux cannot start or the pane does not get the asked size.
    explicit TmuxSession(const std::vector<std::string>& command, int columns = 80, int rows = 25);
    // Kills what still runs in the pane, then the server.
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Types `text` literally, byte by byte.
    void send_text(std::string_view text);
    // Presses one named key in tmux's notation: "Enter", "C-c", "Escape", "BSpace".
    void send_key(std::string_view key);
    // Types `text` and presses Enter.
    void type_line(std::string_view text);

    // Polls the pane's text until it contains `needle` (or matches `pattern`);
    // false when `timeout` passes first.
    bool wait_for_text(std::string_view needle,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool wait_for_match(const std::regex& pattern,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // The pane's text, one line per row, trailing blanks kept.
    std::string capture_text();
    // The pane's rows without their trailing blanks (erased cells at a row's end
    // are not reported by tmux anyway).
    std::vector<std::string> screen_rows();
    // The same with the SGR colour sequences tmux reports (capture-pane -e).
    std::string capture_with_escapes();

    // Cursor position counted from 0 (tmux's cursor_x, cursor_y).
    struct Cursor {
        int x = 0;
        int y = 0;
    };
    Cursor cursor();
    // Whether the terminal cursor is shown (tmux's cursor_flag).
    bool cursor_visible();

    // Waits for the command to end and returns its exit status (128 + n after
    // signal n, as a shell reports it); nothing when it still runs after `timeout`.
    std::optional<int> wait_for_exit(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // Resizes the window (and so the pane, which fills it) to `columns` x `rows`
    // and waits until the pane has that size; false when it does not get it.
    bool resize(int columns, int rows);

    // Kills the pane, which hangs up its terminal (and ends the session).
    void kill_pane();

    // The pane's terminal device, e.g. "/dev/pts/3".
    std::string pane_tty();

    // One tmux format string evaluated for the pane, e.g. "#{pane_width}".
    std::string display(std::string_view format);

  private:
    // Kills what runs in the pane and the server, removes the socket and the
    // temporary files, and stops the watch.
    void clean_up();
    // Runs tmux on this session's socket; returns its standard output.
    std::string tmux(std::vector<std::string> arguments, bool must_succeed = true);

    std::string socket_name_;
    std::string config_path_;
    std::string socket_path_;
    std::string status_path_;  // the command's exit status, written when it ends
    pid_t pane_session_ = 0;   // the pane's first process leads the pane's session
    int server_watch_ = -1;    // held open while the server is this session's
};

// The pane shows the screen fixture at `fixture_path` (relative to tests/): the
// text of every row, and the colours of every cell tmux reports. tmux leaves out
// the cells at the end of a row that were only erased, and their colour with
// them: those compare as blanks, and their colour is not checked.
void expect_pane_shows(TmuxSession& pane, std::string_view fixture_path);

// One step of a dialogue: the text that shows the prompt, and the line typed to it.
struct PromptAnswer {
    std::string_view prompt;
    std::string_view answer;
};

// How an answer is typed: on the main keys, or on the numeric keypad (its
// digits, point and minus, then its Enter; letters on the main keys).
enum class Typing { main_keys, keypad };

// Types each answer once the pane shows its prompt, in turn; false, with a test
// failure naming the prompt, at the first prompt that does not come in time.
[[nodiscard]] bool answer_prompts(TmuxSession& pane, std::initializer_list<PromptAnswer> dialogue,
                                  Typing typing = Typing::main_keys);

// A setting a user's terminal may come with, made by a shell command in the
// pane before the program starts: the program must show the same screens after
// it and leave it as it was.
struct UserSetting {
    const char* name;     // a test's name for it
    const char* command;  // a fixed shell command line
    Typing typing;        // how the answers are typed under it
    int tab_width;        // the distance between tab stops it leaves, from column 1
};

// Names the setting in a test's messages.
void PrintTo(const UserSetting& setting, std::ostream* out);

// tabs -4, tabs 1,5,9, stty -onlcr, -opost, raw, olcuc, the keypad in
// application mode.
const std::vector<UserSetting>& user_settings();

// `command` run in the pane's terminal after `setting`'s shell command:
// sh -c '<setting>; exec "$@"' with the command as arguments.
std::vector<std::string> after_setting(const UserSetting& setting,
                                       const std::vector<std::string>& command);

}  // namespace testing_support
