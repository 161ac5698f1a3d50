// Byte blocks of the save code: copies, clearing and the byte-sum checksum of
// save slots and pak headers. Guest memory is addressed byte by byte, so the
// blocks need no alignment.
#pragma once

#include <cstdint>

#include "game/kit.h"

namespace game::main::save_bytes {

// One save slot, as it lies in the pak note.
inline constexpr uint32_t kSlotSize = 0xD00;
// The pak status of a header identifier or a checksum that does not match.
inline constexpr uint32_t kMismatch = 14;

inline void copy(const Guest& g, uint32_t to, uint32_t from, uint32_t n) {
    for (uint32_t i = 0; i < n; i++) g.w8(to + i, g.u8(from + i));
}

inline void zero(const Guest& g, uint32_t to, uint32_t n) {
    for (uint32_t i = 0; i < n; i++) g.w8(to + i, 0);
}

// The low 8 bits of the plain sum of n bytes.
inline uint8_t sum(const Guest& g, uint32_t from, uint32_t n) {
    uint32_t s = 0;
    for (uint32_t i = 0; i < n; i++) s += g.u8(from + i);
    return static_cast<uint8_t>(s);
}

// A big-endian u16 at any address, a byte at a time.
inline uint16_t get16(const Guest& g, uint32_t a) { return static_cast<uint16_t>(g.u8(a) << 8 | g.u8(a + 1)); }
inline void put16(const Guest& g, uint32_t a, uint32_t v) {
    g.w8(a, v >> 8);
    g.w8(a + 1, v);
}

}  // namespace game::main::save_bytes
