// The per-frame composition of offence, defence and motion rate, the costs of
// a starting linked action, and the hit checks of a linked action's frames.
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

constexpr uint32_t kDisplay = 0x80310500;

class HitRulesTest : public HitFixture {
protected:
    void SetUp() override {
        HitFixture::SetUp();
        resolve_ = &fake(sym::battle::battle_resolve_hit);
    }
    void stance(uint32_t record, uint32_t s) {
        put32(record + kFlags, (get32(record + kFlags) & ~kFlagStanceMask) | (s << kFlagStanceShift));
    }
    int16_t s16(uint32_t a) const { return static_cast<int16_t>(get16(a)); }

    testkit::Fake* resolve_ = nullptr;
};

// ---- Composition ------------------------------------------------------------

class ComposeTest : public HitRulesTest {
protected:
    void SetUp() override {
        HitRulesTest::SetUp();
        putf(sym::battle::offence_factor_difficulty_1, 1.25f);
        putd(sym::battle::offence_down_term, 0.125);
        putd(sym::battle::offence_up_term, 0.25);
        putd(sym::battle::offence_lock_term, 0.5);
        putd(sym::battle::defence_down_term, 0.375);
        putd(sym::battle::defence_up_term, 0.75);
        putd(sym::battle::defence_lock_term, 0.0625);
        putd(sym::battle::motion_rate_up_term, 0.5);
        putd(sym::battle::motion_rate_term, 0.25);
    }
};

TEST_F(ComposeTest, OffenceTakesTheDifficultyFactorOnlyOnTheComputersSide) {
    struct Case {
        uint32_t record, mode, difficulty, status, counter, base, offence;
    };
    const Case cases[] = {
        {A, 4, 2, 0, 0, 101, 101},         // the player's side: no factor
        {B, 4, 0, 0, 0, 101, 101},         // difficulty 0
        {B, 4, 1, 0, 0, 101, 126},         // 126.25
        {B, 5, 2, 0, 0, 101, 152},         // 151.5 rounds up
        {B, 10, 2, 0, 0, 101, 101},        // versus: no factor
        {B, 11, 1, 0, 0, 101, 101},        // versus: no factor
        {A, 4, 0, 0x01, 0, 100, 125},      // up
        {A, 4, 0, 0x02, 0, 100, 88},       // down: 87.5 rounds up
        {A, 4, 0, 0x03, 7, 100, 63},       // up, down and the lock: x 0.625 = 62.5 + 0.5
        {B, 4, 2, 0x03, 7, 101, 95},       // 151.5 x 0.625 = 94.6875
        {A, 4, 0, 0x02, 1, 0x100, 0xFFFF}  // the terms go below zero: x -0.625
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "record " << (c.record == A ? 'A' : 'B') << " mode " << c.mode << " status "
                                        << c.status);
        put16(kGameMode, c.mode);
        put8(kDifficulty, c.difficulty);
        put8(c.record + kStatusBits, c.status);
        put16(c.record + kStatusCounter, c.counter);
        put16(c.record + kBaseOffence, c.base);
        if (c.offence == 0xFFFF) putd(sym::battle::offence_lock_term, 1.5);
        call(sym::battle::combatant_compose_offence, {c.record});
        EXPECT_EQ(get16(c.record + kOffence), c.offence);
    }
}

TEST_F(ComposeTest, DefenceUsesItsOwnStatusBitsAndNoFactor) {
    struct Case {
        uint32_t status, counter, defence;
    };
    put8(kDifficulty, 2);
    put16(B + kBaseDefence, 200);
    for (const Case& c :
         {Case{0x00, 0, 200}, Case{0x01, 0, 200}, Case{0x04, 0, 350}, Case{0x08, 0, 125}, Case{0x0C, 0xFFFF, 263}}) {
        SCOPED_TRACE(c.status);
        put8(B + kStatusBits, c.status);
        put16(B + kStatusCounter, c.counter);
        call(sym::battle::combatant_compose_defence, {B});
        EXPECT_EQ(get16(B + kDefence), c.defence);  // 200 x 1.3125 = 262.5 rounds up
    }
}

