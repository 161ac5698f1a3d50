// The hit-effect process: created under a fighter at the point of impact, it
// waits, spawns a burst of up to five effects whose types and colours follow
// the hit's level and whether the fighter is down, waits again, spawns up to
// three rings and ends once every effect it spawned has ended.
#include "battle_core/effects/effect_owner.h"
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"

namespace game::battle_core {

namespace hit_effect_detail {

using namespace effect_owner;

// Work area beyond the owner's common fields.
inline constexpr uint32_t kLevel = 0x78;         // u8, 0 to 5
inline constexpr uint32_t kFirstWait = 0x79;     // u8
inline constexpr uint32_t kSecondWait = 0x7A;    // u8, signed compare
inline constexpr uint32_t kCleared7B = 0x7B;     // u8
inline constexpr uint32_t kHitVector = 0x7C;     // 3 x f32, copy of the hit position
inline constexpr uint32_t kOtherContact = 0x88;  // f32, copy of the other record's contact value

inline constexpr uint32_t kNoEffectLevel = 6;
inline constexpr uint32_t kWaitFrames = 5;
inline constexpr uint32_t kRingsSkippedLevel = 5;

// Scale words of the battle core's data.
inline uint32_t burst_scale(const Guest& g, unsigned i) {
    return g.u32(sym::battle_core::hit_effect_burst_scales + 4 * i);
}
inline uint32_t ring_scale(const Guest& g, unsigned i) {
    return g.u32(sym::battle_core::hit_effect_ring_scales + 4 * i);
}

}  // namespace hit_effect_detail

// (fighter, x, y, z, level): creates the hit-effect process under the fighter
// for a level below 6.
void hit_effect_spawn(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_effect_detail;
    const Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t x = g.a1(), y = g.a2(), z = g.a3();
    const uint32_t level = g.arg(4) & 0xFF;
    if (level >= kNoEffectLevel) return;
    const uint32_t p = call(rdram, ctx, sym::process_create_child, fighter, sym::battle_core::hit_effect_descriptor);
    if (p == 0) return;
    const uint32_t record = records::own_record(g, fighter);
    g.w32(p + kRecord, record);
    g.w32(p + kPosition, x);
    g.w32(p + kPosition + 4, y);
    g.w32(p + kPosition + 8, z);
    g.w8(p + kLevel, level);
    g.w8(p + kFirstWait, 0);
    g.w8(p + kSecondWait, 0);
    g.w8(p + kCleared7B, 0);
    for (uint32_t i = 0; i < 3; i++) g.w32(p + kHitVector + 4 * i, g.u32(records::kHitPosition + 4 * i));
    g.w32(p + kOtherContact, g.u32(combatant::other_record(record) + combatant::kContactValue));
}

// Main handler: the first wait (none when the record's hit level is set) and
// the burst.
void hit_effect_burst(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_effect_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const uint32_t record = g.u32(self + kRecord);
    g.w16(self + kEnded, 0);
    g.w16(self + kSpawned, 0);
    if (g.u8(record + combatant::kHitLevel) == 0) {
        const uint8_t n = static_cast<uint8_t>(g.u8(self + kFirstWait) + 1);
        g.w8(self + kFirstWait, n);
        if (n < kWaitFrames) return;
    }
    const uint32_t level = g.u8(self + kLevel);
    uint8_t c1 = 0xFF, c2 = 0xFF, c3 = 0xFF, c4 = 0xFF, c5 = 0xFF;
    if (level == 0) {
        c1 = 0x00, c2 = 0xCF, c3 = 0xCF, c4 = 0xFF, c5 = 0x00;
    } else if (level == 1) {
        c1 = 0xFF, c2 = 0xFF, c3 = 0x00, c4 = 0x00, c5 = 0xFF;
    }
    const uint8_t b = static_cast<uint8_t>(level * 4);
    const Point at = position(g, self);

    if (fighter_down(g, record)) {
        spawn_at(rdram, ctx, self, at,
                 {0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF}, 0x0A, 10, burst_scale(g, 0), 0});
    }
    const bool full_contact = static_cast<double>(g.f32(self + kOtherContact)) == 1.0;
    if (level == 4 || level == 5 || (level >= 1 && level <= 3 && full_contact)) {
        spawn_at(rdram, ctx, self, at,
                 {15, {0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF}, 0x14, 20, burst_scale(g, 1), 1});
    }
    spawn_at(rdram, ctx, self, at, {13, {c1, c2, 0xFF, 0xFF, c5, c3, c4, 0xFF}, 0x01, 24, burst_scale(g, 2), 1});
    if (level >= 2) {
        spawn_at(rdram, ctx, self, at,
                 {17, {0xFF, 0xE0, 0x00, 0xFF, 0xFF, 0xE0, 0x00, 0x00}, b, 30, burst_scale(g, 3), 1});
    }
    if (level >= 3) {
        spawn_at(rdram, ctx, self, at,
                 {16, {0xFF, 0x50, 0x50, 0x80, 0xFF, 0x50, 0x50, 0x00}, 0x01, 30, burst_scale(g, 4), 1});
    }
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::func_80370E90_132BB60);
}

// The second wait and the rings; level 5 skips the rings and ends the wait at once.
void func_80370E90_132BB60(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_effect_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const int8_t waited = g.s8(self + kSecondWait);
    g.w8(self + kSecondWait, static_cast<uint8_t>(waited + 1));
    if (waited < static_cast<int8_t>(kWaitFrames)) return;

    const uint32_t level = g.u8(self + kLevel);
    if (level >= kRingsSkippedLevel) {
        g.w16(self + kEnded, kEndAtOnce);
        call(rdram, ctx, sym::process_goto, self, sym::battle_core::effect_owner_wait);
        return;
    }
    uint8_t r1 = 0xFF, r2 = 0xAA, r3 = 0x00, r4 = 0xC0, r5 = 0xFF, r6 = 0x00;
    if (level == 0) {
        r1 = 0x00, r2 = 0xCF, r3 = 0xFF, r4 = 0x80, r5 = 0x00, r6 = 0xFF;
    } else if (level == 1) {
        r1 = 0xFF, r2 = 0x6F, r3 = 0x00, r4 = 0x80, r5 = 0xFF, r6 = 0x00;
    }
    const Point at = position(g, self);
    spawn_full(rdram, ctx, self, at, {14, {r1, r2, r3, r4, r5, 0x00, r6, r4}, 4, 24, ring_scale(g, 0), 1.5f, 1});
    if (level >= 2) {
        spawn_full(rdram, ctx, self, at,
                   {14, {0xFF, 0x5F, 0x00, 0x80, 0xFF, 0x00, 0x00, 0x80}, 6, 24, ring_scale(g, 1), 3.0f, 1});
    }
    if (level >= 3) {
        spawn_full(rdram, ctx, self, at,
                   {14, {0xE0, 0x00, 0x00, 0x80, 0xFF, 0x00, 0x00, 0x80}, 8, 24, ring_scale(g, 2), 5.0f, 1});
    }
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::effect_owner_wait);
}

// The last state of an effect owner: it ends once its ended count has
// reached its spawned count.
void effect_owner_wait(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    if (static_cast<int32_t>(g.u16(self + effect_owner::kEnded)) <
        static_cast<int32_t>(g.u16(self + effect_owner::kSpawned))) {
        return;
    }
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::func_803711C8_132BE98);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(hit_effect_spawn, 0xE4),
    QV_FN(hit_effect_burst, 0x3DC),
    QV_FN(func_80370E90_132BB60, 0x2FC),
    QV_FN(effect_owner_wait, 0x3C))
// clang-format on

}  // namespace game::battle_core
