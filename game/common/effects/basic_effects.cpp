// The simplest effect handler pairs: one fading object (animated kinds play
// their animation), a ring of objects spinning about their x axes, and one
// object whose colour also tints the effect lights' ambient. Every main
// handler ends its effect one frame after its duration has passed, or at once
// when the owner sets bit 15 of its ended-children count.
#include "effect_steps.h"

namespace game::common {

using namespace effect;

namespace {

constexpr uint32_t kBasicSlotColor1 = 0x48;
constexpr uint32_t kBasicFirstObject = 0x24;
constexpr uint32_t kBasicModel = 0x2C;
constexpr uint32_t kModelYaw = 0x12;

constexpr uint32_t kAnimRepeats = 0x1;
constexpr uint32_t kAnimOnceEnded = 0x20;
constexpr uint32_t kFadeFirstAnimatedKind = 13;
constexpr uint32_t kFadeAnimatedBasicKind = 5;
constexpr uint32_t kTurn = 0x2000;
constexpr uint32_t kAngleMask = 0x1FFF;
constexpr double kSpinStep = 16.0;

}  // namespace

// One object; then the fade.
void effect_single_init(uint8_t* rdram, MipsContext* ctx) {
    effect_one_object_init(rdram, ctx, sym::common::effect_fade_main);
}

// Fades the colours; animated kinds (5 and 13 up) also animate their objects
// and end only once the animation repeats or has run to its end.
void effect_fade_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    const uint8_t kind = g.u8(effect + kObjectKind);
    bool may_end = true;
    if (kind == kFadeAnimatedBasicKind || kind >= kFadeFirstAnimatedKind) {
        const uint16_t flags = g.u16(listed_slot_record(g, list, 0) + kSlotAnimMode);
        call(rdram, ctx, sym::model_sequence_step_all, effect);
        may_end = (flags & kAnimRepeats) != 0 || (g.u32(effect + kAnimState) & kAnimOnceEnded) != 0;
    }
    call(rdram, ctx, sym::common::effect_fade_step, effect, list);
    if (effect_frame_ends(g, effect, may_end)) effect_finish(rdram, ctx, effect, list);
}

// Spreads the objects evenly over one turn about all three axes.
void effect_ring_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    if (!effect_objects_made(rdram, ctx, effect)) return;
    const uint32_t n = g.u8(effect + kObjectCount);
    for (uint32_t i = 0; i < n; i++) {
        const uint32_t slot = listed_slot_record(g, list, i);
        const uint16_t angle = static_cast<uint16_t>(i * kTurn / n);
        for (uint32_t k = 0; k < 3; k++) g.w16(slot + kSlotAngleX + 2 * k, angle);
    }
    call(rdram, ctx, sym::process_goto, effect, sym::common::effect_ring_spin_main);
}

// Fades the colours and turns object i about its x axis by about
// (i - n / 2 - bias) * 16 units a frame.
void effect_ring_spin_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    call(rdram, ctx, sym::common::effect_fade_step, effect, list);
    const double bias = g.f64(sym::common::effect_ring_spin_bias);
    for (uint32_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const int32_t n = g.u8(effect + kObjectCount);
        const uint32_t slot = listed_slot_record(g, list, i);
        const int16_t angle = static_cast<int16_t>(g.u16(slot + kSlotAngleX));
        const double offset = static_cast<double>(static_cast<int32_t>(i) - n / 2) - bias;
        const int32_t turned = trunc_to_s32(static_cast<double>(angle) + offset * kSpinStep);
        g.w16(slot + kSlotAngleX, static_cast<uint16_t>(turned & kAngleMask));
    }
    if (effect_frame_ends(g, effect)) effect_finish(rdram, ctx, effect, list);
}

// One object, turned to the yaw of the owner's owner's model (yaw 0 when
// that owner, its first object or its model record is missing).
void effect_tint_init(uint8_t* rdram, MipsContext* ctx) {
    effect_one_object_init(rdram, ctx, sym::common::effect_tint_main,
                           [](const Guest& g, uint32_t effect, uint32_t list) {
                               const uint32_t owner = g.u32(effect + kParent);
                               const uint32_t top = owner != 0 ? g.u32(owner + kParent) : 0;
                               const uint32_t object = top != 0 ? g.u32(top + kBasicFirstObject) : 0;
                               const uint32_t model = object != 0 ? g.u32(object + kBasicModel) : 0;
                               if (model != 0)
                                   g.w16(listed_slot_record(g, list, 0) + kSlotAngleY, g.u16(model + kModelYaw));
                           });
}

// Animates and fades the object and tints the ambient light with its colour
// 1 as far as its alpha reaches; the lights go back to their preset at the end.
void effect_tint_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    const uint32_t slot = listed_slot_record(g, list, 0);
    call(rdram, ctx, sym::model_sequence_step_all, effect);
    call(rdram, ctx, sym::common::effect_fade_step, effect, list);
    call(rdram, ctx, sym::common::effect_ambient_tint_alpha, g.u8(slot + kBasicSlotColor1),
         g.u8(slot + kBasicSlotColor1 + 1), g.u8(slot + kBasicSlotColor1 + 2), g.u8(slot + kBasicSlotColor1 + 3));
    if (effect_frame_ends(g, effect)) {
        call(rdram, ctx, sym::common::effect_lights_reset);
        effect_finish(rdram, ctx, effect, list);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(effect_single_init, 0x48),
    QV_FN(effect_fade_main, 0xF0),
    QV_FN(effect_ring_init, 0x114),
    QV_FN(effect_ring_spin_main, 0x11C),
    QV_FN(effect_tint_init, 0x6C),
    QV_FN(effect_tint_main, 0xAC))
// clang-format on

}  // namespace game::common
