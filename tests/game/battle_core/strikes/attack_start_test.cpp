// The attack start chain: the wait for the opponent and the overlay's turn,
// the turn-in with its blend back to the ready animation, the step-in, and the
// wind-up that marks the limb and queues the strike behind an approach step
// whose column and length come from the reach band.
#include <gtest/gtest.h>

#include <cstdint>

#include "../../battle/request_fakes.h"
#include "strike_fixture.h"

namespace {

using namespace strike_test;

inline constexpr uint32_t kApproach = 0x80300C00;  // approach steps, 0x10 apart
inline constexpr uint32_t kUnmirroredRow = 0x80300B00;
inline constexpr uint32_t kRequestBase = 0x0B000000;  // animation id of list entry n: base + n

uint32_t approach_step(uint32_t row, uint32_t column) { return kApproach + 0x10 * (3 * row + column); }

class AttackStartTest : public StrikeFixture {
protected:
    void SetUp() override {
        StrikeFixture::SetUp();
        turn = &fake(sym::battle::battle_actor_axis_turn_step);
        to_axis = &fake(sym::battle::battle_actor_turn_to_axis);
        state_index = &fake(sym::battle::battle_actor_state_index);
        fake(sym::battle::battle_actor_request_state).does([](uint8_t* rdram, MipsContext* c) {
            battle_test::fill_request(game::Guest(rdram, c), kRequestBase + static_cast<uint32_t>(c->r6));
        });
        blend = &fake(sym::model_animate_ex).returns(1).records_stack(2);
        animate = &fake(sym::model_animate);
        set_parts = &fake(sym::model_set_parts_vec3_18);
        turn_start = &fake(sym::battle::func_80224BEC_10EEB0C);
        snapshot_rules = &fake(sym::battle::battle_set_pending_costs);
        limb_mark = &fake(sym::battle_core::func_803605E4_131B2B4);
        row_find = &fake(sym::battle_core::move_row_find).returns(kUnmirroredRow);
        for (uint32_t i = 0; i < 15; i++) put32(sym::battle_core::attack_approach_steps + 4 * i, kApproach + 0x10 * i);
        put32(A + cb::kFlags, 0x00200000);  // stance 1
    }

