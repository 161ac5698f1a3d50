// Fighter kind 41, driven by the computer: a steering process that writes the
// fighter's input record every frame (approach, retreat, circle, commit an
// attack), a decision process that chooses the next action state and move,
// the kind action that answers the battle menu, and the blinking caption whose
// button press on controller 1 ends the battle toward scene 115.
#include "battle/actors/battle_actor.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_addon.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_addon {

namespace kind41_detail {

namespace rec = ::game::combatant;
namespace actor = ::game::battle::actor;

inline constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }
inline constexpr uint32_t kSceneNumber = gs(0x04);                // u16
inline constexpr uint32_t kInputA = gs(0x9C);                     // side A's input record
inline constexpr uint32_t kInputB = gs(0xBC);                     // side B's input record
inline constexpr uint32_t kLivePtr = gs(0xDC);                    // side A's fighter process
inline constexpr uint32_t kObjectA = gs(0xE0);                    // side A's display object
inline constexpr uint32_t kObjectB = gs(0xF0);                    // side B's display object
inline constexpr uint32_t kCameraYaw = gs(0x232);                 // s16
inline constexpr uint32_t kBlinkWord = sym::frame_hold_word + 4;  // u16, bit 4 blinks
inline constexpr uint32_t kPadPressed = sym::pad_record + 4;      // u16 of controller 1

inline constexpr uint32_t kButtonA = 0x8000, kButtonZ = 0x2000, kButtonR = 0x0010, kLeaveButtons = 0xF000;
inline constexpr uint32_t kLeaveScene = 115;

// Process work bytes.
inline constexpr uint32_t kCommitWord = 0x90;   // S: u8
inline constexpr uint32_t kPressFlag = 0x91;    // S: u8; D: u8 mask-change flag
inline constexpr uint32_t kSubState = 0x92;     // S: u8; D: u8
inline constexpr uint32_t kSavedSub = 0x93;     // D: u8
inline constexpr uint32_t kCloseFlag = 0x95;    // S: u8
inline constexpr uint32_t kDirection = 0x96;    // S: s16
inline constexpr uint32_t kMarks = 0x9A;        // D: s16 decision marks; S: s16 hold counter
inline constexpr uint32_t kPhaseByte = 0x9F;    // S: u8 weave phase
inline constexpr uint32_t kAllowance = 0xA0;    // D: u8
inline constexpr uint32_t kStoredState = 0xA1;  // D: u8
inline constexpr uint32_t kStoredMove = 0xA2;   // D: u8
inline constexpr uint32_t kPhase6Mark = 0xA8;   // D: u8
inline constexpr uint32_t kReturnA = 0xAC;      // D: word
inline constexpr uint32_t kReturnB = 0xB0;      // D: word
inline constexpr uint32_t kKindChoice = 0xA5;   // asking process: u8

inline constexpr uint32_t kActionState = 0x2D8, kMoveIndex = 0x2D9;
inline constexpr uint32_t kTriggers = 0x2BC;  // 4 x s16, effects 2..5

inline constexpr uint32_t kMarkRest = 32, kMarkStance = 8;
inline constexpr uint32_t kStateRest = 11, kStateSpecial = 10;

struct Side {
    uint32_t fighter, own, other, input, object;
};

inline uint32_t parent(const Guest& g, uint32_t p) { return g.u32(p + actor::kParent); }

inline Side side_of(const Guest& g, uint32_t fighter) {
    const bool a = fighter == g.u32(kLivePtr);
    const uint32_t own = a ? sym::combatant_a : sym::combatant_b;
    return {fighter, own, rec::other_record(own), a ? kInputA : kInputB, g.u32(a ? kObjectA : kObjectB)};
}

