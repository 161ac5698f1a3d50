// The amount of a resolved hit: the attack value by move class and value
// curve, the defence value of the struck parts, the second-gauge loss, the
// facing test and the hit amount with its modifiers.
#include <gtest/gtest.h>

#include <vector>

#include "hit_fixture.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using namespace game::combatant;
using namespace hit_test;

constexpr uint32_t kModelA = 0x80310500, kModelB = 0x80310600;  // the fighters' model records
constexpr uint32_t kStatRowB = 0x80310700;
constexpr uint32_t kNumber = 0x80311000, kFlash = 0x80311100;  // created child processes
constexpr uint32_t kMoveRowAt = 0x80310A00;                    // a move row of the attack value tests

// Record fields the hit rules use.
constexpr uint32_t kAttack = 0x82, kDefenceParts = 0x8E, kAttackValue = 0x9A, kDefenceValue = 0x9C;
constexpr uint32_t kGuard = 0x2DB, kPowerUp = 0x2DD, kSegments = 0x2DF, kMask = 0x2F0, kMultiplier = 0x2F4;
constexpr uint32_t kPercent = 0x300, kGate = 0x302, kFullHits = 0x30C, kCritByte = 0x2D;

class HitAmountTest : public HitFixture {
protected:
    void SetUp() override {
        HitFixture::SetUp();
        put32(kPlayerActorRef, kModelA);
        put32(kOpponentActorRef, kModelB);
        put32(B + kStatRow, kStatRowB);
        put16(A + kPercent, 100);
        put16(B + kPercent, 100);
        putd(sym::battle::weak_hit_limit, 0.5);
        putd(sym::battle::guard_factor_state_18, 0.25);
        child_ = &fake(sym::process_create_child).does([](uint8_t* rdram, MipsContext* c) {
            const uint32_t d = static_cast<uint32_t>(c->r5);
            c->r2 = static_cast<int32_t>(d == sym::battle_core::hit_flash_descriptor ? kFlash : kNumber);
            (void)rdram;
        });
        sound_ = &fake(sym::sound_play);
        faces_ = &fake(sym::battle::battle_fighter_faces_axis).returns(1);
        penalty_ = &fake(sym::chain_link_bonus).returns(0);
        random_ = &fake(sym::battle::random_below_u16).returns(0);
        reaction_ = &fake(sym::battle::combatant_hit_reaction);
        spread_ = &fake(sym::battle::combatant_spread_part_damage);
        // Side A strikes side B with move 40 (group C) in a non-strike state.
        acting(false);
        state(A, 2);
        use_move(A, 40);
        put8(row(40) + 0x05, 100);
    }
    static uint32_t row(uint32_t move) { return move_row(move); }
    uint32_t amount(uint32_t attack, uint32_t defence, uint32_t defender = B) {
        return call(sym::battle::func_80230DD4_10FACF4, {kFighterA, attack, defence, defender});
    }
    uint16_t taken(uint32_t r = B) const { return get16(r + kPendingHpLoss); }

    testkit::Fake *child_, *sound_, *faces_, *penalty_, *random_, *reaction_, *spread_;
};

// ---- Attack value ------------------------------------------------------------

class AttackValueTest : public HitAmountTest {
protected:
    void SetUp() override {
        HitAmountTest::SetUp();
        const double weights[10] = {0.3, 0.3, 0.5, 0.25, 0.25, 0.5, 0.3, 0.1, 0.25, 0.5};
        for (uint32_t i = 0; i < 10; i++) putd(sym::battle::attack_part_weights + 8 * i, weights[i]);
        // Multiplier 1 x composite, offence 1: the value is the composite.
        putd(sym::battle::offence_multiplier_slope, 1.0);
        putd(sym::battle::offence_multiplier_base, 0.0);
        put16(A + kOffence, 1);
        put32(A + kMoveRow, kMoveRowAt);
        put8(kMoveRowAt + 0x0A, 3);  // the per-move entry of move 3
        const uint16_t parts[6] = {7, 11, 21, 31, 41, 51};
        for (uint32_t i = 0; i < 6; i++) put16(A + kAttack + 2 * i, parts[i]);
    }
    uint32_t value() { return call(sym::battle::func_8022DB40_10F7A60, {A}); }
};

