// Attribute training: the game modes without training, the action and
// defence increments and the attributes they go to, the counters' limit, the
// level-ups within the difficulty's cap with their tallies, and the level of
// a composed value.
#include <gtest/gtest.h>

#include <vector>

#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using namespace game::combatant;

constexpr uint32_t kA = sym::combatant_a, kB = sym::combatant_b;
constexpr uint32_t kTally = sym::battle::battle_hit_scratch;
constexpr uint32_t kThresholds = sym::battle_core::attribute_threshold_tables;
constexpr uint32_t kTableSize = 198;
constexpr uint32_t kMoveRowSize = 28;

class AttributeTrainingTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        cap_ = &fake(sym::battle_core::stat_cap_for_difficulty).returns(99);
        for (uint32_t r : {kA, kB}) {
            for (uint32_t k = 0; k < 6; k++) {
                put16(r + kActionLevels + 2 * k, 1);
                put16(r + kDefenceLevels + 2 * k, 1);
            }
            put16(r + kMoveGaugeAtStart, 100);
            use_move(r, 5);
        }
        // Every level needs 1000 points more than the one before.
        for (uint32_t t = 0; t < 12; t++)
            for (uint32_t e = 0; e < 99; e++) put16(kThresholds + kTableSize * t + 2 * e, 1000 * (e + 1));
    }
    void use_move(uint32_t r, uint32_t move, uint8_t action_mask = 0, uint8_t defence_mask = 0) {
        const uint32_t row = sym::battle_move_table + kMoveRowSize * move;
        put8(r + kMoveIndex, static_cast<uint8_t>(move));
        put32(r + kMoveRow, row);
        put8(row + 0x0B, action_mask);
        put8(row + 0x0C, defence_mask);
    }
    std::vector<uint16_t> counters(uint32_t at) {
        std::vector<uint16_t> out;
        for (uint32_t k = 0; k < 6; k++) out.push_back(get16(at + 2 * k));
        return out;
    }
    uint32_t train_action(uint32_t r) { return call(sym::battle_core::func_8037797C_133264C, {r}); }
    uint32_t train_defence() { return call(sym::battle_core::func_80378020_1332CF0); }
    testkit::Fake* cap_ = nullptr;
};

using Counters = std::vector<uint16_t>;

