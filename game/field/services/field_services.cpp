// The field services that the object types, the field modules and the field
// companion share: a field object made at a point and tied to its owner, the
// persistent actor of a placed object, angle steps the shorter way round, the
// field's bounding box, the contact damage, the values by difficulty, and the
// test of an object against the player's shots in flight.
#include "game/kit.h"
#include "spawn_descriptor.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace {

constexpr uint32_t kSvcDifficulty = sym::game_state + 0x1D;
// field_object work fields.
constexpr uint32_t kSvcFlags = 0x2C, kSvcSpawnRecord = 0x38, kSvcFrames = 0x3C, kSvcVelocity = 0x40;
constexpr uint32_t kSvcResource = 0x72, kSvcEndHandler = 0x8C, kSvcState = 0x90, kSvcVariant = 0x91;
constexpr uint32_t kSvcCleared92 = 0x92, kSvcPosition = 0x94, kSvcParamA0 = 0xA0, kSvcAngle = 0xA2;
constexpr uint32_t kSvcParamA4 = 0xA4, kSvcClearedA6 = 0xA6, kSvcParamWord = 0xA8, kSvcOption = 0xAC;
constexpr uint32_t kSvcUsesResource = 0x8000, kSvcStartState = 2, kSvcObjectLayer = 1;
// spawn_record fields of the persistent actor.
constexpr uint32_t kSvcRecordOptions = 0x11, kSvcRecordLevel = 0x12, kSvcRecordActor = 0x13, kSvcRecordFlag = 0x18;
constexpr uint32_t kSvcKeepWhenFlagSet = 0x08, kSvcFullLevel = 3, kSvcShortFlagKind = 3;
// field_shot work fields.
constexpr uint32_t kSvcShotVx = 0x40, kSvcShotVz = 0x48, kSvcShotPos = 0x90, kSvcShotTailX = 0xA4, kSvcShotTailZ = 0xAC;
constexpr uint32_t kSvcShotCone = 1365;
constexpr double kSvcShotReach = 12.0;
// Parameter record of a variant: hit-point offset and radius.
constexpr uint32_t kSvcParamOffset = 0x04, kSvcParamRadius = 0x10;

constexpr uint32_t kSvcTurn = 0x2000, kSvcHalfTurn = 0x1000, kSvcAngleMask = 0x1FFF;
constexpr float kSvcBound = 1000.0f;

uint32_t svc_angle(uint32_t v) { return static_cast<uint32_t>(static_cast<int16_t>(v)) & kSvcAngleMask; }

uint32_t svc_sext16(uint32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }

float svc_trig(uint8_t* rdram, MipsContext* ctx, uint32_t routine, uint32_t angle) {
    return GuestCall(rdram, ctx).a(0, angle).call(routine).f0();
}

uint32_t svc_atan2(uint8_t* rdram, MipsContext* ctx, float x, float z) {
    return GuestCall(rdram, ctx).f12(x).f14(z).call(sym::angle_atan2).v0();
}

}  // namespace

void field_actor_register(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t object = g.a0();
    const uint32_t record = g.u32(object + kSvcSpawnRecord);
    if (record == 0) return;
    const uint32_t flag16 = g.u16(record + kSvcRecordFlag);
    uint32_t flag, level;
    if (flag16 != 0) {
        flag = flag16;
        level = g.u8(record + kSvcRecordLevel);
        if (level == 0) level = kSvcFullLevel;
    } else {
        // Without a full event flag the level byte names a short flag.
        flag = g.u8(record + kSvcRecordLevel);
        level = kSvcFullLevel;
    }
    const uint32_t actor = g.u8(record + kSvcRecordActor);
    bool registers = actor != 0;
    if (registers && flag != 0 && (g.u8(record + kSvcRecordOptions) & kSvcKeepWhenFlagSet) != 0 &&
        call(rdram, ctx, sym::event_flag_test, flag) != 0) {
        registers = false;
    }
    if (registers && level < g.u8(kSvcDifficulty) + 1u) registers = false;
    if (registers) {
        GuestCall c(rdram, ctx);
        c.f12(g.f32(object + kSvcPosition)).f14(g.f32(object + kSvcPosition + 4));
        c.a(2, g.u32(object + kSvcPosition + 8)).a(3, svc_sext16(g.u16(object + kSvcAngle)));
        c.stack(4, flag16).stack(5, actor).stack(6, flag16 != 0 ? 0 : kSvcShortFlagKind);
        const uint32_t id = c.call(sym::actor_spawn_linked).v0();
        if (flag16 == 0) call(rdram, ctx, sym::actor_link_mark_release, id & 0xFFFF);
    }
    if (flag != 0) call(rdram, ctx, sym::event_flag_set, flag);
}

