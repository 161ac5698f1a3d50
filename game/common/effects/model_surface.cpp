// Effects on the body of a model: the model of the effect's owner's owner.
// The sparkle pops animated sprites up at random points of the model in a
// 20-frame cycle, growing over the first half of each cycle; the rise lets
// sprites appear at random points every 20 frames and float upward ever more
// slowly, flipping between two orientations every frame. Objects 2k and
// 2k + 1 take their turn k frames before the cycle's start. An effect with no
// model two levels up ends at once.
#include "effect_record.h"
#include "effect_steps.h"
#include "game/kit.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::common {

using namespace effect;

namespace {

constexpr uint32_t kSurfaceProcessModel = 0x5C;
constexpr uint32_t kSurfaceModelPoints = 0x0C;
constexpr uint32_t kSurfaceOwnerHold = 0x3E;
constexpr uint16_t kSurfaceHoldValue = 1;

constexpr uint32_t kSurfaceSlotPos = 0x04;  // x, y, z
constexpr uint32_t kSurfaceSlotAngle = 0x14;
constexpr uint32_t kSurfaceSlotScale = 0x18;  // x, y, z

constexpr uint32_t kSurfaceExtraPoints = 5;
constexpr uint16_t kSurfaceFirstBodyPoint = 2;
constexpr uint32_t kSurfaceBlendSteps = 100;
constexpr double kSurfaceHundred = 100.0;
constexpr uint32_t kSurfaceShownAtOnce = 2;
constexpr uint32_t kSurfaceCycle = 20;
constexpr uint32_t kSurfaceGrowPhases = 10;
constexpr double kSurfaceGrowSpan = 20.0;
constexpr uint32_t kSurfaceScaleDraws = 10;
constexpr double kSurfaceScaleBase = 5.0;
constexpr double kSurfaceScaleTenths = 10.0;
constexpr uint32_t kSurfaceAnimFrames = 8;
constexpr double kSurfaceHalf = 0.5;
constexpr double kSurfaceQuarterTurn = 4096.0;
constexpr uint32_t kSurfaceAngleMask = 0x1FFF;

// The owner's owner (0 when there is none), and whether it lacks a model.
uint32_t surface_top(const Guest& g, uint32_t effect) {
    const uint32_t owner = g.u32(effect + kParent);
    return owner != 0 ? g.u32(owner + kParent) : 0;
}
bool surface_model_missing(const Guest& g, uint32_t effect) {
    const uint32_t top = surface_top(g, effect);
    return top == 0 || g.u32(top + kSurfaceProcessModel) == 0;
}

uint16_t surface_draw(uint8_t* rdram, MipsContext* ctx, uint32_t n) {
    return static_cast<uint16_t>(effect_random(rdram, ctx, n));
}

// Puts a slot at a new random point of the owner's owner's model; the shared
// object list holds the effect's own objects again afterwards.
void surface_place(uint8_t* rdram, MipsContext* ctx, uint32_t effect, uint32_t slot) {
    Guest g(rdram, ctx);
    const uint32_t top = surface_top(g, effect);
    GuestFrame point(ctx, 12);
    call(rdram, ctx, sym::process_list_objects, top);
    call(rdram, ctx, sym::common::effect_model_random_point, point.addr(), top, sym::process_object_list);
    call(rdram, ctx, sym::process_list_objects, effect);
    for (uint32_t k = 0; k < 3; k++) g.w32(slot + kSurfaceSlotPos + 4 * k, g.u32(point.addr() + 4 * k));
}

// Builds the objects at random points of the model, all but the first two
// hidden (the sparkle also sizes them and picks their animation frames), then
// moves on to the main handler.
void surface_init(uint8_t* rdram, MipsContext* ctx, bool sparkle, uint32_t main_handler) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    if (surface_model_missing(g, effect)) {
        call(rdram, ctx, sym::process_goto, effect, sym::common::effect_end);
        return;
    }
    if (!effect_objects_made(rdram, ctx, effect)) return;
    for (uint8_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t object = g.u32(list + 4 * i);
        const uint32_t slot = g.u32(object + kObjectSlotRecord);
        surface_place(rdram, ctx, effect, slot);
        if (sparkle) {
            const double tenths = static_cast<double>(surface_draw(rdram, ctx, kSurfaceScaleDraws)) + kSurfaceScaleBase;
            const float s =
                static_cast<float>(tenths * static_cast<double>(g.f32(effect + kScale)) / kSurfaceScaleTenths);
            for (uint32_t k = 0; k < 3; k++) g.wf32(slot + kSurfaceSlotScale + 4 * k, s);
            g.w8(slot + kSlotAnimFrame, surface_draw(rdram, ctx, kSurfaceAnimFrames));
        }
        if (i >= kSurfaceShownAtOnce) g.w8(object + kObjectShown, 0);
    }
    call(rdram, ctx, sym::process_goto, effect, main_handler);
}

