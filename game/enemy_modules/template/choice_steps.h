// The steps of the choice process that the enemy modules share: its first run
// (the action fields or two bytes cleared, the first choice, the choice
// state), the part mask's refresh at the head of the choice state (a change is
// answered by a choice made again), the note of the action state and move a
// choice left, the choice made again, the spending of an emergency move, and
// the answer rows that follow the refresh (the opponent attacking, a row move
// over, the status unanswered or over), also for the modules that keep to a
// range.
#pragma once

#include <cstdint>

#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"

namespace game::enemy_modules {

// Choice process bytes that some modules clear on the first run instead of
// the whole action area.
inline constexpr uint32_t kAiChoiceByte92 = 0x92, kAiChoiceByte93 = 0x93;

// Reason bits of the choice process: chosen for the status, chosen with its bit 28.
inline constexpr uint32_t kReasonStatus = 0x0002, kReasonStatusHalf = 0x0004;
// Reason bit of a row move chosen against the opponent's attack bits.
inline constexpr uint32_t kReasonRow = 0x0008;

// Chooses again through the module's choice routine.
inline void choose_again(uint8_t* rdram, MipsContext* ctx, uint32_t react, uint32_t choice, const Side& s) {
    call(rdram, ctx, react, choice, s.own, s.other);
}

// First run of the choice process: its action fields cleared, the first
// choice made by the module's React, then the module's choice state.
template <uint32_t React, uint32_t ChoiceState>
void choice_spawn_body(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    call(rdram, ctx, sym::battle::battle_actor_clear_action_fields, q);
    choose_again(rdram, ctx, React, q, s);
    call(rdram, ctx, sym::process_goto, q, ChoiceState);
}

// The same with only the two bytes +0x92 and +0x93 cleared.
template <uint32_t React, uint32_t ChoiceState>
void choice_spawn_body_bytes(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    g.w8(q + kAiChoiceByte92, 0);
    g.w8(q + kAiChoiceByte93, 0);
    choose_again(rdram, ctx, React, q, s);
    call(rdram, ctx, sym::process_goto, q, ChoiceState);
}

// The head of the choice state: the part mask refreshed for the own record.
// The modules read the refresh's answer in two ways, so there are two steps:
// one takes only an answer of exactly 1 as a change, the other any answer
// other than 0 (and may hand on the other record too, `with_other`). On a
// change the change mark is cleared and the module's React chooses again;
// true when it chose again.
inline bool chose_on_mask_refresh_one(uint8_t* rdram, MipsContext* ctx, uint32_t q, const Side& s, uint32_t react) {
    if (call(rdram, ctx, sym::battle::battle_actor_refresh_flag_mask, q, s.own) != 1) return false;
    Guest(rdram, ctx).w8(q + kAiMaskChanged, 0);
    choose_again(rdram, ctx, react, q, s);
    return true;
}

inline bool chose_on_mask_refresh_nonzero(uint8_t* rdram, MipsContext* ctx, uint32_t q, const Side& s, uint32_t react,
                                          bool with_other) {
    const uint32_t changed = with_other
                                 ? call(rdram, ctx, sym::battle::battle_actor_refresh_flag_mask, q, s.own, s.other)
                                 : call(rdram, ctx, sym::battle::battle_actor_refresh_flag_mask, q, s.own);
    if (changed == 0) return false;
    Guest(rdram, ctx).w8(q + kAiMaskChanged, 0);
    choose_again(rdram, ctx, react, q, s);
    return true;
}

// Notes the action state and move the choice left in the own record.
inline void note_choice(const Guest& g, uint32_t q, uint32_t own) {
    g.w8(q + kAiLastState, g.u8(own + rec::kActionState));
    g.w8(q + kAiLastMove, g.u8(own + rec::kMoveIndex));
}

// Spends one of the emergency moves the choice process keeps (its reserve
// byte, not zero): the own record takes the module's emergency action state
// and move, the low-gauge reason alone is noted, and one move fewer is left.
inline void spend_emergency_move(const Guest& g, uint32_t choice, uint32_t own, uint32_t state, uint32_t move) {
    const uint32_t reserve = g.u8(choice + kAiReserve);
    g.w8(own + rec::kActionState, state);
    g.w8(own + rec::kMoveIndex, move);
    g.w16(choice + kAiReactFlags, kReactLowGauge);
    g.w8(choice + kAiReserve, reserve - 1);
}

// With the status word's bit 31 set, the fighter chooses again unless the
// choice for it is noted: bit 0x02 without the status's bit 28, 0x04 with it.
inline bool status_unanswered(const Guest& g, uint32_t own, uint32_t flags) {
    const bool half = (status(g, own) & kStatus28) != 0;
    return (!half && (flags & kReasonStatus) == 0) || (half && (flags & kReasonStatusHalf) == 0);
}

// Where the answer rows bring the saved sub-state (+0x93) back before they choose again.
enum class RestoreSubstate { kNever, kAfterRow, kAfterStatus };

// The answer rows: the fighter chooses again through `react` when the
// opponent attacks, once a row move is over (its reason bit cleared), while
// the status is unanswered, and once the status is over (all reason bits
// cleared); otherwise the frame is done.
inline void answer_rows(uint8_t* rdram, MipsContext* ctx, uint32_t q, const Side& s, uint32_t react,
                        RestoreSubstate restore) {
    Guest g(rdram, ctx);
    auto again = [&] { choose_again(rdram, ctx, react, q, s); };
    auto restore_substate = [&] { g.w8(q + kAiChoiceByte92, g.u8(q + kAiChoiceByte93)); };
    if (opponent_attacking(g, s.other)) return again();
    const uint32_t m = g.u16(q + kAiReactFlags);
    if (m & kReasonRow) {
        g.w16(q + kAiReactFlags, m & ~kReasonRow);
        if (restore == RestoreSubstate::kAfterRow) restore_substate();
        return again();
    }
    if (status(g, s.own) & kStatus31) {
        if (status_unanswered(g, s.own, m)) again();
        return;
    }
    if ((m & (kReasonStatus | kReasonStatusHalf)) == 0) return;
    g.w16(q + kAiReactFlags, 0);
    if (restore == RestoreSubstate::kAfterStatus) restore_substate();
    again();
}

// Reason bit of a choice made with the opponent beyond the far range.
inline constexpr uint32_t kReasonFarRange = 0x0100;

// The rows of the modules whose choice keeps to a range as well as the status
// (after the choice gate): a gauge below a fifth with emergency moves left and
// none chosen, a changed part mask, and an attack not countered yet choose
// again; beyond `far_range` with nothing noted (noting the far reason where
// `note_far`) and back within `near_range` after a far choice (its reason cleared)
// too; while busy an unanswered status chooses again, and once the status or
// the counter is over all reasons are cleared and the fighter chooses again.
inline void range_answer_rows(uint8_t* rdram, MipsContext* ctx, uint32_t q, const Side& s, uint32_t react,
                              float far_range, float near_range, bool note_far) {
    Guest g(rdram, ctx);
    auto again = [&] { choose_again(rdram, ctx, react, q, s); };
    auto restart = [&] {
        g.w16(q + kAiReactFlags, 0);
        again();
    };
    const uint32_t fl = g.u16(q + kAiReactFlags);
    if (gauge_below_fifth(g, s.own) && g.u8(q + kAiReserve) != 0 && (fl & kReactLowGauge) == 0) return again();
    if (chose_on_mask_refresh_nonzero(rdram, ctx, q, s, react, false)) return;
    const bool attacked = attack_bits(g, s.other);
    if (attacked && (fl & kReasonRow) == 0) return again();
    const float d = fighter_distance(g);
    if (d > far_range && fl == 0) {
        if (note_far) g.w16(q + kAiReactFlags, kReasonFarRange);
        return again();
    }
    if (d <= near_range && (fl & kReasonFarRange) != 0) {
        g.w16(q + kAiReactFlags, fl & ~kReasonFarRange);
        return again();
    }
    if (record_busy(g, s.own)) {
        if (status_unanswered(g, s.own, fl)) return again();
    } else if ((fl & (kReasonStatus | kReasonStatusHalf)) != 0) {
        return restart();
    }
    if (!attacked && (fl & kReasonRow) != 0) restart();
}

}  // namespace game::enemy_modules
