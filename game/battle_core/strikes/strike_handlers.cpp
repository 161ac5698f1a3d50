// The strike handlers of a fighter: the ordinary strike, its follow-through,
// the hits of a combination and their follow-through, and the hit window's
// services. While the strike plays, the window's first frame resets the
// strike's hit fields; once the model drawing's contact test has raised the
// contact stage to 2, the contact is registered once (rumble by how deep into
// the window it came, the striking quarter, then the opponent's reaction or
// the blocked hit); when the strike ends the follow-through is queued.
#include <initializer_list>

#include "battle/actors/battle_actor.h"
#include "battle/fighter/fighter_state.h"
#include "battle_core/strikes/strike_fields.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::battle_core {

namespace strike_handlers_detail {

using battle::fighter::Fighter;
using namespace strikes;

// Button A among the fighter's held buttons: held, it keeps a combination
// hit's camera from starting.
inline constexpr uint32_t kButtonA = 0x8000;
// The rumble of a registered contact: 5 frames, strength 0..7 by progress.
inline constexpr uint32_t kRumbleFrames = 5;
inline constexpr double kRumbleScale = 7.0;
// Knock-back strengths of a blocked and of a clean hit.
inline constexpr uint32_t kBlockedStrength = 10, kCleanStrength = 15;
// The strike camera starts on the strike's second frame and runs 5 frames
// past the hit window's last frame.
inline constexpr uint32_t kCameraFrame = 1;
inline constexpr double kCameraExtraFrames = 5.0;
inline constexpr uint32_t kCameraChance = 3;
// Whiff recovery: the frame on which its work is done.
inline constexpr uint32_t kWhiffWorkFrame = 2;
// Moves of a combination that always play their own follow-through.
inline constexpr uint32_t kComboFollowMoves[] = {6, 7, 32, 33};
// The mesh codes of a strike's window.
inline constexpr uint32_t kMeshCharged = 1, kMeshFull = 4;

// One frame of a strike handler: the fighter, its animation node, the opposing
// fighter and the move row (looked up where the handler needs it).
struct Strike {
    Strike(uint8_t* rdram, MipsContext* ctx) : f(rdram, ctx, Guest(rdram, ctx).a0(), Guest(rdram, ctx).a1()) {
        opponent = battle::actor::other_fighter(f.g, f.process);
    }
    const Guest& g() const { return f.g; }
    void look_up_row() { row = call(f.rdram, f.ctx, sym::battle_core::combatant_move_row, f.own); }
    uint32_t first_word(uint32_t step_field) const { return g().u32(g().u32(row + step_field)); }
    bool strike_step_playing() const { return g().u32(f.node + kNodeStep) == g().u32(row + kRowStrikeStep); }
    bool contact_made() const { return g().u8(f.own + combatant::kContactState) >= kContactMade; }
    uint32_t other_state() const { return g().u8(f.other + combatant::kActionState); }
    bool opponent_guards() const { return other_state() == kStateGuard && g().u8(f.other + kGuardHold) != 0; }
    uint32_t follow_kind() const { return g().u8(f.node + kNodeFollowKind); }

