// The cycling sparks: each sprite's phase, its colours and size by that
// phase, its drift, its spin, its jumps to a new spot and the end of the effect.
#include <gtest/gtest.h>

#include <vector>

#include "effect_handler_fixture.h"

namespace {

class CyclingSparkTest : public effect_handler_test::EffectHandlerTest {
protected:
    void SetUp() override {
        EffectHandlerTest::SetUp();
        putf(kEffect + 0x60, 2.0f);  // scale x: the sprites' full size
        put8(kEffect + 0x7C, 200);   // colour 1: red 0 -> 200
        put8(kEffect + 0x84, 100);   // colour 2: red 0 -> 100
        put16(kEffect + 0x90, 100);
        putd(sym::common::rising_sparks_threshold, 0.01);
        putd(sym::common::rising_sparks_fast_threshold, 0.15);
        putf(sym::common::falling_sparks_step, 0.75f);
        create_->does([this](uint8_t*, MipsContext* c) {
            make_objects();
            for (uint32_t i = 0; i < get8(kEffect + 0x94); i++) putf(slot(i) + 0x20, 4.0f);
            c->r2 = fail_ ? 1 : 0;
        });
        scatter_ = &fake(sym::common::effect_scatter_position);
        raised_ = &fake(sym::common::effect_scatter_position_raised);
        finish_ = &fake(sym::common::effect_destroy_objects);
    }

    void sprites(uint8_t n) {
        put8(kEffect + 0x94, n);
        make_objects();
    }
    void frame(uint32_t handler) { call(handler, {kEffect, kList}); }
    std::vector<uint32_t> scattered(const testkit::Fake& f, size_t from = 0) const {
        std::vector<uint32_t> s;
        for (size_t i = from; i < f.count(); i++) {
            EXPECT_EQ(f.call(i).a[0], kEffect);
            s.push_back(f.call(i).a[1]);
        }
        return s;
    }
    std::vector<uint16_t> angles(uint32_t n) const {
        std::vector<uint16_t> a;
        for (uint32_t i = 0; i < n; i++) a.push_back(get16(slot(i) + 0x14));
        return a;
    }

