// A sound heard from a world point: volume by distance, pan by direction.
#include <gtest/gtest.h>

#include <cmath>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kCameraObject = 0x802C0000;
constexpr uint32_t kCameraRecord = 0x802C0100;
constexpr double kScale = 6000.0, kOffset = 9.0, kCeiling = 250.0, kPanWidth = 60.0;

class PointSoundTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(sym::game_state + 0xE8, kCameraObject);
        put32(kCameraObject + 0x2C, kCameraRecord);
        // Eye at the origin, looking along +z.
        putf(kCameraRecord + 0x44, 10.0f);
        putd(sym::point_sound_volume_scale, kScale);
        putd(sym::point_sound_volume_offset, kOffset);
        putd(sym::point_sound_volume_ceiling, kCeiling);
        putd(sym::point_sound_pan_width, kPanWidth);
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        // Quarter turns only: the tests use points on the axes.
        fake(sym::angle_atan2).does([](uint8_t*, MipsContext* c) {
            const float u = c->f12.fl, v = c->f14.fl;  // z, x differences
            c->r2 = u >= 0 && v == 0 ? 0 : (v > 0 ? 0x800 : (v < 0 ? 0x1800 : 0x1000));
        });
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) {
            const int32_t a = static_cast<int32_t>(c->r4);
            c->f0.fl = a == 0x800 ? 1.0f : (a == -0x800 ? -1.0f : 0.0f);  // quarter turns as the table has them
        });
        post_ = &fake(sym::sound_queue_post);
    }

    uint32_t play(float x, float y, float z, uint32_t id, float volume, float distance) {
        game::GuestCall c(rdram(), ctx());
        c.f12(x).f14(y).a(2, game::f32_bits(z)).a(3, id).stackf(4, volume).stackf(5, distance);
        return c.call(sym::sound_play_at_point).v0();
    }

    testkit::Fake* post_ = nullptr;
};

TEST_F(PointSoundTest, VolumeByDistanceAndPanByDirection) {
    struct Case {
        float x, y, z, volume, distance;
        uint32_t pan, loud;
    };
    const Case cases[] = {
        {0, 20, 0, 1.0f, 1.0f, 64, 200},    // near: full volume; straight ahead (δ = 0)
        {0, 0, 30, 1.0f, 1.0f, 64, 153},    // 6000 / 39 = 153.8
        {0, 0, 30, 1.0f, 0.5f, 64, 200},    // the distance factor brings it near
        {0, 0, 1000, 1.0f, 0.0f, 64, 200},  // factor 0: every point is near
        {0, 0, 30, 1.5f, 1.0f, 64, 229},    // 153 * 1.5
        {0, 0, 5, 2.0f, 1.0f, 64, 255},     // 400 is above the ceiling
        {0, 0, 5, -1.0f, 1.0f, 64, 0},      // a negative factor is 0
        {30, 0, 0, 1.0f, 1.0f, 124, 153},   // a quarter turn to one side
        {-30, 0, 0, 1.0f, 1.0f, 4, 153},    // and to the other
        {0, 0, -30, 1.0f, 1.0f, 64, 153},   // behind: a half turn
        {0, 0, 6000, 1.0f, 1.0f, 64, 0},    // far: 6000 / 6009 truncates to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.z << " " << c.volume << " " << c.distance);
        EXPECT_EQ(play(c.x, c.y, c.z, 0x10000 + 77, c.volume, c.distance), 1u);
        const auto& q = post_->calls().back();
        EXPECT_EQ(q.a[0], 77u);
        EXPECT_EQ(q.a[1], c.pan);
        EXPECT_EQ(q.a[2], c.loud);
    }
}

TEST_F(PointSoundTest, NegativePanBecomes255) {
    putd(sym::point_sound_pan_width, 100.0);
    play(-30, 0, 0, 5, 1.0f, 1.0f);
    EXPECT_EQ(post_->calls().back().a[1], 255u);
}

TEST_F(PointSoundTest, SoundZeroQueuesNothing) {
    EXPECT_EQ(play(0, 0, 0, 0x10000, 1.0f, 1.0f), 1u);
    EXPECT_EQ(post_->count(), 0u);
}

}  // namespace
