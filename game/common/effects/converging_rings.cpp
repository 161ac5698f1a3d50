// The converging rings: N flat sprites centred on the owner's point, each at
// its own phase between 0 and 1. A sprite's size is (1 - phase) times the
// effect's scale and its colours are blended from start to end by the phase,
// so the sprites shrink toward the centre one after another while the
// pattern cycles with the frame count. The sprites turn with the yaw of the
// owner's owner's model and run until the owner asks them to stop.
#include "effect_handler.h"
#include "effect_record.h"
#include "effect_steps.h"
#include "game/kit.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::common {

using namespace effect;

namespace {

constexpr uint32_t kRingsFirstObject = 0x24;
constexpr uint32_t kRingsModelRecord = 0x2C;
constexpr uint32_t kRingsModelYaw = 0x12;
constexpr uint32_t kRingsSlotYaw = 0x12;
constexpr uint16_t kRingsFlat = 0x800;
constexpr uint8_t kRingsFrozenPhase = 6;

// The model record of the first display object of the owner's owner.
uint32_t rings_yaw_model(const Guest& g, uint32_t effect) {
    const uint32_t owner = g.u32(effect + kParent);
    return g.u32(g.u32(g.u32(owner + kParent) + kRingsFirstObject) + kRingsModelRecord);
}

// Size and both colours of a sprite at phase t.
void rings_phase(uint8_t* rdram, MipsContext* ctx, uint32_t effect, uint32_t slot, float t) {
    Guest g(rdram, ctx);
    slot_set_scale(g, slot,
                   static_cast<float>((1.0 - static_cast<double>(t)) * static_cast<double>(g.f32(effect + kScale))));
    call(rdram, ctx, sym::common::effect_color1_to_slot, effect, slot, f32_bits(t));
    call(rdram, ctx, sym::common::effect_color2_to_slot, effect, slot, f32_bits(t));
}

// The sprite at the owner's point.
void rings_follow_owner(const Guest& g, uint32_t effect, uint32_t slot) {
    for (uint32_t k = 0; k < 3; k++) g.w32(slot + kSlotX + 4 * k, g.u32(g.u32(effect + kParent) + kPos + 4 * k));
}

}  // namespace

// Builds the sprites and sets sprite i of N to phase i / N, laid flat and
// turned with the model's yaw. The first frame's step is not run.
void effect_rings_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    if (!effect_objects_made(rdram, ctx, effect)) return;
    const uint32_t model = rings_yaw_model(g, effect);
    for (uint32_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const float t = static_cast<float>(i) / static_cast<float>(g.u8(effect + kObjectCount));
        const uint32_t slot = listed_slot_record(g, list, i);
        g.w16(slot + kSlotAngleX, kRingsFlat);
        g.w16(slot + kRingsSlotYaw, g.u16(model + kRingsModelYaw));
        rings_phase(rdram, ctx, effect, slot, t);
        rings_follow_owner(g, effect, slot);
    }
    call(rdram, ctx, sym::process_goto, effect, sym::common::effect_rings_step);
}

// Outside battle phase 6: sprite i of N takes the phase
// frac((i + 1) / (N + 1) + (C + 1) / (D + 1)) for frame count C and duration
// D; the count runs 0 .. D + 1 and starts again at 0.
void effect_rings_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    if (g.u8(sym::battle_phase) == kRingsFrozenPhase) return;
    const uint16_t count = g.u16(effect + kElapsed);
    const uint16_t duration = g.u16(effect + kDuration);
    const float offset = static_cast<float>(static_cast<double>(static_cast<float>(static_cast<double>(count) + 1.0)) /
                                            (static_cast<double>(duration) + 1.0));
    const uint32_t model = rings_yaw_model(g, effect);
    for (uint8_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const double q = (static_cast<double>(i) + 1.0) / (static_cast<double>(g.u8(effect + kObjectCount)) + 1.0);
        const float x = static_cast<float>(q + static_cast<double>(offset));
        const float frac = x - static_cast<float>(trunc_to_s32(x));
        const uint32_t slot = listed_slot_record(g, list, i);
        rings_phase(rdram, ctx, effect, slot, frac);
        g.w16(slot + kRingsSlotYaw, g.u16(model + kRingsModelYaw));
        rings_follow_owner(g, effect, slot);
    }
    g.w16(effect + kElapsed, static_cast<uint16_t>(count + 1));
    if (duration < count) g.w16(effect + kElapsed, 0);
    if (handler_end_requested(g, g.u32(effect + kParent))) effect_finish(rdram, ctx, effect, list);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(effect_rings_init, 0x16C),
    QV_FN(effect_rings_step, 0x254))
// clang-format on

}  // namespace game::common
