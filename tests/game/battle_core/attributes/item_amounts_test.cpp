// Item and technique amounts: the scaled amount, the hold strength, the timed
// statuses, the gauge-percentage amounts, the special technique and the wear
// of the player's susceptibility.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace rec = game::combatant;
using game::f32_bits;

constexpr uint32_t kGameMode = sym::game_state + 0x2C;
constexpr uint32_t kDifficulty = sym::game_state + 0x1D;
constexpr uint32_t kAmountsOff = sym::game_state + 0x1033;
constexpr uint32_t kProcess = 0x80301000;
constexpr uint32_t kChild = 0x80302000;
constexpr float kDifficulty1 = 1.25f;
constexpr double kGuard = 0.5;
constexpr double kOffenceFactor = 0.75;

class ItemAmountsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        putf(sym::battle_core::scaled_amount_factor_difficulty1, kDifficulty1);
        putd(sym::battle_core::technique_guard_factor, kGuard);
        putd(sym::battle_core::technique_offence_factor, kOffenceFactor);
    }
    uint32_t scaled(uint32_t record, uint32_t base, uint32_t percent, float m) {
        return call(sym::battle_core::battle_scaled_amount, {record, base, percent, f32_bits(m)});
    }
};

// ---- scaled amount ----

TEST_F(ItemAmountsTest, ScaledAmountByDifficultySideAndFactor) {
    struct Case {
        uint32_t record;
        uint8_t difficulty;
        uint16_t mode;
        uint8_t off;
        uint32_t base, percent;
        float m;
        uint32_t expected;
    } cases[] = {
        {sym::combatant_a, 2, 0, 0, 333, 50, 1.0f, 166},     // 166.5 truncated; the player has no factor
        {sym::combatant_a, 2, 0, 0x08, 333, 50, 1.0f, 166},  // bit 3 spares the player
        {sym::combatant_b, 0, 0, 0, 333, 50, 1.0f, 166},
        {sym::combatant_b, 1, 0, 0, 333, 50, 1.0f, 208},   // 16650 x 1.25 / 100 = 208.125
        {sym::combatant_b, 2, 0, 0, 333, 50, 1.0f, 249},   // 249.75
        {sym::combatant_b, 2, 10, 0, 333, 50, 1.0f, 166},  // mode 10: no difficulty factor
        {sym::combatant_b, 2, 11, 0, 333, 50, 1.0f, 249},
        {sym::combatant_b, 2, 0, 0x08, 333, 50, 1.0f, 0},         // side B's amounts off
        {sym::combatant_b, 2, 0, 0xF7, 333, 50, 1.0f, 249},       // other bits do not
        {sym::combatant_a, 0, 0, 0, 400, 0, 1.0f, 0},             // no susceptibility
        {sym::combatant_a, 0, 0, 0, 400, 75, 0.5f, 150},          // the guard factor last
        {sym::combatant_a, 0, 0, 0, 0x1FFFF, 100, 1.0f, 0xFFFF},  // the base is 16 bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        put8(kDifficulty, c.difficulty);
        put16(kGameMode, c.mode);
        put8(kAmountsOff, c.off);
        EXPECT_EQ(scaled(c.record, c.base, c.percent, c.m), c.expected);
    }
}

// ---- hold strength and timed statuses ----

TEST_F(ItemAmountsTest, HoldStrengthSetsHoldModeFourOnlyWhenNotZero) {
    const uint32_t r = sym::combatant_b;
    struct Case {
        uint32_t level, percent;
        float m;
        uint32_t strength;
        uint8_t flags_after;
    } cases[] = {
        {2, 50, 1.0f, 80, 0xE9},    // 80 x 2 x 50 / 100; mode field 0x1E -> 0x08
        {3, 45, 0.5f, 54, 0xE9},    // 108 x 0.5
        {1, 1, 1.0f, 0, 0xFF},      // 80 / 100 = 0: hold mode left alone
        {2, 50, 0.001f, 0, 0xFF},   // 0.08 truncates to 0
        {2, 255, 1.0f, 152, 0xE9},  // 408 taken to 8 bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strength);
        put32(r + rec::kFlags, 0xFF123456);
        put8(r + rec::kHoldStrength, 0xAA);
        call(sym::battle_core::combatant_inflict_ailment, {r, c.level, c.percent, f32_bits(c.m)});
        EXPECT_EQ(get8(r + rec::kHoldStrength), c.strength);
        EXPECT_EQ(get32(r + rec::kFlags), (uint32_t{c.flags_after} << 24) | 0x123456u);
    }
}

TEST_F(ItemAmountsTest, ClearingTheTimedStatuses) {
    const uint32_t r = sym::combatant_a;
    put16(r + rec::kTimedStatus1, 80);
    put16(r + rec::kTimedStatus2, 50);
    put8(r + rec::kItemEffectBits, 0xFF);
    call(sym::battle_core::combatant_clear_timed_status_2, {r});
    EXPECT_EQ(get8(r + rec::kItemEffectBits), 0xDFu);
    EXPECT_EQ(get16(r + rec::kTimedStatus2), 0u);
    EXPECT_EQ(get16(r + rec::kTimedStatus1), 80u);
    call(sym::battle_core::combatant_clear_timed_status_1, {r});
    EXPECT_EQ(get16(r + rec::kTimedStatus1), 0u);
    EXPECT_EQ(get8(r + rec::kItemEffectBits), 0xDFu);
}

