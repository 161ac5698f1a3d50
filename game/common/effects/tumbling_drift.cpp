// The tumbling drift: pieces scattered just above the effect position, each
// turned and sized at random, that tumble about all three axes and drift
// outward in the horizontal plane; a piece farther than 50 from the centre is
// thrown back to a new random spot near it.
#include "effect_motion.h"
#include "effect_record.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::common {

using namespace effect;

namespace {

constexpr uint32_t kDriftRiseRange = 200;
constexpr uint32_t kDriftSpreadRange = 100;
constexpr double kDriftTenths = 10.0;
constexpr uint32_t kDriftTurn = 0x2000;
constexpr uint32_t kDriftSizeRange = 50;
constexpr int32_t kDriftSizeBase = 50;
constexpr double kDriftPercent = 100.0;
constexpr int32_t kDriftSpinStep = 16;
constexpr double kDriftRadius = 50.0;

// Turns by 16 times the index's distance from `pivot`, kept within one turn.
void drift_turn(const Guest& g, uint32_t at, int32_t i, int32_t pivot) {
    const int16_t turned = static_cast<int16_t>(g.s16(at) + kDriftSpinStep * (i - pivot));
    g.w16(at, static_cast<uint32_t>(turned) & kMotionAngleMask);
}

}  // namespace

// A new random spot 0 to 19.9 above the effect and near its centre, a random
// orientation and a size of 0.50 to 0.99 times the effect's scale.
void effect_tumble_place(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t slot = g.a1();
    const double rise = effect_random(rdram, ctx, kDriftRiseRange);
    g.wf32(slot + kSlotY, static_cast<float>(static_cast<double>(g.f32(effect + kPos + 4)) + rise / kDriftTenths));
    const double rx = effect_random(rdram, ctx, kDriftSpreadRange);
    g.wf32(slot + kSlotX, static_cast<float>(static_cast<double>(g.f32(effect + kPos)) +
                                             (rx - g.D(sym::common::effect_drift_centre_x)) / kDriftTenths));
    const double rz = effect_random(rdram, ctx, kDriftSpreadRange);
    g.wf32(slot + kSlotZ, static_cast<float>(static_cast<double>(g.f32(effect + kPos + 8)) +
                                             (rz - g.D(sym::common::effect_drift_centre_z)) / kDriftTenths));
    for (uint32_t axis : {kSlotAngleX, kSlotAngleY, kSlotAngleZ}) {
        g.w16(slot + axis, static_cast<uint32_t>(effect_random(rdram, ctx, kDriftTurn)));
    }
    const int32_t size = effect_random(rdram, ctx, kDriftSizeRange) + kDriftSizeBase;
    const float scaled = g.f32(effect + kScale) * static_cast<float>(size);
    const float scale = static_cast<float>(static_cast<double>(scaled) / kDriftPercent);
    for (uint32_t axis : {kSlotScaleZ, kSlotScaleY, kSlotScaleX}) g.wf32(slot + axis, scale);
}

// Scatters the pieces.
void effect_drift_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    if (!effect_objects_made(rdram, ctx, effect)) return;
    for (uint8_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        call(rdram, ctx, sym::common::effect_tumble_place, effect, listed_slot_record(g, list, i));
    }
    call(rdram, ctx, sym::process_goto, effect, sym::common::effect_drift_main);
}

// Fades the colours, tumbles every piece (those below a third, a half and a
// quarter of the count one way about x, y and z, those above it the other
// way) and drifts it straight away from the centre, or re-places it once it
// is beyond the drift radius.
void effect_drift_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    call(rdram, ctx, sym::common::effect_fade_step, effect, list);
    for (uint8_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const int32_t n = g.u8(effect + kObjectCount);
        const uint32_t slot = listed_slot_record(g, list, i);
        drift_turn(g, slot + kSlotAngleX, i, n / 3);
        drift_turn(g, slot + kSlotAngleY, i, n / 2);
        drift_turn(g, slot + kSlotAngleZ, i, n >> 2);
        const float dx = g.f32(slot + kSlotX) - g.f32(effect + kPos);
        const float dz = g.f32(slot + kSlotZ) - g.f32(effect + kPos + 8);
        float d = GuestCall(rdram, ctx).f12(dz * dz + dx * dx).call(sym::math_sqrtf).f0();
        if (static_cast<double>(d) <= 0.0) d = g.F(sym::common::effect_drift_still_distance);
        if (static_cast<double>(d) > kDriftRadius) {
            call(rdram, ctx, sym::common::effect_tumble_place, effect, slot);
            continue;
        }
        const double step = g.D(sym::common::effect_drift_step);
        const float ux = dx / d;
        const float uz = dz / d;
        g.wf32(slot + kSlotX,
               static_cast<float>(static_cast<double>(ux) * step + static_cast<double>(g.f32(slot + kSlotX))));
        g.wf32(slot + kSlotZ,
               static_cast<float>(static_cast<double>(uz) * step + static_cast<double>(g.f32(slot + kSlotZ))));
    }
    if (effect_frame_ends(g, effect)) effect_finish(rdram, ctx, effect, list);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(effect_tumble_place, 0x150),
    QV_FN(effect_drift_init, 0x94),
    QV_FN(effect_drift_main, 0x284))
// clang-format on

}  // namespace game::common