    Fighter f;
    uint32_t opponent = 0;
    uint32_t row = 0;
};

enum class Act { reset, quarter, rumble, mesh, stub };

float progress(const Strike& s) {
    GuestCall c(s.f.rdram, s.f.ctx);
    return c.a(0, s.f.process).call(sym::battle_core::strike_progress).f0();
}
void rumble(const Strike& s) {
    const uint32_t strength = static_cast<uint32_t>(trunc_to_s32(static_cast<double>(progress(s)) * kRumbleScale));
    call(s.f.rdram, s.f.ctx, sym::battle::battle_actor_rumble_pulse, s.f.process, kRumbleFrames, strength & 0xFF);
}
void fields_reset(const Strike& s) {
    call(s.f.rdram, s.f.ctx, sym::battle_core::strike_fields_reset, s.f.process, s.f.list, s.f.own);
}
void meshes_plain(const Strike& s) { call(s.f.rdram, s.f.ctx, sym::fighter_part_meshes_set, s.f.process, s.f.list, 0); }
void strike_point(const Strike& s) {
    call(s.f.rdram, s.f.ctx, sym::battle_core::fighter_strike_point, s.f.own + kStrikeReference, s.f.process, s.f.list);
}
void swing_sound(const Strike& s) {
    call(s.f.rdram, s.f.ctx, sym::battle_core::fighter_swing_sound, s.f.process, s.f.own);
}
void queue_follow_through(const Strike& s) {
    call(s.f.rdram, s.f.ctx, sym::battle_core::strike_queue_follow_through, s.f.other, s.f.node, s.row);
}
// Queues the whiff recovery of a strike that made no contact.
void queue_whiff(const Strike& s) {
    const Guest& g = s.g();
    g.w8(s.f.node + kNodeFollowKind, kFollowWhiff);
    g.w16(s.f.node + kNodeSequencer, kSequencerLoad);
    g.w32(s.f.node + kNodeStep, g.u32(s.row + kRowWhiffStep));
}

// The registration of a contact: once the contact stage has reached 2, and
// only once per strike (the latch is cleared by the window start alone), the
// handler's actions in its order. True when the contact was registered now.
bool contact_register(const Strike& s, std::initializer_list<Act> order) {
    const Guest& g = s.g();
    if (!s.contact_made() || g.u8(s.f.own + kContactLatch) != 0) return false;
    g.w8(s.f.own + kContactLatch, 1);
    for (Act a : order) {
        switch (a) {
            case Act::reset: fields_reset(s); break;
            case Act::quarter:
                g.w8(s.f.other + kHitQuarter,
                     call(s.f.rdram, s.f.ctx, sym::battle_core::fighter_strike_quadrant, s.f.process, s.f.list));
                break;
            case Act::rumble: rumble(s); break;
            case Act::mesh: meshes_plain(s); break;
            case Act::stub: call(s.f.rdram, s.f.ctx, sym::battle_core::battle_empty_stub, s.f.process); break;
        }
    }
    return true;
}

// The opponent's answer to a registered contact: the blocked hit when it holds
// its guard, else (after the knock-back, where the handler gives one) its hit
// reaction.
void contact_react(const Strike& s, bool knock_back) {
    if (s.opponent_guards()) {
        call(s.f.rdram, s.f.ctx, sym::battle_core::blocked_hit_react, s.f.process, s.f.list, kBlockedStrength);
        return;
    }
    if (knock_back) {
        call(s.f.rdram, s.f.ctx, sym::battle_core::strike_knock_back, s.f.process, s.f.list, kCleanStrength);
    }
    call(s.f.rdram, s.f.ctx, sym::process_goto, s.opponent, sym::battle_core::func_80364D2C_131F9FC);
}

// Starts the strike camera and, when one now runs, gives it the strike's length.
void camera_start(const Strike& s) {
    const Guest& g = s.g();
    GuestCall c(s.f.rdram, s.f.ctx);
    c.a(0, s.f.process).a(1, f32_bits(1.0f)).call(sym::battle_core::move_camera_start);
    const uint32_t camera = g.u32(kStrikeCamera);
    if (camera == 0) return;
    const float last = static_cast<float>(g.u16(s.row + kRowWindowLast)) * g.f32(s.f.node + kNodeSpeed);
    g.w16(camera + kCameraLength, static_cast<uint32_t>(trunc_to_s32(static_cast<double>(last) + kCameraExtraFrames)));
}

// The tests both strike handlers make for the camera, besides their own.
bool camera_allowed(const Strike& s) {
    const Guest& g = s.g();
    return g.u8(kStrikeCameraAllowed) != 0 && s.f.kind() != battle::fighter::kKindSpecial285 &&
           g.u32(kStrikeCamera) == 0;
}
bool camera_frame(const Strike& s) {
    const Guest& g = s.g();
    return g.u16(s.f.node + kNodeFrame) == kCameraFrame && g.u16(s.f.own + combatant::kPowerAtLink) >= kFullPower;
}

void window_open(const Strike& s) {
    GuestCall c(s.f.rdram, s.f.ctx);
    c.a(0, s.f.process).a(1, s.f.list).a(2, s.row).a(3, s.f.own).stack(4, s.f.other);
    c.call(sym::battle_core::strike_window_open);
}

// One frame of the strike's steps at the strike speed; true at their end.
bool animate_strike(const Strike& s) {
    const uint32_t mirrored = combatant::mirrored(s.g(), s.f.own) ? 1 : 0;
    return call(s.f.rdram, s.f.ctx, sym::common::actor_anim_step, s.f.process, s.f.list,
                f32_bits(strike_speed(s.g(), s.f.own)), mirrored) != 0;
}

// The opponent is still up: gauge above 0 and not down.
bool opponent_up(const Strike& s) { return Fighter::up(s.g(), s.f.other); }

// The follow-through of a strike or combination hit; `counter` lets an
// opponent in a combination counter a whiffed strike.
void follow_through(uint8_t* rdram, MipsContext* ctx, bool counter) {
    Strike s(rdram, ctx);
    const Guest& g = s.g();
    s.look_up_row();
    g.w8(sym::battle_acting_side, acting_side_of(g, s.f.process));
    if (s.follow_kind() == kFollowWhiff) {
        const bool missed = !s.contact_made() || g.u8(s.f.own + kContactLatch) != 0;
        if (missed && g.u32(s.f.node + kNodeAnimation) == s.first_word(kRowWhiffStep) &&
            g.u16(s.f.node + kNodeFrame) == kWhiffWorkFrame) {
            fields_reset(s);
            meshes_plain(s);
            swing_sound(s);
            g.wf32(s.f.own + combatant::kContactValue, 0.0f);
            const uint32_t other_state = s.other_state();
            if (counter && (other_state == kStateCombo9 || other_state == kStateCombo10)) {
                g.w8(sym::battle_acting_side, acting_side_of(g, s.f.process) ^ 1);
                g.w8(s.f.own + combatant::kActionState, kStateCounter);
            }
        }
    }
    if (s.follow_kind() == kFollowWhiff &&
        contact_register(s, {Act::reset, Act::rumble, Act::mesh, Act::stub, Act::quarter})) {
        contact_react(s, true);
        queue_follow_through(s);
    }
    strike_point(s);
    if (call(rdram, ctx, sym::common::fighter_sequence_step, s.f.process, s.f.list, 1) != 0) {
        const uint32_t kind = s.follow_kind();
        if (kind == kFollowWhiff) g.w8(s.f.own + kWhiffMark, 1);
        if ((g.u8(s.row + kRowFlipMask) & kind) != 0) {
            const uint32_t flipped = combatant::stance(g, s.f.own) ^ 1;
            s.f.change_flags(s.f.own, combatant::kFlagStanceMask, flipped << combatant::kFlagStanceShift);
        }
        if (counter) {
            s.f.go(sym::battle_core::strike_return_neutral);
        } else {
            s.f.go(opponent_up(s) ? sym::battle_core::combo_resume_delay : sym::battle_core::strike_return_neutral);
        }
    }
    g.w8(s.f.own + combatant::kBodyContactCode, 4);
}

}  // namespace strike_handlers_detail

