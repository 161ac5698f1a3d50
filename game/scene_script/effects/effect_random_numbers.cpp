// The effects' own random numbers: one 32-bit seed, stepped by a linear
// congruential rule, separate from the game's main random source. The area
// scripts restart it before a burst so that the burst looks the same every
// time the scene plays; the four restart entries share one body.
#include "game/kit.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace effect_random_numbers_detail {

constexpr uint32_t kMultiplier = 0x5D588B65;

}  // namespace effect_random_numbers_detail

void effect_random_seed_reset(uint8_t* rdram, MipsContext* ctx) {
    Guest(rdram, ctx).w32(sym::scene_script::effect_random_seed, 1);
}

// seed = seed x 0x5D588B65 + 1, modulo 2^32; the new seed is the result.
void effect_random_next(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t seed = g.u32(sym::scene_script::effect_random_seed) * effect_random_numbers_detail::kMultiplier + 1u;
    g.w32(sym::scene_script::effect_random_seed, seed);
    g.ret(seed);
}

// The top byte of the next seed over 255: one of 256 values from 0.0 to 1.0,
// both ends included.
void scene_random_unit(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t top = call(rdram, ctx, sym::scene_script::effect_random_next) >> 24;
    Guest(rdram, ctx).retf(static_cast<float>(top) / 255.0f);
}

// The body of the four restart entries the area scripts call before their bursts.
void effect_random_restart(uint8_t* rdram, MipsContext* ctx) {
    call(rdram, ctx, sym::scene_script::effect_random_seed_reset);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_SHARED(scene_fx_seed_reset_a, 0x20, effect_random_restart),
    QV_FN(effect_random_seed_reset, 0x10),
    QV_FN(effect_random_next, 0x28),
    QV_FN(scene_random_unit, 0x4C),
    QV_SHARED(scene_fx_seed_reset_b, 0x20, effect_random_restart),
    QV_SHARED(scene_fx_seed_reset_c, 0x20, effect_random_restart),
    QV_SHARED(scene_fx_seed_reset_d, 0x20, effect_random_restart))
// clang-format on

}  // namespace game::scene_script
