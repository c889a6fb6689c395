#include <console/program_entry.h>
#include <console/web_terminal.h>
#include "ecore_from_iron.h"

int main() {
    console::run_program(console::open_web_terminal(), ecore_from_iron);
}