TEST_F(AttackValueTest, EachMoveClassWeighsItsParts) {
    struct Case {
        uint32_t cls, stance, value;
    };
    const Case cases[] = {
        {0, 0, 68},   // 11 + 1.5 x 21 + 0.5 x 51
        {0, 2, 63},   // the alternative pairing takes part 4
        {1, 0, 83},   // 11 + 46.5 + 25.5
        {2, 0, 93},   // 5.5 + 61.5 + 25.5 = 92.5, rounded up
        {3, 0, 103},  // 5.5 + 20.5 + 76.5 = 102.5
        {4, 0, 83},   // 11 + 26 + 46
        {5, 0, 27},   // 11 + 6.3 + 9.3 = 26.6
        {6, 0, 64},   // 11 + 10 + 15 (halves dropped) + 12.3 + 15.3 = 63.6
        {7, 0, 60},   // 11 + 10.5 + 15.5 + 10.25 + 12.75
        {8, 0, 29},   // 11 + 0.5 x 21 + 0.25 x 31 = 29.25
        {9, 0, 38},   // 11 + 12.3 + 15.3 = 38.6, truncated
        {10, 0, 38},  // 11 + 10.5 + 7.75 + 4.1 + 5.1 = 38.45
        {11, 0, 7},   // part 0
        {12, 0, 21},  // part 2 from here on
        {200, 0, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.cls << " stance " << c.stance);
        put8(kMoveRowAt + kMoveClass, c.cls);
        put32(A + kFlags, c.stance << kFlagStanceShift);
        EXPECT_EQ(value(), c.value);
        EXPECT_EQ(get16(A + kAttackValue), c.value);
    }
}

TEST_F(AttackValueTest, OffenceMultiplierFlatBonusAndValueCurves) {
    // composite 100 (part 0), multiplier 0.01 x 100 + 1 = 2, offence 50, flat 3.
    put8(kMoveRowAt + kMoveClass, 11);
    put16(A + kAttack, 100);
    putd(sym::battle::offence_multiplier_slope, 0.01);
    putd(sym::battle::offence_multiplier_base, 1.0);
    put16(A + kOffence, 50);
    put8(kMoveRowAt + 0x07, 3);
    put8(kMoveRowAt + 0x0D, 10);  // factor
    put8(kMoveRowAt + 0x0E, 50);  // threshold
    struct Case {
        uint32_t curve;
        int16_t entry;
        uint32_t value;
    };
    const Case cases[] = {
        {0, -250, 123},  // x = 200: 10 x 200 = 2000 -> 20 (the entry's magnitude counts)
        {1, 250, 117},   // trunc(10 x sqrt(22000)) = 1483 -> 14
        {2, 250, 143},   // 10 x 20 x 20 = 4000 -> 40
        {3, 250, 123},   // trunc(10 x sqrt(44000)) = 2097 -> 20
        {4, 250, 122},   // 10 x 14 x 14 = 1960 -> 19
        {5, 250, 103},   // no such curve: no bonus
        {0, 30, 103},    // below the threshold: no bonus
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "curve " << c.curve << " entry " << c.entry);
        put8(kMoveRowAt + 0x11, c.curve);
        put16(A + kMoveSlots + kMoveSlotSize * 3 + kSlotValue, static_cast<uint16_t>(c.entry));
        EXPECT_EQ(value(), c.value);
        EXPECT_EQ(get16(A + kAttackValue), c.value);
    }
}

TEST_F(AttackValueTest, NegativeValueBecomesFfff) {
    put8(kMoveRowAt + kMoveClass, 11);
    putd(sym::battle::offence_multiplier_slope, 0.0);
    putd(sym::battle::offence_multiplier_base, -1.0);
    put16(A + kOffence, 50);
    EXPECT_EQ(value(), 0xFFFFu);
    EXPECT_EQ(get16(A + kAttackValue), 0xFFFFu);
}

