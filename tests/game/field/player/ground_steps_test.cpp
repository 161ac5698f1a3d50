// The player's standing, walking, running and turn-back steps.
#include <gtest/gtest.h>

#include "player_step_fixture.h"

namespace free_control_test {
namespace {

constexpr uint32_t kStand = sym::field::func_801E6BCC_10B0C8C;
constexpr uint32_t kIdle = sym::field::player_idle_frames;
constexpr uint32_t kStopped = sym::field::field_offset_vector;

class StandingStepTest : public PlayerStepTest {
protected:
    void SetUp() override {
        PlayerStepTest::SetUp();
        blend_request(kStopped, 1);
        blend_request(sym::field::walk_blend_request, 2);
        blend_request(sym::field::run_blend_request, 3);
        blend_request(sym::field::standing_blend_request, 4);
        draw_ = &fake(sym::random_below);
        select_ = &fake(sym::model_flags_set_0100);
        release_ = &fake(sym::model_flags_clear_0300);
        reset_ = &fake(sym::model_blend_reset);
        velocity(2.0f, -1.0f, -3.0f);
    }
    testkit::Fake* draw_ = nullptr;
    testkit::Fake* select_ = nullptr;
    testkit::Fake* release_ = nullptr;
    testkit::Fake* reset_ = nullptr;
};

TEST_F(StandingStepTest, StandingCountsIdleFramesUpTo300) {
    put16(kIdle, 300);
    put32(kLive + 0x2C, 0x100);
    run_step(kStand, 0);
    EXPECT_EQ(get16(kIdle), 301u);
    EXPECT_EQ(draw_->count(), 0u);
    ASSERT_EQ(select_->count(), 1u);
    EXPECT_EQ(select_->call().a[0], kList);
    EXPECT_EQ(select_->call().a[1], kAnimation + 0x22);
    EXPECT_EQ(work(), 0x1E0u);
    EXPECT_EQ(vx(), 0.0f);
    EXPECT_EQ(vy(), -1.0f);
    EXPECT_EQ(vz(), 0.0f);
    EXPECT_EQ(apply_->count(), 0u) << "a rate of 1.0 is not applied again";
}

TEST_F(StandingStepTest, After300FramesOneDrawChoosesFidgetOrStandingBlend) {
    for (uint32_t draw = 0; draw < 4; draw++) {
        SCOPED_TRACE(draw);
        fresh();
        put16(kIdle, 301);
        put8(sym::field::standing_blend_active, 1);
        draw_->returns(draw);
        run_step(kStand, 0);
        ASSERT_EQ(draw_->count(), 1u);
        EXPECT_EQ(draw_->call().a[0], 4u);
        EXPECT_EQ(get16(kIdle), 0u);
        EXPECT_EQ(vx(), 0.0f);
        EXPECT_EQ(vz(), 0.0f);
        if (draw == 3) {
            ASSERT_EQ(apply_->count(), 1u);
            EXPECT_EQ(applied(), (Request{0x1680054, 0, 0, 1.0f}));
            EXPECT_EQ(current(), applied());
            EXPECT_EQ(get8(sym::field::standing_blend_active), 0u);
            EXPECT_EQ(blend_->count() + reset_->count(), 0u);
        } else {
            EXPECT_EQ(apply_->count(), 0u);
            ASSERT_EQ(reset_->count(), 1u);
            EXPECT_EQ(reset_->call().a[1], kAnimation);
            EXPECT_EQ(get8(sym::field::standing_blend_active), 1u);
            expect_blend(sym::field::standing_blend_request, 10);
        }
    }
}

TEST_F(StandingStepTest, AStandingBlendRunsUntilDoneWithoutCounting) {
    put16(kIdle, 7);
    put8(sym::field::standing_blend_active, 1);
    run_step(kStand, 0);
    expect_blend(sym::field::standing_blend_request, 10);
    EXPECT_EQ(get8(sym::field::standing_blend_active), 1u);
    EXPECT_EQ(get16(kIdle), 7u);
    EXPECT_EQ(select_->count(), 0u);
    EXPECT_EQ(vx(), 2.0f) << "the velocity is left while blending";

    blend_result_ = 1;
    run_step(kStand, 0);
    EXPECT_EQ(get8(sym::field::standing_blend_active), 0u);
}

TEST_F(StandingStepTest, StandingAtAnotherRateReturnsToNormalRate) {
    putf(kAnimation + 0x24, 0.5f);
    run_step(kStand, 0);
    ASSERT_EQ(apply_->count(), 1u);
    EXPECT_EQ(applied(), (Request{0x1680041, 0, 0, 1.0f}));
}

TEST_F(StandingStepTest, StoppingBlendsToItsPoseAndDampsTheVelocity) {
    struct Case {
        uint32_t id, blend, divisor, work;
    };
    const Case cases[] = {
        {0x168003F, sym::field::walk_blend_request, sym::field::stand_damping_walk, 0xC0},
        {0x1680040, sym::field::run_blend_request, sym::field::stand_damping_run, 0x40},
        {0x168003E, kStopped, sym::field::stand_damping_other, 0xC0},
        {0x1680021, kStopped, sym::field::stand_damping_other, 0xC0},
    };
    putd(sym::field::stand_damping_walk, 1.5);
    putd(sym::field::stand_damping_run, 3.0);
    putd(sym::field::stand_damping_other, 7.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        request(c.id, 3, 0, 1.0f);
        velocity(2.0f, -1.0f, -3.0f);
        put32(kLive + 0x2C, 0);
        const size_t n = blend_->count();
        run_step(kStand, 0);
        ASSERT_EQ(blend_->count(), n + 1);
        expect_blend(c.blend, 5, n);
        const double d = getd(c.divisor);
        EXPECT_EQ(vx(), static_cast<float>(2.0 / d));
        EXPECT_EQ(vz(), static_cast<float>(-3.0 / d));
        EXPECT_EQ(vy(), -1.0f);
        EXPECT_EQ(work(), c.work);
    }
}

TEST_F(StandingStepTest, FidgetChainRunsToItsEndAndBackToStanding) {
    struct Case {
        uint32_t id;
        uint16_t flags;
        uint32_t idle, result, release;
        bool applies;
        Request next;
        uint32_t idle_after;
    };
    const Case cases[] = {
        {0x1680054, 0, 50, 0, 0, false, {0x1680054, 3, 0, 1.0f}, 50},
        {0x1680054, 0, 50, 1, 0, true, {0x1680055, 0, 0x100, 3.0f}, 0},
        {0x1680055, 0x100, 300, 0, 0, false, {0x1680055, 3, 0x100, 1.0f}, 301},
        {0x1680055, 0x100, 300, 1, 0, true, {0x1680056, 0, 0, 1.0f}, 300},
        // Past 300 with the hold flag, the release decides instead of the end.
        {0x1680055, 0x100, 301, 1, 0, false, {0x1680055, 3, 0x100, 1.0f}, 302},
        {0x1680055, 0x100, 301, 0, 1, true, {0x1680056, 0, 0, 1.0f}, 301},
        {0x1680055, 0x000, 301, 0, 1, false, {0x1680055, 3, 0, 1.0f}, 302},
        {0x1680056, 0, 9, 0, 0, false, {0x1680056, 3, 0, 1.0f}, 9},
        {0x1680056, 0, 9, 1, 0, true, {0x1680041, 0, 0, 1.0f}, 0},
        {0x1680057, 0x000, 9, 1, 0, true, {0x1680058, 0, 0x1100, 2.0f}, 9},
        {0x1680058, 0x1100, 301, 0, 1, true, {0x1680057, 27, 0x1002, 1.0f}, 301},
        {0x1680058, 0x1100, 40, 0, 1, false, {0x1680058, 3, 0x1100, 1.0f}, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id << " idle " << std::dec << c.idle << " R " << c.result);
        fresh();
        request(c.id, 3, c.flags, 1.0f);
        put16(kIdle, static_cast<uint16_t>(c.idle));
        release_->returns(c.release);
        run_step(kStand, c.result);
        EXPECT_EQ(apply_->count(), c.applies ? 1u : 0u);
        if (c.applies) {
            EXPECT_EQ(applied(), c.next);
        }
        EXPECT_EQ(current(), c.next);
        EXPECT_EQ(get16(kIdle), c.idle_after);
        if (release_->count() != 0) {
            EXPECT_EQ(release_->call().a[1], kAnimation + 0x22);
        }
    }
}

TEST_F(StandingStepTest, LookChainEndsInTheStoppedPoseWhenItsFlagsShowBit2) {
    request(0x1680057, 9, 0x1002, 1.0f);
    put16(kIdle, 40);
    put32(kLive + 0x2C, 0x80);
    run_step(kStand, 1);
    expect_blend(kStopped, 10);
    EXPECT_EQ(apply_->count(), 0u);
    EXPECT_EQ(get16(kIdle), 0u);
    EXPECT_EQ(work(), 0x40u);
    EXPECT_EQ(vx(), 0.0f);
    EXPECT_EQ(vz(), 0.0f);
}

class WalkStepTest : public StandingStepTest {};

TEST_F(WalkStepTest, SlowWalkSpeedGrowsWithTheLevelFromZero) {
    for (float l : {1.0f, 3.5f, 5.999f}) {
        SCOPED_TRACE(l);
        for (uint32_t id : {0x168003Eu, 0x1680041u}) {
            fresh();
            request(id, 0, 0, 0.5f);
            put32(kLive + 0x2C, 0x80);
            level(l);
            run_step(sym::field::player_walk_slow_step, 0);
            const double speed = static_cast<double>(l) - 1.0;
            EXPECT_EQ(vx(), static_cast<float>(0.5 * speed / 9.0));
            EXPECT_EQ(vz(), static_cast<float>(0.75 * speed / 9.0));
            if (id == 0x168003E) {
                EXPECT_EQ(applied(), (Request{id, 0, 0, 1.0f}));
                EXPECT_EQ(select_->count(), 1u);
                EXPECT_EQ(work(), 0x60u);
            } else {
                expect_blend(sym::field::walk_blend_request, 5);
                EXPECT_EQ(apply_->count(), 0u);
                EXPECT_EQ(work(), 0x0u);
            }
        }
    }
}

TEST_F(WalkStepTest, WalkSpeedByAnimationAndLevel) {
    struct Case {
        uint32_t id;
        float level;
        double offset, divisor;  // 0 divisor: the velocity is kept
        uint32_t blend, frames;  // 0 blend: the request is replayed
    };
    const Case cases[] = {
        {0x168003F, 6.0f, 1.0, 8.0, 0, 0},
        {0x168003F, 5.5f, 0, 0, 0, 0},
        {0x1680040, 6.0f, 1.0, 8.0, sym::field::run_blend_request, 4},
        {0x1680040, 5.5f, 0, 0, sym::field::run_blend_request, 4},
        {0x1680041, 6.0f, 3.0, 20.0, sym::field::walk_blend_request, 5},
        {0x1680041, 5.5f, 3.0, 20.0, sym::field::walk_blend_request, 5},
        {0x168003E, 13.0f, 3.0, 20.0, sym::field::run_blend_request, 4},
        {0x168003E, 5.5f, 0, 0, sym::field::run_blend_request, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id << " " << c.level);
        fresh();
        request(c.id, 0, 0, 1.0f);
        put32(kLive + 0x2C, 0x80);
        level(c.level);
        run_step(sym::field::player_walk_step, 0);
        if (c.divisor == 0) {
            EXPECT_EQ(vx(), 2.0f);
            EXPECT_EQ(vz(), -3.0f);
        } else {
            const double speed = static_cast<double>(c.level) - c.offset;
            EXPECT_EQ(vx(), static_cast<float>(0.5 * speed / c.divisor));
            EXPECT_EQ(vz(), static_cast<float>(0.75 * speed / c.divisor));
        }
        if (c.blend == 0) {
            EXPECT_EQ(applied(), (Request{c.id, 0, 0, 1.0f}));
            EXPECT_EQ(select_->count(), 1u);
            EXPECT_EQ(work(), 0x60u);
        } else {
            expect_blend(c.blend, c.frames);
            EXPECT_EQ(work(), 0x0u);
        }
    }
}

TEST_F(WalkStepTest, RunSpeedClosesASixteenthOfTheGapEachFrame) {
    request(0x1680040, 0, 0, 1.0f);
    level(16.0f);
    velocity(0.0f, 0.0f, 0.0f);
    trig(1.0f, 0.0f);
    const float target = 2.5f;  // (16 - 1) / 6
    int passed_half = 0;
    for (int frame = 1; frame <= 12 && passed_half == 0; frame++) {
        run_step(sym::field::player_run_step, 0);
        if (vx() > target / 2) passed_half = frame;
    }
    EXPECT_EQ(passed_half, 11);
    EXPECT_EQ(vz(), 0.0f);
    EXPECT_EQ(work(), 0x60u);
}

TEST_F(WalkStepTest, RunStartsFromAnotherAnimationUnlessTheFlagsAreReleased) {
    request(0x168003F, 12, 0x200, 0.5f);
    velocity(3.0f, 0.0f, 4.0f);
    level(14.0f);
    release_->returns(1);
    const auto before = snapshot();
    run_step(sym::field::player_run_step, 0);
    EXPECT_EQ(apply_->count(), 0u);
    expect_only_changed(before, {});

    release_->returns(0);
    run_step(sym::field::player_run_step, 0);
    EXPECT_EQ(applied(), (Request{0x1680040, 0, 0x1000, 0.5f}));
    // Speed 5 eases toward 13 / 6.
    const float eased = static_cast<float>(5.0 + (13.0 / 6.0 - 5.0) * 0.0625);
    EXPECT_EQ(vx(), eased * 0.5f);
    EXPECT_EQ(vz(), eased * 0.75f);
}

class TurnBackStepTest : public StandingStepTest {};

TEST_F(TurnBackStepTest, TheStickHeldBackAnyFrameOfTheTurnChoosesTheHalfTurn) {
    // Frame by frame: (turn code, animation result) -> the next request's id.
    struct Frame {
        uint32_t code, result, next;
    };
    const std::vector<std::vector<Frame>> runs = {
        {{0, 0, 0x1680007}, {0, 1, 0x1680021}},
        {{1, 0, 0x1680007}, {0, 0, 0x1680007}, {0, 1, 0x1680022}},
        {{0, 0, 0x1680007}, {0x101, 1, 0x1680022}},
        {{0x100, 1, 0x1680021}},
    };
    for (const auto& run : runs) {
        fresh();
        put8(sym::field::player_turn_back_latch, 0);
        request(0x1680007, 5, 0, 1.5f);
        for (const Frame& f : run) run_step(sym::field::player_turn_back_step, f.result, f.code);
        EXPECT_EQ(current(), (Request{run.back().next, run.back().next == 0x1680007 ? 5u : 0u, 0, 1.5f}));
        EXPECT_EQ(get8(sym::field::player_turn_back_latch), 0u);
    }
}

TEST_F(TurnBackStepTest, StartsTheTurnAndSettlesAtTheEndOfTheStop) {
    request(0x1680040, 5, 0x10, 1.5f);
    put8(sym::field::player_turn_back_latch, 1);
    run_step(sym::field::player_turn_back_step, 0, 1);
    EXPECT_EQ(applied(), (Request{0x1680007, 0, 0, 1.5f}));
    EXPECT_EQ(get8(sym::field::player_turn_back_latch), 0u);
    EXPECT_EQ(work(), 0x80u);
    EXPECT_EQ(vx(), 0.0f);
    EXPECT_EQ(vz(), 0.0f);

    request(0x1680021, 5, 0, 1.0f);
    put8(sym::field::player_turn_back_latch, 1);
    run_step(sym::field::player_turn_back_step, 0);
    EXPECT_EQ(get8(sym::field::player_turn_back_latch), 0u);
    EXPECT_EQ(blend_->count(), 0u);
    put32(kLive + 0x2C, 0);
    velocity(1.0f, 0.0f, 1.0f);
    run_step(sym::field::player_turn_back_step, 1);
    expect_blend(kStopped, 10);
    EXPECT_EQ(work(), 0x80u);
    EXPECT_EQ(vx(), 0.0f);
}

TEST_F(TurnBackStepTest, HalfTurnAddsHalfATurnAtItsEnd) {
    const std::pair<uint16_t, uint16_t> yaws[] = {{0x0400, 0x1400}, {0x1400, 0x0400}, {0x1FFF, 0x0FFF}};
    for (const auto& [before, after] : yaws) {
        fresh();
        put16(kModel + 0x12, before);
        request(0x1680022, 9, 0, 1.5f);
        run_step(sym::field::player_turn_back_finish, 0);
        EXPECT_EQ(get16(kModel + 0x12), before);
        EXPECT_EQ(apply_->count(), 0u);
        run_step(sym::field::player_turn_back_finish, 1);
        EXPECT_EQ(get16(kModel + 0x12), after);
        EXPECT_EQ(applied(), (Request{0x168003E, 0, 0, 1.5f}));
        ASSERT_EQ(animate_->count(), 1u);
        EXPECT_EQ(animate_->call().a[1], kAnimation);
    }
    request(0x1680007, 9, 0, 1.5f);
    velocity(1.0f, 0.0f, 1.0f);
    run_step(sym::field::player_turn_back_finish, 0);
    EXPECT_EQ(current(), (Request{0x1680022, 0, 0, 1.5f}));
    EXPECT_EQ(vx(), 0.0f);
    EXPECT_EQ(work() & 0x80, 0x80u);
}

}  // namespace
}  // namespace free_control_test
