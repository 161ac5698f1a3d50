// The fighters' spacing: one fighter is placed at an offset from the other
// along the battle axis, at a distance that grows with both fighters' body
// sizes, without passing through walls (the other fighter is pushed instead
// when the own one is blocked). In hold placement (rear mode) both fighters
// are given one facing.
#include <cmath>

#include "battle/actors/battle_actor.h"
#include "battle_core/fighter/fighter_pair.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace spacing_detail {

// Body-size values of a fighter's model_animation record.
inline constexpr uint32_t kNodeSizeA = 0x58, kNodeSizeB = 0x5C;
inline constexpr double kSizeDivisor = 27.0;
inline constexpr double kHoldDistanceFactor = 5.5;
inline constexpr float kHoldLateral = 0.5f;
inline constexpr double kClampSlack = 0.5;
inline constexpr uint32_t kHalfTurn = 0x1000, kAngleMask = 0x1FFF;

struct Vec {
    float x, y, z;
};
inline Vec position(const Guest& g, uint32_t model) {
    namespace actor = battle::actor;
    return {g.f32(model + actor::kModelX), g.f32(model + actor::kModelY), g.f32(model + actor::kModelZ)};
}
// The segment test against the scene's collision lists; true on contact.
inline bool blocked(uint8_t* rdram, MipsContext* ctx, const Vec& from, float x1, float y1, float z1) {
    GuestCall c(rdram, ctx);
    c.f12(from.x).f14(from.y).a(2, f32_bits(from.z)).a(3, f32_bits(x1)).stackf(4, y1).stackf(5, z1);
    return c.call(sym::collision_probe_excl1).v0() != 0;
}

}  // namespace spacing_detail

// (fighter, s16 angle, float u, float v, clamp flag byte) Moves the fighter to
// the offset (u across, v along the angle) from the other fighter, the offset
// clamped to within 0.5 of the measured distance when the flag is set. When a
// wall stands in the way the other fighter is moved to the mirrored offset
// from the own one instead, and when that is blocked too nothing moves.
void fighter_place_relative(uint8_t* rdram, MipsContext* ctx) {
    using namespace spacing_detail;
    namespace actor = battle::actor;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t angle = g.a1() & 0xFFFF;
    float u = bits_f32(g.a2()), v = bits_f32(g.a3());
    const uint32_t flag = g.arg(4) & 0xFF;
    const uint32_t own = actor::model_of(g, fighter);
    const uint32_t other = actor::model_of(g, actor::other_fighter(g, fighter));

    const float len = std::sqrt(v * v + u * u);
    const float c = GuestCall(rdram, ctx).a(0, angle).call(sym::angle_cos).f0();
    const float s = GuestCall(rdram, ctx).a(0, angle).call(sym::angle_sin).f0();
    if (flag != 0) {
        const double r = g.f32(sym::battle_distance);
        if (static_cast<double>(len) > r + kClampSlack) {
            u = static_cast<float>(u * (r + kClampSlack) / len);
            v = static_cast<float>(v * (r + kClampSlack) / len);
        } else if (r - kClampSlack > static_cast<double>(len)) {
            u = static_cast<float>(u * (r - kClampSlack) / len);
            v = static_cast<float>(v * (r - kClampSlack) / len);
        }
    }
    const Vec o = position(g, other), m = position(g, own);
    const float x = u * c + (v * s + o.x);
    const float z = (o.z + v * c) - u * s;
    if (!blocked(rdram, ctx, m, x, m.y, z)) {
        g.wf32(own + actor::kModelX, x);
        g.wf32(own + actor::kModelZ, z);
        return;
    }
    const float dx = x - o.x, dz = z - o.z;
    const float ox = m.x - dx, oz = m.z - dz;
    if (!blocked(rdram, ctx, o, ox, o.y, oz)) {
        g.wf32(other + actor::kModelX, ox);
        g.wf32(other + actor::kModelZ, oz);
    }
}

// (fighter, clamp flag) Keeps the pair's spacing: in hold placement the
// fighter stands half a unit to the side of the other's back and both take
// the facing toward that point (nothing moves while placement is suspended);
// otherwise both turn a step toward the axis and the fighter is placed on the
// axis in front of the other. The distance is the sum of both fighters' body
// sizes over 27, times 5.5 in hold placement or the game's spacing factor.
void fighter_keep_spacing(uint8_t* rdram, MipsContext* ctx) {
    using namespace spacing_detail;
    namespace actor = battle::actor;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t flag = g.a1() & 0xFF;
    const uint32_t other = actor::other_fighter(g, fighter);
    const bool side_a = fighter == g.u32(combatant::kLivePtr);
    const uint32_t record = side_a ? sym::combatant_a : sym::combatant_b;
    const uint32_t own_node = g.u32(fighter + actor::kNode), other_node = g.u32(other + actor::kNode);

    const float sizes = g.f32(own_node + kNodeSizeA) + g.f32(own_node + kNodeSizeB) + g.f32(other_node + kNodeSizeB) +
                        g.f32(other_node + kNodeSizeA);
    const float dist = static_cast<float>(static_cast<double>(sizes) / kSizeDivisor);
    const uint32_t axis = (static_cast<uint32_t>(g.s16(sym::battle_axis)) + (side_a ? kHalfTurn : 0)) & kAngleMask;

    GuestCall place(rdram, ctx);
    if (pair::rear_mode(g, record)) {
        if (pair::role(g, record) == pair::kRoleLeader) return;
        const float u = combatant::mirrored(g, record) ? kHoldLateral : -kHoldLateral;
        const float v = static_cast<float>(static_cast<double>(dist) * kHoldDistanceFactor);
        const uint32_t to_point = GuestCall(rdram, ctx).f12(u).f14(v).call(sym::angle_atan2).v0();
        const uint32_t yaw = (axis - to_point) & 0xFFFF;
        g.w16(actor::model_of(g, other) + actor::kModelYaw, yaw);
        g.w16(actor::model_of(g, fighter) + actor::kModelYaw, g.u16(actor::model_of(g, other) + actor::kModelYaw));
        place.a(0, fighter).a(1, static_cast<uint32_t>(static_cast<int16_t>(yaw))).a(2, f32_bits(u)).a(3, f32_bits(v));
    } else {
        const float v = static_cast<float>(static_cast<double>(dist) * g.D(sym::battle_core::fighter_spacing_factor));
        call(rdram, ctx, sym::battle::battle_actor_turn_to_axis, fighter, 0);
        call(rdram, ctx, sym::battle::battle_actor_turn_to_axis, other, 0);
        place.a(0, fighter).a(1, axis).a(2, f32_bits(0.0f)).a(3, f32_bits(v));
    }
    place.stack(4, flag).call(sym::battle_core::fighter_place_relative);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(fighter_place_relative, 0x214),
    QV_FN(fighter_keep_spacing, 0x1F4))
// clang-format on

}  // namespace game::battle_core
