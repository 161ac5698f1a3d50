// The battle control process during the fight: the per-frame rules of both
// records, the knock-out test and the pause on START; the start of a linked
// action once both fighters are ready for it, its hit frames computed by the
// hit checks and the hit evaluation, and its end, which leads back to the
// fight, to the special ending, to a victory, a defeat or a versus result. A
// child process that could not be created is not written through: a pause
// without its process is not opened, and a hit effect or hit value without its
// process is dropped.
#include <cstdint>

#include "battle/control/battle_control.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::battle {

namespace fight_detail {

namespace ctl = ::game::battle::control;
namespace rec = ::game::combatant;

constexpr uint32_t kButtonStart = 0x1000;
constexpr uint32_t kPadPressed = 0x04;  // u16 of a pad record: the new presses
constexpr uint32_t kSoundVersusKnockOut = 1735;
constexpr uint32_t kEndCountdown = 5;
constexpr uint32_t kComputerChoiceTitle = 2;  // the versus choice that leads to the title scenes

// Fields of the control process used by the fight beside those of the start.
constexpr uint32_t kHitSeen = 0x95;  // u8, cleared at link start
// Fields of the battle core's children written by their creator.
constexpr uint32_t kPauseFromLink = 0x94;    // u8: 0 from the fight, 1 from a linked action
constexpr uint32_t kPauseOwner = 0xA4;       // word: the control process
constexpr uint32_t kHitEffectSideB = 0x96;   // u8
constexpr uint32_t kHitValue = 0xAC;         // u8
constexpr uint32_t kDefeatSeriesMode = 2;    // the series mode whose defeat is saved
constexpr uint32_t kMoveLevelIndex = 30;     // moves of state 12 from here on are special
constexpr uint32_t kSpecialEndingMove = 19;  // move index of the special ending
constexpr uint32_t kLinkReadyByte = 0x31;    // byte of the flag word holding bit 23 (bit 7)
constexpr uint32_t kLinkRunningByte = 0x30;  // byte of the flag word holding bits 24 and 31
constexpr uint32_t kEndPoseShift = 19;       // bits 19-20 of the flag word: the end-pose kind

// Action states named by the link.
constexpr uint32_t kStateJoint = 11;
constexpr uint32_t kStateCore = 12;
constexpr uint32_t kStateCounter = 15;
constexpr uint32_t kStateCoreSpecial = 19;
constexpr uint32_t kStateJoined = 20;
constexpr uint32_t kStateLinkChild = 9;

uint32_t game_mode(const Guest& g) { return g.u16(ctl::kGameMode); }
bool versus_or_computer(uint32_t mode) { return ctl::is_versus(mode) || mode == ctl::kModeComputer; }
int32_t gauge(const Guest& g, uint32_t record) { return g.s16(record + rec::kHp); }

void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

// The opponent's model record, reached as the battle's geometry does, 0 while
// there is none.
uint32_t opponent_model(const Guest& g) {
    const uint32_t ref = g.u32(sym::opponent_actor_ref);
    const uint32_t fighter = ref == 0 ? 0 : g.u32(ref);
    const uint32_t object = fighter == 0 ? 0 : g.u32(fighter + 0x24);
    return object == 0 ? 0 : g.u32(object + 0x2C);
}

// The opponent's position and yaw, kept for the end of the battle.
void record_opponent_pose(const Guest& g, uint32_t process) {
    const uint32_t model = opponent_model(g);
    if (model == 0) return;
    g.wf32(process + ctl::kOpponentPos + 0, g.f32(model + 0x04));
    g.wf32(process + ctl::kOpponentPos + 4, g.f32(model + 0x08));
    g.wf32(process + ctl::kOpponentPos + 8, g.f32(model + 0x0C));
    g.w16(process + ctl::kOpponentYaw, g.u16(model + 0x12));
}

// START opens the pause outside the versus and computer modes; the pause
// process hands the control process back to the fight (from_link 0) or to the
// link wait (1). Without a free process for it nothing changes.
void pause_rest(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t from_link) {
    Guest g(rdram, ctx);
    if (versus_or_computer(game_mode(g))) return;
    if (call(rdram, ctx, sym::battle::battle_flag_1a_get) != 0) return;
    const uint32_t pause =
        call(rdram, ctx, sym::process_create_child, process, sym::battle_core::battle_pause_descriptor);
    if (pause == 0) return;
    g.w8(pause + kPauseFromLink, from_link);
    g.w32(pause + kPauseOwner, process);
    g.w8(sym::battle_phase, ctl::kPhasePaused);
    go(rdram, ctx, process, sym::battle::func_8021D8B8_10E77D8);
}

// The per-frame rules, each run for side A and then for side B.
constexpr uint32_t kRules[] = {
    sym::battle::combatant_compose_motion_rate, sym::battle::func_8022F850_10F9770,
    sym::battle::combatant_regen_power,         sym::battle::combatant_regen_stamina,
    sym::battle::combatant_update_pulse,        sym::battle::combatant_compose_offence,
    sym::battle::combatant_compose_defence,     sym::battle::combatant_tick_status_counter,
    sym::battle::combatant_tick_flag_timer,
};

bool start_pressed(const Guest& g) { return (g.u16(sym::pad_record + kPadPressed) & kButtonStart) != 0; }

void clear_zone_codes(const Guest& g) {
    for (const uint32_t r : {sym::combatant_a, sym::combatant_b}) {
        for (uint32_t i = 0; i < rec::kZoneCodesMax; i++) g.w8(r + rec::kZoneCodes + i, 0);
    }
}

// Side A lost in a story mode: the defeat cue, the bonus adjustment, then the
// defeat save of a series or the battle core's defeat child, which moves the
// process on from the parked handler.
void defeat(uint8_t* rdram, MipsContext* ctx, uint32_t process, bool keep_child) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::alarm_silence);
    call(rdram, ctx, sym::battle::battle_adjust_bonus);
    g.w8(sym::battle_phase, ctl::kPhasePlayerDefeated);
    const uint32_t series = sym::battle_series_block;
    if (g.u8(series + ctl::kSeriesMode) == kDefeatSeriesMode && g.u8(series + ctl::kSeriesFlag) != 0) {
        go(rdram, ctx, process, sym::battle::battle_control_defeat_save_start);
        return;
    }
    const uint32_t child = call(rdram, ctx, sym::process_create_child, process, sym::field::battle_defeat_descriptor);
    if (keep_child) g.w32(process + ctl::kHudProcess, child);
    go(rdram, ctx, process, sym::battle::func_8021D034_10E6F54);
}

