#include "about.h"
#include "command_line.h"
#include "ecore_design.h"
#include "posix_terminal.h"
#include "program_entry.h"

int main(int argc, char** argv) {
    console::handle_command_line(argc, argv, ecore_design_about);
    console::run_program(console::open_posix_terminal(), ecore_design);
}
