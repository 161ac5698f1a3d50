// The turn a move gives the fighter it reaches: the fighter is turned at once
// by the move's angle (the other way for a mirrored stance) with its model's
// direction frames, and plays its kind's state 0 when it is left facing or
// the animation of the turned state it is left in. A facing fighter ends its
// action; a turned one goes down on the next frame while both fighters stand,
// waits to get up when the opponent is down, or is knocked out when its own
// gauge is exhausted or it is already down.
#include "battle/fighter/fighter_state.h"
#include "battle_core/hits/struck_states.h"
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace turn_reaction_detail {

using battle::fighter::Fighter;
using battle::fighter::Request;

// Paired move table rows: the turned state a move leaves (bits 6-7) and its
// turn angle.
inline constexpr uint32_t kEntryTurned = 0x01, kEntryAngle = 0x08;
inline constexpr uint32_t kTurnedShiftInByte = 6;

inline void write_request(const Guest& g, uint32_t a, const Request& r) {
    for (uint32_t i = 0; i < 3; i++) g.w32(a + 4 * i, r.w[i]);
}

}  // namespace turn_reaction_detail

// (fighter, list, angle s16, turned state 0..3): turns the fighter and plays
// its turn animation; a facing fighter ends its action, a turned one goes on
// to the turn's end.
void fighter_turn_reaction_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace turn_reaction_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    const uint32_t turned_state = g.a3() & 3;
    Request request = f.read_request(sym::battle_core::turn_request_default);
    const bool mirrored = struck::mirrored(g, f.own);
    int32_t angle = static_cast<int16_t>(g.a2() & 0xFFFF);
    if (mirrored) angle = -angle;

    const uint32_t root = records::root_of(g, f.process);
    g.w16(root + records::kRootYaw,
          (g.u16(root + records::kRootYaw) + static_cast<uint32_t>(angle)) & records::kAngleMask);
    call(rdram, ctx, sym::battle::battle_actor_rotate_boxes, f.process, static_cast<uint32_t>(angle));

    struck::set_turned(g, f.own, turned_state);
    if (turned_state == 0) {
        request = f.request(0);
    } else {
        request.w[0] = g.u32(sym::battle_core::turn_anim_ids + 4 * turned_state);
        if (mirrored) request.w[1] ^= records::kAnimMirrored;
    }
    write_request(g, f.node + records::kModelRequest, request);
    f.set_animation(request);
    f.step();

    if (struck::turned(g, f.own) != 0) {
        f.change_flags(f.own, combatant::kFlagStanceMask, 0);
        f.go(sym::battle_core::fighter_turn_reaction_end);
    } else {
        f.go(sym::battle_core::strike_return_neutral);
    }
}

// Handler (fighter, list): the turn that the opponent's current paired move
// gives the fighter.
void fighter_turn_reaction_by_opponent_move(uint8_t* rdram, MipsContext* ctx) {
    using namespace turn_reaction_detail;
    const Guest g(rdram, ctx);
    const uint32_t fighter = g.a0(), list = g.a1();
    const uint32_t other = records::other_record(g, fighter);
    const uint32_t entry =
        call(rdram, ctx, sym::battle_core::paired_move_entry_find, g.u8(other + combatant::kMoveIndex));
    const uint32_t angle = static_cast<uint32_t>(static_cast<int32_t>(g.s16(entry + kEntryAngle)));
    call(rdram, ctx, sym::battle_core::fighter_turn_reaction_start, fighter, list, angle,
         g.u8(entry + kEntryTurned) >> kTurnedShiftInByte);
}

// Handler (fighter, list): stops the rumble and leaves at once: down while
// both fighters stand, to the get-up check when the opponent is down, or
// knocked out when the fighter's gauge is exhausted or it is down already.
void fighter_turn_reaction_end(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const battle::fighter::Fighter f(rdram, ctx, g.a0(), g.a1());
    call(rdram, ctx, sym::battle::battle_actor_rumble_stop, f.process);
    if (!f.down()) {
        f.change_flags(f.own, combatant::kFlagPartnerBit, 0);
        g.w8(f.own + combatant::kImpactByte, 0);
        if (f.other_up()) {
            call(rdram, ctx, sym::battle_core::fighter_start_down, f.process, f.list);
        } else {
            f.go(sym::battle_core::fighter_get_up_check_handler);
        }
        return;
    }
    if (!struck::down_bits(g, f.own))
        f.change_flags(f.own, combatant::kFlagDownMask, combatant::kDownLying << combatant::kFlagDownShift);
    f.go(sym::battle::battle_fighter_down_wait);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(fighter_turn_reaction_start, 0x23C),
    QV_FN(fighter_turn_reaction_by_opponent_move, 0x64),
    QV_FN(fighter_turn_reaction_end, 0x114))
// clang-format on

}  // namespace game::battle_core
