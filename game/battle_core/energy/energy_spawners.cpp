// Energy strikes: the level (0..4) of a strike from the striking record's move
// or code, the point beside the struck fighter that a missed strike aims at,
// the energy effect controller made under the striking fighter at a point of
// its model (one point, or the middle of two), and the hit effect director
// made under the struck fighter when a strike connects.
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace energy_spawners_detail {

inline constexpr uint32_t kAnimation = 0x5C;    // word of a fighter process: its model_animation
inline constexpr uint32_t kSideByte = 0x4C;     // u8 of a fighter process: the beside-point's extra distance
inline constexpr uint32_t kStrikeFlags = 0x44;  // u16 of the attacker process, cleared with a new director

// Energy effect controller fields.
inline constexpr uint32_t kCountdown = 0x3C;  // u16
inline constexpr uint32_t kLevel = 0x40;      // u8
inline constexpr uint32_t kOrigin = 0x6C;     // f32 x3
inline constexpr uint32_t kConnects = 0x7C;   // u8
inline constexpr uint32_t kTarget = 0x80;     // f32 x3
inline constexpr uint32_t kAttacker = 0x8C;   // word
inline constexpr uint32_t kVictim = 0x90;     // word
// Hit effect director fields.
inline constexpr uint32_t kDirMove = 0x30;                         // u8
inline constexpr uint32_t kDirTrigger = 0x31;                      // u8
inline constexpr uint32_t kDirFrames = 0x46;                       // u16
inline constexpr uint32_t kDirVictim = 0x8C, kDirAttacker = 0x90;  // words
inline constexpr uint32_t kDirEnded = 0x4C, kDirSpawned = 0x4E;

inline constexpr uint32_t kActionEnergy = 12, kActionCode = 19;
inline constexpr uint32_t kTargetAttachment = 26;  // the victim's attachment point a connecting strike aims at
inline constexpr uint32_t kFrameCounter = sym::system_work + 0xA8;  // u16, raised every frame
inline constexpr uint32_t kBesideBase = 5;

inline uint32_t victim_of(const Guest& g, uint32_t attacker) {
    const uint32_t live = g.u32(combatant::kLivePtr);
    return attacker == live ? g.u32(combatant::kOpponentFighterPtr) : live;
}

struct Vec3 {
    float x, y, z;
};

// model_get_point_position into a local.
inline Vec3 point_of(uint8_t* rdram, MipsContext* ctx, uint32_t list, uint32_t fighter, uint32_t point) {
    Guest g(rdram, ctx);
    GuestFrame out(ctx, 12);
    call(rdram, ctx, sym::model_get_point_position, out.addr(), list, g.u32(fighter + kAnimation), point);
    return {g.f32(out.addr()), g.f32(out.addr(4)), g.f32(out.addr(8))};
}

inline uint32_t spawn_controller(uint8_t* rdram, MipsContext* ctx, uint32_t attacker, uint32_t list, const Vec3& p,
                                 uint32_t level) {
    GuestCall c(rdram, ctx);
    c.a(0, attacker).a(1, list).a(2, f32_bits(p.x)).a(3, f32_bits(p.y)).a(4, f32_bits(p.z)).a(5, level);
    return c.call(sym::battle_core::energy_controller_spawn).v0();
}

}  // namespace energy_spawners_detail

// (a0 move) -> the level of an energy move: 20-21 1, 22-23 2, 26-27 3, 28-29 4,
// any other 0.
void func_8035A380_1315050(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t level = 0;
    switch (g.a0() & 0xFF) {
        case 20:
        case 21: level = 1; break;
        case 22:
        case 23: level = 2; break;
        case 26:
        case 27: level = 3; break;
        case 28:
        case 29: level = 4; break;
        default: break;
    }
    g.ret(level);
}

// (a0 code) -> the level of an energy code: 0 and 5 give 1, 1 and 6 give 2,
// 3 gives 3, 4 gives 4, any other 0.
void func_8035A3D8_13150A8(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t level = 0;
    switch (g.a0() & 0xFF) {
        case 0:
        case 5: level = 1; break;
        case 1:
        case 6: level = 2; break;
        case 3: level = 3; break;
        case 4: level = 4; break;
        default: break;
    }
    g.ret(level);
}

