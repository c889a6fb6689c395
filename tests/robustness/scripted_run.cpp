#include "scripted_run.h"

#include <cstdlib>
#include <stdexcept>

#include "harness/poll_until.h"

namespace robustness {

namespace {

using testing_support::poll_until;

// $1 the directory for the records, $2 the program, $3 the kind of input, $4 a
// setting of the user's made first (or nothing): after the program the script
// shows where the tab stops are (a line of "<", a tab, ">"), then takes sane
// modes to read its Enter whatever the setting left. The
// traps keep the script alive through a Ctrl+C meant for the program (exec gives
// the program the default action back); no core file is left by a fatal signal.
// The inner shell records its own pid and then becomes the program.
const char* const script = R"(trap : INT
ulimit -c 0
dir=$1
program=$2
run() { sh -c 'echo $$ > "$0/pid"; exec "$1"' "$dir" "$program"; }
[ -n "$4" ] && sh -c "$4"
stty -a > "$dir/before"
case $3 in
  terminal) run ;;
  null) run < /dev/null ;;
  pipe) printf '220\r' | run ;;
  nothreads) (ulimit -v 65536; ulimit -s 262144; run) ;;
esac
echo $? > "$dir/status"
stty -a > "$dir/after"
if [ -n "$4" ]; then stty sane; printf '<\t>\n'; fi
echo script-finished
read answer
)";

const char* input_name(Input input) {
    switch (input) {
        case Input::terminal:
            return "terminal";
        case Input::null_device:
            return "null";
        case Input::closing_pipe:
            return "pipe";
        case Input::no_threads:
            return "nothreads";
    }
    return "terminal";
}

// A record is complete once its line end is written.
bool complete(const std::string& record) {
    return !record.empty() && record.back() == '\n';
}

}  // namespace

ScriptedRun::ScriptedRun(const std::string& program, Input input, const std::string& setting) {
    if (directory_.path().empty())
        throw std::runtime_error("cannot create a temporary directory");
    pane_.emplace(std::vector<std::string>{"sh", "-c", script, "sh", directory_.path(), program,
                                           input_name(input), setting});
}

pid_t ScriptedRun::program_pid(std::chrono::milliseconds timeout) {
    std::string record;
    if (!poll_until([&] { return complete(record = read_file("pid")); }, timeout))
        return 0;
    return static_cast<pid_t>(std::atol(record.c_str()));
}

bool ScriptedRun::wait_until_program_ended(std::chrono::milliseconds timeout) {
    return pane_->wait_for_text(script_finished, timeout);
}

std::optional<int> ScriptedRun::program_status() {
    const std::string record = read_file("status");
    if (!complete(record))
        return std::nullopt;
    return std::atoi(record.c_str());
}

std::string ScriptedRun::modes_before() {
    return read_file("before");
}

std::string ScriptedRun::modes_after() {
    return read_file("after");
}

void ScriptedRun::finish_script() {
    pane_->send_key("Enter");
    pane_->wait_for_exit();
}

std::string ScriptedRun::read_file(const std::string& name) const {
    return directory_.read(name);
}

}  // namespace robustness