TEST_F(ComposeTest, MotionRateTermsSwitchToTheRateUpConstantWithBit5) {
    struct Case {
        uint32_t status;
        int16_t boost;
        float rate;
    };
    putf(A + kBaseMotionRate, 2.0f);
    const Case cases[] = {
        {0x00, 0, 2.0f},   // base rate
        {0x20, 0, 3.0f},   // up 0.5
        {0x10, 0, 1.5f},   // down 0.25
        {0x00, 50, 2.5f},  // boost 0.25
        {0x30, 50, 3.0f},  // x (0.5 + (1 - 0.5) + 0.5)
        {0x30, 0, 2.0f},   // x ((1 - 0.5) + 0.5)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        put8(A + kStatusBits, c.status);
        put16(A + kRateBoost, static_cast<uint16_t>(c.boost));
        call(sym::battle::combatant_compose_motion_rate, {A});
        EXPECT_EQ(getf(A + kMotionRate), c.rate);
    }
}

// ---- Costs of a linked action ----------------------------------------------

TEST_F(HitRulesTest, PendingCostsByActionStateSideAndMode) {
    struct Case {
        bool b_acts;
        uint32_t mode, state, hit_mark;
        int16_t power_loss, stamina_loss;  // -1: untouched
        bool snapshots_stamina;
    };
    const Case cases[] = {
        {false, 4, 10, 1, 100, -1, false},                                  // states 10-12: full power whatever is left
        {false, 4, 12, 0, 100, -1, false}, {false, 4, 2, 0, 70, 25, true},  // unmarked move: at most 70
        {false, 4, 5, 1, 90, 25, true},                                     // marked move: all 90 (limit 100)
        {false, 4, 8, 0, 90, 25, true},  // state 8 keeps the limit at 100 and charges stamina
        {false, 4, 0, 0, 90, -1, true},  // no stamina for other states
        {true, 4, 2, 1, 90, -1, true},   // the computer's side is not charged stamina
        {true, 10, 2, 1, 90, 25, true},  // ... but a versus player is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.b_acts << " mode " << c.mode << " state " << c.state);
        const uint32_t t = c.b_acts ? B : A;
        put16(A + kPendingPowerLoss, 0xEEEE);
        put16(A + kPendingStaminaLoss, 0xEEEE);
        put16(B + kPendingPowerLoss, 0xEEEE);
        put16(B + kPendingStaminaLoss, 0xEEEE);
        put16(t + kStaminaAtLink, 0xEEEE);
        put16(kGameMode, c.mode);
        acting(c.b_acts);
        state(t, c.state);
        put8(t + kHitMark, c.hit_mark);
        put16(t + kPower, 90);
        put16(t + kStamina, 60);
        use_move(t, 40);
        put8(move_row(40) + kMoveStaminaCost, 25);
        call(sym::battle::battle_set_pending_costs);
        EXPECT_EQ(s16(t + kPendingPowerLoss), c.power_loss);
        EXPECT_EQ(get16(t + kPowerAtLink), 90);
        EXPECT_EQ(get16(t + kStaminaAtLink), c.snapshots_stamina ? 60 : 0xEEEE);
        EXPECT_EQ(get16(t + kPendingStaminaLoss), c.stamina_loss < 0 ? 0xEEEE : c.stamina_loss);
        EXPECT_EQ(get16(other_record(t) + kPendingPowerLoss), 0xEEEE);
    }
}

TEST_F(HitRulesTest, PendingCostsNeverExceedWhatIsLeft) {
    acting(false);
    state(A, 5);
    put8(A + kHitMark, 1);
    put16(A + kPower, 40);
    put16(A + kStamina, 12);
    use_move(A, 40);
    put8(move_row(40) + kMoveStaminaCost, 25);
    call(sym::battle::battle_set_pending_costs);
    EXPECT_EQ(s16(A + kPendingPowerLoss), 40);
    EXPECT_EQ(s16(A + kPendingStaminaLoss), 12);
}

