// The spiral and the orbit: objects arranged around the vertical axis through
// the effect position and turned about it. The spiral lays its objects along
// half a turn of a rising spiral whose radius varies along it, turns slowly,
// spins each object and fades the later ones more; the orbit spreads its
// objects evenly on a circle of radius 5 at random heights and circles fast,
// flipping each object between two orientations every frame.
#include <cmath>

#include "effect_motion.h"
#include "effect_record.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::common {

using namespace effect;

namespace {

constexpr double kSpiralRise = 18.0;
constexpr double kSpiralRadiusSlope = 5.0;
constexpr double kSpiralRadiusPivot = 2.0;
constexpr double kSpiralOne = 1.0;
constexpr float kSpiralHalfTurn = 4096.0f;
constexpr uint32_t kSpiralSpinSpacing = 256;
constexpr float kSpiralSpinSpeed = 256.0f;
constexpr int32_t kSpiralTurnPerFrame = 48;

constexpr int32_t kOrbitTurn = 0x2000;
constexpr uint32_t kOrbitRiseRange = 200;
constexpr double kOrbitTenths = 10.0;
constexpr uint32_t kOrbitSizeChoices = 2;
constexpr int32_t kOrbitTurnPerFrame = 384;
constexpr double kOrbitFlipStep = 4096.0;
constexpr double kOrbitFlipBias = 0.5;

// Object i's place along the spiral: (i + 1) / (n + 1), as a float.
float spiral_fraction(uint32_t i, uint32_t n) {
    return static_cast<float>((static_cast<double>(i) + kSpiralOne) / (static_cast<double>(n) + kSpiralOne));
}

// The spiral's radius at r with the radius factor k: 1.0 at r = 0.4.
float spiral_radius(double r, double k) {
    return static_cast<float>(k * std::fabs(r * kSpiralRadiusSlope - kSpiralRadiusPivot) + kSpiralOne);
}

// The object's angle about the spiral's axis, before it turns.
int32_t spiral_angle(float rf) { return trunc_to_s32(static_cast<double>(rf * kSpiralHalfTurn)); }

}  // namespace

// Lays the objects along the spiral from the effect position (which the
// builder left in each slot): raised, turned, spaced, sized and faded by
// their place on it.
void effect_spiral_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    if (!effect_objects_made(rdram, ctx, effect)) return;
    const double k_radius = g.D(sym::common::effect_spiral_radius_setup);
    const double k_scale = g.D(sym::common::effect_spiral_scale_factor);
    const double k_alpha = g.D(sym::common::effect_spiral_alpha_setup);
    for (uint8_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t slot = listed_slot_record(g, list, i);
        const float rf = spiral_fraction(i, g.u8(effect + kObjectCount));
        const double r = rf;
        g.wf32(slot + kSlotY, static_cast<float>(r * kSpiralRise + static_cast<double>(g.f32(slot + kSlotY))));
        const int16_t a = static_cast<int16_t>(spiral_angle(rf));
        const float radius = spiral_radius(r, k_radius);
        g.wf32(slot + kSlotX, g.f32(slot + kSlotX) + radius * effect_angle_sine(rdram, ctx, sym::angle_sin, a));
        g.wf32(slot + kSlotZ, g.f32(slot + kSlotZ) + radius * effect_angle_sine(rdram, ctx, sym::angle_cos, a));
        g.w16(slot + kSlotAngleY, (i * kSpiralSpinSpacing) & kMotionAngleMask);
        const float size = static_cast<float>(static_cast<double>(radius * g.f32(effect + kScale)) * k_scale);
        g.wf32(slot + kSlotScaleX, size);
        g.wf32(slot + kSlotScaleZ, size);
        g.w8(slot + kSlotColor1Alpha, motion_alpha_byte((kSpiralOne - r) * k_alpha));
    }
    call(rdram, ctx, sym::process_goto, effect, sym::common::effect_spiral_main);
}