TEST_F(AttributeTrainingTest, GameModesTenElevenAndFifteenTrainNoActionsAndTenElevenNoDefence) {
    struct Case {
        uint16_t mode;
        bool action, defence;
    };
    const Case cases[] = {{0, true, true},    {5, true, true},   {10, false, false},
                          {11, false, false}, {15, false, true}, {16, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        put16(kGameMode, c.mode);
        use_move(kA, 5, 0x01);
        put16(kA + kActionTraining, 999);
        EXPECT_EQ(train_action(kA), c.action ? 1u : 0u);
        EXPECT_EQ(get16(kA + kActionLevels), c.action ? 2 : 1);
        put16(kA + kActionLevels, 1);

        put8(sym::battle_acting_side, 1);  // side B acts, side A defends
        put8(kA + kActionState, 14);
        put8(kB + kActionState, 2);
        use_move(kB, 5, 0, 0x02);
        put16(kA + kDefenceLevels + 2, 1);
        put16(kA + kDefenceTraining + 2, 999);
        EXPECT_EQ(train_defence(), c.defence ? 2u : 0u);
        EXPECT_EQ(get16(kA + kDefenceTraining + 2), c.defence ? 1000 : 999);
    }
}

TEST_F(AttributeTrainingTest, ActionIncrementByOutcomeAndSideSkippingTheMaskedAttributes) {
    struct Case {
        uint32_t record;
        uint8_t other_outcome, other_hit_level;
        uint16_t expected;
    };
    const Case cases[] = {
        {kA, 0, 0, 2}, {kA, 1, 0, 1}, {kA, 0, 1, 1}, {kA, 0, 2, 2}, {kB, 0, 0, 4}, {kB, 3, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "record " << c.record << " outcome " << int{c.other_outcome} << " hit level "
                                        << int{c.other_hit_level});
        for (uint32_t k = 0; k < 6; k++) put16(c.record + kActionTraining + 2 * k, 10);
        const uint32_t o = other_record(c.record);
        put8(o + kExchangeMark, c.other_outcome);
        put8(o + kHitLevel, c.other_hit_level);
        use_move(c.record, 5, 0x2B);  // attributes 0, 1, 3 and 5
        put8(c.record + kTrainingSkipMask, 0x22);
        EXPECT_EQ(train_action(c.record), 0u);
        const uint16_t e = static_cast<uint16_t>(10 + c.expected);
        EXPECT_EQ(counters(c.record + kActionTraining), (Counters{e, 10, 10, e, 10, 10}));
    }
}

TEST_F(AttributeTrainingTest, ALowGaugeAtTheMovesStartTrainsOnlyInActionStateTen) {
    use_move(kA, 5, 0x01);
    put16(kA + kMoveGaugeAtStart, 79);
    put16(kA + kActionTraining, 999);
    put8(kA + kActionState, 2);
    EXPECT_EQ(train_action(kA), 0u);
    EXPECT_EQ(get16(kA + kActionTraining), 999);
    put8(kA + kActionState, 10);
    EXPECT_EQ(train_action(kA), 1u);
    EXPECT_EQ(get16(kA + kActionTraining), 1001);
    put8(kA + kActionState, 2);
    put16(kA + kMoveGaugeAtStart, 80);
    train_action(kA);
    EXPECT_EQ(get16(kA + kActionTraining), 1003);
}

TEST_F(AttributeTrainingTest, StanceMovesShiftTheirMaskAndMove83PicksOneAttribute) {
    struct Case {
        uint32_t move, stance;
        uint8_t row_mask;
        Counters expected;
    };
    const Case cases[] = {
        {62, 2, 0x05, {2, 0, 2, 0, 0, 0}}, {63, 3, 0x05, {0, 2, 0, 2, 0, 0}}, {82, 3, 0x20, {0, 0, 0, 0, 0, 0}},
        {84, 2, 0x10, {0, 0, 0, 0, 2, 0}}, {85, 3, 0x10, {0, 0, 0, 0, 0, 2}}, {83, 2, 0x01, {0, 0, 0, 0, 0, 2}},
        {83, 3, 0x01, {0, 0, 0, 0, 2, 0}}, {61, 3, 0x05, {2, 0, 2, 0, 0, 0}},  // any other move: the row's mask
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move << " stance " << c.stance);
        for (uint32_t k = 0; k < 6; k++) put16(kA + kActionTraining + 2 * k, 0);
        put32(kA + kFlags, c.stance << 21);
        use_move(kA, c.move, c.row_mask);
        train_action(kA);
        EXPECT_EQ(counters(kA + kActionTraining), c.expected);
    }
}

TEST_F(AttributeTrainingTest, CountersStopGrowingFrom65533AndNeverWrap) {
    use_move(kB, 5, 0x07);
    put16(kB + kActionLevels + 0, 100);  // no level-ups in the way
    put16(kB + kActionLevels + 2, 100);
    put16(kB + kActionLevels + 4, 100);
    put16(kB + kActionTraining + 0, 65533);
    put16(kB + kActionTraining + 2, 65532);  // side B's increment of 4 stops at the top
    put16(kB + kActionTraining + 4, 65531);
    train_action(kB);
    EXPECT_EQ(counters(kB + kActionTraining), (Counters{65533, 65535, 65535, 0, 0, 0}));

    put8(sym::battle_acting_side, 0);  // side A acts, side B defends
    put8(kB + kActionState, 14);
    put8(kA + kActionState, 3);
    use_move(kA, 5, 0, 0x03);
    for (uint32_t k = 0; k < 6; k++) put16(kB + kDefenceLevels + 2 * k, 100);
    put16(kB + kDefenceTraining + 0, 65533);
    put16(kB + kDefenceTraining + 2, 65532);
    train_defence();
    EXPECT_EQ(counters(kB + kDefenceTraining), (Counters{65533, 65533, 0, 0, 0, 0}));
}

