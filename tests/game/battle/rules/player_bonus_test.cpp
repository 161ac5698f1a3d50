// The player's bonus levels (the factors applied at the start of a battle and
// the step a one-sided defeat adds within the caps) and a fighter's style
// from its move value sums.
#include <gtest/gtest.h>

#include "battle/actors/battle_actor.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using namespace game::combatant;
using namespace game::battle::actor;

constexpr uint32_t A = sym::combatant_a;
constexpr uint32_t B = sym::combatant_b;
constexpr uint32_t kFighterA = 0x80300000;
constexpr uint32_t kFighterB = 0x80300400;
constexpr uint32_t kNodeA = 0x80300800;
constexpr uint32_t kNodeB = 0x80300C00;

class PlayerBonusTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        putd(sym::battle::battle_offence_bonus_step, 0.1);
        putd(sym::battle::battle_defence_bonus_step, 0.05);
        put32(kLivePtr, kFighterA);
        put32(kOpponentFighterPtr, kFighterB);
        put32(kPlayerActorRef, kNodeA);
        put32(kOpponentActorRef, kNodeB);
    }
    void levels(uint8_t base_o, uint8_t earned_o, uint8_t base_d, uint8_t earned_d) {
        put8(sym::player_attributes + kAttrOffenceBonus, base_o);
        put8(sym::player_attributes + kAttrEarnedOffenceBonus, earned_o);
        put8(sym::player_attributes + kAttrDefenceBonus, base_d);
        put8(sym::player_attributes + kAttrEarnedDefenceBonus, earned_d);
    }
    void slot_value(uint32_t r, uint32_t k, uint16_t v) { put16(r + kMoveSlots + kMoveSlotSize * k + kSlotValue, v); }
};

TEST_F(PlayerBonusTest, BonusLevelsScaleThePlayersOffenceAndDefence) {
    struct Case {
        const char* name;
        uint8_t base_o, earned_o, base_d, earned_d;
        uint16_t offence, defence, want_offence, want_defence;
    };
    for (const Case& c : {Case{"no bonus", 0, 0, 0, 0, 123, 456, 123, 456},
                          Case{"offence 3, defence 2", 2, 1, 1, 1, 200, 150, 260, 165},
                          Case{"truncated toward zero", 0, 1, 0, 1, 19, 19, 20, 19},
                          Case{"low 16 bits kept", 3, 0, 0, 0, 60000, 0, 78000 & 0xFFFF, 0}}) {
        SCOPED_TRACE(c.name);
        levels(c.base_o, c.earned_o, c.base_d, c.earned_d);
        for (uint32_t off : {kOffence, kBaseOffence}) put16(A + off, c.offence);
        for (uint32_t off : {kDefence, kBaseDefence}) put16(A + off, c.defence);
        const auto before = snapshot();
        call(sym::battle::battle_apply_bonus_to_player);
        EXPECT_EQ(get16(A + kOffence), c.want_offence);
        EXPECT_EQ(get16(A + kDefence), c.want_defence);
        // The base values carry the bonus through the per-frame composition.
        EXPECT_EQ(get16(A + kBaseOffence), c.want_offence);
        EXPECT_EQ(get16(A + kBaseDefence), c.want_defence);
        expect_only_changed(before, {{A + kOffence, A + kDefence + 2}, {A + kBaseOffence, A + kBaseDefence + 2}});
    }
}

TEST_F(PlayerBonusTest, OneSidedDefeatRaisesOneEarnedBonusWithinItsCap) {
    struct Case {
        const char* name;
        uint8_t a, o;
        uint8_t base_o, earned_o, base_d, earned_d;
        uint8_t want_earned_o, want_earned_d;
    };
    for (const Case& c :
         {Case{"player acted 10 more", 12, 2, 0, 0, 0, 0, 1, 0}, Case{"difference 9", 11, 2, 0, 0, 0, 0, 0, 0},
          Case{"opponent acted 10 more", 2, 12, 0, 0, 0, 0, 0, 1}, Case{"whole counts", 255, 0, 0, 0, 0, 0, 1, 0},
          Case{"offence level 4 rises to 5", 20, 0, 3, 1, 0, 0, 2, 0}, Case{"base offence 5", 20, 0, 5, 0, 0, 0, 0, 0},
          Case{"defence level 1 rises to 2", 0, 20, 0, 0, 1, 0, 0, 1},
          Case{"defence level 2", 0, 20, 0, 0, 0, 2, 0, 2}}) {
        SCOPED_TRACE(c.name);
        levels(c.base_o, c.earned_o, c.base_d, c.earned_d);
        put8(A + kLinksActing, c.a);
        put8(B + kLinksActing, c.o);
        call(sym::battle::battle_adjust_bonus);
        EXPECT_EQ(get8(sym::player_attributes + kAttrEarnedOffenceBonus), c.want_earned_o);
        EXPECT_EQ(get8(sym::player_attributes + kAttrEarnedDefenceBonus), c.want_earned_d);
        EXPECT_EQ(get8(sym::player_attributes + kAttrOffenceBonus), c.base_o);
    }
}

TEST_F(PlayerBonusTest, StyleFollowsTheStrictlyGreatestMoveGroup) {
    struct Case {
        const char* name;
        uint16_t s0, s1, s2;
        uint8_t style;
    };
    for (const Case& c :
         {Case{"first group 60 percent", 60, 30, 10, 3}, Case{"first group 38 percent", 40, 35, 30, 0},
          Case{"tie", 50, 50, 0, 0}, Case{"second group", 20, 70, 10, 1}, Case{"third group", 10, 20, 70, 2},
          Case{"third group exactly 40 percent", 30, 30, 40, 0}, Case{"below 100 in all", 60, 30, 9, 0}}) {
        SCOPED_TRACE(c.name);
        put_bytes(A, std::vector<uint8_t>(kRecordSize, 0));
        // Each sum split over the first and last slot of its group; the
        // slots between the groups and after the third do not count.
        slot_value(A, 0, c.s0 / 2), slot_value(A, 13, c.s0 - c.s0 / 2);
        slot_value(A, 14, c.s1 / 2), slot_value(A, 33, c.s1 - c.s1 / 2);
        slot_value(A, 37, c.s2 / 2), slot_value(A, 73, c.s2 - c.s2 / 2);
        for (uint32_t k : {34u, 35u, 36u, 74u, 85u}) slot_value(A, k, 1000);
        put16(kFighterA + kFighterKind, 43);
        put8(kNodeA + kNodeStyle, 9);
        call(sym::battle::combatant_choose_style, {kFighterA});
        EXPECT_EQ(get8(kNodeA + kNodeStyle), c.style);
    }
}

TEST_F(PlayerBonusTest, StyleGoesToTheSideOfTheFighterAndOnlyForStyledKinds) {
    slot_value(B, 20, 100);  // side B: the second group
    put16(kFighterB + kFighterKind, 284);
    call(sym::battle::combatant_choose_style, {kFighterB});
    EXPECT_EQ(get8(kNodeB + kNodeStyle), 1u);
    EXPECT_EQ(get8(kNodeA + kNodeStyle), 0u);

    put8(kNodeB + kNodeStyle, 2);
    put16(kFighterB + kFighterKind, 44);
    const auto before = snapshot();
    call(sym::battle::combatant_choose_style, {kFighterB});
    expect_only_changed(before, {});
}

}  // namespace