void field_spawn_object_at(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float x = g.f12(), y = g.f14();
    const uint32_t z = g.a2(), vx = g.a3(), vy = g.arg(4), vz = g.arg(5);
    const uint32_t a0 = g.arg(6), angle = g.arg(7), a4 = g.arg(8), variant = g.arg(9), option = g.arg(10);
    const uint32_t word = g.arg(11);
    const uint32_t p = field_spawn_from_descriptor(rdram, ctx, sym::field::field_object_descriptor, kSvcObjectLayer);
    if (p == 0) {
        g.ret(0);
        return;
    }
    g.w8(p + kSvcState, kSvcStartState);
    g.w8(p + kSvcVariant, variant);
    g.wf32(p + kSvcPosition, x);
    g.wf32(p + kSvcPosition + 4, y);
    g.w32(p + kSvcPosition + 8, z);
    g.w32(p + kSvcVelocity, vx);
    g.w32(p + kSvcVelocity + 4, vy);
    g.w32(p + kSvcVelocity + 8, vz);
    g.w16(p + kSvcParamA0, a0);
    g.w16(p + kSvcAngle, angle);
    g.w16(p + kSvcParamA4, a4);
    g.w16(p + kSvcFrames, 0);
    g.w16(p + kSvcCleared92, 0);
    g.w16(p + kSvcClearedA6, 0);
    g.w8(p + kSvcOption, option);
    g.w32(p + kSvcParamWord, word);
    g.ret(p);
}

void field_attach_object(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t object = g.a0(), owner = g.a1();
    g.w32(object + kSvcFlags, g.u32(object + kSvcFlags) | kSvcUsesResource);
    g.w32(object + kSvcEndHandler, sym::field::func_801FD0F0_10C71B0);
    g.w16(object + kSvcResource, g.u16(owner + kSvcResource));
}

void angle_lerp_shortest(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t a = svc_angle(g.a0()), b = svc_angle(g.a1());
    const float t = bits_f32(g.a2());
    const float fa = static_cast<float>(a);
    float r;
    if (a >= b) {
        const uint32_t d = a - b;
        r = d < kSvcHalfTurn ? fa - t * static_cast<float>(d) : fa + t * static_cast<float>(kSvcTurn - d);
    } else {
        const uint32_t d = b - a;
        r = d < kSvcHalfTurn ? fa + t * static_cast<float>(d) : fa - t * static_cast<float>(kSvcTurn - d);
    }
    g.ret(static_cast<uint32_t>(trunc_to_s32(r)) & kSvcAngleMask);
}

void angle_step_toward(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const int32_t a = static_cast<int32_t>(svc_angle(g.a0())), b = static_cast<int32_t>(svc_angle(g.a1()));
    const int32_t s = static_cast<int16_t>(g.a2());
    int32_t d, candidate;
    if (a >= b) {
        d = a - b;
        candidate = d < static_cast<int32_t>(kSvcHalfTurn) ? a - s : a + s;
    } else {
        d = b - a;
        candidate = d < static_cast<int32_t>(kSvcHalfTurn) ? a + s : a - s;
    }
    // The plain difference decides, also for a step the other way round.
    g.ret(d < s ? static_cast<uint32_t>(b) : static_cast<uint32_t>(candidate) & kSvcAngleMask);
}

void angle_within(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const int32_t a = static_cast<int32_t>(svc_angle(g.a0())), b = static_cast<int32_t>(svc_angle(g.a1()));
    const int32_t t = static_cast<int16_t>(g.a2());
    const int32_t d = a >= b ? a - b : b - a;
    const int32_t apart = d < static_cast<int32_t>(kSvcHalfTurn) ? d : static_cast<int32_t>(kSvcTurn) - d;
    g.ret(apart <= t ? 1 : 0);
}

void position_outside_bounds(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float v[3] = {g.f12(), g.f14(), bits_f32(g.a2())};
    for (float c : v) {
        if (c < -kSvcBound || c > kSvcBound) {
            g.ret(1);
            return;
        }
    }
    g.ret(0);
}

