// Two effects whose sprites take turns. The stack burst lights its stacked
// sprites up from the bottom one after the other, each growing while its
// colours fade and spawning a burst where it is on its last frame; it waits
// for its bursts to end. The stream sends its sprites up from the effect's
// position one after the other while it tints the ambient light toward its
// colour 1.
#include "effect_handler.h"

namespace game::common {

using namespace effect;

namespace {

constexpr double kStackHeight = 20.0;
constexpr uint32_t kStackBurstType = 6;
constexpr uint32_t kStackBurstAlphaStart = 128;
constexpr uint32_t kStackBurstObjects = 8;
constexpr uint32_t kStackBurstDuration = 24;
constexpr uint32_t kStackBurstDrawFlags = 9;

constexpr int32_t kStreamRamp = 5;
constexpr int32_t kStreamSpacing = 3;
constexpr double kStreamHeight = 20.0;

// The frames between two stacked sprites' start frames: the duration times
// the overlay's factor, truncated; 0xFFFF when that comes out negative.
uint16_t stack_stagger(const Guest& g, uint32_t effect) {
    const int32_t s = trunc_to_s32(g.u16(effect + kDuration) * g.D(sym::common::effect_stack_stagger_factor));
    return s < 0 ? 0xFFFF : static_cast<uint16_t>(s);
}

// The burst a stacked sprite leaves at its height on its last frame, in the
// effect's colour 1 fading out from half alpha.
void stack_spawn_burst(uint8_t* rdram, MipsContext* ctx, uint32_t effect, uint32_t slot) {
    Guest g(rdram, ctx);
    const EffectTrace burst{kStackBurstType,     kStackBurstAlphaStart, 0,
                            kStackBurstObjects,  kStackBurstDuration,   g.u32(sym::common::effect_stack_burst_scale),
                            kStackBurstDrawFlags};
    effect_leave_trace(rdram, ctx, effect, g.u32(effect + kPos), g.u32(slot + kSlotY), g.u32(effect + kPos + 8), burst);
}

}  // namespace

// Hides the sprites and stacks them from 1.0 up to almost 21.0 above their
// built position, at the overlay's share of the effect's size.
void effect_stack_burst_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    if (!effect_objects_made(rdram, ctx, effect)) return;
    for (uint32_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t n = g.u8(effect + kObjectCount);
        g.w8(listed_object(g, list, i) + kObjectShown, 0);
        const uint32_t slot = listed_slot_record(g, list, i);
        const double rise = 1.0 + kStackHeight * static_cast<double>(i) / static_cast<double>(n);
        g.wf32(slot + kSlotY, static_cast<float>(g.f32(slot + kSlotY) + rise));
        slot_set_scale(g, slot,
                       static_cast<float>(g.f32(effect + kScale) * g.D(sym::common::effect_stack_size_factor)));
    }
    call(rdram, ctx, sym::process_goto, effect, sym::common::effect_stack_burst_main);
}

// Sprite i shows while the frame count runs from s * i to s * i + duration,
// growing and fading, and spawns its burst on its last frame. The effect ends
// once every sprite's time is over and every burst has ended, or when its
// owner asks.
void effect_stack_burst_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    const int32_t stagger = stack_stagger(g, effect);
    for (uint32_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const int32_t d = g.u16(effect + kDuration);
        const int16_t local = static_cast<int16_t>(g.u16(effect + kElapsed) - stagger * static_cast<int32_t>(i));
        const uint32_t object = listed_object(g, list, i);
        if (local < 0 || local > d) {
            g.w8(object + kObjectShown, 0);
            continue;
        }
        g.w8(object + kObjectShown, 1);
        const uint32_t slot = g.u32(object + kObjectSlotRecord);
        const double num = static_cast<double>(static_cast<float>(local)) + 1.0;
        const float t = static_cast<float>(num / (static_cast<double>(static_cast<float>(d)) + 1.0));
        call(rdram, ctx, sym::common::effect_color1_to_slot, effect, slot, f32_bits(t));
        call(rdram, ctx, sym::common::effect_color2_to_slot, effect, slot, f32_bits(t));
        slot_set_scale(g, slot, t * g.f32(effect + kScale));
        if (local == d) stack_spawn_burst(rdram, ctx, effect, slot);
    }
    const int32_t old = effect_count_frame(g, effect);
    const int32_t last = stagger * g.u8(effect + kObjectCount) + g.u16(effect + kDuration);
    const bool done = old > last && g.u16(effect + kEndedChildren) >= g.u16(effect + kSpawnedChildren);
    if (done || handler_end_requested(g, g.u32(effect + kParent))) effect_finish(rdram, ctx, effect, list);
}