    testkit::Fake *turn, *to_axis, *state_index, *blend, *animate, *set_parts, *turn_start, *snapshot_rules, *limb_mark,
        *row_find;
};

TEST_F(AttackStartTest, BeginWaitsForTheOpponentAndTheTurn) {
    struct Case {
        uint32_t other_flags, turning;
        uint16_t kind;
        uint8_t turn_in, snapshot;
        uint32_t next;  // 0: stays
    };
    const uint32_t turn_in = sym::battle_core::attack_turn_in, wind_up = sym::battle_core::attack_wind_up;
    const Case cases[] = {
        {0, 0, 1, 0, 0, wind_up},
        {0, 0, 1, 1, 1, turn_in},
        {0x01000000, 0, 1, 0, 0, 0},     // the opponent's bit 24 holds the attack
        {0, 0x10000, 1, 0, 0, wind_up},  // only the low 16 bits of the turn count
        {0, 1, 1, 0, 0, 0},              // still turning
        {0, 1, 285, 0, 0, wind_up},      // kind 285 never waits for the turn
    };
    for (const Case& c : cases) {
        fresh();
        SCOPED_TRACE(testing::Message() << std::hex << c.other_flags << " turning " << c.turning << std::dec << " kind "
                                        << c.kind);
        // The opponent attacks: the live fighter's side, then the other's.
        put32(cb::kLivePtr, kOpponent);
        put32(cb::kOpponentFighterPtr, kFighter);
        put32(A + cb::kFlags, c.other_flags);
        put16(kFighter + 0x36, c.kind);
        turn->returns(c.turning);
        put8(B + 0x391, c.turn_in);
        put8(A + 0x393, c.snapshot);
        put8(B + 0x2DD, 1);
        put8(B + 0x392, 4);
        put8(sym::battle_acting_side, 7);
        run_handler(sym::battle_core::attack_begin);
        EXPECT_EQ(sent_to(kFighter), c.next);
        EXPECT_EQ(turn->count(), c.kind == 285 ? 0u : 1u);
        EXPECT_EQ(get8(B + 0x392), 0);
        if (c.next != 0) {
            EXPECT_EQ(get8(sym::battle_acting_side), 1);
            EXPECT_EQ(get8(B + 0x2DD), 0);
        } else {
            EXPECT_EQ(get8(sym::battle_acting_side), 7);
        }
        EXPECT_EQ(snapshot_rules->count(), c.snapshot != 0 && c.next != 0 ? 1u : 0u);
        EXPECT_EQ(get8(A + 0x393), c.next != 0 ? 0 : c.snapshot);
    }
}

TEST_F(AttackStartTest, TurnInBlendsBackToReadyThenStepsInOrTurns) {
    struct Case {
        uint32_t role;
        uint8_t stance_base;
        uint32_t flags;
        uint32_t blend_done, facing;
        uint32_t blend_frames;  // 0: no blend
        uint32_t next;          // 0: stays
        uint32_t flags_after;
    };
    const uint32_t step_in = sym::battle_core::attack_step_in, wait = sym::battle_core::attack_turn_wait;
    const Case cases[] = {
        {0, 0, 0x00200000, 1, 0, 0, step_in, 0x00200000},      // already ready: no blend
        {5, 2, 0, 1, 0, 10, step_in, 0},                       // stance (2 + 2) & 3 = 0: 10 frames
        {5, 0, 0, 1, 0, 3, step_in, 0x00400000},               // the fix gives stance 2: 3 frames
        {5, 0, 0x00600000, 0, 0, 3, 0, 0x00600000},            // the blend goes on
        {0, 0, 0x00200000, 1, 1, 0, wait, 0x00200000},         // not facing the axis: the overlay turns
        {0x100, 0, 0x00200000, 1, 0, 0, step_in, 0x00200000},  // the state index is a byte
    };
    for (const Case& c : cases) {
        fresh();
        SCOPED_TRACE(testing::Message() << "role " << c.role << " base " << int(c.stance_base) << " flags " << std::hex
                                        << c.flags);
        state_index->returns(c.role);
        put8(A + cb::kStanceBase, c.stance_base);
        put32(A + cb::kFlags, c.flags);
        blend->returns(c.blend_done);
        to_axis->returns(c.facing);
        put8(A + 0x392, 4);
        run_handler(sym::battle_core::attack_turn_in);
        ASSERT_EQ(side_flag->count(), 1u);
        EXPECT_EQ(side_flag->call().a[1], 1u);
        EXPECT_EQ(to_axis->call().a[1], 0u);
        EXPECT_EQ(state_index->call().a[0], kNode);
        ASSERT_EQ(blend->count(), c.blend_frames != 0 ? 1u : 0u);
        if (c.blend_frames != 0) {
            EXPECT_EQ(blend->call().a[2], kRequestBase);
            EXPECT_EQ(blend->call().stack[1], c.blend_frames);
        }
        EXPECT_EQ(sent_to(kFighter), c.next);
        EXPECT_EQ(get32(A + cb::kFlags), c.flags_after);
        EXPECT_EQ(turn_start->count(), c.next == wait ? 1u : 0u);
        EXPECT_EQ(set_parts->count(), c.next == step_in ? 1u : 0u);
        if (c.next == step_in) EXPECT_EQ(set_parts->call().a[1], kRequestBase + 29);
        EXPECT_EQ(get8(A + 0x392), 0);
    }
}

TEST_F(AttackStartTest, TurnWaitAndStepInHandOnWhenTheirAnimationEnds) {
    turn->returns(1);
    run_handler(sym::battle_core::attack_turn_wait);
    EXPECT_EQ(go->count(), 0u);
    turn->returns(0);
    run_handler(sym::battle_core::attack_turn_wait);
    EXPECT_EQ(sent_to(kFighter), sym::battle_core::attack_step_in);
    EXPECT_EQ(set_parts->call().a[1], kRequestBase + 29);

    run_handler(sym::battle_core::attack_step_in);
    EXPECT_EQ(go->count(), 1u);
    animate->returns(1);
    run_handler(sym::battle_core::attack_step_in);
    EXPECT_EQ(sent_to(kFighter), sym::battle_core::attack_wind_up);
    EXPECT_EQ(set_parts->call(1).a[1], kRequestBase);
}

TEST_F(AttackStartTest, WindUpQueuesTheStrikeBehindAnApproachStep) {
    struct Case {
        uint8_t move, limb;
        uint32_t band;
        uint8_t unmirrored_limb;
        uint32_t column, n;
        uint32_t table_row;
    };
    const Case cases[] = {
        {5, 0, 3, 0, 0, 5, 0},  // near
        {5, 0, 2, 0, 1, 4, 0},  // middle, the unmirrored move of class 0
        {5, 1, 2, 1, 1, 3, 1},  // middle, any other class
        {5, 2, 1, 2, 2, 5, 2},  // far
        {5, 3, 0, 3, 2, 5, 3},  // out of reach
        {5, 7, 3, 7, 0, 5, 2},  // limb class 7 indexes row 7 % 5
        {35, 4, 2, 0, 1, 4, 4},
    };
    for (const Case& c : cases) {
        fresh();
        SCOPED_TRACE(testing::Message() << "move " << int(c.move) << " limb " << int(c.limb) << " band " << c.band);
        put8(A + cb::kMoveIndex, c.move);
        put8(kRow + 0x01, c.limb);
        put8(kUnmirroredRow + 0x01, c.unmirrored_limb);
        put16(kRow + 0x08, 0);
        putf(A + cb::kEffectRate, 2.5f);
        putf(A + cb::kStartRate, 1.5f);
        put16(kMoveRow + 0x12, 80);
        band->returns(c.band);
        const uint32_t step = approach_step(c.table_row, c.column);
        put16(step + 0x06, 1);
        put8(A + cb::kContactActive, 1);
        run_handler(sym::battle_core::attack_wind_up);
        ASSERT_EQ(limb_mark->count(), 1u);
        EXPECT_EQ(limb_mark->call().a[0], kList);
        EXPECT_EQ(limb_mark->call().a[1], A);
        EXPECT_EQ(limb_mark->call().a[2], c.limb);
        EXPECT_EQ(band->call().a[1], c.move);
        EXPECT_EQ(get8(A + 0x2DC), c.column);
        EXPECT_EQ(get32(kNode + 0x7C), step);
        EXPECT_EQ(get32(step + 0x08), kStrikeStep);
        EXPECT_EQ(get16(step + 0x06), 0);
        EXPECT_EQ(get16(kNode + 0x80), 3);
        const float speed = c.limb <= 1 ? 2.5f : 1.5f;
        EXPECT_EQ(get16(kNode + 0x82), static_cast<uint16_t>(static_cast<float>(c.n) * speed));
        EXPECT_EQ(point->call().a[0], A + 0x314);
        EXPECT_EQ(meshes->call().a[2], 0u);
        EXPECT_EQ(get8(A + cb::kContactActive), 0);
        EXPECT_EQ(getf(A + cb::kActionFactor), static_cast<float>(80.0 / 100.0));
        EXPECT_EQ(sent_to(kFighter), sym::battle_core::strike_run);
    }
}

TEST_F(AttackStartTest, Move36StrikesWithoutAnApproach) {
    for (uint16_t blend_frames : {0, 6}) {
        fresh();
        put8(A + cb::kMoveIndex, 36);
        put8(A + 0x2DC, 2);
        put16(kRow + 0x08, blend_frames);
        put8(A + cb::kActionState, 10);
        run_handler(sym::battle_core::attack_wind_up);
        EXPECT_EQ(band->count(), 0u);
        EXPECT_EQ(get8(A + 0x2DC), 2);
        EXPECT_EQ(get32(kNode + 0x7C), kStrikeStep);
        EXPECT_EQ(get16(kNode + 0x80), blend_frames != 0 ? 3 : 2);
        EXPECT_EQ(get16(kNode + 0x82), blend_frames);
        EXPECT_EQ(sent_to(kFighter), sym::battle_core::combo_strike_run);
    }
}

TEST_F(AttackStartTest, WindUpWaitsForTheReadyBlendAndTheTurn) {
    struct Case {
        uint16_t kind;
        uint32_t flags, blend_done, turning;
        bool strikes;
        size_t axis_turns;
    };
    const Case cases[] = {
        {1, 0, 0, 0, false, 1},              // stance 0: the 10-frame blend goes on
        {285, 0, 0, 0, false, 0},            // kind 285 does not turn to the axis
        {1, 0, 1, 0, true, 0},               // blend done: the stance is fixed
        {1, 0x00200000, 1, 0x100, true, 0},  // only the turn's low byte counts
        {1, 0x00200000, 1, 1, false, 0},
        {285, 0x00200000, 1, 1, true, 0},
    };
    for (const Case& c : cases) {
        fresh();
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " flags " << std::hex << c.flags);
        put16(kFighter + 0x36, c.kind);
        put32(A + cb::kFlags, c.flags);
        put8(A + cb::kStanceBase, 1);
        blend->returns(c.blend_done);
        turn->returns(c.turning);
        put8(A + 0x392, 4);
        run_handler(sym::battle_core::attack_wind_up);
        EXPECT_EQ(blend->count(), c.flags == 0 ? 1u : 0u);
        if (c.flags == 0) EXPECT_EQ(blend->call().stack[1], 10u);
        EXPECT_EQ(to_axis->count(), c.axis_turns);
        EXPECT_EQ(sent_to(kFighter) == sym::battle_core::strike_run, c.strikes);
        if (c.strikes) EXPECT_EQ(get32(A + cb::kFlags) & 0x00600000, c.flags == 0 ? 0x00600000u : c.flags);
        EXPECT_EQ(get8(A + 0x392), 0);
    }
}

}  // namespace
