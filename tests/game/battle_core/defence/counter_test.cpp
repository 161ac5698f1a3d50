// The dodge-and-counter chain: the opponent's hit area, the marked body areas
// and the counter move of an area; the dodge pose and counter move chosen at
// the start (mirrored poses, a non-striking opponent); the hold frame scaled
// by the animation speed; the dodge's end with its quarter turn and end pose
// once the opponent has whiffed; and the counter strike.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "defence_fixture.h"

namespace {

using namespace defence_test;

// The opponent's core move row and the dodge pose steps.
inline constexpr uint32_t kRow = 0x80301000;
inline constexpr uint32_t kPoseSteps = 0x80301100;  // pose i's step at + 0x10 i
inline constexpr uint32_t kOpponentMove = 44;
inline constexpr uint16_t kCounterMoves[] = {40, 12, 50, 61};

class CounterTest : public DefenceFixture {
protected:
    void SetUp() override {
        DefenceFixture::SetUp();
        for (uint32_t i = 0; i < 5; i++) {
            const uint32_t step = kPoseSteps + 0x10 * i;
            put32(sym::battle_core::dodge_poses + 4 * i, step);
            put32(step, 0x01900100 + i);  // animation
            put16(step + 0x04, 0x0100);   // flags
            put16(step + 0x0C, 2 + i);    // start frame
        }
        for (uint32_t i = 0; i < 4; i++) put16(sym::battle_core::counter_moves + 2 * i, kCounterMoves[i]);
        row_find = &fake(sym::battle_core::move_row_find).returns(kRow);
        freeze = &fake(sym::model_flags_set_0001);
        refresh = &fake(sym::model_flags_clear_0001);
        rotate = &fake(sym::battle::battle_actor_rotate_boxes);
        snapshot_fake = &fake(sym::battle::battle_set_pending_costs);
        bump = &fake(sym::battle::battle_bump_hit_counters);
        attack_end = &fake(sym::battle_core::fighter_attack_end);
        putf(A + cb::kMotionRate, 0.75f);
    }
    // The opponent strikes its move (state) with the given hit-area code.
    void opponent(uint8_t state, uint8_t code) {
        put8(B + cb::kActionState, state);
        put8(B + cb::kMoveIndex, kOpponentMove);
        put8(kRow + 0x03, code);
    }
    void whiffed(bool on) { put8(B + 0x394, on ? 1 : 0); }
    void playing(uint32_t animation, uint16_t frame, float speed) {
        put32(kNode + 0x1C, animation);
        put16(kNode + 0x20, frame);
        putf(kNode + 0x24, speed);
    }

    testkit::Fake *row_find, *freeze, *refresh, *rotate, *snapshot_fake, *bump, *attack_end;
};

TEST_F(CounterTest, HitAreaOnlyWhileTheOpponentStrikes) {
    struct Case {
        uint8_t state;
        uint32_t row;
        uint32_t expected;
    };
    const Case cases[] = {
        {0, kRow, 0x21}, {1, kRow, 0x21}, {9, kRow, 0x21}, {10, kRow, 0x21},
        {2, kRow, 4},    {13, kRow, 4},   {15, kRow, 4},   {1, 0, 4},  // a move without a core row aims at no area
    };
    for (const Case& c : cases) {
        opponent(c.state, 0x21);
        row_find->returns(c.row);
        EXPECT_EQ(call(sym::battle_core::opponent_hit_area, {kFighter}), c.expected) << int(c.state);
    }
    // The opponent of side B is side A.
    put8(A + cb::kActionState, 0);
    put8(A + cb::kMoveIndex, 7);
    row_find->returns(kRow);
    EXPECT_EQ(call(sym::battle_core::opponent_hit_area, {kOpponent}), 0x21u);
    EXPECT_EQ(row_find->calls().back().a[0], 7u);
}

TEST_F(CounterTest, MarkedAreasAndTheCounterMoveOfAnArea) {
    const int16_t values[] = {-1, 5, 0, -300};  // areas 0x00, 0x10, 0x20, 0x30
    for (uint32_t i = 0; i < 4; i++) put16(A + 0x2BC + 2 * i, static_cast<uint16_t>(values[i]));
    const uint32_t expected[] = {1, 0, 0, 1};
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_EQ(call(sym::battle_core::part_value_negative, {A, 0x10 * i + 3}), expected[i]) << i;
    }
    EXPECT_EQ(call(sym::battle_core::part_value_negative, {A, 0x40}), 1u);
    EXPECT_EQ(call(sym::battle_core::part_value_negative, {A, 0xF0}), 1u);

    // The move is always that of the area given, marked or not.
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_EQ(call(sym::battle_core::counter_move_for_area, {A, 0x10 * i + 1}), kCounterMoves[i]) << i;
    }
    for (uint32_t i = 0; i < 4; i++) put16(A + 0x2BC + 2 * i, 0xFFFF);
    EXPECT_EQ(call(sym::battle_core::counter_move_for_area, {A, 0x30}), kCounterMoves[3]);
}

