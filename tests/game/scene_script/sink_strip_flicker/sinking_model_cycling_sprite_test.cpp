// The sinking model (spawned, lowered to height 0 over its duration, then
// removed) and the cycling sprite (spawned, then one of its eight images per
// counter step for as long as the scene runs).
#include <gtest/gtest.h>

#include <vector>

#include "spawn_fixture.h"

namespace {

using namespace spawn_test;

class SinkTest : public SpawnTest {};

TEST_F(SinkTest, SpawnKeepsPositionRotationsAndDurationUnderTheHost) {
    for (uint32_t at = 0x90; at < 0xB4; at += 4) put32(kProcess + at, 0xEEEEEEEE);
    const auto before = snapshot();
    EXPECT_EQ(spawn(ss::scene_fx_sink_spawn, {0, 0, bits(-7.25f), bits(45.0f), bits(90.0f), bits(-90.0f), 0xABCD000A},
                    1.5f, 30.0f),
              1u);
    expect_spawned_from(ss::scene_fx_sink_descriptor);
    EXPECT_EQ(getf(kProcess + 0x90), 1.5f);
    EXPECT_EQ(getf(kProcess + 0x94), 30.0f);
    EXPECT_EQ(getf(kProcess + 0x98), -7.25f);
    EXPECT_EQ(getf(kProcess + 0x9C), 45.0f);
    EXPECT_EQ(getf(kProcess + 0xA0), 90.0f);
    EXPECT_EQ(getf(kProcess + 0xA4), -90.0f);
    EXPECT_EQ(get16(kProcess + 0xA8), 0u);   // frame counter
    EXPECT_EQ(get16(kProcess + 0xAC), 10u);  // duration: the low half of its word
    expect_only_changed(before, {{kProcess + 0x90, kProcess + 0xAA}, {kProcess + 0xAC, kProcess + 0xAE}});
}

TEST_F(SinkTest, NoFreeProcessAnswers0) {
    expect_refused_when_pool_empty(ss::scene_fx_sink_spawn, {0, 0, 0, 0, 0, 0, 10});
}

TEST_F(SinkTest, SinksToHeight0InDurationPlusOneFramesThenEnds) {
    const struct {
        float y0;
        uint16_t duration;
        std::vector<float> heights;
    } cases[] = {
        {30.0f, 10, {30, 27, 24, 21, 18, 15, 12, 9, 6, 3, 0}},
        {-8.0f, 4, {-8, -6, -4, -2, 0}},
        {5.0f, 1, {5, 0}},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        SCOPED_TRACE(c.duration);
        putf(kProcess + 0x94, c.y0);
        put16(kProcess + 0xA8, 0);
        put16(kProcess + 0xAC, c.duration);
        for (size_t n = 0; n < c.heights.size(); n++) {
            EXPECT_EQ(destroy_->count(), 0u) << "ended before frame " << n;
            turn(ss::fx_sink_update);
            EXPECT_EQ(getf(kSlot + 0x08), c.heights[n]) << "frame " << n;
            EXPECT_EQ(get16(kProcess + 0xA8), n + 1);
        }
        ASSERT_EQ(destroy_->count(), 1u);
        EXPECT_EQ(destroy_->call().a[0], kProcess);
        EXPECT_EQ(getf(kProcess + 0x94), c.y0);  // the start height stays
    }
}

TEST_F(SinkTest, Duration0EndsAtOnceWithoutAHeight) {
    putf(kProcess + 0x94, 30.0f);
    put16(kProcess + 0xAC, 0);
    putf(kSlot + 0x08, 30.0f);
    const auto before = snapshot();
    turn(ss::fx_sink_update);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
    expect_only_changed(before, {});
}

class Cycle8Test : public SpawnTest {
protected:
    void SetUp() override {
        SpawnTest::SetUp();
        for (uint32_t i = 0; i < 8; i++) put32(ss::scene_fx_cycle8_images + 4 * i, 100 + i);
    }

    // The spawn call of the game's scripts: position (1, 2, 3), rotations
    // about x, y and z of 90, 45 and 180 degrees, the scales, primary colour
    // (255, 255, 120), second colour (244, 0, 0), a material word and the
    // period. Words carry junk above the part that is read.
    uint32_t spawn_cycle8(float scale_x, float scale_y, uint32_t period) {
        return spawn(ss::scene_fx_cycle8_spawn,
                     {0, 0, bits(3.0f), 0xABCD005A, 0x1234002D, 0x567800B4, bits(scale_x), bits(scale_y), 0xAAAAAAFF,
                      0x000001FF, 0x12345678, 0xFFFFFFF4, 0x00000100, 0x80000000, 0x80345670, period},
                     1.0f, 2.0f);
    }

