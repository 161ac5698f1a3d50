// The body parts after a hit: the spread of the share over the struck parts,
// the reaction level and fall code, the wear of over-used parts and whether a
// part is intact.
#include <gtest/gtest.h>

#include <vector>

#include "hit_fixture.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using namespace game::combatant;
using namespace hit_test;

constexpr uint32_t kAttack = 0x82, kDefenceParts = 0x8E, kMask = 0x2F0, kMultiplier = 0x2F4, kPercent = 0x300;
constexpr uint32_t kOverUsed = 0x397;

class BodyPartsTest : public HitFixture {
protected:
    void SetUp() override {
        HitFixture::SetUp();
        for (uint32_t i = 0; i < 6; i++) {
            put16(B + kDefenceParts + 2 * i, 1000);
            put16(B + kEffectTriggers + 2 * i, 100);
        }
    }
    int16_t condition(uint32_t r, uint32_t i) const { return static_cast<int16_t>(get16(r + kEffectTriggers + 2 * i)); }
    std::vector<int16_t> conditions(uint32_t r) const {
        std::vector<int16_t> c;
        for (uint32_t i = 0; i < 6; i++) c.push_back(condition(r, i));
        return c;
    }
};

// ---- Spread ----------------------------------------------------------------

TEST_F(BodyPartsTest, ShareFallsOnStruckPartsInverseToTheirDefence) {
    struct Case {
        uint8_t mask;
        std::vector<uint16_t> defence;  // parts 0..5
        uint32_t share;
        std::vector<int16_t> after;
    };
    const std::vector<uint16_t> d = {10, 20, 1000, 1000, 1000, 5000};
    const Case cases[] = {
        {0x03, d, 30, {80, 90, 100, 100, 100, 100}},                   // weights 2 and 1: 20 and 10
        {0x04, d, 30, {100, 100, 70, 100, 100, 100}},                  // one part takes it all
        {0x00, d, 30, {100, 100, 100, 100, 100, 100}},                 // nothing struck
        {0x1C, d, 10, {100, 100, 97, 97, 97, 100}},                    // 10 / 3 each, truncated
        {0x03, {0, 2, 0, 0, 0, 0}, 30, {80, 90, 100, 100, 100, 100}},  // 0 counts as 1
        {0x01, d, 0x10000 + 250, {-150, 100, 100, 100, 100, 100}},     // 16 bits of the share
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << int(c.mask) << " share " << c.share);
        for (uint32_t i = 0; i < 6; i++) {
            put16(B + kDefenceParts + 2 * i, c.defence[i]);
            put16(B + kEffectTriggers + 2 * i, 100);
        }
        put8(B + kMask, c.mask);
        const testkit::Snapshot before = snapshot();
        call(sym::battle::combatant_spread_part_damage, {B, c.share});
        EXPECT_EQ(conditions(B), c.after);
        expect_only_changed(before, {{B + kEffectTriggers, B + kEffectTriggers + 12}});
    }
}

// ---- Reaction --------------------------------------------------------------

TEST_F(BodyPartsTest, ReactionLevelByShareOfTheGaugeMaximum) {
    putd(sym::battle::heavy_hit_factor, 0.1);
    put16(B + kHpMax, 200);
    put16(B + kHp, 1000);
    struct Case {
        uint32_t amount;
        float m;
        uint16_t power;
        uint8_t level;
    };
    const Case cases[] = {
        {29, 0.9f, 100, 1},  {30, 0.9f, 100, 2},  // 15 % is level 2
        {49, 0.9f, 100, 2},  {50, 0.9f, 100, 3},  // a quarter is level 3
        {69, 0.9f, 100, 3},  {70, 0.9f, 100, 4},  // from 35 %
        {21, 1.0f, 100, 3},                       // heavy: full power above a tenth
        {20, 1.0f, 100, 1},  {21, 1.0f, 99, 1},
        {21, 1.01f, 100, 1}, {70, 1.0f, 100, 3},  // a heavy hit is level 3 even when larger
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " " << c.m << " " << c.power);
        putf(A + kMultiplier, c.m);
        put16(A + kPercent, c.power);
        call(sym::battle::combatant_hit_reaction, {c.amount, B});
        EXPECT_EQ(get8(B + kKnockOutMark), c.level);
    }
}

