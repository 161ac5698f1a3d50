// The flat ring, the view ring and the spray: where their inits put the
// sprites, how the spray drifts, and when the animated ring ends.
#include "sprite_effect_fixture.h"

namespace sprite_effect_test {
namespace {

class RingSprayTest : public SpriteEffectTest {
protected:
    void SetUp() override {
        SpriteEffectTest::SetUp();
        fake_trig();
        fake_random({});
        animate_ = &fake(sym::model_sequence_step_all);
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        putf(sym::common::effect_spray_a_fallback_length, 2.0f);
        putd(sym::common::effect_spray_a_base_speed, 0.5);
        putd(sym::common::effect_spray_a_spread, 50.0);
        putd(sym::common::effect_spray_drift_factor, 1.0);
    }

    std::vector<uint32_t> angles(const testkit::Fake& f, size_t from = 0) const {
        std::vector<uint32_t> out;
        for (size_t i = from; i < f.count(); i++) out.push_back(f.call(i).a[0]);
        return out;
    }

    testkit::Fake* animate_ = nullptr;
};

TEST_F(RingSprayTest, FlatRingSpacesItsSpritesEvenlyFromARandomStartAngle) {
    struct Case {
        uint8_t n;
        uint32_t r;
        std::vector<uint32_t> angles;
    };
    const Case cases[] = {
        {3, 100, {100, 100 + 2730, 100 + 5461}},
        {3, 8000, {8000, (8000 + 2730) & 0x1FFF, (8000 + 5461) & 0x1FFF}},
        {4, 0x100, {0x100, 0x900, 0x1100, 0x1900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        make_effect(c.n, 9);
        fake_random({c.r});
        const size_t cos_before = cos_->count(), sin_before = sin_->count();
        init(sym::common::effect_flat_ring_init);
        ASSERT_EQ(random_->count(), 1u);
        EXPECT_EQ(random_->call().a[0], 8192u);
        EXPECT_EQ(angles(*cos_, cos_before), c.angles);
        EXPECT_EQ(angles(*sin_, sin_before), c.angles);
        for (uint32_t i = 0; i < c.n; i++) {
            const uint32_t a = c.angles[i];
            EXPECT_EQ(getf(slot(i) + 0x04), static_cast<float>(4.0f + fake_cos(a) * 6.5)) << i;
            EXPECT_EQ(getf(slot(i) + 0x08), 2.0f) << i;
            EXPECT_EQ(getf(slot(i) + 0x0C), static_cast<float>(-6.0f + fake_sin(a) * 6.5)) << i;
        }
        EXPECT_EQ(state(), sym::common::effect_animate_main);
    }
}

TEST_F(RingSprayTest, AnimatedRingEndsAfterItsDurationOnceItsAnimationAllows) {
    struct Case {
        const char* what;
        uint16_t mode;
        uint32_t ended_at;      // the animation step that sets the end bit (0: never)
        uint32_t stop_at;       // the frame before which a stop request comes (0: none)
        uint32_t stop_process;  // whose request
        uint32_t want;          // frames run until the end (0: not within 20)
    };
    const Case cases[] = {
        {"repeating", 1, 0, 0, 0, 5},
        {"single run ending late", 0, 9, 0, 0, 9},
        {"single run ending early", 0, 2, 0, 0, 5},
        {"single run never ending", 0, 0, 0, 0, 0},
        {"owner's owner stops it", 0, 0, 2, kTop, 2},
        {"owner's stop is not for it", 1, 0, 2, kOwner, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put16(kOwner + 0x4C, 0);
        put16(kTop + 0x4C, 0);
        make_effect(2, 3);
        put32(kEffect + 0x30, 0);
        init(sym::common::effect_flat_ring_init);
        put16(slot(0) + 0x3E, c.mode);
        uint32_t steps = 0;
        animate_->does([&](uint8_t*, MipsContext* x) {
            EXPECT_EQ(static_cast<uint32_t>(x->r4), kEffect);
            if (++steps == c.ended_at) put32(kEffect + 0x30, 0x20);
        });
        uint32_t frames = 0;
        for (uint32_t f = 1; f <= 20 && !ended(); f++) {
            if (f == c.stop_at) put16(c.stop_process + 0x4C, 0x8000);
            frame();
            if (ended()) frames = f;
        }
        EXPECT_EQ(frames, c.want);
        if (c.want != 0) {
            EXPECT_EQ(destroy_->call(destroy_->count() - 1).a[1], kList);
        }
    }
    // An owner without an owner of its own asks nothing.
    put32(kOwner + 0x0C, 0);
    make_effect(1, 30);
    init(sym::common::effect_flat_ring_init);
    frame();
    EXPECT_EQ(state(), sym::common::effect_animate_main);
}

TEST_F(RingSprayTest, AnimatedRingReadsTheAnimationModeBeforeTheStep) {
    // The step turns the animation into a repeating one every frame, after
    // the handler has read it as a single run.
    make_effect(1, 0);
    init(sym::common::effect_flat_ring_init);
    animate_->does([this](uint8_t*, MipsContext*) { put16(slot(0) + 0x3E, 1); });
    for (uint32_t f = 0; f < 4; f++) {
        put16(slot(0) + 0x3E, 0);
        frame();
    }
    EXPECT_FALSE(ended());
    frame();  // read as repeating now
    EXPECT_TRUE(ended());
}

TEST_F(RingSprayTest, ViewRingStandsAcrossTheCameraWithAJitteredSpacing) {
    struct Case {
        uint16_t heading;
        uint32_t across;
        uint8_t n;
        uint32_t jitter_range;
        std::vector<uint32_t> jitter, angles;
    };
    const Case cases[] = {
        {0, 0x1800, 4, 1024, {5, 1023, 0, 7}, {5, 0x800 + 1023, 0x1000, 0x1807}},
        {0x100, 0x1900, 3, 1365, {1, 2, 3}, {1, 2730 + 2, 5461 + 3}},
        {0xFF00, 0x1700, 1, 4096, {4095}, {4095}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        make_effect(c.n, 9);
        putf(kEffect + 0x88, 2.0f);
        put16(sym::game_state + 0x232, c.heading);
        fake_random(c.jitter);
        const size_t cos_before = cos_->count(), sin_before = sin_->count(), random_before = random_->count();
        init(sym::common::effect_view_ring_init);
        const std::vector<uint32_t> cos_angles = angles(*cos_, cos_before);
        ASSERT_EQ(cos_angles.size(), c.n + 1u);
        EXPECT_EQ(cos_angles[0], c.across);
        EXPECT_EQ(angles(*sin_, sin_before)[0], c.across);
        EXPECT_EQ(std::vector<uint32_t>(cos_angles.begin() + 1, cos_angles.end()), c.angles);
        const float cb = fake_cos(c.across), sb = fake_sin(c.across);
        for (uint32_t i = 0; i < c.n; i++) {
            EXPECT_EQ(random_->call(random_before + i).a[0], c.jitter_range) << i;
            const float co = fake_cos(c.angles[i]), si = fake_sin(c.angles[i]);
            EXPECT_EQ(getf(slot(i) + 0x04), 2.0f * co * cb + 4.0f) << i;
            EXPECT_EQ(getf(slot(i) + 0x08), 2.0f * si + 2.0f) << i;
            EXPECT_EQ(getf(slot(i) + 0x0C), 2.0f * co * sb + -6.0f) << i;
        }
        EXPECT_EQ(state(), sym::common::effect_fade_main);
    }
    // Spawned with no radius, the sprites stay where they were built.
    make_effect(3, 9);
    put16(sym::game_state + 0x232, 0x123);
    putf(kEffect + 0x88, 0.0f);
    init(sym::common::effect_view_ring_init);
    for (uint32_t i = 0; i < 3; i++) {
        for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(getf(slot(i) + 0x04 + 4 * k), built_[k]) << i;
    }
}

TEST_F(RingSprayTest, SprayThrowsItsSpritesAlongTheOwnersDirection) {
    struct Case {
        float v[3];
        float unit[3];
    };
    const Case cases[] = {{{3.0f, 4.0f, 0.0f}, {0.6f, 0.8f, 0.0f}},
                          {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}};  // the fallback length keeps it at 0
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v[0]);
        make_effect(2, 9);
        putf(kOwner + 0x7C, c.v[0]);
        putf(kOwner + 0x80, c.v[1]);
        putf(kOwner + 0xA0, c.v[2]);
        putf(kOwner + 0x84, 99.0f);  // not the z of the direction
        fake_random({30, 150, 0, 199, 60, 100, 100, 100});
        init(sym::common::effect_spray_init_a);
        ASSERT_EQ(random_->count(), 8u);
        const uint32_t ranges[8] = {100, 200, 200, 200, 100, 200, 200, 200};
        for (uint32_t k = 0; k < 8; k++) EXPECT_EQ(random_->call(k).a[0], ranges[k]) << k;
        const float speed[2] = {static_cast<float>(30 / 100.0 + 0.5), static_cast<float>(60 / 100.0 + 0.5)};
        const int32_t w[2][3] = {{50, -100, 99}, {0, 0, 0}};
        for (uint32_t i = 0; i < 2; i++) {
            for (uint32_t k = 0; k < 3; k++) {
                const float want = static_cast<float>((w[i][k] / 50.0 + c.unit[k]) * speed[i] + built_[k]);
                EXPECT_EQ(getf(slot(i) + 0x04 + 4 * k), want) << i << " " << k;
            }
        }
        EXPECT_EQ(state(), sym::common::effect_spray_main);
    }
}

TEST_F(RingSprayTest, SprayDriftsAwayFromTheOwnersPointEverMoreSlowly) {
    make_effect(1, 2);
    init(sym::common::effect_spray_init_a);
    putf(kOwner + 0x6C, 1.0f);
    putf(kOwner + 0x70, 1.0f);
    putf(kOwner + 0x74, 1.0f);
    putf(slot(0) + 0x04, 3.0f);  // offset 2
    putf(slot(0) + 0x08, 0.0f);  // offset -1
    putf(slot(0) + 0x0C, 1.0f);  // on the point
    // With K = 1 the offset doubles, then grows by a half, then by a third.
    const float want_x[3] = {5.0f, 7.0f, 9.0f}, want_y[3] = {-1.0f, -2.0f, -3.0f};
    for (uint32_t f = 0; f < 3; f++) {
        frame();
        EXPECT_EQ(getf(slot(0) + 0x04), want_x[f]) << f;
        EXPECT_EQ(getf(slot(0) + 0x08), want_y[f]) << f;
        EXPECT_EQ(getf(slot(0) + 0x0C), 1.0f) << f;
        EXPECT_FALSE(ended());
    }
    frame();
    EXPECT_TRUE(ended());

    // A negative factor draws them in: -0.5 halves the offset in frame 0.
    putd(sym::common::effect_spray_drift_factor, -0.5);
    make_effect(1, 2);
    init(sym::common::effect_spray_init_a);
    putf(slot(0) + 0x04, 3.0f);
    frame();
    EXPECT_EQ(getf(slot(0) + 0x04), 2.0f);
    put16(kOwner + 0x4C, 0x8000);
    frame();
    EXPECT_TRUE(ended());
}

TEST_F(RingSprayTest, InitsStopWhenTheSpritesCannotBeMade) {
    fail_ = true;
    for (uint32_t init_handler :
         {sym::common::effect_flat_ring_init, sym::common::effect_view_ring_init, sym::common::effect_spray_init_a}) {
        make_effect(3, 9);
        init(init_handler);
    }
    EXPECT_EQ(create_->count(), 3u);
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(random_->count(), 0u);
    EXPECT_EQ(cos_->count(), 1u);  // the view ring has read the camera first
}

}  // namespace
}  // namespace sprite_effect_test
