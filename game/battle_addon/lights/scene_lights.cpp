// The battle scene's lights: set-up handlers that write the two signed light
// triples and start a colour cycle, the colour-cycle child that sets, holds
// and blends the three colour triples through a chain of step records, and a
// pulse that moves one light byte up and down.
#include <cstdint>

#include "game/kit.h"
#include "main/scene/shared_bodies.h"
#include "sym/battle_addon.h"
#include "sym/boot.h"

namespace game::battle_addon {

namespace scene_lights_detail {

// The scene colour bytes of the game-state block.
inline constexpr uint32_t kSceneColors = sym::game_state + 0xF20;
inline constexpr uint32_t kTripleA = kSceneColors + 0x0;
inline constexpr uint32_t kTripleB = kSceneColors + 0x3;
inline constexpr uint32_t kSignedFirst = kSceneColors + 0x6;
inline constexpr uint32_t kTripleC = kSceneColors + 0x9;
inline constexpr uint32_t kSignedSecond = kSceneColors + 0xC;

inline constexpr uint32_t kColorCount = 9;
inline constexpr uint32_t kParent = 0x0C;      // process: parent process
inline constexpr uint32_t kParentStop = 0x6C;  // u8 of the parent: non-zero stops the cycle

// Colour-cycle child work area.
inline constexpr uint32_t kFirstStep = 0x2C;
inline constexpr uint32_t kStep = 0x30;
inline constexpr uint32_t kCounter = 0x34;
inline constexpr uint32_t kPhase = 0x35;
inline constexpr uint32_t kPhaseSet = 0, kPhaseHold = 1, kPhaseBlend = 2;

// Step record.
inline constexpr uint32_t kStepHold = 0x03;
inline constexpr uint32_t kStepBlend = 0x04;
inline constexpr uint32_t kStepNext = 0x08;

inline constexpr uint32_t kPulseStart = 16, kPulseStep = 4;
inline constexpr int kPulseTop = 111;

inline uint32_t entry(uint32_t n) {
    n &= 0xFFu;
    return sym::battle_addon::addon_color_table + 3u * (n >= kColorCount ? 0u : n);
}

inline void get(uint8_t* rdram, MipsContext* ctx, uint32_t triple, uint32_t n) {
    call(rdram, ctx, sym::battle_addon::addon_color_get, triple, triple + 1, triple + 2, n);
}

inline void lerp(uint8_t* rdram, MipsContext* ctx, uint32_t triple, uint32_t from, uint32_t to, float t) {
    GuestCall c(rdram, ctx);
    c.a(0, triple).a(1, triple + 1).a(2, triple + 2).a(3, from).stack(4, to).stackf(5, t);
    c.call(sym::battle_addon::addon_color_lerp);
}

// The two signed triples of a scene light set-up, then its colour cycle.
inline void light_setup(uint8_t* rdram, MipsContext* ctx, int8_t depth, uint32_t steps) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint8_t d = static_cast<uint8_t>(depth);
    g.w8(kSignedFirst + 0, 0x40);
    g.w8(kSignedFirst + 1, 0x40);
    g.w8(kSignedFirst + 2, d);
    g.w8(kSignedSecond + 0, 0xC0);
    g.w8(kSignedSecond + 1, 0xC0);
    g.w8(kSignedSecond + 2, d);
    call(rdram, ctx, sym::battle_addon::addon_color_cycle_spawn, process, steps);
    call(rdram, ctx, sym::process_goto, process, sym::battle_addon::func_80241640_110B3A0);
}

}  // namespace scene_lights_detail

// (r, g, b, n) Copies colour-table entry n (entry 0 for 9 and above) to the
// three bytes.
void addon_color_get(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_lights_detail;
    Guest g(rdram, ctx);
    const uint32_t e = entry(g.a3());
    g.w8(g.a0(), g.u8(e + 0));
    g.w8(g.a1(), g.u8(e + 1));
    g.w8(g.a2(), g.u8(e + 2));
}

// (r, g, b, from, to, t) Each channel from entry "from" toward entry "to" by
// t, truncated toward zero.
void addon_color_lerp(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_lights_detail;
    Guest g(rdram, ctx);
    const uint32_t from = entry(g.a3());
    const uint32_t to = entry(g.arg(4));
    const float t = bits_f32(g.arg(5));
    const uint32_t out[3] = {g.a0(), g.a1(), g.a2()};
    for (uint32_t c = 0; c < 3; c++) {
        const int a = g.u8(from + c), b = g.u8(to + c);
        const float v = static_cast<float>(a) + static_cast<float>(b - a) * t;
        g.w8(out[c], static_cast<uint32_t>(static_cast<int32_t>(v)));
    }
}

// (parent, first step) A colour-cycle child of the parent; 0 when none could
// be created.
void addon_color_cycle_spawn(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_lights_detail;
    Guest g(rdram, ctx);
    const uint32_t step = g.a1();
    const uint32_t child =
        call(rdram, ctx, sym::process_create_child, g.a0(), sym::battle_addon::addon_color_cycle_descriptor);
    if (child != 0) g.w32(child + kFirstStep, step);
    g.ret(child);
}

