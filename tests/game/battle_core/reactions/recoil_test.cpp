// The recoil: the threshold frame by move (at once, fixed, a fraction of the
// animation's length; the opponent's move for a follower), the wait of the
// driver and of a follower whose animation has not ended, the counter that
// turns the exchange round with its counter move, the state-17 exchange and
// the release of both fighters.
#include <gtest/gtest.h>

#include <cstdint>

#include "two_fighters_fixture.h"

namespace {

using namespace two_fighters_test;

inline constexpr uint32_t kRow = 0x80331000;
inline constexpr uint32_t kMoverSequence = 0x80331100, kPartnerSequence = 0x80331200;
inline constexpr uint32_t kReleaseId = 0x01900050;

class RecoilTest : public TwoFighters {
protected:
    void SetUp() override {
        TwoFighters::SetUp();
        length = &fake(sym::anim_last_frame).returns(21);
        reverse = &fake(sym::model_flags_set_0002);
        costs = &fake(sym::battle::battle_set_pending_costs);
        bump = &fake(sym::battle::battle_bump_hit_counters);
        camera = &fake(sym::battle_core::move_camera_start);
        exchange = &fake(sym::battle_core::fighter_disengage_start);
        find = &fake(sym::battle_core::paired_move_entry_find).returns(kRow);
        putd(sym::battle_core::recoil_fraction, 0.5);
        put32(kRow + 0x0C, kMoverSequence);
        put32(kRow + 0x10, kPartnerSequence);
        put_request(sym::battle_core::fighter_stand_block, kReleaseId, 0x00000100, 1.0f);
    }
    void follower(uint32_t record, bool on) { set_flag_field(record, cb::kFlagFollower, 12, on ? 1 : 0); }
    testkit::Fake *length = nullptr, *reverse = nullptr, *costs = nullptr, *bump = nullptr, *camera = nullptr,
                  *exchange = nullptr, *find = nullptr;
};

TEST_F(RecoilTest, WaitTurnsTheAnimationBackOnceTheMovesThresholdIsPassed) {
    const struct {
        uint32_t own_move, other_move;
        bool is_follower;
        uint32_t frame;
        bool reversed;
    } cases[] = {
        {59, 0, false, 0, false},  {59, 0, false, 1, true},  {61, 0, false, 1, true},  // at once
        {43, 0, false, 10, false}, {43, 0, false, 11, true},                           // 10 frames
        {20, 0, false, 10, false}, {20, 0, false, 11, true},                           // 21 x 0.5 = 10
        {59, 20, true, 1, false},  {20, 60, true, 1, true},                            // the opponent's move
    };
    for (const auto& c : cases) {
        fresh();
        put8(R + cb::kMoveIndex, c.own_move);
        put8(Q + cb::kMoveIndex, c.other_move);
        follower(R, c.is_follower);
        put16(kM + 0x20, c.frame);
        run_on(sym::battle_core::fighter_recoil_wait);
        ASSERT_EQ(sequence->count(), 1u);
        EXPECT_EQ(sequence->call().a[0], kF);
        EXPECT_EQ(sequence->call().a[2], 0u);
        EXPECT_EQ(reverse->count(), c.reversed ? 1u : 0u) << c.own_move << " " << c.frame;
        if (c.reversed) {
            EXPECT_EQ(reverse->call().a[0], kList);
            EXPECT_EQ(reverse->call().a[1], kM + 0x22);
        }
        EXPECT_EQ(sent_to(kF), c.reversed ? sym::battle_core::fighter_recoil_end : 0u);
        // The length is that of the model's current request, for the other moves only.
        const bool by_length = (c.is_follower ? c.other_move : c.own_move) == 20;
        ASSERT_EQ(length->count(), by_length ? 1u : 0u);
        if (by_length) EXPECT_EQ(length->call().a[0], kM + 0x1C);
    }
}

TEST_F(RecoilTest, EndWaitsForTheAnimationAndTheFollowerBit) {
    put8(R + cb::kActionState, 16);
    put8(R + cb::kExchangeMark, 1);
    for (const auto& c : {std::pair{0u, true}, std::pair{1u, false}}) {
        animate->returns(c.first);
        follower(R, c.second);
        run_on(sym::battle_core::fighter_recoil_end);
        EXPECT_EQ(go->count(), 0u);
        EXPECT_EQ(set_parts->count() + exchange->count() + find->count(), 0u);
    }
    EXPECT_EQ(animate->count(), 2u);
}

TEST_F(RecoilTest, CounterTurnsTheExchangeRoundWithItsCounterMove) {
    const struct {
        bool counter_move_set;
        uint32_t move, move_after;
        bool row_rewritten;
    } cases[] = {
        {false, 50, 50, false}, {false, 30, 78, true}, {false, 79, 78, true},
        {true, 79, 79, false},  {true, 50, 79, true},
    };
    for (const auto& c : cases) {
        fresh();
        animate->returns(1);
        follower(R, true);
        put8(R + cb::kActionState, 16);
        put8(R + cb::kExchangeMark, 1);
        put32(R + cb::kFlags2, c.counter_move_set ? 0x10000000u : 0);
        put8(R + cb::kMoveIndex, c.move);
        put32(R + cb::kMoveRow, 0x11111111);
        put8(sym::battle_acting_side, 1);
        put8(R + cb::kImpactByte, 1);
        put8(Q + cb::kImpactByte, 1);
        put16(kM + 0x82, 7);
        put16(kN + 0x82, 7);
        run_on(sym::battle_core::fighter_recoil_end);

        EXPECT_EQ(get32(R + cb::kFlags) & cb::kFlagFollower, 0u);
        EXPECT_NE(get32(Q + cb::kFlags) & cb::kFlagFollower, 0u);
        EXPECT_EQ(get8(sym::battle_acting_side), 0);  // toggled back to the first target
        EXPECT_EQ(costs->count(), 1u);
        EXPECT_EQ(bump->count(), 1u);
        EXPECT_EQ(get8(R + cb::kActionState), 2);
        EXPECT_EQ(get8(R + cb::kLinkCleared), 1);
        EXPECT_EQ(get8(R + cb::kMoveIndex), c.move_after) << c.move;
        EXPECT_EQ(get32(R + cb::kMoveRow), c.row_rewritten ? cb::move_row(c.move_after) : 0x11111111u) << c.move;
        EXPECT_EQ(find->call().a[0], c.move_after);
        EXPECT_EQ(get8(R + cb::kImpactByte) + get8(Q + cb::kImpactByte), 0);
        EXPECT_EQ(get32(kM + 0x7C), kMoverSequence);
        EXPECT_EQ(get32(kN + 0x7C), kPartnerSequence);
        for (uint32_t m : {kM, kN}) {
            EXPECT_EQ(get16(m + 0x80), 2);
            EXPECT_EQ(get16(m + 0x82), 0);
        }
        ASSERT_EQ(camera->count(), 1u);
        EXPECT_EQ(camera->call().a[0], kF);
        EXPECT_EQ(camera->call().a[1], f32_bits(1.0f));
        ASSERT_EQ(go->count(), 2u);
        EXPECT_EQ(go->call(0).a[0], kF);
        EXPECT_EQ(sent_to(kF), sym::battle_core::func_80368374_1323044);
        EXPECT_EQ(sent_to(kO), sym::battle_core::func_80368374_1323044);
    }
}

TEST_F(RecoilTest, ExchangeOfState17AndTheReleaseOfBothFighters) {
    animate->returns(1);
    follower(R, true);
    put8(R + cb::kActionState, 17);
    put8(R + cb::kHitMark, 1);
    run_on(sym::battle_core::fighter_recoil_end);
    ASSERT_EQ(exchange->count(), 1u);
    EXPECT_EQ(exchange->call().a[0], kF);
    EXPECT_EQ(exchange->call().a[1], kList);
    EXPECT_EQ(go->count() + set_parts->count(), 0u);

    // State 16 without exchange flag B, or 17 without flag A, releases both.
    for (uint32_t state : {16u, 17u}) {
        fresh();
        animate->returns(1);
        follower(R, true);
        put8(R + cb::kActionState, state);
        put8(R + cb::kHitMark, state == 16 ? 1 : 0);
        put8(R + cb::kExchangeMark, state == 17 ? 1 : 0);
        stance(R, 3);
        stance(Q, 1);
        put32(R + cb::kFlags, get32(R + cb::kFlags) | cb::kFlagPartnerBit);
        put32(Q + cb::kFlags, get32(Q + cb::kFlags) | cb::kFlagPartnerBit);
        run_on(sym::battle_core::fighter_recoil_end);
        EXPECT_EQ(exchange->count(), 0u);
        EXPECT_EQ(get32(kM + 0x1C), kReleaseId);
        EXPECT_EQ(get32(kM + 0x20), 0x00000110u);  // mirrored
        EXPECT_EQ(get32(kN + 0x1C), kReleaseId);
        EXPECT_EQ(get32(kN + 0x20), 0x00000100u);
        ASSERT_EQ(set_parts->count(), 2u);
        EXPECT_EQ(set_parts->call(0).a[2], 0x00000110u);
        EXPECT_EQ(set_parts->call(1).a[2], 0x00000100u);
        // The opponent's parts are current for its request, the own ones again afterwards.
        ASSERT_EQ(lists->count(), 2u);
        EXPECT_EQ(lists->call(0).a[0], kO);
        EXPECT_EQ(lists->call(1).a[0], kF);
        for (uint32_t rec : {R, Q}) {
            EXPECT_EQ(get32(rec + cb::kFlags) & cb::kFlagPartnerBit, 0u);
            EXPECT_NE(get32(rec + cb::kFlags2) & 0x80000000u, 0u);
        }
        EXPECT_EQ(sent_to(kF), sym::battle_core::fighter_neutral_state);
        EXPECT_EQ(sent_to(kO), sym::battle_core::fighter_neutral_state);
    }
}

}  // namespace
