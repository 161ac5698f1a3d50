// The turn reaction: the turn by the move's angle (the other way when
// mirrored), the turned animation with its mirror flag or the kind's state 0,
// the hand-over to the action's end or the turn's end, the turn of the
// opponent's paired move, and the turn's end by both fighters' gauges and
// down states.
#include <gtest/gtest.h>

#include <cstdint>

#include "two_fighters_fixture.h"

namespace {

using namespace two_fighters_test;

inline constexpr uint32_t kStateZeroId = 0x01234567;
inline constexpr uint32_t kTurnIds[4] = {0x0DEAD000, 0x01900201, 0x01900202, 0x01900203};

class TurnReactionTest : public TwoFighters {
protected:
    void SetUp() override {
        TwoFighters::SetUp();
        rotate = &fake(sym::battle::battle_actor_rotate_boxes);
        state_request = &fake(sym::battle::battle_actor_request_state).does([this](uint8_t*, MipsContext* c) {
            put_request(static_cast<uint32_t>(c->r4), kStateZeroId, 0x00050010, 2.0f);
        });
        rumble_stop = &fake(sym::battle::battle_actor_rumble_stop);
        start_down = &fake(sym::battle_core::fighter_start_down);
        put_request(sym::battle_core::turn_request_default, 0, 0x00030100, 1.5f);
        for (uint32_t i = 0; i < 4; i++) put32(sym::battle_core::turn_anim_ids + 4 * i, kTurnIds[i]);
    }
    testkit::Fake *rotate = nullptr, *state_request = nullptr, *rumble_stop = nullptr, *start_down = nullptr;
};

TEST_F(TurnReactionTest, StartTurnsTheFighterAndPlaysTheAnimationOfTheTurnedState) {
    const struct {
        uint32_t stance, yaw, angle, state;
        uint32_t yaw_after, rotated, id, frame_flags, next, stance_after;
    } cases[] = {
        // Facing wraps past a full turn; the turned animation keeps the template's flags.
        {0, 0x1F00, 0x0400, 2, 0x0300, 0x0400, kTurnIds[2], 0x00030100, sym::battle_core::fighter_turn_reaction_end, 0},
        // Mirrored: turned the other way, the mirror flag toggled and the stance cleared.
        {3, 0x0100, 0x0400, 1, 0x1D00, 0xFFFFFC00, kTurnIds[1], 0x00030110, sym::battle_core::fighter_turn_reaction_end,
         0},
        {3, 0x0100, 0xFC00, 3, 0x0500, 0x0400, kTurnIds[3], 0x00030110, sym::battle_core::fighter_turn_reaction_end, 0},
        // Left facing: the kind's state 0 and the action's end, the stance kept.
        {3, 0x0100, 0x0400, 0, 0x1D00, 0xFFFFFC00, kStateZeroId, 0x00050010, sym::battle_core::strike_return_neutral,
         3},
    };
    for (const auto& c : cases) {
        fresh();
        stance(R, c.stance);
        turned(R, 1);
        put16(kRootF + 0x12, c.yaw);
        args({kF, kList, c.angle, c.state});
        run_at(sym::battle_core::fighter_turn_reaction_start);
        EXPECT_EQ(get16(kRootF + 0x12), c.yaw_after);
        ASSERT_EQ(rotate->count(), 1u);
        EXPECT_EQ(rotate->call().a[0], kF);
        EXPECT_EQ(rotate->call().a[1], c.rotated);
        EXPECT_EQ(turned(R), c.state);
        EXPECT_EQ(state_request->count(), c.state == 0 ? 1u : 0u);
        if (c.state == 0) EXPECT_EQ(state_request->call().a[2], 0u);
        EXPECT_EQ(get32(kM + 0x1C), c.id);
        EXPECT_EQ(get32(kM + 0x20), c.frame_flags);
        ASSERT_EQ(set_parts->count(), 1u);
        EXPECT_EQ(set_parts->call().a[0], kList);
        EXPECT_EQ(set_parts->call().a[1], c.id);
        EXPECT_EQ(set_parts->call().a[2], c.frame_flags);
        EXPECT_EQ(set_parts->call().a[3], get32(kM + 0x24));
        ASSERT_EQ(animate->count(), 1u);
        EXPECT_EQ(animate->call().a[1], kM);
        EXPECT_EQ(sent_to(kF), c.next);
        EXPECT_EQ(flag_field(R, cb::kFlagStanceMask, kStanceShift), c.stance_after);
        EXPECT_EQ(get32(sym::battle_core::turn_request_default), 0u);  // the template is kept
    }
}

TEST_F(TurnReactionTest, ByOpponentMoveTakesTheAngleAndTurnedStateOfThePairedMoveRow) {
    const uint32_t row = 0x80331000;
    auto& find = fake(sym::battle_core::paired_move_entry_find).returns(row);
    auto& start = fake(sym::battle_core::fighter_turn_reaction_start);
    put8(Q + cb::kMoveIndex, 50);
    put8(R + cb::kMoveIndex, 20);
    const struct {
        uint8_t byte1;
        uint16_t angle;
        uint32_t state, angle_arg;
    } cases[] = {{0xBF, 0xFC00, 2, 0xFFFFFC00}, {0x3F, 0x0800, 0, 0x0800}};
    for (const auto& c : cases) {
        put8(row + 1, c.byte1);
        put16(row + 8, c.angle);
        run_on(sym::battle_core::fighter_turn_reaction_by_opponent_move);
        EXPECT_EQ(find.calls().back().a[0], 50u);
        EXPECT_EQ(start.calls().back().a[0], kF);
        EXPECT_EQ(start.calls().back().a[1], kList);
        EXPECT_EQ(start.calls().back().a[2], c.angle_arg);
        EXPECT_EQ(start.calls().back().a[3], c.state);
    }
}

TEST_F(TurnReactionTest, EndLeavesAtOnceByBothGauges) {
    const uint32_t knocked = sym::battle::battle_fighter_down_wait,
                   check = sym::battle_core::fighter_get_up_check_handler;
    const struct {
        int16_t own_hp;
        uint32_t own_down;
        int16_t other_hp;
        uint32_t other_down;
        bool goes_down;
        uint32_t next, down_after;
        bool tidied;
    } cases[] = {
        {100, 0, 100, 0, true, 0, 0, true},          // both standing
        {100, 0, 0, 0, false, check, 0, true},       // opponent out
        {100, 0, 100, 1, false, check, 0, true},     // opponent down
        {0, 0, 100, 0, false, knocked, 1, false},    // gauge exhausted at exactly 0
        {100, 3, 100, 0, false, knocked, 3, false},  // already down: kept
    };
    for (const auto& c : cases) {
        fresh();
        put16(R + cb::kHp, static_cast<uint16_t>(c.own_hp));
        put16(Q + cb::kHp, static_cast<uint16_t>(c.other_hp));
        put32(R + cb::kFlags, cb::kFlagPartnerBit | (c.own_down << kDownShift));
        put32(Q + cb::kFlags, c.other_down << kDownShift);
        put8(R + cb::kImpactByte, 1);
        run_on(sym::battle_core::fighter_turn_reaction_end);
        EXPECT_EQ(rumble_stop->count(), 1u);
        EXPECT_EQ(start_down->count(), c.goes_down ? 1u : 0u);
        if (c.goes_down) EXPECT_EQ(start_down->call().a[1], kList);
        EXPECT_EQ(sent_to(kF), c.next);
        EXPECT_EQ(flag_field(R, cb::kFlagDownMask, kDownShift), c.down_after);
        EXPECT_EQ((get32(R + cb::kFlags) & cb::kFlagPartnerBit) == 0, c.tidied);
        EXPECT_EQ(get8(R + cb::kImpactByte), c.tidied ? 0 : 1);
    }
}

}  // namespace