void addon_color_cycle_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_lights_detail;
    Guest g(rdram, ctx);
    const uint32_t child = g.a0();
    g.w8(child + kCounter, 0);
    g.w8(child + kPhase, kPhaseSet);
    g.w32(child + kStep, g.u32(child + kFirstStep));
    call(rdram, ctx, sym::process_goto, child, sym::battle_addon::addon_color_cycle_run);
}

// Each frame: a step sets its colours, holds them for its hold length plus
// the setting frame, then blends toward the next step's colours over its
// blend length and hands over to the next step. The parent's stop byte ends
// the cycle.
void addon_color_cycle_run(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_lights_detail;
    Guest g(rdram, ctx);
    const uint32_t child = g.a0();
    const uint32_t s = g.u32(child + kStep);
    const uint32_t next = g.u32(s + kStepNext);
    uint32_t phase = g.u8(child + kPhase);
    if (phase == kPhaseSet) {
        get(rdram, ctx, kTripleA, g.u8(s + 0));
        get(rdram, ctx, kTripleB, g.u8(s + 1));
        get(rdram, ctx, kTripleC, g.u8(s + 2));
        g.w8(child + kCounter, 0);
        g.w8(child + kPhase, kPhaseHold);
        phase = kPhaseHold;
    }
    if (phase == kPhaseHold) {
        const uint32_t counter = (g.u8(child + kCounter) + 1u) & 0xFFu;
        g.w8(child + kCounter, counter);
        if (counter > g.u8(s + kStepHold)) {
            g.w8(child + kCounter, 0);
            g.w8(child + kPhase, kPhaseBlend);
        }
    } else if (phase == kPhaseBlend) {
        const uint32_t counter = g.u8(child + kCounter);
        const uint32_t blend = g.u8(s + kStepBlend);
        const float t = static_cast<float>((counter + 1.0) / (blend + 1.0));
        lerp(rdram, ctx, kTripleA, g.u8(s + 0), g.u8(next + 0), t);
        lerp(rdram, ctx, kTripleB, g.u8(s + 1), g.u8(next + 1), t);
        lerp(rdram, ctx, kTripleC, g.u8(s + 2), g.u8(next + 2), t);
        const uint32_t after = (counter + 1u) & 0xFFu;
        g.w8(child + kCounter, after);
        if (after >= blend) {
            g.w8(child + kCounter, 0);
            g.w8(child + kPhase, kPhaseSet);
            g.w32(child + kStep, next);
        }
    }
    if (g.u8(g.u32(child + kParent) + kParentStop) != 0)
        call(rdram, ctx, sym::process_goto, child, sym::battle_addon::func_802415B8_110B318);
}

void addon_scene_light_a(uint8_t* rdram, MipsContext* ctx) {
    scene_lights_detail::light_setup(rdram, ctx, -15, sym::battle_addon::addon_color_steps_a);
}

void addon_scene_light_b(uint8_t* rdram, MipsContext* ctx) {
    scene_lights_detail::light_setup(rdram, ctx, -26, sym::battle_addon::addon_color_steps_b);
}

void addon_scene_light_c(uint8_t* rdram, MipsContext* ctx) {
    scene_lights_detail::light_setup(rdram, ctx, -26, sym::battle_addon::addon_color_steps_c);
}

void addon_light_pulse_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_lights_detail;
    Guest g(rdram, ctx);
    g.w8(kSignedFirst + 0, kPulseStart);
    g.w8(kSignedFirst + 1, 0);
    g.w8(kSignedFirst + 2, 0);
    call(rdram, ctx, sym::process_goto, g.a0(), sym::battle_addon::addon_light_pulse_run);
}

// Each frame the first light byte rises by 4; past 111 it falls back to 16.
void addon_light_pulse_run(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_lights_detail;
    Guest g(rdram, ctx);
    const int8_t v = static_cast<int8_t>(g.u8(kSignedFirst) + kPulseStep);
    g.w8(kSignedFirst, static_cast<uint8_t>(v));
    if (v > kPulseTop) g.w8(kSignedFirst, kPulseStart);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_12,
    QV_FN(addon_color_get, 0x44),
    QV_FN(addon_color_lerp, 0x2B0),
    QV_FN(addon_color_cycle_spawn, 0x3C),
    QV_FN(addon_color_cycle_start, 0x38),
    QV_FN(addon_color_cycle_run, 0x240),
    QV_FN(addon_scene_light_a, 0x68),
    QV_SHARED(func_80241640_110B3A0, 0x8, ::game::main::empty_function),
    QV_FN(addon_scene_light_b, 0x68),
    QV_FN(addon_scene_light_c, 0x68),
    QV_FN(addon_light_pulse_start, 0x40),
    QV_FN(addon_light_pulse_run, 0x54))
// clang-format on

}  // namespace game::battle_addon
