// The numeric model's pending fault: the first fault of a statement, kept until
// the check that closes it. It belongs to the arithmetic, not to a terminal, and
// is kept per thread as a processor keeps its status word.
#pragma once

#include <console/numeric.h>

namespace console {

// Records an arithmetic fault unless one is already pending.
void record_fault(ErrorCode code);

// The fault recorded since the last check; `none` if there is none.
ErrorCode pending_fault();

// Forgets a pending fault (a new start, or a test between its cases).
void clear_pending_fault();

}  // namespace console