// An empty routine (one body with the battle overlay's copies).
void battle_empty_stub(uint8_t*, MipsContext*) {}

// (fighter) -> f0: how deep into the hit window the current frame is, 0.0 to
// 1.0, also stored in the own record's +0x2F4; the whiff recovery's first two
// frames count down from 2/3.
void strike_progress(uint8_t* rdram, MipsContext* ctx) {
    using namespace strike_handlers_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t own = combatant::record_of(g, process);
    const uint32_t node = g.u32(process + battle::actor::kNode);
    const uint32_t row = call(rdram, ctx, sym::battle_core::combatant_move_row, own);
    g.wf32(own + combatant::kContactValue, 0.0f);
    float value = 0.0f;
    const uint32_t animation = g.u32(node + kNodeAnimation);
    const uint32_t frame = g.u16(node + kNodeFrame);
    if (animation == g.u32(g.u32(row + kRowStrikeStep))) {
        const uint32_t first = g.u16(row + kRowWindowFirst), last = g.u16(row + kRowWindowLast);
        const int32_t start = static_cast<int32_t>(row_frame(rdram, ctx, node, first));
        if (static_cast<int32_t>(frame) >= start - 1) {
            if (frame >= row_frame(rdram, ctx, node, last)) {
                value = 1.0f;
            } else {
                const int32_t d = static_cast<int32_t>(last) - static_cast<int32_t>(first);
                if (d < 1) {
                    value = 0.5f;
                } else {
                    const float speed = g.f32(node + kNodeSpeed);
                    const float from = static_cast<float>(first) * speed;
                    const float length = speed * static_cast<float>(d);
                    value = static_cast<float>((static_cast<double>(frame) - 1.0 * static_cast<double>(from)) /
                                               static_cast<double>(length));
                }
            }
        }
    } else if (animation == g.u32(g.u32(row + kRowWhiffStep)) && frame < 2) {
        value = static_cast<float>(1.0 - (static_cast<double>(frame) + 1.0) / 3.0);
    }
    g.wf32(own + combatant::kContactValue, value);
    g.retf(value);
}