// ---- Zone list --------------------------------------------------------------

class ZoneListTest : public HitRulesTest {
protected:
    void SetUp() override {
        HitRulesTest::SetUp();
        evaluate_ = &fake(sym::battle_core::strike_progress_for_rules).returns_f(2.5f);
    }
    void contact(uint32_t t, std::initializer_list<uint8_t> codes) {
        put8(t + kContactState, 2);
        put8(t + kZoneCount, static_cast<uint8_t>(codes.size()));
        uint32_t j = 0;
        for (uint8_t code : codes) put8(t + kZoneCodes + j++, code);
    }
    testkit::Fake* evaluate_ = nullptr;
};

TEST_F(ZoneListTest, ZoneCodesBecomeTheOtherRecordsMaskCountAndStaminaLoss) {
    acting(false);
    contact(A, {3, 6, 17});
    put8(B + kZoneMask, 0x20);  // a mask left from an earlier hit is replaced
    put8(B + kReactionMark, 7);
    put8(kNodeA + kNodeSpecialHitMark, 2);
    EXPECT_EQ(call(sym::battle::battle_hit_check_zone_list, {kControl}), 1u);
    EXPECT_EQ(get8(B + kZoneMask), 0x13);
    EXPECT_EQ(get8(A + kZoneCount), 3);
    EXPECT_EQ(get8(B + kZoneCount), 3);
    EXPECT_EQ(s16(B + kPendingStaminaLoss), 10);
    EXPECT_EQ(s16(A + kPendingStaminaLoss), 0);
    EXPECT_EQ(get8(B + kExchangeMark), 7);
    EXPECT_EQ(get8(A + kContactState), 3);
    EXPECT_EQ(getf(A + kContactValue), 2.5f);
    // The control process is not side A's fighter, so the mark is side A's node's.
    EXPECT_EQ(get8(kNodeA + kNodeSpecialHitMark), 3);
    ASSERT_EQ(evaluate_->count(), 1u);
    EXPECT_EQ(evaluate_->call().a[0], kFighterA);
    EXPECT_EQ(evaluate_->call().a[1], B);
    EXPECT_EQ(evaluate_->call().a[2], 0u);
    EXPECT_EQ(evaluate_->call().a[3], A);
    ASSERT_EQ(resolve_->count(), 1u);
    EXPECT_EQ(resolve_->call().a[0], kControl);
}

TEST_F(ZoneListTest, EveryCodeRangeMapsToItsZoneBit) {
    struct Case {
        uint8_t code, bit;
    };
    acting(true);
    for (const Case& c : {Case{0, 0x02}, Case{5, 0x02}, Case{6, 0x01}, Case{7, 0x08}, Case{9, 0x08}, Case{10, 0x04},
                          Case{12, 0x04}, Case{13, 0x20}, Case{15, 0x20}, Case{16, 0x10}, Case{200, 0x10}}) {
        SCOPED_TRACE(int{c.code});
        contact(B, {c.code});
        put16(A + kPendingStaminaLoss, 0);
        EXPECT_EQ(call(sym::battle::battle_hit_check_zone_list, {kControl}), 1u);
        EXPECT_EQ(get8(A + kZoneMask), c.bit);
        EXPECT_EQ(s16(A + kPendingStaminaLoss), c.code < 6 ? 10 : 0);
        EXPECT_EQ(evaluate_->calls().back().a[0], kFighterB);
    }
}

TEST_F(ZoneListTest, OtherRecordHoldingOnInState13CostsTheActingRecordStamina) {
    acting(false);
    contact(A, {8, 8});
    state(B, 13);
    put8(B + kReactionMark, 1);
    call(sym::battle::battle_hit_check_zone_list, {kControl});
    EXPECT_EQ(get8(A + kZoneCount), 1);  // two codes of one zone count once
    EXPECT_EQ(s16(A + kPendingStaminaLoss), 10);
    EXPECT_EQ(s16(B + kPendingStaminaLoss), 0);
}