inline int32_t s16(const Guest& g, uint32_t a) { return g.s16(a); }
inline uint32_t stance_field(const Guest& g, uint32_t r) {
    return (g.u32(r + rec::kFlags) & rec::kFlagEffectStanceMask) >> rec::kFlagEffectStanceShift;
}
inline uint32_t end_pose(const Guest& g, uint32_t r) {
    return (g.u32(r + rec::kFlags) & rec::kFlagEndPoseMask) >> rec::kFlagEndPoseShift;
}
inline bool bit31(const Guest& g, uint32_t r) { return (g.u32(r + rec::kFlags2) & 0x80000000u) != 0; }
inline bool bit28(const Guest& g, uint32_t r) { return (g.u32(r + rec::kFlags2) & 0x10000000u) != 0; }
inline uint32_t bits26(const Guest& g, uint32_t r) { return (g.u32(r + rec::kFlags2) >> 26) & 3; }
// k x the s16 at r + base < / <= the s16 at r + value, with the double k.
inline double scaled(const Guest& g, uint32_t k, uint32_t r, uint32_t base) { return g.f64(k) * s16(g, r + base); }

inline uint32_t random(uint8_t* rdram, MipsContext* ctx, uint32_t n) { return call(rdram, ctx, sym::random_below, n); }
inline float sin_of(uint8_t* rdram, MipsContext* ctx, uint32_t a) {
    return GuestCall(rdram, ctx).a(0, a & 0xFFFF).call(sym::angle_sin).f0();
}
inline float cos_of(uint8_t* rdram, MipsContext* ctx, uint32_t a) {
    return GuestCall(rdram, ctx).a(0, a & 0xFFFF).call(sym::angle_cos).f0();
}
inline int32_t angle_to_opponent(uint8_t* rdram, MipsContext* ctx, uint32_t s) {
    return static_cast<int16_t>(call(rdram, ctx, sym::battle::battle_angle_to_opponent, s));
}

// The stick at m toward a world angle, relative to the camera.
inline void stick(uint8_t* rdram, MipsContext* ctx, uint32_t in, int32_t world, float m) {
    Guest g(rdram, ctx);
    const uint32_t a = static_cast<uint32_t>(world + (0x800 - s16(g, kCameraYaw))) & 0x1FFF;
    const float x = m * -cos_of(rdram, ctx, a);
    const float y = m * sin_of(rdram, ctx, a);
    g.w16(in + actor::kInputStickX, static_cast<uint16_t>(trunc_to_s32(x)));
    g.w16(in + actor::kInputStickY, static_cast<uint16_t>(trunc_to_s32(y)));
}

// True when the segment of length d along the world angle from the fighter's model is free.
inline bool probe_free(uint8_t* rdram, MipsContext* ctx, uint32_t object, int32_t world, float d) {
    Guest g(rdram, ctx);
    const uint32_t m = g.u32(object + actor::kObjectModel);
    const float x = g.f32(m + actor::kModelX), y = g.f32(m + actor::kModelY), z = g.f32(m + actor::kModelZ);
    const uint32_t b = static_cast<uint32_t>(world) & 0x1FFF;
    const float ex = x + d * cos_of(rdram, ctx, b);
    const float ez = z + d * sin_of(rdram, ctx, b);
    GuestCall c(rdram, ctx);
    c.f12(x).f14(y).a(2, f32_bits(z)).a(3, f32_bits(ex)).stack(4, f32_bits(y)).stack(5, f32_bits(ez));
    return c.call(sym::collision_probe_any).v0() == 0;
}

inline void press_a(const Guest& g, uint32_t in) { g.w16(in + actor::kInputPressed, kButtonA); }