void field_damage_on_contact(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float x = g.f12(), y = g.f14();
    const uint32_t z = g.a2(), radius = g.a3();
    const uint32_t angle = g.arg(4), lift = g.arg(5), speed = g.arg(6), amount = g.arg(7);
    GuestCall touch(rdram, ctx);
    if (touch.f12(x).f14(y).a(2, z).a(3, radius).call(sym::common::player_body_touch_bits).v0() == 0) {
        g.ret(0);
        return;
    }
    // A refused request still counts as a hit.
    GuestCall c(rdram, ctx);
    c.a(0, svc_sext16(angle))
        .a(1, lift)
        .a(2, speed)
        .a(3, svc_sext16(amount))
        .call(sym::companion::field_damage_request);
    g.ret(1);
}

void field_object_offset_point(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t object = g.a0();
    const uint32_t params = g.u32(sym::field::field_variant_params + 4 * g.u8(object + kSvcVariant));
    const uint32_t angle = svc_sext16(g.u16(object + kSvcAngle));
    const float s = svc_trig(rdram, ctx, sym::angle_sin, angle);
    const float c = svc_trig(rdram, ctx, sym::angle_cos, angle);
    const float px = g.f32(params + kSvcParamOffset), py = g.f32(params + kSvcParamOffset + 4);
    const float pz = g.f32(params + kSvcParamOffset + 8);
    const float sz = s * pz, cx = c * px, cz = c * pz, sx = s * px;
    const float x = (sz + cx) + g.f32(object + kSvcPosition);
    const float y = g.f32(object + kSvcPosition + 4) + py;
    const float z = (cz - sx) + g.f32(object + kSvcPosition + 8);
    GuestCall find(rdram, ctx);
    find.f12(x).f14(y).a(2, f32_bits(z)).a(3, g.u32(params + kSvcParamRadius)).call(sym::field::field_shot_find_hit);
    g.ret(find.v0());
}

void field_value_for_difficulty(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t row = g.a0() & 0xFFFF;
    g.retf(g.f32(sym::field::field_difficulty_values + row * 12 + g.u8(kSvcDifficulty) * 4));
}

void field_release_listed_object(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t shot = g.a0();
    for (uint32_t i = 0; i < kFieldShotCount; i++) {
        const uint32_t entry = kFieldShotList + 4 * i;
        if (g.u32(entry) != shot) continue;
        g.w32(entry, 0);
        call(rdram, ctx, sym::process_destroy, shot);
        g.ret(1);
        return;
    }
    g.ret(0);
}

void field_shot_find_hit(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float x = g.f12(), y = g.f14(), z = bits_f32(g.a2()), radius = bits_f32(g.a3());
    for (uint32_t i = 0; i < kFieldShotCount; i++) {
        const uint32_t shot = g.u32(kFieldShotList + 4 * i);
        if (shot == 0) continue;
        const float dx = g.f32(shot + kSvcShotPos) - x, dy = g.f32(shot + kSvcShotPos + 4) - y;
        const float dz = g.f32(shot + kSvcShotPos + 8) - z;
        const float dxx = dx * dx, dyy = dy * dy, dzz = dz * dz;
        const float dist = GuestCall(rdram, ctx).f12(dxx + dyy + dzz).call(sym::math_sqrtf).f0();
        if (!(static_cast<double>(radius) + kSvcShotReach >= static_cast<double>(dist))) continue;
        const uint32_t heading = svc_atan2(rdram, ctx, g.f32(shot + kSvcShotVx), g.f32(shot + kSvcShotVz));
        const uint32_t toward = svc_atan2(rdram, ctx, x - g.f32(shot + kSvcShotTailX), z - g.f32(shot + kSvcShotTailZ));
        if (call(rdram, ctx, sym::field::angle_within, heading, toward, kSvcShotCone) == 1) {
            g.ret(shot);
            return;
        }
    }
    g.ret(0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_actor_register, 0x158),
    QV_FN(field_spawn_object_at, 0xF8),
    QV_FN(field_attach_object, 0x24),
    QV_FN(angle_lerp_shortest, 0x168),
    QV_FN(angle_step_toward, 0x108),
    QV_FN(angle_within, 0xC8),
    QV_FN(position_outside_bounds, 0x88),
    QV_FN(field_damage_on_contact, 0x48),
    QV_FN(field_object_offset_point, 0xF4),
    QV_FN(field_value_for_difficulty, 0x34),
    QV_FN(field_release_listed_object, 0x54),
    QV_FN(field_shot_find_hit, 0x140))
// clang-format on

}  // namespace game::field
