// What the enemy modules of game files 82 to 85 read of the other fighter
// beyond the template: the opening it shows at close range, and the index of
// the state its body process is running in the battle's per-kind handler lists.
#pragma once

#include "enemy_modules/file_70/stick_gesture.h"
#include "enemy_modules/template/module_template.h"

namespace game::enemy_modules::opponent_reads {

inline constexpr uint32_t kOpeningTime = 0x312;  // s16 of the other record
inline constexpr int32_t kOpeningCount = 11;
inline constexpr uint32_t kBodyProcess = 0x5C;  // word of a fighter process
inline constexpr uint32_t kMainHandler = 0x1C;  // word of a process

// The other fighter's opening: bits 19-20 set while its counter at +0x312 is
// 11 or more, or its class is 2.
inline bool opening(const Guest& g, uint32_t other) {
    return (gesture::hb_bits(g, other) && g.s16(other + kOpeningTime) >= kOpeningCount) ||
           record_class(g, other) == kClassAttacking;
}

// The other fighter's process: side B's when the module plays side A.
inline uint32_t other_fighter(const Guest& g, const Side& s) {
    return g.u32(s.a ? rec::kOpponentFighterPtr : rec::kLivePtr);
}

// Index (0-37, 255 for none) of the handler the other fighter's body process runs.
inline uint32_t opponent_state_index(uint8_t* rdram, MipsContext* ctx, const Side& s) {
    Guest g(rdram, ctx);
    const uint32_t body = g.u32(other_fighter(g, s) + kBodyProcess);
    return call(rdram, ctx, sym::battle::battle_kind_list_find, g.u32(body + kMainHandler));
}

// Clears the two-bit state of the own record's byte +0x32.
inline void clear_state_bits(const Guest& g, uint32_t own) { g.w8(own + kStateByte, g.u8(own + kStateByte) & ~3u); }

}  // namespace game::enemy_modules::opponent_reads