// ---- Defence value and second-gauge loss --------------------------------------

TEST_F(HitAmountTest, DefenceValueFollowsTheStruckPartsPerSegment) {
    putd(sym::battle::defence_multiplier_slope, 0.05);
    putd(sym::battle::defence_multiplier_base, 1.0);
    put16(B + kDefence, 60);
    for (uint32_t i = 0; i < 6; i++) put16(B + kDefenceParts + 2 * i, 1000);
    put16(B + kDefenceParts + 2, 10);
    put16(B + kDefenceParts + 6, 30);
    put8(B + kMask, 0x0A);  // parts 1 and 3
    struct Case {
        uint32_t segments, value;
    };
    // 40 x 0.05 / n + 1; no segments: the quotient counts as 0.
    for (const Case& c : {Case{2, 120}, Case{4, 90}, Case{0, 60}}) {
        SCOPED_TRACE(c.segments);
        put8(B + kSegments, c.segments);
        EXPECT_EQ(call(sym::battle::combatant_zone_defence, {B}), c.value);
        EXPECT_EQ(get16(B + kDefenceValue), c.value);
    }
    putd(sym::battle::defence_multiplier_base, -1.0);  // a negative value
    EXPECT_EQ(call(sym::battle::combatant_zone_defence, {B}), 0xFFFFu);
}

TEST_F(HitAmountTest, SecondGaugeLossFromImpactGuardPowerAndCap) {
    putd(sym::battle::impact_divisor, 10.0);
    put32(A + kMoveRow, kMoveRowAt);
    put8(kMoveRowAt + 0x0A, 3);
    put16(A + kMoveSlots + kMoveSlotSize * 3 + kSlotValue, static_cast<uint16_t>(-20));
    struct Case {
        uint8_t base, guard;
        uint16_t power;
        int16_t stamina;
        uint16_t loss;
    };
    const Case cases[] = {
        {10, 0, 100, 1000, 31},  // 10 x (1.5 x 20 + 1) / 10
        {10, 1, 100, 1000, 15},  // halved on a guard
        {10, 0, 50, 1000, 15},   // 50 % power
        {10, 0, 100, 12, 12},    // at most the current second gauge
        {10, 0, 100, -5, 0xFFFB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.base) << " " << int(c.guard) << " " << c.power << " " << c.stamina);
        put8(kMoveRowAt + 0x08, c.base);
        put8(B + kGuard, c.guard);
        put16(A + kPercent, c.power);
        put16(B + kStamina, static_cast<uint16_t>(c.stamina));
        put16(B + kPendingStaminaLoss, 0x5555);
        call(sym::battle::battle_hit_stamina_cost, {kFighterA, A});
        EXPECT_EQ(get16(B + kPendingStaminaLoss), c.loss);
    }
    // No impact base: nothing is written.
    put8(kMoveRowAt + 0x08, 0);
    put16(B + kPendingStaminaLoss, 0x5555);
    call(sym::battle::battle_hit_stamina_cost, {kFighterA, A});
    EXPECT_EQ(get16(B + kPendingStaminaLoss), 0x5555);
    // A negative loss converts to 0xFFFF: halved 0x7FFF, at 10 % power 3276.
    putd(sym::battle::impact_divisor, -10.0);
    put8(kMoveRowAt + 0x08, 10);
    put8(B + kGuard, 1);
    put16(A + kPercent, 10);
    put16(B + kStamina, 0x7FFF);
    call(sym::battle::battle_hit_stamina_cost, {kFighterA, A});
    EXPECT_EQ(get16(B + kPendingStaminaLoss), 3276);
}

// ---- Facing ------------------------------------------------------------------

using FacingTest = HitFixture;