void movement(uint8_t* rdram, MipsContext* ctx, uint32_t s, uint32_t d, const Side& f, float dist) {
    Guest g(rdram, ctx);
    const uint32_t own = f.own;
    int32_t dir;
    bool retreat = true;
    if (scaled(g, sym::battle_addon::addon_fighter_k2, own, rec::kHpMax) < s16(g, own + rec::kHp) ||
        g.u8(d + kAllowance) == 0) {
        retreat = false;
        const int32_t a = angle_to_opponent(rdram, ctx, s);
        if (probe_free(rdram, ctx, f.object, a, 20.0f)) {
            const float w = 1024.0f * sin_of(rdram, ctx, g.u8(s + kPhaseByte) * 128u);
            dir = static_cast<int16_t>(trunc_to_s32(static_cast<float>(a) + w));
        } else {
            const int32_t b = angle_to_opponent(rdram, ctx, s);
            if (probe_free(rdram, ctx, f.object, b + 0x800, 60.0f)) {
                dir = angle_to_opponent(rdram, ctx, s) + 0x800;
            } else {
                dir = angle_to_opponent(rdram, ctx, s) - 0x800;
            }
        }
    } else if (g.u8(own + kActionState) == kStateRest && s16(g, own + rec::kPower) > 30) {
        const bool back_free =
            dist <= 30.0f && probe_free(rdram, ctx, f.object, angle_to_opponent(rdram, ctx, s) + 0x1000, 20.0f);
        if (!back_free) {
            press_a(g, f.input);
            g.w8(d + kAllowance, g.u8(d + kAllowance) - 1);
            return;
        }
    }
    if (retreat) {
        g.w16(s + kMarks, 0);
        dir = angle_to_opponent(rdram, ctx, s) + 0x1000;
    }
    g.w16(s + kDirection, static_cast<uint16_t>(dir));
    g.w16(s + kDirection, 0);
    if (dist > 30.0f) g.w16(s + kMarks, 20);
    const int32_t n = s16(g, s + kMarks);
    if (n >= 1) {
        g.w16(s + kMarks, static_cast<uint16_t>(n - 1));
        g.w16(f.input + actor::kInputHeld, kButtonZ);
        stick(rdram, ctx, f.input, dir, 40.0f);
        return;
    }
    if (!bit31(g, own) && s16(g, own + rec::kPower) > 199 &&
        scaled(g, sym::battle_addon::addon_fighter_k5, own, rec::kStaminaMax) <= s16(g, own + rec::kStamina)) {
        if (random(rdram, ctx, 10) < 3) {
            g.w16(f.input + actor::kInputHeld, kButtonR);
            return;
        }
    }
    stick(rdram, ctx, f.input, dir, 80.0f);
}

void circle(uint8_t* rdram, MipsContext* ctx, uint32_t s, const Side& f) {
    call(rdram, ctx, sym::battle::battle_actor_circle_step, s, f.input, 4);
}
void commit(const Guest& g, uint32_t s) {
    g.w8(s + kCommitWord, 0);
    g.w8(s + kSubState, 4);
}

void decide(uint8_t* rdram, MipsContext* ctx, uint32_t s, const Side& f, float dist) {
    Guest g(rdram, ctx);
    const uint32_t own = f.own, other = f.other;
    const int32_t p = s16(g, own + rec::kPower);
    const double k2 = g.f64(sym::battle_addon::addon_fighter_k2);
    if (bit31(g, own) && s16(g, own + rec::kStamina) > k2 * s16(g, own + rec::kStaminaMax) &&
        !(bit28(g, own) && bits26(g, own) != 1)) {
        if (p > 99) {
            commit(g, s);
        } else {
            circle(rdram, ctx, s, f);
        }
        return;
    }
    if (rec::stance(g, own) == 0 || call(rdram, ctx, sym::battle::battle_actor_faces_axis, s) == 0 || p < 30) {
        circle(rdram, ctx, s, f);
        return;
    }
    const uint32_t of = g.u32(other + rec::kFlags);
    const bool attack = s16(g, other + rec::kHp) < scaled(g, sym::battle_addon::addon_fighter_k6, other, rec::kHpMax) ||
                        (end_pose(g, other) != 0 && dist <= 19.0f) ||
                        ((of & 0x10000000u) == 0 && (of & 0x0E000000u) != 0) ||
                        s16(g, own + rec::kHp) <= scaled(g, sym::battle_addon::addon_fighter_k7, own, rec::kHpMax);
    if (attack && p >= 100) {
        commit(g, s);
        return;
    }
    const bool a = s16(g, other + rec::kHp) >= scaled(g, sym::battle_addon::addon_fighter_k8, other, rec::kHpMax);
    const bool b = s16(g, own + rec::kHp) < scaled(g, sym::battle_addon::addon_fighter_k9, own, rec::kHpMax);
    if (((!a || b) && p >= 200) || s16(g, own + rec::kPowerMax) == p) {
        commit(g, s);
    } else {
        circle(rdram, ctx, s, f);
    }
}

