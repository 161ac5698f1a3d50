// The player's attributes by index and the overall level kept as the rounded
// mean of the six levels.
#include <gtest/gtest.h>

#include "sym/battle_core.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kAttributes = sym::player_attributes;
constexpr uint32_t kOverallLevel = kAttributes + 0x48;
// The level bytes in attribute order: HP, stamina, offence, defence, reflex, speed.
constexpr uint32_t kLevelAt[6] = {0x04, 0x0A, 0x52, 0x53, 0x55, 0x54};

class PlayerAttributesTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }
    void levels(const uint8_t (&bytes)[6]) {
        for (uint32_t k = 0; k < 6; k++) put8(kAttributes + kLevelAt[k], bytes[k]);
    }
};

TEST_F(PlayerAttributesTest, LevelAndValueByIndexWithHighIndicesReadingTheFirst) {
    const uint32_t value_at[6] = {0x00, 0x08, 0x40, 0x42, 0x46, 0x44};
    for (uint32_t k = 0; k < 6; k++) {
        put8(kAttributes + kLevelAt[k], static_cast<uint8_t>(10 + k));
        put16(kAttributes + value_at[k], static_cast<uint16_t>(1000 + k));
    }
    put16(kAttributes + 0x48, 0x7777);  // neighbours of the spread-out fields are not read
    put8(kAttributes + 0x56, 0x77);
    struct Case {
        uint32_t index, attribute;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 0}, {255, 0}, {0x105, 5}, {0x106, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index);
        EXPECT_EQ(call(sym::battle_core::player_attribute_level, {c.index}), 11 + c.attribute);
        EXPECT_EQ(call(sym::battle_core::player_attribute_value, {c.index}), 1000 + c.attribute);
    }
    put8(kAttributes + kLevelAt[3], 99);
    EXPECT_EQ(call(sym::battle_core::player_attribute_level, {3}), 100u);
    put16(kAttributes + value_at[4], 0xFFFF);
    EXPECT_EQ(call(sym::battle_core::player_attribute_value, {4}), 0xFFFFu);
}

TEST_F(PlayerAttributesTest, OverallLevelIsTheRoundedMeanKeptAsAHighWaterMark) {
    struct Case {
        uint8_t levels[6];
        uint16_t stored, expected;
    };
    const Case cases[] = {
        {{9, 9, 9, 9, 9, 10}, 0, 10},      // mean 10.17
        {{10, 10, 10, 10, 10, 7}, 0, 11},  // 1-based sum 63: mean 10.5 rounds up
        {{10, 10, 10, 10, 10, 6}, 0, 10},  // sum 62: 10.33
        {{0, 0, 0, 0, 0, 0}, 0, 1},
        {{0, 0, 0, 0, 0, 0}, 5, 5},  // only ever rises
        {{98, 98, 98, 98, 98, 98}, 99, 99},
        {{98, 98, 98, 98, 98, 98}, 0xFFFF, 99},  // a negative stored level is raised
        {{0, 0, 0, 0, 0, 1}, 0x8000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << " last level " << int{c.levels[5]});
        levels(c.levels);
        put16(kOverallLevel, c.stored);
        put16(kOverallLevel + 2, 0xABCD);
        call(sym::battle_core::player_overall_level_update);
        EXPECT_EQ(get16(kOverallLevel), c.expected);
        EXPECT_EQ(get16(kOverallLevel + 2), 0xABCD);
    }
}

}  // namespace