TEST_F(FacingTest, FacesAxisWithinTheToleranceOfItsSide) {
    constexpr uint32_t kObject = 0x80310800, kPart = 0x80310900;
    put16(A + kFacingTolerance, 0x200);
    put16(B + kFacingTolerance, 0x300);
    struct Case {
        uint32_t fighter;
        uint16_t axis, yaw;
        uint32_t faces;
    };
    const Case cases[] = {
        {kFighterA, 0x100, 0x100, 1},  {kFighterA, 0x100, 0x2FF, 1},
        {kFighterA, 0x100, 0x300, 0},                                  // exactly the tolerance is not within it
        {kFighterA, 0x300, 0x100, 0},                                  // nor the other way round
        {kFighterA, 0x1F00, 0x080, 1},                                 // across the turn
        {kFighterA, 0x100, 0x1100, 0}, {kFighterB, 0x100, 0x1100, 1},  // side B faces the axis plus a half turn
        {kFighterB, 0x100, 0x1400, 0},                                 // with its own tolerance
        {kFighterB, 0x100, 0x13FF, 1}, {kFighterB, 0x100, 0x100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.fighter << " " << c.axis << " " << c.yaw);
        put32(c.fighter + 0x24, kObject);
        put32(kObject + 0x2C, kPart);
        put16(kPart + 0x12, c.yaw);
        put16(sym::battle_axis, c.axis);
        EXPECT_EQ(call(sym::battle::battle_fighter_faces_axis, {c.fighter}), c.faces);
    }
}

// ---- Hit amount ----------------------------------------------------------------

TEST_F(HitAmountTest, AttackNotAboveDefenceGivesZeroThroughEveryStep) {
    // A strike with every modifier that could raise an amount: critical, flank.
    state(A, 0);
    putf(A + kMultiplier, 1.0f);
    put8(A + kPowerUp, 1);
    faces_->returns(0);
    struct Case {
        uint32_t attack, defence;
    };
    for (const Case& c : {Case{100, 100}, Case{50, 100}, Case{0x10, 0x10010}, Case{0x8000, 0}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.attack << " " << c.defence);
        put16(kNumber + 0x94, 0x5555);
        EXPECT_EQ(amount(c.attack, c.defence), 0u);
        EXPECT_EQ(taken(), 0);
        EXPECT_EQ(get16(B + kAttackValue), 0);
        EXPECT_EQ(get16(kNumber + 0x94), 0);
        EXPECT_EQ(random_->calls().back().a[0], 0u);
        EXPECT_EQ(reaction_->calls().back().a[0], 0u);
        EXPECT_EQ(spread_->calls().back().a[1], 0u);
    }
}

TEST_F(HitAmountTest, AmountsAreCappedAt9999) {
    struct Case {
        uint32_t attack, amount;
    };
    for (const Case& c : {Case{9999, 9999}, Case{10000, 9999}, Case{15000, 9999}}) {
        SCOPED_TRACE(c.attack);
        amount(c.attack, 0);
        EXPECT_EQ(taken(), c.amount);
        EXPECT_EQ(reaction_->calls().back().a[0], c.amount);
        EXPECT_EQ(get16(kNumber + 0x94), c.amount);
    }
}

TEST_F(HitAmountTest, DamageScaleByteScalesAmountsAndCanSpareSideA) {
    put8(row(40) + 0x05, 0);
    state(B, 2);
    use_move(B, 40);
    struct Case {
        uint8_t scale;
        uint32_t to_b, to_a;
    };
    // 0x0B: 5/8 of every amount and none for side A; 0x08 spares side A only.
    for (const Case& c :
         {Case{0x00, 800, 800}, Case{0x0B, 500, 0}, Case{0x08, 800, 0}, Case{0x03, 500, 500}, Case{0x07, 100, 100}}) {
        SCOPED_TRACE(int(c.scale));
        put8(sym::battle_damage_scale, c.scale);
        acting(false);
        amount(800, 0, B);
        EXPECT_EQ(taken(B), c.to_b);
        acting(true);
        amount(800, 0, A);
        EXPECT_EQ(taken(A), c.to_a);
    }
}

