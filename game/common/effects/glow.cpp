// Effects of one sprite whose size follows the duration. The flash grows a
// flat sprite while its colours fade and the ambient light follows its alpha;
// the glow grows it with a rising tint, holds it, then shrinks it away while
// its colours fade; the hold-and-shrink fades a sprite and shrinks it to
// nothing over the frames after the 20th.
#include "effect_handler.h"

namespace game::common {

using namespace effect;

namespace {

constexpr uint16_t kGlowQuarterTurn = 0x800;
constexpr float kGlowStartTint = 0.8f;
constexpr uint16_t kGlowShrinkFrom = 21;
constexpr double kGlowHoldFrames = 20.0;

// One flat sprite at the overlay's share of its built size, and the ambient
// light tinted most of the way toward colour 1.
void glow_flat_sprite_init(uint8_t* rdram, MipsContext* ctx, uint32_t factor, uint32_t next) {
    effect_one_object_init(rdram, ctx, next, [rdram, ctx, factor](const Guest& g, uint32_t effect, uint32_t list) {
        const uint32_t slot = listed_slot_record(g, list, 0);
        g.w16(slot + kSlotAngleX, kGlowQuarterTurn);
        slot_set_scale(g, slot, static_cast<float>(g.f32(slot + kSlotScaleZ) * g.D(factor)));
        handler_tint_toward_color1(rdram, ctx, effect, kGlowStartTint);
    });
}

// Tints the ambient light toward colour 1 as far as the last sprite's alpha
// times the factor reaches.
void glow_alpha_tint(uint8_t* rdram, MipsContext* ctx, uint32_t effect, uint32_t list, uint32_t factor) {
    Guest g(rdram, ctx);
    const uint32_t n = g.u8(effect + kObjectCount);
    if (n == 0) return;
    const uint8_t alpha = g.u8(listed_slot_record(g, list, n - 1) + kSlotColor1Alpha);
    const int32_t a = trunc_to_s32(alpha * g.D(factor));
    call(rdram, ctx, sym::common::effect_ambient_tint_alpha, g.u8(effect + kColor1Start),
         g.u8(effect + kColor1Start + 1), g.u8(effect + kColor1Start + 2), a < 0 ? 0xFFu : a & 0xFFu);
}

// The usual end test, putting the lights back first when the effect ends.
void glow_end_test(uint8_t* rdram, MipsContext* ctx, uint32_t effect, uint32_t list) {
    Guest g(rdram, ctx);
    if (!effect_frame_ends(g, effect)) return;
    call(rdram, ctx, sym::common::effect_lights_reset);
    effect_finish(rdram, ctx, effect, list);
}

// The owner's stop request in the glow's grow and hold states: the lights go
// back and the sprite goes, while the process stays until its owner removes
// it. Its object count drops to 0, so that those states leave the sprite
// alone should they run again.
void glow_drop_sprite(uint8_t* rdram, MipsContext* ctx, uint32_t effect, uint32_t list) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::common::effect_lights_reset);
    call(rdram, ctx, sym::common::effect_destroy_objects, effect, list);
    g.w8(effect + kObjectCount, 0);
}

// Counts one more ended child effect for the process.
void glow_count_ended(const Guest& g, uint32_t process) {
    g.w16(process + kEndedChildren, static_cast<uint16_t>(g.u16(process + kEndedChildren) + 1));
}

}  // namespace

void effect_flash_init(uint8_t* rdram, MipsContext* ctx) {
    glow_flat_sprite_init(rdram, ctx, sym::common::effect_flash_size_factor, sym::common::effect_flash_main);
}

// Fades the colours and grows the sprite to the effect's size in
// duration + 1 steps; the ambient tint follows the sprite's alpha.
void effect_flash_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    call(rdram, ctx, sym::common::effect_fade_step, effect, list);
    for (uint32_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const double grown = g.f32(effect + kScale) * (1.0 + g.u16(effect + kElapsed));
        slot_set_scale(g, listed_slot_record(g, list, i),
                       static_cast<float>(grown / (1.0 + g.u16(effect + kDuration))));
    }
    glow_alpha_tint(rdram, ctx, effect, list, sym::common::effect_flash_tint_factor);
    glow_end_test(rdram, ctx, effect, list);
}