TEST_F(AttributeTrainingTest, ActionLevelsRiseWithinTheCapAndOnlySideAIsTallied) {
    use_move(kA, 5, 0x0F);
    put8(kA + kTrainingSkipMask, 0x05);  // attribute 0 still rises, attribute 2 does not
    const uint16_t start[6] = {1000, 1998, 2000, 1999, 5000, 0};
    const uint16_t levels[6] = {1, 1, 2, 2, 5, 1};
    for (uint32_t k = 0; k < 6; k++) {
        put16(kA + kActionTraining + 2 * k, start[k]);
        put16(kA + kActionLevels + 2 * k, levels[k]);
    }
    put8(kTally + 0x21, 255);  // the total wraps
    EXPECT_EQ(train_action(kA), 0x1Bu);
    EXPECT_EQ(counters(kA + kActionTraining), (Counters{1000, 2000, 2000, 2001, 5000, 0}));
    EXPECT_EQ(counters(kA + kActionLevels), (Counters{2, 2, 2, 3, 6, 1}));
    EXPECT_EQ(get_bytes(kTally + 0x14, 6), (std::vector<uint8_t>{1, 1, 0, 1, 1, 0}));
    EXPECT_EQ(get8(kTally + 0x21), 3);
    EXPECT_EQ(cap_->count(), 4u);  // read once for each attribute that reached its threshold

    // Side B: no tally.
    put16(kB + kActionTraining, 996);
    use_move(kB, 5, 0x01);
    const auto before = snapshot({{kTally, kTally + 0x28}});
    EXPECT_EQ(train_action(kB), 1u);
    expect_only_changed(before, {});
    EXPECT_EQ(get16(kB + kActionLevels), 2);
}

TEST_F(AttributeTrainingTest, ALevelAboveTheCapGainsPointsButNoLevel) {
    struct Case {
        uint32_t cap;
        uint16_t level;
        bool rises;
    };
    const Case cases[] = {{79, 79, true}, {79, 80, false}, {89, 90, false}, {99, 99, true}, {99, 100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cap " << c.cap << " level " << c.level);
        cap_ = &fake(sym::battle_core::stat_cap_for_difficulty).returns(c.cap);
        use_move(kA, 5, 0x02);
        put16(kA + kActionLevels + 2, c.level);
        put16(kThresholds + kTableSize * 1 + 2 * (c.level - 1), 500);
        put16(kA + kActionTraining + 2, 60000);
        EXPECT_EQ(train_action(kA), c.rises ? 2u : 0u);
        EXPECT_EQ(get16(kA + kActionTraining + 2), 60002);
        EXPECT_EQ(get16(kA + kActionLevels + 2), c.rises ? c.level + 1 : c.level);

        put8(sym::battle_acting_side, 0);
        put8(kB + kActionState, 15);
        put8(kA + kActionState, 4);
        use_move(kA, 5, 0, 0x20);
        put16(kB + kDefenceLevels + 10, c.level);
        put16(kThresholds + kTableSize * 11 + 2 * (c.level - 1), 500);
        put16(kB + kDefenceTraining + 10, 60000);
        EXPECT_EQ(train_defence(), c.rises ? 0x20u : 0u);
        EXPECT_EQ(get16(kB + kDefenceLevels + 10), c.rises ? c.level + 1 : c.level);
    }
}

TEST_F(AttributeTrainingTest, DefenceReductionByTheDefendersActionState) {
    struct Case {
        uint8_t state, hit_mark, outcome;
        uint16_t gained;  // 0: no training at all
    };
    const Case cases[] = {
        {13, 0, 0, 1}, {13, 0, 1, 2}, {14, 0, 0, 1}, {15, 1, 1, 1}, {17, 0, 0, 1}, {16, 1, 0, 1},
        {16, 0, 0, 2}, {18, 0, 0, 1}, {18, 1, 0, 2}, {12, 0, 0, 0}, {19, 0, 0, 0}, {0, 0, 0, 0},
    };
    put8(sym::battle_acting_side, 1);
    put8(kB + kActionState, 3);
    use_move(kB, 5, 0, 0x01);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << int{c.state} << " marks " << int{c.hit_mark} << "/"
                                        << int{c.outcome});
        put16(kA + kDefenceTraining, 100);
        put8(kA + kActionState, c.state);
        put8(kA + kHitMark, c.hit_mark);
        put8(kA + kExchangeMark, c.outcome);
        EXPECT_EQ(train_defence(), 0u);
        EXPECT_EQ(get16(kA + kDefenceTraining), 100 + c.gained);
    }
}

