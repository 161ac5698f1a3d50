// Particle requests of the field effect kinds: one call of the scene's
// positioned-process spawner per particle, and the game's arithmetic for the
// random offsets, scales and velocities of a request.
#pragma once

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/companion.h"
#include "sym/main.h"

namespace game::companion::effects::effect_particles {

// Fields of the field effect process.
constexpr uint32_t kTimer = 0x3C;      // u16
constexpr uint32_t kVelocityY = 0x44;  // f32
constexpr uint32_t kPosition = 0x94;   // f32 x, y, z
constexpr uint32_t kTick = 0xA6;       // u16
constexpr uint32_t kPhase = 0xA8;      // u8

// The constants of the emitters and animators, by offset from
// effect_update_constants (f32 unless marked f64).
namespace constant {
constexpr uint32_t blast_spark_scale = 0x00, blast_flash_scale = 0x04, blast_smoke_vy = 0x08;
constexpr uint32_t blast_smoke_scale = 0x0C, blast_ring_scale = 0x10;
constexpr uint32_t puffs_vy = 0x14, puffs_scale = 0x18;
constexpr uint32_t player_smoke_vy = 0x1C, player_smoke_divisor = 0x24, player_smoke_base = 0x2C;  // f64 pair
constexpr uint32_t player_flame_scale = 0x34;
constexpr uint32_t stretch_step = 0x3C;  // f64
constexpr uint32_t blaze_fire_scale = 0x44, blaze_flame_scale = 0x48, blaze_smoke_vy = 0x4C;
constexpr uint32_t burst_flame_base = 0x54, burst_flame_divisor = 0x5C;  // f64
constexpr uint32_t burst_circle_vy = 0x64, burst_circle_scale = 0x68, burst_extra_vy = 0x6C;
constexpr uint32_t burst_extra_divisor = 0x74, burst_extra_base = 0x7C;  // f64
constexpr uint32_t streak_slowing = 0x84, streak_height = 0x8C;          // f64
constexpr uint32_t orb_shed_vy = 0x94;
constexpr uint32_t orb_grow = 0x9C, orb_shrink = 0xA4;             // f64
constexpr uint32_t whirl_height = 0xAC, whirl_height_base = 0xB4;  // f64
constexpr uint32_t widening_step = 0xBC;                           // f64
constexpr uint32_t fountain_spark_scale = 0xC4, fountain_spark_accel = 0xC8;
constexpr uint32_t fountain_ember_divisor = 0xCC, fountain_ember_base = 0xD4;  // f64
constexpr uint32_t wide_flash_scale = 0xDC, wide_spark_scale = 0xE0, wide_spark_accel = 0xE4;
constexpr uint32_t wide_ember_divisor = 0xEC, wide_ember_base = 0xF4;                // f64
constexpr uint32_t puff_black_divisor = 0xFC, puff_black_base = 0x104;               // f64
constexpr uint32_t puff_grey_divisor = 0x10C, puff_grey_base = 0x114;                // f64
constexpr uint32_t wide_burst_flame_base = 0x11C, wide_burst_flame_divisor = 0x124;  // f64
constexpr uint32_t wide_burst_circle_vy = 0x12C, wide_burst_extra_vy = 0x130;
}  // namespace constant

inline float constant_f32(const Guest& g, uint32_t offset) {
    return g.f32(sym::companion::effect_update_constants + offset);
}
inline double constant_f64(const Guest& g, uint32_t offset) {
    return g.f64(sym::companion::effect_update_constants + offset);
}

// Reads the frame counter c of the effect and stores c + 1 (16-bit).
inline uint32_t count_frame(const Guest& g, uint32_t process) {
    const uint32_t c = g.u16(process + kTimer);
    g.w16(process + kTimer, c + 1);
    return c;
}

// One particle: where it starts, how it moves, its two colours, its alpha and
// the alpha's change per frame, its scale and its sprite kind.
struct Particle {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float vx = 0.0f, vy = 0.0f, vz = 0.0f, accel = 0.0f;
    uint32_t prim[3] = {0, 0, 0};
    uint32_t env[3] = {0, 0, 0};
    uint32_t alpha = 0;
    int32_t step = 0;
    float scale = 0.0f;
    uint32_t kind = 0;
};

// Asks for the particle (flags 0); the spawner's result is not looked at.
inline void emit(uint8_t* rdram, MipsContext* ctx, const Particle& p) {
    GuestCall c(rdram, ctx);
    c.f12(p.x).f14(p.y).a(2, f32_bits(p.z)).a(3, f32_bits(p.vx));
    c.stackf(4, p.vy).stackf(5, p.vz).stackf(6, p.accel);
    for (unsigned i = 0; i < 3; i++) c.stack(7 + i, p.prim[i]).stack(10 + i, p.env[i]);
    c.stack(13, p.alpha).stack(14, static_cast<uint32_t>(p.step)).stackf(15, p.scale).stack(16, p.kind).stack(17, 0);
    c.call(sym::spawn_positioned_process);
}

// One draw of the game's random numbers: 0 to n - 1.
inline int32_t draw(uint8_t* rdram, MipsContext* ctx, uint32_t n) {
    return static_cast<int32_t>(call(rdram, ctx, sym::random_below, n));
}

// base + (r(n) - centre) / divisor: the offset in double precision, added to
// the widened base and rounded to single precision.
inline float scatter(uint8_t* rdram, MipsContext* ctx, float base, uint32_t n, int32_t centre, double divisor) {
    const double offset = static_cast<double>(draw(rdram, ctx, n) - centre) / divisor;
    return static_cast<float>(static_cast<double>(base) + offset);
}

// (r(n) - centre) / 100, rounded to single precision.
inline float spread(uint8_t* rdram, MipsContext* ctx, uint32_t n, int32_t centre) {
    return static_cast<float>(static_cast<double>(draw(rdram, ctx, n) - centre) / 100.0);
}

// -(r(n) + bias) / 100, rounded to single precision.
inline float spread_back(uint8_t* rdram, MipsContext* ctx, uint32_t n, int32_t bias) {
    return static_cast<float>(-(static_cast<double>(draw(rdram, ctx, n) + bias) / 100.0));
}

// r(n) / divisor + base, in double precision, rounded to single precision.
inline float random_scale(uint8_t* rdram, MipsContext* ctx, uint32_t n, double divisor, double base) {
    return static_cast<float>(static_cast<double>(draw(rdram, ctx, n)) / divisor + base);
}

// base + factor * s, with the sine or cosine s widened to double.
inline float around(float base, double factor, float s) {
    return static_cast<float>(static_cast<double>(base) + factor * static_cast<double>(s));
}

// A random 13-bit angle (the float round trip of the game leaves it as drawn).
inline uint32_t random_angle(uint8_t* rdram, MipsContext* ctx) {
    return static_cast<uint32_t>(draw(rdram, ctx, 0x2000));
}

inline float sine(uint8_t* rdram, MipsContext* ctx, uint32_t angle) {
    GuestCall c(rdram, ctx);
    return c.a(0, angle).call(sym::angle_sin).f0();
}

inline float cosine(uint8_t* rdram, MipsContext* ctx, uint32_t angle) {
    GuestCall c(rdram, ctx);
    return c.a(0, angle).call(sym::angle_cos).f0();
}

}  // namespace game::companion::effects::effect_particles