TEST_F(ZoneListTest, NoCollectedContactIsNoHit) {
    acting(false);
    for (uint8_t contact_state : {0, 1, 3}) {
        put8(A + kContactState, contact_state);
        const auto before = snapshot();
        EXPECT_EQ(call(sym::battle::battle_hit_check_zone_list, {kControl}), 0u);
        EXPECT_TRUE(before.changed_outside(rdram(), {}).empty());
    }
    EXPECT_EQ(evaluate_->count(), 0u);
    EXPECT_EQ(resolve_->count(), 0u);
}

TEST_F(ZoneListTest, ACountBeyondTheListReadsOnlyItsEightCodes) {
    acting(false);
    contact(A, {7, 7, 7, 7, 7, 7, 7, 7});
    put8(A + kZoneCount, 40);
    // The contact state right after the list is 2: read as a code it would add bit 1.
    call(sym::battle::battle_hit_check_zone_list, {kControl});
    EXPECT_EQ(get8(B + kZoneMask), 0x08);
    EXPECT_EQ(get8(A + kZoneCount), 1);
}

// ---- Pending HP loss display ------------------------------------------------

TEST_F(HitRulesTest, ShowLossStoresThreeTenthsRoundedHalfUpAndShowsIt) {
    struct Case {
        bool b_acts;
        uint16_t damage;
        int16_t loss;
    };
    auto& create = fake(sym::process_create_child).returns(kDisplay);
    for (const Case& c :
         {Case{false, 5, 2}, Case{false, 0, 0}, Case{true, 1, 0}, Case{true, 15, 5}, Case{false, 0xFFFF, 19661}}) {
        SCOPED_TRACE(c.damage);
        const uint32_t k = c.b_acts ? A : B;
        acting(c.b_acts);
        put8(k + kHitEvent, 2);
        put16(k + kDamageLeft, c.damage);
        EXPECT_EQ(call(sym::battle::battle_hit_show_loss, {kControl}), 1u);
        EXPECT_EQ(s16(k + kPendingHpLoss), c.loss);
        EXPECT_EQ(get8(k + kHitEvent), 0);
        EXPECT_EQ(create.calls().back().a[0], kControl);
        EXPECT_EQ(create.calls().back().a[1], sym::field::hit_amount_descriptor);
        EXPECT_EQ(s16(kDisplay + 0x94), c.loss);
        EXPECT_EQ(get8(kDisplay + 0x96), c.b_acts ? 0 : 1);
        EXPECT_EQ(get8(kDisplay + 0x97), 3);
    }
}

TEST_F(HitRulesTest, ShowLossWithoutAFreeProcessStillSetsTheLoss) {
    fake(sym::process_create_child).returns(0);
    acting(false);
    put8(B + kHitEvent, 2);
    put16(B + kDamageLeft, 5);
    const auto before = snapshot();
    call(sym::battle::battle_hit_show_loss, {kControl});
    EXPECT_EQ(s16(B + kPendingHpLoss), 2);
    EXPECT_EQ(before.changed_outside(rdram(), {{B, B + kRecordSize}}), std::vector<uint32_t>{});
}

TEST_F(HitRulesTest, ShowLossNeedsTheLossEvent) {
    auto& create = fake(sym::process_create_child).returns(kDisplay);
    acting(false);
    put8(B + kHitEvent, 1);
    put16(B + kDamageLeft, 5);
    EXPECT_EQ(call(sym::battle::battle_hit_show_loss, {kControl}), 0u);
    EXPECT_EQ(get8(B + kHitEvent), 1);
    EXPECT_EQ(s16(B + kPendingHpLoss), 0);
    EXPECT_EQ(create.count(), 0u);
}

