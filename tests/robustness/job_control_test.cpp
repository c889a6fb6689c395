// What users do every day in a shell, and what a careless parent leaves: job
// control in a real interactive bash (Ctrl+Z, bg, fg, &, kill %1), a program with
// no controlling terminal (setsid), signals inherited blocked or ignored (through
// exec_with), and a stack limit too small for it. Each in tmux, on a real terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/text_file.h"
#include "harness/child_process.h"
#include "harness/poll_until.h"
#include "harness/temporary_directory.h"
#include "harness/tmux_session.h"

namespace {

using testing_support::poll_until;
using testing_support::TemporaryDirectory;
using testing_support::TmuxSession;
using namespace std::chrono_literals;

const std::string ecore_design = PROGRAM_BINARY_DIR "/ecore_design";
const std::string shell_prompt = "shell$ ";

const char* const first_prompt = "(B) =?";
const char* const second_prompt = "(B) =? 220";  // the first answered, the second asked

enum class Do {
    line,         // types `text` and Enter
    text,         // types `text`
    key,          // presses the tmux key `text`
    see,          // waits until the pane shows `text`
    shell,        // waits until the shell waits for a command after its prompt
    job_stopped,  // the job's process is stopped (after bg: stopped again), whatever
                  // the shell's own record says
    kill_job,     // kill %1, then waits until the job's process has exited with
                  // status `text`: a zombie's status, or the shell's notice once it
                  // has reaped it
};

struct Step {
    Do what;
    std::string text;
};

struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << scenario.name;
}

// The shell waits for a command: the cursor stands right after its prompt.
bool shell_waits(TmuxSession& pane) {
    const std::vector<std::string> rows = pane.screen_rows();
    const TmuxSession::Cursor cursor = pane.cursor();
    return cursor.y < static_cast<int>(rows.size()) && rows[cursor.y].ends_with("shell$");
}

// The process id of the shell's one job, as `jobs -p` tells it; 0 when it does not.
pid_t job_pid(TmuxSession& pane) {
    pane.type_line(R"(echo "job-$(jobs -p)-")");
    const std::regex told("job-([0-9]+)-");
    pid_t pid = 0;
    poll_until(
        [&] {
            const std::string text = pane.capture_text();
            for (auto match = std::sregex_iterator(text.begin(), text.end(), told);
                 match != std::sregex_iterator(); ++match)
                pid = static_cast<pid_t>(std::stol((*match)[1]));
            return pid != 0;
        },
        10s);
    return pid;
}

// The job's process has exited with `status`. bash may be slow to reap a job
// that was stopped: its zombie tells the status meanwhile.
bool exited_with(TmuxSession& pane, pid_t pid, const std::string& status) {
    const char state = testing_support::process_state(pid);
    if (state == 'Z') {
        const std::string stat =
            testing_support::read_file("/proc/" + std::to_string(pid) + "/stat");
        const int wait_status = std::atoi(stat.substr(stat.rfind(' ') + 1).c_str());
        return WIFEXITED(wait_status) && std::to_string(WEXITSTATUS(wait_status)) == status;
    }
    if (state != 0)
        return false;
    pane.type_line("jobs");
    return pane.wait_for_text("Exit " + status, 500ms);
}

// The job's process last looked at, for a failure's message.
pid_t last_job_pid = 0;

std::string process_report(pid_t pid) {
    const std::string folder = "/proc/" + std::to_string(pid);
    const char state = testing_support::process_state(pid);
    return "job " + std::to_string(pid) + " state " +
           (state != 0 ? std::string(1, state) : "gone") + " in " +
           testing_support::read_file(folder + "/wchan") + "\n" +
           testing_support::read_file(folder + "/status");
}

// Does one step; false (with the pane in the failure) when it does not come about.
bool take(TmuxSession& pane, const Step& step) {
    switch (step.what) {
        case Do::line:
            pane.type_line(step.text);
            return true;
        case Do::text:
            pane.send_text(step.text);
            return true;
        case Do::key:
            pane.send_key(step.text);
            return true;
        case Do::see:
            return pane.wait_for_text(step.text);
        case Do::shell:
            return poll_until([&] { return shell_waits(pane); }, 10s);
        case Do::job_stopped: {
            const pid_t pid = job_pid(pane);
            last_job_pid = pid;
            return pid > 0 &&
                   poll_until([&] { return testing_support::process_state(pid) == 'T'; }, 10s);
        }
        case Do::kill_job: {
            const pid_t pid = job_pid(pane);
            last_job_pid = pid;
            pane.type_line("kill %1");
            return pid > 0 && poll_until([&] { return exited_with(pane, pid, step.text); }, 10s);
        }
    }
    return false;
}