// Back to the fight after a linked action without a knock-out.
void resume(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    Guest g(rdram, ctx);
    go(rdram, ctx, process, sym::battle::battle_control_resume_delay);
    g.w8(sym::battle_phase, ctl::kPhaseResuming);
    g.w16(process + ctl::kEndCounter, 0);
    g.w8(process + ctl::kEndFlag, 0);
    const uint32_t b = g.u32(sym::combatant_b + rec::kFlags) & ~rec::kFlagBit31;
    g.w32(sym::combatant_b + rec::kFlags, b);
    const uint32_t a = g.u32(sym::combatant_a + rec::kFlags);
    g.w32(sym::combatant_a + rec::kFlags, (a & ~rec::kFlagBit31) | (b & rec::kFlagBit31));
}

}  // namespace fight_detail

// (process) The fight: the per-frame rules of both records, then a knock-out
// (side A's first), a requested linked action or the pause on START.
void battle_control_frame(uint8_t* rdram, MipsContext* ctx) {
    using namespace fight_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (g.u8(sym::battle_phase) == ctl::kPhasePaused) g.w8(sym::battle_phase, ctl::kPhaseFighting);
    call(rdram, ctx, sym::battle::battle_geometry_update);
    for (const uint32_t rule : kRules) {
        call(rdram, ctx, rule, sym::combatant_a);
        call(rdram, ctx, rule, sym::combatant_b);
    }

    const bool a_out = gauge(g, sym::combatant_a) < 1;
    if (a_out || gauge(g, sym::combatant_b) < 1) {
        const uint32_t out = a_out ? sym::combatant_a : sym::combatant_b;
        g.w8(out + rec::kKnockOutMark, 5);
        g.w16(out + rec::kStatusCounter, 0xFFFF);
        g.w8(process + ctl::kEndFlag, 1);
        g.w8(sym::battle_phase, ctl::kPhaseLinkOver);
        go(rdram, ctx, process, sym::battle::battle_control_knockout);
        return;
    }
    if (g.u8(sym::battle_phase) == ctl::kPhaseLinkRequested) {
        go(rdram, ctx, process, sym::battle::battle_control_link_wait);
        return;
    }
    if (start_pressed(g)) pause_rest(rdram, ctx, process, 0);
}

