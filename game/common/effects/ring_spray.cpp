// Effects whose character is where their init puts the sprites: a flat ring
// of animated sprites around the built position, a ring standing across the
// camera's line of sight, and a spray thrown out along the owner's direction
// that drifts away from (or toward) the owner's point as it fades.
#include "effect_handler.h"

namespace game::common {

using namespace effect;

namespace {

constexpr uint32_t kRingTurn = 0x2000;
constexpr uint32_t kRingAngleMask = 0x1FFF;
constexpr uint32_t kRingQuarterTurn = 0x800;
constexpr double kRingRadius = 6.5;
constexpr uint32_t kRingCameraHeading = 0x232;  // in game_state
constexpr uint32_t kRingAnimRepeats = 0x1;
constexpr uint32_t kRingAnimOnceEnded = 0x20;

constexpr uint32_t kSprayOwnerPoint = 0x6C;  // x, y, z
constexpr uint32_t kSprayOwnerDirX = 0x7C;
constexpr uint32_t kSprayOwnerDirY = 0x80;
constexpr uint32_t kSprayOwnerDirZ = 0xA0;
constexpr uint32_t kSpraySpeedRange = 100;
constexpr double kSpraySpeedScale = 100.0;
constexpr uint32_t kSprayJitterRange = 200;
constexpr int32_t kSprayJitterCentre = 100;

}  // namespace

namespace effect {

// Throws the sprites out along the owner's direction vector, each at a
// random speed with a random spread per axis. The three overlay constants
// are the fallback length of a zero vector, the base speed and the spread
// divisor.
void spray_scatter(uint8_t* rdram, MipsContext* ctx, uint32_t fallback, uint32_t base_speed, uint32_t spread) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    if (!effect_objects_made(rdram, ctx, effect)) return;
    const uint32_t owner = g.u32(effect + kParent);
    const float v[3] = {g.f32(owner + kSprayOwnerDirX), g.f32(owner + kSprayOwnerDirY), g.f32(owner + kSprayOwnerDirZ)};
    float len = GuestCall(rdram, ctx).f12(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]).call(sym::math_sqrtf).f0();
    if (len <= 0.0f) len = g.F(fallback);
    const float u[3] = {v[0] / len, v[1] / len, v[2] / len};
    for (uint32_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const int32_t r = effect_random(rdram, ctx, kSpraySpeedRange);
        const float speed = static_cast<float>(r / kSpraySpeedScale + g.D(base_speed));
        const uint32_t slot = listed_slot_record(g, list, i);
        for (uint32_t k = 0; k < 3; k++) {
            const int32_t w = effect_random(rdram, ctx, kSprayJitterRange) - kSprayJitterCentre;
            const uint32_t at = slot + kSlotX + 4 * k;
            const double out = (w / g.D(spread) + u[k]) * speed;
            g.wf32(at, static_cast<float>(out + g.f32(at)));
        }
    }
    call(rdram, ctx, sym::process_goto, effect, sym::common::effect_spray_main);
}

}  // namespace effect

// Sprites evenly spaced on a flat circle of radius 6.5 around their built
// position, from a random start angle; then they animate.
void effect_flat_ring_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    if (!effect_objects_made(rdram, ctx, effect)) return;
    const int32_t r = effect_random(rdram, ctx, kRingTurn);
    for (uint32_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const int32_t n = g.u8(effect + kObjectCount);
        const int32_t spaced = static_cast<int32_t>(i * kRingTurn) / n;
        const int16_t angle = static_cast<int16_t>((spaced + r) & kRingAngleMask);
        const uint32_t slot = listed_slot_record(g, list, i);
        const float c = effect_angle_sine(rdram, ctx, sym::angle_cos, angle);
        g.wf32(slot + kSlotX, static_cast<float>(g.f32(slot + kSlotX) + c * kRingRadius));
        const float s = effect_angle_sine(rdram, ctx, sym::angle_sin, angle);
        g.wf32(slot + kSlotZ, static_cast<float>(g.f32(slot + kSlotZ) + s * kRingRadius));
    }
    call(rdram, ctx, sym::process_goto, effect, sym::common::effect_animate_main);
}