void sub_states(uint8_t* rdram, MipsContext* ctx, uint32_t s, const Side& f, float dist) {
    Guest g(rdram, ctx);
    const uint32_t own = f.own;
    if (g.u8(own + kActionState) == kStateRest) {
        g.w8(s + kCloseFlag, 0);
        g.w8(s + kSubState, 4);
    }
    switch (g.u8(s + kSubState)) {
        case 0:
        case 1:
        case 2:
            if (bit31(g, own)) {
                g.w8(s + kCloseFlag, 1);
                g.w8(s + kSubState, 3);
            }
            call(rdram, ctx, sym::battle::battle_actor_circle_step_near, s, f.input, 30, f32_bits(0.0f));
            break;
        case 3: decide(rdram, ctx, s, f, dist); break;
        case 4: {
            const bool t = call(rdram, ctx, sym::battle::battle_actor_faces_axis_strict, f.fighter) != 0;
            const bool go = (t && rec::stance(g, own) != 0 && end_pose(g, own) == 0) ||
                            (t && end_pose(g, own) != 0 && dist <= 19.0f) || bit31(g, own) ||
                            g.u8(own + kActionState) == kStateRest;
            if (go) {
                press_a(g, f.input);
                g.w8(s + kPressFlag, 0);
                g.w8(s + kSubState, 5);
            }
            break;
        }
        case 5:
            if (g.u8(sym::battle_phase) == 5) g.w8(s + kSubState, 2);
            break;
        default: break;
    }
}

}  // namespace kind41_detail

// (steering process) Clears the action fields and goes on to the steering.
void addon_fighter_spawn(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t s = g.a0();
    call(rdram, ctx, sym::battle::battle_actor_clear_action_fields, s);
    call(rdram, ctx, sym::process_goto, s, sym::battle_addon::addon_fighter_main);
}

// () The caption that blinks with bit 4 of the frame word; a press of A, B, Z
// or START on controller 1 while no transition runs leaves for scene 115.
void addon_fighter_caption(uint8_t* rdram, MipsContext* ctx) {
    using namespace kind41_detail;
    Guest g(rdram, ctx);
    if ((g.u16(kBlinkWord) & 0x10) != 0) {
        call(rdram, ctx, sym::text_slot_compose, 19, 24, 208, sym::battle_addon::addon_fighter_caption_text_on);
    } else {
        call(rdram, ctx, sym::text_slot_compose, 19, 0, 0, sym::battle_addon::addon_fighter_caption_text_off);
    }
    if (call(rdram, ctx, sym::screen_change_busy) != 0) return;
    if ((g.u16(kPadPressed) & kLeaveButtons) == 0) return;
    g.w16(kSceneNumber, kLeaveScene);
    GuestCall(rdram, ctx).a(0, 2).a(1, kLeaveScene).a(2, 1).a(3, 1).a(4, 2).call(sym::func_8012FE50_1028620);
    call(rdram, ctx, sym::sound_play, 10);
}