TEST_F(HitAmountTest, StrikeMultiplierGivesWeakFullAndCriticalHits) {
    state(A, 0);
    struct Case {
        float m;
        uint16_t power;
        uint8_t byte;
        uint16_t gate;
        uint32_t amount;
        uint32_t full_hits;
        int flash;  // the flash process's kind, -1 when none starts
    };
    const Case cases[] = {
        {0.5f, 100, 0, 100, 25, 0, 1},                                        // at the weak limit: halved
        {0.25f, 100, 0, 100, 12, 0, 1},                                       // 25 halved toward zero
        {0.75f, 100, 0, 100, 75, 0, -1},  {1.0f, 100, 1, 100, 100, 1, -1},    // a full hit
        {1.25f, 100, 1, 100, 125, 1, -1},                                     // also above 1
        {1.0f, 100, 0, 100, 200, 1, 0},                                       // critical: the byte is a multiple of 64
        {1.0f, 100, 64, 100, 200, 1, 0},  {1.0f, 100, 0xC0, 100, 200, 1, 0},  // -64
        {1.0f, 100, 32, 20, 100, 1, -1},  {1.0f, 100, 32, 19, 200, 1, 0},     // below 20: multiples of 32
        {1.0f, 100, 0xE0, 19, 200, 1, 0}, {1.0f, 99, 0, 100, 99, 1, -1},      // below full power: no critical
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m << " " << c.power << " " << int(c.byte) << " " << c.gate);
        putf(A + kMultiplier, c.m);
        put16(A + kPercent, c.power);
        put8(A + kCritByte, c.byte);
        put16(A + kGate, c.gate);
        put8(A + kFullHits, 7);
        put8(kFlash + 0x90, 0xAA);
        const size_t sounds = sound_->count();
        amount(100, 0);
        EXPECT_EQ(taken(), c.amount);
        EXPECT_EQ(get8(A + kFullHits), 7 + c.full_hits);
        EXPECT_EQ(get8(kFlash + 0x90), c.flash < 0 ? 0xAA : c.flash);
        EXPECT_EQ(sound_->count(), sounds + (c.flash == 0 ? 1 : 0));
        if (c.flash == 0) {
            EXPECT_EQ(sound_->calls().back().a[0], 0x21Bu);
        }
    }
    for (const auto& call : child_->calls()) EXPECT_EQ(call.a[0], kFighterA);
}

TEST_F(HitAmountTest, StrikesOnTheFlankTakeHalfAgain) {
    put8(A + kCritByte, 1);
    putf(A + kMultiplier, 1.0f);
    putf(B + kMultiplier, 1.0f);
    faces_->returns(0);
    state(A, 0);
    amount(101, 0);
    EXPECT_EQ(taken(), 152);  // round(151.5)
    ASSERT_EQ(faces_->count(), 1u);
    EXPECT_EQ(faces_->call().a[0], kFighterB);  // the defender's fighter

    acting(true);
    state(B, 1);
    use_move(B, 40);
    put8(B + kCritByte, 1);
    amount(101, 0, A);
    EXPECT_EQ(taken(A), 152);
    EXPECT_EQ(faces_->calls().back().a[0], kFighterA);

    state(B, 2);  // no flank test outside strikes
    amount(101, 0, A);
    EXPECT_EQ(taken(A), 101);
    EXPECT_EQ(faces_->count(), 2u);
}

TEST_F(HitAmountTest, OtherStatesCountAFullHitUnlessGuarded) {
    put8(B + kActionState, 14);  // a guard that keeps the amount
    for (uint8_t guard : {0, 1}) {
        put8(B + kGuard, guard);
        put8(A + kFullHits, 0xFF);
        amount(100, 0);
        EXPECT_EQ(get8(A + kFullHits), guard ? 0xFF : 0x00) << int(guard);  // 8 bits
        EXPECT_EQ(taken(), 100);
    }
}

TEST_F(HitAmountTest, PowerUpTruncatesHalfAgainAndBreaksTheGuard) {
    put8(A + kPowerUp, 1);
    put8(A + kCritByte, 1);
    putf(A + kMultiplier, 1.0f);
    put8(B + kActionState, 15);  // a guard of this state takes nothing
    for (uint32_t s : {0u, 1u}) {
        state(A, s);
        put8(B + kGuard, 1);
        amount(101, 0);
        EXPECT_EQ(taken(), 151) << s;  // trunc(151.5)
        EXPECT_EQ(get8(B + kGuard), 0);
    }
    state(A, 2);  // no power-up outside strikes
    put8(B + kGuard, 1);
    amount(101, 0);
    EXPECT_EQ(taken(), 0);
    EXPECT_EQ(get8(B + kGuard), 1);
}

