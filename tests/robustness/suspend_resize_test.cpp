// Suspend and resume under an interactive shell, a stop from outside, and
// resizing the window below 80x25 and back, in a real terminal (tmux).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures/screen_fixture.h"
#include "fixtures/text_file.h"
#include "harness/poll_until.h"
#include "harness/temporary_directory.h"
#include "harness/tmux_session.h"
#include "screen/utf8.h"

namespace {

using testing_support::read_file;
using testing_support::TemporaryDirectory;
using testing_support::TmuxSession;
using namespace std::chrono_literals;

const std::string ecore_design = PROGRAM_BINARY_DIR "/ecore_design";

// Shown by the console instead of the screen while the window is too small.

const char* const first_prompt = "(B) =?";
const char* const second_prompt = "(B) =? 220";  // the first answered, the second asked
const char* const shell_prompt = "shell$ ";

// A whole-screen fixture of ecore_design: 25 rows, blanks trimmed.
std::vector<std::string> fixture_rows(const std::string& name) {
    return testing_support::fixture_rows_trimmed("ecore_design/screens/" + name);
}

bool wait_for_rows(TmuxSession& pane, const std::vector<std::string>& rows) {
    return testing_support::poll_until([&] { return pane.screen_rows() == rows; }, 10s);
}

// The shell waits for a command: the cursor stands right after its prompt.
bool wait_for_shell(TmuxSession& pane) {
    return testing_support::poll_until(
        [&] {
            const std::vector<std::string> rows = pane.screen_rows();
            const TmuxSession::Cursor cursor = pane.cursor();
            return cursor.y < static_cast<int>(rows.size()) && rows[cursor.y].ends_with("shell$");
        },
        10s);
}

// The modes of the pane's terminal as the program in it has set them.
termios pane_modes(TmuxSession& pane) {
    termios modes{};
    const int fd = open(pane.pane_tty().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    EXPECT_GE(fd, 0);
    tcgetattr(fd, &modes);
    close(fd);
    return modes;
}

bool raw(const termios& modes) {
    return (modes.c_lflag & (ICANON | ECHO)) == 0;
}

// Ctrl+Z with an answer half typed: the shell gets the terminal back as it was
// (modes, echo, cursor), and after fg the screen is back whole with the typed
// text, which can then be finished.
TEST(Suspend, CtrlZThenFgCarriesOnWhereTheDialogueWas) {
    SKIP_WITHOUT_TMUX();
    TemporaryDirectory records;
    // A shell that leaves the terminal's modes alone when a job stops, so what the
    // shell sees is what the program left behind. $1 the program, $2 the records.
    TmuxSession pane({"env", std::string("PS1=") + shell_prompt, "sh", "-i", "-s", "--",
                      ecore_design, records.path()});
    ASSERT_TRUE(pane.wait_for_text(shell_prompt));
    pane.type_line(R"(stty -a > "$2/before"; "$1")");
    ASSERT_TRUE(pane.wait_for_text(first_prompt));
    pane.type_line("220");
    pane.send_text("1");
    ASSERT_TRUE(pane.wait_for_text("=? 1"));
    const std::vector<std::string> before = pane.screen_rows();
    const TmuxSession::Cursor cursor = pane.cursor();

    pane.send_key("C-z");
    // The earlier prompts show again as soon as the program leaves the alternate
    // screen, before the shell has the terminal: wait for a new one.
    ASSERT_TRUE(wait_for_shell(pane)) << pane.capture_text();
    const std::string command = R"(stty -a > "$2/suspended"; echo "suspended-$?")";
    pane.type_line(command);
    ASSERT_TRUE(pane.wait_for_text("suspended-0")) << pane.capture_text();
    EXPECT_NE(pane.capture_text().find(command), std::string::npos) << "typing is echoed again";
    EXPECT_EQ(read_file(records.path() + "/suspended"), read_file(records.path() + "/before"));
    EXPECT_TRUE(pane.cursor_visible());
    EXPECT_EQ(pane.display("#{wrap_flag}"), "1");

    pane.type_line("fg");
    ASSERT_TRUE(wait_for_rows(pane, before)) << pane.capture_text();
    EXPECT_EQ(pane.cursor().x, cursor.x);
    EXPECT_EQ(pane.cursor().y, cursor.y);
    EXPECT_TRUE(pane.cursor_visible());
    EXPECT_TRUE(raw(pane_modes(pane)));

    pane.type_line("2");  // the line is now "12"
    ASSERT_TRUE(pane.wait_for_text("(A) =?"));
    pane.type_line("1");
    ASSERT_TRUE(pane.wait_for_text("Y/N ?"));
    EXPECT_EQ(pane.screen_rows(), fixture_rows("example_220_12_1.txt"));
    pane.type_line("Y");
    ASSERT_TRUE(wait_for_shell(pane)) << pane.capture_text();
    // The marker comes last, so the record is complete once it shows.
    pane.type_line(R"(status=$?; stty -a > "$2/after"; echo "status-$status")");
    ASSERT_TRUE(pane.wait_for_text("status-0")) << pane.capture_text();
    EXPECT_EQ(read_file(records.path() + "/after"), read_file(records.path() + "/before"));
    pane.type_line("exit");
    EXPECT_TRUE(pane.wait_for_exit().has_value());
}

// SIGSTOP cannot be caught: the shell takes the terminal back in its own modes.
// On fg the program takes it again, raw, and repaints; editing goes on.
TEST(Suspend, StopFromOutsideThenFgRepaintsAndTakesTheTerminalAgain) {
    SKIP_WITHOUT_TMUX();
    TemporaryDirectory records;
    TmuxSession pane({"env", std::string("PS1=") + shell_prompt, "HISTFILE=", "bash", "--norc",
                      "--noprofile", "-i", "-s", "--", ecore_design, records.path()});
    ASSERT_TRUE(pane.wait_for_text(shell_prompt));
    // The inner shell records its pid and then becomes the program.
    pane.type_line(R"(sh -c 'echo $$ > "$0/pid"; exec "$1"' "$2" "$1")");
    ASSERT_TRUE(pane.wait_for_text(first_prompt));
    pane.send_text("22");
    ASSERT_TRUE(pane.wait_for_text("=? 22"));
    const std::vector<std::string> before = pane.screen_rows();
    const pid_t pid = std::atoi(read_file(records.path() + "/pid").c_str());
    ASSERT_GT(pid, 0);

    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    ASSERT_TRUE(pane.wait_for_text("Stopped")) << pane.capture_text();
    ASSERT_TRUE(wait_for_shell(pane)) << pane.capture_text();
    pane.type_line("fg");
    ASSERT_TRUE(wait_for_rows(pane, before)) << pane.capture_text();
    EXPECT_TRUE(raw(pane_modes(pane)));

    pane.send_key("BSpace");  // edits the line kept from before the stop: "2"
    pane.type_line("20");
    ASSERT_TRUE(pane.wait_for_text(second_prompt)) << pane.capture_text();
    pane.send_key("C-c");
    ASSERT_TRUE(wait_for_shell(pane)) << pane.capture_text();
    pane.type_line("exit");
    EXPECT_TRUE(pane.wait_for_exit().has_value());
}

// Rows of a `rows`-row pane showing only the notice: its two lines, each centred
// and cut to `columns`, on the middle rows.
// The notice as a window of 60x20 and of 20x6 shows it: centred, wrapped at
// words where it is narrow, the sizes and Ctrl+C whole.
std::vector<std::string> notice_rows(int columns, int rows) {
    std::vector<std::string> screen(static_cast<std::size_t>(rows));
    if (columns == 60) {
        screen[9] = "            Окно 60×20, а нужно не меньше 80×25";
        screen[10] = "        Увеличьте окно или нажмите Ctrl+C для выхода";
    } else {
        screen = {" Окно 20×6, а нужно", "  не меньше 80×25", " Увеличьте окно или",
                  " нажмите Ctrl+C для", "       выхода",     ""};
    }
    return screen;
}

TEST(Resize, TooSmallShowsTheNoticeAndTheScreenComesBackWhole) {
    SKIP_WITHOUT_TMUX();
    TmuxSession pane({ecore_design});
    ASSERT_TRUE(pane.wait_for_text(first_prompt));
    pane.send_text("22");
    ASSERT_TRUE(pane.wait_for_text("=? 22"));
    std::vector<std::string> expected = pane.screen_rows();
    const TmuxSession::Cursor cursor = pane.cursor();

    ASSERT_TRUE(pane.resize(60, 20));
    ASSERT_TRUE(wait_for_rows(pane, notice_rows(60, 20))) << pane.capture_text();
    EXPECT_FALSE(pane.cursor_visible());
    pane.send_text("0");  // dropped: the dialogue cannot be seen
    ASSERT_TRUE(pane.resize(20, 6));
    ASSERT_TRUE(wait_for_rows(pane, notice_rows(20, 6))) << pane.capture_text();

    ASSERT_TRUE(pane.resize(80, 25));
    ASSERT_TRUE(wait_for_rows(pane, expected)) << pane.capture_text();
    EXPECT_EQ(pane.cursor().x, cursor.x);
    EXPECT_EQ(pane.cursor().y, cursor.y);
    EXPECT_TRUE(pane.cursor_visible());
    pane.type_line("0");
    EXPECT_TRUE(pane.wait_for_text(second_prompt)) << pane.capture_text();
}

TEST(Resize, StartingTooSmallShowsTheNoticeUntilTheWindowGrows) {
    SKIP_WITHOUT_TMUX();
    TmuxSession pane({ecore_design}, 60, 20);
    ASSERT_TRUE(wait_for_rows(pane, notice_rows(60, 20))) << pane.capture_text();
    ASSERT_TRUE(pane.resize(80, 25));
    EXPECT_TRUE(wait_for_rows(pane, fixture_rows("start.txt"))) << pane.capture_text();
}

}  // namespace
