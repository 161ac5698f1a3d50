// The versus level offsets: the stat gains of the attribute levels moved by a
// side's offset (capped by the difficulty, floored at level 0), the record's
// HP, offence, defence, reflex and speed moved by them, the level sets moved
// by half the offset when the sides' overall levels differ; and the menu code
// maps of the battle overlay.
#include <gtest/gtest.h>

#include <vector>

#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_addon.h"
#include "sym/battle_core.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using namespace game::combatant;

constexpr uint32_t A = sym::combatant_a;
constexpr uint32_t B = sym::combatant_b;
constexpr uint32_t kBlockA = sym::player_attributes;
constexpr uint32_t kBlockB = sym::player_attributes + 0x9E;
constexpr uint32_t kOffsets = sym::battle_series_block + 0x0E;

// Entry i of gain table t holds 100 t + i, so every sum names its entries.
uint16_t entry(uint32_t t, uint32_t i) { return static_cast<uint16_t>(100 * t + i); }

class LevelOffsetsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        cap_ = &fake(sym::battle_core::stat_cap_for_difficulty).returns(99);
        reset_ = &fake(sym::battle::combatant_reset_status_effects);
        for (uint32_t t = 0; t < 12; ++t)
            for (uint32_t i = 0; i < 99; ++i)
                put16(sym::battle_core::battle_level_gain_tables + 198 * t + 2 * i, entry(t, i));
    }
    int16_t gain(uint32_t attr, uint32_t side, int32_t d) {
        return static_cast<int16_t>(
            call(sym::battle_addon::func_80244174_110DED4, {attr, side, static_cast<uint32_t>(d) & 0xFF}));
    }
    void fill_record(uint32_t r) {
        put16(r + kHpMax, 500);
        put16(r + kHp, 300);  // below the maximum
        put16(r + kOffence, 40);
        put16(r + kDefence, 50);
        put16(r + kSpeed, 60);
        put16(r + kReflex, 70);
        put16(r + kBaseOffence, 1);
        put16(r + kBaseDefence, 2);
        for (uint32_t i = 0; i < kSetEntries; ++i) {
            put16(r + kFirstLevels + 2 * i, static_cast<uint16_t>(10 + i));
            put16(r + kSecondLevels + 2 * i, static_cast<uint16_t>(20 + i));
        }
    }
    testkit::Fake* cap_ = nullptr;
    testkit::Fake* reset_ = nullptr;
};

TEST_F(LevelOffsetsTest, GainsSumTheTableEntriesFromTheAttributesLevel) {
    struct Case {
        uint32_t attr, side;
        uint8_t level;
        int32_t d;
        uint32_t cap;
        int32_t expected;
    };
    // Attribute -> level byte, gain table: 0 +0x04 t9, 1 +0x0A t11, 2 +0x52 t1,
    // 3 +0x53 t3, 4 +0x55 t7, 5 +0x54 t5.
    const uint32_t level_byte[6] = {0x04, 0x0A, 0x52, 0x53, 0x55, 0x54};
    const Case cases[] = {
        {0, 0, 10, 2, 99, entry(9, 10) + entry(9, 11)},
        {1, 1, 5, 1, 99, entry(11, 5)},
        {2, 0, 30, 3, 99, entry(1, 30) + entry(1, 31) + entry(1, 32)},
        {4, 1, 7, 1, 99, entry(7, 7)},
        {5, 0, 7, -1, 99, -entry(5, 6)},
        {3, 0, 78, 3, 79, entry(3, 78)},                  // only the level below the cap adds
        {3, 1, 89, 2, 89, 0},                             // at the cap nothing adds
        {2, 1, 2, -5, 99, -(entry(1, 1) + entry(1, 0))},  // nothing below level 0
        {0, 0, 0, -3, 99, 0},
        {2, 0, 50, 0, 99, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "attr " << c.attr << " side " << c.side << " d " << c.d);
        const uint32_t block = c.side != 0 ? kBlockB : kBlockA;
        const uint32_t other = c.side != 0 ? kBlockA : kBlockB;
        put8(block + level_byte[c.attr], c.level);
        put8(other + level_byte[c.attr], 60);  // the other side's level is not read
        cap_->returns(c.cap);
        EXPECT_EQ(gain(c.attr, c.side, c.d), c.expected);
    }
}