void effect_glow_init(uint8_t* rdram, MipsContext* ctx) {
    glow_flat_sprite_init(rdram, ctx, sym::common::effect_glow_size_factor, sym::common::effect_glow_grow_main);
}

// Grows the sprite with a rising ambient tint (its colours stay); once grown
// it counts itself ended for its owner and holds.
void effect_glow_grow_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    if (g.u8(effect + kObjectCount) == 0) return;
    const float t = static_cast<float>((1.0 + g.u16(effect + kElapsed)) / (1.0 + g.u16(effect + kDuration)));
    for (uint32_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        slot_set_scale(g, listed_slot_record(g, list, i), t * g.f32(effect + kScale));
    }
    const float tint = static_cast<float>(t * g.D(sym::common::effect_glow_grow_tint_factor));
    handler_tint_toward_color1(rdram, ctx, effect, tint);
    const uint32_t parent = g.u32(effect + kParent);
    if (handler_end_requested(g, parent)) {
        glow_count_ended(g, parent);
        glow_drop_sprite(rdram, ctx, effect, list);
        return;
    }
    const uint16_t old = effect_count_frame(g, effect);
    if (old > g.u16(effect + kDuration)) {
        g.w16(effect + kElapsed, 0);
        glow_count_ended(g, parent);
        call(rdram, ctx, sym::process_goto, effect, sym::common::effect_glow_hold_main);
    }
}

// Keeps size and tint for 2 * duration + 2 frames, then shrinks.
void effect_glow_hold_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    if (g.u8(effect + kObjectCount) == 0) return;
    if (handler_end_requested(g, g.u32(effect + kParent))) {
        glow_drop_sprite(rdram, ctx, effect, list);
        return;
    }
    const uint16_t old = effect_count_frame(g, effect);
    if (old > 2 * g.u16(effect + kDuration)) {
        g.w16(effect + kElapsed, 0);
        call(rdram, ctx, sym::process_goto, effect, sym::common::effect_glow_shrink_main);
    }
}

// Shrinks the sprite away while its colours fade and the tint follows its
// alpha.
void effect_glow_shrink_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    const float s = static_cast<float>(1.0 - (1.0 + g.u16(effect + kElapsed)) / (1.0 + g.u16(effect + kDuration)));
    call(rdram, ctx, sym::common::effect_fade_step, effect, list);
    for (uint32_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        slot_set_scale(g, listed_slot_record(g, list, i), g.f32(effect + kScale) * s);
    }
    glow_alpha_tint(rdram, ctx, effect, list, sym::common::effect_glow_shrink_tint_factor);
    glow_end_test(rdram, ctx, effect, list);
}

// One sprite; then the fade and shrink.
void effect_hold_shrink_init(uint8_t* rdram, MipsContext* ctx) {
    effect_one_object_init(rdram, ctx, sym::common::effect_hold_shrink_main);
}

// Fades the colours; from the 21st frame on the sprite shrinks in step with
// the frames left, to nothing at the end of the duration.
void effect_hold_shrink_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    call(rdram, ctx, sym::common::effect_fade_step, effect, list);
    if (g.u16(effect + kElapsed) >= kGlowShrinkFrom) {
        for (uint32_t i = 0; i < g.u8(effect + kObjectCount); i++) {
            const int32_t d = g.u16(effect + kDuration);
            const int32_t left = d - g.u16(effect + kElapsed);
            const double size = g.f32(effect + kScale) * static_cast<double>(left) / (d - kGlowHoldFrames);
            slot_set_scale(g, listed_slot_record(g, list, i), static_cast<float>(size));
        }
    }
    if (effect_frame_ends(g, effect)) effect_finish(rdram, ctx, effect, list);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(effect_flash_init, 0xA4),
    QV_FN(effect_flash_main, 0x20C),
    QV_FN(effect_glow_init, 0xA4),
    QV_FN(effect_glow_grow_main, 0x170),
    QV_FN(effect_glow_hold_main, 0x78),
    QV_FN(effect_glow_shrink_main, 0x218),
    QV_FN(effect_hold_shrink_init, 0x48),
    QV_FN(effect_hold_shrink_main, 0x128))
// clang-format on

}  // namespace game::common
