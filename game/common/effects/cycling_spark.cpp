// Cycling sparks: every sprite of the effect runs its own repeating cycle,
// one frame behind its neighbour, whose phase sets the sprite's colours and
// size; the sprites drift up or down, spin about their z axes and now and
// then jump to a new random spot near the effect.
#include <cmath>

#include "effect_handler.h"
#include "effect_record.h"
#include "effect_steps.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/common.h"

namespace game::common {

using namespace effect;

namespace {

constexpr uint32_t kSparkSlotSpin = 0x14;
constexpr int32_t kSparkAngleMask = 0x1FFF;

constexpr uint32_t kFallingCycle = 20;
constexpr double kFallingHalfCycle = 10.0;
constexpr double kRiseStep = 0.5;
constexpr double kFallingSpin = 4096.0;

// The constants of one member of the rising pair.
struct RisingSparks {
    uint32_t cycle;
    double spin;
    uint32_t threshold;  // a double of the overlay's data
    uint32_t main;
};
constexpr RisingSparks kRisingSlow = {20, 4096.0, sym::common::rising_sparks_threshold,
                                      sym::common::effect_rising_sparks_main};
constexpr RisingSparks kRisingFast = {10, 256.0, sym::common::rising_sparks_fast_threshold,
                                      sym::common::effect_rising_sparks_fast_main};

// Turns sprite i of n about its z axis by (i - n / 2 - 0.5) * spin, kept in
// 13 bits.
void spark_spin(const Guest& g, uint32_t slot, uint32_t i, uint32_t n, double spin) {
    const double angle = static_cast<double>(g.s16(slot + kSparkSlotSpin));
    const double offset = static_cast<double>(static_cast<int32_t>(i) - static_cast<int32_t>(n / 2)) - 0.5;
    const int32_t turned = trunc_to_s32(angle + offset * spin);
    g.w16(slot + kSparkSlotSpin, static_cast<uint32_t>(turned & kSparkAngleMask));
}

void spark_colours(uint8_t* rdram, MipsContext* ctx, uint32_t effect, uint32_t slot, float t) {
    call(rdram, ctx, sym::common::effect_color1_to_slot, effect, slot, f32_bits(t));
    call(rdram, ctx, sym::common::effect_color2_to_slot, effect, slot, f32_bits(t));
}

// The common end of a frame: counts it and ends the effect one frame after
// its duration has passed, or when the owner asks its effects to end.
void spark_frame_end(uint8_t* rdram, MipsContext* ctx, uint32_t effect, uint32_t list) {
    if (effect_frame_ends(Guest(rdram, ctx), effect)) effect_finish(rdram, ctx, effect, list);
}

void rising_sparks_init(uint8_t* rdram, MipsContext* ctx, const RisingSparks& kind) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    if (!effect_objects_made(rdram, ctx, effect)) return;
    for (uint32_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        call(rdram, ctx, sym::common::effect_scatter_position, effect, listed_slot_record(g, list, i));
    }
    call(rdram, ctx, sym::process_goto, effect, kind.main);
}

// Sprite i is at phase p = (elapsed + i) mod the cycle, t = p / cycle: early
// in its cycle it jumps to a new spot; it rises, spins, fades by t and
// shrinks from full size toward the end of the cycle.
void rising_sparks_main(uint8_t* rdram, MipsContext* ctx, const RisingSparks& kind) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    const double threshold = g.D(kind.threshold);
    for (uint32_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t n = g.u8(effect + kObjectCount);
        const uint32_t slot = listed_slot_record(g, list, i);
        const uint32_t phase = (g.u16(effect + kElapsed) + i) % kind.cycle;
        const float t = static_cast<float>(static_cast<double>(phase) / static_cast<double>(kind.cycle));
        if (static_cast<double>(t) < threshold) {
            call(rdram, ctx, sym::common::effect_scatter_position, effect, slot);
        }
        g.wf32(slot + kSlotY, static_cast<float>(static_cast<double>(g.f32(slot + kSlotY)) + kRiseStep));
        spark_spin(g, slot, i, n, kind.spin);
        spark_colours(rdram, ctx, effect, slot, t);
        slot_set_scale(g, slot, static_cast<float>(static_cast<double>(g.f32(effect + kScale)) * (1.0 - t)));
    }
    spark_frame_end(rdram, ctx, effect, list);
}

// t of a falling sprite at phase p: |p - 10| / 10, from 1.0 down to 0 at
// mid-cycle and back up.
float falling_phase_t(uint32_t phase) {
    return static_cast<float>(std::fabs(static_cast<double>(phase) - kFallingHalfCycle) / kFallingHalfCycle);
}

}  // namespace

void effect_rising_sparks_init(uint8_t* rdram, MipsContext* ctx) { rising_sparks_init(rdram, ctx, kRisingSlow); }
void effect_rising_sparks_main(uint8_t* rdram, MipsContext* ctx) { rising_sparks_main(rdram, ctx, kRisingSlow); }
void effect_rising_sparks_fast_init(uint8_t* rdram, MipsContext* ctx) { rising_sparks_init(rdram, ctx, kRisingFast); }
void effect_rising_sparks_fast_main(uint8_t* rdram, MipsContext* ctx) { rising_sparks_main(rdram, ctx, kRisingFast); }

// Spreads the sprites over the whole cycle: sprite i starts at phase i mod 20,
// 18.0 above a random spot, with its colours and size for that phase.
void effect_falling_sparks_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    if (!effect_objects_made(rdram, ctx, effect)) return;
    for (uint32_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t slot = listed_slot_record(g, list, i);
        call(rdram, ctx, sym::common::effect_scatter_position_raised, effect, slot);
        const float t = falling_phase_t(i % kFallingCycle);
        spark_colours(rdram, ctx, effect, slot, t);
        const float size = static_cast<float>(static_cast<double>(g.f32(slot + kSlotScaleZ)) * (1.0 - t));
        slot_set_scale(g, slot, size);
    }
    call(rdram, ctx, sym::process_goto, effect, sym::common::effect_falling_sparks_main);
}

// Each sprite falls by the overlay's step, jumps back 18.0 above a random
// spot at phase 0, spins, and grows from nothing to full size at mid-cycle
// and shrinks again.
void effect_falling_sparks_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    const float fall = g.F(sym::common::falling_sparks_step);
    for (uint32_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t n = g.u8(effect + kObjectCount);
        const uint32_t slot = listed_slot_record(g, list, i);
        const uint32_t phase = ((g.u16(effect + kElapsed) + i) % kFallingCycle) & 0xFFFF;
        if (phase == 0) call(rdram, ctx, sym::common::effect_scatter_position_raised, effect, slot);
        g.wf32(slot + kSlotY, g.f32(slot + kSlotY) - fall);
        spark_spin(g, slot, i, n, kFallingSpin);
        const float t = falling_phase_t(phase);
        spark_colours(rdram, ctx, effect, slot, t);
        slot_set_scale(g, slot, static_cast<float>(static_cast<double>(g.f32(effect + kScale)) * (1.0 - t)));
    }
    spark_frame_end(rdram, ctx, effect, list);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(effect_rising_sparks_init, 0x94),
    QV_FN(effect_rising_sparks_main, 0x24C),
    QV_FN(effect_rising_sparks_fast_init, 0x94),
    QV_FN(effect_rising_sparks_fast_main, 0x24C),
    QV_FN(effect_falling_sparks_init, 0x1A0),
    QV_FN(effect_falling_sparks_main, 0x278))
// clang-format on

}  // namespace game::common