// (process) Waits until both fighters are ready for the linked action, then
// starts it: the per-link bytes of both records, the move levels, the hit
// counters, the follow-ups and the costs. A fighter that sets the phase back
// to 5 releases the wait; START may pause the battle here too.
void battle_control_link_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace fight_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t acting = rec::acting_record(g);
    const uint32_t other = rec::other_record(acting);
    g.w8(sym::battle_link_active, 1);

    const uint32_t ready = rec::kFlagLinkReady;
    if ((g.u32(sym::combatant_a + rec::kFlags) & ready) != 0 && (g.u32(sym::combatant_b + rec::kFlags) & ready) != 0) {
        g.w8(process + ctl::kLinkBits, (g.u32(other + rec::kFlags) >> kEndPoseShift) & 3);
        for (const uint32_t r : {acting, other}) {
            if (g.u32(r + rec::kMoveRow) == 0) g.w32(r + rec::kMoveRow, sym::battle_move_table);
        }
        if (g.u8(acting + rec::kActionState) == kStateJoint) {
            call(rdram, ctx, sym::battle_core::battle_records_mark_set);
            g.w8(other + rec::kMoveIndex, g.u8(other + rec::kActionState));
            g.w8(other + rec::kActionState, kStateJoined);
        }
        const uint32_t copied = rec::kFlagLinkRunning | rec::kFlagLinkReady | rec::kFlagBit31;
        const uint32_t b =
            (g.u32(sym::combatant_b + rec::kFlags) | rec::kFlagLinkRunning | rec::kFlagBit31) & ~rec::kFlagLinkReady;
        g.w32(sym::combatant_b + rec::kFlags, b);
        g.w32(sym::combatant_a + rec::kFlags, (g.u32(sym::combatant_a + rec::kFlags) & ~copied) | (b & copied));
        for (const uint32_t r : {sym::combatant_a, sym::combatant_b}) {
            g.w8(r + rec::kExchangeMark, 1);
            g.w8(r + rec::kContactActive, 0);
            g.w8(r + rec::kContactState, 0);
            g.w8(r + rec::kKnockOutMark, 0);
            g.w16(r + rec::kDamageLeft, 0);
            g.w8(r + rec::kZoneMask, 0);
            g.w8(r + rec::kLinkCleared, 0);
            g.w8(r + rec::kResolvedHits, 0);
            g.w8(r + rec::kHitEvent, 0);
            g.w8(r + rec::kLinkEndMark, 0);
        }
        call(rdram, ctx, sym::battle::combatant_set_move_level, acting, other);
        clear_zone_codes(g);
        call(rdram, ctx, sym::battle::battle_bump_hit_counters);
        call(rdram, ctx, sym::battle::battle_link_follow_up);
        call(rdram, ctx, sym::battle::battle_set_pending_costs);
        g.w8(process + ctl::kLinkHitFrames, 0);
        g.w32(process + ctl::kHudProcess, 0);
        g.w8(process + kHitSeen, 0);
        if (g.u8(acting + rec::kActionState) == kStateCore && g.u8(acting + rec::kMoveIndex) >= kMoveLevelIndex) {
            g.w8(acting + rec::kHitMark, 1);
            g.w8(acting + rec::kHitEvent, 1);
        }
        g.w8(sym::battle_phase, ctl::kPhaseLinkRunning);
        go(rdram, ctx, process, sym::battle::battle_control_link_hits);
    }

    if (g.u8(sym::battle_phase) == ctl::kPhaseFighting) {
        go(rdram, ctx, process, sym::battle::battle_control_frame);
    } else if (start_pressed(g) && call(rdram, ctx, sym::battle::battle_message_phase) != 0) {
        pause_rest(rdram, ctx, process, 1);
    }
}

