// The player's pose sequence: the current animation played out, the blend into
// the held pose and the return to free control at the standing animation.
#include <gtest/gtest.h>

#include "hold_fixture.h"

namespace free_control_test {
namespace {

constexpr uint32_t kHeld = sym::field::special_sequence_rise_request, kStand = sym::field::field_offset_vector;
constexpr uint32_t kCounter = sym::field::pose_sequence_counter;

class PoseSequenceTest : public HoldStepTest {
protected:
    void SetUp() override {
        HoldStepTest::SetUp();
        release_ = &fake(sym::model_flags_clear_0300);
        reset_ = &fake(sym::model_blend_reset);
        blend_request(kHeld, 1);
        blend_request(kStand, 2);
    }
    void state(uint32_t handler) {
        args({kLive, kList});
        run_at(handler);
    }
    testkit::Fake* release_ = nullptr;
    testkit::Fake* reset_ = nullptr;
};

TEST_F(PoseSequenceTest, StartResetsAndMovesOn) {
    put32(kLive + 0x2C, 0xC1);
    put16(kCounter, 9);
    state(sym::field::player_pose_sequence_start);
    EXPECT_EQ(work(), 0x41u);
    EXPECT_EQ(get16(kCounter), 0u);
    ASSERT_EQ(reset_->count(), 1u);
    EXPECT_EQ(reset_->call().a[0], kList);
    EXPECT_EQ(reset_->call().a[1], kAnimation);
    EXPECT_EQ(get8(gs(0x230)), 1u);
    ASSERT_EQ(go_->count(), 1u);
    EXPECT_EQ(go_->call().a[1], sym::field::player_pose_sequence_first);
}

TEST_F(PoseSequenceTest, FirstReleasesLoopsFromThe32ndFrame) {
    put16(kCounter, 0);
    for (int frame = 1; frame <= 33; frame++) state(sym::field::player_pose_sequence_first);
    EXPECT_EQ(get16(kCounter), 33u);
    ASSERT_EQ(release_->count(), 2u);  // frames 32 and 33
    EXPECT_EQ(release_->call().a[0], kList);
    EXPECT_EQ(release_->call().a[1], kAnimation + 0x22);
    EXPECT_EQ(go_->count(), 0u);
    EXPECT_EQ(blend_->count(), 0u);

    ended_ = 1;
    state(sym::field::player_pose_sequence_first);
    EXPECT_EQ(get16(kCounter), 0u);
    expect_blend(kHeld, 20);
    ASSERT_EQ(go_->count(), 1u);
    EXPECT_EQ(go_->call().a[1], sym::field::player_pose_sequence_second);
}

TEST_F(PoseSequenceTest, ShortAnimationNeverReleases) {
    for (int frame = 1; frame <= 5; frame++) state(sym::field::player_pose_sequence_first);
    ended_ = 1;
    state(sym::field::player_pose_sequence_first);
    EXPECT_EQ(release_->count(), 0u);
    EXPECT_EQ(go_->count(), 1u);
}

TEST_F(PoseSequenceTest, SecondHoldsThePoseUntilStanding) {
    request(0x1900018, 3, 0, 1.0f);
    ended_ = 1;
    state(sym::field::player_pose_sequence_second);
    EXPECT_EQ(animate_->count(), 1u);
    expect_blend(kHeld, 20);
    EXPECT_EQ(go_->count(), 0u);

    // The two-step animation: stepped twice, the standing blend once it ends.
    request(0x3480010, 3, 0, 1.0f);
    ended_ = 0;
    state(sym::field::player_pose_sequence_second);
    EXPECT_EQ(animate_->count(), 3u);
    EXPECT_EQ(blend_->count(), 1u);
    ended_ = 1;
    state(sym::field::player_pose_sequence_second);
    EXPECT_EQ(animate_->count(), 5u);
    expect_blend(kStand, 10, 1);

    // Standing: the status is exactly idle and free control takes over.
    put16(kStatus, 0xFFFF);
    request(0x1680041, 0, 0, 1.0f);
    state(sym::field::player_pose_sequence_second);
    EXPECT_EQ(get16(kStatus), 0x80u);
    expect_handed_back(true);
    EXPECT_EQ(blend_->count(), 2u);
}

}  // namespace
}  // namespace free_control_test
