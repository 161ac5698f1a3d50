// The circle sparkle and the column: animated sprites on a circle of radius 5
// about the effect position, coloured by their animation frame rather than
// by the effect's age, each moved to a new random spot of the circle at a set
// point of its animation. The sparkle's sprites twinkle at random heights and
// jump whenever their loop is back on its first frame; the column's sprites
// are stacked one unit apart, revealed from the bottom one a frame, and each
// that finishes its eighth frame climbs by the number of sprites.
#include "effect_motion.h"
#include "effect_record.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::common {

using namespace effect;

namespace {

constexpr uint32_t kCircleTurn = 0x2000;
constexpr uint32_t kCircleRiseRange = 200;
constexpr double kCircleTenths = 10.0;
constexpr uint32_t kCircleStartFrames = 8;
constexpr uint32_t kCircleNormalRate = 10;
constexpr uint32_t kCircleJumpFrames = 3;
constexpr double kCircleColourPerFrame = 0.125;
constexpr uint32_t kColumnJitterRange = 15;
constexpr double kColumnJitterCentre = 7.0;
constexpr uint32_t kColumnRateDivisor = 24;
constexpr uint8_t kColumnJumpFrame = 7;
constexpr uint8_t kColumnJumpTick = 1;

// Puts x and z at a random spot of the circle about (cx, cz).
void circle_place(uint8_t* rdram, MipsContext* ctx, uint32_t slot, float cx, float cz) {
    const int16_t a = static_cast<int16_t>(effect_random(rdram, ctx, kCircleTurn));
    motion_place_on_circle(rdram, ctx, slot, cx, cz, a);
}

// 0 to 19.9 above `base`.
void circle_raise(uint8_t* rdram, MipsContext* ctx, uint32_t slot, float base) {
    Guest g(rdram, ctx);
    const double rise = effect_random(rdram, ctx, kCircleRiseRange);
    g.wf32(slot + kSlotY, static_cast<float>(rise / kCircleTenths + static_cast<double>(base)));
}

// Both colours at the object's animation frame: the start colours on frame 0,
// an eighth of the way to the end colours for every frame after it.
void circle_colour_by_frame(uint8_t* rdram, MipsContext* ctx, uint32_t effect, uint32_t slot, uint32_t frame) {
    const uint32_t t = f32_bits(static_cast<float>(static_cast<double>(frame) * kCircleColourPerFrame));
    call(rdram, ctx, sym::common::effect_color1_to_slot, effect, slot, t);
    call(rdram, ctx, sym::common::effect_color2_to_slot, effect, slot, t);
}

}  // namespace

// Puts every sprite at a random spot of the circle about the position the
// builder left in it, up to 19.9 higher, on a random one of the first eight
// frames of a looping animation at the normal rate.
void effect_circle_sparkle_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    if (!effect_objects_made(rdram, ctx, effect)) return;
    for (uint8_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t slot = listed_slot_record(g, list, i);
        circle_place(rdram, ctx, slot, g.f32(slot + kSlotX), g.f32(slot + kSlotZ));
        circle_raise(rdram, ctx, slot, g.f32(slot + kSlotY));
        g.w8(slot + kSlotAnimFrame, static_cast<uint32_t>(effect_random(rdram, ctx, kCircleStartFrames)));
        g.w8(slot + kSlotAnimRate, kCircleNormalRate);
        g.w16(slot + kSlotAnimMode, g.u16(slot + kSlotAnimMode) | kMotionAnimLoops);
    }
    call(rdram, ctx, sym::process_goto, effect, sym::common::effect_circle_sparkle_main);
}

// Animates the sprites; one whose loop is on its first frame (and still
// counting down) jumps to a new spot and one of the first three frames.
void effect_circle_sparkle_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    call(rdram, ctx, sym::model_sequence_step_all, effect);
    for (uint8_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t slot = listed_slot_record(g, list, i);
        uint32_t frame = g.u8(slot + kSlotAnimFrame);
        if (frame == 0 && g.u8(slot + kSlotAnimCountdown) != 0) {
            circle_place(rdram, ctx, slot, g.f32(effect + kPos), g.f32(effect + kPos + 8));
            circle_raise(rdram, ctx, slot, g.f32(effect + kPos + 4));
            frame = static_cast<uint8_t>(effect_random(rdram, ctx, kCircleJumpFrames));
            g.w8(slot + kSlotAnimFrame, frame);
        }
        circle_colour_by_frame(rdram, ctx, effect, slot, frame);
    }
    if (effect_frame_ends(g, effect)) effect_finish(rdram, ctx, effect, list);
}

// Stacks the sprites one unit apart (with a jitter of up to 0.7) at random
// spots of the circle, looping at a rate that grows with their number; all
// but the bottom one start hidden.
void effect_column_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    if (!effect_objects_made(rdram, ctx, effect)) return;
    for (uint8_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t object = g.u32(list + 4 * i);
        const uint32_t slot = listed_slot_record(g, list, i);
        circle_place(rdram, ctx, slot, g.f32(effect + kPos), g.f32(effect + kPos + 8));
        const double jitter =
            (static_cast<double>(effect_random(rdram, ctx, kColumnJitterRange)) - kColumnJitterCentre) / kCircleTenths;
        g.wf32(slot + kSlotY,
               static_cast<float>(static_cast<double>(i) + (jitter + static_cast<double>(g.f32(effect + kPos + 4)))));
        g.w16(slot + kSlotAnimMode, g.u16(slot + kSlotAnimMode) | kMotionAnimLoops);
        g.w8(slot + kSlotAnimRate, g.u8(effect + kObjectCount) * kCircleNormalRate / kColumnRateDivisor);
        if (i >= 1) g.w8(object + kObjectShown, 0);
    }
    call(rdram, ctx, sym::process_goto, effect, sym::common::effect_column_main);
}

// Reveals one more sprite a frame; a shown sprite that is on the last tick of
// its eighth frame moves to a new spot of the circle, higher by the number of
// sprites. The shown sprites are coloured by their frame and animated.
void effect_column_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    for (uint8_t i = 0; i < g.u8(effect + kObjectCount) && i < g.u16(effect + kElapsed); i++) {
        const uint32_t object = g.u32(list + 4 * i);
        const uint32_t slot = listed_slot_record(g, list, i);
        g.w8(object + kObjectShown, 1);
        if (g.u8(slot + kSlotAnimFrame) == kColumnJumpFrame && g.u8(slot + kSlotAnimCountdown) == kColumnJumpTick) {
            circle_place(rdram, ctx, slot, g.f32(effect + kPos), g.f32(effect + kPos + 8));
            const double n = g.u8(effect + kObjectCount);
            g.wf32(slot + kSlotY, static_cast<float>(n + static_cast<double>(g.f32(slot + kSlotY))));
        }
        circle_colour_by_frame(rdram, ctx, effect, slot, g.u8(slot + kSlotAnimFrame));
        call(rdram, ctx, sym::model_sequence_step, effect, i);
    }
    if (effect_frame_ends(g, effect)) effect_finish(rdram, ctx, effect, list);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(effect_circle_sparkle_init, 0x178),
    QV_FN(effect_circle_sparkle_main, 0x20C),
    QV_FN(effect_column_init, 0x214),
    QV_FN(effect_column_main, 0x238))
// clang-format on

}  // namespace game::common