// Turns the spiral 48 units a frame about its axis, spins each object the
// faster the later it is on the spiral and fades its alpha toward 0 over the
// duration. No colour fade step.
void effect_spiral_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    const double k_radius = g.D(sym::common::effect_spiral_radius_factor);
    const double k_alpha = g.D(sym::common::effect_spiral_alpha_factor);
    const uint16_t elapsed = g.u16(effect + kElapsed);
    const float p = static_cast<float>(static_cast<double>(static_cast<float>(elapsed + kSpiralOne)) /
                                       (static_cast<double>(g.u16(effect + kDuration)) + kSpiralOne));
    for (uint8_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t slot = listed_slot_record(g, list, i);
        const float rf = spiral_fraction(i, g.u8(effect + kObjectCount));
        const double r = rf;
        const float spun = rf * kSpiralSpinSpeed + static_cast<float>(g.s16(slot + kSlotAngleY));
        g.w16(slot + kSlotAngleY, static_cast<uint32_t>(trunc_to_s32(static_cast<double>(spun))) & kMotionAngleMask);
        const float radius = spiral_radius(r, k_radius);
        const int16_t a = static_cast<int16_t>(elapsed * kSpiralTurnPerFrame + spiral_angle(rf));
        g.wf32(slot + kSlotX, radius * effect_angle_sine(rdram, ctx, sym::angle_sin, a) + g.f32(effect + kPos));
        g.wf32(slot + kSlotZ, radius * effect_angle_sine(rdram, ctx, sym::angle_cos, a) + g.f32(effect + kPos + 8));
        const uint8_t start = motion_alpha_byte((kSpiralOne - r) * k_alpha);
        g.w8(slot + kSlotColor1Alpha, call(rdram, ctx, sym::common::byte_lerp, start, 0, f32_bits(p)));
    }
    if (effect_frame_ends(g, effect)) effect_finish(rdram, ctx, effect, list);
}

// Spreads the objects evenly on the circle about the effect position (left
// in each slot by the builder), each 0 to 19.9 higher and, at random, of
// single or double size.
void effect_orbit_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    if (!effect_objects_made(rdram, ctx, effect)) return;
    for (uint8_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const int32_t n = g.u8(effect + kObjectCount);
        const uint32_t slot = listed_slot_record(g, list, i);
        const int16_t a = static_cast<int16_t>(i * kOrbitTurn / n);
        motion_place_on_circle(rdram, ctx, slot, g.f32(slot + kSlotX), g.f32(slot + kSlotZ), a);
        const double rise = effect_random(rdram, ctx, kOrbitRiseRange);
        g.wf32(slot + kSlotY, static_cast<float>(rise / kOrbitTenths + static_cast<double>(g.f32(slot + kSlotY))));
        const double size = effect_random(rdram, ctx, kOrbitSizeChoices);
        effect_scale_by(g, slot, size + 1.0);
    }
    call(rdram, ctx, sym::process_goto, effect, sym::common::effect_orbit_main);
}

// Fades the colours, circles the objects 384 units a frame about the effect
// position at their heights and flips each between two orientations.
void effect_orbit_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    call(rdram, ctx, sym::common::effect_fade_step, effect, list);
    for (uint8_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const int32_t n = g.u8(effect + kObjectCount);
        const uint32_t slot = listed_slot_record(g, list, i);
        const int16_t a = static_cast<int16_t>(i * kOrbitTurn / n + g.u16(effect + kElapsed) * kOrbitTurnPerFrame);
        motion_place_on_circle(rdram, ctx, slot, g.f32(effect + kPos), g.f32(effect + kPos + 8), a);
        const double flipped = (static_cast<double>(i - n / 2) - kOrbitFlipBias) * kOrbitFlipStep +
                               static_cast<double>(g.s16(slot + kSlotAngleZ));
        g.w16(slot + kSlotAngleZ, static_cast<uint32_t>(trunc_to_s32(flipped)) & kMotionAngleMask);
    }
    if (effect_frame_ends(g, effect)) effect_finish(rdram, ctx, effect, list);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(effect_spiral_init, 0x2DC),
    QV_FN(effect_spiral_main, 0x35C),
    QV_FN(effect_orbit_init, 0x1C8),
    QV_FN(effect_orbit_main, 0x210))
// clang-format on

}  // namespace game::common