// (fighter, ...) -> f0: the strike progress the battle rules take for a
// contact; a fighter in action state 8 answers through the core's second half.
void strike_progress_for_rules(uint8_t* rdram, MipsContext* ctx) {
    using namespace strike_handlers_detail;
    const Guest g(rdram, ctx);
    const uint32_t own = combatant::record_of(g, g.a0());
    GuestCall c(rdram, ctx);
    c.a(0, g.a0()).a(1, g.a1()).a(2, g.a2()).a(3, g.a3());
    c.call(g.u8(own + combatant::kActionState) == kStateMoves62To64 ? sym::battle_core::grab_active_window
                                                                    : sym::battle_core::strike_progress);
}

// (fighter, list, row, own record, stack: opposing record): on the first frame
// of the hit window while the strike step plays, resets the strike's hit
// fields and sets the fighter's strike meshes.
void strike_window_open(uint8_t* rdram, MipsContext* ctx) {
    using namespace strike_handlers_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1(), row = g.a2(), own = g.a3(), other = g.arg(4);
    const uint32_t node = g.u32(process + battle::actor::kNode);
    if (g.u16(node + kNodeSequencer) != kSequencerAnimate) return;
    if (g.u32(node + kNodeStep) != g.u32(row + kRowStrikeStep)) return;
    if (g.u16(node + kNodeFrame) != row_frame(rdram, ctx, node, g.u16(row + kRowWindowFirst))) return;

    g.w8(own + combatant::kContactActive, 1);
    g.w8(own + combatant::kContactState, 0);
    g.w8(own + kContactLatch, 0);
    g.w8(own + kWhiffMark, 0);
    g.wf32(own + combatant::kContactValue, 0.0f);
    if (Fighter::up(g, other)) g.w8(other + kReactionLevel, 0);
    call(rdram, ctx, sym::fighter_part_meshes_set, process, list, 1);

    uint32_t code = 0;
    const uint32_t state = g.u8(own + combatant::kActionState);
    if (state == kStateCombo9 || state == kStateCombo10) {
        code = g.u8(own + kComboHitsDone) < g.u8(own + kComboHitsPlanned) ? kMeshCharged : kMeshFull;
    } else if (g.u16(own + combatant::kPowerAtLink) >= kFullPower) {
        const int32_t stamina_max = g.s16(own + combatant::kStaminaMax);
        const uint32_t stamina_at_link = g.u16(own + combatant::kStaminaAtLink);
        if (static_cast<uint32_t>(stamina_max) == stamina_at_link) {
            code = kMeshFull;
        } else if (static_cast<double>(stamina_max) * g.D(sym::battle_core::strike_stamina_ratio) <=
                   static_cast<double>(stamina_at_link)) {
            code = kMeshCharged;
        }
    }
    if (code != 0) call(rdram, ctx, sym::kind_set_part19_fixed_with_sound, process, list, code);
}

