// The camera shake: a decaying up-and-down swing of the camera with rumble
// pulses on controller 1 taken from the same amplitude.
#include <cmath>

#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

namespace camera_shake_detail {
inline constexpr uint32_t kActive = sym::game_state + 0x112C;      // word
inline constexpr uint32_t kStrength = sym::game_state + 0x1130;    // float, signed amplitude
inline constexpr uint32_t kFramesLeft = sym::game_state + 0x1138;  // word, 0 = no limit
inline constexpr uint32_t kDecay = sym::game_state + 0x1144;       // float
inline constexpr uint32_t kDecayLimit = sym::game_state + 0x1148;  // float
inline constexpr uint32_t kCleared = sym::game_state + 0x114C;     // float
inline constexpr uint32_t kShakeOffset = sym::game_state + 0x324;  // float
inline constexpr uint32_t kFrameCounter = sym::game_state + 0x30;  // u16
inline constexpr uint32_t kPulsePeriod = 7, kPulseFrames = 8, kTopLevel = 7;
}  // namespace camera_shake_detail

// (strength in f12, a1 unused, frames, decay factor bits, decay limit on the
// stack) Starts a shake, replacing a running one.
void rumble_pattern_set(uint8_t* rdram, MipsContext* ctx) {
    using namespace camera_shake_detail;
    Guest g(rdram, ctx);
    g.w32(kActive, 1);
    g.wf32(kStrength, g.f12());
    g.w32(kFramesLeft, g.a2());
    g.w32(kDecay, g.a3());
    g.w32(kDecayLimit, g.arg(4));
    g.wf32(kCleared, 0.0f);
}

// One frame of the shake: a rumble pulse every seventh frame, the countdown,
// and on even frames the offset with the swing flipped and decayed.
void shake_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace camera_shake_detail;
    Guest g(rdram, ctx);
    if (g.u32(kActive) == 0) return;
    float strength = g.f32(kStrength);
    if (g.u16(kFrameCounter) % kPulsePeriod == 0) {
        int32_t level = trunc_to_s32(static_cast<double>(strength) * 5.0 / 7.0);
        if (level >= static_cast<int32_t>(kPulseFrames)) level = kTopLevel;
        call(rdram, ctx, sym::rumble_timed, 0, static_cast<uint32_t>(level) & 0xFF, kPulseFrames);
    }
    uint32_t frames = g.u32(kFramesLeft);
    if (frames != 0) {
        frames--;
        g.w32(kFramesLeft, frames);
        if (frames == 0) {
            g.w32(kActive, 0);
            g.wf32(kCleared, 0.0f);
            return;
        }
    }
    if ((frames & 1) != 0) return;
    g.wf32(kShakeOffset, strength);
    if (strength > 0.0f && g.f32(kDecayLimit) >= strength) strength = strength * g.f32(kDecay);
    strength = -strength;
    g.wf32(kStrength, strength);
    if (static_cast<double>(std::fabs(strength)) < g.D(sym::shake_stop_threshold)) {
        g.w32(kActive, 0);
        g.wf32(kShakeOffset, 0.0f);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(rumble_pattern_set, 0x38),
    QV_FN(shake_step, 0x16C))
// clang-format on

}  // namespace game::main
