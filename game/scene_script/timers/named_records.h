// The engine's tables of records named by two words (a class and a key, or a
// channel and an entry): the named scene timers, the frame timers, the wait
// list and the arrivals. A free record holds 0xFFFFFFFF in both name words.
#pragma once

#include <cstdint>

#include "game/kit.h"

namespace game::scene_script::named_records {

inline constexpr uint32_t kFreeName = 0xFFFFFFFF;
inline constexpr uint32_t kFirst = 0x00, kSecond = 0x04;  // the two name words

// `count` records of `size` bytes from `base`.
struct Table {
    uint32_t base, count, size;
    constexpr uint32_t record(uint32_t i) const { return base + size * i; }
};

inline bool named(const Guest& g, uint32_t rec, uint32_t first, uint32_t second) {
    return g.u32(rec + kFirst) == first && g.u32(rec + kSecond) == second;
}

// Neither name word is free.
inline bool in_use(const Guest& g, uint32_t rec) {
    return g.u32(rec + kFirst) != kFreeName && g.u32(rec + kSecond) != kFreeName;
}

// The first record named (first, second), or 0 when no record holds the name.
inline uint32_t find(const Guest& g, const Table& t, uint32_t first, uint32_t second) {
    for (uint32_t i = 0; i < t.count; i++) {
        if (named(g, t.record(i), first, second)) return t.record(i);
    }
    return 0;
}

// Frees the record's name (the words after it are the caller's).
inline void free_name(const Guest& g, uint32_t rec) {
    g.w32(rec + kFirst, kFreeName);
    g.w32(rec + kSecond, kFreeName);
}

}  // namespace game::scene_script::named_records
