// The attack end: the strike state it tidies, the move fix-ups by kind and by
// C-down in training, who acts next (the fighter again, or the opponent held
// in a special state while the fighter waits), and the wait's blend back into
// the ready animation by stance.
#include <gtest/gtest.h>

#include <cstdint>

#include "../../battle/request_fakes.h"
#include "strike_fixture.h"

namespace {

using namespace strike_test;

inline constexpr uint32_t kRequestBase = 0x0B000000;  // animation id of list entry n: base + n
inline constexpr uint16_t kCDown = 0x0004;

class AttackEndTest : public StrikeFixture {
protected:
    void SetUp() override {
        StrikeFixture::SetUp();
        rewind = &fake(sym::model_blend_reset);
        measure = &fake(sym::battle::battle_geometry_update);
        to_axis = &fake(sym::battle::battle_actor_turn_to_axis);
        fake(sym::battle::battle_actor_request_state).does([](uint8_t* rdram, MipsContext* c) {
            battle_test::fill_request(game::Guest(rdram, c), kRequestBase + static_cast<uint32_t>(c->r6));
        });
        blend = &fake(sym::model_animate_ex).returns(1).records_stack(2);
        put16(kNode + 0x0C, 24);
    }
    void end_attack(uint32_t fighter = kFighter) {
        args({fighter, kList});
        run_at(sym::battle_core::fighter_attack_end);
    }
    void training(bool c_down) {
        put16(cb::kGameMode, 10);
        put16(kPad + 0x02, c_down ? kCDown : 0);
    }

    testkit::Fake *rewind, *measure, *to_axis, *blend;
};

TEST_F(AttackEndTest, TidiesTheStrikeStateAndMeasuresTheFighters) {
    for (uint32_t a : {0x2E8u, 0x32Cu, 0x2DEu, 0x394u}) put8(A + a, 7);
    put32(A + cb::kFlags, 0xFFFFFFFF);
    putf(A + cb::kActionFactor, 0.25f);
    putf(A + cb::kContactValue, 0.75f);
    put8(kNode + 0x84, 2);
    put8(A + cb::kMoveIndex, 12);
    put32(A + cb::kMoveRow, kMoveRow);
    end_attack();

    for (uint32_t a : {0x2E8u, 0x32Cu, 0x2DEu, 0x394u}) EXPECT_EQ(get8(A + a), 0) << std::hex << a;
    EXPECT_EQ(get32(A + cb::kFlags), 0xFFFF1FFFu);  // only the pair activity code (bits 15..13)
    EXPECT_EQ(getf(A + cb::kActionFactor), 1.0f);
    EXPECT_EQ(getf(A + cb::kContactValue), 0.0f);
    EXPECT_EQ(get8(kNode + 0x84), 0);
    EXPECT_EQ(get8(A + cb::kMoveIndex), 12);
    EXPECT_EQ(get32(A + cb::kMoveRow), kMoveRow);
    ASSERT_EQ(clear_mark->count(), 1u);
    EXPECT_EQ(clear_mark->call().a[0], kFighter);
    EXPECT_EQ(clear_mark->call().a[1], kList);
    ASSERT_EQ(rewind->count(), 1u);
    EXPECT_EQ(rewind->call().a[0], kList);
    EXPECT_EQ(rewind->call().a[1], kNode);
    EXPECT_EQ(measure->count(), 1u);
}

TEST_F(AttackEndTest, NextAttackOrTheTurnPassesToAHeldOpponent) {
    struct Case {
        bool opponent;  // the ending fighter is side B's
        uint8_t snapshot, other_state, turn_in;
        uint8_t side;  // acting side after
        uint32_t next;
    };
    const uint32_t turn_in = sym::battle_core::attack_turn_in, wind_up = sym::battle_core::attack_wind_up,
                   wait = sym::battle_core::fighter_attack_wait;
    const Case cases[] = {
        {false, 0, 0, 0, 0, wind_up}, {false, 0, 11, 1, 0, turn_in}, {true, 0, 0, 0, 1, wind_up},
        {false, 0, 12, 0, 1, wait},   {false, 1, 0, 1, 1, wait},     {true, 0, 12, 0, 0, wait},
    };
    for (const Case& c : cases) {
        fresh();
        const uint32_t own = c.opponent ? B : A, other = c.opponent ? A : B;
        put8(sym::battle_acting_side, 9);
        put8(other + 0x393, c.snapshot);
        put8(other + cb::kActionState, c.other_state);
        put8(own + 0x391, c.turn_in);
        end_attack(c.opponent ? kOpponent : kFighter);
        const uint32_t fighter = c.opponent ? kOpponent : kFighter;
        SCOPED_TRACE(testing::Message() << "opponent " << c.opponent << " state " << int(c.other_state));
        EXPECT_EQ(get8(sym::battle_acting_side), c.side);
        EXPECT_EQ(sent_to(fighter), c.next);
        EXPECT_EQ(get8(own + 0x2DD), c.next == wait ? 1 : 0);
        EXPECT_EQ(get8(other + 0x393), c.snapshot);  // left for the next attack's start
    }
}

TEST_F(AttackEndTest, MoveFixUpsByKindAndTrainingCDown) {
    struct Case {
        bool mode10, c_down;
        uint16_t kind, parts;
        uint8_t state, move;
        uint8_t move_after;
        bool row_35, turn_in;
    };
    const Case cases[] = {
        // C-down outside training changes nothing.
        {false, true, 1, 24, 1, 12, 12, false, false},
        // Training with C-down: move 35 for a full body in action state 1 only.
        {true, true, 1, 24, 1, 12, 35, true, false},
        {true, true, 1, 23, 1, 12, 12, false, false},
        {true, true, 1, 30, 0, 12, 12, false, false},
        {true, false, 1, 24, 1, 12, 12, false, false},
        // Kinds 243 and 329 turn in next and raise the gauge display, whatever the model.
        {true, true, 243, 10, 0, 12, 12, false, true},
        {true, true, 329, 24, 1, 12, 35, true, true},
        {false, true, 243, 24, 1, 12, 12, false, false},
        // Kind 285 always leaves with move 36.
        {false, false, 285, 24, 1, 12, 36, false, false},
        {true, true, 285, 24, 1, 3, 36, true, false},
        // Move 36 becomes 8 on other kinds; 35 becomes 8 without a full body.
        {false, false, 1, 24, 1, 36, 8, false, false},
        {false, false, 1, 23, 1, 35, 8, false, false},
        {false, false, 1, 24, 1, 35, 35, false, false},
        {true, true, 1, 23, 1, 35, 8, false, false},
    };
    for (const Case& c : cases) {
        fresh();
        put16(kFighter + 0x36, c.kind);
        put16(kNode + 0x0C, c.parts);
        if (c.mode10)
            training(c.c_down);
        else
            put16(kPad + 0x02, c.c_down ? kCDown : 0);
        put8(A + cb::kActionState, c.state);
        put8(A + cb::kMoveIndex, c.move);
        put16(A + 0x44, 30);
        end_attack();
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " parts " << c.parts << " move " << int(c.move));
        EXPECT_EQ(get8(A + cb::kMoveIndex), c.move_after);
        EXPECT_EQ(get32(A + cb::kMoveRow), c.row_35 ? sym::battle_move_table + 28 * 35 : kMoveRow);
        EXPECT_EQ(get8(A + 0x391), c.turn_in ? 1 : 0);
        EXPECT_EQ(get16(A + 0x44), c.turn_in ? 40 : 30);
        EXPECT_EQ(sent_to(kFighter), c.turn_in ? sym::battle_core::attack_turn_in : sym::battle_core::attack_wind_up);
    }
}

