// The effect owners of the battle core's hit effects: the hit-effect, impact
// and spark processes. Each is a child of a fighter that keeps the fighter's
// record and a position, waits a few frames, spawns effects through the
// effect system and ends once every effect it spawned has ended.
#pragma once

#include <array>
#include <cstdint>

#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/common.h"

namespace game::battle_core::effect_owner {

// Work area of an effect owner (a process_record).
inline constexpr uint32_t kEnded = records::kOwnerEnded;      // u16: effects ended (0x8000 ends the wait at once)
inline constexpr uint32_t kSpawned = records::kOwnerSpawned;  // u16: effects spawned (raised by effect_spawn)
inline constexpr uint32_t kRecord = 0x68;                     // word: the fighter's combatant record
inline constexpr uint32_t kPosition = 0x6C;                   // 3 x f32
inline constexpr uint32_t kEndAtOnce = 0x8000;

using Colours = std::array<uint8_t, 8>;

struct Point {
    uint32_t x, y, z;  // f32 bits
};

inline Point position(const Guest& g, uint32_t owner) {
    return {g.u32(owner + kPosition), g.u32(owner + kPosition + 4), g.u32(owner + kPosition + 8)};
}

// A fighter is down when its gauge is 0 or below or any of its down bits is set.
inline bool fighter_down(const Guest& g, uint32_t record) {
    return g.s16(record + combatant::kHp) <= 0 || (g.u32(record + combatant::kFlags) & combatant::kFlagDownMask) != 0;
}

// effect_spawn_at: one colour set, one scale word for x, y and z.
struct ShortSpawn {
    uint8_t type;
    Colours colours;
    uint8_t count;
    uint16_t life;
    uint32_t scale;  // f32 bits
    uint8_t last;
};

inline uint32_t spawn_at(uint8_t* rdram, MipsContext* ctx, uint32_t owner, const Point& at, const ShortSpawn& s) {
    GuestCall c(rdram, ctx);
    c.a(0, owner).a(1, s.type).a(2, at.x).a(3, at.y).stack(4, at.z);
    for (unsigned i = 0; i < 8; i++) c.stack(5 + i, s.colours[i]);
    c.stack(13, s.count).stack(14, s.life).stack(15, s.scale).stack(16, s.last);
    return c.call(sym::common::effect_spawn_at).v0();
}

// effect_spawn with the eight further bytes 0 and one scale word for x, y and z.
struct FullSpawn {
    uint8_t type;
    Colours colours;
    uint8_t count;
    uint16_t life;
    uint32_t scale;  // f32 bits, all three slots
    float param;
    uint8_t last;
};

inline uint32_t spawn_full(uint8_t* rdram, MipsContext* ctx, uint32_t owner, const Point& at, const FullSpawn& s) {
    GuestCall c(rdram, ctx);
    c.a(0, owner).a(1, s.type).a(2, at.x).a(3, at.y).stack(4, at.z);
    for (unsigned i = 0; i < 8; i++) c.stack(5 + i, s.colours[i]);
    for (unsigned i = 0; i < 8; i++) c.stack(13 + i, 0);
    c.stack(21, s.count).stack(22, s.life).stack(23, s.scale).stack(24, s.scale).stack(25, s.scale);
    c.stackf(26, s.param).stack(27, s.last);
    return c.call(sym::common::effect_spawn).v0();
}

}  // namespace game::battle_core::effect_owner
