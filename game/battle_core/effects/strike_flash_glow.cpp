// The strike-flash and glow effect processes. A strike flash marks every
// frame of special action 1's strike window: a sound and a flash process with
// two effects at the striking hand's attachment point. The glow marks the
// charge of special action 5: two effects at the midpoint of two body parts,
// which the process follows for as long as the fighter's charge bits are set
// and its effects last.
#include "battle_core/effects/effect_owner.h"
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::battle_core {

namespace strike_flash_glow_detail {

using namespace effect_owner;

// Strike-flash work area beyond the owner's common fields.
inline constexpr uint32_t kCleared = 0x78;    // u8 x4 (the glow: u8 x5)
inline constexpr uint32_t kHeavy = 0x7C;      // u8: 1 when the last damage reaches an eighth of the gauge
inline constexpr uint32_t kGroundY = 0x80;    // f32: y of the fighter's model position
inline constexpr uint32_t kFlashSound = 314;  // played on every flash
inline constexpr uint32_t kHandPoint = 28, kMirroredHandPoint = 29;
inline constexpr double kFlashDrop = 10.0;
inline constexpr uint32_t kHeavyDivisor = 8;
// The body parts whose midpoint the glow follows.
inline constexpr uint32_t kGlowPartA = 9, kGlowPartB = 12;
inline constexpr uint32_t kChargeBits = combatant::kFlagSpecialStanceMask;  // bits 3-4
inline constexpr uint32_t kChargeOver = 0x8000;                             // bit 15 of the ended count

// effect_spawn with both colour sets, three scale words and a parameter.
struct Spawn {
    uint8_t type;
    Colours colours, further;
    uint8_t count;
    uint16_t life;
    uint32_t sx, sy, sz;  // f32 bits
    float param;
    uint8_t last;
};

inline void spawn(uint8_t* rdram, MipsContext* ctx, uint32_t owner, const Point& at, const Spawn& s) {
    GuestCall c(rdram, ctx);
    c.a(0, owner).a(1, s.type).a(2, at.x).a(3, at.y).stack(4, at.z);
    for (unsigned i = 0; i < 8; i++) c.stack(5 + i, s.colours[i]);
    for (unsigned i = 0; i < 8; i++) c.stack(13 + i, s.further[i]);
    c.stack(21, s.count).stack(22, s.life).stack(23, s.sx).stack(24, s.sy).stack(25, s.sz);
    c.stackf(26, s.param).stack(27, s.last);
    c.call(sym::common::effect_spawn);
}

// effect_spawn_at_ext: colour bytes 1-4 and 5-8 become the effect's two
// colours, each kept as it is.
inline void spawn_ext(uint8_t* rdram, MipsContext* ctx, uint32_t owner, const Point& at, const ShortSpawn& s) {
    GuestCall c(rdram, ctx);
    c.a(0, owner).a(1, s.type).a(2, at.x).a(3, at.y).stack(4, at.z);
    for (unsigned i = 0; i < 8; i++) c.stack(5 + i, s.colours[i]);
    c.stack(13, s.count).stack(14, s.life).stack(15, s.scale).stack(16, s.last);
    c.call(sym::common::effect_spawn_at_ext);
}

inline uint32_t flash_scale(const Guest& g, unsigned i) { return g.u32(sym::battle_core::strike_flash_scales + 4 * i); }
inline uint32_t glow_scale(const Guest& g, unsigned i) { return g.u32(sym::battle_core::glow_effect_scales + 4 * i); }

// The glow's midpoint of the parent's two body parts, by the listed objects
// of the shared array; the array holds the glow's own objects afterwards.
inline Point parent_midpoint(uint8_t* rdram, MipsContext* ctx, uint32_t self) {
    const Guest g(rdram, ctx);
    const uint32_t parent = g.u32(self + records::kProcParent);
    call(rdram, ctx, sym::process_list_objects, parent);
    GuestFrame out(ctx, 12);
    call(rdram, ctx, sym::battle_core::model_point_pair_midpoint, out.addr(), parent, sym::process_object_list);
    call(rdram, ctx, sym::process_list_objects, self);
    return {g.u32(out.addr()), g.u32(out.addr() + 4), g.u32(out.addr() + 8)};
}

inline void store(const Guest& g, uint32_t self, const Point& q) {
    g.w32(self + kPosition, q.x);
    g.w32(self + kPosition + 4, q.y);
    g.w32(self + kPosition + 8, q.z);
}

}  // namespace strike_flash_glow_detail

// (fighter, list): the flash sound and a strike-flash process at the hand's
// attachment point (the other hand in the mirrored stance), 10.0 lower.
// v0 = the process, or 0.
void strike_flash_spawn(uint8_t* rdram, MipsContext* ctx) {
    using namespace strike_flash_glow_detail;
    const Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t list = g.a1();
    const uint32_t record = records::own_record(g, fighter);
    call(rdram, ctx, sym::sound_play, kFlashSound);
    const uint32_t point = combatant::mirrored(g, record) ? kMirroredHandPoint : kHandPoint;
    GuestFrame q(ctx, 12);
    call(rdram, ctx, sym::model_get_point_position, q.addr(), list, records::model_of(g, fighter), point);
    const uint32_t p = call(rdram, ctx, sym::process_create_child, fighter, sym::battle_core::strike_flash_descriptor);
    if (p == 0) {
        g.ret(0);
        return;
    }
    g.w32(p + kPosition, g.u32(q.addr()));
    g.wf32(p + kPosition + 4, static_cast<float>(static_cast<double>(g.f32(q.addr() + 4)) - kFlashDrop));
    g.w32(p + kPosition + 8, g.u32(q.addr() + 8));
    for (uint32_t i = 0; i < 4; i++) g.w8(p + kCleared + i, 0);
    const int32_t eighth = g.s16(record + combatant::kHpMax) / static_cast<int32_t>(kHeavyDivisor);
    g.w8(p + kHeavy, static_cast<int32_t>(g.u16(record + combatant::kLastItemDamage)) >= eighth ? 1 : 0);
    g.w32(p + kGroundY, g.u32(g.u32(g.u32(list) + records::kObjectModel) + records::kRootY));
    g.ret(p);
}

// Main handler of the strike flash: its two effects in the first frame.
void strike_flash_burst(uint8_t* rdram, MipsContext* ctx) {
    using namespace strike_flash_glow_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const Point at = position(g, self);
    spawn(rdram, ctx, self, at,
          {44,
           {0xFF, 0xFF, 0xFF, 0x80, 0xFF, 0xFF, 0xFF, 0x80},
           {0x00, 0xFF, 0x80, 0x00, 0x00, 0xFF, 0x80, 0x00},
           1,
           10,
           flash_scale(g, 0),
           flash_scale(g, 1),
           flash_scale(g, 2),
           0.0f,
           5});
    const Point ground = {at.x, g.u32(self + kGroundY), at.z};
    spawn_ext(rdram, ctx, self, ground,
              {46, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x80, 0x20}, 1, 12, flash_scale(g, 3), 1});
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::effect_owner_wait);
}

