// The start of a paired move (a move of the third move menu that plays on
// both fighters at once): the move's row in the paired move table, the move
// index made valid for the mover's move kind, both models given the row's
// sequences with the partner as follower, and the opening: an opening
// animation of the mover that both models finish together, or the shove
// start at once. The sequence start sends both fighters on to the recoil or
// to the paired sequence with the move camera.
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace paired_start_detail {

// paired_move_table rows.
inline constexpr uint32_t kRowSize = 20;
inline constexpr uint32_t kRowKey = 0x00;              // u8
inline constexpr uint32_t kRowMoverSequence = 0x0C;    // word
inline constexpr uint32_t kRowPartnerSequence = 0x10;  // word
inline constexpr uint32_t kEndKey = 87;

// Valid move indices by move kind (second flag word bit 28).
inline constexpr uint32_t kKindSecondFirst = 57, kKindSecondLast = 61;
inline constexpr uint32_t kKindFirstFirst = 37, kKindFirstLast = 56, kKindFirstExtraA = 77, kKindFirstExtraB = 78;
inline constexpr uint32_t kKindFirstDefault = 38;

// The mover's opening animations: ids kOpeningBase + 0..7 and + 32..35.
inline constexpr uint32_t kOpeningBase = 0x01900082;
inline constexpr uint32_t kOpeningFirstCount = 8, kOpeningSecondFirst = 32, kOpeningSecondLast = 35;

// The partner's action state that takes the sequence even without an outcome.
inline constexpr uint32_t kStateCounterTaken = 18;

inline void set_move(const Guest& g, uint32_t record, uint32_t move) {
    g.w8(record + combatant::kMoveIndex, move);
    g.w32(record + combatant::kMoveRow, combatant::move_row(move & 0xFF));
}

inline bool opening_animation(uint32_t id) {
    const uint32_t i = id - kOpeningBase;
    return i < kOpeningFirstCount || (i >= kOpeningSecondFirst && i <= kOpeningSecondLast);
}

}  // namespace paired_start_detail

// (move index) -> the paired move table's row whose key is the index (low 16
// bits), or the table's first row when no row before the end key matches.
void paired_move_entry_find(uint8_t* rdram, MipsContext* ctx) {
    using namespace paired_start_detail;
    const Guest g(rdram, ctx);
    const uint32_t move = g.a0() & 0xFFFF;
    uint32_t row = sym::battle_core::paired_move_table;
    for (;; row += kRowSize) {
        const uint32_t key = g.u8(row + kRowKey);
        if (key == kEndKey) {
            row = sym::battle_core::paired_move_table;
            break;
        }
        if (key == move) break;
    }
    g.ret(row);
}

// (leader, ignored): clears the probe counter and both records' step modes,
// then sends both fighters (the leader first) to the recoil when the leader
// has no outcome and the partner is not in action state 18, or else to the
// paired sequence, with the move camera started on the leader.
void fighter_pair_sequence_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace paired_start_detail;
    const Guest g(rdram, ctx);
    const uint32_t leader = g.a0();
    const uint32_t partner = records::opponent_of(g, leader);
    const uint32_t own = records::own_record(g, leader), other = records::other_record(g, leader);
    g.w8(sym::battle_core::pair_probe_counter, 0);
    const uint32_t step = combatant::kFlagStepModeMask;
    g.w32(other + combatant::kFlags, g.u32(other + combatant::kFlags) & ~step);
    g.w32(own + combatant::kFlags,
          (g.u32(own + combatant::kFlags) & ~step) | (g.u32(other + combatant::kFlags) & step));
    uint32_t next = sym::battle_core::func_80368374_1323044;
    if (g.u8(own + combatant::kHitMark) == 0 && g.u8(other + combatant::kActionState) != kStateCounterTaken) {
        next = sym::battle_core::fighter_recoil_wait;
    } else {
        call(rdram, ctx, sym::battle_core::move_camera_start, leader, f32_bits(1.0f));
    }
    call(rdram, ctx, sym::process_goto, leader, next);
    call(rdram, ctx, sym::process_goto, partner, next);
}

