#include <console/program_entry.h>
#include <console/web_terminal.h>
#include "ecore_design.h"

int main() {
    console::run_program(console::open_web_terminal(), ecore_design);
}
