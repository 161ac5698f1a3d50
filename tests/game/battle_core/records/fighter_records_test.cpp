// The fighter records every battle-core handler shares: the own/other rule
// for both sides, the fighter's axis direction across the angle wrap, and the
// listing of the opponent's objects that leaves the handler's own objects in
// the shared array when it ends.
#include <gtest/gtest.h>

#include "battle_core/records/fighter_records.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using namespace game::battle_core::records;

constexpr uint32_t kFighterA = 0x80310100, kFighterB = 0x80310200;

class FighterRecordsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        put32(game::combatant::kLivePtr, kFighterA);
        put32(game::combatant::kOpponentFighterPtr, kFighterB);
    }
    game::Guest guest() { return game::Guest(rdram(), ctx()); }
};

TEST_F(FighterRecordsTest, OwnOtherAndOpponentBySide) {
    const game::Guest g = guest();
    EXPECT_EQ(own_record(g, kFighterA), sym::combatant_a);
    EXPECT_EQ(other_record(g, kFighterA), sym::combatant_b);
    EXPECT_EQ(opponent_of(g, kFighterA), kFighterB);
    EXPECT_EQ(own_record(g, kFighterB), sym::combatant_b);
    EXPECT_EQ(other_record(g, kFighterB), sym::combatant_a);
    EXPECT_EQ(opponent_of(g, kFighterB), kFighterA);
}

TEST_F(FighterRecordsTest, AxisDirectionReversedForTheOtherFighterModuloATurn) {
    const game::Guest g = guest();
    put16(kBattleAxis, 0x1800);
    EXPECT_EQ(axis_direction(g, kFighterA), 0x1800u);
    EXPECT_EQ(axis_direction(g, kFighterB), 0x0800u);
    EXPECT_EQ(angle_signed(0x1FFF), -1);
    EXPECT_EQ(angle_signed(0x0FFF), 0xFFF);
    EXPECT_EQ(angle_signed(0x1000), -0x1000);
}

TEST_F(FighterRecordsTest, OpponentObjectsListsTheOpponentThenTheOwnProcessAgain) {
    auto& list = fake(sym::process_list_objects);
    {
        OpponentObjects objects(rdram(), ctx(), kFighterA, kFighterB);
        ASSERT_EQ(list.count(), 1u);
        EXPECT_EQ(list.call(0).a[0], kFighterB);
        EXPECT_EQ(OpponentObjects::list(), sym::process_object_list);
    }
    ASSERT_EQ(list.count(), 2u);
    EXPECT_EQ(list.call(1).a[0], kFighterA);
}

}  // namespace
