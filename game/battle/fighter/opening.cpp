// A fighter's first handler and the opening of a battle: the fighter bound to
// its side and input record, its record's action fields reset once the fight
// may start, the opening side's entrance animation and face-off, and the other
// side's turn to the battle axis. All of them end in the stance dispatcher.
#include "battle/actors/battle_actor.h"
#include "battle/control/battle_control.h"
#include "battle/fighter/fighter_state.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::battle {

namespace opening_detail {

// Fighter process fields.
inline constexpr uint32_t kProcessFlags = 0x2C;  // word
inline constexpr uint32_t kProcessFlagsSet = 0x60, kProcessFlagsCleared = 0x80;
inline constexpr uint32_t kProcessClass = 0x54;  // word
inline constexpr uint32_t kClassSideA = 31, kClassOther = 481;
// Byte of the first display object set when the fighter starts.
inline constexpr uint32_t kObjectStarted = 0x22;

// Input records of the two sides (game_state fields).
inline constexpr uint32_t kInputSideA = sym::game_state + 0x9C;
inline constexpr uint32_t kInputSideB = sym::game_state + 0xBC;
inline constexpr uint32_t kProgress = sym::game_state + 0x04;  // u16
inline constexpr uint32_t kProgressSideBOpens = 0x8D;
// The full distance between the fighters (f32).
inline constexpr uint32_t kFullDistance = sym::battle_delta + 0x0C;
inline constexpr float kClosingDistance = 50.0f;

// battle_opening_side values.
inline constexpr uint32_t kOpensSideA = 1, kOpensSideB = 2;

// Fighter kinds with a start of their own.
inline constexpr uint32_t kKindAmbient = 0x11B, kKindCoreChild = 0x148;
inline constexpr uint32_t kAmbientStartSound = 0x506;

// Own record bits reset when the fighter starts.
inline constexpr uint32_t kStartClearedFlags =
    0x00000078u | 0x00001F00u | 0x001F0000u | 0x00800000u | 0x01000000u | 0x20000000u | 0x40000000u;
inline constexpr uint32_t kStartClearedFlags2 = 0xFF800000u;

// The entrance animation and its special speeds.
inline constexpr uint32_t kEntranceRole = 33;
inline constexpr uint32_t kEntranceFlag = 0x100;
inline constexpr uint32_t kEntranceFast = 0x3480010, kEntranceFaster = 0x410002B;
inline constexpr float kFastSpeed = 4.0f, kFasterSpeed = 5.0f;
inline constexpr uint32_t kEntranceBlend = 3, kTurnBlend = 10;
inline constexpr int32_t kFaceOffFrames = 90;
inline constexpr uint32_t kOpeningStance = 3;  // bits 25-28 while the opening side plays its entrance

// The fighter kinds that cue a sound when the face-off ends by contact.
inline bool cues_sound(uint32_t kind) { return kind == 41 || kind == 43 || kind == 44 || kind == 283 || kind == 284; }

// The shared tests at the top of the opening states: down, link, command.
// True when the fighter was handed to another state.
inline bool handed_over(const fighter::Fighter& f) {
    using namespace game::combatant;
    const Guest& g = f.g;
    if (f.down()) {
        call(f.rdram, f.ctx, sym::battle::battle_fighter_fall, f.process, f.list);
        return true;
    }
    if (f.link_code(f.own) == kLinkRequested) {
        call(f.rdram, f.ctx, sym::battle::battle_fighter_link_join, f.process);
        return true;
    }
    const uint32_t input = g.u32(f.process + fighter::kInputRecord);
    if ((g.u16(input + actor::kInputPressed) & 0x8000) != 0 && (f.flags(f.other) & kFlagLinkRunning) == 0 &&
        g.s16(f.own + kPower) >= 31 && g.s16(f.other + kHp) != 0) {
        call(f.rdram, f.ctx, sym::battle::battle_fighter_link_start, f.process);
        return true;
    }
    return false;
}

// m = sx^2 + sy^2 of the fighter's stick.
inline float stick_push(const fighter::Fighter& f) {
    const uint32_t input = f.g.u32(f.process + fighter::kInputRecord);
    const float sx = static_cast<float>(static_cast<double>(-f.g.s16(input + actor::kInputStickX)) / 20.0);
    const float sy = static_cast<float>(static_cast<double>(f.g.s16(input + actor::kInputStickY)) / 20.0);
    return sx * sx + sy * sy;
}

}  // namespace opening_detail