// (process) One frame of a linked action: while either record is busy, the hit
// check of the acting record's action state and, on a hit, the hit effect, the
// status effects, the hit evaluation and the bookkeeping; once both are done,
// the tallies of the link, the opponent's pose and the link end (or, for
// action state 9 with its end mark, the battle core's link child, which moves
// the process to the link end itself).
void battle_control_link_hits(uint8_t* rdram, MipsContext* ctx) {
    using namespace fight_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t acting = rec::acting_record(g);
    const uint32_t other = rec::other_record(acting);
    const bool side_b = g.u8(sym::battle_acting_side) != 0;
    call(rdram, ctx, sym::battle::battle_geometry_update);
    const uint32_t s = g.u8(acting + rec::kActionState);

    const uint32_t busy = rec::kFlagLinkRunning;
    if ((g.u32(sym::combatant_a + rec::kFlags) & busy) != 0 || (g.u32(sym::combatant_b + rec::kFlags) & busy) != 0) {
        uint32_t r = 0;
        if (s < 2 || s == 8 || s == 9 || s == 10) {
            r = call(rdram, ctx, sym::battle::battle_hit_check_zone_list, process);
            call(rdram, ctx, sym::battle::battle_hit_show_loss, process);
        } else if (s == 2 || (s >= 4 && s <= 7)) {
            r = call(rdram, ctx, sym::battle::battle_hit_check_move, process);
        } else if (s == kStateCore || s == kStateCoreSpecial) {
            r = call(rdram, ctx, sym::battle::battle_hit_check_core_state, process);
        } else if (s == kStateCounter) {
            r = call(rdram, ctx, sym::battle::battle_hit_check_counter, process);
        }
        if (r == 0) return;

        g.w32(process + ctl::kHudProcess, r);
        const bool first = g.u8(process + ctl::kLinkHitFrames) == 0;
        if (first) {
            const uint32_t effect =
                call(rdram, ctx, sym::process_create_child, process, sym::battle_core::battle_hit_effect_descriptor);
            if (side_b && s < 9) {
                const uint32_t seen = call(rdram, ctx, sym::battle_core::player_learn_opponent_move);
                if (effect != 0) g.w8(effect + kHitEffectSideB, seen);
            }
        }
        if (s < 9 || s >= 11) g.w8(process + ctl::kLinkHitFrames, g.u8(process + ctl::kLinkHitFrames) + 1);
        if (!(s < 11 || s == kStateCounter)) return;

        call(rdram, ctx, sym::battle::combatant_start_status_effects, process, acting);
        call(rdram, ctx, sym::battle::combatant_start_status_effects, process, other);
        uint32_t k = 0;
        if (!side_b) {
            k = call(rdram, ctx, sym::battle_core::func_8037797C_133264C, acting) & 0xFF;
        } else {
            call(rdram, ctx, sym::battle_core::func_8037797C_133264C, acting);
            if (g.u16(other + rec::kDamageLeft) != 0)
                k = call(rdram, ctx, sym::battle_core::func_80378020_1332CF0) & 0xFF;
        }
        if (k != 0) {
            const uint32_t value =
                call(rdram, ctx, sym::process_create_child, process, sym::battle_core::battle_hit_value_descriptor);
            if (value != 0) g.w8(value + kHitValue, k);
        }
        call(rdram, ctx, sym::battle::battle_tally_hit_mask);
        call(rdram, ctx, sym::battle_core::move_proficiency_gain);
        clear_zone_codes(g);
        return;
    }

    for (const uint32_t r : {sym::combatant_b, sym::combatant_a}) {
        g.w8(r + rec::kContactState, 0);
        g.w8(r + rec::kContactActive, 0);
    }
    if (g.u32(process + ctl::kHudProcess) == 0) {
        g.w16(other + rec::kFaceOffOrStaminaLossPercent, 0);
        g.w8(other + rec::kExchangeMark, 1);
        call(rdram, ctx, sym::process_create_child, process, sym::battle_core::battle_hit_effect_descriptor);
    } else {
        call(rdram, ctx, sym::battle::combatant_update_stamina_loss, other);
        const uint32_t hits = g.u8(acting + rec::kHitsLanded);
        if (hits != 0xFF) g.w8(acting + rec::kHitsLanded, hits + 1);
        if (s == kStateCore || s == kStateCoreSpecial)
            call(rdram, ctx, sym::battle_core::combatant_wear_resistance, acting);
    }
    if (s >= 2 && s <= 7 && g.u8(acting + rec::kHitMark) == 0) {
        g.w16(other + rec::kFaceOffOrStaminaLossPercent, 0);
        call(rdram, ctx, sym::battle_core::move_proficiency_gain);
    }
    record_opponent_pose(g, process);
    if (s == kStateLinkChild && g.u8(acting + rec::kLinkEndMark) != 0) {
        call(rdram, ctx, sym::battle_core::battle_link_child_spawn, process);
        go(rdram, ctx, process, sym::battle::func_8021C928_10E6848);
        return;
    }
    go(rdram, ctx, process, sym::battle::battle_control_link_end);
    g.w8(sym::battle_phase, ctl::kPhaseLinkOver);
}

