#include "about.h"
#include "command_line.h"
#include "real_terminal.h"
#include "toroid_design.h"

int main(int argc, char** argv) {
    console::handle_command_line(argc, argv, toroid_design_about);
    console::run_on_real_terminal(toroid_design);
}
