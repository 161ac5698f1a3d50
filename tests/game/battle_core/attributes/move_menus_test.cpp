// The move menus of a side: which moves each menu lists, which entries are
// usable, menus kept when nothing is listed, the reaction's action state and
// kind, the choice of menus by the flag words and the opponent's turned state,
// and the action state of a chosen reaction.
#include <gtest/gtest.h>

#include <vector>

#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using namespace game::combatant;

constexpr uint32_t kMenu1 = sym::battle_core::battle_menu_choice_data;
constexpr uint32_t kMenu2 = sym::battle_core::command_list_b;
constexpr uint32_t kMenu3 = sym::battle_core::command_list_c;
constexpr uint32_t kMenuSize = 168;
constexpr uint32_t kRowSize = 28;
constexpr uint32_t kDistance = sym::game_state + 0xB94;
constexpr uint32_t kFighterA = 0x80310100, kFighterB = 0x80310200;

uint32_t row(uint32_t move) { return sym::battle_move_table + kRowSize * move; }

class MoveMenusTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kLivePtr, kFighterA);
        put32(kOpponentFighterPtr, kFighterB);
        putf(kDistance, 10.0f);
    }
    void own(uint32_t record, uint32_t move, uint32_t cls = 0, uint32_t cost = 0, uint32_t kind = 0) {
        put8(record + kMoveSlots + kMoveSlotSize * move, 1);
        put8(row(move) + 0x06, static_cast<uint8_t>(cost));
        put8(row(move) + 0x09, static_cast<uint8_t>(cls));
        put8(row(move) + 0x10, static_cast<uint8_t>(kind));
    }
    // The menu's entries as {usable, move index}.
    std::vector<std::pair<uint32_t, uint32_t>> entries(uint32_t menu) {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (uint32_t i = 0; i < get8(menu + 3); i++)
            out.push_back({get8(menu + 4 + 8 * i), (get32(menu + 8 + 8 * i) - sym::battle_move_table) / kRowSize});
        return out;
    }
    void fill_with(uint32_t menu, uint8_t v) {
        for (uint32_t i = 0; i < kMenuSize; i++) put8(menu + i, v);
    }
};

using Entries = std::vector<std::pair<uint32_t, uint32_t>>;

TEST_F(MoveMenusTest, FirstMenuListsOwnedMovesWithTheirClassGates) {
    const uint32_t r = sym::combatant_a;
    own(r, 0, 0);
    own(r, 3, 1);
    own(r, 7, 2);  // a class the first menu never allows
    own(r, 13, 1);
    own(r, 14, 0);                                // beyond the menu's range
    put8(r + kMoveSlots + kMoveSlotSize * 5, 2);  // only a byte of 1 counts as owned
    put8(kMenu1 + 4 + 1, 0xAB);                   // the bytes after the usable byte are kept
    put16(r + 0x2BC, 0);
    put16(r + 0x2BE, 0xFFFF);
    put16(r + 0x2C0, 0);
    call(sym::battle_core::move_menu_fill_1, {r});
    EXPECT_EQ(entries(kMenu1), (Entries{{1, 0}, {0, 3}, {0, 7}, {0, 13}}));
    EXPECT_EQ(get8(kMenu1 + 5), 0xAB);

    put16(r + 0x2BE, 0);  // the class-1 gate open again at 0
    put16(r + 0x2BC, 0x8000);
    call(sym::battle_core::move_menu_fill_1, {r});
    EXPECT_EQ(entries(kMenu1), (Entries{{0, 0}, {1, 3}, {0, 7}, {1, 13}}));
}

TEST_F(MoveMenusTest, SecondMenuUsesTheGatesOfClassesTwoAndThreeAndStoresAnEmptyCount) {
    const uint32_t r = sym::combatant_b;
    own(r, 14, 2);
    own(r, 20, 3);
    own(r, 33, 1);
    put16(r + 0x2C0, 0xFFFF);
    call(sym::battle_core::move_menu_fill_2, {r});
    EXPECT_EQ(entries(kMenu2), (Entries{{0, 14}, {1, 20}, {0, 33}}));

    const uint32_t none = sym::combatant_a;  // owns nothing: the count becomes 0
    call(sym::battle_core::move_menu_fill_2, {none});
    EXPECT_EQ(get8(kMenu2 + 3), 0);
    EXPECT_EQ(get32(kMenu2 + 8), row(14));  // the old entries stay behind the count
}

