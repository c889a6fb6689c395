#include "toroid_design.h"
#include "web_terminal.h"

int main() {
    console::run_in_page(toroid_design);
}
