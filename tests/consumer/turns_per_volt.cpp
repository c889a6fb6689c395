// Another project's program on the console: the turns per volt of a core.
#include <console/console.h>
#include <console/posix_terminal.h>
#include <console/program_entry.h>

namespace {

void turns_per_volt() {
    using namespace console;
    Single core_section;
    Single turns;
    core_section = input_number("Core section, cm2");
    check_arithmetic();
    turns = Extended(50) / core_section;
    check_arithmetic();
    print_text("Turns per volt:");
    print_number(turns);
    print_newline();
    end_program();
}

}  // namespace

int main() {
    console::run_program(console::open_posix_terminal(), turns_per_volt);
}
