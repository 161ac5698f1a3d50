// The resolution of a linked action's hit and its bookkeeping: damage or the
// battle core's special states, the follow-up by the pair of action states,
// the linked-action counters, the player's hit tallies and the move level.
#include <gtest/gtest.h>

#include <vector>

#include "hit_fixture.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using namespace game::combatant;

using namespace hit_test;

constexpr uint32_t kGiven = sym::player_attributes + kAttrHitsGiven;
constexpr uint32_t kTaken = sym::player_attributes + kAttrHitsTaken;

using HitResolutionTest = HitFixture;

// ---- Resolution -------------------------------------------------------------

class ResolveTest : public HitResolutionTest {
protected:
    void SetUp() override {
        HitResolutionTest::SetUp();
        cost_ = &fake(sym::battle::battle_hit_stamina_cost).returns(0x1234);
        offence_ = &fake(sym::battle::func_8022DB40_10F7A60).returns(0xFFFF0321);
        defence_ = &fake(sym::battle::combatant_zone_defence).returns(0x00010123);
        amount_ = &fake(sym::battle::func_80230DD4_10FACF4).returns(0x70042);
        damage_ = &fake(sym::battle::combatant_apply_damage);
        state12_ = &fake(sym::battle_core::func_80379904_13345D4);
        state19_ = &fake(sym::battle_core::func_8037A884_1335554);
    }
    testkit::Fake *cost_, *offence_, *defence_, *amount_, *damage_, *state12_, *state19_;
};

TEST_F(ResolveTest, OrdinaryStatesAndTheCounterDealDamageThroughTheDamageRoutines) {
    for (uint32_t s : {0u, 2u, 8u, 10u, 15u}) {
        SCOPED_TRACE(s);
        const size_t n = damage_->count();
        acting(true);
        state(B, s);
        put8(A + kEffectStanceCountdown, 0);
        put8(A + kFlags, 0xFF);
        call(sym::battle::battle_resolve_hit, {kControl});
        ASSERT_EQ(damage_->count(), n + 1);
        EXPECT_EQ(cost_->calls().back().a[0], kControl);
        EXPECT_EQ(cost_->calls().back().a[1], B);
        EXPECT_EQ(offence_->calls().back().a[0], B);
        EXPECT_EQ(defence_->calls().back().a[0], A);
        const auto& amount = amount_->calls().back();
        EXPECT_EQ(amount.a[0], kControl);
        EXPECT_EQ(amount.a[1], 0x0321u);  // values cut to 16 bits
        EXPECT_EQ(amount.a[2], 0x0123u);
        EXPECT_EQ(amount.a[3], A);
        EXPECT_EQ(damage_->calls().back().a[0], B);
        EXPECT_EQ(damage_->calls().back().a[1], 0x0042u);
        EXPECT_EQ(get8(A + kFlags), 0xFF);  // no countdown: the stance field stays
    }
    EXPECT_EQ(state12_->count() + state19_->count(), 0u);
    // In order: the stamina cost, both values, the amount, the damage.
    const std::vector<uint32_t> order{sym::battle::battle_hit_stamina_cost, sym::battle::func_8022DB40_10F7A60,
                                      sym::battle::combatant_zone_defence, sym::battle::func_80230DD4_10FACF4,
                                      sym::battle::combatant_apply_damage};
    EXPECT_EQ(std::vector<uint32_t>(call_log().end() - 5, call_log().end()), order);
}

TEST_F(ResolveTest, ADamagingHitEndsTheOtherRecordsEffectStanceCountdown) {
    acting(false);
    state(A, 4);
    put8(B + kEffectStanceCountdown, 9);
    put32(B + kFlags, 0xFFFFFFFF);
    call(sym::battle::battle_resolve_hit, {kControl});
    EXPECT_EQ(get8(B + kEffectStanceCountdown), 0);
    EXPECT_EQ(get32(B + kFlags), ~kFlagEffectStanceMask);
}

TEST_F(ResolveTest, MarkedSpecialStatesGoToTheBattleCoreOthersGetNothing) {
    struct Case {
        uint32_t state, hit_mark, state_after_12;
        size_t calls12, calls19;
        uint8_t node_mark;
    };
    const Case cases[] = {
        {12, 1, 12, 1, 0, 3},
        {12, 1, 19, 1, 1, 3},  // state 12 turned into 19: both in one call
        {19, 1, 19, 0, 1, 3},
        {12, 0, 19, 0, 0, 2},
        {19, 0, 19, 0, 0, 2},
        // Other states: the mark advances, nothing is handed over.
        {11, 1, 11, 0, 0, 3},
        {13, 1, 13, 0, 0, 3},
        {14, 1, 14, 0, 0, 3},
        {16, 1, 16, 0, 0, 3},
        {18, 0, 18, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " mark " << c.hit_mark);
        const size_t n12 = state12_->count(), n19 = state19_->count();
        acting(false);
        state(A, c.state);
        put8(A + kHitMark, c.hit_mark);
        put8(kNodeA + kNodeSpecialHitMark, 2);
        state12_->does([&](uint8_t*, MipsContext*) { state(A, c.state_after_12); });
        call(sym::battle::battle_resolve_hit, {kControl});
        EXPECT_EQ(state12_->count() - n12, c.calls12);
        EXPECT_EQ(state19_->count() - n19, c.calls19);
        EXPECT_EQ(get8(kNodeA + kNodeSpecialHitMark), c.node_mark);
    }
    EXPECT_EQ(state12_->call().a[0], kControl);
    EXPECT_EQ(state12_->call().a[1], A);
    EXPECT_EQ(state19_->call().a[1], A);
    EXPECT_EQ(damage_->count(), 0u);
}