// (steering process) Every frame: the caption, then the fighter's input while
// the fight runs: walk toward or away from the other fighter, circle at close
// range and commit an attack when the records favour it.
void addon_fighter_main(uint8_t* rdram, MipsContext* ctx) {
    using namespace kind41_detail;
    Guest g(rdram, ctx);
    const uint32_t s = g.a0();
    const uint32_t d = parent(g, s);
    const Side f = side_of(g, parent(g, d));
    const uint32_t own = f.own;
    call(rdram, ctx, sym::battle_addon::addon_fighter_caption);
    g.w8(s + kPressFlag, 2);
    const uint32_t field = stance_field(g, own);
    if (rec::stance(g, own) == 0 || field == 1 || field == 4) return;
    const uint32_t phase = g.u8(sym::battle_phase);
    if (phase >= 6) {
        g.w8(s + kSubState, 3);
        g.w8(s + kCloseFlag, 0);
    }
    if (phase != 5) return;
    if (call(rdram, ctx, sym::battle::battle_wait_record_state_alt, s, own, f.input, 5) != 0) return;
    if (s16(g, own + rec::kStamina) <= scaled(g, sym::battle_addon::addon_fighter_k1, own, rec::kStaminaMax) ||
        s16(g, d + kMarks) == static_cast<int32_t>(kMarkRest)) {
        if (call(rdram, ctx, sym::battle::battle_wait_record_state, s, own, f.input, 10) != 0) return;
    }
    const float dist = g.f32(sym::battle_distance);
    if (dist >= 20.0f && g.u8(s + kCloseFlag) != 1 && !bit31(g, own)) {
        movement(rdram, ctx, s, d, f, dist);
        return;
    }
    // Close range.
    if (s16(g, own + rec::kHp) <= scaled(g, sym::battle_addon::addon_fighter_k2, own, rec::kHpMax) &&
        g.u8(d + kAllowance) != 0) {
        movement(rdram, ctx, s, d, f, dist);
        return;
    }
    if (g.u8(s + kCloseFlag) == 0) {
        g.w8(s + kCloseFlag, 1);
        g.w8(s + kSubState, 3);
        return;
    }
    if (!bit31(g, own)) {
        const int32_t p = s16(g, own + rec::kPower);
        const bool fit =
            s16(g, own + rec::kHp) >= scaled(g, sym::battle_addon::addon_fighter_k3, own, rec::kHpMax) && p < 200;
        if (!(dist <= 25.0f && !fit && p > 99)) {
            g.w8(s + kCloseFlag, 0);
            g.w8(s + kSubState, 2);
            return;
        }
    }
    sub_states(rdram, ctx, s, f, dist);
}

// (decision process) Starts the counters and goes on to the choice.
void addon_fighter_spawn_alt(uint8_t* rdram, MipsContext* ctx) {
    using namespace kind41_detail;
    Guest g(rdram, ctx);
    const uint32_t d = g.a0();
    g.w8(d + kSubState, 3);
    g.w8(d + kSavedSub, 0);
    g.w16(d + kMarks, 0);
    g.w8(d + kAllowance, 3);
    call(rdram, ctx, sym::process_goto, d, sym::battle_addon::addon_fighter_react);
}