TEST_F(AttributeTrainingTest, HitCodesOfStrikesSetOneIncrementPerAttribute) {
    struct Case {
        uint8_t acting_state;
        std::vector<uint8_t> codes;
        Counters expected;
    };
    const Case cases[] = {
        {0, {0, 3, 5}, {0, 2, 0, 0, 0, 0}},  // one class, one increment
        {1, {6, 7, 10, 13, 16}, {2, 0, 2, 2, 2, 2}},
        {10, {9, 12, 15, 255}, {0, 0, 2, 2, 2, 2}},
        {0, {}, {0, 0, 0, 0, 0, 0}},
        {2, {6, 7}, {0, 0, 0, 2, 0, 2}},  // other states go by the move's defence mask 0x28
    };
    put8(sym::battle_acting_side, 0);  // side A acts
    put8(kB + kActionState, 14);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "acting state " << int{c.acting_state} << " codes " << c.codes.size());
        for (uint32_t k = 0; k < 6; k++) put16(kB + kDefenceTraining + 2 * k, 0);
        put8(kA + kActionState, c.acting_state);
        use_move(kA, 5, 0, 0x28);
        for (uint32_t i = 0; i < 8; i++) put8(kA + kHitCodes + i, 6);  // past the count: not read
        for (uint32_t i = 0; i < c.codes.size(); i++) put8(kA + kHitCodes + i, c.codes[i]);
        put8(kA + kHitCodeCount, static_cast<uint8_t>(c.codes.size()));
        put8(kB + kActionState, 16);  // not reduced: 2 a point
        put8(kB + kHitMark, 0);
        train_defence();
        EXPECT_EQ(counters(kB + kDefenceTraining), c.expected);
    }
}

TEST_F(AttributeTrainingTest, DefenceLevelUpsAreTalliedForEitherSide) {
    for (uint32_t acting_side : {0u, 1u}) {
        SCOPED_TRACE(testing::Message() << "acting side " << acting_side);
        const uint32_t d = acting_side != 0 ? kA : kB;
        const uint32_t k_rec = other_record(d);
        put8(sym::battle_acting_side, static_cast<uint8_t>(acting_side));
        put8(d + kActionState, 16);
        put8(d + kHitMark, 0);
        put8(k_rec + kActionState, 3);
        use_move(k_rec, 5, 0, 0x11);
        put8(d + kTrainingSkipMask, 0xFF);  // plays no part in defence
        put16(d + kDefenceTraining + 0, 998);
        put16(d + kDefenceTraining + 8, 997);
        EXPECT_EQ(train_defence(), 0x01u);
        EXPECT_EQ(counters(d + kDefenceLevels), (Counters{2, 1, 1, 1, 1, 1}));
    }
    EXPECT_EQ(get_bytes(kTally + 0x1A, 6), (std::vector<uint8_t>{2, 0, 0, 0, 0, 0}));
    EXPECT_EQ(get8(kTally + 0x22), 2);
    EXPECT_EQ(get8(kTally + 0x21), 0);
}

class ComposedLevelTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        for (uint32_t i = 0; i < 99; i++) put16(sym::battle_core::composed_level_steps + 2 * i, 10);
    }
};

TEST_F(ComposedLevelTest, StepsFromAHundredUpToTheValueOrTheCap) {
    struct Case {
        uint16_t value;
        int32_t cap;
        uint32_t level, cap_reads;
    };
    const Case cases[] = {
        {100, 99, 0, 0}, {50, 99, 0, 0},  {101, 0, 0, 1},    {101, -1, 0, 1}, {101, 99, 1, 1},
        {110, 99, 1, 1}, {111, 99, 2, 2}, {200, 99, 10, 10}, {200, 3, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value << " cap " << c.cap);
        auto& cap = fake(sym::battle_core::stat_cap_for_difficulty).returns(static_cast<uint32_t>(c.cap));
        put16(sym::combatant_b + kSpeed, c.value);
        EXPECT_EQ(call(sym::battle_core::combatant_composed_level, {sym::combatant_b}), c.level);
        EXPECT_EQ(cap.count(), c.cap_reads);
    }
}

TEST_F(ComposedLevelTest, TheSumWrapsAtSixteenBits) {
    fake(sym::battle_core::stat_cap_for_difficulty).returns(99);
    put16(sym::battle_core::composed_level_steps, 0xFFF0);  // 100 + 0xFFF0 wraps to 84
    put16(sym::combatant_a + kSpeed, 120);
    EXPECT_EQ(call(sym::battle_core::combatant_composed_level, {sym::combatant_a}), 5u);
}

}  // namespace
