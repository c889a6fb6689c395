// The numeric model's pending fault, for the console's own code.
#pragma once

#include "console.h"

namespace console {

// Records an arithmetic fault unless one is already pending.
void record_fault(ErrorCode code);

// The fault recorded since the last check; `none` if there is none.
ErrorCode pending_fault();

// Forgets a pending fault (a new start, or a test between its cases).
void clear_pending_fault();

}  // namespace console
