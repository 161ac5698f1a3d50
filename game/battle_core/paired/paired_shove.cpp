// The shove at the start of a paired sequence: once per sequence start the
// walls around both fighters are probed, and when one of them is cornered
// both play a paired shove (the leader the first animation of a pair, the
// opponent the second) that moves them clear, the leader's process animating
// both models while the opponent idles. With open space on all sides, or
// walls on all four probes, the shove is skipped.
#include "battle/fighter/fighter_state.h"
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace paired_shove_detail {

using battle::fighter::Fighter;
using battle::fighter::Request;

// Wall mask bits.
inline constexpr uint32_t kWallBehind = 1, kWallBeyond = 2, kWallSide1 = 4, kWallSide2 = 8;
inline constexpr uint32_t kWallsAll = 15;
// Probe lengths.
inline constexpr float kProbe = 20.0f, kProbeFar = 40.0f;

// Shove animation pairs (leader, opponent).
struct Pair {
    uint32_t leader, opponent;
};
inline constexpr Pair kShoveBeyond{0x01900084, 0x01900085}, kShoveBeyond2{0x019000A4, 0x019000A5};
inline constexpr Pair kShoveBehind{0x01900082, 0x01900083}, kShoveBehind2{0x019000A2, 0x019000A3};
inline constexpr Pair kShoveSide{0x01900088, 0x01900089}, kShoveOther{0x01900086, 0x01900087};
inline constexpr uint32_t kStancePlain = 2, kStanceMirrored = 3;

struct Vec {
    float x, y, z;
};
inline Vec position(const Guest& g, uint32_t fighter) {
    const uint32_t root = records::root_of(g, fighter);
    return {g.f32(root + records::kRootX), g.f32(root + records::kRootY), g.f32(root + records::kRootZ)};
}

// The probe from a fighter's position to that position plus the offset
// (x, z) turned by the sine and cosine; true on contact.
inline bool probe(uint8_t* rdram, MipsContext* ctx, const Vec& from, float x, float z, float s, float c) {
    const Guest g(rdram, ctx);
    GuestFrame v(ctx, 12);
    GuestCall r(rdram, ctx);
    r.a(0, v.addr()).a(1, f32_bits(x)).a(2, f32_bits(z)).a(3, f32_bits(s)).stack(4, f32_bits(c));
    r.call(sym::battle_core::offset_rotate_xz);
    const float ex = from.x + g.f32(v.addr()), ey = from.y + g.f32(v.addr(4)), ez = from.z + g.f32(v.addr(8));
    GuestCall p(rdram, ctx);
    p.f12(from.x).f14(from.y).a(2, f32_bits(from.z)).a(3, f32_bits(ex)).stack(4, f32_bits(ey)).stack(5, f32_bits(ez));
    return p.call(sym::collision_probe_any).v0() != 0;
}

inline Pair shove_pair(uint32_t mask, bool second_set, uint32_t stance) {
    if ((mask & kWallBeyond) != 0 && (mask & kWallBehind) == 0) return second_set ? kShoveBeyond2 : kShoveBeyond;
    if ((mask & kWallBehind) != 0 && (mask & kWallBeyond) == 0) return second_set ? kShoveBehind2 : kShoveBehind;
    if (stance == kStancePlain && (mask & kWallSide2) != 0) return kShoveSide;
    if (stance == kStanceMirrored && (mask & kWallSide1) != 0) return kShoveSide;
    return kShoveOther;
}

}  // namespace paired_shove_detail

// (out, x, z, sine, cosine): out = (x*cos + z*sin, 0.0, z*cos - x*sin);
// v0 = out.
void offset_rotate_xz(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t out = g.a0();
    const float x = bits_f32(g.a1()), z = bits_f32(g.a2()), s = bits_f32(g.a3()), c = bits_f32(g.arg(4));
    g.wf32(out, x * c + z * s);
    g.wf32(out + 4, 0.0f);
    g.wf32(out + 8, z * c - x * s);
    g.ret(out);
}