TEST_F(MoveMenusTest, ThirdMenuListsTheKindOfBit28AndTheAffordableMoves) {
    const uint32_t r = sym::combatant_a;
    put16(r + kStamina, 30);
    own(r, 37, 0, 30, 0);
    own(r, 40, 0, 31, 1);
    own(r, 56, 0, 31, 0);
    own(r, 57, 0, 0, 0);  // the other set's range
    call(sym::battle_core::move_menu_fill_3a, {r});
    EXPECT_EQ(entries(kMenu3), (Entries{{1, 37}, {0, 56}}));

    put32(r + kFlags2, 0x10000000);
    call(sym::battle_core::move_menu_fill_3a, {r});
    EXPECT_EQ(entries(kMenu3), (Entries{{0, 40}}));

    own(r, 61, 0, 30);
    call(sym::battle_core::move_menu_fill_3b, {r});
    EXPECT_EQ(entries(kMenu3), (Entries{{1, 57}, {1, 61}}));
}

TEST_F(MoveMenusTest, MenusThatNeedAMoveKeepTheirContentsWhenNothingIsListed) {
    const uint32_t r = sym::combatant_a;
    own(r, 36);           // outside every range below
    own(r, 38, 0, 0, 1);  // the wrong kind for bit 28 clear
    own(r, 65, 0, 0, 3);  // no reaction kind
    fill_with(kMenu3, 0x5A);
    fake(sym::battle_core::combatant_is_faced_by_opponent).returns(0);
    const auto before = snapshot();
    for (uint32_t f : {sym::battle_core::move_menu_fill_3a, sym::battle_core::move_menu_fill_3b}) {
        call(f, {r});
        expect_only_changed(before, {});
    }
    call(sym::battle_core::move_menu_fill_reaction, {r});
    expect_only_changed(before, {{r + kActionState, r + kActionState + 1}});
}

TEST_F(MoveMenusTest, CloseMovesNeedStaminaAndADistanceBelowTwenty) {
    const uint32_t r = sym::combatant_b;
    put16(r + kStamina, 10);
    own(r, 62, 0, 10);
    own(r, 63, 0, 11);
    own(r, 64, 0, 0);
    putf(kDistance, 19.9f);
    call(sym::battle_core::move_menu_fill_close, {r});
    EXPECT_EQ(entries(kMenu2), (Entries{{1, 62}, {0, 63}, {1, 64}}));
    putf(kDistance, 20.0f);
    call(sym::battle_core::move_menu_fill_close, {r});
    EXPECT_EQ(entries(kMenu2), (Entries{{0, 62}, {0, 63}, {0, 64}}));
    putf(kDistance, 5.0f);
    put16(r + kStamina, 0xFFFF);  // negative stamina affords not even a free move
    call(sym::battle_core::move_menu_fill_close, {r});
    EXPECT_EQ(entries(kMenu2), (Entries{{0, 62}, {0, 63}, {0, 64}}));
}

TEST_F(MoveMenusTest, ReactionStateAndKindFollowTheTurnedStateAndFacing) {
    struct Case {
        uint32_t record, turned, faced, state, move;
    };
    // Moves 65-68 carry the reaction kinds 7, 8, 9 and 10.
    const Case cases[] = {
        {sym::combatant_a, 1, 0, 4, 65}, {sym::combatant_a, 1, 1, 5, 67}, {sym::combatant_a, 0, 0, 7, 68},
        {sym::combatant_a, 2, 1, 6, 66}, {sym::combatant_b, 3, 0, 7, 68}, {sym::combatant_b, 3, 1, 6, 66},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "record " << c.record << " turned " << c.turned << " faced " << c.faced);
        for (uint32_t record : {sym::combatant_a, sym::combatant_b}) {
            put32(record + kFlags, 0);
            for (uint32_t m = 65; m <= 68; m++) own(record, m, 0, 0, 7 + (m - 65));
        }
        put32(other_record(c.record) + kFlags, c.turned << 19);
        auto& faced = fake(sym::battle_core::combatant_is_faced_by_opponent).returns(c.faced);
        put8(kMenu3 + 3, 0);
        call(sym::battle_core::move_menu_fill_reaction, {c.record});
        ASSERT_EQ(faced.count(), 1u);
        EXPECT_EQ(faced.call().a[0], c.record);
        EXPECT_EQ(get8(c.record + kActionState), c.state);
        EXPECT_EQ(entries(kMenu3), (Entries{{1, c.move}}));
    }
}