// Handler (mover, list): starts the mover's paired move on both fighters.
void func_80367914_13225E4(uint8_t* rdram, MipsContext* ctx) {
    using namespace paired_start_detail;
    const Guest g(rdram, ctx);
    const uint32_t mover = g.a0(), list = g.a1();
    const uint32_t partner = records::opponent_of(g, mover);
    const uint32_t own = records::own_record(g, mover), other = records::other_record(g, mover);
    const uint32_t m = records::model_of(g, mover), n = records::model_of(g, partner);
    g.w8(sym::battle_core::pair_probe_counter, 0);

    uint32_t move = g.u8(own + combatant::kMoveIndex);
    const bool second_kind = (g.u32(own + combatant::kFlags2) & combatant::kFlags2MenuHalf) != 0;
    const bool valid = second_kind ? (move >= kKindSecondFirst && move <= kKindSecondLast)
                                   : ((move >= kKindFirstFirst && move <= kKindFirstLast) || move == kKindFirstExtraA ||
                                      move == kKindFirstExtraB);
    if (!valid) {
        move = second_kind ? kKindSecondFirst : kKindFirstDefault;
        set_move(g, own, move);
    }
    const uint32_t row = call(rdram, ctx, sym::battle_core::paired_move_entry_find, move);
    const uint32_t key = g.u8(row + kRowKey);
    if (key != move) set_move(g, own, key);

    g.w8(own + combatant::kImpactByte, 0);
    g.w8(other + combatant::kImpactByte, 0);
    call(rdram, ctx, sym::model_blend_reset, list, m);
    g.w32(m + records::kModelSequence, g.u32(row + kRowMoverSequence));
    g.w32(own + combatant::kFlags, g.u32(own + combatant::kFlags) & ~combatant::kFlagFollower);
    g.w32(other + combatant::kFlags,
          g.u32(other + combatant::kFlags) | combatant::kFlagPartnerBit | combatant::kFlagFollower);
    g.w32(n + records::kModelSequence, g.u32(row + kRowPartnerSequence));
    for (uint32_t model : {m, n}) {
        g.w16(model + records::kModelSeqParam, 0);
        g.w16(model + records::kModelSeqState, records::kSeqStart);
    }

    if (!opening_animation(g.u32(m + records::kModelAnimation))) {
        call(rdram, ctx, sym::battle_core::fighter_pair_push_start, mover, list);
        return;
    }
    call(rdram, ctx, sym::model_flags_clear_0300, list, m + records::kModelAnimFlags);
    {
        records::OpponentObjects o(rdram, ctx, mover, partner);
        call(rdram, ctx, sym::model_flags_clear_0300, o.list(), n + records::kModelAnimFlags);
    }
    const int32_t length = static_cast<int32_t>(call(rdram, ctx, sym::anim_last_frame, m + records::kModelRequest));
    if (static_cast<int32_t>(g.u16(m + records::kModelFrame)) < length / 2) {
        call(rdram, ctx, sym::model_flags_set_0002, list, m + records::kModelAnimFlags);
        records::OpponentObjects o(rdram, ctx, mover, partner);
        call(rdram, ctx, sym::model_flags_set_0002, o.list(), n + records::kModelAnimFlags);
    }
    call(rdram, ctx, sym::process_goto, mover, sym::battle_core::fighter_pair_push_update);
    call(rdram, ctx, sym::process_goto, partner, sym::battle_core::process_idle_handler);
}

// Handler: the state of a fighter whose model the other fighter drives; it
// does nothing.
void process_idle_handler(uint8_t*, MipsContext*) {}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(paired_move_entry_find, 0x5C),
    QV_FN(fighter_pair_sequence_start, 0x108),
    QV_FN(func_80367914_13225E4, 0x310),
    QV_FN(process_idle_handler, 0xC))
// clang-format on

}  // namespace game::battle_core
