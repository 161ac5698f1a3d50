// The spinning burst: its random cluster, its constant-speed flight, the
// spin pattern of eight and its lifetime.
#include <gtest/gtest.h>

#include "effect_handler_fixture.h"

namespace {

using effect_handler_test::EffectHandlerTest;

using SpinningBurstTest = EffectHandlerTest;

TEST_F(SpinningBurstTest, InitJittersEachAxisByItsOwnDraw) {
    putd(sym::common::effect_burst_jitter, 10.0);
    effect_with(2, 10, 1.0f, 2.0f, 3.0f);
    script({100, 100, 100, 0, 199, 150});
    call(sym::common::effect_burst_init, {kEffect, kList});
    EXPECT_EQ(draws_, (std::vector<uint32_t>{200, 200, 200, 200, 200, 200}));
    EXPECT_EQ(getf(slot(0) + 0x04), 1.0f);  // draws of 100: no jitter
    EXPECT_EQ(getf(slot(0) + 0x08), 2.0f);
    EXPECT_EQ(getf(slot(0) + 0x0C), 3.0f);
    EXPECT_EQ(getf(slot(1) + 0x04), -9.0f);
    EXPECT_EQ(getf(slot(1) + 0x08), static_cast<float>(9.9 + 2.0));
    EXPECT_EQ(getf(slot(1) + 0x0C), 8.0f);
    EXPECT_EQ(switched_to(), sym::common::effect_burst_main);
}

TEST_F(SpinningBurstTest, InitWhoseObjectsFailPlacesNothing) {
    effect_with(3, 10);
    fail_ = true;
    call(sym::common::effect_burst_init, {kEffect, kList});
    EXPECT_TRUE(draws_.empty());
    EXPECT_EQ(goto_->count(), 0u);
}

TEST_F(SpinningBurstTest, SpritesRecedeAtTheirFirstOffsetPerFrame) {
    effect_with(2, 10, 1.0f, 2.0f, 3.0f);
    put_pos(0, 1.5f, 1.0f, 5.0f);  // offset (0.5, -1, 2); sprite 1 sits on the centre
    for (int frame = 0; frame < 3; frame++) call(sym::common::effect_burst_main, {kEffect, kList});
    EXPECT_EQ(getf(slot(0) + 0x04), 3.0f);  // four times the first offset
    EXPECT_EQ(getf(slot(0) + 0x08), -2.0f);
    EXPECT_EQ(getf(slot(0) + 0x0C), 11.0f);
    EXPECT_EQ(getf(slot(1) + 0x04), 1.0f);
    EXPECT_EQ(getf(slot(1) + 0x08), 2.0f);
    EXPECT_EQ(getf(slot(1) + 0x0C), 3.0f);
}

TEST_F(SpinningBurstTest, SpritesSpinInAPatternOfEight) {
    effect_with(10, 10);
    put16(slot(0) + 0x14, 0x10);    // wraps below 0
    put16(slot(7) + 0x14, 0x1FF0);  // wraps past a turn
    put16(slot(9) + 0x14, 0xF000);  // a negative angle is masked
    call(sym::common::effect_burst_main, {kEffect, kList});
    const uint16_t want[] = {0x1FD8, 0x1FD8, 0x1FE8, 0x1FF8, 8, 24, 40, 0x28, 0x1FC8, 0x0FD8};
    for (uint32_t i = 0; i < 10; i++) EXPECT_EQ(get16(slot(i) + 0x14), want[i]) << i;
    EXPECT_EQ(get16(slot(1) + 0x10), 0);  // only the z angle turns
}

TEST_F(SpinningBurstTest, LivesTwoFramesPastItsDurationOrEndsOnTheOwnersRequest) {
    for (uint32_t i = 0; i < 4; i++) {
        put8(kEffect + 0x78 + i, 0);
        put8(kEffect + 0x7C + i, static_cast<uint8_t>(100 + i));
    }
    struct Case {
        uint16_t duration;
        uint16_t owner_word;
        uint32_t frames;
    };
    const Case cases[] = {{0, 0, 2}, {3, 0, 5}, {30, 0x8000, 1}, {30, 0x7FFF, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        effect_with(3, c.duration);
        put16(kOwner + 0x4C, c.owner_word);
        const size_t destroyed = destroy_->count();
        EXPECT_EQ(frames_until_end(sym::common::effect_burst_main), c.frames);
        EXPECT_EQ(get16(kEffect + 0x92), c.frames);
        EXPECT_EQ(destroy_->count(), destroyed + 3);
        EXPECT_EQ(destroy_->call(destroyed).a[0], object(0));
    }
    // Duration 0 faded to the end colour in its first frame.
    effect_with(1, 0);
    call(sym::common::effect_burst_main, {kEffect, kList});
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(get8(slot(0) + 0x48 + i), 100 + i);
}

}  // namespace
