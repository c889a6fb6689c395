#include <console/program_entry.h>

#include "runtime/console_object.h"

namespace console {

void run_program(Platform& platform, void (*program)()) {
    // Never destroyed: the process ends with the platform's exit while the tone
    // thread may still refer to it.
    static Console* const console = new Console(platform);
    console->run(program);
}

}  // namespace console