TEST_F(LevelOffsetsTest, TheCapIsReadAgainAtEveryStepUp) {
    put8(kBlockA + 0x52, 10);
    int calls = 0;
    cap_->does([&](uint8_t*, MipsContext* c) { c->r2 = ++calls == 1 ? 99 : 11; });
    EXPECT_EQ(gain(2, 0, 3), entry(1, 10));  // steps 2 and 3 meet the lower cap
    EXPECT_EQ(calls, 3);
}

TEST_F(LevelOffsetsTest, AnOffsetOfZeroLeavesTheRecordUnchanged) {
    fill_record(A);
    put16(kBlockA + 0x48, 3);
    put16(kBlockB + 0x48, 7);
    put8(kOffsets, 0);
    put8(kOffsets + 1, 5);  // side B's offset is not side A's
    const auto before = snapshot();
    args({A});
    run_at(sym::battle_addon::addon_battle_setup);
    expect_only_changed(before, {});
    EXPECT_EQ(reset_->count(), 0u);
    EXPECT_EQ(cap_->count(), 0u);
}

// Side A with +4 against a side of another overall level: HP and the four
// stats move by their gains, the maximum takes the new HP, the bases take the
// new offence and defence, both level sets move by 2; the triggers follow.
TEST_F(LevelOffsetsTest, APositiveOffsetRaisesTheStatsAndBothLevelSets) {
    fill_record(A);
    put8(kOffsets, 4);
    put16(kBlockA + 0x48, 0x0105);
    put16(kBlockB + 0x48, 0x0206);
    const uint8_t levels[6] = {10, 20, 30, 40, 50, 60};  // attributes 0..5
    const uint32_t level_byte[6] = {0x04, 0x0A, 0x52, 0x53, 0x55, 0x54};
    for (uint32_t a = 0; a < 6; ++a) put8(kBlockA + level_byte[a], levels[a]);
    auto sum4 = [](uint32_t t, uint32_t l) {
        return entry(t, l) + entry(t, l + 1) + entry(t, l + 2) + entry(t, l + 3);
    };
    args({A});
    run_at(sym::battle_addon::addon_battle_setup);
    EXPECT_EQ(get16(A + kHp), 300 + sum4(9, 10));
    EXPECT_EQ(get16(A + kHpMax), get16(A + kHp));
    EXPECT_EQ(get16(A + kOffence), 40 + sum4(1, 30));
    EXPECT_EQ(get16(A + kDefence), 50 + sum4(3, 40));
    EXPECT_EQ(get16(A + kReflex), 70 + sum4(7, 50));
    EXPECT_EQ(get16(A + kSpeed), 60 + sum4(5, 60));
    EXPECT_EQ(get16(A + kBaseOffence), get16(A + kOffence));
    EXPECT_EQ(get16(A + kBaseDefence), get16(A + kDefence));
    for (uint32_t i = 0; i < kSetEntries; ++i) {
        EXPECT_EQ(get16(A + kFirstLevels + 2 * i), 12 + i);
        EXPECT_EQ(get16(A + kSecondLevels + 2 * i), 22 + i);
    }
    ASSERT_EQ(reset_->count(), 1u);
    EXPECT_EQ(reset_->call().a[0], A);
}

// Side B takes its own offset and block; with equal overall levels (low
// bytes) the level sets stay, and the triggers are still recalculated.
TEST_F(LevelOffsetsTest, SideBWithEqualOverallLevelsKeepsItsLevelSets) {
    fill_record(B);
    put8(kOffsets, 9);
    put8(kOffsets + 1, 0xFE);  // -2
    put16(kBlockA + 0x48, 0x0307);
    put16(kBlockB + 0x48, 0x0407);
    put8(kBlockB + 0x52, 5);
    put8(kBlockA + 0x52, 50);
    args({B});
    run_at(sym::battle_addon::addon_battle_setup);
    EXPECT_EQ(get16(B + kOffence), static_cast<uint16_t>(40 - entry(1, 4) - entry(1, 3)));  // 16-bit wrap
    for (uint32_t i = 0; i < kSetEntries; ++i) EXPECT_EQ(get16(B + kFirstLevels + 2 * i), 10 + i);
    ASSERT_EQ(reset_->count(), 1u);
    EXPECT_EQ(reset_->call().a[0], B);
}

