// The object-bound take-over: the walk onto the owner's spot, the use
// animation and the wait, the turn to the owner's facing, the walk off and
// the hand-back to free control.
#include <gtest/gtest.h>

#include "takeover_fixture.h"

namespace takeover_test {
namespace {

namespace c = sym::companion;

class ObjectBoundTest : public TakeoverTest {
protected:
    void SetUp() override {
        TakeoverTest::SetUp();
        player_at(0.0f, 4.0f, 0.0f, 0x123);
        putf(kReference + 0x04, 0.0f);
        putf(kReference + 0x0C, 60.0f);
        put16(kReference + 0x12, 0x800);
        put16(kStatus, 0x00C0);
        put32(kProcess + 0x2C, 0x0A0);
        kind(0);
    }
    // One call of the step routine, as the dispatcher makes it.
    void step() {
        args({kProcess, kList, kAnimation, 0});
        run_at(c::func_8037C8F8_1305F08);
    }
    void steps(int n) {
        for (int i = 0; i < n; i++) step();
    }
};

TEST_F(ObjectBoundTest, WholeSequenceFromTheDispatcher) {
    animate_shift_ = 3.0f;

    // Walk on: aimed at the owner's spot, a thirtieth of the way per frame.
    frame();
    EXPECT_EQ(started(0), (Record{0x168003E, 0, 0x1100, 0.75f}));
    EXPECT_EQ(get32(kProcess + 0x2C), 0x060u);
    EXPECT_EQ(getf(gs(0x198)), 0.0f);
    EXPECT_EQ(getf(gs(0x1A0)), 60.0f);
    EXPECT_EQ(yaw(), 0);
    EXPECT_EQ(vel(0), 0.0f);
    EXPECT_EQ(vel(1), 0.0f);
    EXPECT_EQ(vel(2), 2.0f);
    EXPECT_EQ(get32(kProcess + 0x54), 1u);
    EXPECT_EQ(animate_->count(), 2u);
    // The first animation frame's move is undone, the second one's is kept and
    // the rest is measured from there to 15 short of the spot.
    EXPECT_EQ(getf(kModel + 0x04), 3.0f);
    EXPECT_EQ(getf(c::takeover_walk_distance), std::sqrt(9.0f + 45.0f * 45.0f));
    EXPECT_EQ(kind(), 1);
    EXPECT_EQ(get16(kCounter), 1);

    // Thirty frames of walking in all; the model only moves by its velocity.
    putf(kProcess + 0x44, 5.0f);
    for (int i = 2; i <= 29; i++) frame();
    EXPECT_EQ(kind(), 1);
    EXPECT_EQ(get16(kCounter), 29);
    EXPECT_EQ(vel(1), 0.0f);
    EXPECT_EQ(getf(kModel + 0x04), 3.0f);
    frame();
    EXPECT_EQ(kind(), 2);

    // The use animation, then the wait for the owner.
    put32(kProcess + 0x2C, 0x0E0);
    frame();
    EXPECT_EQ(started(1), (Record{0x1680070, 0, 0x10, 1.0f}));
    EXPECT_EQ(get32(kProcess + 0x2C), 0x060u);
    EXPECT_EQ(vel(0), 0.0f);
    EXPECT_EQ(vel(2), 0.0f);
    EXPECT_EQ(kind(), 3);
    EXPECT_EQ(get32(kWaitOwner), kOwnerProcess);
    frame();
    EXPECT_EQ(kind(), 3);
    ended_ = 1;
    frame();
    EXPECT_EQ(kind(), 4);
    EXPECT_EQ(started(2).id, 0x1680070u);
    ended_ = 0;
    frame();
    ended_ = 1;
    frame();
    frame();
    EXPECT_EQ(kind(), 4);
    ASSERT_EQ(parts_->count(), 5u);
    EXPECT_EQ(started(3), (Record{0x1680071, 0, 0x20, 0.5f}));
    EXPECT_EQ(started(4).id, 0x1680071u);

    // The owner lets go: turn to its facing (0x800 from 0) by 0x40 a frame.
    put32(kWaitOwner, 0);
    frame();
    EXPECT_EQ(kind(), 5);
    for (int i = 0; i < 31; i++) frame();
    EXPECT_EQ(yaw(), 0x7C0);
    frame();
    EXPECT_EQ(yaw(), 0x800);
    EXPECT_EQ(kind(), 5);
    frame();
    EXPECT_EQ(kind(), 6);

    // Walk off along the owner's facing for sixty frames.
    put32(kWaitOwner, 0x1234);
    put16(kCounter, 9);
    frame();
    EXPECT_EQ(started(5), (Record{0x168003E, 0, 0x1100, 1.0f}));
    EXPECT_EQ(getf(c::takeover_walk_distance), 10.0f);
    EXPECT_EQ(vel(0), static_cast<float>(10.0 / 30.0));
    EXPECT_EQ(vel(1), 0.0f);
    EXPECT_EQ(vel(2), 0.0f);
    EXPECT_EQ(kind(), 7);
    EXPECT_EQ(get32(kWaitOwner), 0u);
    EXPECT_EQ(get16(kCounter), 0);
    steps(59);
    EXPECT_EQ(kind(), 7);
    step();
    EXPECT_EQ(kind(), 8);
    EXPECT_EQ(goto_->count(), 0u);

    // The end: stand up and hand the player back in the same call.
    put16(kAnimation + 0x18, 3);
    put32(kProcess + 0x2C, 0x020);
    velocity(1.0f, 2.0f, 3.0f);
    frame();
    ASSERT_EQ(blend_->count(), 1u);
    EXPECT_EQ(blend_->call().a[2], 0x1680041u);
    EXPECT_EQ(blend_->call().stack[1], 5u);
    EXPECT_EQ(get16(kAnimation + 0x18), 0);
    EXPECT_EQ(get16(kStatus), 0x0080);
    EXPECT_EQ(vel(0), 0.0f);
    EXPECT_EQ(vel(1), 0.0f);
    EXPECT_EQ(vel(2), 0.0f);
    EXPECT_EQ(get32(kProcess + 0x2C), 0x0E0u);
    EXPECT_EQ(applied_, std::vector<uint32_t>{7});
    EXPECT_EQ(get16(kCounter), 0);
    EXPECT_EQ(kind(), 0);
    EXPECT_EQ(get32(kOwner), 0u);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kProcess);
    EXPECT_EQ(went_to(), kFreeControl);
}

TEST_F(ObjectBoundTest, PlayerAlreadyOnTheSpotStillWalksThirtyFrames) {
    player_at(0.0f, 4.0f, 60.0f, 0x123);
    step();
    EXPECT_EQ(yaw(), 0);
    EXPECT_EQ(vel(0), 0.0f);
    EXPECT_EQ(vel(2), 0.0f);
    EXPECT_EQ(getf(c::takeover_walk_distance), 15.0f);
    steps(28);
    EXPECT_EQ(kind(), 1);
    step();
    EXPECT_EQ(kind(), 2);
}

TEST_F(ObjectBoundTest, WaitEndedBeforeTheUseAnimationSkipsTheLoop) {
    kind(2);
    step();
    EXPECT_EQ(get32(kWaitOwner), kOwnerProcess);
    put32(kWaitOwner, 0);
    ended_ = 1;
    step();
    EXPECT_EQ(kind(), 5);
    EXPECT_EQ(parts_->count(), 1u);
}

TEST_F(ObjectBoundTest, TurnTakesTheOwnersFacingWithin0x20) {
    struct Case {
        uint16_t target, from, after;
        uint8_t kind;
    } cases[] = {
        {0x800, 0x7E0, 0x800, 6},  {0x800, 0x820, 0x800, 6},   {0x800, 0x7DF, 0x81F, 5},   {0x000, 0x021, 0x1FE1, 5},
        {0x010, 0x1FF0, 0x010, 6}, {0x010, 0x1F00, 0x1F40, 5}, {0x1000, 0x000, 0x1FC0, 5}, {0xFF00, 0x1F00, 0xFF00, 6},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.from);
        kind(5);
        put16(kReference + 0x12, k.target);
        put16(kModel + 0x12, k.from);
        step();
        EXPECT_EQ(yaw(), k.after);
        EXPECT_EQ(kind(), k.kind);
    }
    // 0x21 short: one turn of 0x40 overshoots to -0x1F, which ends the turn.
    kind(5);
    put16(kReference + 0x12, 0x800);
    put16(kModel + 0x12, 0x7DF);
    steps(2);
    EXPECT_EQ(yaw(), 0x800);
    EXPECT_EQ(kind(), 6);
}

TEST_F(ObjectBoundTest, KindsBeyondTheStepsOnlyTestTheStatus) {
    for (uint8_t k : {9, 10, 200}) {
        SCOPED_TRACE(int{k});
        kind(k);
        put16(kStatus, 0x00C0);
        const size_t gotos = goto_->count();
        const auto before = snapshot({{sym::game_state, sym::game_state + 0x1000}, {0x80600000, 0x80600C00}});
        step();
        expect_only_changed(before, {});
        EXPECT_EQ(goto_->count(), gotos);
        put16(kStatus, 0x0080);
        step();
        EXPECT_EQ(kind(), k);
        EXPECT_EQ(went_to(), kFreeControl);
    }
    EXPECT_EQ(parts_->count(), 0u);
}

}  // namespace
}  // namespace takeover_test