// A main handler's frame: ends the effect at once without a model two levels
// up; else animates (the sparkle) and fades the objects, holds the effect at
// elapsed 1 while the owner asks for it, runs `step`(slot, index, phase) for
// every object, the phase counting 0..19 with objects 2k and 2k + 1 k frames
// ahead, after re-placing and showing the objects at phase 0; then counts the
// frame and ends the effect the frame after its duration has passed or when
// its owner asks.
template <typename Step>
void surface_main(uint8_t* rdram, MipsContext* ctx, uint32_t effect, uint32_t list, bool animate, Step step) {
    Guest g(rdram, ctx);
    if (surface_model_missing(g, effect)) {
        effect_finish(rdram, ctx, effect, list);
        return;
    }
    if (animate) call(rdram, ctx, sym::model_sequence_step_all, effect);
    call(rdram, ctx, sym::common::effect_fade_step, effect, list);
    const uint32_t owner = g.u32(effect + kParent);
    if (g.u16(owner + kSurfaceOwnerHold) == kSurfaceHoldValue) g.w16(effect + kElapsed, 1);
    for (uint8_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t object = g.u32(list + 4 * i);
        const uint32_t slot = g.u32(object + kObjectSlotRecord);
        const uint8_t phase = static_cast<uint8_t>((g.u16(effect + kElapsed) + i / 2) % kSurfaceCycle);
        if (phase == 0) {
            g.w8(object + kObjectShown, 1);
            surface_place(rdram, ctx, effect, slot);
        }
        step(slot, i, phase);
    }
    if (effect_frame_ends(g, effect)) effect_finish(rdram, ctx, effect, list);
}

}  // namespace

// A random point on the model of the process a1 (whose objects the list a2
// holds) into the Vec3 at a0: between a random point (the first two replaced
// by one of five extra points) and its partner point, a random hundredth of
// the way along each axis.
void effect_model_random_point(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t out = g.a0();
    const uint32_t process = g.a1();
    const uint32_t list = g.a2();
    const uint32_t model = g.u32(process + kSurfaceProcessModel);
    uint16_t n = surface_draw(rdram, ctx, g.u16(model + kSurfaceModelPoints));
    if (n < kSurfaceFirstBodyPoint) {
        uint16_t extra[kSurfaceExtraPoints];
        for (uint32_t k = 0; k < kSurfaceExtraPoints; k++)
            extra[k] = g.u16(sym::common::model_point_extra_table + 2 * k);
        n = extra[surface_draw(rdram, ctx, kSurfaceExtraPoints)];
    }
    const uint16_t m = g.u16(sym::part_parent_table + 2 * n);
    GuestFrame frame(ctx, 24);
    const uint32_t p = frame.addr(), q = frame.addr(12);
    call(rdram, ctx, sym::model_get_point_position, p, list, model, n);
    call(rdram, ctx, sym::model_get_point_position, q, list, model, m);
    for (uint32_t k = 0; k < 3; k++) {
        const float from = g.f32(p + 4 * k);
        const float r = static_cast<float>(surface_draw(rdram, ctx, kSurfaceBlendSteps));
        const double along = static_cast<double>((g.f32(q + 4 * k) - from) * r) / kSurfaceHundred;
        g.wf32(p + 4 * k, static_cast<float>(static_cast<double>(from) + along));
    }
    for (uint32_t k = 0; k < 3; k++) g.w32(out + 4 * k, g.u32(p + 4 * k));
}

void effect_model_sparkle_init(uint8_t* rdram, MipsContext* ctx) {
    surface_init(rdram, ctx, true, sym::common::effect_model_sparkle_main);
}

// Animates and fades the sprites; in the first half of its cycle a sprite
// grows from 0.5 to 0.725 times scale_x.
void effect_model_sparkle_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    surface_main(rdram, ctx, effect, g.a1(), true, [&](uint32_t slot, uint8_t, uint8_t phase) {
        if (phase >= kSurfaceGrowPhases) return;
        const double half = static_cast<double>(g.f32(effect + kScale)) * kSurfaceHalf;
        const float s = static_cast<float>((phase / kSurfaceGrowSpan + 1.0) * half);
        for (uint32_t k = 0; k < 3; k++) g.wf32(slot + kSurfaceSlotScale + 4 * k, s);
    });
}

void effect_model_rise_init(uint8_t* rdram, MipsContext* ctx) {
    surface_init(rdram, ctx, false, sym::common::effect_model_rise_main);
}

// Fades the sprites and raises them by 1.0 - elapsed * K a frame, turning
// each by an odd multiple of a quarter turn.
void effect_model_rise_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    surface_main(rdram, ctx, effect, g.a1(), false, [&](uint32_t slot, uint8_t i, uint8_t) {
        const double slowing = g.D(sym::common::effect_model_rise_slowing);
        const double elapsed = static_cast<double>(static_cast<float>(g.u16(effect + kElapsed)));
        g.wf32(slot + kSlotY,
               static_cast<float>(static_cast<double>(g.f32(slot + kSlotY)) + (1.0 - elapsed * slowing)));
        const int32_t offset = static_cast<int32_t>(i) - g.u8(effect + kObjectCount) / 2;
        const int32_t v = trunc_to_s32((static_cast<double>(offset) - kSurfaceHalf) * kSurfaceQuarterTurn +
                                       static_cast<double>(g.s16(slot + kSurfaceSlotAngle)));
        g.w16(slot + kSurfaceSlotAngle, static_cast<uint32_t>(v) & kSurfaceAngleMask);
    });
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(effect_model_random_point, 0x1A0),
    QV_FN(effect_model_sparkle_init, 0x17C),
    QV_FN(effect_model_sparkle_main, 0x240),
    QV_FN(effect_model_rise_init, 0x104),
    QV_FN(effect_model_rise_main, 0x290))
// clang-format on

}  // namespace game::common
