// The spinning burst: a small random cluster of sprites around the effect's
// position that flies apart at a constant speed, each sprite spinning in its
// own plane, while the colours fade.
#include "effect_steps.h"

namespace game::common {

using namespace effect;

namespace {

constexpr uint32_t kBurstSlotPos = 0x04;  // x, y, z
constexpr uint32_t kBurstSlotSpin = 0x14;
constexpr uint32_t kBurstJitterDraws = 200;
constexpr int32_t kBurstJitterCentre = 100;
constexpr uint32_t kBurstSpinPattern = 8;
constexpr double kBurstSpinMiddle = 3.5;
constexpr float kBurstSpinStep = 16.0f;
constexpr uint32_t kBurstAngleMask = 0x1FFF;

}  // namespace

// Builds the sprites and moves each one by a random jitter on each axis.
void effect_burst_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    if (!effect_objects_made(rdram, ctx, effect)) return;
    for (uint8_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t slot = listed_slot_record(g, list, i);
        for (uint32_t axis = 0; axis < 3; axis++) {
            const int32_t r = effect_random(rdram, ctx, kBurstJitterDraws);
            const uint32_t at = slot + kBurstSlotPos + 4 * axis;
            const double jitter = static_cast<double>(r - kBurstJitterCentre) / g.f64(sym::common::effect_burst_jitter);
            g.wf32(at, static_cast<float>(jitter + static_cast<double>(g.f32(at))));
        }
    }
    call(rdram, ctx, sym::process_goto, effect, sym::common::effect_burst_main);
}

// Fades the colours, pushes every sprite away from the centre so that its
// offset grows by its first offset each frame, spins sprite i by
// (i mod 8 - 3.5) * 16 units, and ends the frame after the duration.
void effect_burst_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    float centre[3];
    for (uint32_t axis = 0; axis < 3; axis++) centre[axis] = g.f32(effect + kPos + 4 * axis);
    call(rdram, ctx, sym::common::effect_fade_step, effect, list);
    for (uint8_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t slot = listed_slot_record(g, list, i);
        for (uint32_t axis = 0; axis < 3; axis++) {
            const uint32_t at = slot + kBurstSlotPos + 4 * axis;
            const float p = g.f32(at);
            const float offset = p - centre[axis];
            const double frames = static_cast<double>(g.u16(effect + kElapsed)) + 1.0;
            g.wf32(at, static_cast<float>(static_cast<double>(offset) / frames + static_cast<double>(p)));
        }
        const float d = static_cast<float>(static_cast<double>(i % kBurstSpinPattern) - kBurstSpinMiddle);
        const int32_t delta = trunc_to_s32(d * kBurstSpinStep);
        const int32_t angle = g.s16(slot + kBurstSlotSpin);
        g.w16(slot + kBurstSlotSpin, static_cast<uint32_t>(angle + delta) & kBurstAngleMask);
    }
    if (effect_frame_ends(g, effect)) effect_finish(rdram, ctx, effect, list);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(effect_burst_init, 0x12C),
    QV_FN(effect_burst_main, 0x220))
// clang-format on

}  // namespace game::common
