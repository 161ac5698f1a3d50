// Camera path sampling: the model-table lookups, a path's ticks and last
// tick, the frame position and fraction a tick counter reaches (with the
// clamp to the last frame), and the sample read from the cartridge and
// blended, its angle taken the short way round in 13 bits.
#include <gtest/gtest.h>

#include <cstdint>

#include "camera_path_fixture.h"

namespace {

using namespace camera_path_test;

inline constexpr uint32_t kRequest = 0x80321000;
inline constexpr uint32_t kOut = 0x80321100;  // position, fraction, ticks (u16), span (u16)
inline constexpr uint32_t kSample = 0x80321200;

TEST_F(CameraPathTest, ModelTableLookupsReadTheHeaderFileAndTheEntryWord) {
    const uint32_t wide = call(sym::battle_core::model_table_file_offset, {kId});
    ASSERT_EQ(file->count(), 1u);
    EXPECT_EQ(file->call().a[0], kFileId);
    EXPECT_EQ(wide, 0u);  // the high word: the sign of the offset
    EXPECT_EQ(static_cast<uint32_t>(ctx()->r3), kFileOffset);
    EXPECT_EQ(call(sym::battle_core::model_table_entry_word, {kId, kIndex}), kPath);
}

TEST_F(CameraPathTest, PositionAndFractionFollowTheTickCounterAndStopAtTheLastFrame) {
    const struct {
        uint32_t frames, rate;
        float speed;
        uint32_t tick;
        float position, fraction;
        uint32_t ticks_flag, span, last_tick;
    } cases[] = {
        // 19 ticks over 10 frames: span 18, tick 9 reaches 9 x 9 / 18.
        {10, 19, 1.0f, 9, 4.5f, 0.5f, 19, 18, 18},
        {10, 19, 1.0f, 3, 1.5f, 0.5f, 19, 18, 18},
        // At and past the span: the last frame with fraction 0.
        {10, 19, 1.0f, 18, 9.0f, 0.0f, 19, 18, 18},
        {10, 19, 1.0f, 40, 9.0f, 0.0f, 19, 18, 18},
        // The flag bit passes through with the ticks; speed x rate truncates.
        {10, 0x8000 | 7, 1.5f, 3, 3.0f, 0.0f, 0x8000 | 10, 9, 9},
        // One tick and no tick: no span, position and fraction 0.
        {10, 1, 1.0f, 5, 0.0f, 0.0f, 1, 0, 0},
        {10, 19, 0.0f, 5, 0.0f, 0.0f, 0, 0, 0xFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tick);
        path(c.frames, c.rate);
        request(kRequest, c.tick, c.speed);
        putf(kOut, -7.0f);
        putf(kOut + 4, -7.0f);
        put16(kOut + 10, 0x5555);
        ctx()->r29 = static_cast<uint32_t>(ctx()->r29) - 24;  // a caller's frame with the fifth argument
        put32(static_cast<uint32_t>(ctx()->r29) + 16, kOut + 10);
        args({kRequest, kOut, kOut + 4, kOut + 8});
        run_at(sym::battle_core::camera_path_position);
        ctx()->r29 = static_cast<uint32_t>(ctx()->r29) + 24;
        EXPECT_EQ(ctx()->f0.fl, static_cast<float>(c.frames) - 1.0f);
        EXPECT_EQ(getf(kOut), c.position);
        EXPECT_EQ(getf(kOut + 4), c.fraction);
        EXPECT_EQ(get16(kOut + 8), c.ticks_flag);
        EXPECT_EQ(get16(kOut + 10), c.span);
        EXPECT_EQ(call(sym::battle_core::camera_path_last_tick, {kRequest}), c.last_tick);
    }
}

TEST_F(CameraPathTest, SampleReadsTwoFramesAtThePositionAndBlendsThem) {
    path(10, 19);
    request(kRequest, 9, 1.0f);
    rom_frame(4, {{1.0f, 2.0f, -4.0f, 10.0f, 0.0f, 100.0f, 0.25f}, 0x1F00, 0xABCD});
    rom_frame(5, {{3.0f, 2.0f, 4.0f, 20.0f, -1.0f, 50.0f, 0.75f}, 0x0100, 0x1234});
    for (uint32_t i = 0; i < 32; i += 4) put32(kSample + i, 0xDEADBEEF);
    args({kSample, kRequest});
    run_at(sym::battle_core::camera_path_sample);

    ASSERT_EQ(read->count(), 1u);
    EXPECT_EQ(read->call().a[0], kFileOffset + (kFrame0 & 0xFFFFFF) + 4 * 32);
    EXPECT_EQ(read->call().a[1], sym::battle_core::camera_path_buffer);
    EXPECT_EQ(read->call().a[2], 0x40u);
    const float blended[7] = {2.0f, 2.0f, 0.0f, 15.0f, -0.5f, 75.0f, 0.5f};
    for (uint32_t i = 0; i < 7; i++) EXPECT_EQ(getf(kSample + 4 * i), blended[i]) << i;
    // 0x1F00 to 0x0100 is 0x0200 forward: half way is a full turn, i.e. 0.
    EXPECT_EQ(get16(kSample + 0x1C), 0u);
    EXPECT_EQ(get16(kSample + 0x1E), 0xABCDu);  // the first frame's last bytes
}

TEST_F(CameraPathTest, SampleAngleTakesTheShortWayAndKeepsThirteenBitsSigned) {
    const struct {
        int16_t a, b;
        uint16_t angle;
    } cases[] = {
        {0x1F00, 0x0100, 0x0000}, {0x0100, 0x1F00, 0x0000},  // backwards across zero
        {0x0F00, 0x1100, 0xF000},                            // half a turn comes out as -0x1000
        {0x0200, 0x0600, 0x0400}, {-0x0300, 0x0100, static_cast<uint16_t>(-0x0100)},
    };
    path(10, 19);
    request(kRequest, 9, 1.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a);
        rom_frame(4, {{}, c.a, 0});
        rom_frame(5, {{}, c.b, 0});
        args({kSample, kRequest});
        run_at(sym::battle_core::camera_path_sample);
        EXPECT_EQ(get16(kSample + 0x1C), c.angle);
    }
}

