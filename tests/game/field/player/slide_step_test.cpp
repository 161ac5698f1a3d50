// The player's slope slide and the wall bounce.
#include <gtest/gtest.h>

#include <array>
#include <deque>

#include "player_step_fixture.h"

namespace free_control_test {
namespace {

constexpr uint32_t kSlide = sym::field::player_slide_step;
constexpr uint32_t kBounce = sym::field::player_wall_bounce;
constexpr uint32_t kLandingYaw = sym::field::landing_yaw;
constexpr uint32_t kFallFrames = sym::field::jump_fall_frames;
constexpr uint32_t kNormal = sym::game_state + 0x35C;

class SlideStepTest : public PlayerStepTest {
protected:
    void SetUp() override {
        PlayerStepTest::SetUp();
        bounce_ = &fake(kBounce);
        atan2_ = &fake(sym::angle_atan2).does([this](uint8_t*, MipsContext* ctx) {
            uint32_t a = 0;
            if (!atan2_answers_.empty()) {
                a = atan2_answers_.front();
                atan2_answers_.pop_front();
            }
            ctx->r2 = a;
        });
        flags_set_ = &fake(sym::model_flags_set_0001);
        flags_release_ = &fake(sym::model_flags_clear_0001);
        normalize_ = &fake(sym::vec3_normalize);
        tilt_ = &fake(sym::orientation_from_normal).records_stack(1).does([this](uint8_t* rdram, MipsContext* ctx) {
            const uint32_t out = static_cast<uint32_t>(ctx->r4);
            tilt_normal_ = {dirura::mem_f32(rdram, static_cast<uint32_t>(ctx->r5)),
                            dirura::mem_f32(rdram, static_cast<uint32_t>(ctx->r5) + 4),
                            dirura::mem_f32(rdram, static_cast<uint32_t>(ctx->r5) + 8)};
            for (uint32_t i = 0; i < 3; i++) dirura::mem_w16(rdram, out + 2 * i, tilt_out_[i]);
        });
        putd(sym::field::slide_accel_x, 2.0);
        putd(sym::field::slide_accel_z, 3.0);
        putd(sym::field::slide_friction, 0.5);
        putd(sym::field::slide_stop_speed_sq, 1.0);
        putd(sym::field::slide_tilt_scale, 2.0);
        putd(sym::field::slide_tilt_divisor, 4.0);
        put16(sym::game_state + 0xEFE, 0x77);
        put16(kStatus, 0x0180);
        put32(kLive + 0x30, 0);
        put8(kLive + 0x3E, 0);
        velocity(5.0f, -2.0f, -10.0f);
        put16(kModel + 0x10, 0x123);
        put16(kModel + 0x14, 0x456);
        request(0x168002E, 4, 0x100, 1.0f);
    }
    void normal(float x, float y, float z) {
        putf(kNormal, x);
        putf(kNormal + 4, y);
        putf(kNormal + 8, z);
    }
    void slide(uint32_t result = 0) { run_step(kSlide, result); }

