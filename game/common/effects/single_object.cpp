// The one-object effects and the owner wait. The pulse fades its sprite in to
// colour 1's start alpha at mid-duration and out again; the grow effect
// enlarges its object by a fixed step and spins it every frame; the follow
// effect keeps an animated sprite on its owner's position, coloured by its
// animation frame, until the owner asks it to end, and stands still while
// the battle is in phase 6. The owner wait hands its process on once the
// owner is ready and shows an object.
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

constexpr uint32_t kSingleFirstObject = 0x24;
constexpr uint32_t kSingleOwnerReady = 0x63;
constexpr int32_t kGrowSpin = 128;
constexpr double kFollowColourPerFrame = 0.125;
constexpr uint8_t kFollowFrozenPhase = 6;
constexpr double kPulseOne = 1.0;

// Puts the slot at the owner's position.
void single_follow_owner(const Guest& g, uint32_t effect, uint32_t slot) {
    const uint32_t owner = g.u32(effect + kParent);
    g.w32(slot + kSlotX, g.u32(owner + kPos));
    g.w32(slot + kSlotY, g.u32(owner + kPos + 4));
    g.w32(slot + kSlotZ, g.u32(owner + kPos + 8));
}

}  // namespace

void effect_pulse_init(uint8_t* rdram, MipsContext* ctx) {
    effect_one_object_init(rdram, ctx, sym::common::effect_pulse_main);
}

// Fades the colours, then sets colour 1's alpha along a tent over the
// duration: 0 at the start, the start alpha at mid-duration, 0 at the end.
// A duration of 0 has no middle: the alpha stays 0.
void effect_pulse_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    call(rdram, ctx, sym::common::effect_fade_step, effect, list);
    for (uint32_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint16_t duration = g.u16(effect + kDuration);
        uint8_t alpha = 0;
        if (duration != 0) {
            const float q = static_cast<float>(g.u16(effect + kElapsed));
            const double w = (static_cast<double>(q) + static_cast<double>(q)) / static_cast<double>(duration);
            const double d = std::fabs(w - kPulseOne);
            alpha = motion_alpha_byte((kPulseOne - d) * static_cast<double>(g.u8(effect + kColor1Start + 3)));
        }
        g.w8(listed_slot_record(g, list, i) + kSlotColor1Alpha, alpha);
    }
    if (effect_frame_ends(g, effect)) effect_finish(rdram, ctx, effect, list);
}

void effect_grow_init(uint8_t* rdram, MipsContext* ctx) {
    effect_one_object_init(rdram, ctx, sym::common::effect_grow_main);
}

// Fades the colours, grows the object by the effect's scale times the growth
// factor and turns it 128 units about its y axis.
void effect_grow_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    call(rdram, ctx, sym::common::effect_fade_step, effect, list);
    const double factor = g.D(sym::common::effect_grow_factor);
    for (uint32_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t slot = listed_slot_record(g, list, i);
        const float size = static_cast<float>(static_cast<double>(g.f32(slot + kSlotScaleZ)) +
                                              static_cast<double>(g.f32(effect + kScale)) * factor);
        g.wf32(slot + kSlotScaleZ, size);
        const int16_t turned = static_cast<int16_t>(g.s16(slot + kSlotAngleY) + kGrowSpin);
        g.w16(slot + kSlotAngleY, static_cast<uint32_t>(turned) & kMotionAngleMask);
        g.wf32(slot + kSlotScaleY, size);
        g.wf32(slot + kSlotScaleX, size);
    }
    if (effect_frame_ends(g, effect)) effect_finish(rdram, ctx, effect, list);
}

// One looping sprite at the owner's position.
void effect_follow_init(uint8_t* rdram, MipsContext* ctx) {
    effect_one_object_init(rdram, ctx, sym::common::effect_follow_main,
                           [](const Guest& g, uint32_t effect, uint32_t list) {
                               const uint32_t slot = listed_slot_record(g, list, 0);
                               single_follow_owner(g, effect, slot);
                               g.w16(slot + kSlotAnimMode, g.u16(slot + kSlotAnimMode) | kMotionAnimLoops);
                           });
}

// Outside battle phase 6: keeps the sprite on the owner, colours it by its
// animation frame and animates it. The frame count wraps after the duration
// instead of ending the effect; only the owner's request ends it.
void effect_follow_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    if (g.u8(sym::battle_phase) == kFollowFrozenPhase) return;
    call(rdram, ctx, sym::common::effect_fade_step, effect, list);
    for (uint32_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t slot = listed_slot_record(g, list, i);
        single_follow_owner(g, effect, slot);
        const float t = static_cast<float>(static_cast<double>(g.u8(slot + kSlotAnimFrame)) * kFollowColourPerFrame);
        call(rdram, ctx, sym::common::effect_color1_to_slot, effect, slot, f32_bits(t));
        call(rdram, ctx, sym::common::effect_color2_to_slot, effect, slot, f32_bits(t));
        call(rdram, ctx, sym::model_sequence_step, effect, i);
    }
    const uint16_t old = g.u16(effect + kElapsed);
    g.w16(effect + kElapsed, g.u16(effect + kDuration) < old ? 0 : old + 1);
    if ((g.u16(g.u32(effect + kParent) + kEndedChildren) & kOwnerStopRequest) != 0) {
        effect_finish(rdram, ctx, effect, list);
    }
}

// Hands the process on to the owner-ready handler once the owner's ready byte
// is set and the owner has a display object.
void wait_owner_ready(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t owner = g.u32(process + kParent);
    if (g.u8(owner + kSingleOwnerReady) != 0 && g.u32(owner + kSingleFirstObject) != 0) {
        call(rdram, ctx, sym::process_goto, process, sym::common::owner_ready_handler);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(effect_pulse_init, 0x48),
    QV_FN(effect_pulse_main, 0x1E0),
    QV_FN(effect_grow_init, 0x48),
    QV_FN(effect_grow_main, 0xF4),
    QV_FN(effect_follow_init, 0x84),
    QV_FN(effect_follow_main, 0x178),
    QV_FN(wait_owner_ready, 0x44))
// clang-format on

}  // namespace game::common
