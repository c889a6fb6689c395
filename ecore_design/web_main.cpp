#include "ecore_design.h"
#include "program_entry.h"
#include "web_terminal.h"

int main() {
    console::run_program(console::open_web_terminal(), ecore_design);
}