    testkit::Fake* bounce_ = nullptr;
    testkit::Fake* atan2_ = nullptr;
    testkit::Fake* flags_set_ = nullptr;
    testkit::Fake* flags_release_ = nullptr;
    testkit::Fake* normalize_ = nullptr;
    testkit::Fake* tilt_ = nullptr;
    std::deque<uint32_t> atan2_answers_;
    std::array<uint16_t, 3> tilt_out_{100, 202, 30};
    std::array<float, 3> tilt_normal_{};
};

TEST_F(SlideStepTest, NoGroundWithinTwentyFallsFromEveryState) {
    for (uint32_t id : {0x168002Bu, 0x168002Eu, 0x1680041u}) {
        SCOPED_TRACE(id);
        fresh();
        request(id, 3, 0x100, 1.0f);
        slide(1);
        const Probe p = probed(0);
        EXPECT_EQ(p.y0, 20.0f);
        EXPECT_EQ(p.y1, 0.0f);
        EXPECT_EQ(p.x1, 10.0f);
        EXPECT_EQ(p.z1, 30.0f);
        ASSERT_EQ(apply_->count(), 1u);
        EXPECT_EQ(applied(), (Request{0x1680053, 0, 0, 3.0f}));
        EXPECT_EQ(vx(), 2.0f);
        EXPECT_EQ(vz(), -4.0f);
        EXPECT_EQ(vy(), -2.0f);
        EXPECT_EQ(get8(kLive + 0x3E), 5u);
        ASSERT_EQ(live_word_->count(), 1u);
        EXPECT_EQ(live_word_->call().a[0], 0x77u);
        EXPECT_EQ(get16(kStatus), 0x0280u);
        EXPECT_EQ(get16(kModel + 0x10), 0u);
        EXPECT_EQ(get16(kModel + 0x14), 0u);
        EXPECT_EQ(get16(kFallFrames), 20u);
    }
}

TEST_F(SlideStepTest, StartStumblesWithRumbleAndStumbleEndsIntoTheSlide) {
    request(0x1680041, 7, 0x2, 2.0f);
    put32(kLive + 0x30, 0x4);  // on the ground: no fall without a floor below
    slide();
    ASSERT_EQ(live_word_->count(), 1u);
    EXPECT_EQ(live_word_->call().a[0], 1u);
    EXPECT_EQ(get8(kLive + 0x3E), 0xAFu);
    EXPECT_EQ(get16(kLandingYaw), 0x400u);
    ASSERT_EQ(rumble_->count(), 1u);
    EXPECT_EQ(rumble_->call().a[0], 0u);
    EXPECT_EQ(rumble_->call().a[1], 3u);
    EXPECT_EQ(rumble_->call().a[2], 5u);
    EXPECT_EQ(applied(), (Request{0x168002B, 0, 0, 1.0f}));
    EXPECT_EQ(vx(), 0.0f);
    EXPECT_EQ(vz(), 0.0f);

    slide(0);
    EXPECT_EQ(apply_->count(), 1u) << "the stumble runs on until its end";
    slide(1);
    ASSERT_EQ(apply_->count(), 2u);
    EXPECT_EQ(applied(1), (Request{0x168002E, 0, 0x100, 1.0f}));
}

TEST_F(SlideStepTest, SlopeAcceleratesDownhillTurnsAndTiltsTheModel) {
    probe_answers_ = {{1, 0}, {1, 0}};
    normal(0.6f, 0.8f, 0.0f);
    atan2_answers_ = {0x1A00, 0x600};
    auto& sin = fake(sym::angle_sin).returns_f(0.5f);
    slide();
    const Probe p = probed(1);
    EXPECT_EQ(p.y0, 22.0f);
    EXPECT_EQ(p.y1, 15.0f);
    ASSERT_EQ(atan2_->count(), 2u);
    EXPECT_EQ(atan2_->call(0).f12, -0.0f);
    EXPECT_EQ(atan2_->call(0).f14, 0.6f);
    EXPECT_EQ(atan2_->call(1).f12, 0.8f);
    EXPECT_EQ(atan2_->call(1).f14, 0.6f);
    EXPECT_EQ(get16(kLandingYaw), 0x200u);  // the model's yaw is then rewritten by the tilt
    // sin 0.5 and cos 0.75 of every angle, the slope angle 0x200.
    EXPECT_EQ(vx(), static_cast<float>(5.0 + 0.75 * (0.5 * (0.5 * 2.0))));
    EXPECT_EQ(vy(), 0.0f);
    EXPECT_EQ(vz(), static_cast<float>(-10.0 + 0.75 * (0.5 * (0.75 * 3.0))));
    bool tilt_angle = false;
    for (const auto& c : sin.calls()) tilt_angle |= c.a[0] == 0x200;
    EXPECT_TRUE(tilt_angle);
    ASSERT_EQ(bounce_->count(), 1u);
    EXPECT_EQ(bounce_->call().a[0], kLive);
    ASSERT_EQ(flags_release_->count(), 1u);
    EXPECT_EQ(flags_release_->call().a[0], kList);
    EXPECT_EQ(flags_release_->call().a[1], kAnimation + 0x22);
    EXPECT_EQ(flags_set_->count(), 0u);
    // The tilt: the normal normalised in a copy, the yaw / 8 handed on, each
    // angle scaled by 2.0 and divided by 4.0.
    ASSERT_EQ(normalize_->count(), 1u);
    ASSERT_EQ(tilt_->count(), 1u);
    EXPECT_EQ(tilt_->call().a[1], normalize_->call().a[0]);
    EXPECT_EQ(tilt_normal_, (std::array<float, 3>{0.6f, 0.8f, 0.0f}));
    EXPECT_EQ(tilt_->call().a[2], 0u);
    EXPECT_EQ(tilt_->call().a[3], 0x40u);
    EXPECT_EQ(tilt_->call().stack[0], 0u);
    EXPECT_EQ(get16(kModel + 0x10), 50u);
    EXPECT_EQ(get16(kModel + 0x12), 101u);
    EXPECT_EQ(get16(kModel + 0x14), 15u);
    EXPECT_EQ(getf(kNormal), 0.6f) << "the probe's normal stays as it was";
}

TEST_F(SlideStepTest, NegativeTiltScaleSaturatesTheAngle) {
    probe_answers_ = {{1, 0}, {1, 0}};
    normal(0.6f, 0.8f, 0.0f);
    atan2_answers_ = {0x1A00, 0x600};
    putd(sym::field::slide_tilt_scale, -1.0);
    putd(sym::field::slide_tilt_divisor, 1.0);
    slide();
    EXPECT_EQ(get16(kModel + 0x10), 0xFFFFu);
    EXPECT_EQ(get16(kModel + 0x14), 0xFFFFu);
}

TEST_F(SlideStepTest, HeadingsNearQuarterTurnsAreSkipped) {
    const struct {
        uint32_t heading, expected;
    } cases[] = {{0x7FF, 0x7FF},   {0x800, 0x810},   {0x80F, 0x810},   {0x810, 0x810},
                 {0x17FF, 0x17FF}, {0x1800, 0x1810}, {0x180F, 0x1810}, {0x1810, 0x1810}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        fresh();
        probe_answers_ = {{1, 0}, {1, 0}};
        normal(0.6f, 0.8f, 0.0f);
        atan2_answers_ = {(c.heading - 0x800) & 0x1FFF, 0x600};
        putd(sym::field::slide_tilt_divisor, 1.0e9);  // leaves every rotation at 0 after the turn is read
        slide();
        EXPECT_EQ(get16(kLandingYaw), c.expected);
        EXPECT_EQ(tilt_->call().a[3], c.expected >> 3);
    }
}

TEST_F(SlideStepTest, LevelGroundBrakesAndStandsOnceSlow) {
    const struct {
        float vx, vz;
        bool stands;
    } cases[] = {{1.0f, 1.0f, true}, {2.0f, 0.0f, false}, {1.5f, 1.5f, false}, {-1.0f, -1.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vx);
        fresh();
        probe_answers_ = {{1, 0}, {1, 0}};
        normal(0.0f, 1.0f, 0.0f);
        put16(kLandingYaw, 0x0345);
        atan2_answers_ = {0x800};
        velocity(c.vx, 3.0f, c.vz);
        trig(0.0f, 1.0f);
        slide();
        EXPECT_EQ(atan2_->count(), 1u) << "the heading comes from the slide's own";
        EXPECT_EQ(get16(kLandingYaw), 0x0345u);
        EXPECT_EQ(get16(kModel + 0x12), c.stands ? 0x0345u : 101u) << "the tilt rewrites the yaw";
        ASSERT_EQ(flags_set_->count(), 1u);
        EXPECT_EQ(flags_set_->call().a[1], kAnimation + 0x22);
        EXPECT_EQ(flags_release_->count(), 0u);
        if (c.stands) {
            EXPECT_EQ(applied(), (Request{0x1680041, 0, 0, 1.0f}));
            EXPECT_EQ(get8(kLive + 0x3E), 5u);
            EXPECT_EQ(vx(), 0.0f);
            EXPECT_EQ(vz(), 0.0f);
            ASSERT_EQ(live_word_->count(), 1u);
            EXPECT_EQ(live_word_->call().a[0], 0x77u);
            EXPECT_EQ(tilt_->count(), 0u);
        } else {
            EXPECT_EQ(apply_->count(), 0u);
            EXPECT_EQ(vx(), c.vx * 0.5f);
            EXPECT_EQ(vz(), c.vz * 0.5f);
            EXPECT_EQ(vy(), 0.0f);
            EXPECT_EQ(tilt_->count(), 1u);
        }
    }
}

TEST_F(SlideStepTest, LosingTheGroundCloseBelowChangesNothing) {
    probe_answers_ = {{1, 0}, {0, 0}};
    normal(0.6f, 0.8f, 0.0f);
    const auto before = snapshot();
    slide();
    expect_only_changed(before, {});
    EXPECT_EQ(bounce_->count(), 0u);
}

class WallBounceTest : public PlayerStepTest {
protected:
    void SetUp() override {
        PlayerStepTest::SetUp();
        put_ = &fake(sym::common::player_action_param1_put);
        putd(sym::field::wall_bounce_factor, 1.0);
        putf(kNormal, 2.0f);
        putf(kNormal + 4, 0.0f);
        putf(kNormal + 8, 0.0f);
        put32(sym::game_state + 0x38C, 0x80245678);
        velocity(-3.0f, 0.0f, 4.0f);
    }
    void bounce() {
        args({kLive});
        run_at(kBounce);
    }
    testkit::Fake* put_ = nullptr;
};

TEST_F(WallBounceTest, ProbesAlongThreeVelocitiesAboveTheFeet) {
    const auto before = snapshot();
    bounce();
    expect_only_changed(before, {});
    const Probe p = probed(0);
    EXPECT_EQ(p.x0, 10.0f);
    EXPECT_EQ(p.y0, 21.0f);
    EXPECT_EQ(p.z0, 30.0f);
    EXPECT_EQ(p.x1, 1.0f);
    EXPECT_EQ(p.y1, 21.0f);
    EXPECT_EQ(p.z1, 42.0f);
}

TEST_F(WallBounceTest, MirrorsAboutTheWallScaledByTheFactor) {
    const struct {
        double factor;
        float nx, nz, vx, vz;
    } cases[] = {{1.0, 2.0f, 0.0f, 3.0f, 4.0f}, {0.5, 2.0f, 0.0f, 0.0f, 4.0f}, {1.0, 0.0f, -1.0f, -3.0f, -4.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        fresh();
        putd(sym::field::wall_bounce_factor, c.factor);
        putf(kNormal, c.nx);
        putf(kNormal + 8, c.nz);
        probe_answers_ = {{1, 3}};
        bounce();
        EXPECT_NEAR(vx(), c.vx, 1e-5f);
        EXPECT_EQ(vy(), 0.0f);
        EXPECT_NEAR(vz(), c.vz, 1e-5f);
        EXPECT_EQ(put_->count(), 0u);
    }
}

TEST_F(WallBounceTest, AttributeTwentySixIsHandedToThePlayerAction) {
    probe_answers_ = {{1, 26}};
    bounce();
    ASSERT_EQ(put_->count(), 1u);
    EXPECT_EQ(put_->call().a[0], 0x80245678u);
    EXPECT_EQ(vx(), -3.0f);
    EXPECT_EQ(vz(), 4.0f);
}

}  // namespace
}  // namespace free_control_test
