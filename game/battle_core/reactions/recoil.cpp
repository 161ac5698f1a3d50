// The recoil of a paired move: each fighter plays its animation forward to a
// frame set by the move and back to its start. Once it has played, the
// follower of the pair decides for both: a fighter in action state 16 with its
// exchange flag B turns the exchange round and drives a counter move that both
// fighters play as a paired sequence; one in action state 17 with its exchange
// flag A goes on as that state's exchange; otherwise both fighters are
// released to the neutral state. The driver waits until the follower moves it.
#include "battle/fighter/fighter_state.h"
#include "battle_core/hits/struck_states.h"
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::battle_core {

namespace recoil_detail {

using battle::fighter::Fighter;
using battle::fighter::Request;

// Moves whose recoil starts at once, and the move with a fixed threshold.
inline constexpr uint32_t kAtOnceFirst = 59, kAtOnceLast = 61, kFixedMove = 43, kFixedFrames = 10;
// Action states that may take the exchange after a recoil.
inline constexpr uint32_t kStateCounter = 16, kStateExchange = 17, kStateCounterDriver = 2;
// Counter moves: the second move kind's, and the first kind's with its range.
inline constexpr uint32_t kCounterSecond = 79, kCounterFirst = 78, kFirstKindFirst = 37;
// Paired move table rows: the mover's and the partner's model sequences.
inline constexpr uint32_t kEntryMoverSequence = 0x0C, kEntryPartnerSequence = 0x10;
inline constexpr uint32_t kCounterMoveSet = 0x10000000u;  // second flag word bit 28

inline bool follower(const Guest& g, uint32_t record) {
    return (g.u32(record + combatant::kFlags) & combatant::kFlagFollower) != 0;
}
inline void change(const Guest& g, uint32_t a, uint32_t clear, uint32_t set) { g.w32(a, (g.u32(a) & ~clear) | set); }

inline void write_request(const Guest& g, uint32_t a, const Request& r) {
    for (uint32_t i = 0; i < 3; i++) g.w32(a + 4 * i, r.w[i]);
}
// The release request of a record's stance.
inline Request release_request(const Fighter& f, uint32_t record) {
    Request r = f.read_request(sym::battle_core::fighter_stand_block);
    if (struck::mirrored(f.g, record)) r.w[1] ^= records::kAnimMirrored;
    return r;
}
inline void release(const Guest& g, uint32_t record) {
    change(g, record + combatant::kFlags, combatant::kFlagPartnerBit, 0);
    change(g, record + combatant::kFlags2, 0, combatant::kFlagBit31);
}
inline void set_move(const Guest& g, uint32_t record, uint32_t move) {
    g.w8(record + combatant::kMoveIndex, move);
    g.w32(record + combatant::kMoveRow, combatant::move_row(move));
}

}  // namespace recoil_detail

// Handler (fighter, list): plays the sequence forward until the move's
// threshold frame is passed, then plays it backward.
void fighter_recoil_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace recoil_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    call(rdram, ctx, sym::common::fighter_sequence_step, f.process, f.list, 0);
    const uint32_t move = g.u8((follower(g, f.own) ? f.other : f.own) + combatant::kMoveIndex);
    uint32_t threshold;
    if (move >= kAtOnceFirst && move <= kAtOnceLast) {
        threshold = 0;
    } else if (move == kFixedMove) {
        threshold = call(rdram, ctx, sym::frame_count_scale, kFixedFrames) & 0xFFFF;
    } else {
        const uint32_t length = call(rdram, ctx, sym::anim_last_frame, f.node + records::kModelRequest);
        const double at = static_cast<double>(length) * g.f64(sym::battle_core::recoil_fraction);
        threshold = (at > 0.0 ? static_cast<uint32_t>(static_cast<uint64_t>(at)) : 0u) & 0xFFFF;
    }
    if (threshold < g.u16(f.node + records::kModelFrame)) {
        call(rdram, ctx, sym::model_flags_set_0002, f.list, f.node + records::kModelAnimFlags);
        f.go(sym::battle_core::fighter_recoil_end);
    }
}

// Handler (fighter, list): plays the animation back to its start; then the
// follower starts the counter move, hands over to the exchange, or releases
// both fighters.
void fighter_recoil_end(uint8_t* rdram, MipsContext* ctx) {
    using namespace recoil_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    const uint32_t R = f.own, Q = f.other;
    const uint32_t opponent = records::opponent_of(g, f.process);
    if (!f.step() || !follower(g, R)) return;

    const uint32_t state = g.u8(R + combatant::kActionState);
    if (state == kStateCounter && g.u8(R + combatant::kExchangeMark) != 0) {
        change(g, R + combatant::kFlags, combatant::kFlagFollower, 0);
        change(g, Q + combatant::kFlags, 0, combatant::kFlagFollower);
        g.w8(records::kHitSideByte, g.u8(records::kHitSideByte) ^ 1);
        call(rdram, ctx, sym::battle::battle_set_pending_costs, R);
        call(rdram, ctx, sym::battle::battle_bump_hit_counters);
        g.w8(R + combatant::kActionState, kStateCounterDriver);
        g.w8(R + combatant::kLinkCleared, 1);

        const uint32_t move = g.u8(R + combatant::kMoveIndex);
        if ((g.u32(R + combatant::kFlags2) & kCounterMoveSet) != 0) {
            if (move != kCounterSecond) set_move(g, R, kCounterSecond);
        } else if (move < kFirstKindFirst || move > kCounterFirst) {
            set_move(g, R, kCounterFirst);
        }
        const uint32_t entry =
            call(rdram, ctx, sym::battle_core::paired_move_entry_find, g.u8(R + combatant::kMoveIndex));
        g.w8(R + combatant::kImpactByte, 0);
        g.w8(Q + combatant::kImpactByte, 0);
        const uint32_t n = records::model_of(g, opponent);
        g.w32(f.node + records::kModelSequence, g.u32(entry + kEntryMoverSequence));
        g.w32(n + records::kModelSequence, g.u32(entry + kEntryPartnerSequence));
        for (uint32_t m : {f.node, n}) {
            g.w16(m + records::kModelSeqParam, 0);
            g.w16(m + records::kModelSeqState, records::kSeqStart);
        }
        call(rdram, ctx, sym::battle_core::move_camera_start, f.process, f32_bits(1.0f));
        f.go(sym::battle_core::func_80368374_1323044);
        call(rdram, ctx, sym::process_goto, opponent, sym::battle_core::func_80368374_1323044);
        return;
    }
    if (state == kStateExchange && g.u8(R + combatant::kHitMark) != 0) {
        call(rdram, ctx, sym::battle_core::fighter_disengage_start, f.process, f.list);
        return;
    }

    const Request own_request = release_request(f, R);
    write_request(g, f.node + records::kModelRequest, own_request);
    f.set_animation(own_request);
    release(g, R);
    f.go(sym::battle_core::fighter_neutral_state);

    const Request other_request = release_request(f, Q);
    write_request(g, records::model_of(g, opponent) + records::kModelRequest, other_request);
    {
        records::OpponentObjects objects(rdram, ctx, f.process, opponent);
        call(rdram, ctx, sym::model_set_parts_vec3_18, objects.list(), other_request.w[0], other_request.w[1],
             other_request.w[2]);
    }
    release(g, Q);
    call(rdram, ctx, sym::process_goto, opponent, sym::battle_core::fighter_neutral_state);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(fighter_recoil_wait, 0x1D8),
    QV_FN(fighter_recoil_end, 0x3C8))
// clang-format on

}  // namespace game::battle_core
