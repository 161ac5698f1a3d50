// The battle-end attribute reward and the level cap of the difficulty.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace rec = game::combatant;

constexpr uint32_t kRow = 0x80310000;  // combatant_b's stat row
constexpr uint32_t P = sym::player_attributes;
constexpr uint32_t A = sym::combatant_a;
constexpr uint32_t B = sym::combatant_b;

// One attribute's fields: player value, level, progress, opponent field,
// reward word, table index, result bit.
struct Attr {
    uint32_t value, level, progress, opponent, reward, table, bit;
};
constexpr Attr kHp{0x00, 0x04, 0x06, 0x00, 0x08, 4, 0x01};
constexpr Attr kStamina{0x08, 0x0A, 0x0C, 0x08, 0x0A, 5, 0x02};
constexpr Attr kOffence{0x40, 0x52, 0x4A, 0x58, 0x00, 0, 0x04};
constexpr Attr kDefence{0x42, 0x53, 0x4C, 0x5A, 0x02, 1, 0x08};
constexpr Attr kReflex{0x46, 0x55, 0x50, 0x5C, 0x06, 3, 0x10};
constexpr Attr kSpeed{0x44, 0x54, 0x4E, 0x52, 0x04, 2, 0x20};
constexpr Attr kAll[] = {kHp, kStamina, kOffence, kDefence, kReflex, kSpeed};

class StatRewardTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(B + rec::kStatRow, kRow);
        put8(rec::kDifficulty, 2);
        // No attribute levels up unless a test lowers its thresholds.
        for (const Attr& a : kAll) {
            std::vector<uint16_t> high(99, 0xFFFF);
            thresholds(a, high);
            put16(P + a.value, 100);
        }
    }
    void thresholds(const Attr& a, const std::vector<uint16_t>& t) {
        for (size_t i = 0; i < t.size(); i++) put16(table(a) + 2 * i, t[i]);
    }
    void increments(const Attr& a, const std::vector<uint16_t>& inc) {
        for (size_t i = 0; i < inc.size(); i++) put16(table(a) + 0xC6 + 2 * i, inc[i]);
    }
    static uint32_t table(const Attr& a) { return sym::battle_core::battle_level_gain_tables + 0x18C * a.table; }
    // Opponent value, reward and player value of one attribute.
    void strength(const Attr& a, uint16_t opponent, uint16_t reward, uint16_t player) {
        put16(B + a.opponent, opponent);
        put16(kRow + a.reward, reward);
        put16(P + a.value, player);
    }
    uint32_t reward() { return call(sym::battle_core::battle_stat_reward); }
};

TEST_F(StatRewardTest, CapOfEachDifficulty) {
    const std::pair<uint8_t, uint32_t> cases[] = {{0, 79}, {1, 89}, {2, 99}, {7, 99}};
    for (const auto& [difficulty, cap] : cases) {
        put8(rec::kDifficulty, difficulty);
        EXPECT_EQ(call(sym::battle_core::stat_cap_for_difficulty), cap) << int(difficulty);
    }
}

TEST_F(StatRewardTest, GainIsTheRoundedRatioAtLeastOne) {
    struct Case {
        uint16_t opponent, reward, player, progress, expected;
    };
    const Case cases[] = {
        {100, 10, 100, 0, 10},    // equal strength: the reward itself
        {95, 10, 100, 0, 10},     // 9.5 rounds up
        {4, 10, 100, 0, 1},       // 0.4 rounds to 0: the minimum
        {300, 7, 200, 5, 16},     // 10.5 rounds up, added to the progress
        {100, 10, 0, 0, 1},       // a player value of 0: no division, the minimum
        {65535, 65535, 1, 0, 1},  // low 16 bits 0: the minimum
        {65530, 65530, 65530, 3, 65533},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opponent);
        strength(kOffence, c.opponent, c.reward, c.player);
        put16(P + kOffence.progress, c.progress);
        EXPECT_EQ(reward(), 0u);
        EXPECT_EQ(get16(P + kOffence.progress), c.expected);
    }
}

TEST_F(StatRewardTest, ProgressSaturatesAndNegativeGainCountsAsMost) {
    put8(rec::kDifficulty, 0);
    for (const Attr& a : kAll) put8(P + a.level, 79);  // at the cap: no level-up
    strength(kOffence, 100, 20, 100);
    put16(P + kOffence.progress, 65530);
    put16(B + kHp.opponent, static_cast<uint16_t>(-100));  // s16 gauge maximum: -10 + 0.5
    put16(kRow + kHp.reward, 10);
    put16(P + kHp.progress, 7);
    EXPECT_EQ(reward(), 0u);
    EXPECT_EQ(get16(P + kOffence.progress), 65535);
    EXPECT_EQ(get16(P + kHp.progress), 65535);
    EXPECT_EQ(get8(P + kOffence.level), 79);
}