// First handler of a battle fighter, every frame until battle_phase reaches
// 3: binds the fighter to its side and input record; then resets its record,
// starts its side's services and moves to the opening or the opening turn.
void func_8021D8D0_10E77F0(uint8_t* rdram, MipsContext* ctx) {
    using namespace opening_detail;
    using namespace game::combatant;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0(), list = g.a1();
    g.w8(g.u32(list) + kObjectStarted, 1);
    const uint32_t node = g.u32(p + fighter::kNode);
    const uint32_t side = g.u8(node + fighter::kNodeSide);
    uint32_t input;
    if (side == 0 || side == 2) {
        g.w32(kLivePtr, p);
        g.w32(kPlayerActorRef, node);
        input = kInputSideA;
    } else {
        g.w32(kOpponentFighterPtr, p);
        g.w32(kOpponentActorRef, node);
        input = side >= 4 ? sym::pad_record : kInputSideB;
    }
    g.w32(p + fighter::kInputRecord, input);
    g.w32(p + kProcessFlags, (g.u32(p + kProcessFlags) | kProcessFlagsSet) & ~kProcessFlagsCleared);
    if (g.u8(sym::battle_phase) < control::kPhaseAssetsLoaded) return;

    if (side == 0) {
        call(rdram, ctx, sym::battle_core::move_camera_ptr_clear, p, list);
        g.w32(p + kProcessClass, kClassSideA);
        call(rdram, ctx, sym::common::func_801C4A5C_108F5AC, p, 0);
        call(rdram, ctx, sym::battle::battle_actor_rumble_reset, p);
    } else {
        g.w32(p + kProcessClass, kClassOther);
        if (side == 1) call(rdram, ctx, sym::battle::battle_actor_rumble_reset, p);
    }
    call(rdram, ctx, sym::fighter_part_meshes_set, p, list, 0);

    const uint32_t own = record_of(g, p);
    g.w32(own + kFlags, g.u32(own + kFlags) & ~kStartClearedFlags);
    g.w32(own + kFlags2, g.u32(own + kFlags2) & ~kStartClearedFlags2);
    for (uint32_t a : {kStartCleared32E, kStartCleared330, kFaceOffOrStaminaLossPercent, kRateBoost}) g.w16(own + a, 0);
    for (uint32_t a : {kGestureState, kGestureFrames, kHitEvent, kSkillLevel, kSpecialStance, kSettleCleared3,
                       kEffectStanceCountdown})
        g.w8(own + a, 0);
    g.wf32(own + kActionFactor, 1.0f);
    g.w8(node + kNodeSpecialHitMark, 0);

    if (g.u16(kGameMode) != control::kModeVersus && side == 3) {
        const uint32_t kind = g.u16(p + fighter::kKind);
        if (kind == kKindAmbient) {
            call(rdram, ctx, sym::battle::battle_actor_sound_at, p, kAmbientStartSound, f32_bits(1.0f));
            call(rdram, ctx, sym::battle::battle_ambient_sound_start, p);
        } else if (kind == kKindCoreChild) {
            call(rdram, ctx, sym::battle_core::battle_core_kind148_child, p);
        }
    }
    call(rdram, ctx, sym::battle_core::battle_core_companion_child, p, list);
    if (g.u16(kProgress) == kProgressSideBOpens) g.w8(sym::battle_opening_side, kOpensSideB);
    call(rdram, ctx, sym::model_blend_reset, list, node);

    const uint32_t opening = g.u8(sym::battle_opening_side);
    const bool opens =
        (opening == kOpensSideA && p == g.u32(kLivePtr)) || (opening == kOpensSideB && p == g.u32(kOpponentFighterPtr));
    if (opens) {
        g.w32(own + kFlags, (g.u32(own + kFlags) & ~kFlagEffectStanceMask) |
                                (kOpeningStance << kFlagEffectStanceShift) | kFlagOpening);
        g.w8(sym::battle_opening_side, 0);
        call(rdram, ctx, sym::process_goto, p, sym::battle::battle_fighter_opening);
    } else {
        g.w32(own + kFlags, g.u32(own + kFlags) & ~(kFlagEffectStanceMask | kFlagOpening));
        g.w16(own + kFaceOffOrStaminaLossPercent, 0);
        call(rdram, ctx, sym::process_goto, p, sym::battle::battle_fighter_opening_turn);
    }
}

