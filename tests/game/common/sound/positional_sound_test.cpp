// The positional sound: volume by the distance from the camera's eye, pan by
// the direction from the camera's view.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "game/kit.h"
#include "sym/common.h"
#include "testkit/guest.h"

namespace {

using game::bits_f32;
using game::f32_bits;

constexpr uint32_t kCameraObject = 0x80240000, kCamera = 0x80240100;
constexpr double kTurn = 8192.0, kPi = 3.14159265358979323846;

class PositionalSoundTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(sym::game_state + 0xE8, kCameraObject);
        put32(kCameraObject + 0x2C, kCamera);
        eye(0.0f, 0.0f, 0.0f);
        putf(kCamera + 0x3C, 0.0f);  // looking along +z
        putf(kCamera + 0x44, 10.0f);
        putd(sym::common::sound_volume_scale, 4000.0);
        putd(sym::common::sound_volume_distance_offset, -1.0);
        putd(sym::common::sound_volume_limit, 255.0);
        putd(sym::common::sound_pan_scale, 63.0);
        sqrt_ = &fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* ctx) { ctx->f0.fl = std::sqrt(ctx->f12.fl); });
        // 13-bit angles of the vector (f14, f12), and their sines.
        atan2_ = &fake(sym::angle_atan2).does([](uint8_t*, MipsContext* ctx) {
            const double a = std::atan2(ctx->f12.fl, ctx->f14.fl) * kTurn / (2.0 * kPi);
            ctx->r2 = static_cast<uint32_t>(static_cast<int32_t>(std::lround(a))) & 0x1FFF;
        });
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* ctx) {
            const double a = static_cast<int16_t>(static_cast<uint32_t>(ctx->r4) & 0xFFFF);
            ctx->f0.fl = static_cast<float>(std::sin(a * 2.0 * kPi / kTurn));
        });
        post_ = &fake(sym::sound_queue_post);
    }
    void eye(float x, float y, float z) {
        putf(kCamera + 0x30, x);
        putf(kCamera + 0x34, y);
        putf(kCamera + 0x38, z);
    }
    void play(float x, float y, float z, uint32_t id, float k) {
        post_ = &fake(sym::sound_queue_post);
        args({f32_bits(x), f32_bits(y), f32_bits(z), id, f32_bits(k)});
        run_at(sym::common::sound_play_at);
    }
    // The (id, pan, volume) of the one request posted.
    std::array<uint32_t, 3> posted() const {
        EXPECT_EQ(post_->count(), 1u);
        if (post_->count() != 1) return {};
        const auto& c = post_->call();
        return {c.a[0], c.a[1], c.a[2]};
    }
    testkit::Fake* sqrt_ = nullptr;
    testkit::Fake* atan2_ = nullptr;
    testkit::Fake* post_ = nullptr;
};

TEST_F(PositionalSoundTest, IdZeroPostsNothingAndReadsNoCamera) {
    for (uint32_t id : {0u, 0x10000u, 0xFFFF0000u}) {
        put32(sym::game_state + 0xE8, 0);
        play(1.0f, 2.0f, 3.0f, id, 1.0f);
        EXPECT_EQ(post_->count(), 0u) << id;
        EXPECT_EQ(sqrt_->count(), 0u);
        EXPECT_EQ(atan2_->count(), 0u);
    }
}

TEST_F(PositionalSoundTest, VolumeByDistanceAndFactor) {
    const struct {
        float distance, k;
        double limit;
        uint32_t volume;
    } cases[] = {
        {20.9f, 1.0f, 255.0, 200},  // near: the near volume
        {20.9f, 0.5f, 255.0, 100},  //   scaled by the factor
        {20.9f, -1.0f, 255.0, 0},   //   a negative factor is 0
        {21.0f, 1.0f, 255.0, 200},  // 4000 / (21 - 1)
        {41.0f, 1.0f, 255.0, 100},  // 4000 / (41 - 1)
        {11.0f, 2.0f, 255.0, 255},  // 400 is above the limit: 255
        {20.9f, 1.0f, 200.0, 200},  // at the limit it stays
        {20.9f, 1.0f, 199.5, 255},  // just above it is 255
        {20.9f, 1.1f, 255.0, 220},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " " << c.k << " " << c.limit);
        putd(sym::common::sound_volume_limit, c.limit);
        play(0.0f, 0.0f, c.distance, 0x1234, c.k);
        EXPECT_EQ(posted(), (std::array<uint32_t, 3>{0x1234, 64, c.volume}));
    }
}

TEST_F(PositionalSoundTest, DistanceVolumeKeepsItsLowByte) {
    putd(sym::common::sound_volume_scale, 12000.0);  // 12000 / 40 = 300
    play(0.0f, 0.0f, 41.0f, 0x51234, 0.5f);
    EXPECT_EQ(posted(), (std::array<uint32_t, 3>{0x1234, 64, 22}));  // (300 & 0xFF) * 0.5
}

TEST_F(PositionalSoundTest, PanFollowsTheDirectionFromTheView) {
    eye(5.0f, 3.0f, 5.0f);
    putf(kCamera + 0x3C, 5.0f);  // still looking along +z
    putf(kCamera + 0x44, 15.0f);
    const struct {
        float x, z;
        double scale;
        uint32_t pan;
    } cases[] = {
        {5.0f, 40.0f, 63.0, 64},     // straight ahead
        {-35.0f, 5.0f, 63.0, 127},   // a quarter turn one way
        {45.0f, 5.0f, 63.0, 1},      // and the other
        {45.0f, 5.0f, 100.0, 0xFF},  // below 0: 255
        {45.0f, 5.0f, 64.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.z << " " << c.scale);
        putd(sym::common::sound_pan_scale, c.scale);
        play(c.x, 3.0f, c.z, 0x42, 1.0f);
        EXPECT_EQ(posted()[1], c.pan);
    }
}

TEST_F(PositionalSoundTest, ViewTurnedAwayFromTheWorldAxes) {
    // Eye at the origin looking along -x; a point along -x is ahead, one along
    // -z is a quarter turn to the side.
    putf(kCamera + 0x3C, -10.0f);
    putf(kCamera + 0x44, 0.0f);
    play(-30.0f, 0.0f, 0.0f, 0x42, 1.0f);
    EXPECT_EQ(posted()[1], 64u);
    play(0.0f, 0.0f, -30.0f, 0x42, 1.0f);
    EXPECT_EQ(posted()[1], 127u);
    play(0.0f, 0.0f, 30.0f, 0x42, 1.0f);
    EXPECT_EQ(posted()[1], 1u);
}

}  // namespace