// ---- Move zones and the move check ------------------------------------------

TEST_F(HitRulesTest, MoveZonesMirrorSingleBitsOfAPairInTheMirroredStance) {
    struct Case {
        uint8_t zones;
        uint32_t stance;
        uint8_t mask_before, mask, count;
    };
    const Case cases[] = {
        {0x00, 2, 0x00, 0x02, 2},  // no zone byte: bit 1, counted twice
        {0x00, 3, 0x20, 0x02, 2}, {0x04, 2, 0x00, 0x04, 1}, {0x04, 3, 0x00, 0x08, 1},
        {0x08, 3, 0x00, 0x04, 1}, {0x0C, 3, 0x00, 0x0C, 2},  // both bits of a pair stay
        {0x10, 3, 0x00, 0x20, 1}, {0x20, 3, 0x00, 0x10, 1}, {0x31, 3, 0x00, 0x31, 3},
        {0x03, 3, 0x00, 0x03, 2},  // bits 0 and 1 are never mirrored
        {0x14, 3, 0x02, 0x2A, 3},  // ORed into the mask there
        {0xC0, 2, 0x00, 0x00, 0},  // bits 6-7 are no zones
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zones " << int{c.zones} << " stance " << c.stance);
        stance(A, c.stance);
        use_move(A, 50);
        put8(move_row(50) + kMoveZones, c.zones);
        put8(A + kZoneCount, 0);
        put8(B + kZoneMask, c.mask_before);
        call(sym::battle::battle_collect_move_zones, {A, B});
        EXPECT_EQ(get8(B + kZoneMask), c.mask);
        EXPECT_EQ(get8(A + kZoneCount), c.count);
        EXPECT_EQ(get8(B + kZoneCount), c.count);
    }
}

TEST_F(HitRulesTest, MoveCheckCollectsZonesButHitsOnlyAStandingFighterWithTheMarkSet) {
    struct Case {
        uint32_t state, event, hit_mark, down_bits;
        bool collects, hits;
    };
    const Case cases[] = {
        {2, 1, 1, 0, true, true},           {7, 1, 1, 0, true, true},   {4, 1, 0, 0, true, false},  // unmarked
        {5, 1, 1, 0x20000000, true, false},                              // the other fighter is down
        {6, 1, 1, 0x40000000, true, false}, {3, 1, 1, 0, false, false},  // not a move state
        {8, 1, 1, 0, false, false},         {2, 2, 1, 0, false, false},  // not the move event
        {2, 0, 1, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " event " << c.event << " mark " << c.hit_mark);
        const size_t resolved = resolve_->count();
        acting(true);
        state(B, c.state);
        put8(B + kHitMark, c.hit_mark);
        use_move(B, 50);
        put8(move_row(50) + kMoveZones, 0x01);
        put8(B + kZoneCount, 5);
        put8(A + kHitEvent, c.event);
        put8(A + kZoneMask, 0);
        put32(A + kFlags, c.down_bits);
        EXPECT_EQ(call(sym::battle::battle_hit_check_move, {kControl}), c.hits ? 1u : 0u);
        EXPECT_EQ(get8(A + kHitEvent), c.collects ? 0 : c.event);
        EXPECT_EQ(get8(A + kZoneMask), c.collects ? 0x01 : 0);
        EXPECT_EQ(get8(B + kZoneCount), c.collects ? 1 : 5);
        EXPECT_EQ(resolve_->count(), resolved + (c.hits ? 1 : 0));
    }
    EXPECT_EQ(resolve_->call().a[0], kControl);
}

// ---- Core states and the counter --------------------------------------------