// (decision process) Chooses the fighter's next action state and move: rest,
// an answer to the other's stance, a move of the special stance, the special
// state when power allows, else a strike by distance and status effects.
void addon_fighter_react(uint8_t* rdram, MipsContext* ctx) {
    using namespace kind41_detail;
    Guest g(rdram, ctx);
    const uint32_t d = g.a0();
    const Side f = side_of(g, parent(g, d));
    const uint32_t own = f.own;
    if ((g.u32(own + rec::kFlags) & rec::kFlagLinkCodeMask) != 0 || g.u8(sym::battle_phase) >= 6) return;
    auto set = [&](uint32_t state, uint32_t move) {
        g.w8(own + kActionState, state);
        g.w8(own + kMoveIndex, move);
    };
    const double kr = g.f64(sym::battle_addon::addon_fighter_kr);
    if (s16(g, own + rec::kHp) <= kr * s16(g, own + rec::kHpMax) && g.u8(d + kAllowance) != 0 && !bit31(g, own)) {
        set(kStateRest, 10);
        g.w16(d + kMarks, kMarkRest);
    } else if (end_pose(g, f.other) != 0) {
        if (s16(g, own + rec::kStamina) <= kr * s16(g, own + rec::kStaminaMax)) {
            set(8, 62);
        } else {
            const bool faced = call(rdram, ctx, sym::battle_core::combatant_is_faced_by_opponent, own) == 1;
            if (end_pose(g, f.other) == 1) {
                faced ? set(5, 70) : set(4, 65);
            } else {
                faced ? set(6, 68) : set(7, 76);
            }
        }
        g.w16(d + kMarks, kMarkStance);
    } else if (bit31(g, own)) {
        g.w8(own + kActionState, 2);
        if (!bit28(g, own)) {
            g.w8(own + kMoveIndex, g.u8(sym::battle_addon::addon_fighter_moves_a + random(rdram, ctx, 9)));
            g.w16(d + kMarks, 2);
        } else if (bits26(g, own) == 1) {
            g.w8(own + kMoveIndex, g.u8(sym::battle_addon::addon_fighter_moves_b + random(rdram, ctx, 3)));
            g.w16(d + kMarks, 4);
        }
    } else {
        const int32_t h = s16(g, own + rec::kPower);
        bool triggers_clear = true;
        for (uint32_t i = 0; i < 4; ++i) triggers_clear = triggers_clear && s16(g, own + kTriggers + 2 * i) >= 0;
        if (h >= 200 && triggers_clear) {
            uint32_t m;
            if (h == s16(g, own + rec::kPowerMax)) {
                m = random(rdram, ctx, 9) % 6;
                if (m == 5) m = 2;
            } else if (h >= 400) {
                m = random(rdram, ctx, 7) & 3;
                if (m == 2 || m == 3) m += 1;
            } else if (h >= 300) {
                m = random(rdram, ctx, 3);
                if (m == 2) m = 4;
            } else {
                m = random(rdram, ctx, 2);
            }
            set(kStateSpecial, m);
        } else {
            const float dist = g.f32(sym::battle_distance);
            const bool t0 = s16(g, own + kTriggers) < 0, t1 = s16(g, own + kTriggers + 2) < 0;
            const bool t2 = s16(g, own + kTriggers + 4) < 0, t3 = s16(g, own + kTriggers + 6) < 0;
            const uint32_t state = dist < 10.0f ? ((t0 && t1) ? 1 : 0) : ((t2 && t3) ? 0 : 1);
            uint32_t m;
            if (state == 1) {
                m = 14 + random(rdram, ctx, 18);
                if (t2) {
                    m |= 1;
                } else if (t3) {
                    m &= ~1u;
                }
            } else {
                m = 8 + random(rdram, ctx, 6);
                if (t0) {
                    m |= 1;
                } else if (t1) {
                    m &= ~1u;
                }
            }
            set(state, m);
        }
    }
    g.w8(d + kStoredState, g.u8(own + kActionState));
    g.w8(d + kStoredMove, g.u8(own + kMoveIndex));
    if (s16(g, d + kMarks) != static_cast<int32_t>(kMarkStance)) {
        call(rdram, ctx, sym::process_goto, d, sym::battle_addon::addon_fighter_alt_state);
    }
}