TEST_F(StatRewardTest, EveryAttributeIsReadFromItsOwnFields) {
    // Each attribute passes exactly its first threshold: gain = opponent
    // value x reward / 100, distinct per attribute.
    uint16_t n = 2;
    for (const Attr& a : kAll) {
        strength(a, 100 * n, 1, 100);
        thresholds(a, {n, 0xFFFF});
        increments(a, {static_cast<uint16_t>(10 * n)});
        n++;
    }
    EXPECT_EQ(reward(), 0x3Fu);
    n = 2;
    for (const Attr& a : kAll) {
        SCOPED_TRACE(a.bit);
        EXPECT_EQ(get16(P + a.progress), n);
        EXPECT_EQ(get8(P + a.level), 1);
        EXPECT_EQ(get16(P + a.value), 100 + 10 * n);
        n++;
    }
}

TEST_F(StatRewardTest, SeveralThresholdsAtOnceAndTheMaskOfTheRisenOnes) {
    strength(kSpeed, 35, 1, 1);
    thresholds(kSpeed, {10, 20, 30, 40});
    increments(kSpeed, {5, 6, 7, 8});
    strength(kReflex, 10, 1, 1);
    thresholds(kReflex, {10, 0xFFFF});
    increments(kReflex, {0});  // an increment of 0 adds 1
    EXPECT_EQ(reward(), 0x30u);
    EXPECT_EQ(get8(P + kSpeed.level), 3);
    EXPECT_EQ(get16(P + kSpeed.value), 1 + 5 + 6 + 7);
    EXPECT_EQ(get16(P + kSpeed.progress), 35);  // progress is never reduced
    EXPECT_EQ(get8(P + kReflex.level), 1);
    EXPECT_EQ(get16(P + kReflex.value), 2);
}

TEST_F(StatRewardTest, LevelsStopAtTheCapOfTheDifficulty) {
    const std::pair<uint8_t, uint8_t> cases[] = {{0, 79}, {1, 89}, {2, 99}};
    for (const auto& [difficulty, level] : cases) {
        SCOPED_TRACE(int(difficulty));
        put8(rec::kDifficulty, difficulty);
        put8(P + kDefence.level, 79);
        put16(P + kDefence.value, 100);
        thresholds(kDefence, std::vector<uint16_t>(99, 0));
        increments(kDefence, std::vector<uint16_t>(99, 2));
        EXPECT_EQ(reward(), difficulty == 0 ? 0u : 0x08u);
        EXPECT_EQ(get8(P + kDefence.level), level);
        EXPECT_EQ(get16(P + kDefence.value), 100 + 2 * (level - 79));
    }
}

TEST_F(StatRewardTest, HpRisesInTheBattleRecordAndStopsAt9999) {
    strength(kHp, 0, 0, 9990);
    put16(P + 0x02, 500);
    put16(A + rec::kHpMax, 9990);
    put16(A + rec::kHp, 600);
    thresholds(kHp, {0, 0xFFFF});
    increments(kHp, {25});
    EXPECT_EQ(reward(), 0x01u);
    EXPECT_EQ(get16(P + kHp.value), 9999);
    EXPECT_EQ(get16(P + 0x02), 509);
    EXPECT_EQ(get16(A + rec::kHpMax), 9999);
    EXPECT_EQ(get16(A + rec::kHp), 609);
    EXPECT_EQ(get8(P + kHp.level), 1);
}

TEST_F(StatRewardTest, ValuesAtOrPastTheCapStillGainLevels) {
    const uint16_t values[] = {9999, 10005};
    for (uint16_t v : values) {
        SCOPED_TRACE(v);
        put8(P + kHp.level, 0);
        strength(kHp, 0, 0, v);
        put16(P + 0x02, 500);
        put16(A + rec::kHpMax, 9990);
        thresholds(kHp, {0, 0xFFFF});
        increments(kHp, {25});
        EXPECT_EQ(reward(), 0x01u);
        EXPECT_EQ(get16(P + kHp.value), v);
        EXPECT_EQ(get16(P + 0x02), 500);
        EXPECT_EQ(get16(A + rec::kHpMax), 9990);
        EXPECT_EQ(get8(P + kHp.level), 1);
    }
}

TEST_F(StatRewardTest, StaminaIncrementFollowsItsThreshold) {
    // Threshold 0 adds 1 whatever the increment; otherwise the increment, even 0.
    struct Case {
        uint16_t threshold, increment, added;
    };
    const Case cases[] = {{0, 9, 1}, {1, 9, 9}, {1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threshold * 100 + c.increment);
        put8(P + kStamina.level, 0);
        put16(P + kStamina.progress, 0);
        strength(kStamina, 0, 0, 50);
        thresholds(kStamina, {c.threshold, 0xFFFF});
        increments(kStamina, {c.increment});
        EXPECT_EQ(reward(), 0x02u);
        EXPECT_EQ(get16(P + kStamina.value), 50 + c.added);
    }
}

}  // namespace
