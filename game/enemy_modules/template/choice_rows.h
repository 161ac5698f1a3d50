// The rows of the choice state that several modules share: whether the choice
// made for the own record's status is still missing, and the answer rows that
// follow the part mask's refresh (the opponent attacking, a row move over, the
// status unanswered or over).
#pragma once

#include <cstdint>

#include "enemy_modules/template/module_template.h"
#include "enemy_modules/template/record_reads.h"

namespace game::enemy_modules {

// Reason bits of the choice process: chosen for the status, chosen with its bit 28.
inline constexpr uint32_t kReasonStatus = 0x0002, kReasonStatusHalf = 0x0004;
// Reason bit of a row move chosen against the opponent's attack bits.
inline constexpr uint32_t kReasonRow = 0x0008;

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
    auto again = [&] { call(rdram, ctx, react, q, s.own, s.other); };
    auto restore_substate = [&] { g.w8(q + kAiSubstate, g.u8(q + kAiSubstateAux)); };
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

}  // namespace game::enemy_modules