TEST_F(CounterTest, BeginTakesThePoseOfTheAreaAndItsCounterMove) {
    struct Case {
        uint8_t state, code;
        bool mirrored;
        uint32_t pose, move;
    };
    const Case cases[] = {
        {2, 0x21, false, 4, kCounterMoves[0]},                                        // not striking: pose 4, area 0x00
        {0, 0x21, false, 1, kCounterMoves[2]}, {0, 0x21, true, 0, kCounterMoves[2]},  // left and right swap
        {9, 0x33, true, 2, kCounterMoves[3]},  {10, 0x10, true, 1, kCounterMoves[1]},
        {1, 0x14, true, 4, kCounterMoves[1]},  // pose 4 does not swap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.state) << " " << int(c.code) << " " << c.mirrored);
        opponent(c.state, c.code);
        mirrored(c.mirrored);
        put8(A + cb::kContactState, 3);
        put8(A + cb::kContactActive, 1);
        put8(A + 0x2DC, 2);
        putf(A + cb::kActionFactor, 0.25f);
        const size_t sets = parts_set->count();
        run_handler(sym::battle_core::counter_begin);

        const uint32_t step = kPoseSteps + 0x10 * c.pose;
        EXPECT_EQ(get32(kNode + 0x7C), step);
        EXPECT_EQ(get8(A + cb::kMoveIndex), c.move);
        EXPECT_EQ(get32(A + cb::kMoveRow), cb::move_row(c.move));
        EXPECT_EQ(get8(A + cb::kContactState), 0);
        EXPECT_EQ(get8(A + cb::kContactActive), 0);
        EXPECT_EQ(get8(A + 0x2DC), 0);
        EXPECT_EQ(getf(A + cb::kActionFactor), 1.0f);
        // The pose starts at once on all parts with the fighter's speed.
        EXPECT_EQ(get32(kNode + 0x1C), 0x01900100 + c.pose);
        EXPECT_EQ(get16(kNode + 0x20), 2 + c.pose);
        EXPECT_EQ(get16(kNode + 0x22), c.mirrored ? 0x0110 : 0x0100);
        EXPECT_EQ(getf(kNode + 0x24), 0.75f);
        ASSERT_EQ(parts_set->count(), sets + 1);
        const auto& set = parts_set->calls().back();
        EXPECT_EQ(set.a[0], kList);
        EXPECT_EQ(set.a[1], get32(kNode + 0x1C));
        EXPECT_EQ(set.a[2], get32(kNode + 0x20));
        EXPECT_EQ(set.a[3], get32(kNode + 0x24));
        EXPECT_EQ(side_flag->calls().back().a[1], 1u);
        EXPECT_EQ(sent_to(), sym::battle_core::counter_hold);
    }
    EXPECT_EQ(clear_mark->count(), std::size(cases));
}

TEST_F(CounterTest, HoldFreezesOnTheFrameScaledBySpeed) {
    struct Case {
        uint32_t animation;
        float speed;
        uint16_t frame;
        bool freezes;
    };
    const Case cases[] = {
        {0x01900013, 1.0f, 7, true},  {0x01900014, 1.0f, 7, true},  {0x01900013, 0.5f, 3, true},
        {0x01900015, 1.0f, 10, true}, {0x01900015, 0.5f, 5, true},  {0x01900013, 1.0f, 10, false},
        {0x01900015, 1.0f, 7, false}, {0x01900016, 1.0f, 7, false},
    };
    opponent(0, 0x21);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.animation << " " << c.speed << " " << c.frame);
        playing(c.animation, c.frame, c.speed);
        put8(A + cb::kBodyContactCode, 4);
        const size_t before = freeze->count();
        run_handler(sym::battle_core::counter_hold);
        EXPECT_EQ(freeze->count() - before, c.freezes ? 1u : 0u);
        if (c.freezes) {
            EXPECT_EQ(freeze->calls().back().a[1], kNode + 0x22);
        }
        EXPECT_EQ(get8(A + cb::kBodyContactCode), 0);
    }
    EXPECT_EQ(refresh->count(), 0u);
    EXPECT_EQ(go->count(), 0u);

    // Once the opponent has whiffed the pose runs on.
    whiffed(true);
    playing(0x01900013, 7, 1.0f);
    run_handler(sym::battle_core::counter_hold);
    ASSERT_EQ(refresh->count(), 1u);
    EXPECT_EQ(refresh->call().a[0], kList);
    EXPECT_EQ(refresh->call().a[1], kNode + 0x22);
    EXPECT_EQ(calls_among({freeze->vram(), refresh->vram()}).back(), refresh->vram());
    EXPECT_EQ(go->count(), 0u);
}

TEST_F(CounterTest, HoldTurnsToTheAxisExceptKind285) {
    opponent(2, 0);
    run_handler(sym::battle_core::counter_hold);
    ASSERT_EQ(turn->count(), 1u);
    EXPECT_EQ(turn->call().a[0], kFighter);
    EXPECT_EQ(turn->call().a[1], 0u);
    put16(kFighter + 0x36, 285);
    run_handler(sym::battle_core::counter_hold);
    EXPECT_EQ(turn->count(), 1u);
}

