// The player's scripted sequence: held still on the ground, the circling
// camera shot over 120 frames, and the chain of its animations.
#include <gtest/gtest.h>

#include "player_step_fixture.h"

namespace free_control_test {
namespace {

constexpr uint32_t kSequence = sym::field::player_special_sequence_step;
constexpr uint32_t kTimer = sym::field::player_start_posture_word;
constexpr uint32_t kContactY = sym::game_state + 0x384;

class SpecialSequenceTest : public PlayerStepTest {
protected:
    void SetUp() override {
        PlayerStepTest::SetUp();
        state_ = &fake(sym::common::camera_mode_set);
        release_1_ = &fake(sym::model_flags_clear_0001);
        shot_ = &fake(sym::camera_set_shot).records_stack(13);
        ground_ = &fake(sym::collision_probe_any).records_stack(2);
        blend_request(sym::field::field_offset_vector, 1);
        blend_request(sym::field::special_sequence_rise_request, 2);
        blend_request(sym::field::special_sequence_end_request, 3);
        putd(sym::field::special_sequence_turn_divisor, 4.0);
        putd(sym::field::special_sequence_look_rise, 0.125);
        put32(sym::game_state + 0xEFC, 0x00054321);
        velocity(2.0f, -1.0f, -3.0f);
        put32(kLive + 0x2C, 0x40);
    }
    void step(uint32_t finished) { run_step(kSequence, finished); }

