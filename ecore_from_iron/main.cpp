#include "ecore_from_iron.h"
#include "real_terminal.h"

int main() {
    console::run_on_real_terminal(ecore_from_iron);
}
