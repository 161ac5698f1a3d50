// The fighter kinds' animation lists and the animation requests: roles out of
// range, the search order over the lists, an animation that is not listed,
// and the request's mirrored flag and speed taken from the fighter's own record.
#include <gtest/gtest.h>

#include "battle/actors/battle_actor.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using namespace game::combatant;
namespace actor = game::battle::actor;

constexpr uint32_t kLists = 0x80310000;  // list i at kLists + 0x100 i
constexpr uint32_t kFighterA = 0x80300000;
constexpr uint32_t kFighterB = 0x80300100;
constexpr uint32_t kNodeA = 0x80300200;
constexpr uint32_t kNodeB = 0x80300300;
constexpr uint32_t kSlot = 0x80300400;

uint32_t list(uint32_t i) { return kLists + 0x100 * i; }
// A distinct id for every entry of every list.
uint32_t id_of(uint32_t i, uint32_t j) { return 0x1000 * (i + 1) + j; }

class ActorRecordsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        for (uint32_t i = 0; i < actor::kKindLists; i++) {
            put32(sym::battle::battle_kind_lists + 4 * i, list(i));
            for (uint32_t j = 0; j < actor::kKindListEntries; j++) put32(list(i) + 4 * j, id_of(i, j));
        }
        put32(kLivePtr, kFighterA);
        put32(kOpponentFighterPtr, kFighterB);
        put32(kFighterA + actor::kNode, kNodeA);
        put32(kFighterB + actor::kNode, kNodeB);
        put8(kNodeA + actor::kNodeKindList, 2);
        put8(kNodeB + actor::kNodeKindList, 7);
    }
};

TEST_F(ActorRecordsTest, KindListEntryTakesTheRoleOfTheFightersListAndTheStanceOutOfRange) {
    struct Case {
        uint32_t fighter, role, id;
    };
    for (const Case& c : {Case{kFighterA, 5, id_of(2, 5)}, Case{kFighterB, 37, id_of(7, 37)},
                          Case{kFighterB, 38, id_of(7, 0)}, Case{kFighterA, 200, id_of(2, 0)},
                          Case{kFighterA, 0x103, id_of(2, 3)}}) {  // only the low byte of the role counts
        SCOPED_TRACE(c.role);
        EXPECT_EQ(call(sym::battle::battle_kind_list_entry, {c.fighter, c.role}), c.id);
    }
}

TEST_F(ActorRecordsTest, KindListFindAnswersTheRoleInTheLowestListThatHoldsTheId) {
    put32(list(6) + 4 * 30, 0xABCD);
    put32(list(3) + 4 * 11, 0xABCD);
    put32(list(3) + 4 * 20, 0xABCD);
    EXPECT_EQ(call(sym::battle::battle_kind_list_find, {0xABCD}), 11u);
    EXPECT_EQ(call(sym::battle::battle_kind_list_find, {id_of(9, 37)}), 37u);
    EXPECT_EQ(call(sym::battle::battle_kind_list_find, {0x99999}), 255u);
}

TEST_F(ActorRecordsTest, StateIndexSearchesOnlyTheNodesOwnList) {
    struct Case {
        uint32_t animation, role;
    };
    for (const Case& c :
         {Case{id_of(2, 0), 0}, Case{id_of(2, 37), 37}, Case{id_of(3, 4), 255},  // listed only for another kind
          Case{0x55555, 255}}) {                                                 // a literal id that no list holds
        SCOPED_TRACE(c.animation);
        put32(kNodeA + actor::kNodeAnimation, c.animation);
        EXPECT_EQ(call(sym::battle::battle_actor_state_index, {kNodeA}), c.role);
    }
}

TEST_F(ActorRecordsTest, RequestIsMirroredOnlyWithBothStanceBitsAndCarriesTheOwnRecordsSpeed) {
    putf(sym::combatant_a + kMotionRate, 1.25f);
    putf(sym::combatant_b + kMotionRate, 0.75f);
    struct Case {
        uint32_t fighter, record, stance_bits;
        float speed;
        uint16_t flags;
    };
    for (const Case& c : {Case{kFighterA, sym::combatant_a, 0x00600000u, 1.25f, 0x10},
                          Case{kFighterA, sym::combatant_a, 0x00200000u, 1.25f, 0},
                          Case{kFighterB, sym::combatant_b, 0x00400000u, 0.75f, 0},
                          Case{kFighterB, sym::combatant_b, 0xFFFFFFFFu, 0.75f, 0x10}}) {
        SCOPED_TRACE(c.stance_bits);
        put32(sym::combatant_a + kFlags, 0);
        put32(sym::combatant_b + kFlags, 0);
        put32(c.record + kFlags, c.stance_bits);
        put_bytes(kSlot, std::vector<uint8_t>(actor::kRequestSize, 0xEE));
        const auto before = snapshot();
        call(sym::battle::battle_fill_state_request, {kSlot, c.fighter, 0x12345678});
        EXPECT_EQ(get32(kSlot + actor::kRequestAnimation), 0x12345678u);
        EXPECT_EQ(get16(kSlot + actor::kRequestStart), 0u);
        EXPECT_EQ(get16(kSlot + actor::kRequestFlags), c.flags);
        EXPECT_EQ(getf(kSlot + actor::kRequestSpeed), c.speed);
        expect_only_changed(before, {{kSlot, kSlot + actor::kRequestSize}});
    }
}

TEST_F(ActorRecordsTest, RequestStateOfAnOutOfRangeRoleRequestsTheStance) {
    put32(sym::combatant_b + kFlags, 0x00600000u);
    putf(sym::combatant_b + kMotionRate, 2.0f);
    call(sym::battle::battle_actor_request_state, {kSlot, kFighterB, 200});
    EXPECT_EQ(get32(kSlot + actor::kRequestAnimation), id_of(7, 0));
    EXPECT_EQ(get16(kSlot + actor::kRequestFlags), 0x10u);
    EXPECT_EQ(getf(kSlot + actor::kRequestSpeed), 2.0f);

    call(sym::battle::battle_actor_request_state, {kSlot, kFighterB, 0x10A});  // role 10 from the low byte
    EXPECT_EQ(get32(kSlot + actor::kRequestAnimation), id_of(7, 10));
}

}  // namespace