    testkit::Fake* scatter_ = nullptr;
    testkit::Fake* raised_ = nullptr;
    testkit::Fake* finish_ = nullptr;
};

TEST_F(CyclingSparkTest, InitsScatterEverySpriteAndGoOnToTheirMainHandler) {
    struct Case {
        uint32_t init, main;
        bool raised;
    };
    const Case cases[] = {
        {sym::common::effect_rising_sparks_init, sym::common::effect_rising_sparks_main, false},
        {sym::common::effect_rising_sparks_fast_init, sym::common::effect_rising_sparks_fast_main, false},
        {sym::common::effect_falling_sparks_init, sym::common::effect_falling_sparks_main, true},
    };
    for (const Case& c : cases) {
        const size_t gone = goto_->count(), plain = scatter_->count(), high = raised_->count();
        put8(kEffect + 0x94, 3);
        frame(c.init);
        const std::vector<uint32_t> want = {slot(0), slot(1), slot(2)};
        EXPECT_EQ(scattered(c.raised ? *raised_ : *scatter_, c.raised ? high : plain), want);
        EXPECT_EQ((c.raised ? scatter_->count() - plain : raised_->count() - high), 0u);
        ASSERT_EQ(goto_->count(), gone + 1);
        EXPECT_EQ(goto_->calls().back().a[1], c.main);

        fail_ = true;  // no objects: the effect is already headed for its end
        frame(c.init);
        EXPECT_EQ(goto_->count(), gone + 1);
        fail_ = false;
    }
}

TEST_F(CyclingSparkTest, FallingSpritesStartSpreadOverTheirCycle) {
    put8(kEffect + 0x94, 21);
    frame(sym::common::effect_falling_sparks_init);
    struct Case {
        uint32_t sprite;
        float size;  // 4.0 x (1 - |i mod 20 - 10| / 10)
        uint8_t red1, red2;
    };
    const Case cases[] = {{0, 0.0f, 200, 100}, {10, 4.0f, 0, 0}, {15, 2.0f, 100, 50}, {20, 0.0f, 200, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sprite);
        for (uint32_t axis = 0; axis < 3; axis++) EXPECT_EQ(getf(slot(c.sprite) + 0x18 + 4 * axis), c.size);
        EXPECT_EQ(get8(slot(c.sprite) + 0x48), c.red1);
        EXPECT_EQ(get8(slot(c.sprite) + 0x4C), c.red2);
    }
}

TEST_F(CyclingSparkTest, RisingSpritesFadeAndShrinkByTheirPhase) {
    sprites(20);
    put16(kEffect + 0x92, 3);
    frame(sym::common::effect_rising_sparks_main);
    // Sprite i is at phase (3 + i) mod 20; only phase 0 (sprite 17) lies below the threshold.
    EXPECT_EQ(scattered(*scatter_), (std::vector<uint32_t>{slot(17)}));
    struct Case {
        uint32_t sprite;
        float size;
        uint8_t red1;
    };
    const Case cases[] = {{17, 2.0f, 0}, {7, 1.0f, 100}, {16, 0.1f, 190}, {0, 1.7f, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sprite);
        EXPECT_FLOAT_EQ(getf(slot(c.sprite) + 0x18), c.size);
        EXPECT_EQ(getf(slot(c.sprite) + 0x1C), getf(slot(c.sprite) + 0x18));
        EXPECT_EQ(getf(slot(c.sprite) + 0x20), getf(slot(c.sprite) + 0x18));
        EXPECT_EQ(get8(slot(c.sprite) + 0x48), c.red1);
    }
    // Over a whole cycle every sprite jumps exactly once, sprite (20 - elapsed) mod 20 each frame.
    for (uint16_t e = 4; e < 23; e++) {
        const size_t before = scatter_->count();
        put16(kEffect + 0x92, e);
        frame(sym::common::effect_rising_sparks_main);
        EXPECT_EQ(scattered(*scatter_, before), (std::vector<uint32_t>{slot((40 - e) % 20)}));
    }
}

TEST_F(CyclingSparkTest, TheFastCycleShrinksToATenthAndJumpsBelowItsThreshold) {
    sprites(10);
    frame(sym::common::effect_rising_sparks_fast_main);
    // Threshold 0.15: phases 0 and 1 jump.
    EXPECT_EQ(scattered(*scatter_), (std::vector<uint32_t>{slot(0), slot(1)}));
    EXPECT_FLOAT_EQ(getf(slot(9) + 0x18), 0.2f);
    EXPECT_EQ(get8(slot(5) + 0x48), 100);
}

TEST_F(CyclingSparkTest, SpritesSpinByTheirPlaceInTheRow) {
    struct Case {
        uint32_t handler;
        uint8_t n;
        int16_t start;
        std::vector<uint16_t> want;
    };
    const Case cases[] = {
        {sym::common::effect_rising_sparks_main, 4, 0, {0x1800, 0x0800, 0x1800, 0x0800}},
        {sym::common::effect_falling_sparks_main, 4, 0, {0x1800, 0x0800, 0x1800, 0x0800}},
        {sym::common::effect_rising_sparks_fast_main, 4, 0, {0x1D80, 0x1E80, 0x1F80, 0x0080}},
        {sym::common::effect_rising_sparks_fast_main, 4, 100, {0x1DE4, 0x1EE4, 0x1FE4, 0x00E4}},
        {sym::common::effect_rising_sparks_main, 3, 0, {0x0800, 0x1800, 0x0800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.n} << " from " << c.start);
        sprites(c.n);
        for (uint32_t i = 0; i < c.n; i++) put16(slot(i) + 0x14, static_cast<uint16_t>(c.start));
        frame(c.handler);
        EXPECT_EQ(angles(c.n), c.want);
    }
}

TEST_F(CyclingSparkTest, RisingSpritesClimbFallingOnesDropAndJumpBackAtPhaseZero) {
    sprites(2);
    putf(slot(0) + 0x08, 10.0f);
    putf(slot(1) + 0x08, 10.0f);
    frame(sym::common::effect_rising_sparks_main);
    EXPECT_EQ(getf(slot(0) + 0x08), 10.5f);

    put16(kEffect + 0x92, 19);  // sprite 1 reaches phase 0
    frame(sym::common::effect_falling_sparks_main);
    EXPECT_EQ(getf(slot(0) + 0x08), 9.75f);
    EXPECT_EQ(scattered(*raised_), (std::vector<uint32_t>{slot(1)}));
    EXPECT_EQ(getf(slot(1) + 0x18), 0.0f);  // phase 0: no size, the end colours
    EXPECT_EQ(get8(slot(1) + 0x48), 200);
    EXPECT_EQ(getf(slot(0) + 0x18), static_cast<float>(2.0 * (1.0 - static_cast<float>(9.0 / 10.0))));
}

TEST_F(CyclingSparkTest, EffectsEndAfterTheirDurationOrWhenTheOwnerAsks) {
    const uint32_t mains[] = {sym::common::effect_rising_sparks_main, sym::common::effect_rising_sparks_fast_main,
                              sym::common::effect_falling_sparks_main};
    for (uint32_t handler : mains) {
        for (uint8_t n : {uint8_t{0}, uint8_t{3}}) {
            SCOPED_TRACE(testing::Message() << std::hex << handler << " with " << int{n});
            sprites(n);
            put16(kEffect + 0x90, 2);
            put16(kEffect + 0x92, 0);
            const size_t gone = goto_->count();
            const size_t destroyed = finish_->count();
            uint32_t frames = 0;
            while (goto_->count() == gone && frames < 10) {
                frame(handler);
                frames++;
            }
            EXPECT_EQ(frames, 4u);
            EXPECT_EQ(goto_->calls().back().a[1], sym::common::effect_end);
            ASSERT_EQ(finish_->count(), destroyed + 1);
            EXPECT_EQ(finish_->calls().back().a[1], kList);

            put16(kEffect + 0x92, 0);
            put16(kOwner + 0x4C, 0x8000);
            frame(handler);
            EXPECT_EQ(goto_->count(), gone + 2);
            put16(kOwner + 0x4C, 0);
        }
    }
}

}  // namespace