// Handler of the opening side: plays the entrance animation, then starts the
// face-off of 90 frames.
void battle_fighter_opening(uint8_t* rdram, MipsContext* ctx) {
    using namespace opening_detail;
    using namespace game::combatant;
    Guest g(rdram, ctx);
    const fighter::Fighter f(rdram, ctx, g.a0(), g.a1());
    g.w8(f.own + kBodyContactCode, 0);
    if (f.phase() >= control::kPhaseOpponentDefeated) {
        if (!f.paused()) call(rdram, ctx, sym::battle::battle_fighter_end_pose, f.process, f.list);
        return;
    }
    fighter::Request r = f.request(kEntranceRole);
    r.w[1] |= kEntranceFlag;
    if (r.w[0] == kEntranceFast)
        r.w[2] = f32_bits(kFastSpeed);
    else if (r.w[0] == kEntranceFaster)
        r.w[2] = f32_bits(kFasterSpeed);
    f.change_flags(f.own, kFlagGaitMask | kFlagStanceMask, 0);
    g.w32(f.own + kFlags2, g.u32(f.own + kFlags2) & ~kFlags2ActionMask);
    if (handed_over(f)) return;
    if (!f.blend(r, kEntranceBlend)) return;
    g.w16(f.own + kFaceOffOrStaminaLossPercent, kFaceOffFrames);
    f.go(sym::battle::battle_fighter_faceoff);
}

// (fighter) -> 1 when the other fighter is closing in: in animation 1 (a
// model other than 0x148) or one of roles 21-32, from its frame 4 on, and
// nearer than 50.0.
void battle_fighter_opponent_closing(uint8_t* rdram, MipsContext* ctx) {
    using namespace opening_detail;
    Guest g(rdram, ctx);
    const uint32_t onode = g.u32(actor::other_fighter(g, g.a0()) + fighter::kNode);
    const uint32_t i = call(rdram, ctx, sym::battle::battle_actor_state_index, onode) & 0xFF;
    const bool approaching = (i == 1 && g.u16(onode + fighter::kNodeModelId) != kKindCoreChild) || (i >= 21 && i <= 32);
    g.ret(approaching && g.u16(onode + fighter::kNodeFrame) >= 4 && g.f32(kFullDistance) < kClosingDistance ? 1 : 0);
}

