// Item counts: the field counts with their cap at 99, the battle counts of
// each side with bit 7 masked off, and item numbers outside the item range.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kNameRecord = 0x80280000;
constexpr uint32_t kNameText = 0x80281000;

uint32_t field_count(uint32_t item) { return sym::item_table + 8 * item + 4; }
uint32_t battle_count(uint32_t record, uint32_t item) { return record + 0x337 + item; }

class ItemCountsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        battle_ = &fake(sym::battle_flag_get).returns(0);
    }
    testkit::Fake* battle_ = nullptr;
};

TEST_F(ItemCountsTest, FieldCountsAddAndHoldAtNinetyNine) {
    struct Case {
        uint8_t before;
        uint32_t amount;
        uint8_t after;
        uint32_t result;
    };
    const Case cases[] = {
        {99, 1, 99, 1}, {97, 5, 99, 1}, {98, 1, 99, 0}, {3, 0xFF, 2, 0}, {3, 0x1FF, 2, 0}, {120, 0x7F, 99, 1},
    };
    for (const Case& c : cases) {
        put8(field_count(7), c.before);
        put8(field_count(8), 55);
        EXPECT_EQ(call(sym::item_add_count, {7, c.amount, 0}), c.result) << int(c.before) << " + " << c.amount;
        EXPECT_EQ(get8(field_count(7)), c.after) << int(c.before) << " + " << c.amount;
        EXPECT_EQ(get8(field_count(8)), 55u);
        EXPECT_EQ(call(sym::item_get_count, {7, 1}), c.after) << "the side does not matter outside a battle";
    }
}

TEST_F(ItemCountsTest, BattleCountsBelongToTheSideAndKeepNoCap) {
    battle_->returns(1);
    put8(battle_count(sym::combatant_a, 12), 99);
    put8(battle_count(sym::combatant_b, 12), 0x83);
    put8(field_count(12), 40);

    EXPECT_EQ(call(sym::item_add_count, {12, 1, 0x100}), 0u) << "side 0x100 is side A";
    EXPECT_EQ(call(sym::item_get_count, {12, 0}), 100u);
    for (uint32_t side : {1u, 2u, 0xFFu}) EXPECT_EQ(call(sym::item_get_count, {12, side}), 3u) << side;
    EXPECT_EQ(call(sym::item_add_count, {12, 0xFF, 2}), 0u);
    EXPECT_EQ(get8(battle_count(sym::combatant_b, 12)), 0x82u) << "bit 7 is kept in the byte";
    EXPECT_EQ(call(sym::item_get_count, {12, 1}), 2u);
    EXPECT_EQ(get8(field_count(12)), 40u) << "the item table is untouched during a battle";

    battle_->returns(2);
    EXPECT_EQ(call(sym::item_get_count, {12, 0}), 40u) << "only a battle flag of 1 means a battle";
}

TEST_F(ItemCountsTest, NumbersOutsideTheItemRangeReadZeroAndChangeNothing) {
    for (uint32_t battle : {0u, 1u}) {
        battle_->returns(battle);
        for (uint32_t item : {0u, 46u, 200u, 0x100u}) {
            for (uint32_t i = 0; i < 0x40; i++) {
                put8(sym::combatant_a + 0x337 + i, 9);
                put8(sym::combatant_b + 0x337 + i, 9);
            }
            const uint32_t row = sym::item_table + 8 * (item & 0xFF);
            put32(row, kNameRecord);
            put8(row + 4, 9);
            const testkit::Snapshot before = snapshot();
            EXPECT_EQ(call(sym::item_get_count, {item, 0}), 0u) << item;
            EXPECT_EQ(call(sym::item_add_count, {item, 5, 0}), 0u) << item;
            EXPECT_EQ(call(sym::item_get_name, {item}), 0u) << item;
            expect_only_changed(before, {});
        }
    }
}

TEST_F(ItemCountsTest, NameComesFromTheDefinitionInAndOutOfBattle) {
    put32(sym::item_table + 8 * 45, kNameRecord);
    put32(kNameRecord, kNameText);
    for (uint32_t battle : {0u, 1u}) {
        battle_->returns(battle);
        EXPECT_EQ(call(sym::item_get_name, {0x12D}), kNameText);
    }
}

}  // namespace