TEST_F(MoveMenusTest, ReactionMovesAreUnusableAgainstFighterKinds244To246) {
    fake(sym::battle_core::combatant_is_faced_by_opponent).returns(0);
    own(sym::combatant_a, 76, 0, 0, 10);
    own(sym::combatant_a, 77, 0, 0, 10);  // beyond the reaction range
    own(sym::combatant_b, 70, 0, 0, 10);
    struct Case {
        uint32_t record, fighter;
    };
    for (const Case& c : {Case{sym::combatant_a, kFighterB}, Case{sym::combatant_b, kFighterA}}) {
        const uint32_t move = c.record == sym::combatant_a ? 76 : 70;
        for (uint16_t kind : {243, 244, 245, 246, 247}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind);
            put16(kFighterA + 0x36, 0);
            put16(kFighterB + 0x36, 0);
            put16(c.fighter + 0x36, kind);  // the opposing fighter's kind counts
            call(sym::battle_core::move_menu_fill_reaction, {c.record});
            const uint32_t usable = kind >= 244 && kind <= 246 ? 0 : 1;
            EXPECT_EQ(entries(kMenu3), (Entries{{usable, move}}));
        }
    }
}

TEST_F(MoveMenusTest, BuildChoosesTheMenusByTheFlagWordsAndTheOpponentsTurn) {
    namespace s = sym::battle_core;
    struct Case {
        uint32_t record, flags2, other_flags;
        std::vector<uint32_t> fills;
    };
    const Case cases[] = {
        {sym::combatant_a, 0, 0, {s::move_menu_fill_1, s::move_menu_fill_2}},
        {sym::combatant_a, 0, 0xFFE7FFFF, {s::move_menu_fill_1, s::move_menu_fill_2}},  // bits 19-20 clear
        {sym::combatant_b, 0x7FFFFFFF, 0x00080000, {s::move_menu_fill_close, s::move_menu_fill_reaction}},
        {sym::combatant_a, 0, 0x00100000, {s::move_menu_fill_close, s::move_menu_fill_reaction}},
        {sym::combatant_b, 0x80000000, 0x00180000, {s::move_menu_fill_3a}},
        {sym::combatant_a, 0x90000000, 0, {s::move_menu_fill_3b}},
    };
    const uint32_t fills[] = {s::move_menu_fill_1,  s::move_menu_fill_2,     s::move_menu_fill_3a,
                              s::move_menu_fill_3b, s::move_menu_fill_close, s::move_menu_fill_reaction};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "flags2 " << c.flags2 << " other " << c.other_flags);
        for (uint32_t f : fills) fake(f);
        put32(c.record + kFlags2, c.flags2);
        put32(other_record(c.record) + kFlags, c.other_flags);
        const size_t first = call_log().size();
        call(s::move_menus_build, {c.record});
        EXPECT_EQ(std::vector<uint32_t>(call_log().begin() + static_cast<long>(first), call_log().end()), c.fills);
    }
}

TEST_F(MoveMenusTest, ReactionStateIsTwelveForMoves20To29) {
    const std::pair<uint8_t, uint8_t> cases[] = {{0, 11}, {19, 11}, {20, 12}, {29, 12}, {30, 11}, {255, 11}};
    for (const auto& [move, state] : cases) {
        put8(sym::combatant_b + kMoveIndex, move);
        call(sym::battle_core::combatant_set_reaction_state, {sym::combatant_b});
        EXPECT_EQ(get8(sym::combatant_b + kActionState), state) << int{move};
    }
}

}  // namespace
