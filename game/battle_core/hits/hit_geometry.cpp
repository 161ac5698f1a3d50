// Small services of a struck fighter: how high on its body a point lies (the
// hit zone) and where the opponent's striking point lands on it, the event
// byte of fixed frames of fixed animations, and the push: a horizontal
// direction and frame count stored in the combatant record, the push of the
// opponent away from the attacker's striking point, the glancing hit's
// feedback, and the frame step that slides the fighter with a slide effect.
#include <cmath>

#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::battle_core {

namespace hit_geometry_detail {

namespace rec = records;
namespace cb = combatant;

// Model points that bound the hit zones: below the attachment point the low
// zone, below the part the middle zone, else the high one.
inline constexpr uint32_t kLowZonePoint = 25, kMiddleZonePoint = 6;
inline constexpr uint32_t kZoneHigh = 0, kZoneMiddle = 1, kZoneLow = 2;

// animation_event_table rows: animation id (0 ends), frame, event byte.
inline constexpr uint32_t kEventRowSize = 8;
inline constexpr uint32_t kEventAnimation = 0x00, kEventFrame = 0x04, kEventByte = 0x06;

// A push vector no longer than this on the ground plane pushes straight back.
inline constexpr float kShortPush = 1.0f;
// A push of n frames moves n/15 of the direction on its first frame.
inline constexpr double kPushDivisor = 15.0;

// The glancing hit: hit kind, sound and rumble length.
inline constexpr uint32_t kGlancingHitKind = 0, kGlancingSound = 940, kGlancingRumbleLength = 2;

// Action states of a combination's blows: their attacker pushes nobody.
inline constexpr uint32_t kStateCombo9 = 9, kStateCombo10 = 10;

// A Vec3 local handed to a callee.
inline constexpr uint32_t kVec3Size = 12;

struct Vec3 {
    float x, y, z;
};
Vec3 read_vec3(const Guest& g, uint32_t a) { return {g.f32(a), g.f32(a + 4), g.f32(a + 8)}; }

// The world position of the striking point of a fighter's current move.
Vec3 strike_point(uint8_t* rdram, MipsContext* ctx, uint32_t fighter, uint32_t list) {
    GuestFrame point(ctx, kVec3Size);
    call(rdram, ctx, sym::battle_core::fighter_strike_point, point.addr(), fighter, list);
    return read_vec3(Guest(rdram, ctx), point.addr());
}

}  // namespace hit_geometry_detail

// (fighter, part list, point x, y, z by value) -> the hit zone of the point's
// height: 2 below attachment point 25, else 1 below part 6, else 0.
void fighter_point_height_zone(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_geometry_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0(), list = g.a1();
    const float y = bits_f32(g.a3());
    GuestFrame points(ctx, 2 * kVec3Size);
    const uint32_t low = points.addr(), middle = points.addr(kVec3Size);
    const uint32_t model = rec::model_of(g, fighter);
    call(rdram, ctx, sym::model_get_point_position, low, list, model, kLowZonePoint);
    call(rdram, ctx, sym::model_get_point_position, middle, list, model, kMiddleZonePoint);
    if (y < g.f32(low + 4)) {
        g.ret(kZoneLow);
    } else if (y < g.f32(middle + 4)) {
        g.ret(kZoneMiddle);
    } else {
        g.ret(kZoneHigh);
    }
}

// (fighter, part list) -> the hit zone of the opponent's striking point on
// this fighter's body.
void fighter_opponent_strike_zone(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_geometry_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0(), list = g.a1();
    const uint32_t opponent = rec::opponent_of(g, fighter);
    Vec3 p{};
    {
        rec::OpponentObjects objects(rdram, ctx, fighter, opponent);
        p = strike_point(rdram, ctx, opponent, objects.list());
    }
    GuestCall c(rdram, ctx);
    c.a(0, fighter).a(1, list).a(2, f32_bits(p.x)).a(3, f32_bits(p.y)).stack(4, f32_bits(p.z));
    g.ret(c.call(sym::battle_core::fighter_point_height_zone).v0());
}

// (animation record: a model's +0x1C) -> the event byte of the first table
// row of the record's animation when the record stands on that row's frame
// (scaled by the record's speed), else 0.
void animation_frame_event(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_geometry_detail;
    Guest g(rdram, ctx);
    const uint32_t anim = g.a0();
    const uint32_t id = g.u32(anim + rec::kRequestAnimation);
    for (uint32_t row = sym::battle_core::animation_event_table;; row += kEventRowSize) {
        const uint32_t row_id = g.u32(row + kEventAnimation);
        if (row_id == 0) {
            g.ret(0);
            return;
        }
        if (row_id != id) continue;
        const float scaled = static_cast<float>(g.u16(row + kEventFrame)) * g.f32(anim + rec::kRequestSpeed);
        const uint32_t frame = static_cast<uint32_t>(trunc_to_s32(scaled)) & 0xFFFF;
        const uint32_t target = call(rdram, ctx, sym::frame_count_scale, frame);
        g.ret(g.u16(anim + rec::kRequestFrame) == target ? g.u8(row + kEventByte) : 0);
        return;
    }
}