// (decision process) Every frame: holds while the battle pauses in phase 6,
// hands over to the stored-action handler in phase 7, and goes back to the
// choice when the records call for a new action.
void addon_fighter_alt_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace kind41_detail;
    Guest g(rdram, ctx);
    const uint32_t d = g.a0();
    const Side f = side_of(g, parent(g, d));
    const uint32_t own = f.own;
    uint32_t phase = g.u8(sym::battle_phase);
    if (phase != 6 && g.u8(d + kPhase6Mark) != 0) {
        g.w8(d + kPhase6Mark, 0);
        phase = g.u8(sym::battle_phase);
    }
    if (phase == 6) {
        g.w8(d + kPhase6Mark, 1);
        return;
    }
    if (phase == 7) {
        g.w32(d + kReturnA, sym::battle_addon::addon_fighter_alt_state);
        g.w32(d + kReturnB, sym::battle_addon::addon_fighter_react);
        call(rdram, ctx, sym::process_goto, d, sym::battle::battle_apply_stored_action_handler);
        return;
    }
    const uint32_t marks = g.u16(d + kMarks);
    bool back = s16(g, own + rec::kHp) <= g.f64(sym::battle_addon::addon_fighter_ka) * s16(g, own + rec::kHpMax) &&
                (marks & 0x20) == 0 && g.u8(d + kAllowance) != 0;
    if (!back && call(rdram, ctx, sym::battle::battle_actor_refresh_flag_mask, d, own) != 0) {
        g.w8(d + kPressFlag, 0);
        back = true;
    }
    if (!back) back = bit31(g, own) && (marks & 0x02) == 0;
    if (!back) back = bit31(g, own) && bit28(g, own) && (marks & 0x04) == 0;
    if (!back) back = end_pose(g, f.other) != 0;
    if (!back && !bit31(g, own) && marks != 0) {
        g.w8(d + kSubState, g.u8(d + kSavedSub));
        g.w16(d + kMarks, 0);
        back = true;
    }
    if (!back && marks == 0 && s16(g, own + rec::kPowerMax) == s16(g, own + rec::kPower) &&
        g.u8(own + kActionState) != kStateSpecial) {
        back = true;
    }
    if (!back && marks == 0 && s16(g, own + rec::kPower) == 200 && random(rdram, ctx, 4) == 0) back = true;
    if (back) call(rdram, ctx, sym::process_goto, d, sym::battle_addon::addon_fighter_react);
}

// (asking process, own record) The command the battle menu takes for the
// fighter, in the asking process's +0xA5: 0, 1 or 2, never 3 or 4.
void addon_fighter_kind_action(uint8_t* rdram, MipsContext* ctx) {
    using namespace kind41_detail;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0(), own = g.a1();
    const int32_t hp = s16(g, own + rec::kHp), power = s16(g, own + rec::kPower);
    const bool half = hp >= 0.5 * s16(g, own + rec::kHpMax);
    uint32_t c;
    if (bit31(g, own)) {
        c = !half ? 0 : (power < 100 ? 2 : 1);
    } else if (end_pose(g, own) != 0) {
        c = half ? 2 : (power < 100 ? 2 : 1);
    } else {
        const uint32_t field = stance_field(g, own);
        if (field == 1 || field == 4 || (g.u8(own + 0x33) & 0x80) != 0 ||
            call(rdram, ctx, sym::battle::battle_actor_faces_axis_strict, parent(g, p)) == 0) {
            g.w8(p + kKindChoice, 2);
            g.w8(own + kMoveIndex, 0);
        }
        if (hp < g.f64(sym::battle_addon::addon_fighter_kk) * s16(g, own + rec::kHpMax) && power > 99 &&
            rec::stance(g, own) != 0) {
            c = 1;
        } else if (half) {
            c = 2;
            g.w8(p + kKindChoice, c);
            const float dist = g.f32(sym::battle_distance);
            if (dist < 15.0f) {
                g.w8(own + kMoveIndex, 0);
            } else if (dist < 22.0f) {
                g.w8(own + kMoveIndex, 4);
            } else {
                call(rdram, ctx, sym::battle::battle_kind_action_aim, p, own);
            }
            return;
        } else {
            c = 0;
        }
    }
    g.w8(p + kKindChoice, c);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_12,
    QV_FN(addon_fighter_spawn, 0x34),
    QV_FN(addon_fighter_main, 0xB44),
    QV_FN(addon_fighter_spawn_alt, 0x3C),
    QV_FN(addon_fighter_react, 0x510),
    QV_FN(addon_fighter_alt_state, 0x2B8),
    QV_FN(addon_fighter_kind_action, 0x254),
    QV_FN(addon_fighter_caption, 0xB0))
// clang-format on

}  // namespace game::battle_addon
