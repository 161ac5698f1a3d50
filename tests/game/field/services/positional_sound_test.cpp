// The field's positional sounds: pan from the bearing off the camera's
// heading, level falling with the distance over the range, the control
// requests for level and pan, and the play unless already playing.
#include <gtest/gtest.h>

#include <cmath>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using game::bits_f32;
using game::f32_bits;

constexpr uint32_t kCameraObject = 0x80602000, kCamera = 0x80602100;
constexpr double kLoss = 255.0;  // every routine's data: all level lost at the range

class PositionalSoundTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(sym::game_state + 0xE8, kCameraObject);
        put32(kCameraObject + 0x2C, kCamera);
        // Eye at the origin looking along +z.
        putf(kCamera + 0x30, 0.0f);
        putf(kCamera + 0x34, 0.0f);
        putf(kCamera + 0x38, 0.0f);
        putf(kCamera + 0x3C, 0.0f);
        putf(kCamera + 0x40, 0.0f);
        putf(kCamera + 0x44, 10.0f);
        putd(sym::field::field_sound_level_loss, kLoss);
        putd(sym::field::field_sound_distance_loss, kLoss);
        putd(sym::field::field_sound_volume_loss, kLoss);
        // The angle library: an angle from the vector and the sine of it.
        fake(sym::angle_atan2).does([](uint8_t*, MipsContext* c) {
            const double a = std::atan2(static_cast<double>(c->f12.fl), static_cast<double>(c->f14.fl));
            c->r2 = static_cast<int32_t>(std::lround(a / (2.0 * M_PI) * 8192.0)) & 0x1FFF;
        });
        sine_ = &fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) {
            const uint32_t a = static_cast<uint32_t>(c->r4) & 0x1FFF;
            c->f0.fl = a == 0x800 ? 1.0f : a == 0x1800 ? -1.0f : static_cast<float>(std::sin(a * 2.0 * M_PI / 8192.0));
        });
        distance_ =
            &fake(sym::point_distance).records_stack(2).does([this](uint8_t*, MipsContext* c) { c->f0.fl = distance; });
        post_ = &fake(sym::sound_queue_post);
        priority_ = &fake(sym::sound_play_priority);
        control_ = &fake(sym::sound_control_post);
    }
    // (x, y, z, range, id) in the routines' registers and stack word.
    void play(uint32_t routine, float x, float y, float z, float range, uint32_t id) {
        game::GuestCall c(rdram(), ctx());
        c.f12(x).f14(y).a(2, f32_bits(z)).a(3, f32_bits(range)).stack(4, 0xABCD0000 | id).call(routine);
    }
    float distance = 0.0f;
    testkit::Fake *sine_, *distance_, *post_, *priority_, *control_;
};

TEST_F(PositionalSoundTest, PanFollowsTheBearingAndLevelTheDistance) {
    struct Case {
        float x, z, distance, range;
        bool posted;
        uint32_t pan, level;
    };
    const Case cases[] = {
        {0.0f, 50.0f, 50.0f, 100.0f, true, 64, 127},    // ahead, half the range
        {-30.0f, 0.0f, 30.0f, 100.0f, true, 127, 178},  // a quarter turn to one side
        {30.0f, 0.0f, 30.0f, -100.0f, true, 1, 178},    // the other side; a negative range counts as positive
        {0.0f, 50.0f, 0.0f, 100.0f, true, 64, 255},     // at the eye: full level
        {0.0f, 99.0f, 99.5f, 100.0f, true, 64, 1},
        {0.0f, 100.0f, 100.0f, 100.0f, false, 0, 0},  // at the range: nothing
        {0.0f, 300.0f, 300.0f, 100.0f, false, 0, 0},
        {0.0f, 300.0f, 300.0f, 0.0f, true, 64, 0},  // no range: level 0, posted all the same
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.z << " range " << c.range);
        distance = c.distance;
        const size_t before = post_->count();
        play(sym::field::field_play_positional_sound, c.x, 7.0f, c.z, c.range, 42);
        ASSERT_EQ(post_->count(), before + (c.posted ? 1 : 0));
        if (!c.posted) continue;
        EXPECT_EQ(post_->calls().back().a[0], 42u);
        EXPECT_EQ(post_->calls().back().a[1], c.pan);
        EXPECT_EQ(post_->calls().back().a[2], c.level);
    }
    // The distance is taken from the point to the eye.
    const auto& d = distance_->calls().back();
    EXPECT_EQ(d.f12, 0.0f);
    EXPECT_EQ(d.f14, 7.0f);
    EXPECT_EQ(bits_f32(d.a[2]), 300.0f);
}

