#include <console/program_entry.h>
#include <console/web_terminal.h>
#include "toroid_design.h"

int main() {
    console::run_program(console::open_web_terminal(), toroid_design);
}