// Hides the sprites until their turn comes.
void effect_stream_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    if (!effect_objects_made(rdram, ctx, effect)) return;
    for (uint32_t i = 0; i < g.u8(effect + kObjectCount); i++) g.w8(listed_object(g, list, i) + kObjectShown, 0);
    call(rdram, ctx, sym::process_goto, effect, sym::common::effect_stream_main);
}

// Tints the ambient light toward colour 1 (in over the first 5 frames, out
// over the last 5) and moves the stream: sprite i starts 3 * i frames in and
// climbs through a cycle of 3 * n frames, back at the bottom at the start of
// each. Near the end a sprite that comes back to the bottom stays hidden. The
// effect ends in the frame that finds the duration reached.
void effect_stream_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    const int32_t c = g.u16(effect + kElapsed);
    const int32_t d0 = g.u16(effect + kDuration);
    float f = 1.0f;
    if (c < kStreamRamp) {
        f = static_cast<float>(c) / 5.0f;
    } else if (c >= d0 - kStreamRamp) {
        f = static_cast<float>(d0 - c) / 5.0f;
    }
    handler_tint_toward_color1(rdram, ctx, effect, f);

    for (uint32_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const int32_t n = g.u8(effect + kObjectCount);
        const int32_t elapsed = g.u16(effect + kElapsed);
        const int32_t start = kStreamSpacing * static_cast<int32_t>(i);
        if (elapsed < start) continue;
        const double cycle = static_cast<double>(kStreamSpacing) * n;
        const bool late = static_cast<double>(g.u16(effect + kDuration)) - cycle < static_cast<double>(elapsed);
        const uint32_t object = listed_object(g, list, i);
        if (late && g.u8(object + kObjectShown) == 0) continue;
        g.w8(object + kObjectShown, 1);
        const int16_t phase = static_cast<int16_t>((elapsed - start) % (kStreamSpacing * n));
        const float t = static_cast<float>((static_cast<double>(phase) + 1.0) / (cycle + 1.0));
        const uint32_t slot = g.u32(object + kObjectSlotRecord);
        if (phase == 0) {
            g.wf32(slot + kSlotY, g.f32(effect + kPos + 4));
            if (late) g.w8(object + kObjectShown, 0);
        } else {
            g.wf32(slot + kSlotY, static_cast<float>(g.f32(slot + kSlotY) + kStreamHeight / cycle));
        }
        call(rdram, ctx, sym::common::effect_color1_to_slot, effect, slot, f32_bits(t));
        call(rdram, ctx, sym::common::effect_color2_to_slot, effect, slot, f32_bits(t));
    }

    const uint16_t old = effect_count_frame(g, effect);
    if (old >= g.u16(effect + kDuration) || handler_end_requested(g, g.u32(effect + kParent))) {
        effect_finish(rdram, ctx, effect, list);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(effect_stack_burst_init, 0x104),
    QV_FN(effect_stack_burst_main, 0x31C),
    QV_FN(effect_stream_init, 0x70),
    QV_FN(effect_stream_main, 0x40C))
// clang-format on

}  // namespace game::common
