#include "ecore_from_iron.h"
#include "web_terminal.h"

int main() {
    console::run_in_page(ecore_from_iron);
}
