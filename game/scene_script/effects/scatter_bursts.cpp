// Scatter bursts: many small particles over a square around a point. The
// rising burst starts 60 particles in 30 columns that float upward, speeding
// up as they age, spinning and fading out; the radial burst starts 50
// upright streaks that grow and fade, each living longer the farther it
// stands from the burst's centre. All their randomness comes from the
// effects' own random numbers, so a burst made right after a reset repeats
// the same pattern.
#include "game/kit.h"
#include "scene_script/effects/camera_facing.h"
#include "scene_script/effects/effect_spawn.h"
#include "scene_script/effects/fx_slot.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scatter_bursts_detail {

namespace ss = sym::scene_script;

// Particle work area: position, scale, opacity (the radial streak's lifetime
// factor once set up) and rise speed (floats), then the frame counter and the
// duration.
constexpr uint32_t kPosX = 0x90, kScaleY = 0xA0, kLifetime = 0xA8, kSpeed = 0xAC;
constexpr uint32_t kCounter = 0xB0, kDuration = 0xB2;  // u16
constexpr uint32_t kFloatWords = 8;

constexpr uint32_t kColumns = 30, kPerColumn = 2, kStreaks = 50;
constexpr uint32_t kLife = 90;   // frames
constexpr uint16_t kSpin = 113;  // angle units per frame about each axis
constexpr float kStreakLength = 300.0f;

// The radial burst's centre x, y, z and spread.
constexpr uint32_t kCentre = ss::fx_homing_target, kSpread = ss::fx_homing_divisor;

float random_unit(uint8_t* rdram, MipsContext* ctx) {
    GuestCall c(rdram, ctx);
    return c.call(ss::scene_random_unit).f0();
}

// A point of the square: the centre shifted by (r - 0.5) x spread in x, then in z.
struct Ground {
    float x, z;
};
Ground scatter(uint8_t* rdram, MipsContext* ctx, float x, float z, float spread) {
    const float dx = (random_unit(rdram, ctx) - 0.5f) * spread;
    const float dz = (random_unit(rdram, ctx) - 0.5f) * spread;
    return {x + dx, z + dz};
}

// One particle of unit scale and full opacity with its rise speed, for 90 frames.
void spawn_particle(uint8_t* rdram, MipsContext* ctx, uint32_t spawner, Ground at, float y, float speed) {
    GuestCall c(rdram, ctx);
    c.f12(at.x).f14(y).a(2, f32_bits(at.z)).a(3, f32_bits(1.0f));
    c.stackf(4, 1.0f).stackf(5, 1.0f).stackf(6, 1.0f).stackf(7, speed).stack(8, kLife);
    c.call(spawner);
}

// f12 x, f14 y, a2 z, a3 scale x; on the stack scale y, scale z, opacity,
// rise speed and the duration (the low half of its word).
void spawn(uint8_t* rdram, MipsContext* ctx, uint32_t descriptor) {
    Guest g(rdram, ctx);
    uint32_t words[kFloatWords] = {f32_bits(g.f12()), f32_bits(g.f14()), g.a2(), g.a3()};
    for (uint32_t i = 4; i < kFloatWords; i++) words[i] = g.arg(i);
    const uint32_t duration = g.arg(8) & 0xFFFF;
    const uint32_t p = effect_spawn::spawn(rdram, ctx, descriptor);
    if (p == 0) {
        g.ret(0);
        return;
    }
    for (uint32_t i = 0; i < kFloatWords; i++) g.w32(p + kPosX + 4 * i, words[i]);
    g.w16(p + kCounter, 0);
    g.w16(p + kDuration, duration);
    g.ret(1);
}

uint32_t first_slot(const Guest& g) { return g.u32(g.u32(g.a1()) + fx_slot::kSlot); }

}  // namespace scatter_bursts_detail

// Restarts the effects' random numbers and forgets the last radial burst.
void scene_fx_scatter_reset(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scatter_bursts_detail;
    call(rdram, ctx, sym::scene_script::effect_random_seed_reset);
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < 3; i++) g.wf32(d::kCentre + 4 * i, 0.0f);
    g.wf32(d::kSpread, 0.0f);
}

// f12 centre x, f14 height, a2 centre z, a3 spread: 30 columns of two rising
// particles, each with its own speed. A spawn refused for want of a process
// is not tried again.
void scene_fx_scatter_rising(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scatter_bursts_detail;
    Guest g(rdram, ctx);
    const float x = g.f12(), y = g.f14(), z = bits_f32(g.a2()), spread = bits_f32(g.a3());
    for (uint32_t column = 0; column < d::kColumns; column++) {
        const d::Ground at = d::scatter(rdram, ctx, x, z, spread);
        for (uint32_t i = 0; i < d::kPerColumn; i++) {
            const float speed = g.F(sym::scene_script::scene_fx_rising_speed_max) * d::random_unit(rdram, ctx);
            d::spawn_particle(rdram, ctx, sym::scene_script::scene_fx_rising_spawn, at, y, speed);
        }
    }
}