// Animates and fades the sprites. The effect ends once its duration has
// passed and its animation repeats or has run to its end, or when the owner
// of its owner asks.
void effect_animate_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    const uint16_t mode = g.u16(listed_slot_record(g, list, 0) + kSlotAnimMode);
    call(rdram, ctx, sym::model_sequence_step_all, effect);
    call(rdram, ctx, sym::common::effect_fade_step, effect, list);
    const bool may_end = (mode & kRingAnimRepeats) != 0 || (g.u32(effect + kAnimState) & kRingAnimOnceEnded) != 0;
    const uint16_t old = effect_count_frame(g, effect);
    const uint32_t parent = g.u32(effect + kParent);
    const uint32_t top = parent != 0 ? g.u32(parent + kParent) : 0;
    if ((old > g.u16(effect + kDuration) && may_end) || handler_end_requested(g, top)) {
        effect_finish(rdram, ctx, effect, list);
    }
}

// Sprites on a circle of radius `param` standing across the camera's line of
// sight, evenly spaced with a random jitter of up to half a space; then they
// fade.
void effect_view_ring_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    const int32_t across = (g.s16(sym::game_state + kRingCameraHeading) - kRingQuarterTurn) & kRingAngleMask;
    const float cb = effect_angle_sine(rdram, ctx, sym::angle_cos, across);
    const float sb = effect_angle_sine(rdram, ctx, sym::angle_sin, across);
    if (!effect_objects_made(rdram, ctx, effect)) return;
    for (uint32_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t n = g.u8(effect + kObjectCount);
        const int32_t space = static_cast<int32_t>(kRingTurn / n);
        const int32_t j = effect_random(rdram, ctx, static_cast<uint32_t>(space / 2));
        const int16_t angle = static_cast<int16_t>(static_cast<int32_t>(i * kRingTurn) / static_cast<int32_t>(n) + j);
        const uint32_t slot = listed_slot_record(g, list, i);
        const float c = effect_angle_sine(rdram, ctx, sym::angle_cos, angle);
        g.wf32(slot + kSlotX, g.f32(effect + kParam) * c * cb + g.f32(slot + kSlotX));
        g.wf32(slot + kSlotZ, g.f32(effect + kParam) * c * sb + g.f32(slot + kSlotZ));
        const float s = effect_angle_sine(rdram, ctx, sym::angle_sin, angle);
        g.wf32(slot + kSlotY, g.f32(effect + kParam) * s + g.f32(slot + kSlotY));
    }
    call(rdram, ctx, sym::process_goto, effect, sym::common::effect_fade_main);
}

void effect_spray_init_a(uint8_t* rdram, MipsContext* ctx) {
    spray_scatter(rdram, ctx, sym::common::effect_spray_a_fallback_length, sym::common::effect_spray_a_base_speed,
                  sym::common::effect_spray_a_spread);
}

// Fades the sprites and moves each away from the owner's point by its offset
// times K / (elapsed + 1), K the overlay's drift factor (toward the point
// when K is negative).
void effect_spray_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    const uint32_t owner = g.u32(effect + kParent);
    float target[3];
    for (uint32_t k = 0; k < 3; k++) target[k] = g.f32(owner + kSprayOwnerPoint + 4 * k);
    call(rdram, ctx, sym::common::effect_fade_step, effect, list);
    for (uint32_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t slot = listed_slot_record(g, list, i);
        for (uint32_t k = 0; k < 3; k++) {
            const uint32_t at = slot + kSlotX + 4 * k;
            const float p = g.f32(at);
            const double share = static_cast<double>(p - target[k]) / (g.u16(effect + kElapsed) + 1.0);
            g.wf32(at, static_cast<float>(share * g.D(sym::common::effect_spray_drift_factor) + p));
        }
    }
    if (effect_frame_ends(g, effect)) effect_finish(rdram, ctx, effect, list);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(effect_flat_ring_init, 0x168),
    QV_FN(effect_animate_main, 0xCC),
    QV_FN(effect_view_ring_init, 0x1EC),
    QV_FN(effect_spray_init_a, 0x224),
    QV_FN(effect_spray_main, 0x1C8))
// clang-format on

}  // namespace game::common