TEST_F(BodyPartsTest, HitThatEmptiesTheGaugeSetsTheFallCode) {
    put16(A + kHpMax, 1000);
    struct Case {
        int16_t hp;
        uint32_t amount;
        uint8_t flags, after;
    };
    const Case cases[] = {
        {31, 30, 0xFF, 0xFF},       // leaves exactly 1
        {31, 31, 0xFF, 0xBF},       // leaves 0: bits 29..30 become 01
        {31, 0x10000, 0x40, 0x40},  // only the low 16 bits of the amount count
        {-5, 0, 0x00, 0x20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hp << " " << c.amount);
        put16(A + kHp, static_cast<uint16_t>(c.hp));
        put8(A + kFlags, c.flags);
        call(sym::battle::combatant_hit_reaction, {c.amount, A});
        EXPECT_EQ(get8(A + kFlags), c.after);
    }
}

// ---- Wear ------------------------------------------------------------------

TEST_F(BodyPartsTest, OverUsedPartsWearWhenTheMoveUsesThem) {
    struct Case {
        std::vector<uint16_t> parts;  // P1..P5
        uint8_t move_parts;
        uint32_t amount;
        uint8_t over;
        std::vector<int16_t> after;  // C1..C5
    };
    const Case cases[] = {
        // average 14, limit 19: part 5 loses 30 x 70 / (70 x 1).
        {{10, 10, 10, 10, 30}, 0x20, 70, 0x20, {100, 100, 100, 100, 70}},
        {{10, 10, 10, 10, 30}, 0x1E, 70, 0x20, {100, 100, 100, 100, 100}},  // the move does not use it
        {{10, 10, 10, 10, 12}, 0x3E, 70, 0x00, {100, 100, 100, 100, 100}},  // none over
        // 40 + 40 over average 20 (limit 25): 40 x 100 / (100 x 2) each.
        {{40, 40, 10, 5, 5}, 0x02, 100, 0x06, {80, 80, 100, 100, 100}},
        // sum 1500: the average 300 kept in 8 bits is 44, so all are over: 300 x 100 / 7500.
        {{300, 300, 300, 300, 300}, 0x02, 100, 0x3E, {96, 96, 96, 96, 96}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.parts[0] << " " << c.parts[4] << " " << int(c.move_parts));
        put16(A + kAttack, 5000);  // part 0 never counts
        for (uint32_t n = 1; n < 6; n++) {
            put16(A + kAttack + 2 * n, c.parts[n - 1]);
            put16(A + kEffectTriggers + 2 * n, 100);
        }
        put16(A + kEffectTriggers, 100);
        use_move(A, 12);
        put8(move_row(12) + 0x0B, c.move_parts);
        put32(A + kMoveRow, 0);  // the row comes from the move index
        put8(A + kOverUsed, 0xFF);
        call(sym::battle::combatant_apply_damage, {A, c.amount});
        EXPECT_EQ(get8(A + kOverUsed), c.over);
        EXPECT_EQ(condition(A, 0), 100);
        for (uint32_t n = 1; n < 6; n++) EXPECT_EQ(condition(A, n), c.after[n - 1]) << n;
    }
}

// ---- Intact ----------------------------------------------------------------

TEST_F(BodyPartsTest, PartIsIntactWhileItsConditionIsNotNegative) {
    put16(A + kEffectTriggers + 6, 0);
    put16(A + kEffectTriggers + 8, 0xFFFF);
    EXPECT_EQ(call(sym::battle::combatant_part_intact, {A, 3}), 1u);
    EXPECT_EQ(call(sym::battle::combatant_part_intact, {A, 4}), 0u);
    EXPECT_EQ(call(sym::battle::combatant_part_intact, {A, 0x104}), 0u);  // the index's low byte
}

}  // namespace
