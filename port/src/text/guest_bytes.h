// Host copies of guest memory ranges for the text module: the bytes in the
// order the game sees them (byte i at address + i), KSEG0 addresses inside
// the console's RDRAM only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dirura/memory.h"

namespace qv::text_detail {

inline bool guest_range_ok(uint32_t address, size_t n) { return dirura::in_rdram(address, n); }

// Copies n guest bytes from address into out; false, and nothing copied, when
// the range is not guest RAM.
inline bool read_guest_bytes(const uint8_t* rdram, uint32_t address, uint8_t* out, size_t n) {
    if (!guest_range_ok(address, n)) return false;
    dirura::copy_from_guest(rdram, address, out, n);
    return true;
}

}  // namespace qv::text_detail
