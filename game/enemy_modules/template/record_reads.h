// The small reads and writes of the records and globals that most enemy
// modules make beyond the steering vocabulary: the fighters' distances, the
// own record's two-bit move state, the status word and its busy bit, the
// attack bits and the opening they lead to, a gauge below a fifth, random
// draws and the battle's move choice, the wait of the alternative state, the
// stick gesture written into the record (toward a heading, or a quarter turn
// off the opponent), and the state the other fighter's body process runs.
#pragma once

#include <cstdint>

#include "enemy_modules/template/module_template.h"

namespace game::enemy_modules {

// Record fields beyond the template's.
inline constexpr uint32_t kHitsTaken = 0x2FC;    // u8: hits this side has taken
inline constexpr uint32_t kOpeningTime = 0x312;  // s16: frames the attack bits have been held
inline constexpr int32_t kOpeningCount = 11;
inline constexpr uint32_t kBodyProcess = 0x5C;  // word of a fighter process
inline constexpr uint32_t kMainHandler = 0x1C;  // word of a process

// Bits of the record's status word (+0x38).
inline constexpr uint32_t kStatus31 = 0x80000000u, kStatus28 = 0x10000000u, kStatus29To31 = 0xE0000000u;
inline uint32_t status(const Guest& g, uint32_t r) { return g.u32(r + rec::kFlags2); }
// The record is busy in a move: its status word's bit 31.
inline bool record_busy(const Guest& g, uint32_t r) { return (status(g, r) & kStatus31) != 0; }

// The distance between the fighters' models, and on the ground plane.
inline float fighter_distance(const Guest& g) { return g.f32(sym::battle_distance); }
inline float ground_distance(const Guest& g) { return g.f32(sym::battle_distance_xz); }

// The two-bit move state of the record's byte +0x32 (2 once a zoned move is under way).
inline uint32_t state_bits(const Guest& g, uint32_t r) { return g.u8(r + kStateByte) & 3; }
inline void clear_state_bits(const Guest& g, uint32_t r) { g.w8(r + kStateByte, g.u8(r + kStateByte) & ~3u); }

// Bits 19-20 of the flag word: the record attacks.
inline bool attack_bits(const Guest& g, uint32_t r) { return (g.u32(r + rec::kFlags) & rec::kFlagEndPoseMask) != 0; }

// The other record's opening: its attack bits held 11 frames or more, or its class 2.
inline bool opening(const Guest& g, uint32_t other) {
    return (attack_bits(g, other) && g.s16(other + kOpeningTime) >= kOpeningCount) ||
           record_class(g, other) == kClassAttacking;
}

// The other fighter leaves no opening the close range should wait for: not in
// class 2, and either no attack bits or held for less than 11 frames outside
// class 1 (so not quite the opposite of `opening`: a class-1 record with its
// attack bits leaves no opening to either).
inline bool no_opening(const Guest& g, uint32_t other) {
    const uint32_t cls = record_class(g, other);
    return cls != kClassAttacking &&
           (!attack_bits(g, other) || (g.s16(other + kOpeningTime) < kOpeningCount && cls != kClassIdle));
}

// The gauge strictly below a fifth of its maximum (the template's low_gauge counts a fifth itself).
inline bool gauge_below_fifth(const Guest& g, uint32_t r) { return g.s16(r + rec::kHp) < g.s16(r + rec::kHpMax) / 5; }

// A random number below n from the battle's generator.
inline uint32_t draw(uint8_t* rdram, MipsContext* ctx, uint32_t n) {
    return call(rdram, ctx, sym::battle::random_below_u16, n) & 0xFFFF;
}
// The battle's move choice for the own record, in one of its variants.
inline void choose(uint8_t* rdram, MipsContext* ctx, uint32_t q, uint32_t own, uint32_t variant) {
    call(rdram, ctx, sym::battle::func_80229CE0_10F3C00, q, own, variant);
}

// The wait of the record's alternative state: non-zero while it counts (R is pressed once it passes n).
inline uint32_t alt_wait_check(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t n) {
    return call(rdram, ctx, sym::battle::battle_wait_record_state_alt, steer, s.own, s.input, n);
}

// Stick-gesture fields of the record: phase, frame count, angle (s16).
inline constexpr uint32_t kGesturePhase = 0x328, kGestureFrames = 0x329, kGestureAngle = 0x32A;
// Phase 3: the fighter acts on the gesture as on a recognised flick of the stick.
inline constexpr uint32_t kGestureReady = 3;

// Sets a stick gesture: the angle of a full-tilt stick toward a world heading,
// scaled as the gesture detector scales the stick, less V. The heading of each
// axis comes from `heading_x` and `heading_y`, asked in turn.
template <typename HeadingX, typename HeadingY>
void stick_gesture_from(uint8_t* rdram, MipsContext* ctx, const Side& s, uint32_t v, HeadingX heading_x,
                        HeadingY heading_y) {
    Guest g(rdram, ctx);
    g.w8(s.own + kGesturePhase, kGestureReady);
    g.w8(s.own + kGestureFrames, 0);
    const uint32_t bx = heading_x();
    const float x = static_cast<float>(static_cast<double>(kFullTilt * cos_of(rdram, ctx, bx)) / 20.0);
    const uint32_t by = heading_y();
    const float y = static_cast<float>(static_cast<double>(kFullTilt * sin_of(rdram, ctx, by)) / 20.0);
    const uint32_t a = GuestCall(rdram, ctx).f12(x).f14(y).call(sym::angle_atan2).v0();
    g.w16(s.own + kGestureAngle, static_cast<uint16_t>((a - v) & 0x1FFF));
}

// Sets a stick gesture toward world heading b.
inline void stick_gesture(uint8_t* rdram, MipsContext* ctx, const Side& s, uint32_t b, uint32_t v) {
    stick_gesture_from(
        rdram, ctx, s, v, [b] { return b; }, [b] { return b; });
}

// Sets the stick gesture a quarter turn off the opponent, asking the angle to
// the opponent once for each axis.
inline void aim_aside(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t v) {
    auto aside = [&] { return static_cast<uint32_t>(angle_to_opponent(rdram, ctx, steer) + 0x800); };
    stick_gesture_from(rdram, ctx, s, v, aside, aside);
}

// The template's steering gate, then no steering while the alternative wait counts.
inline bool gesture_gate(uint8_t* rdram, MipsContext* ctx, uint32_t steer, const Side& s, uint32_t n) {
    Guest g(rdram, ctx);
    if (!steering_gate(g, steer, s)) return false;
    return alt_wait_check(rdram, ctx, steer, s, n) == 0;
}

// The other fighter's process: side B's when the module plays side A.
inline uint32_t other_fighter(const Guest& g, const Side& s) {
    return g.u32(s.a ? rec::kOpponentFighterPtr : rec::kLivePtr);
}

// Index (0-37, 255 for none) of the handler the other fighter's body process runs.
inline uint32_t opponent_state_index(uint8_t* rdram, MipsContext* ctx, const Side& s) {
    Guest g(rdram, ctx);
    const uint32_t body = g.u32(other_fighter(g, s) + kBodyProcess);
    return call(rdram, ctx, sym::battle::battle_kind_list_find, g.u32(body + kMainHandler));
}

}  // namespace game::enemy_modules