// (fighter, list, record): the strike is no longer active, the contact
// spheres back to their size, the strike marks cleared.
void strike_fields_reset(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1(), record = g.a2();
    g.w8(record + combatant::kContactActive, 0);
    g.wf32(record + combatant::kActionFactor, 1.0f);
    call(rdram, ctx, sym::battle_core::fighter_parts_clear_mark, process, list);
}

// (opposing record, animation node, move row): queues the blocked recoil
// against a held guard, else the normal follow-through.
void strike_queue_follow_through(uint8_t* rdram, MipsContext* ctx) {
    using namespace strikes;
    const Guest g(rdram, ctx);
    const uint32_t other = g.a0(), node = g.a1(), row = g.a2();
    g.w16(node + kNodeSequencer, kSequencerLoad);
    if (g.u8(other + combatant::kActionState) == kStateGuard && g.u8(other + kGuardHold) != 0) {
        g.w8(node + kNodeFollowKind, kFollowBlocked);
        g.w32(node + kNodeStep, g.u32(row + kRowBlockedStep));
    } else {
        g.w8(node + kNodeFollowKind, kFollowNormal);
        g.w32(node + kNodeStep, g.u32(row + kRowFollowStep));
    }
}

// (fighter, list): one frame of an ordinary strike.
void strike_run(uint8_t* rdram, MipsContext* ctx) {
    using namespace strike_handlers_detail;
    Strike s(rdram, ctx);
    const Guest& g = s.g();
    s.look_up_row();
    g.w8(sym::battle_acting_side, acting_side_of(g, s.f.process));

    if (camera_allowed(s) && s.strike_step_playing() && camera_frame(s)) {
        const uint32_t side = g.u8(s.f.node + kNodeSide);
        const bool shot = side == 0 || side == 1 || call(rdram, ctx, sym::random_below, kCameraChance) == 0;
        if (shot && call(rdram, ctx, sym::battle_core::move_reach_band, s.f.process,
                         g.u8(s.f.own + combatant::kMoveIndex)) != 0) {
            camera_start(s);
        }
    } else {
        s.f.side_flag(1);
    }

    window_open(s);
    if (contact_register(s, {Act::reset, Act::quarter, Act::rumble, Act::stub})) {
        // A strike below full power that connects before the window's last
        // frame stops there.
        if (s.strike_step_playing() &&
            g.u16(s.f.node + kNodeFrame) < row_frame(rdram, ctx, s.f.node, g.u16(s.row + kRowWindowLast)) &&
            g.u16(s.f.own + combatant::kPowerAtLink) < kFullPower) {
            call(rdram, ctx, sym::model_flags_set_0002, s.f.list, s.f.node + kNodeFlags);
            s.f.go(sym::battle_core::strike_stopped);
        }
        contact_react(s, true);
    }
    strike_point(s);
    if (animate_strike(s)) {
        if (!s.contact_made()) {
            queue_whiff(s);
        } else {
            fields_reset(s);
            meshes_plain(s);
            queue_follow_through(s);
        }
        s.f.go(sym::battle_core::strike_follow_through);
    }
    g.w8(s.f.own + combatant::kBodyContactCode, 4);
}

// (fighter, list): the follow-through of an ordinary strike; a whiff against an
// opponent in a combination lets the opponent counter.
void strike_follow_through(uint8_t* rdram, MipsContext* ctx) {
    strike_handlers_detail::follow_through(rdram, ctx, true);
}