TEST_F(PositionalSoundTest, SoundByDistancePlaysOnlyWithinTheRange) {
    struct Case {
        float distance, range;
        int level;  // -1: nothing played
    };
    const Case cases[] = {
        {0.0f, 100.0f, 255}, {50.0f, 100.0f, 127}, {100.0f, 100.0f, -1}, {400.0f, 100.0f, -1}, {400.0f, 0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " range " << c.range);
        distance = c.distance;
        const size_t before = priority_->count();
        play(sym::field::field_play_sound_by_distance, 1.0f, 2.0f, 3.0f, c.range, 9);
        ASSERT_EQ(priority_->count(), before + (c.level >= 0 ? 1 : 0));
        if (c.level < 0) continue;
        EXPECT_EQ(priority_->calls().back().a[0], 9u);
        EXPECT_EQ(priority_->calls().back().a[1], static_cast<uint32_t>(c.level));
    }
    EXPECT_EQ(post_->count(), 0u);
}

TEST_F(PositionalSoundTest, VolumeByDistanceIsClampedAt255) {
    struct Case {
        float distance, range;
        int16_t value;
    };
    const Case cases[] = {
        {0.0f, 100.0f, 0}, {50.0f, 100.0f, -127}, {100.0f, 100.0f, -255}, {400.0f, 100.0f, -255}, {400.0f, 0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " range " << c.range);
        distance = c.distance;
        play(sym::field::field_sound_volume_by_distance, 1.0f, 2.0f, 3.0f, c.range, 77);
        const auto& call = control_->calls().back();
        EXPECT_EQ(call.a[0], 77u);
        EXPECT_EQ(call.a[1], 1u);
        EXPECT_EQ(static_cast<int16_t>(call.a[2]), c.value);
    }
}

TEST_F(PositionalSoundTest, PanTowardAPoint) {
    struct Case {
        float x, z;
        int16_t pan;
    };
    const Case cases[] = {{0.0f, 50.0f, 0}, {-30.0f, 0.0f, 127}, {30.0f, 0.0f, -127}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.z);
        game::GuestCall call(rdram(), ctx());
        call.f12(c.x).f14(1234.0f).a(2, f32_bits(c.z)).a(3, 0xFFFF0000 | 31).call(sym::field::field_sound_pan_toward);
        const auto& posted = control_->calls().back();
        EXPECT_EQ(posted.a[0], 31u);
        EXPECT_EQ(posted.a[1], 2u);
        EXPECT_EQ(static_cast<int16_t>(posted.a[2]), c.pan);
    }
    EXPECT_EQ(distance_->count(), 0u);
}

TEST_F(PositionalSoundTest, PlayIfIdleLeavesAPlayingSoundAlone) {
    auto& playing = fake(sym::sound_is_playing).returns(1);
    auto& channel = fake(sym::sound_play_channel);
    call(sym::field::field_sound_play_if_idle, {0x10005});
    EXPECT_EQ(channel.count(), 0u);
    EXPECT_EQ(playing.call().a[0], 5u);
    playing.returns(0);
    call(sym::field::field_sound_play_if_idle, {0x10005});
    ASSERT_EQ(channel.count(), 1u);
    EXPECT_EQ(channel.call().a[0], 5u);
}

}  // namespace