TEST_F(CameraPathTest, SamplePastTheSpanIsTheLastFrameAlone) {
    path(10, 19);
    request(kRequest, 25, 1.0f);
    rom_frame(9, {{1.0f, -2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f}, 0x0123, 0x0042});
    rom_frame(10, {{99.0f, 99.0f, 99.0f, 99.0f, 99.0f, 99.0f, 99.0f}, 0x0999, 0});
    args({kSample, kRequest});
    run_at(sym::battle_core::camera_path_sample);
    ASSERT_EQ(read->count(), 1u);
    EXPECT_EQ(read->call().a[0], kFileOffset + (kFrame0 & 0xFFFFFF) + 9 * 32);
    const float last[7] = {1.0f, -2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f};
    for (uint32_t i = 0; i < 7; i++) EXPECT_EQ(getf(kSample + 4 * i), last[i]) << i;
    EXPECT_EQ(get16(kSample + 0x1C), 0x0123u);
}

TEST_F(CameraPathTest, PathWithoutFramesReadsNothingAndGivesAZeroSample) {
    for (uint32_t tick : {0u, 5u, 40u}) {
        path(0, 19);
        request(kRequest, tick, 1.0f);
        for (uint32_t i = 0; i < 32; i += 4) put32(kSample + i, 0xDEADBEEF);
        put32(sym::battle_core::camera_path_buffer, 0x11223344);
        args({kSample, kRequest});
        run_at(sym::battle_core::camera_path_sample);
        EXPECT_EQ(read->count(), 0u);
        for (uint32_t i = 0; i < 32; i += 4) EXPECT_EQ(get32(kSample + i), 0u) << i;
        EXPECT_EQ(get32(sym::battle_core::camera_path_buffer), 0x11223344u);
    }
}

}  // namespace
