// The action training counters set from the levels and the item counts
// copied between a record and the player's item rows.
#include <gtest/gtest.h>

#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using namespace game::combatant;

class RecordValuesTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }
};

TEST_F(RecordValuesTest, TrainingCountersStartAtTheThresholdOfEachLevelExceptLevelOne) {
    const uint32_t r = sym::combatant_b;
    const uint16_t levels[kSetEntries] = {1, 2, 7, 100, 3, 1};  // 100: the highest level, the last entry
    for (uint32_t i = 0; i < kSetEntries; i++) {
        put16(r + kFirstLevels + 2 * i, levels[i]);
        for (uint32_t level = 0; level < 99; level++)  // 99 entries a table
            put16(sym::battle_core::attribute_threshold_tables + 0xC6 * i + 2 * level,
                  static_cast<uint16_t>(1000 * i + level + 1));
    }
    put16(r + kSecondValues, 0xBEEF);
    call(sym::battle_core::combatant_init_training_counters, {r});
    const uint16_t expected[kSetEntries] = {0, 1001, 2006, 3099, 4002, 0};
    for (uint32_t i = 0; i < kSetEntries; i++) EXPECT_EQ(get16(r + kFirstValues + 2 * i), expected[i]) << i;
    EXPECT_EQ(get16(r + kSecondValues), 0xBEEF);
}

TEST_F(RecordValuesTest, ItemCountsCopyBothWaysThroughTheCountBytes) {
    const uint32_t r = sym::combatant_a;
    auto count_byte = [](uint32_t j) {
        return sym::player_attributes + kAttrItemRows + kAttrItemRowSize * j + kAttrItemCount;
    };
    for (uint32_t j = 0; j < kItemCountEntries; j++) {
        put8(count_byte(j), static_cast<uint8_t>(j + 1));
        put8(count_byte(j) - 1, 0xAA);  // the rest of the row is untouched
    }
    put8(r + kItemCounts + kItemCountEntries, 0x77);
    call(sym::battle_core::battle_items_sync, {r, 1});
    // The direction is left in the caller's argument slot: sp + 4 of the
    // callee, whose sp lies 16 bytes (the home area) below the caller's.
    EXPECT_EQ(get32(static_cast<uint32_t>(ctx()->r29) - 16 + 4), 1u);
    for (uint32_t j = 0; j < kItemCountEntries; j++) EXPECT_EQ(get8(r + kItemCounts + j), j + 1) << j;
    EXPECT_EQ(get8(r + kItemCounts + kItemCountEntries), 0x77);

    put8(r + kItemCounts + 0, 0x85);  // the top bit is not a count
    put8(r + kItemCounts + 44, 0x09);
    call(sym::battle_core::battle_items_sync, {r, 0});
    EXPECT_EQ(get8(count_byte(0)), 0x05);
    EXPECT_EQ(get8(count_byte(44)), 0x09);
    EXPECT_EQ(get8(count_byte(3)), 4);
    EXPECT_EQ(get8(count_byte(44) - 1), 0xAA);
}

}  // namespace
