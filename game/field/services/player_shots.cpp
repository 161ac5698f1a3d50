// The player's shots on the field: each flies straight at a fixed speed for a
// limited range, is listed among the shots in flight while it lives, and is
// released when it has flown its range or crossed the scene's collision.
#include "game/kit.h"
#include "spawn_descriptor.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace {

// field_shot work fields.
constexpr uint32_t kShotFrames = 0x3C, kShotVelocity = 0x40, kShotPosition = 0x90, kShotSpeed = 0x9C;
constexpr uint32_t kShotFlown = 0xA0, kShotTail = 0xA4;
constexpr uint32_t kShotLayer = 3;
constexpr float kShotSpeedPerFrame = 15.0f, kShotRange = 150.0f, kShotTailOffset = 3.0f;
constexpr uint32_t kShotSound = 936;
// The effect made where the shot starts.
constexpr uint32_t kShotEffectColour = 255, kShotEffectAlpha = 255, kShotEffectLife = 180, kShotEffectCount = 20;
constexpr int32_t kShotEffectStep = -4;

}  // namespace

void field_shot_fire(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float px = g.f12(), py = g.f14(), pz = bits_f32(g.a2());
    const float dx = bits_f32(g.a3()), dy = bits_f32(g.arg(4)), dz = bits_f32(g.arg(5));
    for (uint32_t i = 0; i < kFieldShotCount; i++) {
        const uint32_t entry = kFieldShotList + 4 * i;
        if (g.u32(entry) != 0) continue;
        const uint32_t shot = field_spawn_from_descriptor(rdram, ctx, sym::field::field_shot_descriptor, kShotLayer);
        if (shot == 0) continue;
        g.wf32(shot + kShotPosition, px);
        g.wf32(shot + kShotPosition + 4, py);
        g.wf32(shot + kShotPosition + 8, pz);
        const uint32_t heading = GuestCall(rdram, ctx).f12(dx).f14(dz).call(sym::angle_atan2).v0();
        const float s = GuestCall(rdram, ctx).a(0, heading).call(sym::angle_sin).f0();
        const float c = GuestCall(rdram, ctx).a(0, heading).call(sym::angle_cos).f0();
        const float back_x = kShotTailOffset * s, back_z = kShotTailOffset * c;
        g.wf32(shot + kShotTail, px - back_x);
        g.wf32(shot + kShotTail + 4, py);
        g.wf32(shot + kShotTail + 8, pz - back_z);
        const float yy = dy * dy, xx = dx * dx, zz = dz * dz;
        const float len = GuestCall(rdram, ctx).f12(yy + xx + zz).call(sym::math_sqrtf).f0();
        g.wf32(shot + kShotVelocity, dx / len * kShotSpeedPerFrame);
        g.wf32(shot + kShotVelocity + 4, dy / len * kShotSpeedPerFrame);
        g.wf32(shot + kShotSpeed, kShotSpeedPerFrame);
        g.wf32(shot + kShotVelocity + 8, dz / len * kShotSpeedPerFrame);
        g.w32(entry, shot);
        g.ret(shot);
        return;
    }
    g.ret(0);
}

void field_shot_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t shot = g.a0();
    const float x = g.f32(shot + kShotPosition), y = g.f32(shot + kShotPosition + 4);
    const uint32_t z = g.u32(shot + kShotPosition + 8);
    GuestCall effect(rdram, ctx);
    effect.f12(x).f14(y).a(2, z).a(3, f32_bits(0.0f)).stackf(4, 0.0f).stackf(5, 0.0f).stackf(6, 0.0f);
    effect.stack(7, kShotEffectColour).stack(8, kShotEffectColour).stack(9, kShotEffectColour).stack(10, 0);
    effect.stack(11, kShotEffectAlpha).stack(12, 0).stack(13, kShotEffectLife);
    effect.stack(14, static_cast<uint32_t>(kShotEffectStep)).stack(15, g.u32(sym::field::field_shot_effect_scale));
    effect.stack(16, kShotEffectCount).stack(17, 0).call(sym::spawn_positioned_process);
    GuestCall sound(rdram, ctx);
    sound.f12(x).f14(y).a(2, z).a(3, f32_bits(kShotRange)).stack(4, kShotSound);
    sound.call(sym::field::field_play_positional_sound);
    g.w16(shot + kShotFrames, 0);
    g.wf32(shot + kShotFlown, 0.0f);
    call(rdram, ctx, sym::process_goto, shot, sym::field::field_shot_fly);
}

void field_shot_fly(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t shot = g.a0();
    float p[3], v[3];
    for (uint32_t i = 0; i < 3; i++) {
        v[i] = g.f32(shot + kShotVelocity + 4 * i);
        p[i] = g.f32(shot + kShotPosition + 4 * i) + v[i];
        g.wf32(shot + kShotPosition + 4 * i, p[i]);
    }
    const float flown = g.f32(shot + kShotFlown) + g.f32(shot + kShotSpeed);
    g.wf32(shot + kShotFlown, flown);
    if (flown >= kShotRange) {
        call(rdram, ctx, sym::field::field_release_listed_object, shot);
        return;
    }
    // The stretch flown in the previous frame.
    float two_back[3], one_back[3];
    for (uint32_t i = 0; i < 3; i++) {
        const float twice = 2.0f * v[i];
        two_back[i] = p[i] - twice;
        one_back[i] = p[i] - v[i];
    }
    GuestCall probe(rdram, ctx);
    probe.f12(two_back[0]).f14(two_back[1]).a(2, f32_bits(two_back[2])).a(3, f32_bits(one_back[0]));
    probe.stackf(4, one_back[1]).stackf(5, one_back[2]).call(sym::collision_probe_excl5);
    if (probe.v0() != 0) call(rdram, ctx, sym::field::field_release_listed_object, shot);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_shot_start, 0xD0),
    QV_FN(field_shot_fly, 0xF8),
    QV_FN(field_shot_fire, 0x1C0))
// clang-format on

}  // namespace game::field