// f12 centre x, f14 height, a2 centre z, a3 spread: keeps the centre and the
// spread for the streaks' set-up, then 50 radial streaks.
void scene_fx_scatter_radial(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scatter_bursts_detail;
    Guest g(rdram, ctx);
    const float x = g.f12(), y = g.f14(), z = bits_f32(g.a2()), spread = bits_f32(g.a3());
    g.wf32(d::kCentre + 0, x);
    g.wf32(d::kCentre + 4, y);
    g.wf32(d::kCentre + 8, z);
    g.wf32(d::kSpread, spread);
    for (uint32_t i = 0; i < d::kStreaks; i++) {
        const d::Ground at = d::scatter(rdram, ctx, x, z, spread);
        const float speed = g.F(sym::scene_script::scene_fx_radial_speed_max) * d::random_unit(rdram, ctx);
        d::spawn_particle(rdram, ctx, sym::scene_script::scene_fx_radial_spawn, at, y, speed);
    }
}

void scene_fx_rising_spawn(uint8_t* rdram, MipsContext* ctx) {
    scatter_bursts_detail::spawn(rdram, ctx, sym::scene_script::scene_fx_rising_descriptor);
}

void scene_fx_radial_spawn(uint8_t* rdram, MipsContext* ctx) {
    scatter_bursts_detail::spawn(rdram, ctx, sym::scene_script::scene_fx_radial_descriptor);
}

// A rising particle: climbs by its speed, which grows with its age, spins
// about all three axes and fades from 255 to 0 over its duration T; it ends
// in the frame after the one that reaches T. A duration of 0 ends it at once,
// before it divides by zero.
void fx_sprite_882_update(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scatter_bursts_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), slot = d::first_slot(g);
    const uint32_t t = g.u16(process + d::kCounter), duration = g.u16(process + d::kDuration);
    if (duration == 0) {
        call(rdram, ctx, sym::process_destroy, process);
        return;
    }
    const float s = static_cast<float>(t) / static_cast<float>(duration);
    const float climb = (1.0f + g.F(sym::scene_script::scene_fx_rising_speed_growth) * s) * g.f32(process + d::kSpeed);
    g.wf32(slot + fx_slot::kPosY, g.f32(slot + fx_slot::kPosY) + climb);
    g.w8(slot + fx_slot::kPrimColour + 3, effect_spawn::unsigned_word(255.0f - 255.0f * s));
    for (const uint32_t axis : {fx_slot::kRotX, fx_slot::kRotY, fx_slot::kRotZ}) {
        g.w16(slot + axis, g.u16(slot + axis) + d::kSpin);
    }
    g.w16(process + d::kCounter, t + 1);
    if (duration < t) call(rdram, ctx, sym::process_destroy, process);
}

// A radial streak: with L its lifetime factor (its distance from the burst's
// centre over the spread) and f = (t / T) / L, it fades from 255 to 0 and
// grows from nothing upward while it turns its face to the camera about the
// vertical, and ends once t passes trunc(T x L). A duration of 0 or a
// lifetime factor of 0 (a streak on the centre) leaves it no frame to live:
// it ends at once instead of dividing by zero.
void fx_sprite_882_homing_update(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scatter_bursts_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), slot = d::first_slot(g);
    const uint32_t t = g.u16(process + d::kCounter), duration = g.u16(process + d::kDuration);
    const float lifetime = g.f32(process + d::kLifetime);
    if (duration == 0 || lifetime == 0.0f) {
        call(rdram, ctx, sym::process_destroy, process);
        return;
    }
    const float f = static_cast<float>(t) / static_cast<float>(duration) / lifetime;
    g.w8(slot + fx_slot::kPrimColour + 3, effect_spawn::unsigned_word(255.0f - 255.0f * f));
    camera_facing::face_camera_yaw(rdram, ctx, slot);
    const float stretch = d::kStreakLength * g.F(sym::scene_script::scene_fx_radial_stretch);
    g.wf32(slot + fx_slot::kScaleY, stretch * g.f32(process + d::kScaleY) * f);
    g.w16(process + d::kCounter, t + 1);
    if (trunc_to_s32(static_cast<float>(duration) * lifetime) < static_cast<int32_t>(t)) {
        call(rdram, ctx, sym::process_destroy, process);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_fx_scatter_rising, 0x124),
    QV_FN(scene_fx_scatter_reset, 0x3C),
    QV_FN(scene_fx_scatter_radial, 0x14C),
    QV_FN(scene_fx_rising_spawn, 0x9C),
    QV_FN(scene_fx_radial_spawn, 0x9C),
    QV_FN(fx_sprite_882_update, 0x194),
    QV_FN(fx_sprite_882_homing_update, 0x1E8))
// clang-format on

}  // namespace game::scene_script