    testkit::Fake* state_ = nullptr;
    testkit::Fake* release_1_ = nullptr;
    testkit::Fake* shot_ = nullptr;
    testkit::Fake* ground_ = nullptr;
};

TEST_F(SpecialSequenceTest, EveryFrameHoldsThePlayerStill) {
    for (uint32_t id : {0x1900018u, 0x1900075u, 0x3480010u, 0x1680041u}) {
        SCOPED_TRACE(id);
        fresh();
        request(id, 4, 0, 1.0f);
        step(0);
        EXPECT_EQ(vx(), 0.0f);
        EXPECT_EQ(vz(), 0.0f);
        EXPECT_EQ(vy(), -1.0f);
        EXPECT_EQ(work(), 0xE0u);
        EXPECT_EQ(apply_->count(), 0u) << "nothing before the animation's end";
        EXPECT_EQ(blend_->count(), 0u);
    }
}

TEST_F(SpecialSequenceTest, AnimationsChainAtTheirEnd) {
    request(0x1900018, 30, 0x10, 1.0f);
    step(1);
    ASSERT_EQ(apply_->count(), 1u);
    EXPECT_EQ(applied(), (Request{0x1900074, 0, 0, 5.0f}));

    // The rise blends over 30 frames until done, then the resting live word.
    for (uint32_t done : {0u, 1u}) {
        fresh();
        request(0x1900075, 30, 0, 1.0f);
        blend_result_ = done;
        step(1);
        expect_blend(sym::field::special_sequence_rise_request, 30);
        EXPECT_EQ(vy(), 0.0f);
        EXPECT_EQ(work(), 0xE0u);
        ASSERT_EQ(live_word_->count(), done);
        if (done != 0) {
            EXPECT_EQ(live_word_->call().a[0], 0x4321u);
        }
    }

    fresh();
    request(0x3480010, 30, 0, 1.0f);
    put16(kStatus, 0x0B0F);
    step(1);
    EXPECT_EQ(get16(kStatus), 0x0080u);
    expect_blend(sym::field::field_offset_vector, 10);
}

TEST_F(SpecialSequenceTest, CircleSnapsToTheGroundAndRaisesTheRate) {
    struct Case {
        uint32_t contact;
        float rate;
        float y;
        bool applies;
    };
    const Case cases[] = {
        {1, 5.0f, 8.5f, false},
        {0, 5.0f, 20.0f, false},
        {1, 4.5f, 8.5f, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "contact " << k.contact << " rate " << k.rate);
        fresh();
        request(0x1900074, 3, 0x10, k.rate);
        put16(kTimer, 130);
        putf(kContactY, 7.5f);
        ground_->returns(k.contact);
        step(0);
        ASSERT_EQ(ground_->count(), 1u);
        const auto& c = ground_->call();
        EXPECT_EQ(c.f12, 10.0f);
        EXPECT_EQ(c.f14, 22.0f);
        EXPECT_EQ(bits_f32(c.a[2]), 30.0f);
        EXPECT_EQ(bits_f32(c.a[3]), 10.0f);
        EXPECT_EQ(bits_f32(c.stack[0]), 10.0f);
        EXPECT_EQ(bits_f32(c.stack[1]), 30.0f);
        EXPECT_EQ(getf(kModel + 8), k.y);
        EXPECT_EQ(work(), 0xA0u);
        EXPECT_EQ(vy(), 0.0f);
        ASSERT_EQ(apply_->count(), k.applies ? 1u : 0u);
        if (k.applies) {
            EXPECT_EQ(applied(), (Request{0x1900074, 3, 0x10, 10.0f}));
        }
        EXPECT_EQ(get16(kTimer), 131u);
        EXPECT_EQ(shot_->count(), 0u);
    }
}

TEST_F(SpecialSequenceTest, CameraCirclesForTheFirst120Frames) {
    // Frame 40 with yaw 0x400: k = trunc(-80 / 4) = -20, so the eye stands at
    // angle 0x7EC; the look-at rises 80 * 0.125 above y + 4.
    request(0x1900074, 3, 0, 5.0f);
    put16(kTimer, 40);
    auto& sin = fake(sym::angle_sin).returns_f(0.5f);
    step(0);
    ASSERT_EQ(shot_->count(), 1u);
    const auto& c = shot_->call();
    EXPECT_EQ(c.a[0], sym::field::special_sequence_shot);
    EXPECT_EQ(c.a[1], 0x908u);
    EXPECT_EQ(c.a[2], kLive);
    EXPECT_EQ(c.a[3], 0u);
    ASSERT_EQ(sin.count(), 1u);
    EXPECT_EQ(sin.call().a[0] & 0xFFFF, 0x7ECu);
    const std::vector<uint32_t> want = {
        1,
        f32_bits(10.0f),
        f32_bits(25.0f),  // 10 + 30 * 0.5
        f32_bits(45.0f),
        f32_bits(52.5f),  // 30 + 30 * 0.75
        f32_bits(10.0f),
        f32_bits(10.0f),
        f32_bits(34.0f),
        f32_bits(30.0f),
        f32_bits(0.0f),
        f32_bits(35.0f),
        0xFFFFFFFF,
        0xFFFFFFFF,
    };
    EXPECT_EQ(c.stack, want);
    EXPECT_EQ(get16(kTimer), 41u);

    // The shot runs on frames 0 to 119 only; frames up to 150 only count and
    // from 151 the count stays.
    for (uint32_t n : {0u, 119u, 120u, 150u, 151u, 200u}) {
        SCOPED_TRACE(n);
        fresh();
        request(0x1900074, 3, 0, 5.0f);
        put16(kTimer, static_cast<uint16_t>(n));
        step(0);
        EXPECT_EQ(shot_->count(), n < 120 ? 1u : 0u);
        EXPECT_EQ(get16(kTimer), n <= 150 ? n + 1 : n);
        EXPECT_EQ(release_1_->count(), n <= 150 ? 0u : 1u);
    }
}

TEST_F(SpecialSequenceTest, CircleEndsOnceItsBlendIsDone) {
    struct Case {
        uint32_t finished, done;
    };
    for (const Case& k : {Case{0, 1}, Case{1, 0}, Case{1, 1}}) {
        SCOPED_TRACE(testing::Message() << "finished " << k.finished << " done " << k.done);
        fresh();
        request(0x1900074, 3, 0x11, 5.0f);
        put16(kTimer, 151);
        blend_result_ = k.done;
        step(k.finished);
        ASSERT_EQ(release_1_->count(), 1u);
        EXPECT_EQ(release_1_->call().a[0], kList);
        EXPECT_EQ(release_1_->call().a[1], kAnimation + 0x22);
        ASSERT_EQ(blend_->count(), k.finished);
        if (k.finished != 0) expect_blend(sym::field::special_sequence_end_request, 10);
        const bool ends = k.finished != 0 && k.done != 0;
        EXPECT_EQ(apply_->count(), ends ? 1u : 0u);
        ASSERT_EQ(state_->count(), ends ? 1u : 0u);
        if (ends) {
            EXPECT_EQ(state_->call().a[0], 12u);
        }
    }
}

}  // namespace
}  // namespace free_control_test