void run_steps(TmuxSession& pane, const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (!take(pane, steps[i])) {
            ADD_FAILURE() << "step " << i + 1 << " (" << steps[i].text << ") did not come about:\n"
                          << pane.capture_text()
                          << (last_job_pid > 0 ? process_report(last_job_pid) : "");
            return;
        }
    }
}

// The first answer half typed, the program waiting for the rest.
std::vector<Step> started_with(const std::string& command) {
    return {{Do::line, command}, {Do::see, first_prompt}, {Do::text, "22"}, {Do::see, "=? 22"}};
}

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The dialogue goes on in the foreground: the rest of the answer is taken.
const std::vector<Step> answer_taken = {{Do::line, "0"}, {Do::see, second_prompt}};

std::vector<Step> ends_with_status(int status) {
    return {{Do::shell, ""},
            {Do::line, R"(echo "status-$?")"},
            {Do::see, "status-" + std::to_string(status)}};
}

const std::vector<Step> stop_key_then_status_0 =
    std::vector<Step>{{Do::key, "C-c"}} + ends_with_status(0);

class JobControl : public testing::TestWithParam<Scenario> {};

TEST_P(JobControl, TheShellAndTheProgramShareTheTerminal) {
    SKIP_WITHOUT_TMUX();
    TmuxSession pane({"env", "PS1=" + shell_prompt, "HISTFILE=", "bash", "--norc", "--noprofile",
                      "-i", "-s", "--", ecore_design});
    ASSERT_TRUE(pane.wait_for_text(shell_prompt));
    run_steps(pane, GetParam().steps);
    pane.type_line("exit");
    pane.type_line("exit");  // once more, should a stopped job have held the first back
    EXPECT_TRUE(pane.wait_for_exit().has_value());
}

const Scenario job_scenarios[] = {
    // bg lets it run on while the shell has the terminal: it waits, stopped for
    // the terminal, until fg gives it back.
    {"CtrlZBgFg", started_with(R"("$1")") +
                      std::vector<Step>{{Do::key, "C-z"},
                                        {Do::shell, ""},
                                        {Do::line, "bg"},
                                        {Do::job_stopped, ""},
                                        {Do::line, "fg"}} +
                      answer_taken + stop_key_then_status_0},
    {"StartedInTheBackgroundThenFg", std::vector<Step>{{Do::line, R"("$1" &)"},
                                                       {Do::job_stopped, ""},
                                                       {Do::line, "fg"},
                                                       {Do::see, first_prompt},
                                                       {Do::text, "22"},
                                                       {Do::see, "=? 22"}} +
                                         answer_taken + stop_key_then_status_0},
    // kill %1 sends SIGTERM and SIGCONT: the ending comes first, without taking
    // the terminal from the shell (bash tells of it as the job's exit status).
    {"CtrlZThenKill",
     started_with(R"("$1")") +
         std::vector<Step>{{Do::key, "C-z"}, {Do::shell, ""}, {Do::kill_job, "143"}}},
    {"StoppedForTheTerminalThenKill",
     started_with(R"("$1")") + std::vector<Step>{{Do::key, "C-z"},
                                                 {Do::shell, ""},
                                                 {Do::line, "bg"},
                                                 {Do::job_stopped, ""},
                                                 {Do::kill_job, "143"}}},
    // No controlling terminal: Ctrl+C reaches the program as a key, and the
    // shell gets its terminal back.
    {"SetsidThenCtrlC", started_with(R"(setsid -w "$1")") + stop_key_then_status_0},
};

INSTANTIATE_TEST_SUITE_P(Robustness, JobControl, testing::ValuesIn(job_scenarios),
                         [](const testing::TestParamInfo<Scenario>& info) {
                             return std::string(info.param.name);
                         });