TEST_F(HitAmountTest, PowerPercentageScalesMovesBelow82) {
    struct Case {
        uint32_t move;
        uint16_t power;
        uint32_t attack, amount;
    };
    const Case cases[] = {
        {40, 50, 100, 50}, {40, 33, 101, 33},  {40, 33, 103, 34},  // rounded
        {81, 50, 100, 50}, {82, 50, 100, 100},                     // from move 82 on power does not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.move << " " << c.power << " " << c.attack);
        use_move(A, c.move);
        put16(A + kPercent, c.power);
        amount(c.attack, 0);
        EXPECT_EQ(taken(), c.amount);
    }
}

TEST_F(HitAmountTest, GuardOfTheDefenderByItsState) {
    put8(B + kGuard, 1);
    struct Case {
        uint32_t attacker, defender, attack, amount;
    };
    const Case cases[] = {
        {2, 13, 100, 33},  {2, 13, 101, 34},                       // a third, rounded
        {2, 18, 100, 25},                                          // the guard factor
        {2, 14, 100, 100}, {2, 20, 100, 100},                      // kept
        {2, 15, 100, 0},   {2, 0, 100, 0},    {16, 15, 100, 100},  // state 16 goes through
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attacker << " " << c.defender << " " << c.attack);
        state(A, c.attacker);
        state(B, c.defender);
        amount(c.attack, 0);
        EXPECT_EQ(taken(), c.amount);
    }
    put8(B + kGuard, 0);
    state(A, 2);
    amount(100, 0);
    EXPECT_EQ(taken(), 100);
}