TEST_F(LevelOffsetsTest, LevelsThatReachZeroOrWrapBecomeOne) {
    struct Case {
        int8_t d;
        uint16_t level, expected;
    };
    const Case cases[] = {
        {-1, 0, 1},     {-1, 0x8000, 1}, {-1, 7, 7},  // h = 0 rewrites the levels as they are
        {2, 0x7FFF, 1}, {2, 0xFFFF, 1},  {2, 0x7FFE, 0x7FFF},
        {-4, 2, 1},     {-5, 1, 1},      {-7, 10, 7},  // h truncates toward zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "d " << int(c.d) << " level " << c.level);
        fill_record(A);
        put16(A + kSecondLevels + 6, c.level);
        put8(kOffsets, static_cast<uint8_t>(c.d));
        put16(kBlockA + 0x48, 1);
        put16(kBlockB + 0x48, 2);
        args({A});
        run_at(sym::battle_addon::addon_battle_setup);
        EXPECT_EQ(get16(A + kSecondLevels + 6), c.expected);
    }
}

TEST_F(LevelOffsetsTest, MenuPositionsMapToMoveSlots) {
    struct Case {
        uint32_t menu, position, row, column, expected;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},
        {0, 1, 0, 1, 3},
        {0, 0, 0, 2, 6},
        {0, 1, 0, 3, 5},
        {0, 0, 0, 9, 4},
        {0, 1, 1, 0, 9},
        {0, 0, 7, 1, 10},
        {0, 1, 2, 2, 7},
        {0, 0, 1, 3, 12},
        {1, 0, 0, 0, 26},
        {1, 1, 0, 1, 15},
        {1, 0, 0, 2, 32},
        {1, 1, 0, 3, 21},
        {1, 0, 1, 0, 28},
        {1, 1, 1, 1, 17},
        {1, 0, 1, 3, 22},
        {1, 0, 2, 0, 30},
        {1, 1, 9, 1, 19},
        {1, 0, 2, 2, 32},
        {1, 1, 5, 7, 25},
        {2, 1, 0, 0, 0},
        {0x1FF, 0, 0, 0, 0},
        {0x100, 0x101, 0x100, 0x101, 3},  // only low bytes count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.menu << " " << c.position << " " << c.row << " " << c.column);
        EXPECT_EQ(call(sym::battle_addon::addon_menu_position_to_move, {c.menu, c.position, c.row, c.column}),
                  c.expected);
    }
}

TEST_F(LevelOffsetsTest, MenuCodesMapToGridPositions) {
    std::vector<uint32_t> expected(256, 0);
    for (uint32_t c = 37; c <= 40; ++c) expected[c] = c - 37;
    for (uint32_t c = 41; c <= 44; ++c) expected[c] = c - 31;
    for (uint32_t c = 45; c <= 48; ++c) expected[c] = c - 25;
    for (uint32_t c = 49; c <= 52; ++c) expected[c] = c - 19;
    for (uint32_t c = 53; c <= 56; ++c) expected[c] = c - 13;
    for (uint32_t c = 57; c <= 60; ++c) expected[c] = c - 57;
    expected[61] = 10;
    for (uint32_t c = 62; c <= 64; ++c) expected[c] = c - 62;
    for (uint32_t c : {66, 70, 72, 76}) expected[c] = 1;
    for (uint32_t c : {67, 73}) expected[c] = 2;
    expected[74] = 3;
    expected[75] = 10;
    for (uint32_t c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(call(sym::battle_addon::func_8024402C_110DD8C, {c}), expected[c]);
    }
    EXPECT_EQ(call(sym::battle_addon::func_8024402C_110DD8C, {0x100 + 42}), 11u);  // the low byte
}

}  // namespace
