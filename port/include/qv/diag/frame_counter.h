#pragma once
#include <atomic>
#include <cstdint>

namespace qv::diag {
// Frames run by the game's main loop (counted by its address wrapper).
extern std::atomic<uint64_t> frame_counter;
}  // namespace qv::diag
