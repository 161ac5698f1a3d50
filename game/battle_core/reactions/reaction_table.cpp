// The reaction table and the angle tests around it: the reaction entry of a
// record's move (an unlisted move falls back to the default reaction of its
// action state), the side of the fighter on which the opponent turns, whether
// a reaction plays mirrored, the attack zone that an angle points at, whether
// a fighter's state faces the opponent, whether a guard's move matches the
// zone of the opponent's attack, and whether the space beside a fighter is
// free of walls. Apart from the substitution of an unlisted move, they write
// nothing.
#include "battle_core/reactions/reaction_fields.h"
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace reaction_table_detail {

namespace rec = records;
namespace cb = combatant;
namespace rx = reactions;

// The default reaction moves of the action states; every other state takes
// move 65 and becomes state 4.
inline constexpr uint32_t kDefaultMoveState5 = 73, kDefaultMoveState6 = 68, kDefaultMoveState7 = 71;
inline constexpr uint32_t kDefaultMove = 65, kDefaultState = rx::kStateBehindA;

// The first row of the table whose key is the move, or 0 when the end row
// comes first.
uint32_t row_of(const Guest& g, uint32_t move) {
    for (uint32_t row = sym::battle_core::reaction_table;; row += rx::kEntrySize) {
        const uint32_t key = g.u8(row + rx::kEntryKey);
        if (key == rx::kTableEnd) return 0;
        if (key == move) return row;
    }
}

// Whether the difference (axis direction of the fighter's opponent - angle)
// lies more than a half turn round.
bool beyond_half_turn(const Guest& g, uint32_t fighter, uint32_t angle) {
    const uint32_t d = (rec::axis_direction(g, rec::opponent_of(g, fighter)) - angle) & rec::kAngleMask;
    return d > rec::kHalfTurn;
}

}  // namespace reaction_table_detail

// (record) -> the address of the record's reaction entry. A move without a
// row is replaced by the default of the action state (5: 73, 6: 68, 7: 71,
// any other: 65 with the state set to 4) and looked up again.
void reaction_entry_find(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_table_detail;
    Guest g(rdram, ctx);
    const uint32_t record = g.a0();
    uint32_t row = row_of(g, g.u8(record + cb::kMoveIndex));
    if (row == 0) {
        uint32_t move = kDefaultMove;
        switch (g.u8(record + cb::kActionState)) {
            case rx::kStateBehindB: move = kDefaultMoveState5; break;
            case rx::kStateFrontA: move = kDefaultMoveState6; break;
            case rx::kStateFrontB: move = kDefaultMoveState7; break;
            default: g.w8(record + cb::kActionState, kDefaultState); break;
        }
        g.w8(record + cb::kMoveIndex, move);
        row = row_of(g, move);
        // A table without the default rows ends the search on its end row
        // instead of searching for ever.
        if (row == 0) {
            row = sym::battle_core::reaction_table;
            while (g.u8(row + rx::kEntryKey) != rx::kTableEnd) row += rx::kEntrySize;
        }
    }
    g.ret(row);
}

// (fighter) -> the side on which the opponent is turned from its axis
// direction: 2 for a difference below a half turn, else 1.
void opponent_turn_side(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_table_detail;
    Guest g(rdram, ctx);
    const uint32_t opponent = rec::opponent_of(g, g.a0());
    const uint32_t yaw = static_cast<uint32_t>(g.s16(rec::root_of(g, opponent) + rec::kRootYaw));
    const uint32_t d = (rec::axis_direction(g, opponent) - yaw) & rec::kAngleMask;
    g.ret((d & rec::kHalfTurn) != 0 ? rx::kSideOne : rx::kSideTwo);
}

// (fighter, angle: the opponent's yaw) -> 1 when the reaction plays mirrored.
// In action states 6 and 8 by the angle against the axis; otherwise when the
// entry is laid out for one side of the opponent and that is not the side
// recorded at the approach.
void reaction_side_mirrored(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_table_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t angle = static_cast<uint32_t>(static_cast<int16_t>(g.a1()));
    const uint32_t record = rec::own_record(g, fighter);
    const uint32_t state = g.u8(record + cb::kActionState);
    if (state == rx::kStateFrontA || state == rx::kStateClose) {
        g.ret(beyond_half_turn(g, fighter, angle) ? 1 : 0);
        return;
    }
    const uint32_t entry = call(rdram, ctx, sym::battle_core::reaction_entry_find, record);
    const uint32_t kind = rx::side_kind(g, entry);
    g.ret(kind == 0 || kind == g.u8(sym::battle_core::reaction_side_last) ? 0 : 1);
}

