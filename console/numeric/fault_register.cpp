/*
 * Holds one error code per thread, where the first recorded stays until cleared and reading
 * changes nothing.
 */
#include "numeric/fault_register.h"

namespace console {

namespace {

thread_local ErrorCode pending = ErrorCode::none;

}  // namespace

void record_fault(ErrorCode code) {
    if (pending == ErrorCode::none)
        pending = code;
}

ErrorCode pending_fault() {
    return pending;
}

void clear_pending_fault() {
    pending = ErrorCode::none;
}

}  // namespace console