// (fighter, its record, vector x, y, z by value, push frames) -> stores the
// vector's direction on the ground plane (y divided by the same length) and
// the frame count; a vector of length 1.0 or less pushes straight behind the
// fighter's facing.
void combatant_set_push(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_geometry_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0(), record = g.a1();
    const float x = bits_f32(g.a2()), y = bits_f32(g.a3()), z = bits_f32(g.arg(4));
    const uint32_t frames = g.arg(5) & 0xFF;
    const float len = std::sqrt(x * x + z * z);
    Vec3 dir{};
    if (len <= kShortPush) {
        const uint32_t back = static_cast<uint32_t>(g.s16(rec::root_of(g, fighter) + rec::kRootYaw) + rec::kHalfTurn);
        GuestCall c(rdram, ctx);
        dir.x = c.a(0, back).call(sym::angle_sin).f0();
        dir.y = 0.0f;
        dir.z = c.a(0, back).call(sym::angle_cos).f0();
    } else {
        dir = {x / len, y / len, z / len};
    }
    g.wf32(record + cb::kPushVector, dir.x);
    g.wf32(record + cb::kPushVector + 4, dir.y);
    g.wf32(record + cb::kPushVector + 8, dir.z);
    g.w8(record + cb::kPushFrames, frames);
}

// (attacker, its part list, push frames) -> pushes the opponent away from the
// attacker's striking point; an attacker in a combination's blow (action
// state 9 or 10) pushes nobody and its own push is cleared.
void fighter_push_opponent_from_strike(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_geometry_detail;
    Guest g(rdram, ctx);
    const uint32_t attacker = g.a0(), list = g.a1(), frames = g.a2() & 0xFF;
    const uint32_t own = rec::own_record(g, attacker), other = cb::other_record(own);
    const uint32_t state = g.u8(own + cb::kActionState);
    if (state == kStateCombo10 || state == kStateCombo9) {
        g.w32(other + cb::kPushVector + 8, 0);
        g.w8(own + cb::kPushFrames, 0);
        g.wf32(own + cb::kPushVector, 0.0f);
        g.wf32(own + cb::kPushVector + 8, 0.0f);
        return;
    }
    const Vec3 p = strike_point(rdram, ctx, attacker, list);
    const Vec3 ref = read_vec3(g, own + cb::kReferencePoint);
    GuestCall c(rdram, ctx);
    c.a(0, rec::opponent_of(g, attacker)).a(1, other);
    c.a(2, f32_bits(p.x - ref.x)).a(3, f32_bits(p.y - ref.y)).stack(4, f32_bits(p.z - ref.z)).stack(5, frames);
    c.call(sym::battle_core::hit_knock_back_set);
}

// (attacker, its part list, strength) -> the glancing hit's feedback on the
// opponent: a hit effect of kind 0 at the striking point, its sound, a short
// rumble and the push.
void fighter_glancing_hit(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_geometry_detail;
    Guest g(rdram, ctx);
    const uint32_t attacker = g.a0(), list = g.a1(), strength = g.a2() & 0xFF;
    const uint32_t opponent = rec::opponent_of(g, attacker);
    const Vec3 p = strike_point(rdram, ctx, attacker, list);
    GuestCall c(rdram, ctx);
    c.a(0, opponent).a(1, f32_bits(p.x)).a(2, f32_bits(p.y)).a(3, f32_bits(p.z)).stack(4, kGlancingHitKind);
    c.call(sym::battle_core::hit_effect_spawn);
    call(rdram, ctx, sym::sound_play, kGlancingSound);
    call(rdram, ctx, sym::battle::battle_actor_rumble_pulse, opponent, strength, kGlancingRumbleLength);
    call(rdram, ctx, sym::battle_core::strike_knock_back, attacker, list, strength);
}

// (fighter, part list) -> one frame of the fighter's push: it slides n/15 of
// the push direction for the n frames left and spawns a slide effect.
void fighter_push_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_geometry_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t own = rec::own_record(g, fighter);
    const uint32_t n = g.u8(own + cb::kPushFrames);
    if (n == 0) return;
    const float t = static_cast<float>(static_cast<double>(n) / kPushDivisor);
    const uint32_t root = rec::root_of(g, fighter);
    g.wf32(root + rec::kRootX, g.f32(root + rec::kRootX) + t * g.f32(own + cb::kPushVector));
    g.wf32(root + rec::kRootZ, g.f32(root + rec::kRootZ) + t * g.f32(own + cb::kPushVector + 8));
    g.w8(own + cb::kPushFrames, n - 1);
    call(rdram, ctx, sym::common::burst_once_spawn, fighter);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(fighter_point_height_zone, 0x8C),
    QV_FN(fighter_opponent_strike_zone, 0x90),
    QV_FN(animation_frame_event, 0x138),
    QV_SHARED(hit_knock_back_set, 0xE8, combatant_set_push),
    QV_SHARED(strike_knock_back, 0x12C, fighter_push_opponent_from_strike),
    QV_SHARED(blocked_hit_react, 0xAC, fighter_glancing_hit),
    QV_SHARED(battle_core_react_hold_step, 0xB8, fighter_push_step))
// clang-format on

}  // namespace game::battle_core