// (fighter X, angle: the calling fighter's yaw) -> the attack zone 0, 1 or 2
// of the angle against the axis direction of X's opponent; the mirror test
// for X in action states 6 and 8.
void attack_zone_of_angle(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_table_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t angle = static_cast<uint32_t>(static_cast<int16_t>(g.a1()));
    const uint32_t state = g.u8(rec::own_record(g, fighter) + cb::kActionState);
    if (state == rx::kStateFrontA || state == rx::kStateClose) {
        g.ret(call(rdram, ctx, sym::battle_core::reaction_side_mirrored, fighter, angle));
        return;
    }
    const double d =
        static_cast<double>((rec::axis_direction(g, rec::opponent_of(g, fighter)) - angle) & rec::kAngleMask);
    if (g.D(sym::battle_core::attack_zone_bound_1) < d && d < g.D(sym::battle_core::attack_zone_bound_2)) {
        g.ret(1);
    } else if (g.D(sym::battle_core::attack_zone_bound_3) < d && d < g.D(sym::battle_core::attack_zone_bound_4)) {
        g.ret(0);
    } else {
        g.ret(2);
    }
}

// (fighter F) -> 1 when F's state faces its opponent O: always in state 6;
// in states 8, 12 and 19 when O's yaw (turned round for O's turned state 1)
// lies less than a quarter turn past the axis direction of O; never in other
// states.
void fighter_state_facing_test(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_table_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t state = g.u8(rec::own_record(g, fighter) + cb::kActionState);
    if (state == rx::kStateFrontA) {
        g.ret(1);
        return;
    }
    if (state != rx::kStateClose && state != rx::kStateAttackItem && state != rx::kStateTechnique) {
        g.ret(0);
        return;
    }
    const uint32_t opponent = rec::opponent_of(g, fighter);
    uint32_t y = static_cast<uint32_t>(g.s16(rec::root_of(g, opponent) + rec::kRootYaw));
    if (rx::turned_state(g, rec::other_record(g, fighter)) == rx::kTurnedAway) y += rec::kHalfTurn;
    y &= rec::kAngleMask;
    const int32_t u = rec::angle_signed(rec::axis_direction(g, opponent) - y);
    g.ret(u < static_cast<int32_t>(rx::kQuarterTurn) ? 1 : 0);
}

// (fighter F) -> 1 when the opponent O does not face F's state, or when F's
// move index names the zone of O's attack at F's yaw.
void fighter_guard_zone_matches(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_table_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t opponent = rec::opponent_of(g, fighter);
    if (call(rdram, ctx, sym::battle_core::fighter_state_facing_test, opponent) == 0) {
        g.ret(1);
        return;
    }
    const uint32_t yaw = static_cast<uint32_t>(g.s16(rec::root_of(g, fighter) + rec::kRootYaw));
    const uint32_t zone = call(rdram, ctx, sym::battle_core::attack_zone_of_angle, opponent, yaw);
    g.ret(g.u8(rec::own_record(g, fighter) + cb::kMoveIndex) == zone ? 1 : 0);
}

// (fighter F) -> 1 when nothing stands within 20 units beside F, a quarter
// turn to one side for move index 0 and to the other for every other move.
void fighter_side_clear(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_table_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t root = rec::root_of(g, fighter);
    const int32_t yaw = g.s16(root + rec::kRootYaw);
    const bool left = g.u8(rec::own_record(g, fighter) + cb::kMoveIndex) == 0;
    const uint32_t a = static_cast<uint32_t>(left ? yaw - rx::kQuarterTurn : yaw + rx::kQuarterTurn);
    GuestCall trig(rdram, ctx);
    const float sin = trig.a(0, a).call(sym::angle_sin).f0();
    const float cos = trig.a(0, a).call(sym::angle_cos).f0();
    const float ox = rx::kSideProbeLength * sin, oz = rx::kSideProbeLength * cos;
    const float x = g.f32(root + rec::kRootX), y = g.f32(root + rec::kRootY), z = g.f32(root + rec::kRootZ);
    g.ret(rx::probe(rdram, ctx, x, y, z, x + ox, y, z + oz) ? 0 : 1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(reaction_entry_find, 0xC4),
    QV_FN(opponent_turn_side, 0x78),
    QV_FN(reaction_side_mirrored, 0xF8),
    QV_FN(attack_zone_of_angle, 0x168),
    QV_FN(fighter_state_facing_test, 0x13C),
    QV_FN(fighter_guard_zone_matches, 0xA0),
    QV_FN(fighter_side_clear, 0xE8))
// clang-format on

}  // namespace game::battle_core