// (leader) -> the wall mask: bit 0 a wall 20 units behind the leader, bit 1
// a wall beyond the opponent (20 units, or 40 when bit 0 is set), bits 2 and 3
// a wall 20 units to either side of the leader or of the opponent. For the
// second move kind the sides are not probed: a wall anywhere sets both.
void fighter_pair_wall_probe(uint8_t* rdram, MipsContext* ctx) {
    using namespace paired_shove_detail;
    const Guest g(rdram, ctx);
    const uint32_t leader = g.a0();
    const uint32_t opponent = records::opponent_of(g, leader);
    const uint32_t own = records::own_record(g, leader);
    const uint32_t yaw = g.u16(records::root_of(g, leader) + records::kRootYaw);
    GuestCall sc(rdram, ctx);
    const float s = sc.a(0, yaw).call(sym::angle_sin).f0();
    const float c = sc.a(0, yaw).call(sym::angle_cos).f0();
    const Vec l = position(g, leader), o = position(g, opponent);

    uint32_t mask = probe(rdram, ctx, l, 0.0f, -kProbe, s, c) ? kWallBehind : 0;
    const float d = (mask & kWallBehind) != 0 ? kProbeFar : kProbe;
    if (probe(rdram, ctx, o, 0.0f, d, s, c)) mask |= kWallBeyond;
    if ((g.u32(own + combatant::kFlags2) & combatant::kFlags2MenuHalf) != 0) {
        if (mask != 0) mask |= kWallSide1 | kWallSide2;
        g.ret(mask);
        return;
    }
    if (probe(rdram, ctx, l, kProbe, 0.0f, s, c) || probe(rdram, ctx, o, kProbe, 0.0f, s, c)) mask |= kWallSide1;
    if (probe(rdram, ctx, l, -kProbe, 0.0f, s, c) || probe(rdram, ctx, o, -kProbe, 0.0f, s, c)) mask |= kWallSide2;
    g.ret(mask);
}

// Handler (leader, list): the walls are probed on the first call after the
// probe counter was reset (and on a call that wraps it to 0); a cornered
// fighter makes both play the shove, the leader's process driving both
// models and the opponent idle. Otherwise the paired sequence starts.
void fighter_pair_push_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace paired_shove_detail;
    const Guest g(rdram, ctx);
    const uint32_t leader = g.a0(), list = g.a1();
    const uint32_t n = (g.u8(sym::battle_core::pair_probe_counter) + 1) & 0xFF;
    g.w8(sym::battle_core::pair_probe_counter, n);
    if (n > 1) {
        call(rdram, ctx, sym::battle_core::fighter_pair_sequence_start, leader, list);
        return;
    }
    const uint32_t mask = call(rdram, ctx, sym::battle_core::fighter_pair_wall_probe, leader);
    if (mask == 0 || mask == kWallsAll) {
        call(rdram, ctx, sym::battle_core::fighter_pair_sequence_start, leader, list);
        return;
    }
    const Fighter l(rdram, ctx, leader, list);
    const uint32_t stance = (l.own_flags() & combatant::kFlagStanceMask) >> combatant::kFlagStanceShift;
    const bool second_set = (g.u32(l.own + combatant::kFlags2) & combatant::kFlags2MenuHalf) != 0;
    const Pair ids = shove_pair(mask, second_set, stance);

    l.set_animation(l.request_id(ids.leader));
    l.go(sym::battle_core::fighter_pair_push_update);
    const uint32_t opponent = records::opponent_of(g, leader);
    {
        records::OpponentObjects scope(rdram, ctx, leader, opponent);
        const Fighter o(rdram, ctx, opponent, scope.list());
        o.set_animation(o.request_id(ids.opponent));
    }
    call(rdram, ctx, sym::process_goto, opponent, sym::battle_core::process_idle_handler);
}

// Handler (leader, list): one frame of the animation both models play (the
// opponent's first); at the leader's end the fighters are spaced again and
// the shove start follows.
void fighter_pair_push_update(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t leader = g.a0(), list = g.a1();
    const uint32_t opponent = records::opponent_of(g, leader);
    call(rdram, ctx, sym::battle::battle_side_flag_store, leader, 1);
    call(rdram, ctx, sym::battle::battle_side_flag_store, opponent, 1);
    {
        records::OpponentObjects scope(rdram, ctx, leader, opponent);
        call(rdram, ctx, sym::model_animate, scope.list(), records::model_of(g, opponent));
    }
    if (call(rdram, ctx, sym::model_animate, list, records::model_of(g, leader)) == 0) return;
    call(rdram, ctx, sym::battle_core::fighter_keep_spacing, leader, 0);
    call(rdram, ctx, sym::battle_core::fighter_pair_push_start, leader, list);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(fighter_pair_push_update, 0xB8),
    QV_FN(offset_rotate_xz, 0x70),
    QV_FN(fighter_pair_wall_probe, 0x2C8),
    QV_FN(fighter_pair_push_start, 0x264))
// clang-format on

}  // namespace game::battle_core
