// The cylinder drift: sprites scattered over an upright cylinder of radius
// 4.0 to 4.95 around the effect's position, which then drift in or out by a
// constant factor per frame while their scale changes by another and their
// colours fade.
#include "effect_steps.h"

namespace game::common {

using namespace effect;

namespace {

constexpr uint32_t kCylinderRadiusDraws = 20;
constexpr double kCylinderRadiusDivisor = 20.0;
constexpr double kCylinderRadius = 4.0;
constexpr uint32_t kCylinderTurn = 0x2000;
constexpr uint32_t kCylinderHeightDraws = 180;
constexpr double kCylinderHeightDivisor = 10.0;

// Moves the coordinate at `at` away from `axis` by `factor` times its offset.
void cylinder_drift(const Guest& g, uint32_t at, float axis, double factor) {
    const float p = g.f32(at);
    const float offset = p - axis;
    g.wf32(at, static_cast<float>(static_cast<double>(offset) * factor + static_cast<double>(p)));
}

}  // namespace

// Each sprite goes to a random radius and heading about the effect's axis
// and a random height of up to 17.9 above its built position.
void effect_cylinder_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    if (!effect_objects_made(rdram, ctx, effect)) {
        call(rdram, ctx, sym::process_goto, effect, sym::common::effect_end);
        return;
    }
    for (uint8_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t slot = listed_slot_record(g, list, i);
        const double r_draw = static_cast<double>(effect_random(rdram, ctx, kCylinderRadiusDraws));
        const float r = static_cast<float>(r_draw / kCylinderRadiusDivisor + kCylinderRadius);
        const int16_t a = static_cast<int16_t>(effect_random(rdram, ctx, kCylinderTurn));
        const double rise =
            static_cast<double>(effect_random(rdram, ctx, kCylinderHeightDraws)) / kCylinderHeightDivisor;
        g.wf32(slot + kSlotY, static_cast<float>(static_cast<double>(g.f32(slot + kSlotY)) + rise));
        g.wf32(slot + kSlotX, r * effect_angle_sine(rdram, ctx, sym::angle_cos, a) + g.f32(slot + kSlotX));
        g.wf32(slot + kSlotZ, r * effect_angle_sine(rdram, ctx, sym::angle_sin, a) + g.f32(slot + kSlotZ));
    }
    call(rdram, ctx, sym::process_goto, effect, sym::common::effect_cylinder_drift_main);
}

// Fades the colours, multiplies each sprite's horizontal offset from the
// axis by 1 + P and its scale by S; ends the frame after the duration.
void effect_cylinder_drift_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    call(rdram, ctx, sym::common::effect_fade_step, effect, list);
    for (uint8_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t slot = listed_slot_record(g, list, i);
        const double drift = g.f64(sym::common::effect_cylinder_drift_factor);
        cylinder_drift(g, slot + kSlotX, g.f32(effect + kPos), drift);
        cylinder_drift(g, slot + kSlotZ, g.f32(effect + kPos + 8), drift);
        effect_scale_by(g, slot, g.f64(sym::common::effect_cylinder_scale_factor));
    }
    if (effect_frame_ends(g, effect)) effect_finish(rdram, ctx, effect, list);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(effect_cylinder_init, 0x190),
    QV_FN(effect_cylinder_drift_main, 0x120))
// clang-format on

}  // namespace game::common