// ---- Inherited process state -------------------------------------------------

enum class Then {
    ctrl_c,           // Ctrl+C
    sigterm,          // SIGTERM from another process
    shrink_then_term  // the window made too small (the notice shows), then SIGTERM
};

struct Inherited {
    const char* name;
    std::vector<std::string> options;  // of exec_with
    Then then;
    int status;
};

void PrintTo(const Inherited& inherited, std::ostream* out) {
    *out << inherited.name;
}

pid_t program_pid(const TemporaryDirectory& records) {
    std::string pid;
    poll_until([&] { return !(pid = records.read("pid")).empty(); }, 10s);
    return static_cast<pid_t>(std::atol(pid.c_str()));
}

class InheritedState : public testing::TestWithParam<Inherited> {};

// Whatever the parent blocked or ignored, Ctrl+C stops the program, a smaller
// window shows the notice and SIGTERM ends it.
TEST_P(InheritedState, TheProgramStillAnswersItsKeysAndSignals) {
    SKIP_WITHOUT_TMUX();
    const Inherited& c = GetParam();
    TemporaryDirectory records;
    std::vector<std::string> command = {EXEC_WITH_PROGRAM, "--pid-file=" + records.path() + "/pid"};
    command.insert(command.end(), c.options.begin(), c.options.end());
    command.insert(command.end(), {"--", ecore_design});
    TmuxSession pane(command);
    ASSERT_TRUE(pane.wait_for_text(first_prompt)) << pane.capture_text();
    pane.send_text("22");
    ASSERT_TRUE(pane.wait_for_text("=? 22")) << pane.capture_text();
    const pid_t pid = program_pid(records);
    ASSERT_GT(pid, 0);
    switch (c.then) {
        case Then::ctrl_c:
            pane.send_key("C-c");
            break;
        case Then::shrink_then_term:
            ASSERT_TRUE(pane.resize(60, 20));
            EXPECT_TRUE(pane.wait_for_text("Окно 60×20")) << pane.capture_text();
            [[fallthrough]];
        case Then::sigterm:
            ASSERT_EQ(kill(pid, SIGTERM), 0);
            break;
    }
    EXPECT_EQ(pane.wait_for_exit(), c.status) << pane.capture_text();
}

// clang-format off
const Inherited inherited_cases[] = {
    {"SigintIgnored",                  {"--ignore=INT"},                    Then::ctrl_c,           0},
    {"SigintAndSigtstpIgnored",        {"--ignore=INT,TSTP,QUIT"},          Then::ctrl_c,           0},
    {"SigtermAndSigwinchBlocked",      {"--block=TERM,WINCH"},              Then::shrink_then_term, 128 + SIGTERM},
    {"EverySignalBlocked",             {"--block=ALL"},                     Then::ctrl_c,           0},
    {"EverySignalBlockedThenSigterm",  {"--block=ALL"},                     Then::shrink_then_term, 128 + SIGTERM},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Robustness, InheritedState, testing::ValuesIn(inherited_cases),
                         [](const testing::TestParamInfo<Inherited>& info) {
                             return std::string(info.param.name);
                         });

// ---- A small stack ---------------------------------------------------------

// A stack limit too small for the program is raised where the hard limit allows;
// where it does not, the program says so and ends with status 1 before it
// touches the terminal.
TEST(SmallStack, RunsOrSaysWhy) {
    SKIP_WITHOUT_TMUX();
    // Refused before the terminal is looked at: standard output need be none.
    const testing_support::ChildResult refused = testing_support::run_child(
        {{EXEC_WITH_PROGRAM, "--stack-limit=64", "--", ecore_design}, std::nullopt, -1, 20s});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.standard_error.starts_with("ecore_design: ")) << refused.standard_error;
    EXPECT_NE(refused.standard_error.find("(ulimit -s)\n"), std::string::npos)
        << refused.standard_error;
    {
        TmuxSession pane({EXEC_WITH_PROGRAM, "--stack-limit=64:unlimited", "--", ecore_design});
        EXPECT_TRUE(pane.wait_for_text(first_prompt)) << pane.capture_text();
        pane.send_key("C-c");
        EXPECT_EQ(pane.wait_for_exit(), 0) << pane.capture_text();
    }
}

}  // namespace