// (a0 record) -> its strike's level: by the move in action state 12, by the
// code in state 19, else 0.
void energy_level_of_record(uint8_t* rdram, MipsContext* ctx) {
    using namespace energy_spawners_detail;
    Guest g(rdram, ctx);
    const uint32_t record = g.a0();
    const uint32_t state = g.u8(record + combatant::kActionState);
    const uint32_t move = g.u8(record + combatant::kMoveIndex);
    uint32_t level = 0;
    if (state == kActionEnergy) {
        level = call(rdram, ctx, sym::battle_core::func_8035A380_1315050, move);
    } else if (state == kActionCode) {
        level = call(rdram, ctx, sym::battle_core::func_8035A3D8_13150A8, move);
    }
    g.ret(level);
}

// (a0 out, a1 fighter, a2 list, a3/sp+16/sp+20 reference x, y, z) -> the
// point beside part 1 of the fighter, 5 + the fighter's side byte to the side
// of the line from the reference point, on the other side every other frame.
// With the reference straight above or below part 1 there is no side: the
// part's position itself.
void point_beside_target(uint8_t* rdram, MipsContext* ctx) {
    using namespace energy_spawners_detail;
    Guest g(rdram, ctx);
    const uint32_t out = g.a0(), fighter = g.a1(), list = g.a2();
    const float x = bits_f32(g.a3()), z = bits_f32(g.arg(5));
    const Vec3 p = point_of(rdram, ctx, list, fighter, 1);
    const float dx = p.x - x, dz = p.z - z;
    GuestCall c(rdram, ctx);
    const float d = c.f12(dx * dx + dz * dz).call(sym::math_sqrtf).f0();
    float r = static_cast<float>(kBesideBase + static_cast<double>(g.u8(fighter + kSideByte)));
    if ((g.u16(kFrameCounter) & 1) != 0) r = -r;
    Vec3 q = p;
    if (d != 0.0f) {
        q.x = p.x + r * dz / d;
        q.z = p.z - r * dx / d;
    }
    g.wf32(out, q.x);
    g.wf32(out + 4, q.y);
    g.wf32(out + 8, q.z);
}

// (a0 attacker, a1 list, a2/a3/sp+16 origin, sp+20 level) -> a new energy
// effect controller under the attacker, kept as the core's effect process,
// aimed at the victim's attachment point when the strike connects and beside
// the victim otherwise; or 0.
void energy_controller_spawn(uint8_t* rdram, MipsContext* ctx) {
    using namespace energy_spawners_detail;
    Guest g(rdram, ctx);
    const uint32_t attacker = g.a0(), list = g.a1();
    const uint32_t x = g.a2(), y = g.a3(), z = g.arg(4), level = g.arg(5);
    const uint32_t c =
        call(rdram, ctx, sym::process_create_child, attacker, sym::battle_core::energy_controller_descriptor);
    g.w32(sym::battle_core::core_effect_process, c);
    if (c == 0) {
        g.ret(0);
        return;
    }
    g.w8(c + kLevel, level);
    g.w32(c + kOrigin, x);
    g.w32(c + kOrigin + 4, y);
    g.w32(c + kOrigin + 8, z);

    const uint32_t record = combatant::record_of(g, attacker);
    const uint32_t victim = victim_of(g, attacker);
    call(rdram, ctx, sym::process_list_objects, victim);
    if (g.u8(record + combatant::kHitMark) != 0) {
        call(rdram, ctx, sym::model_get_point_position, c + kTarget, list, g.u32(victim + kAnimation),
             kTargetAttachment);
    } else {
        GuestCall b(rdram, ctx);
        b.a(0, c + kTarget).a(1, victim).a(2, list).a(3, x).a(4, y).a(5, z);
        b.call(sym::battle_core::point_beside_target);
    }
    call(rdram, ctx, sym::process_list_objects, attacker);

    g.w32(c + kAttacker, attacker);
    g.w32(c + kVictim, victim);
    g.w16(c + kCountdown, 0);
    g.w8(c + kConnects, g.u8(record + combatant::kHitMark));
    g.w8(record + combatant::kHitEvent, 0);
    g.ret(c);
}