// (out, fighter, list): the midpoint of the fighter's two glow parts.
void model_point_pair_midpoint(uint8_t* rdram, MipsContext* ctx) {
    using namespace strike_flash_glow_detail;
    const Guest g(rdram, ctx);
    const uint32_t out = g.a0();
    const uint32_t fighter = g.a1();
    const uint32_t list = g.a2();
    const uint32_t model = records::model_of(g, fighter);
    GuestFrame points(ctx, 24);
    const uint32_t a = points.addr(), b = points.addr(12);
    call(rdram, ctx, sym::model_get_point_position, a, list, model, kGlowPartA);
    call(rdram, ctx, sym::model_get_point_position, b, list, model, kGlowPartB);
    for (uint32_t i = 0; i < 12; i += 4) {
        g.wf32(out + i, static_cast<float>((static_cast<double>(g.f32(a + i)) + g.f32(b + i)) / 2.0));
    }
}

// (fighter, list): a glow process at the midpoint of the fighter's glow
// parts. v0 = the process, or 0.
void glow_effect_spawn(uint8_t* rdram, MipsContext* ctx) {
    using namespace strike_flash_glow_detail;
    const Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t list = g.a1();
    GuestFrame q(ctx, 12);
    call(rdram, ctx, sym::battle_core::model_point_pair_midpoint, q.addr(), fighter, list);
    const uint32_t p = call(rdram, ctx, sym::process_create_child, fighter, sym::battle_core::glow_effect_descriptor);
    if (p != 0) {
        g.w16(p + kEnded, 0);
        g.w16(p + kSpawned, 0);
        store(g, p, {g.u32(q.addr()), g.u32(q.addr() + 4), g.u32(q.addr() + 8)});
        for (uint32_t i = 0; i < 5; i++) g.w8(p + kCleared + i, 0);
    }
    g.ret(p);
}

// Main handler of the glow: its two effects at the parent's midpoint.
void glow_effect_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace strike_flash_glow_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const Point q = parent_midpoint(rdram, ctx, self);
    store(g, self, q);
    const uint32_t j1 = glow_scale(g, 0), j2 = glow_scale(g, 1);
    spawn(rdram, ctx, self, q,
          {50,
           {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0x00, 0x80},
           {0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x80},
           2,
           24,
           j1,
           j1,
           j1,
           0.0f,
           4});
    spawn(rdram, ctx, self, q,
          {49,
           {0xFF, 0x00, 0xFF, 0x40, 0xFF, 0xFF, 0x00, 0x80},
           {0x00, 0xFF, 0xFF, 0xC0, 0xFF, 0x00, 0xFF, 0x40},
           1,
           24,
           j2,
           j2,
           j2,
           0.0f,
           5});
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::glow_effect_follow);
}

// The glow follows the midpoint; once the charge bits have cleared it ends
// when its effects have ended.
void glow_effect_follow(uint8_t* rdram, MipsContext* ctx) {
    using namespace strike_flash_glow_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    store(g, self, parent_midpoint(rdram, ctx, self));
    const uint32_t record = records::own_record(g, g.u32(self + records::kProcParent));
    if ((g.u32(record + combatant::kFlags) & kChargeBits) == 0) {
        g.w16(self + kEnded, g.u16(self + kEnded) | kChargeOver);
    }
    if (g.u16(self + kEnded) >= (g.u16(self + kSpawned) | kChargeOver)) {
        call(rdram, ctx, sym::process_goto, self, sym::battle_core::func_803711C8_132BE98);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(strike_flash_spawn, 0x13C),
    QV_FN(strike_flash_burst, 0x190),
    QV_FN(model_point_pair_midpoint, 0xB4),
    QV_FN(glow_effect_spawn, 0x7C),
    QV_FN(glow_effect_start, 0x1E8),
    QV_FN(glow_effect_follow, 0xDC))
// clang-format on

}  // namespace game::battle_core