TEST_F(HitAmountTest, OpponentsOfSideCode3ResistByMove) {
    for (uint32_t b = 0x5B; b <= 0x65; b++) put8(kStatRowB + b, static_cast<uint8_t>((b - 0x5A) * 10));
    put8(kModelB + 0x74, 3);
    struct Case {
        uint32_t move, byte;
    };
    const Case cases[] = {
        {0, 0x5B},  {85, 0x5B}, {3, 0x5C},  {7, 0x5D},  {84, 0x5E}, {26, 0x5F}, {81, 0x60}, {35, 0x61},
        {83, 0x61}, {34, 0x63}, {20, 0x62}, {57, 0x64}, {56, 0x65}, {70, 0x65}, {62, 0x63}, {40, 0x63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        use_move(A, c.move);
        amount(100, 0);
        EXPECT_EQ(taken(), (c.byte - 0x5A) * 10);
    }
    // Only side B's opponents of side code 3 resist.
    use_move(A, 0);
    put8(kModelB + 0x74, 2);
    amount(100, 0);
    EXPECT_EQ(taken(), 100);
    put8(kModelA + 0x74, 3);
    acting(true);
    state(B, 2);
    use_move(B, 0);
    amount(100, 0, A);
    EXPECT_EQ(taken(A), 100);
}

TEST_F(HitAmountTest, KindClassOfTheDefenderFactorsByMoveGroup) {
    for (uint32_t k = 0; k < 9; k++) putd(sym::battle::kind_class_factors + 8 * k, 0.1 * (k + 1));
    struct Case {
        uint32_t move, group;
    };
    const Case moves[] = {{0, 0}, {84, 0}, {14, 1}, {36, 1}, {80, 1}, {37, 2}, {79, 2}, {86, 2}};
    for (uint32_t cls = 0; cls <= 4; cls++) {
        put8(kModelB + kNodeStyle, cls);
        for (const Case& c : moves) {
            SCOPED_TRACE(testing::Message() << "class " << cls << " move " << c.move);
            use_move(A, c.move);
            amount(100, 0);
            EXPECT_EQ(taken(), cls >= 1 && cls <= 3 ? 10 * (3 * (cls - 1) + c.group + 1) : 100);
        }
    }
    // From action state 11 on no factor; side B's hits read side A's model.
    put8(kModelB + kNodeStyle, 1);
    use_move(A, 0);
    state(A, 11);
    amount(100, 0);
    EXPECT_EQ(taken(), 100);
    put8(kModelA + kNodeStyle, 2);
    acting(true);
    state(B, 10);
    use_move(B, 0);
    amount(100, 0, A);
    EXPECT_EQ(taken(A), 40);
}

TEST_F(HitAmountTest, RepetitionPenaltyThenRandomBonus) {
    penalty_->returns(10);
    random_->returns(4);
    amount(100, 0);
    EXPECT_EQ(penalty_->call().a[0], A);
    EXPECT_EQ(random_->call().a[0], 9u);  // a tenth of 90
    EXPECT_EQ(taken(), 94);
}

TEST_F(HitAmountTest, RecordsTheAmountShowsItAndSpreadsTheMovesShare) {
    put8(row(40) + 0x05, 10);
    put32(A + kMoveRow, kMoveRowAt);  // the share comes from the move index's row
    put8(kMoveRowAt + 0x05, 50);
    put_bytes(kNumber + 0x94, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA});
    EXPECT_EQ(amount(105, 0), 11u);  // round(10.5)
    EXPECT_EQ(taken(), 105);
    EXPECT_EQ(get16(B + kAttackValue), 105);
    ASSERT_EQ(reaction_->count(), 1u);
    EXPECT_EQ(reaction_->call().a[0], 105u);
    EXPECT_EQ(reaction_->call().a[1], B);
    ASSERT_EQ(spread_->count(), 1u);
    EXPECT_EQ(spread_->call().a[0], B);
    EXPECT_EQ(spread_->call().a[1], 11u);
    const auto& number = child_->calls().back();
    EXPECT_EQ(number.a[0], kFighterA);
    EXPECT_EQ(number.a[1], sym::field::hit_amount_descriptor);
    EXPECT_EQ(get_bytes(kNumber + 0x94, 5), (std::vector<uint8_t>{0, 105, 1, 0, 1}));
    const std::vector<uint32_t> order{sym::chain_link_bonus, sym::battle::random_below_u16,
                                      sym::battle::combatant_hit_reaction, sym::process_create_child,
                                      sym::battle::combatant_spread_part_damage};
    EXPECT_EQ(call_log(), order);

    acting(true);  // side A's number
    state(B, 2);
    use_move(B, 40);
    amount(105, 0, A);
    EXPECT_EQ(get8(kNumber + 0x96), 0);
}

// The hit amount with the real reaction and spread: argument order between them.
class HitAmountChainTest : public HitFixture {
protected:
    void SetUp() override {
        HitFixture::SetUp();
        put32(kPlayerActorRef, kModelA);
        put32(kOpponentActorRef, kModelB);
        put16(A + kPercent, 100);
        fake(sym::process_create_child);
        fake(sym::battle::battle_fighter_faces_axis).returns(1);
        fake(sym::chain_link_bonus);
        fake(sym::battle::random_below_u16);
    }
};

TEST_F(HitAmountChainTest, AHitLowersTheStruckPartsAndSetsTheReaction) {
    acting(false);
    state(A, 2);
    use_move(A, 40);
    put8(move_row(40) + 0x05, 30);
    put16(B + kHpMax, 1000);
    put16(B + kHp, 1000);
    put8(B + kMask, 0x06);
    put16(B + kDefenceParts + 2, 10);
    put16(B + kDefenceParts + 4, 20);
    put16(B + kEffectTriggers + 2, 500);
    put16(B + kEffectTriggers + 4, 500);
    EXPECT_EQ(call(sym::battle::func_80230DD4_10FACF4, {kFighterA, 300, 0, B}), 90u);
    EXPECT_EQ(get16(B + kEffectTriggers + 2), 440);
    EXPECT_EQ(get16(B + kEffectTriggers + 4), 470);
    EXPECT_EQ(get8(B + kKnockOutMark), 3);  // 300 of 1000: from a quarter to 35 %
}

}  // namespace
