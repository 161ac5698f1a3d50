// The flash, the glow and the hold-and-shrink: the sprite's size over the
// frames, the ambient tint, the glow's three states and the stop requests.
#include "sprite_effect_fixture.h"

namespace sprite_effect_test {
namespace {

class GlowTest : public SpriteEffectTest {
protected:
    void SetUp() override {
        SpriteEffectTest::SetUp();
        putd(sym::common::effect_flash_size_factor, 0.5);
        putd(sym::common::effect_glow_size_factor, 0.25);
        putd(sym::common::effect_flash_tint_factor, 0.5);
        putd(sym::common::effect_glow_grow_tint_factor, 0.5);
        putd(sym::common::effect_glow_shrink_tint_factor, 1.0);
        tint_ = &fake(sym::common::effect_ambient_tint);
        tint_alpha_ = &fake(sym::common::effect_ambient_tint_alpha);
    }

    // Runs frames until the effect ends; the frames run.
    uint32_t frames_until_end(uint32_t limit = 200) {
        for (uint32_t f = 1; f <= limit; f++) {
            frame();
            if (ended()) return f;
        }
        return 0;
    }

    testkit::Fake* tint_ = nullptr;
    testkit::Fake* tint_alpha_ = nullptr;
};

TEST_F(GlowTest, FlashAndGlowLayOneSpriteFlatAtTheirShareOfItsSize) {
    struct Case {
        uint32_t init, next;
        float size;
    };
    const Case cases[] = {{sym::common::effect_flash_init, sym::common::effect_flash_main, 1.5f},
                          {sym::common::effect_glow_init, sym::common::effect_glow_grow_main, 0.75f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.init);
        make_effect(5, 9);
        init(c.init);
        EXPECT_EQ(get8(kEffect + 0x94), 1);
        EXPECT_EQ(state(), c.next);
        EXPECT_EQ(get16(slot(0) + 0x10), 0x800);
        EXPECT_EQ(get16(slot(0) + 0x12), 0);
        for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(getf(slot(0) + 0x18 + 4 * k), c.size) << k;
        const testkit::FakeCall& t = tint_->call(tint_->count() - 1);
        EXPECT_EQ(t.a[0], 10u);
        EXPECT_EQ(t.a[1], 20u);
        EXPECT_EQ(t.a[2], 30u);
        EXPECT_EQ(bits_f32(t.a[3]), 0.8f);
    }
    EXPECT_EQ(create_->count(), 2u);
}

TEST_F(GlowTest, FlashGrowsInDurationPlusOneStepsAndPutsTheLightsBackAtItsEnd) {
    make_effect(1, 9);
    init(sym::common::effect_flash_init);
    for (uint32_t f = 0; f <= 9; f++) {
        frame();
        EXPECT_EQ(scale(0), static_cast<float>(2.0 * (1.0 + f) / 10.0)) << f;
        EXPECT_EQ(getf(slot(0) + 0x20), scale(0));
        EXPECT_FALSE(ended()) << f;
    }
    // The alpha has faded to 220: half of it tints the ambient.
    EXPECT_EQ(get8(slot(0) + 0x4B), 220);
    EXPECT_EQ(tint_alpha_->call(9).a[3], 110u);
    EXPECT_EQ(frames_until_end(), 1u);
    ASSERT_EQ(reset_->count(), 1u);
    ASSERT_EQ(destroy_->count(), 1u);
    const auto& log = call_log();
    EXPECT_LT(std::find(log.begin(), log.end(), sym::common::effect_lights_reset) - log.begin(),
              std::find(log.begin(), log.end(), sym::common::effect_destroy_objects) - log.begin());
}

TEST_F(GlowTest, AlphaTintTakesTheLowByteOfTheTruncatedProduct) {
    struct Case {
        double factor;
        uint32_t want;
    };
    const Case cases[] = {{0.5, 127}, {1.5, 126}, {-1.0, 255}, {0.999, 254}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        putd(sym::common::effect_flash_tint_factor, c.factor);
        make_effect(1, 9);
        put8(kEffect + 0x7B, 255);
        put8(kEffect + 0x7F, 255);
        init(sym::common::effect_flash_init);
        frame();
        const testkit::FakeCall& t = tint_alpha_->call(tint_alpha_->count() - 1);
        EXPECT_EQ(t.a[3], c.want);
        EXPECT_EQ(t.a[0], 10u);
    }
}

TEST_F(GlowTest, GlowGrowsHoldsAndShrinksReportingItselfEndedTwice) {
    make_effect(1, 9);
    init(sym::common::effect_glow_init);
    std::vector<uint32_t> states;
    float last_drawn = -1.0f;
    for (uint32_t f = 0; f < 60 && !ended(); f++) {
        const uint32_t before = state();
        frame();
        states.push_back(before);
        if (!ended()) last_drawn = scale(0);
        if (before == sym::common::effect_glow_grow_main) {
            const float t = static_cast<float>((1.0 + f) / 10.0);
            EXPECT_EQ(scale(0), t * 2.0f) << f;
            EXPECT_EQ(bits_f32(tint_->call(tint_->count() - 1).a[3]), static_cast<float>(t * 0.5)) << f;
            EXPECT_EQ(get8(slot(0) + 0x48), 10) << f;  // no fading while growing
        }
    }
    ASSERT_TRUE(ended());
    ASSERT_EQ(states.size(), 11u + 20u + 11u);
    for (uint32_t f = 0; f < states.size(); f++) {
        const uint32_t want = f < 11   ? sym::common::effect_glow_grow_main
                              : f < 31 ? sym::common::effect_glow_hold_main
                                       : sym::common::effect_glow_shrink_main;
        EXPECT_EQ(states[f], want) << f;
    }
    // The last frame computes a size below nothing that is never drawn; the
    // end puts the lights back.
    EXPECT_EQ(scale(0), 2.0f * static_cast<float>(1.0 - 11.0 / 10.0));
    EXPECT_EQ(last_drawn, 0.0f);
    EXPECT_EQ(get16(kOwner + 0x4C), 1);  // once as it finished growing (effect_end adds the second)
    EXPECT_EQ(reset_->count(), 1u);
    EXPECT_EQ(destroy_->count(), 1u);
}

TEST_F(GlowTest, GlowStoppedWhileGrowingOrHoldingDropsItsSpriteAndStays) {
    struct Case {
        uint32_t frames_before;  // frames run before the stop request
        uint32_t state;
        uint16_t owner_after;
    };
    const Case cases[] = {{3, sym::common::effect_glow_grow_main, 0x8001},
                          {15, sym::common::effect_glow_hold_main, 0x8001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames_before);
        put16(kOwner + 0x4C, 0);
        make_effect(1, 9);
        init(sym::common::effect_glow_init);
        for (uint32_t f = 0; f < c.frames_before; f++) frame();
        ASSERT_EQ(state(), c.state);
        const size_t resets = reset_->count(), destroys = destroy_->count(), gotos = goto_->count();
        const uint16_t elapsed = get16(kEffect + 0x92);
        put16(kOwner + 0x4C, static_cast<uint16_t>(get16(kOwner + 0x4C) | 0x8000));
        frame();
        EXPECT_EQ(state(), c.state);
        EXPECT_EQ(goto_->count(), gotos);
        EXPECT_EQ(reset_->count(), resets + 1);
        EXPECT_EQ(destroy_->count(), destroys + 1);
        EXPECT_EQ(get16(kOwner + 0x4C), c.owner_after);
        EXPECT_EQ(get16(kEffect + 0x92), elapsed);
        // Run again before its owner removes it, it leaves the sprite alone.
        put32(kList, 0);
        const size_t tints = tint_->count();
        frame();
        frame();
        EXPECT_EQ(reset_->count(), resets + 1);
        EXPECT_EQ(destroy_->count(), destroys + 1);
        EXPECT_EQ(tint_->count(), tints);
        EXPECT_EQ(get16(kOwner + 0x4C), c.owner_after);
    }
}

TEST_F(GlowTest, HoldAndShrinkKeepsItsSizeForTwentyFramesThenShrinksToNothing) {
    make_effect(4, 40);
    init(sym::common::effect_hold_shrink_init);
    EXPECT_EQ(get8(kEffect + 0x94), 1);
    EXPECT_EQ(state(), sym::common::effect_hold_shrink_main);
    for (uint32_t f = 0; f <= 40; f++) {
        frame();
        const float want = f <= 20 ? 3.0f : static_cast<float>(2.0 * (40.0 - f) / 20.0);
        EXPECT_EQ(scale(0), want) << f;
        EXPECT_EQ(getf(slot(0) + 0x20), want) << f;
        EXPECT_FALSE(ended()) << f;
    }
    frame();
    EXPECT_TRUE(ended());
    EXPECT_EQ(reset_->count(), 0u);

    struct Case {
        uint16_t duration;
        uint32_t frames;
    };
    for (const Case& c : {Case{20, 22}, Case{10, 12}}) {
        SCOPED_TRACE(c.duration);
        make_effect(1, c.duration);
        init(sym::common::effect_hold_shrink_init);
        EXPECT_EQ(frames_until_end(), c.frames);
        if (c.duration < 20) {
            EXPECT_EQ(scale(0), 3.0f);
        }
    }
}

TEST_F(GlowTest, InitsStopWhenTheSpriteCannotBeMade) {
    fail_ = true;
    for (uint32_t init_handler :
         {sym::common::effect_flash_init, sym::common::effect_glow_init, sym::common::effect_hold_shrink_init}) {
        make_effect(1, 9);
        init(init_handler);
    }
    EXPECT_EQ(create_->count(), 3u);
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(tint_->count(), 0u);
}

}  // namespace
}  // namespace sprite_effect_test
