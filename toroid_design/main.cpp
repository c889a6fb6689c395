#include "real_terminal.h"
#include "toroid_design.h"

int main() {
    console::run_on_real_terminal(toroid_design);
}
