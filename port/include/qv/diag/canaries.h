// Canaries (QV_CANARY) and list-node watches: guest-memory ranges compared
// once per VI with a snapshot, the runtime's own queue stores into them
// reported as they happen, and list nodes whose two link words are followed.
// Everything goes to "qv_canary.log" and "qv_nodewatch.log".
#pragma once

#include <cstdint>

namespace qv::diag {

inline constexpr int kMaxCanaries = 4;
inline constexpr int kMaxNodeWatches = 4;

struct CanaryRange {
    uint32_t address = 0;         // as written in QV_CANARY
    uint32_t length = 0;          // bytes
    uint32_t offset = 0;          // address & 0x1FFFFFFF
    uint8_t* snapshot = nullptr;  // taken at the first poll
};

// Parses a QV_CANARY value: tokens split at ",", each "address" or
// "address:length" in hexadecimal; a missing or zero length gives 4. At most
// kMaxCanaries ranges (the first 511 characters); returns how many were stored.
int parse_canary_list(const char* text, CanaryRange* out);

// Stores the ranges of QV_CANARY (set and not empty).
void arm_canaries();
// The ranges stored now.
int canary_count();
const CanaryRange& canary(int index);

// A word the runtime stores on a queue's behalf: 1 when [guest, guest+4)
// touches a canary or the armed window (then a "[WW]" record is written), else 0.
int report_canary_write(uint32_t guest, uint32_t value, const char* tag, void* caller);

// The per-VI check: list-node watches, then canary snapshots and comparisons
// (once per VI count). The VI Thread calls it while a game runs.
void poll_memory_watches();
// The same check at a given VI count.
void poll_memory_watches_at(uint64_t vi);

// Follows a list node's "next" (node + 0) and "q" (node + 4) words.
void watch_list_node(uint32_t node);

// Forgets the canaries, the node watches and their logs (tests only).
void reset_canaries_for_tests();

}  // namespace qv::diag
