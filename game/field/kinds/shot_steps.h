// Steps shared by the kinds that fly along their velocity: the positional
// sound, the object spawned and attached (at rest or moving), the wall probe
// one velocity step ahead, the damage amount by scene and difficulty and the
// effect left standing.
#pragma once

#include "game/kit.h"
#include "kinds.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field::shot_steps {

constexpr float kShotStepsSoundRange = 400.0f;

inline float shot_pos(Guest g, uint32_t p, uint32_t i) { return g.f32(p + kinds::kWorkPosition + 4 * i); }
inline float shot_vel(Guest g, uint32_t p, uint32_t i) { return g.f32(p + kinds::kWorkVelocity + 4 * i); }

// Plays sound `id` at the position of process `p`.
inline void play_sound(uint8_t* rdram, MipsContext* ctx, uint32_t p, uint32_t id) {
    const Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.f12(shot_pos(g, p, 0)).f14(shot_pos(g, p, 1)).a(2, f32_bits(shot_pos(g, p, 2)));
    c.a(3, f32_bits(kShotStepsSoundRange)).stack(4, id);
    c.call(sym::field::field_play_positional_sound);
}

// An object of `kind` at `at` moving with `vel`, with the angles, spawn flags
// and parameter given, attached to process `p` when made. Returns whether it
// was made.
inline bool spawn_attached(uint8_t* rdram, MipsContext* ctx, uint32_t p, const float at[3], const float vel[3],
                           uint32_t ax, uint32_t ay, uint32_t az, uint32_t kind, uint32_t flags, uint32_t param) {
    GuestCall c(rdram, ctx);
    c.f12(at[0]).f14(at[1]).a(2, f32_bits(at[2])).a(3, f32_bits(vel[0]));
    c.stackf(4, vel[1]).stackf(5, vel[2]).stack(6, ax).stack(7, ay).stack(8, az);
    c.stack(9, kind).stack(10, flags).stack(11, param);
    const uint32_t q = c.call(sym::field::field_spawn_object_at).v0();
    if (q != 0) call(rdram, ctx, sym::field::field_attach_object, q, p);
    return q != 0;
}

// A resting object of `kind` at `at`, attached to process `p` when made.
// Returns whether it was made.
inline bool leave_object(uint8_t* rdram, MipsContext* ctx, uint32_t p, const float at[3], uint32_t ax, uint32_t ay,
                         uint32_t az, uint32_t kind) {
    const float rest[3] = {0.0f, 0.0f, 0.0f};
    return spawn_attached(rdram, ctx, p, at, rest, ax, ay, az, kind, 0, 0);
}

// Whether a wall lies between process `p` and where one velocity step takes it.
inline bool wall_ahead(uint8_t* rdram, MipsContext* ctx, uint32_t p) {
    const Guest g(rdram, ctx);
    const float x = shot_pos(g, p, 0), y = shot_pos(g, p, 1), z = shot_pos(g, p, 2);
    GuestCall c(rdram, ctx);
    c.f12(x).f14(y).a(2, f32_bits(z)).a(3, f32_bits(x + shot_vel(g, p, 0)));
    c.stackf(4, y + shot_vel(g, p, 1)).stackf(5, z + shot_vel(g, p, 2));
    return c.call(sym::collision_probe_excl5).v0() != 0;
}

// `base` scaled by the difficulty value of process `p`'s kind (single
// precision), truncated toward zero; a negative product, or one past the
// unsigned range, is all ones.
inline uint32_t scaled_amount(uint8_t* rdram, MipsContext* ctx, uint32_t p, float base) {
    const float k = GuestCall(rdram, ctx)
                        .a(0, Guest(rdram, ctx).u8(p + kinds::kWorkKind))
                        .call(sym::field::field_value_for_difficulty)
                        .f0();
    const float v = base * k;
    if (!(v >= 0.0f && v < 4294967296.0f)) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(v);
}

// The damage of process `p`: the scene's tens plus `extra`, scaled by its
// kind's difficulty value; a negative product is all ones.
inline uint32_t scene_damage_amount(uint8_t* rdram, MipsContext* ctx, uint32_t p, uint32_t extra) {
    const uint32_t scene = call(rdram, ctx, sym::location_number_get) & 0xFFFF;
    return scaled_amount(rdram, ctx, p, static_cast<float>(scene / 10 * 10 + extra));
}

// The damage of the flying shots: the scene's tens plus five.
inline uint32_t damage_amount(uint8_t* rdram, MipsContext* ctx, uint32_t p) {
    return scene_damage_amount(rdram, ctx, p, 5);
}

// An effect of `kind` at (x, y, z), standing still.
inline void still_effect(uint8_t* rdram, MipsContext* ctx, float x, float y, float z, uint32_t kind) {
    GuestCall c(rdram, ctx);
    c.f12(x).f14(y).a(2, f32_bits(z)).a(3, f32_bits(0.0f));
    c.stackf(4, 0.0f).stackf(5, 0.0f).stack(6, kind);
    c.call(sym::companion::field_spawn_effect);
}

}  // namespace game::field::shot_steps