TEST_F(AttackEndTest, WaitBlendsIntoTheReadyAnimationByStance) {
    struct Case {
        uint16_t kind;
        uint8_t stance, base;
        uint32_t ends;
        uint8_t stance_after;
        uint32_t blend_frames;
    };
    const Case cases[] = {
        {1, 0, 1, 1, 3, 3}, {1, 0, 2, 1, 0, 10},  {1, 2, 1, 0, 2, 3},
        {1, 1, 3, 1, 1, 3}, {285, 0, 0, 1, 2, 3}, {285, 3, 0, 0, 3, 3},
    };
    for (const Case& c : cases) {
        fresh();
        put16(kFighter + 0x36, c.kind);
        put32(A + cb::kFlags, 0x80000000u | (uint32_t{c.stance} << 21));
        put8(A + cb::kStanceBase, c.base);
        put8(A + 0x392, 4);
        blend->returns(c.ends);
        args({kFighter, kList});
        run_at(sym::battle_core::fighter_attack_wait);
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " stance " << int(c.stance) << " base " << int(c.base));
        EXPECT_EQ(get32(A + cb::kFlags), 0x80000000u | (uint32_t{c.stance_after} << 21));
        EXPECT_EQ(to_axis->count(), c.kind == 285 ? 0u : 1u);
        if (to_axis->count() != 0) {
            EXPECT_EQ(to_axis->call().a[0], kFighter);
            EXPECT_EQ(to_axis->call().a[1], 0u);
        }
        ASSERT_EQ(blend->count(), 1u);
        EXPECT_EQ(blend->call().a[0], kList);
        EXPECT_EQ(blend->call().a[1], kNode);
        EXPECT_EQ(blend->call().a[2], kRequestBase);  // entry 0 of the kind's list
        EXPECT_EQ(blend->call().stack[1], c.blend_frames);
        EXPECT_EQ(sent_to(kFighter), c.ends ? sym::battle_core::attack_begin : 0u);
        EXPECT_EQ(get8(A + 0x392), 0);
    }
}

}  // namespace
