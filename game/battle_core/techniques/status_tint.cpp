// The status tint under a fighter process: while the fighter's record carries
// one or both of its two timed statuses, the fighter's model draws with a
// private copy of the scene's lights whose ambient colour pulses between grey
// and a warning colour over 21 frames. The timers count down in the fighters'
// neutral phase only; when both statuses are over the tint unhooks the model,
// clears the statuses and removes itself.
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::battle_core {

namespace status_tint_detail {

inline constexpr uint32_t kParent = 0x0C;       // word of the tint process: the fighter
inline constexpr uint32_t kFirstObject = 0x24;  // word of a process
inline constexpr uint32_t kObjectModel = 0x2C;  // word of a display object
inline constexpr uint32_t kModelHook = 0x34;    // word of a model record: drawn before the model

inline constexpr uint32_t kSceneLights = sym::game_state + 0x1168;  // 40 bytes, two-light layout
inline constexpr uint32_t kLightsSize = 40;
inline constexpr uint32_t kAmbient = 0x00, kAmbientCopy = 0x04;  // R, G, B

// Byte +0x33 of the flag word and the two status timers (u16, frames).
inline constexpr uint32_t kStatusByte = combatant::kFlags + 3;
inline constexpr uint32_t kStatus1 = 0x40, kStatus2 = 0x20;
inline constexpr uint32_t kTimer1 = 0x32E, kTimer2 = 0x330;

inline constexpr uint32_t kPhaseNeutral = 5;
inline constexpr uint32_t kPulsePeriod = 21, kPulseHalf = 10;
inline constexpr uint32_t kGrey = 128;

struct Side {
    uint32_t fighter, record, lights, hook;
};
inline Side side_of(const Guest& g, uint32_t tint) {
    const uint32_t fighter = g.u32(tint + kParent);
    const bool a = fighter == g.u32(combatant::kLivePtr);
    return {fighter, a ? sym::combatant_a : sym::combatant_b,
            a ? sym::battle_core::status_tint_lights_a : sym::battle_core::status_tint_lights_b,
            a ? sym::battle_core::status_tint_hook_a : sym::battle_core::status_tint_hook_b};
}
inline uint32_t model_of(const Guest& g, uint32_t fighter) {
    return g.u32(g.u32(fighter + kFirstObject) + kObjectModel);
}

// Counts a status timer down while its status is set; clears the status when
// the timer runs out.
inline void count_down(const Guest& g, uint32_t record, uint32_t timer, uint32_t status) {
    const uint32_t left = g.u16(record + timer);
    if (left == 0 || (g.u8(record + kStatusByte) & status) == 0) return;
    g.w16(record + timer, left - 1);
    if (left - 1 == 0) g.w8(record + kStatusByte, g.u8(record + kStatusByte) & ~status);
}

}  // namespace status_tint_detail

// (tint) Gives the fighter its copy of the scene's lights and hooks it into
// the fighter's model.
void status_tint_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace status_tint_detail;
    Guest g(rdram, ctx);
    const uint32_t tint = g.a0();
    const Side s = side_of(g, tint);
    for (uint32_t i = 0; i < kLightsSize; i += 4) g.w32(s.lights + i, g.u32(kSceneLights + i));
    g.w32(model_of(g, s.fighter) + kModelHook, s.hook);
    call(rdram, ctx, sym::process_goto, tint, sym::battle_core::status_tint_update);
}

// (tint) In the neutral phase: counts the status timers down and pulses the
// ambient colour of the fighter's lights toward the statuses' colour; ends
// the tint when neither status is set.
void status_tint_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace status_tint_detail;
    Guest g(rdram, ctx);
    const uint32_t tint = g.a0();
    if (g.u8(sym::battle_phase) != kPhaseNeutral) return;
    const Side s = side_of(g, tint);
    count_down(g, s.record, kTimer1, kStatus1);
    count_down(g, s.record, kTimer2, kStatus2);

    const uint32_t status = g.u8(s.record + kStatusByte);
    uint32_t green;
    if (status & kStatus1) {
        green = (status & kStatus2) ? 255 : 96;
    } else if (status & kStatus2) {
        green = 0;
    } else {
        call(rdram, ctx, sym::process_goto, tint, sym::battle_core::status_tint_end);
        return;
    }

    const uint32_t timer1 = g.u16(s.record + kTimer1);
    const uint32_t phase = timer1 != 0 ? timer1 : g.u16(s.record + kTimer2);
    const uint32_t v = phase % kPulsePeriod;
    const uint32_t wave = v > kPulseHalf - 1 ? v - kPulseHalf : kPulseHalf - v;
    const float t = static_cast<float>(static_cast<double>(wave) / 10.0);
    const uint32_t bits = f32_bits(t);
    const uint32_t r = call(rdram, ctx, sym::common::byte_lerp, kGrey, 255, bits);
    const uint32_t gr = call(rdram, ctx, sym::common::byte_lerp, kGrey, green, bits);
    const uint32_t b = call(rdram, ctx, sym::common::byte_lerp, kGrey, 0, bits);
    for (uint32_t at : {kAmbient, kAmbientCopy}) {
        g.w8(s.lights + at, r);
        g.w8(s.lights + at + 1, gr);
        g.w8(s.lights + at + 2, b);
    }
}

// (tint) Unhooks the fighter's model, clears both statuses and their timers
// and removes the tint.
void status_tint_end(uint8_t* rdram, MipsContext* ctx) {
    using namespace status_tint_detail;
    Guest g(rdram, ctx);
    const uint32_t tint = g.a0();
    const Side s = side_of(g, tint);
    g.w32(model_of(g, s.fighter) + kModelHook, 0);
    g.w16(s.record + kTimer1, 0);
    g.w16(s.record + kTimer2, 0);
    g.w8(s.record + kStatusByte, g.u8(s.record + kStatusByte) & ~(kStatus1 | kStatus2));
    call(rdram, ctx, sym::process_destroy, tint);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(status_tint_start, 0xB0),
    QV_FN(status_tint_update, 0x1F0),
    QV_FN(status_tint_end, 0x70))
// clang-format on

}  // namespace game::battle_core