// (fighter, list): one frame of a hit of a combination.
void combo_strike_run(uint8_t* rdram, MipsContext* ctx) {
    using namespace strike_handlers_detail;
    Strike s(rdram, ctx);
    const Guest& g = s.g();
    s.look_up_row();
    g.w8(sym::battle_acting_side, acting_side_of(g, s.f.process));

    const uint32_t pad = g.u32(s.f.process + battle::actor::kInputRecord);
    const bool a_held = (g.u16(pad + battle::actor::kInputHeld) & kButtonA) != 0;
    if (!a_held && camera_allowed(s) && camera_frame(s)) {
        camera_start(s);
    } else {
        s.f.side_flag(1);
    }

    window_open(s);
    if (contact_register(s, {Act::reset, Act::rumble, Act::stub, Act::quarter})) contact_react(s, false);
    strike_point(s);
    if (animate_strike(s)) {
        if (!s.contact_made()) {
            swing_sound(s);
            g.w16(s.f.node + kNodeSequencer, kSequencerLoad);
            g.w32(s.f.node + kNodeStep, g.u32(s.row + kRowWhiffStep));
            g.w8(s.f.node + kNodeFollowKind, kFollowWhiff);
        } else {
            fields_reset(s);
            meshes_plain(s);
            rumble(s);
            queue_follow_through(s);
        }
        if (opponent_up(s) && g.u8(s.f.own + kComboHitsDone) < g.u8(s.f.own + kComboHitsPlanned)) {
            call(rdram, ctx, sym::battle_core::combo_next_dispatch, s.f.process);
        } else {
            s.f.go(sym::battle_core::strike_follow_through);
        }
    }
    g.w8(s.f.own + combatant::kBodyContactCode, 4);
}

// (fighter): installs the handler of the combination's next hit.
void combo_next_dispatch(uint8_t* rdram, MipsContext* ctx) {
    using namespace strike_handlers_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t own = combatant::record_of(g, process), other = combatant::other_record(own);
    const uint32_t node = g.u32(process + battle::actor::kNode);
    const uint32_t other_state = g.u8(other + combatant::kActionState);
    uint32_t next = sym::battle_core::combo_quick_hit;
    if (g.u8(node + kNodeFollowKind) == kFollowWhiff && g.u8(own + kComboHitsDone) == 0 &&
        (other_state == kStateCounter || other_state == 0 || other_state == 1)) {
        next = sym::battle_core::combo_follow_through;
    } else {
        const uint32_t move = g.u8(own + combatant::kMoveIndex);
        for (uint32_t m : kComboFollowMoves) {
            if (move == m) next = sym::battle_core::combo_follow_through;
        }
    }
    call(rdram, ctx, sym::process_goto, process, next);
}

// (fighter, list): the follow-through of a combination hit, then the pause
// before the next hit while the opponent is up.
void combo_follow_through(uint8_t* rdram, MipsContext* ctx) {
    strike_handlers_detail::follow_through(rdram, ctx, false);
}

// (fighter, list): a combination hit registered in a single frame, without an
// animation of its own; the combination then pauses one frame.
void combo_quick_hit(uint8_t* rdram, MipsContext* ctx) {
    using namespace strike_handlers_detail;
    Strike s(rdram, ctx);
    const Guest& g = s.g();
    g.w8(sym::battle_acting_side, acting_side_of(g, s.f.process));
    if (s.follow_kind() == kFollowWhiff && (!s.contact_made() || g.u8(s.f.own + kContactLatch) != 0)) {
        g.w8(s.f.node + kNodeFollowKind, kFollowWhiff);
        swing_sound(s);
        g.wf32(s.f.own + combatant::kContactValue, 0.0f);
    }
    if (contact_register(s, {Act::rumble, Act::stub, Act::quarter})) {
        contact_react(s, true);
        s.look_up_row();
        queue_follow_through(s);
    }
    fields_reset(s);
    meshes_plain(s);
    strike_point(s);
    s.f.go(sym::battle_core::combo_resume_delay);
    g.w8(s.f.own + combatant::kBodyContactCode, 4);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(battle_empty_stub, 0x8),
    QV_FN(strike_progress, 0x374),
    QV_FN(strike_progress_for_rules, 0x60),
    QV_FN(strike_window_open, 0x240),
    QV_FN(strike_fields_reset, 0x2C),
    QV_FN(strike_queue_follow_through, 0x50),
    QV_FN(strike_run, 0x5DC),
    QV_FN(strike_follow_through, 0x370),
    QV_FN(combo_strike_run, 0x5C4),
    QV_FN(combo_next_dispatch, 0xEC),
    QV_FN(combo_follow_through, 0x36C),
    QV_FN(combo_quick_hit, 0x2A0))
// clang-format on

}  // namespace game::battle_core
