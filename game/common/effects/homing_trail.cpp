// The homing trail: one pulsing sprite that flies 5.0 a frame toward a
// target point (which can follow point 26 of a target model while the owner
// asks for it), dropping a fading trail effect every second frame. On arrival
// the sprite hides and tells its owner, and the effect waits until all its
// trail effects have ended before it ends itself.
#include "effect_record.h"
#include "effect_steps.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::common {

using namespace effect;

namespace {

// The effect's target point, and the owner's fields it reads and writes.
constexpr uint32_t kHomingTarget = 0x54;  // x, y, z
constexpr uint32_t kHomingOwnerFollow = 0x7C;
constexpr uint32_t kHomingOwnerReached = 0x7D;
constexpr uint32_t kHomingOwnerStartTarget = 0x80;  // x, y, z
constexpr uint32_t kHomingOwnerTargetProcess = 0x90;
constexpr uint32_t kHomingProcessModel = 0x5C;

constexpr uint32_t kHomingSlotPos = 0x04;  // x, y, z

constexpr uint32_t kHomingTargetPoint = 26;
constexpr uint32_t kHomingPulseCycle = 9;
constexpr int32_t kHomingPulsePeak = 4;
constexpr double kHomingPulseStep = 0.25;
constexpr float kHomingSpeed = 5.0f;

// The trail effect: type, alphas, one object over 24 frames, draw flags.
constexpr uint32_t kHomingTrailType = 28;
constexpr uint32_t kHomingTrailAlphaStart = 128;
constexpr uint32_t kHomingTrailAlphaEnd = 0;
constexpr uint32_t kHomingTrailObjects = 1;
constexpr uint32_t kHomingTrailDuration = 24;
constexpr uint32_t kHomingTrailDrawFlags = 5;

uint32_t homing_owner(const Guest& g, uint32_t effect) { return g.u32(effect + kParent); }

bool homing_stop_requested(const Guest& g, uint32_t owner) {
    return (g.u16(owner + kEndedChildren) & kOwnerStopRequest) != 0;
}

// The target point follows point 26 of the target process's model; the
// shared object list holds the effect's own objects again afterwards.
void homing_follow_target(uint8_t* rdram, MipsContext* ctx, uint32_t effect, uint32_t owner) {
    Guest g(rdram, ctx);
    const uint32_t target = g.u32(owner + kHomingOwnerTargetProcess);
    GuestFrame point(ctx, 12);
    call(rdram, ctx, sym::process_list_objects, target);
    call(rdram, ctx, sym::model_get_point_position, point.addr(), sym::process_object_list,
         g.u32(target + kHomingProcessModel), kHomingTargetPoint);
    for (uint32_t k = 0; k < 3; k++) g.w32(effect + kHomingTarget + 4 * k, g.u32(point.addr() + 4 * k));
    call(rdram, ctx, sym::process_list_objects, effect);
}

// A trail effect at the slot's position in colour 1's red, green and blue,
// its alpha running from 128 to 0.
void homing_drop_trail(uint8_t* rdram, MipsContext* ctx, uint32_t effect, uint32_t slot) {
    Guest g(rdram, ctx);
    const EffectTrace trail{kHomingTrailType,     kHomingTrailAlphaStart, kHomingTrailAlphaEnd,
                            kHomingTrailObjects,  kHomingTrailDuration,   g.u32(sym::common::effect_homing_trail_scale),
                            kHomingTrailDrawFlags};
    effect_leave_trace(rdram, ctx, effect, g.u32(slot + kHomingSlotPos), g.u32(slot + kHomingSlotPos + 4),
                       g.u32(slot + kHomingSlotPos + 8), trail);
}

}  // namespace

// One sprite, aimed at the owner's start target.
void effect_homing_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t owner = homing_owner(g, effect);
    for (uint32_t k = 0; k < 3; k++)
        g.w32(effect + kHomingTarget + 4 * k, g.u32(owner + kHomingOwnerStartTarget + 4 * k));
    if (effect_one_object_made(rdram, ctx, effect))
        call(rdram, ctx, sym::process_goto, effect, sym::common::effect_homing_main);
}

// Pulses the sprite's colours over nine frames, moves it 5.0 toward the
// target (onto it, hidden, once it is nearer than 5.0, telling the owner) and
// drops a trail effect in the frames with an odd count.
void effect_homing_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    const uint32_t owner = homing_owner(g, effect);
    if (g.u8(owner + kHomingOwnerFollow) != 0) homing_follow_target(rdram, ctx, effect, owner);
    for (uint32_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t object = g.u32(list + 4 * i);
        const uint32_t slot = g.u32(object + kObjectSlotRecord);
        const int32_t phase = static_cast<int32_t>(g.u16(effect + kElapsed) % kHomingPulseCycle) - kHomingPulsePeak;
        const float t = static_cast<float>((phase < 0 ? -phase : phase) * kHomingPulseStep);
        call(rdram, ctx, sym::common::effect_color1_to_slot, effect, slot, f32_bits(t));
        call(rdram, ctx, sym::common::effect_color2_to_slot, effect, slot, f32_bits(t));
        float d[3];
        for (uint32_t k = 0; k < 3; k++)
            d[k] = g.f32(effect + kHomingTarget + 4 * k) - g.f32(slot + kHomingSlotPos + 4 * k);
        const float length =
            GuestCall(rdram, ctx).f12(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]).call(sym::math_sqrtf).f0();
        if (kHomingSpeed > length) {
            g.w8(owner + kHomingOwnerReached, 1);
            g.w8(object + kObjectShown, 0);
            for (uint32_t k = 0; k < 3; k++)
                g.w32(slot + kHomingSlotPos + 4 * k, g.u32(effect + kHomingTarget + 4 * k));
        } else {
            for (uint32_t k = 0; k < 3; k++) {
                const uint32_t at = slot + kHomingSlotPos + 4 * k;
                g.wf32(at, kHomingSpeed * d[k] / length + g.f32(at));
            }
        }
        const uint16_t old = g.u16(effect + kElapsed);
        g.w16(effect + kElapsed, old + 1);
        if ((old & 1) != 0) homing_drop_trail(rdram, ctx, effect, slot);
    }
    if (homing_stop_requested(g, owner)) {
        g.w8(owner + kHomingOwnerReached, 1);
        effect_finish(rdram, ctx, effect, list);
    } else if (g.u8(owner + kHomingOwnerReached) != 0) {
        call(rdram, ctx, sym::process_goto, effect, sym::common::effect_wait_children_main);
    }
}

// Ends the effect once every effect it spawned has ended (or at once when
// its owner asks for the end).
void effect_wait_children_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    if (!homing_stop_requested(g, homing_owner(g, effect)) &&
        g.u16(effect + kEndedChildren) < g.u16(effect + kSpawnedChildren)) {
        return;
    }
    effect_finish(rdram, ctx, effect, list);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(effect_homing_init, 0x64),
    QV_FN(effect_homing_main, 0x350),
    QV_FN(effect_wait_children_main, 0x58))
// clang-format on

}  // namespace game::common
