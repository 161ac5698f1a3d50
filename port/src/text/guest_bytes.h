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
    const uint8_t* base = rdram + (address - dirura::kRdramBase);
    size_t i = 0;
    if (address % 4 == 0) {
        // Whole words hold their bytes reversed.
        for (; i + 4 <= n; i += 4) {
            out[i] = base[i + 3];
            out[i + 1] = base[i + 2];
            out[i + 2] = base[i + 1];
            out[i + 3] = base[i];
        }
    }
    for (; i < n; i++) {
        const uint32_t offset = address - dirura::kRdramBase + static_cast<uint32_t>(i);
        out[i] = rdram[offset ^ 3];
    }
    return true;
}

}  // namespace qv::text_detail
