// STUB: to be replaced by the real terminal.
#include "posix_terminal.h"

#include <cstdlib>

namespace console {

void run_on_real_terminal(void (*program)()) {
    program();
    std::exit(0);
}

}  // namespace console
