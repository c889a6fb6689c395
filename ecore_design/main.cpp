#include "about.h"
#include "command_line.h"
#include "ecore_design.h"
#include "real_terminal.h"

int main(int argc, char** argv) {
    console::handle_command_line(argc, argv, ecore_design_about);
    console::run_on_real_terminal(ecore_design);
}