// Handler of the face-off: the opening side holds its entrance pose until it
// faces the axis, the opponent closes in, the player pushes the stick (not
// during the entrance) or 90 frames of the fight have passed.
void battle_fighter_faceoff(uint8_t* rdram, MipsContext* ctx) {
    using namespace opening_detail;
    using namespace game::combatant;
    Guest g(rdram, ctx);
    const fighter::Fighter f(rdram, ctx, g.a0(), g.a1());
    g.w8(f.own + kBodyContactCode, 0);
    f.change_flags(f.own, kFlagGaitMask, 0);
    if (f.phase() != control::kPhaseFighting || (f.own_flags() & kFlagBit31) != 0) return;
    if (handed_over(f)) return;

    const uint32_t id = g.u32(f.node + fighter::kNodeAnimation);
    const float speed = g.f32(f.node + fighter::kNodeSpeed);
    if ((id == kEntranceFast && speed != kFastSpeed) || (id == kEntranceFaster && speed != kFasterSpeed)) {
        g.wf32(f.node + fighter::kNodeSpeed, id == kEntranceFast ? kFastSpeed : kFasterSpeed);
        f.set_animation(f.read_request(f.node + fighter::kNodeAnimation));
    }
    f.step();
    const float m = stick_push(f);

    bool leave = false;
    if (call(rdram, ctx, sym::battle::battle_actor_faces_axis_strict, f.process) != 0 ||
        call(rdram, ctx, sym::battle::battle_fighter_opponent_closing, f.process) != 0) {
        const uint32_t kind = f.kind();
        if (cues_sound(kind)) {
            uint32_t k = call(rdram, ctx, sym::common::ground_is_marked_floor, f.process);
            if (kind == 283 || kind == 284) k += 2;
            const uint32_t sound = g.u16(sym::battle::battle_faceoff_sounds + 2 * k);
            call(rdram, ctx, sym::battle::battle_actor_sound_at, f.process, sound, f32_bits(1.0f));
        } else {
            call(rdram, ctx, sym::kind_set_part19_fixed_with_sound, f.process, f.list, 1);
        }
        call(rdram, ctx, sym::battle_core::battle_core_faceoff_contact_child, f.process, f.list, 1);
        leave = true;
    }
    const uint32_t stance = (f.own_flags() & kFlagEffectStanceMask) >> kFlagEffectStanceShift;
    if (stance != kOpeningStance && f.process == g.u32(kLivePtr) && m > 1.0f) leave = true;
    const int16_t left = static_cast<int16_t>(g.s16(f.own + kFaceOffOrStaminaLossPercent) - 1);
    g.w16(f.own + kFaceOffOrStaminaLossPercent, static_cast<uint16_t>(left));
    if (left <= 0) leave = true;
    if (!leave) return;
    g.w16(f.own + kFaceOffOrStaminaLossPercent, 0);
    f.change_flags(f.own, kFlagEffectStanceMask | kFlagOpening, 0);
    f.go(sym::battle::battle_fighter_stance_dispatch);
}

// Handler of the side that does not open: blends into the stance and turns
// to the battle axis.
void battle_fighter_opening_turn(uint8_t* rdram, MipsContext* ctx) {
    using namespace opening_detail;
    using namespace game::combatant;
    Guest g(rdram, ctx);
    const fighter::Fighter f(rdram, ctx, g.a0(), g.a1());
    const uint32_t t = call(rdram, ctx, sym::battle::battle_actor_turn_to_axis, f.process, 0);
    f.stance_fix();
    g.w8(f.own + kBodyContactCode, 0);
    if (!f.blend(f.request(0), kTurnBlend)) return;
    f.go(t == 0 ? sym::battle::battle_fighter_stance_dispatch : sym::battle::battle_fighter_opening_turn_wait);
}

// Handler: the turn to the axis goes on until the fighter faces it.
void battle_fighter_opening_turn_wait(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const fighter::Fighter f(rdram, ctx, g.a0(), g.a1());
    if ((call(rdram, ctx, sym::battle::battle_actor_axis_turn_step, f.process, f.list) & 0xFFFF) != 0) return;
    f.set_animation(f.request(0));
    f.go(sym::battle::battle_fighter_stance_dispatch);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(func_8021D8D0_10E77F0, 0x39C),
    QV_FN(battle_fighter_opening, 0x23C),
    QV_FN(battle_fighter_opponent_closing, 0x100),
    QV_FN(battle_fighter_faceoff, 0x46C),
    QV_FN(battle_fighter_opening_turn, 0x118),
    QV_FN(battle_fighter_opening_turn_wait, 0x70))
// clang-format on

}  // namespace game::battle