    // The images shown in `frames` updates, by their index in the table.
    std::vector<uint32_t> images(unsigned frames) {
        std::vector<uint32_t> shown;
        for (unsigned i = 0; i < frames; i++) {
            const size_t before = resolve_->count();
            turn(ss::fx_loop_update);
            EXPECT_EQ(resolve_->count(), before + 1);
            const auto& c = resolve_->call(before);
            EXPECT_EQ(c.a[0], kProcess);
            EXPECT_EQ(c.a[1], kSlot + 0x40);
            EXPECT_EQ(c.a[2], 733u);
            shown.push_back(c.a[3] - 100);
        }
        return shown;
    }
};

TEST_F(Cycle8Test, SpawnKeepsTheSpriteWorkArea) {
    for (uint32_t at = 0x90; at < 0xB4; at += 4) put32(kProcess + at, 0xEEEEEEEE);
    const auto before = snapshot();
    EXPECT_EQ(spawn_cycle8(1.0f, 0.5f, 0xFFFF0002), 1u);
    expect_spawned_from(ss::scene_fx_cycle8_descriptor);
    EXPECT_EQ(getf(kProcess + 0x90), 1.0f);
    EXPECT_EQ(getf(kProcess + 0x94), 2.0f);
    EXPECT_EQ(getf(kProcess + 0x98), 3.0f);
    EXPECT_EQ(get16(kProcess + 0x9C), 180u);  // about z
    EXPECT_EQ(get16(kProcess + 0x9E), 90u);   // about x
    EXPECT_EQ(get16(kProcess + 0xAC), 45u);   // about y
    EXPECT_EQ(get_bytes(kProcess + 0xA0, 8), (std::vector<uint8_t>{255, 255, 120, 16, 244, 0, 0, 8}));
    EXPECT_EQ(get32(kProcess + 0xA8), 0x80345670u);
    EXPECT_EQ(get16(kProcess + 0xB0), 0u);
    EXPECT_EQ(get16(kProcess + 0xB2), 2u);
    expect_only_changed(before, {{kProcess + 0x90, kProcess + 0xAC + 2}, {kProcess + 0xB0, kProcess + 0xB4}});
}

TEST_F(Cycle8Test, NoFreeProcessAnswers0) {
    expect_refused_when_pool_empty(ss::scene_fx_cycle8_spawn, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2});
}

// Scales travel as sixteenths in a byte: the spawn stores them, the set-up
// state gives them back to the slot record.
TEST_F(Cycle8Test, ScalesAreKeptInSixteenthsOfAByte) {
    const struct {
        float scale;
        uint8_t stored;
        float restored;
    } cases[] = {
        {1.0f, 16, 1.0f},          {0.5f, 8, 0.5f},         {1.53f, 24, 1.5f},  // 24.48 truncated
        {15.9375f, 255, 15.9375f}, {16.0f, 0, 0.0f},        {17.0f, 16, 1.0f},  // the low byte only
        {-1.0f, 255, 15.9375f},    {-0.01f, 255, 15.9375f}, {0.03f, 0, 0.0f},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        SCOPED_TRACE(c.scale);
        ASSERT_EQ(spawn_cycle8(c.scale, c.scale, 2), 1u);
        EXPECT_EQ(get8(kProcess + 0xA3), c.stored);
        EXPECT_EQ(get8(kProcess + 0xA7), c.stored);
        turn(ss::fx_loop_setup);
        EXPECT_EQ(getf(kSlot + 0x18), c.restored);
        EXPECT_EQ(getf(kSlot + 0x1C), c.restored);
    }
}

TEST_F(Cycle8Test, ShowsImageCounterOverPeriodModulo8) {
    const struct {
        uint16_t period;
        std::vector<uint32_t> shown;
    } cases[] = {
        {2, {0, 1, 2, 3, 4, 5, 6, 7, 0, 1}},
        {1, {0, 2, 4, 6, 0, 2}},  // the counter steps by 2
        {4, {0, 0, 1, 1, 2, 2, 3, 3, 4}},
        {3, {0, 0, 1, 2, 2, 3, 4, 4, 5}},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        SCOPED_TRACE(c.period);
        ASSERT_EQ(spawn_cycle8(1.0f, 1.0f, c.period), 1u);
        EXPECT_EQ(images(static_cast<unsigned>(c.shown.size())), c.shown);
        EXPECT_EQ(get16(kProcess + 0xB0), 2 * c.shown.size());
        EXPECT_EQ(destroy_->count(), 0u);  // it never ends by itself
    }
}

TEST_F(Cycle8Test, CounterWrapsBackToImage0) {
    ASSERT_EQ(spawn_cycle8(1.0f, 1.0f, 2), 1u);
    put16(kProcess + 0xB0, 65534);
    EXPECT_EQ(images(2), (std::vector<uint32_t>{7, 0}));
    EXPECT_EQ(get16(kProcess + 0xB0), 2u);
}

TEST_F(Cycle8Test, Period0EndsTheEffectAtOnce) {
    ASSERT_EQ(spawn_cycle8(1.0f, 1.0f, 0), 1u);
    put16(kProcess + 0xB0, 6);
    const auto before = snapshot();
    turn(ss::fx_loop_update);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
    EXPECT_EQ(resolve_->count(), 0u);
    expect_only_changed(before, {});
}

}  // namespace