TEST_F(HitRulesTest, CoreStateEventIsConsumedAndCountedWhenMarked) {
    struct Case {
        uint32_t state, event, hit_mark, hits_before;
        uint32_t result, hits_after;
        bool resolves;
    };
    const Case cases[] = {
        {12, 1, 1, 4, 1, 5, true},  {19, 3, 1, 255, 1, 0, true},  // 8-bit count
        {12, 1, 0, 4, 1, 4, false},                               // consumed, not counted
        {12, 0, 1, 4, 0, 4, false}, {11, 1, 1, 4, 0, 4, false},  {15, 1, 1, 4, 0, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " event " << c.event << " mark " << c.hit_mark);
        const size_t resolved = resolve_->count();
        acting(false);
        state(A, c.state);
        put8(A + kHitEvent, c.event);
        put8(A + kHitMark, c.hit_mark);
        put8(A + kResolvedHits, c.hits_before);
        EXPECT_EQ(call(sym::battle::battle_hit_check_core_state, {kControl}), c.result);
        EXPECT_EQ(get8(A + kHitEvent), c.result == 1 ? 0 : c.event);
        EXPECT_EQ(get8(A + kResolvedHits), c.hits_after);
        EXPECT_EQ(resolve_->count(), resolved + (c.resolves ? 1 : 0));
    }
}

TEST_F(HitRulesTest, CounterPicksMove80Or81ByStanceBitsAndFacing) {
    struct Case {
        uint32_t bits;
        uint32_t faced;
        uint8_t move;
    };
    put8(move_row(80) + kMoveZones, 0x04);
    put8(move_row(81) + kMoveZones, 0x10);
    auto& faced = fake(sym::battle_core::combatant_is_faced_by_opponent);
    for (const Case& c :
         {Case{1, 1, 81}, Case{1, 0, 80}, Case{0, 1, 80}, Case{0, 0, 81}, Case{2, 1, 80}, Case{3, 0, 81}}) {
        SCOPED_TRACE(testing::Message() << "bits " << c.bits << " faced " << c.faced);
        faced.returns(c.faced);
        acting(false);
        state(A, 15);
        put8(A + kHitMark, 1);
        put32(A + kFlags, c.bits << 19);
        put16(A + kPower, 150);
        put16(A + kPendingPowerLoss, 0);
        put8(B + kHitEvent, 1);
        put8(B + kZoneMask, 0x3F);
        EXPECT_EQ(call(sym::battle::battle_hit_check_counter, {kControl}), 1u);
        EXPECT_EQ(faced.calls().back().a[0], B);
        EXPECT_EQ(get8(A + kMoveIndex), c.move);
        EXPECT_EQ(get32(A + kMoveRow), move_row(c.move));
        EXPECT_EQ(get8(B + kZoneMask), c.move == 80 ? 0x04 : 0x10);
        EXPECT_EQ(get8(A + kZoneCount), 1);
        EXPECT_EQ(get8(B + kZoneCount), 1);
        EXPECT_EQ(get8(A + kHitMark), 0);
        EXPECT_EQ(get8(B + kHitEvent), 0);
        EXPECT_EQ(get16(A + kPowerAtLink), 150);     // the costs are set for the new move
        EXPECT_EQ(s16(A + kPendingPowerLoss), 100);  // state 15 takes at most 100
        EXPECT_EQ(resolve_->calls().back().a[0], kControl);
    }
}

TEST_F(HitRulesTest, CounterNeedsState15TheMarkAndAnEvent) {
    struct Case {
        uint32_t state, hit_mark, event;
    };
    auto& faced = fake(sym::battle_core::combatant_is_faced_by_opponent);
    acting(true);
    for (const Case& c : {Case{14, 1, 1}, Case{15, 0, 1}, Case{15, 1, 0}}) {
        state(B, c.state);
        put8(B + kHitMark, c.hit_mark);
        put8(A + kHitEvent, c.event);
        const auto before = snapshot();
        EXPECT_EQ(call(sym::battle::battle_hit_check_counter, {kControl}), 0u);
        EXPECT_TRUE(before.changed_outside(rdram(), {}).empty());
    }
    EXPECT_EQ(faced.count(), 0u);
    EXPECT_EQ(resolve_->count(), 0u);
}

}  // namespace
