#include "program_entry.h"
#include "toroid_design.h"
#include "web_terminal.h"

int main() {
    console::run_program(console::open_web_terminal(), toroid_design);
}
