#include "ecore_from_iron.h"
#include "program_entry.h"
#include "web_terminal.h"

int main() {
    console::run_program(console::open_web_terminal(), ecore_from_iron);
}