TEST_F(ResolveTest, TheCheckOfSideAsFighterMarksSideBsNode) {
    acting(true);
    state(B, 12);
    put8(B + kHitMark, 1);
    put8(kNodeA + kNodeSpecialHitMark, 2);
    put8(kNodeB + kNodeSpecialHitMark, 2);
    call(sym::battle::battle_resolve_hit, {kFighterA});
    EXPECT_EQ(get8(kNodeA + kNodeSpecialHitMark), 2);
    EXPECT_EQ(get8(kNodeB + kNodeSpecialHitMark), 3);
    EXPECT_EQ(state12_->call().a[1], B);
}

// ---- Hit tallies ------------------------------------------------------------

TEST_F(HitResolutionTest, TalliesCountTheHitZonesOfEachSide) {
    struct Case {
        bool b_acts;
        uint32_t mode, stance, move;
        uint8_t tally_zones, zone_mask;
        uint32_t given, taken;  // bits of the tallies counted
    };
    const Case cases[] = {
        {false, 4, 2, 40, 0x05, 0x3F, 0x05, 0},  // the move's tally zones
        {false, 4, 3, 40, 0x05, 0x3F, 0x05, 0},  // other moves keep them in the mirrored stance
        {false, 4, 3, 83, 0x06, 0x3F, 0x03, 0},  // 83 halves them
        {false, 4, 2, 83, 0x06, 0x3F, 0x06, 0},  // ... only in the mirrored stance
        {false, 4, 3, 62, 0x05, 0x3F, 0x0A, 0},  // 62, 63, 82, 84, 85 double them
        {false, 4, 3, 63, 0x01, 0x3F, 0x02, 0}, {false, 4, 3, 82, 0x01, 0x3F, 0x02, 0},
        {false, 4, 3, 84, 0x01, 0x3F, 0x02, 0}, {false, 4, 3, 85, 0x30, 0x3F, 0x20, 0},  // bit 5 moves past the tallies
        {true, 4, 3, 62, 0x01, 0x24, 0, 0x24},  // side B acts: side A's zone mask, never shifted
        {false, 10, 2, 40, 0x3F, 0x3F, 0, 0},   // versus: nothing
        {true, 11, 2, 40, 0x3F, 0x3F, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "b acts " << c.b_acts << " mode " << c.mode << " stance " << c.stance
                                        << " move " << c.move);
        for (uint32_t i = 0; i < 6; i++) {
            put16(kGiven + 2 * i, 100 + i);
            put16(kTaken + 2 * i, 200 + i);
        }
        acting(c.b_acts);
        put16(kGameMode, c.mode);
        put32(A + kFlags, c.stance << kFlagStanceShift);
        use_move(A, c.move);
        put8(move_row(c.move) + kMoveTallyZones, c.tally_zones);
        put8(A + kZoneMask, c.zone_mask);
        call(sym::battle::battle_tally_hit_mask);
        for (uint32_t i = 0; i < 6; i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(get16(kGiven + 2 * i), 100 + i + (c.given >> i & 1));
            EXPECT_EQ(get16(kTaken + 2 * i), 200 + i + (c.taken >> i & 1));
        }
    }
}

TEST_F(HitResolutionTest, TalliesStopAt9999) {
    acting(false);
    use_move(A, 40);
    put8(move_row(40) + kMoveTallyZones, 0x03);
    put16(kGiven, 9998);
    put16(kGiven + 2, 9999);
    call(sym::battle::battle_tally_hit_mask);
    call(sym::battle::battle_tally_hit_mask);
    EXPECT_EQ(get16(kGiven), 9999);
    EXPECT_EQ(get16(kGiven + 2), 9999);
}

// ---- Linked-action counters -------------------------------------------------