TEST_F(ItemAmountsTest, GaugePercentAmountsAreAtLeastTheFloor) {
    const uint32_t r = sym::combatant_a;
    struct Case {
        uint32_t routine, field;
        int16_t maximum;
        uint32_t percent, floor, expected;
    } cases[] = {
        {sym::battle_core::gauge1_percent_amount, rec::kHpMax, 300, 25, 100, 100},
        {sym::battle_core::gauge1_percent_amount, rec::kHpMax, 1000, 25, 100, 250},
        {sym::battle_core::gauge1_percent_amount, rec::kHpMax, 401, 25, 100, 100},  // 100.25 is not below
        {sym::battle_core::gauge1_percent_amount, rec::kHpMax, 999, 75, 1000, 1000},
        {sym::battle_core::gauge2_percent_amount, rec::kStaminaMax, 333, 50, 100, 166},
        {sym::battle_core::gauge2_percent_amount, rec::kStaminaMax, 300, 75, 300, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maximum);
        put16(r + rec::kHpMax, 7);
        put16(r + rec::kStaminaMax, 7);
        put16(r + c.field, static_cast<uint16_t>(c.maximum));
        EXPECT_EQ(call(c.routine, {r, c.percent, c.floor}), c.expected);
    }
}

// ---- special technique ----

class TechniqueTest : public ItemAmountsTest {
protected:
    void SetUp() override {
        ItemAmountsTest::SetUp();
        child_ = &fake(sym::process_create_child).returns(kChild);
        hit_ = &fake(sym::battle::combatant_hit_reaction);
        empty_ = &fake(sym::battle_core::func_803796C8_1334398);
    }
    // The player uses technique t on the opponent.
    void use(uint32_t t) {
        put8(sym::combatant_a + rec::kMoveIndex, static_cast<uint8_t>(t));
        call(sym::battle_core::func_8037A884_1335554, {kProcess, sym::combatant_a});
    }
    testkit::Fake* child_ = nullptr;
    testkit::Fake* hit_ = nullptr;
    testkit::Fake* empty_ = nullptr;
};

// Damage by the user's offence x 0.75, the opponent's susceptibility of the
// technique's type (technique 4: 100 percent) and the guard factor: shown on
// the opponent's side, written to +0x40 and +0x9A and handed to the hit level.
TEST_F(TechniqueTest, DamageByTypeAndGuard) {
    const uint32_t o = sym::combatant_b;
    put16(sym::combatant_a + rec::kOffence, 400);  // base 300
    put8(o + rec::kItemSusceptibility + 0, 40);
    put8(o + rec::kItemSusceptibility + 1, 60);
    put8(o + rec::kItemSusceptibility + 2, 77);
    put8(o + rec::kItemSusceptibility + 3, 10);
    struct Case {
        uint32_t t;
        uint8_t state;
        uint32_t amount;
    } cases[] = {
        {0, 0, 120}, {5, 0, 120}, {3, 0, 30}, {4, 0, 300}, {4, 13, 150}, {0, 13, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t * 100 + c.state);
        put8(o + rec::kActionState, c.state);
        put8(kChild + 0x96, 0xEE);
        put8(kChild + 0x97, 0xEE);
        const size_t calls = hit_->count();
        use(c.t);
        EXPECT_EQ(get16(o + rec::kPendingHpLoss), c.amount);
        EXPECT_EQ(get16(o + rec::kLastItemDamage), c.amount);
        EXPECT_EQ(get16(kChild + 0x94), c.amount);
        EXPECT_EQ(get8(kChild + 0x96), 1u);
        EXPECT_EQ(get8(kChild + 0x97), 0u);
        EXPECT_EQ(child_->call(child_->count() - 1).a[0], kProcess);
        EXPECT_EQ(child_->call(child_->count() - 1).a[1], sym::field::hit_amount_descriptor);
        ASSERT_EQ(hit_->count(), calls + 1);
        EXPECT_EQ(hit_->call(calls).a[0], c.amount);
        EXPECT_EQ(hit_->call(calls).a[1], o);
    }
    EXPECT_EQ(empty_->count(), 0u);
}

// Techniques 1 and 6 leave a hold of level 2 by the type-1 susceptibility and
// the guard factor before the damage.
TEST_F(TechniqueTest, TypeOneLeavesAHold) {
    const uint32_t o = sym::combatant_b;
    put16(sym::combatant_a + rec::kOffence, 400);
    put8(o + rec::kItemSusceptibility + 1, 60);
    put8(o + rec::kActionState, 13);
    use(6);
    EXPECT_EQ(get8(o + rec::kHoldStrength), 48u);  // 80 x 2 x 60 / 100 = 96, guarded
    EXPECT_EQ(get8(o + rec::kFlags) & 0x1E, 0x08u);
    EXPECT_EQ(get16(o + rec::kPendingHpLoss), 90u);  // 300 x 60 / 100 x 0.5
}

