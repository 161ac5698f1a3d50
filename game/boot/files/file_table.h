// Reads of the file table and the file extent table shared by the loaders of
// this folder.
#pragma once

#include <cstdint>

#include "files.h"
#include "game/kit.h"

namespace game::boot::file_table {

inline bool valid_id(uint32_t id) { return id != 0 && id <= files_data::kLastFileId; }

inline uint32_t entry(const Guest& g, uint32_t id) { return g.u32(sym::game_file_table + id * 4); }

// Cartridge offset of a file (bit 31 of its entry cleared).
inline uint32_t rom_offset(const Guest& g, uint32_t id) { return entry(g, id) & files_data::kOffsetMask; }

// Size on the cartridge: up to the next entry's offset.
inline uint32_t packed_size(const Guest& g, uint32_t id) { return rom_offset(g, id + 1) - rom_offset(g, id); }

// Size of the file's image in memory; 0 for id 0.
inline uint32_t unpacked_size(const Guest& g, uint32_t id) {
    if (id == 0) return 0;
    const uint32_t rec = sym::file_extent_table + (id - 1) * 8;
    return g.u32(rec + 4) - g.u32(rec);
}

// The segment of a file from file_segment_table: the first record whose id
// limit is greater than the id. False when the terminator comes first.
inline bool segment(const Guest& g, uint32_t id, uint32_t& seg) {
    for (uint32_t rec = sym::file_segment_table;; rec += 4) {
        const uint32_t limit = g.u16(rec);
        if (limit == 0) return false;
        if (limit > id) {
            seg = g.u16(rec + 2);
            return true;
        }
    }
}

// Where a file lies on the cartridge and where its image ends in memory.
struct Placement {
    uint32_t word;        // the file's table entry (bit 31: compressed)
    uint32_t offset;      // cartridge offset
    uint32_t packed;      // size on the cartridge
    uint32_t region_end;  // destination + unpacked size
};
inline Placement placement(const Guest& g, uint32_t id, uint32_t dest) {
    const uint32_t word = entry(g, id);
    return {word, word & files_data::kOffsetMask, packed_size(g, id), dest + unpacked_size(g, id)};
}

// The base that a file's attachment targets are relative to: the load
// address minus the segment number in the top byte. False when the file has
// no segment record.
inline bool attachment_base(const Guest& g, uint32_t id, uint32_t load_address, uint32_t& base) {
    uint32_t seg;
    if (!segment(g, id, seg)) return false;
    base = load_address - (seg << 24);
    return true;
}

// Writes zero bytes over [from, to); nothing when from is at or past to.
inline void clear_tail(const Guest& g, uint32_t from, uint32_t to) {
    for (uint32_t a = from; a < to; a++) g.w8(a, 0);
}

// The OS cache maintenance that follows a load into memory.
inline void flush_loaded(uint8_t* rdram, MipsContext* ctx, uint32_t address, uint32_t size) {
    call(rdram, ctx, sym::data_cache_invalidate, address, size);
    call(rdram, ctx, sym::code_cache_invalidate, address, size);
    call(rdram, ctx, sym::data_cache_write_back, address, size);
}

}  // namespace game::boot::file_table
