// The two fighters that the hit rules work on: side A's process is the live
// one, each process holds its animation node, and the battle is a story
// battle. Helpers set the acting side, action states and moves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace hit_test {

inline constexpr uint32_t A = sym::combatant_a;
inline constexpr uint32_t B = sym::combatant_b;
inline constexpr uint32_t kControl = 0x80310000;  // the battle control process
inline constexpr uint32_t kFighterA = 0x80310100;
inline constexpr uint32_t kFighterB = 0x80310200;
inline constexpr uint32_t kNodeA = 0x80310300;
inline constexpr uint32_t kNodeB = 0x80310400;

class HitFixture : public testkit::GameTest {
protected:
    void SetUp() override {
        namespace cb = game::combatant;
        GameTest::SetUp();
        load_registered_functions();
        put32(cb::kLivePtr, kFighterA);
        put32(cb::kOpponentFighterPtr, kFighterB);
        put32(kFighterA + cb::kFighterNode, kNodeA);
        put32(kFighterB + cb::kFighterNode, kNodeB);
        put16(cb::kGameMode, 4);
    }
    // Side B acts when b_acts is set.
    void acting(bool b_acts) { put8(sym::battle_acting_side, b_acts ? 1 : 0); }
    void state(uint32_t record, uint32_t s) { put8(record + game::combatant::kActionState, s); }
    void use_move(uint32_t record, uint32_t move) {
        put8(record + game::combatant::kMoveIndex, move);
        put32(record + game::combatant::kMoveRow, game::combatant::move_row(move));
    }
};

}  // namespace hit_test