// (process) The end of a linked action: the joint action's special handling
// and special ending; otherwise a knock-out (in a story mode side B's first, so
// that a double knock-out is a victory) or the way back into the fight.
void battle_control_link_end(uint8_t* rdram, MipsContext* ctx) {
    using namespace fight_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t acting = rec::acting_record(g);
    g.w8(sym::battle_link_active, 0);

    if (g.u8(acting + rec::kActionState) == kStateJoint) {
        call(rdram, ctx, sym::battle_core::battle_records_mark_clear);
        call(rdram, ctx, sym::battle_core::func_80379904_13345D4, process, acting);
        if (g.u8(acting + rec::kMoveIndex) == kSpecialEndingMove && g.u8(acting + rec::kHitMark) != 0) {
            call(rdram, ctx, sym::battle::battle_store_player_record, process);
            const uint32_t endings = g.u16(sym::player_attributes + 0x9A);
            if (endings != 0xFFFF) g.w16(sym::player_attributes + 0x9A, endings + 1);
            g.w16(process + ctl::kEndCounter, kEndCountdown);
            g.w8(sym::battle_phase, ctl::kPhaseSpecialEnding);
            go(rdram, ctx, process, sym::battle::battle_control_special_end_wait);
        } else {
            g.w8(sym::battle_phase, ctl::kPhaseFighting);
            go(rdram, ctx, process, sym::battle::battle_control_frame);
        }
        return;
    }

    const uint32_t mode = game_mode(g);
    if (versus_or_computer(mode)) {
        if (gauge(g, sym::combatant_b) > 0 && gauge(g, sym::combatant_a) > 0) {
            resume(rdram, ctx, process);
        } else if (mode == ctl::kModeComputer) {
            g.w16(process + ctl::kVersusChoice, kComputerChoiceTitle);
            go(rdram, ctx, process, sym::battle::battle_control_versus_exit);
        } else {
            g.w8(sym::battle_phase, ctl::kPhaseVersusKnockOut);
            call(rdram, ctx, sym::sound_play_channel, kSoundVersusKnockOut);
            go(rdram, ctx, process, sym::battle::battle_control_versus_result);
        }
        return;
    }
    if (gauge(g, sym::combatant_b) < 1) {
        g.w8(sym::battle_phase, ctl::kPhaseOpponentDefeated);
        g.w16(process + ctl::kEndCounter, kEndCountdown);
        go(rdram, ctx, process, sym::battle::battle_control_victory_wait);
    } else if (gauge(g, sym::combatant_a) < 1) {
        defeat(rdram, ctx, process, true);
    } else {
        resume(rdram, ctx, process);
    }
}

// (process) A knock-out outside a linked action: the versus result, the
// player's defeat (side A first), or, once side B is down, the victory.
void battle_control_knockout(uint8_t* rdram, MipsContext* ctx) {
    using namespace fight_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (ctl::is_versus(game_mode(g))) {
        g.w8(sym::battle_phase, ctl::kPhaseVersusKnockOut);
        go(rdram, ctx, process, sym::battle::battle_control_versus_result);
        return;
    }
    if (gauge(g, sym::combatant_a) < 1) {
        defeat(rdram, ctx, process, false);
        return;
    }
    if (gauge(g, sym::combatant_b) > 0) return;
    record_opponent_pose(g, process);
    g.w16(process + ctl::kEndCounter, kEndCountdown);
    g.w8(sym::battle_phase, ctl::kPhaseOpponentDefeated);
    go(rdram, ctx, process, sym::battle::battle_control_victory_wait);
}

// (process) Counts down before the fight resumes after a linked action.
void battle_control_resume_delay(uint8_t* rdram, MipsContext* ctx) {
    using namespace fight_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const int16_t left = static_cast<int16_t>(g.s16(process + ctl::kEndCounter) - 1);
    g.w16(process + ctl::kEndCounter, left);
    if (left >= 0) return;
    g.w8(sym::battle_phase, ctl::kPhaseFighting);
    go(rdram, ctx, process, sym::battle::battle_control_frame);
}

// (process) Where the control process waits while a child (the pause, the
// battle core's link child, the defeat child) runs; the child moves it on.
void battle_control_parked(uint8_t*, MipsContext*) {}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_control_frame, 0x224),
    QV_FN(battle_control_link_wait, 0x328),
    QV_FN(battle_control_link_hits, 0x468),
    QV_SHARED(func_8021C928_10E6848, 0x8, battle_control_parked),
    QV_FN(battle_control_link_end, 0x2FC),
    QV_FN(battle_control_knockout, 0x16C),
    QV_FN(battle_control_resume_delay, 0x4C),
    QV_SHARED(func_8021D034_10E6F54, 0x8, battle_control_parked),
    QV_SHARED(func_8021D8B8_10E77D8, 0x8, battle_control_parked))
// clang-format on

}  // namespace game::battle