TEST_F(HitResolutionTest, LinkCountersCountBothRecordsAndTheActingOneUnlessState11) {
    struct Case {
        bool b_acts;
        uint32_t state;
        uint8_t acting_before, both_a, both_b;
        uint8_t acting_after, both_a_after, both_b_after;
    };
    const Case cases[] = {
        {false, 2, 3, 5, 6, 4, 6, 7},
        {true, 2, 3, 5, 6, 4, 6, 7},
        {false, 11, 3, 5, 6, 3, 6, 7},            // state 11: not the acting record's own
        {true, 0, 255, 255, 254, 255, 255, 255},  // counters stop at 255
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "b acts " << c.b_acts << " state " << c.state);
        const uint32_t t = c.b_acts ? B : A, k = c.b_acts ? A : B;
        acting(c.b_acts);
        state(t, c.state);
        put8(t + kLinksActing, c.acting_before);
        put8(k + kLinksActing, 9);
        put8(A + kLinksBoth, c.both_a);
        put8(B + kLinksBoth, c.both_b);
        call(sym::battle::battle_bump_hit_counters);
        EXPECT_EQ(get8(t + kLinksActing), c.acting_after);
        EXPECT_EQ(get8(k + kLinksActing), 9);
        EXPECT_EQ(get8(A + kLinksBoth), c.both_a_after);
        EXPECT_EQ(get8(B + kLinksBoth), c.both_b_after);
    }
}

// ---- Follow-up --------------------------------------------------------------

TEST_F(HitResolutionTest, FollowUpByThePairOfActionStates) {
    struct Case {
        uint32_t s, k;
        uint32_t routine;  // 0: none
        int exchange;      // the other record's mark afterwards; -1 untouched
    };
    const uint32_t take = sym::battle::battle_contest_follow_up, k18 = sym::battle::battle_contest_block,
                   k14_17 = sym::battle::battle_contest_evade, k15_16 = sym::battle::battle_contest_counter,
                   pair = sym::battle::battle_contest_throw;
    const Case cases[] = {
        {0, 13, take, -1},   {1, 13, take, -1},   {9, 13, take, -1},   {10, 13, take, -1},  {0, 14, 0, -1},
        {2, 18, k18, -1},    {2, 17, k14_17, -1}, {2, 16, k15_16, -1}, {2, 13, 0, 1},       {2, 14, 0, 0},
        {2, 15, 0, 0},       {2, 12, 0, -1},      {4, 14, k14_17, -1}, {7, 15, k15_16, -1}, {5, 17, 0, -1},
        {8, 15, k15_16, -1}, {8, 14, 0, -1},      {12, 0, pair, -1},   {19, 18, pair, -1},  {3, 13, 0, -1},
        {11, 13, 0, -1},     {15, 15, 0, -1},
    };
    std::vector<testkit::Fake*> routines;
    for (uint32_t r : {take, k18, k14_17, k15_16, pair}) routines.push_back(&fake(r));
    for (bool b_acts : {false, true}) {
        const uint32_t t = b_acts ? B : A, k = b_acts ? A : B;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "b acts " << b_acts << " states " << c.s << ", " << c.k);
            const size_t logged = call_log().size();
            acting(b_acts);
            state(t, c.s);
            state(k, c.k);
            put8(k + kExchangeMark, 7);
            put8(t + kExchangeMark, 7);
            call(sym::battle::battle_link_follow_up);
            const std::vector<uint32_t> called(call_log().begin() + static_cast<long>(logged), call_log().end());
            EXPECT_EQ(called, c.routine != 0 ? std::vector<uint32_t>{c.routine} : std::vector<uint32_t>{});
            EXPECT_EQ(get8(k + kExchangeMark), c.exchange < 0 ? 7 : c.exchange);
            EXPECT_EQ(get8(t + kExchangeMark), 7);
            if (c.routine != 0) {
                for (testkit::Fake* f : routines) {
                    if (f->vram() != c.routine) continue;
                    EXPECT_EQ(f->calls().back().a[0], k);
                    EXPECT_EQ(f->calls().back().a[1], t);
                }
            }
        }
    }
}

// ---- Move level -------------------------------------------------------------

TEST_F(HitResolutionTest, MoveLevelIsTheMoveValueOverFiftyForMoveStates) {
    struct Case {
        uint32_t state;
        int16_t value;
        uint8_t level;  // 0xEE: untouched
    };
    const Case cases[] = {
        {2, -120, 2}, {4, 149, 2},    {8, 150, 3},    {7, 49, 0},      {5, -32768, 655 & 0xFF},  // low 8 bits kept
        {19, 500, 0}, {0, 500, 0xEE}, {3, 500, 0xEE}, {12, 500, 0xEE},
    };
    use_move(B, 40);
    put8(move_row(40) + kMoveScalingSlot, 17);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " value " << c.value);
        state(B, c.state);
        put16(B + kMoveSlots + kMoveSlotSize * 17 + kSlotValue, static_cast<uint16_t>(c.value));
        put8(B + kSkillLevel, 0xEE);
        call(sym::battle::combatant_set_move_level, {B, A});
        EXPECT_EQ(get8(B + kSkillLevel), c.level);
    }
}

}  // namespace
