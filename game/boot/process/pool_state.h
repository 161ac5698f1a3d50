// Host-side bookkeeping of the process pool that the guest records do not
// carry. The run loop has to pass over records that a handler freed while the
// walk still holds them, and a freed record keeps its links (game code may read
// them after a destroy), so which records are on the free list is kept here.
// The process list's overflow is reported once per process, which needs a
// note of the processes already reported. Only the game's main guest thread
// uses the process system, so there is no lock.
#pragma once

#include <cstdint>

namespace game::boot::pool_state {

// A new pool of count records of size bytes from block: every record is free,
// and every record of the old pool is forgotten.
void pool_rebuilt(uint32_t block, uint32_t count, uint32_t size);
// A record put on the free list or taken from it.
void record_freed(uint32_t process);
void record_taken(uint32_t process);
// Whether a record is on the free list. Records that no pool built (a tree
// laid out by hand) count as live.
bool record_is_free(uint32_t process);

// True the first time that this process's object list overflows, until the
// record is freed.
bool first_list_overflow(uint32_t process);

}  // namespace game::boot::pool_state