TEST_F(CounterTest, PoseEndWaitsForTheWhiff) {
    opponent(0, 0x00);
    animate->returns(1);
    put8(A + cb::kBodyContactCode, 4);
    const auto before = watch();
    run_handler(sym::battle_core::counter_hold);
    expect_only_changed(before, {});
    EXPECT_EQ(go->count(), 0u);
    EXPECT_EQ(parts_set->count(), 0u);
}

TEST_F(CounterTest, DodgeEndsWithTheTurnOfTheOpponentsArea) {
    struct Case {
        uint8_t code;
        bool mirrored;
        uint32_t animation;
        uint32_t turn;
        uint32_t request;  // the block's first word
    };
    const Case cases[] = {
        {0x00, false, 0x0190007A, 0x800, 0x0190007C},
        {0x20, true, 0x0190007A, 0x800, 0x0190007C},  // the code's nibble, not the swapped pose
        {0x01, false, 0x0190007B, 0x1800, 0x0190007D},
        {0x31, true, 0x0190007B, 0x1800, 0x0190007D},
        {0x02, false, 0x01900013, 0, kRoleBlock + 0},
        {0x14, true, 0x01900015, 0, kRoleBlock + 0},
    };
    animate->returns(1);
    whiffed(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.code) << " " << c.mirrored);
        opponent(0, c.code);
        mirrored(c.mirrored);
        playing(c.animation, 30, 1.0f);
        put16(kModel + 0x12, 0x1C00);
        put8(A + cb::kBodyContactCode, 4);
        const size_t animations = animate->count();
        run_handler(sym::battle_core::counter_hold);

        EXPECT_EQ(get16(kModel + 0x12), (0x1C00 + c.turn) & 0x1FFF);
        ASSERT_FALSE(rotate->calls().empty());
        EXPECT_EQ(rotate->calls().back().a[0], kFighter);
        EXPECT_EQ(rotate->calls().back().a[1], c.turn);
        const auto& set = parts_set->calls().back();
        EXPECT_EQ(set.a[0], kList);
        EXPECT_EQ(set.a[1], c.request);
        EXPECT_EQ(set.a[2], kBlockWord1);
        EXPECT_EQ(set.a[3], kBlockWord2);
        // The end pose gets its first frame at once.
        EXPECT_EQ(animate->count(), animations + 2);
        EXPECT_EQ(get8(A + cb::kBodyContactCode), 4);
        EXPECT_EQ(sent_to(), sym::battle_core::counter_strike);
    }
    ASSERT_EQ(fill_request->count(), 4u);
    EXPECT_EQ(fill_request->call().a[1], kFighter);
    EXPECT_EQ(role_request->call().a[1], kFighter);
    EXPECT_EQ(role_request->call().a[2], 0u);
}

TEST_F(CounterTest, StrikeWaitsForTheWhiffThenAttacks) {
    put8(A + cb::kBodyContactCode, 4);
    put8(A + cb::kMoveIndex, 12);
    put8(A + cb::kActionState, 15);
    put8(sym::battle_acting_side, 1);
    const auto before = watch();
    run_handler(sym::battle_core::counter_strike);
    expect_only_changed(before, {{A + cb::kBodyContactCode, A + cb::kBodyContactCode + 1}});
    EXPECT_EQ(get8(A + cb::kBodyContactCode), 0);
    EXPECT_TRUE(call_log().empty());

    struct Case {
        uint32_t fighter;
        uint32_t record;
        uint8_t move;
        uint8_t state, side;
    };
    const Case cases[] = {{kFighter, A, 12, 0, 0}, {kFighter, A, 14, 1, 0}, {kOpponent, B, 40, 1, 1}};
    for (const Case& c : cases) {
        const uint32_t other = c.record == A ? B : A;
        put8(other + 0x394, 1);
        put8(c.record + cb::kMoveIndex, c.move);
        put8(c.record + cb::kActionState, 15);
        put8(c.record + 0x2DD, 0);
        put8(sym::battle_acting_side, c.side ^ 1);
        put32(c.fighter + 0x5C, kNode);
        args({c.fighter, kList});
        run_at(sym::battle_core::counter_strike);
        EXPECT_EQ(get8(sym::battle_acting_side), c.side);
        EXPECT_EQ(get8(c.record + cb::kActionState), c.state);
        EXPECT_EQ(get8(c.record + 0x2DD), 1);
        EXPECT_EQ(attack_end->calls().back().a[0], c.fighter);
        EXPECT_EQ(attack_end->calls().back().a[1], kList);
    }
    const std::vector<uint32_t> order = {snapshot_fake->vram(), bump->vram(), attack_end->vram()};
    const auto seen = calls_among({snapshot_fake->vram(), bump->vram(), attack_end->vram()});
    ASSERT_EQ(seen.size(), 9u);
    EXPECT_EQ(std::vector<uint32_t>(seen.begin(), seen.begin() + 3), order);
}

}  // namespace
