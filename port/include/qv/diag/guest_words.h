// Guest memory as the diagnostics read it: straight from the block, without
// address translation, so that a read inside the armed watch window reports
// nothing (the watch log reads memory while it writes a record).
#pragma once

#include <cstdint>
#include <cstring>

namespace qv::diag {

// The word at a guest-memory offset (below 1 GiB).
inline uint32_t guest_word_at_offset(const uint8_t* rdram, uint32_t offset) {
    uint32_t v;
    std::memcpy(&v, rdram + (offset & 0x1FFFFFFFu), 4);
    return v;
}
// The word, halfword and byte at a guest address (its low 29 bits).
inline uint32_t guest_word(const uint8_t* rdram, uint32_t address) { return guest_word_at_offset(rdram, address); }
inline uint16_t guest_half(const uint8_t* rdram, uint32_t address) {
    uint16_t v;
    std::memcpy(&v, rdram + ((address & 0x1FFFFFFFu) ^ 2), 2);
    return v;
}
inline uint8_t guest_byte(const uint8_t* rdram, uint32_t address) { return rdram[(address & 0x1FFFFFFFu) ^ 3]; }

}  // namespace qv::diag
