// The player's ledge grab and climb.
#include <gtest/gtest.h>

#include "player_step_fixture.h"

namespace free_control_test {
namespace {

constexpr uint32_t kClimb = sym::field::func_801ED72C_10B77EC;
constexpr uint32_t kAnchor = sym::field::player_anchor;
constexpr uint32_t kResting = sym::game_state + 0xEFC;

class LedgeClimbTest : public PlayerStepTest {
protected:
    void SetUp() override {
        PlayerStepTest::SetUp();
        state_code_ = &fake(sym::common::camera_mode_set);
        ease_ = &fake(sym::field::player_ease_toward_point).records_stack(1);
        pose_ = &fake(sym::common::func_801C4A5C_108F5AC);
        atan_ = &fake(sym::angle_atan2).returns(0x0900);
        // The wall's normal and the contact point that the probes leave.
        putf(gs(0x35C), 0.25f);
        putf(gs(0x364), -0.5f);
        putf(gs(0x380), 14.0f);
        putf(gs(0x388), 33.0f);
        put32(kResting, 0x5555AB01);
        put16(kStatus, 0x0F0E);
        put32(kLive + 0x2C, 0x100);
        velocity(1.0f, 2.0f, 3.0f);
        blend_request(sym::field::field_offset_vector, 7);
        putd(sym::field::climb_ledge_drop, 2.25);
        putf(kAnchor, 40.0f);
        putf(kAnchor + 4, 41.0f);
        putf(kAnchor + 8, 42.0f);
        put16(kAnchor + 12, 0x1F00);
    }
    uint32_t climb(uint32_t result) {
        run_step(kClimb, result);
        return v0();
    }
    testkit::Fake* state_code_ = nullptr;
    testkit::Fake* ease_ = nullptr;
    testkit::Fake* pose_ = nullptr;
    testkit::Fake* atan_ = nullptr;
};

// Yaw sin 0.5, cos 0.75 from (10, 20, 30): the head probe reaches 8 ahead at
// y + 28, the wall probe 5 ahead at y + 1.
TEST_F(LedgeClimbTest, GrabsEachClimbableWallByItsAttribute) {
    struct Case {
        uint8_t attribute;
        uint32_t id, live;
        bool moved;  // the low wall places the player, the others set the anchor
    };
    const Case cases[] = {
        {14, 0x1680023, 14, true},
        {15, 0x1680024, 12, false},
        {16, 0x1680025, 12, false},
        {34, 0x1680025, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        SetUp();
        request(0x1680027, 9, 0x22, 1.5f);  // an id outside the climb's own
        probe_answers_ = {{0, 0}, {1, c.attribute}};
        EXPECT_EQ(climb(0), 1u);
        ASSERT_EQ(probe_->count(), 2u);
        const Probe head = probed(0), wall = probed(1);
        EXPECT_EQ(head.x0, 10.0f);
        EXPECT_EQ(head.y0, 48.0f);
        EXPECT_EQ(head.z0, 30.0f);
        EXPECT_EQ(head.x1, 14.0f);
        EXPECT_EQ(head.y1, 48.0f);
        EXPECT_EQ(head.z1, 36.0f);
        EXPECT_EQ(wall.y0, 21.0f);
        EXPECT_EQ(wall.x1, 12.5f);
        EXPECT_EQ(wall.z1, 33.75f);
        ASSERT_EQ(atan_->count(), 1u);
        EXPECT_EQ(atan_->call().f12, 0.5f);
        EXPECT_EQ(atan_->call().f14, 0.25f);
        EXPECT_EQ(get16(kAnchor + 12), 0x0100u) << "the wall's inward direction";
        ASSERT_EQ(live_word_->count(), 1u);
        EXPECT_EQ(live_word_->call().a[0], c.live);
        ASSERT_EQ(apply_->count(), 1u);
        EXPECT_EQ(applied(), (Request{c.id, 0, 0, 1.5f}));
        EXPECT_EQ(current(), applied());
        if (c.moved) {
            EXPECT_EQ(getf(kModel + 4), 12.5f);
            EXPECT_EQ(getf(kModel + 12), 30.75f);
            EXPECT_EQ(getf(kAnchor), 40.0f);
        } else {
            EXPECT_EQ(getf(kModel + 4), 10.0f);
            EXPECT_EQ(getf(kModel + 12), 30.0f);
            EXPECT_EQ(getf(kAnchor), 14.0f);
            EXPECT_EQ(getf(kAnchor + 8), 33.0f);
        }
        EXPECT_EQ(get16(kModel + 0x12), 0x0400u) << "the grab keeps the yaw";
        EXPECT_EQ(work(), 0x100u);
        EXPECT_EQ(vx(), 0.0f);
        EXPECT_EQ(vy(), 0.0f);
        EXPECT_EQ(vz(), 0.0f);
    }
}

TEST_F(LedgeClimbTest, NoGrabLeavesEverythingAsItWas) {
    const std::pair<const char*, std::deque<std::pair<uint32_t, uint8_t>>> cases[] = {
        {"head room blocked by a climbable wall", {{1, 14}}},
        {"no wall within reach", {{0, 0}, {0, 14}}},
        {"a wall that is not climbable", {{0, 0}, {1, 8}}},
        {"a wall of attribute 35", {{0, 0}, {1, 35}}},
    };
    for (const auto& [name, answers] : cases) {
        SCOPED_TRACE(name);
        SetUp();
        request(0x1680041, 0, 0, 1.0f);
        probe_answers_ = answers;
        const testkit::Snapshot before = snapshot();
        EXPECT_EQ(climb(0), 0u);
        EXPECT_EQ(probe_->count(), answers.size());
        expect_only_changed(before, {{gs(0x35A), gs(0x35B)}});
        EXPECT_EQ(apply_->count() + live_word_->count() + atan_->count(), 0u);
    }
}

// While the climb animation runs (no end this frame), only the still bit is
// set; the wall climbs ease toward the anchor.
TEST_F(LedgeClimbTest, ClimbAnimationsWaitForTheirEnd) {
    for (uint32_t id : {0x1680023u, 0x1680024u, 0x1680025u, 0x1680026u, 0x1680031u}) {
        SCOPED_TRACE(id);
        SetUp();
        request(id, 3, 0x2, 1.0f);
        const bool eases = id == 0x1680024 || id == 0x1680025;
        EXPECT_EQ(climb(0x10000), 1u) << "only the low half of the animation's end counts";
        EXPECT_EQ(work(), 0x180u);
        EXPECT_EQ(apply_->count() + blend_->count() + probe_->count() + live_word_->count(), 0u);
        EXPECT_EQ(current(), (Request{id, 3, 0x2, 1.0f}));
        ASSERT_EQ(ease_->count(), eases ? 1u : 0u);
        if (eases) {
            const auto& e = ease_->call();
            EXPECT_EQ(e.f12, 40.0f);
            EXPECT_EQ(e.f14, 41.0f);
            EXPECT_EQ(bits_f32(e.a[2]), 42.0f);
            EXPECT_EQ(bits_f32(e.a[3]), 1.0f);
            EXPECT_EQ(e.stack[0], 0x1F00u);
        }
    }
}

TEST_F(LedgeClimbTest, LowWallAndPullUpEndTheClimbGrounded) {
    request(0x1680023, 0, 0, 1.0f);
    EXPECT_EQ(climb(1), 1u);
    expect_blend(sym::field::field_offset_vector, 10);
    EXPECT_EQ(apply_->count(), 0u);
    EXPECT_EQ(work(), 0x1E0u);
    ASSERT_EQ(live_word_->count(), 1u);
    EXPECT_EQ(live_word_->call().a[0], 0xAB01u);
    EXPECT_EQ(get16(kStatus), 0x0F08u);

    SetUp();
    request(0x1680026, 5, 0x2, 0.5f);
    EXPECT_EQ(climb(1), 1u);
    ASSERT_EQ(apply_->count(), 1u);
    EXPECT_EQ(applied(), (Request{0x168003E, 29, 0, 1.0f}));
    EXPECT_EQ(work(), 0x1E0u);
    EXPECT_EQ(live_word_->call().a[0], 0xAB01u);
    EXPECT_EQ(get16(kStatus), 0x0F08u);
}

TEST_F(LedgeClimbTest, WallClimbTopGoesOntoTheLedgeOrUnderTheCeiling) {
    for (uint32_t id : {0x1680024u, 0x1680025u}) {
        SCOPED_TRACE(id);
        // Nothing ahead: the attribute reads 0 and the player is lowered onto the ledge.
        SetUp();
        request(id, 4, 0x2, 0.75f);
        probe_answers_ = {{0, 0}};
        EXPECT_EQ(climb(1), 1u);
        ASSERT_EQ(probe_->count(), 1u);
        EXPECT_EQ(probed(0).y0, 21.0f);
        EXPECT_EQ(probed(0).x1, 12.5f);
        EXPECT_EQ(getf(kModel + 8), 17.75f);
        EXPECT_EQ(applied(), (Request{0x1680026, 0, 0, 0.75f}));
        EXPECT_EQ(work(), 0x1A0u);
        EXPECT_EQ(state_code_->count() + ease_->count(), 0u);

        // A low ceiling ahead.
        SetUp();
        request(id, 4, 0x2, 0.75f);
        put16(kStatus, 0x0E0E);
        probe_answers_ = {{1, 34}};
        EXPECT_EQ(climb(1), 1u);
        EXPECT_EQ(getf(kModel + 8), 20.0f);
        EXPECT_EQ(applied(), (Request{0x1680031, 0, 0, 0.75f}));
        ASSERT_EQ(state_code_->count(), 1u);
        EXPECT_EQ(state_code_->call().a[0], 6u);
        EXPECT_EQ(get16(kStatus), 0x0F0Eu);
    }
}

TEST_F(LedgeClimbTest, UnderTheCeilingEndsCrawlingOrFalling) {
    request(0x1680031, 2, 0, 0.5f);
    put16(kStatus, 0x0F0E);
    EXPECT_EQ(climb(1), 1u);
    EXPECT_EQ(applied(), (Request{0x1680017, 0, 0, 1.0f}));
    EXPECT_EQ(get32(kLive + 0x54), 0xF181u);
    ASSERT_EQ(pose_->count(), 1u);
    EXPECT_EQ(pose_->call().a[0], kLive);
    EXPECT_EQ(pose_->call().a[1], 0u);
    EXPECT_EQ(work(), 0x1C0u);
    EXPECT_EQ(get16(kStatus), 0x0F08u);
    EXPECT_EQ(live_word_->count(), 0u);
    EXPECT_EQ(vx() + vy() + vz(), 0.0f);

    SetUp();
    request(0x1680031, 2, 0x2, 0.5f);
    put16(kStatus, 0x0F0E);
    EXPECT_EQ(climb(1), 1u);
    EXPECT_EQ(applied(), (Request{0x1680053, 0, 0, 1.0f}));
    EXPECT_EQ(work(), 0x160u);
    EXPECT_EQ(get16(kStatus), 0x0A0Eu);
    ASSERT_EQ(live_word_->count(), 1u);
    EXPECT_EQ(live_word_->call().a[0], 0xAB0Du);
    EXPECT_EQ(pose_->count(), 0u);
    EXPECT_EQ(vx() + vy() + vz(), 0.0f);
}

}  // namespace
}  // namespace free_control_test
