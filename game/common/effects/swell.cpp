// The swell effects: one sprite, optionally laid flat or turned to the
// effect's angle, whose scale is multiplied by a constant factor every frame
// while its colour fades (both colours, or only colour 1's alpha toward the
// end colour).
#include "effect_steps.h"

namespace game::common {

using namespace effect;

namespace {

constexpr uint32_t kSwellSlotColor1 = 0x48;
constexpr uint32_t kSwellEffectAngle = 0x98;
constexpr uint16_t kSwellFlat = 0x800;

// Builds the sprite, sets one of its angles and hands over to `main`.
void swell_turned_init(uint8_t* rdram, MipsContext* ctx, uint32_t angle_field, uint16_t angle, uint32_t main) {
    effect_one_object_init(rdram, ctx, main, [angle_field, angle](const Guest& g, uint32_t, uint32_t list) {
        g.w16(listed_slot_record(g, list, 0) + angle_field, angle);
    });
}

// Builds the sprite and hands over to `main`.
void swell_plain_init(uint8_t* rdram, MipsContext* ctx, uint32_t main) { effect_one_object_init(rdram, ctx, main); }

// Colour 1 becomes the end colour with the alpha faded from start to end;
// the sprite grows by the factor at `growth`.
void swell_alpha_frame(uint8_t* rdram, MipsContext* ctx, uint32_t growth) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    const double elapsed = static_cast<double>(g.u16(effect + kElapsed));
    const double duration = static_cast<double>(g.u16(effect + kDuration));
    const float t = static_cast<float>((elapsed + 1.0) / (duration + 1.0));
    const uint32_t alpha = call(rdram, ctx, sym::common::byte_lerp, g.u8(effect + kColor1Start + 3),
                                g.u8(effect + kColor1End + 3), f32_bits(t));
    for (uint8_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t slot = listed_slot_record(g, list, i);
        for (uint32_t k = 0; k < 3; k++) g.w8(slot + kSwellSlotColor1 + k, g.u8(effect + kColor1End + k));
        g.w8(slot + kSwellSlotColor1 + 3, alpha);
        effect_scale_by(g, slot, g.f64(growth));
    }
    if (effect_frame_ends(g, effect)) effect_finish(rdram, ctx, effect, list);
}

}  // namespace

void effect_swell_flat_init(uint8_t* rdram, MipsContext* ctx) {
    swell_turned_init(rdram, ctx, kSlotAngleX, kSwellFlat, sym::common::effect_swell_main);
}

// Fades both colours and grows the sprite; ends the frame after the duration.
void effect_swell_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    call(rdram, ctx, sym::common::effect_fade_step, effect, list);
    for (uint8_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        effect_scale_by(g, listed_slot_record(g, list, i), g.f64(sym::common::effect_swell_growth));
    }
    if (effect_frame_ends(g, effect)) effect_finish(rdram, ctx, effect, list);
}

void effect_swell_alpha_flat_init(uint8_t* rdram, MipsContext* ctx) {
    swell_turned_init(rdram, ctx, kSlotAngleX, kSwellFlat, sym::common::effect_swell_alpha_main);
}

void effect_swell_alpha_main(uint8_t* rdram, MipsContext* ctx) {
    swell_alpha_frame(rdram, ctx, sym::common::effect_swell_alpha_growth);
}

// The sprite faces the effect's angle about the y axis.
void effect_swell_alpha_yaw_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint16_t yaw = g.u16(g.a0() + kSwellEffectAngle);
    swell_turned_init(rdram, ctx, kSlotAngleY, yaw, sym::common::effect_swell_alpha_yaw_main);
}

void effect_swell_alpha_yaw_main(uint8_t* rdram, MipsContext* ctx) {
    swell_alpha_frame(rdram, ctx, sym::common::effect_swell_alpha_yaw_growth);
}

// One sprite that animates and fades.
void effect_single_init_b(uint8_t* rdram, MipsContext* ctx) {
    swell_plain_init(rdram, ctx, sym::common::effect_animate_main);
}

void effect_swell_init(uint8_t* rdram, MipsContext* ctx) {
    swell_plain_init(rdram, ctx, sym::common::effect_swell_main);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(effect_swell_flat_init, 0x5C),
    QV_FN(effect_swell_main, 0xD0),
    QV_FN(effect_swell_alpha_flat_init, 0x5C),
    QV_FN(effect_swell_alpha_main, 0x170),
    QV_FN(effect_swell_alpha_yaw_init, 0x5C),
    QV_FN(effect_swell_alpha_yaw_main, 0x170),
    QV_FN(effect_single_init_b, 0x48),
    QV_FN(effect_swell_init, 0x48))
// clang-format on

}  // namespace game::common