// (a0 attacker, a1 list, a2 point) -> a controller at that point of the
// attacker's model, at the level of its record's strike.
void energy_spawn_at_point(uint8_t* rdram, MipsContext* ctx) {
    using namespace energy_spawners_detail;
    Guest g(rdram, ctx);
    const uint32_t attacker = g.a0(), list = g.a1();
    const uint32_t point = static_cast<uint32_t>(static_cast<int16_t>(g.a2()));
    const Vec3 p = point_of(rdram, ctx, list, attacker, point);
    const uint32_t level =
        call(rdram, ctx, sym::battle_core::energy_level_of_record, combatant::record_of(g, attacker));
    g.ret(spawn_controller(rdram, ctx, attacker, list, p, level));
}

void energy_spawn_at_point29(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(call(rdram, ctx, sym::battle_core::energy_spawn_at_point, g.a0(), g.a1(), 29));
}

// (a0 attacker, a1 list, a2, a3 points) -> a controller midway between two
// points of the attacker's model, at the level of its record's code.
void energy_spawn_between_points(uint8_t* rdram, MipsContext* ctx) {
    using namespace energy_spawners_detail;
    Guest g(rdram, ctx);
    const uint32_t attacker = g.a0(), list = g.a1();
    const uint32_t i = g.a2() & 0xFFFF, j = g.a3() & 0xFFFF;
    const Vec3 p = point_of(rdram, ctx, list, attacker, i);
    const Vec3 q = point_of(rdram, ctx, list, attacker, j);
    const Vec3 m{(p.x + q.x) / 2.0f, (p.y + q.y) / 2.0f, (p.z + q.z) / 2.0f};
    const uint32_t record = combatant::record_of(g, attacker);
    const uint32_t level =
        call(rdram, ctx, sym::battle_core::func_8035A3D8_13150A8, g.u8(record + combatant::kMoveIndex));
    g.ret(spawn_controller(rdram, ctx, attacker, list, m, level));
}

void energy_spawn_points_12_9(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(call(rdram, ctx, sym::battle_core::energy_spawn_between_points, g.a0(), g.a1(), 12, 9));
}

void energy_spawn_points_6_32(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(call(rdram, ctx, sym::battle_core::energy_spawn_between_points, g.a0(), g.a1(), 6, 32));
}

// (a0 attacker, a1 level) -> the hit effect director under the victim, kept as
// the one director; or 0.
void hit_effect_director_spawn(uint8_t* rdram, MipsContext* ctx) {
    using namespace energy_spawners_detail;
    Guest g(rdram, ctx);
    const uint32_t attacker = g.a0(), level = g.a1();
    const uint32_t victim = victim_of(g, attacker);
    const uint32_t d =
        call(rdram, ctx, sym::process_create_child, victim, sym::battle_core::hit_effect_director_descriptor);
    g.w32(sym::battle_core::hit_effect_director_ptr, d);
    if (d != 0) {
        const uint32_t record = combatant::record_of(g, attacker);
        g.w8(d + kDirMove, g.u8(record + combatant::kMoveIndex));
        g.w8(d + kLevel, level);
        g.w8(d + kConnects, g.u8(record + combatant::kHitMark));
        g.w32(d + kDirVictim, victim);
        g.w32(d + kDirAttacker, attacker);
        g.w16(d + kDirFrames, 0);
        g.w16(attacker + kStrikeFlags, 0);
        g.w16(d + kDirEnded, 0);
        g.w16(d + kDirSpawned, 0);
        g.w8(d + kDirTrigger, 0);
    }
    g.ret(d);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(func_8035A380_1315050, 0x58),
    QV_FN(func_8035A3D8_13150A8, 0x5C),
    QV_FN(energy_level_of_record, 0x5C),
    QV_FN(point_beside_target, 0x120),
    QV_FN(energy_controller_spawn, 0x184),
    QV_FN(energy_spawn_at_point, 0xA0),
    QV_FN(energy_spawn_at_point29, 0x20),
    QV_FN(energy_spawn_between_points, 0xFC),
    QV_FN(energy_spawn_points_12_9, 0x24),
    QV_FN(energy_spawn_points_6_32, 0x24),
    QV_FN(hit_effect_director_spawn, 0xF4))
// clang-format on

}  // namespace game::battle_core
