// Pieces of the thread layer shared with the message queues and the traces.
#pragma once

#include <cstdint>

namespace hostos::detail {

// True when the calling guest thread was destroyed while it waited (its
// context is no longer mapped); false off guest threads.
bool current_thread_destroyed();

// The scheduler log "qv_sched.log" (QV_DIAG only).
void sched_log(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Id of a guest thread from the thread table (-1 without an entry).
int32_t thread_id_of(uint32_t t);

}  // namespace hostos::detail