// Techniques 2 and 7 start 160 frames of timed status 1 with its mark and
// deal no damage; an index of 8 or more does nothing.
TEST_F(TechniqueTest, StatusTechniquesAndUnknownIndices) {
    const uint32_t o = sym::combatant_b;
    for (uint32_t t : {2u, 7u}) {
        put16(o + rec::kTimedStatus1, 0);
        put8(kChild + 0x90, 0xEE);
        const size_t empties = empty_->count();
        use(t);
        EXPECT_EQ(get16(o + rec::kTimedStatus1), 160u);
        EXPECT_EQ(get8(kChild + 0x90), 0u);
        EXPECT_EQ(child_->call(child_->count() - 1).a[1], sym::battle_core::status_effect_child_descriptor);
        EXPECT_EQ(empty_->count(), empties + 1);
    }
    EXPECT_EQ(hit_->count(), 0u);
    EXPECT_EQ(get16(o + rec::kPendingHpLoss), 0u);

    const auto before = snapshot();
    const size_t children = child_->count();
    use(8);
    EXPECT_EQ(child_->count(), children);
    expect_only_changed(before, {{sym::combatant_a + rec::kMoveIndex, sym::combatant_a + rec::kMoveIndex + 1}});
}

// With side B's amounts off the opponent's technique deals 0 and shows 0; a
// failed display still damages.
TEST_F(TechniqueTest, OpponentAmountsOffAndNoDisplay) {
    const uint32_t a = sym::combatant_a;
    put16(sym::combatant_b + rec::kOffence, 400);
    put8(a + rec::kItemSusceptibility + 0, 50);
    put16(a + rec::kPendingHpLoss, 9);
    put8(kAmountsOff, 0x08);
    put8(sym::combatant_b + rec::kMoveIndex, 0);
    put16(kChild + 0x94, 0xEEEE);
    call(sym::battle_core::func_8037A884_1335554, {kProcess, sym::combatant_b});
    EXPECT_EQ(get16(a + rec::kPendingHpLoss), 0u);
    EXPECT_EQ(get16(kChild + 0x94), 0u);
    EXPECT_EQ(get8(kChild + 0x96), 0u);

    put8(kAmountsOff, 0);
    child_->returns(0);
    call(sym::battle_core::func_8037A884_1335554, {kProcess, sym::combatant_b});
    EXPECT_EQ(get16(a + rec::kPendingHpLoss), 150u);
    EXPECT_EQ(get16(a + rec::kLastItemDamage), 150u);
    EXPECT_EQ(hit_->call(hit_->count() - 1).a[0], 150u);
}

// ---- susceptibility wear ----

TEST_F(ItemAmountsTest, TheOpponentsTypedAttacksWearThePlayersSusceptibilityDownTo30) {
    const uint32_t a = sym::combatant_a, b = sym::combatant_b;
    struct Case {
        uint8_t state, index;
        int type;  // -1: nothing worn
    } cases[] = {
        {12, 20, 0}, {12, 21, 0},  {12, 22, 1},  {12, 23, 1}, {12, 24, 2}, {12, 25, 2}, {12, 26, 3},
        {12, 27, 3}, {12, 19, -1}, {12, 28, -1}, {12, 1, -1}, {19, 0, 0},  {19, 5, 0},  {19, 1, 1},
        {19, 6, 1},  {19, 2, 2},   {19, 7, 2},   {19, 3, 3},  {19, 4, -1}, {19, 8, -1}, {11, 20, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state * 100 + c.index);
        for (uint32_t k = 0; k < 4; k++) put8(a + rec::kItemSusceptibility + k, 50);
        put8(b + rec::kActionState, c.state);
        put8(b + rec::kMoveIndex, c.index);
        call(sym::battle_core::combatant_wear_resistance, {b});
        for (int k = 0; k < 4; k++) EXPECT_EQ(get8(a + rec::kItemSusceptibility + k), k == c.type ? 49u : 50u) << k;
    }

    // Repeated attacks stop at 30; the player's own attacks and the modes
    // without training wear nothing.
    put8(a + rec::kItemSusceptibility + 3, 32);
    put8(b + rec::kActionState, 19);
    put8(b + rec::kMoveIndex, 3);
    for (int i = 0; i < 5; i++) call(sym::battle_core::combatant_wear_resistance, {b});
    EXPECT_EQ(get8(a + rec::kItemSusceptibility + 3), 30u);

    put8(a + rec::kActionState, 19);
    put8(a + rec::kMoveIndex, 3);
    put8(b + rec::kItemSusceptibility + 3, 50);
    put8(a + rec::kItemSusceptibility + 3, 50);
    call(sym::battle_core::combatant_wear_resistance, {a});
    for (uint16_t mode : {10, 11, 15}) {
        put16(kGameMode, mode);
        call(sym::battle_core::combatant_wear_resistance, {b});
    }
    EXPECT_EQ(get8(b + rec::kItemSusceptibility + 3), 50u);
    EXPECT_EQ(get8(a + rec::kItemSusceptibility + 3), 50u);
}

}  // namespace
