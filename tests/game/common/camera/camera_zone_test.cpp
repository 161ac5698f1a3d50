// Camera zones: the trigger and the playback of a zone's steps.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "game/kit.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using game::bits_f32;

class CameraZoneTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kZone = 0x80230000, kSteps = 0x80231000;
    static constexpr uint32_t kLive = 0x80232000, kPlayer = 0x80233000, kPlayerModel = 0x80233100;
    static constexpr uint32_t kCamera = 0x80234000, kCameraRecord = 0x80234100;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kZone + 0x38, kSteps);
        const uint32_t gs = sym::game_state;
        put32(gs + 0xDC, kLive);
        put32(kLive + 0x24, 0x80235000);
        put32(gs + 0xE0, kPlayer);
        put32(kPlayer + 0x2C, kPlayerModel);
        put32(gs + 0xE8, kCamera);
        put32(kCamera + 0x2C, kCameraRecord);
        put8(gs + 0xF5, 1);
        put8(gs + 0xEF5, 0);
        put32(gs + 0xEF8, 0x1234);
        put16(gs + 0xEF0, 0x21);
        const float view[6] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
        for (uint32_t i = 0; i < 6; i++) putf(kCameraRecord + 0x30 + 4 * i, view[i]);
        step(0, 0, {100, 0, 0}, {0, 0, 0});  // the trigger point (10, 0, 0)
        shot_ = &fake(sym::camera_set_shot).records_stack(17).does([this](uint8_t*, MipsContext* c) { c->r2 = busy_; });
        goto_ = &fake(sym::process_goto);
    }

    void step(uint32_t k, uint16_t header, std::array<int16_t, 3> point, std::array<int32_t, 3> look) {
        const uint32_t r = kSteps + 32 * k;
        for (uint32_t i = 0; i < 3; i++) {
            put16(r + 6 + 2 * i, static_cast<uint16_t>(point[i]));
            put32(r + 0x10 + 4 * i, static_cast<uint32_t>(look[i]));
        }
        put16(r + 0x0C, header);
    }

    void place_player(float x) {
        putf(kPlayerModel + 4, x);
        putf(kPlayerModel + 8, 0.0f);
        putf(kPlayerModel + 12, 0.0f);
    }

    void play() { call(sym::common::camera_zone_play, {kZone, 0}); }

    // Checks shot i: mode, kind, speeds, eye and look-at.
    void expect_shot(size_t i, uint32_t tag, uint32_t id, uint32_t mode, uint32_t kind, float eye_speed,
                     std::array<float, 3> eye, float look_speed, std::array<float, 3> look) {
        SCOPED_TRACE(i);
        const testkit::FakeCall& c = shot_->call(i);
        EXPECT_EQ(c.a[0], tag);
        EXPECT_EQ(c.a[1], id);
        EXPECT_EQ(c.a[2], kZone);
        EXPECT_EQ(c.a[3], mode);
        EXPECT_EQ(c.stack[0], kind);
        EXPECT_EQ(bits_f32(c.stack[1]), eye_speed);
        EXPECT_EQ(bits_f32(c.stack[5]), look_speed);
        for (uint32_t k = 0; k < 3; k++) {
            EXPECT_EQ(bits_f32(c.stack[2 + k]), eye[k]);
            EXPECT_EQ(bits_f32(c.stack[6 + k]), look[k]);
        }
        EXPECT_EQ(bits_f32(c.stack[9]), 0.0f);
        EXPECT_EQ(bits_f32(c.stack[10]), 35.0f);
        EXPECT_EQ(c.stack[11], 0xFFFFFFFFu);
        EXPECT_EQ(c.stack[12], 0xFFFFFFFFu);
    }

    uint32_t busy_ = 0;
    testkit::Fake* shot_ = nullptr;
    testkit::Fake* goto_ = nullptr;
};

TEST_F(CameraZoneTest, TriggersOnlyStrictlyWithinFortyAndWhenTheFieldAllows) {
    struct Case {
        const char* name;
        uint32_t at;
        uint32_t width, value;
        float x;
        bool starts;
    };
    const uint32_t gs = sym::game_state;
    const Case cases[] = {
        {"inside", 0, 0, 0, 49.9f, true},
        {"exactly 40", 0, 0, 0, 50.0f, false},
        {"inside, from the other side", 0, 0, 0, -29.9f, true},
        {"not placed", gs + 0xF5, 1, 0, 10.0f, false},
        {"not ready", gs + 0xEF0, 2, 0xFFDF, 10.0f, false},
        {"front event kind", gs + 0xEF5, 1, 3, 10.0f, false},
        {"no front event", gs + 0xEF8, 4, 0, 10.0f, false},
        {"live without object", kLive + 0x24, 4, 0, 10.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.width == 1) put8(c.at, static_cast<uint8_t>(c.value));
        if (c.width == 2) put16(c.at, static_cast<uint16_t>(c.value));
        if (c.width == 4) put32(c.at, c.value);
        place_player(c.x);
        put8(kZone + 0x98, 7);
        put8(kZone + 0x99, 1);
        put16(kZone + 0x9C, 9);
        put16(sym::common::zone_step_clock, 5);
        call(sym::common::camera_zone_wait, {kZone, 0});
        EXPECT_EQ(get8(kZone + 0x99), 0);
        EXPECT_EQ(get16(kZone + 0x9C), 0);
        EXPECT_EQ(get8(kZone + 0x98), c.starts ? 1 : 0);
        EXPECT_EQ(get16(sym::common::zone_step_clock), c.starts ? 0 : 5);
        ASSERT_EQ(goto_->count(), c.starts ? 1u : 0u);
        if (c.starts) EXPECT_EQ(goto_->call().a[1], sym::common::camera_zone_play);
    }
}

TEST_F(CameraZoneTest, PlaysTimedAtOnceHoldAndHandsBack) {
    step(1, 0x2004, {100, 20, 30}, {70, 50, 0});  // timed, 4 frames
    step(2, 0x1000, {-10, 0, 5}, {0, 10, 0});     // at once, follows the timed move
    step(3, 0x3002, {0, 0, 0}, {0, 0, 0});        // hold 2 frames
    step(4, 0x2001, {10, 20, 30}, {40, 50, 60});  // timed, 1 frame
    step(5, 0x0000, {0, 0, 0}, {0, 0, 0});        // end
    put8(kZone + 0x98, 1);
    const uint32_t kTag = sym::common::camera_zone_step_tag;

    // The camera is busy: the timed step keeps its speeds and asks again.
    busy_ = 1;
    play();
    const float eye_speed = std::sqrt(static_cast<float>(81.0 + 0.0 + 0.0)) / 4.0f;
    const float look_speed = std::sqrt(static_cast<float>(9.0 + 0.0 + 36.0)) / 4.0f;
    ASSERT_EQ(shot_->count(), 1u);
    expect_shot(0, kTag, 0x37C, 0, 2, eye_speed, {10.0f, 2.0f, 3.0f}, look_speed, {7.0f, 5.0f, 0.0f});
    EXPECT_EQ(get8(kZone + 0x98), 1);
    EXPECT_EQ(get8(kZone + 0x99), 1);

    // Accepted: the at-once step follows in the same frame.
    busy_ = 0;
    for (uint32_t i = 0; i < 6; i++) putf(kCameraRecord + 0x30 + 4 * i, 100.0f);  // speeds are not recomputed
    put16(sym::common::zone_step_clock, 7);
    play();
    ASSERT_EQ(shot_->count(), 3u);
    expect_shot(1, kTag, 0x37C, 0, 2, eye_speed, {10.0f, 2.0f, 3.0f}, look_speed, {7.0f, 5.0f, 0.0f});
    expect_shot(2, kTag, 0x37C, 0, 1, 1.0f, {-1.0f, 0.0f, 0.5f}, 1.0f, {0.0f, 1.0f, 0.0f});
    EXPECT_EQ(get8(kZone + 0x98), 3);
    EXPECT_EQ(get8(kZone + 0x99), 0);
    EXPECT_EQ(get16(sym::common::zone_step_clock), 0);

    // The hold counts its 2 frames and goes on in the frame after.
    play();
    play();
    EXPECT_EQ(get8(kZone + 0x98), 3);
    EXPECT_EQ(get16(kZone + 0x9C), 2);
    play();
    EXPECT_EQ(get8(kZone + 0x98), 4);
    EXPECT_EQ(get16(kZone + 0x9C), 0);
    EXPECT_EQ(shot_->count(), 3u);

    // A timed step followed by the end: the hand-back waits for the next frame.
    play();
    EXPECT_EQ(shot_->count(), 4u);
    EXPECT_EQ(get8(kZone + 0x98), 5);
    EXPECT_EQ(goto_->count(), 0u);

    // The hand-back keeps the camera where it is; refused, it is asked again.
    busy_ = 1;
    play();
    EXPECT_EQ(goto_->count(), 0u);
    busy_ = 0;
    play();
    ASSERT_EQ(shot_->count(), 6u);
    expect_shot(5, sym::common::camera_zone_handback_tag, 0x388, 2, 1, 1.0f, {100.0f, 100.0f, 100.0f}, 1.0f,
                {100.0f, 100.0f, 100.0f});
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], sym::common::camera_zone_wait);
}

TEST_F(CameraZoneTest, StopOtherKindsAndAnEmptyList) {
    // An empty list hands back at once.
    step(1, 0x0000, {0, 0, 0}, {0, 0, 0});
    put8(kZone + 0x98, 1);
    play();
    ASSERT_EQ(shot_->count(), 1u);
    EXPECT_EQ(shot_->call().a[3], 2u);
    EXPECT_EQ(goto_->count(), 1u);

    // A header with its top bit set plays like an at-once shot, its kind sent
    // as it is; a stop step stays for good.
    step(1, 0x8000 | 0x0ABC, {10, 0, 0}, {0, 0, 0});
    step(2, 0x4000, {0, 0, 0}, {0, 0, 0});
    put8(kZone + 0x98, 1);
    play();
    ASSERT_EQ(shot_->count(), 2u);
    EXPECT_EQ(shot_->call(1).stack[0], 0xF8u);
    EXPECT_EQ(bits_f32(shot_->call(1).stack[1]), 1.0f);
    EXPECT_EQ(get8(kZone + 0x98), 2);
    for (int i = 0; i < 3; i++) play();
    EXPECT_EQ(shot_->count(), 2u);
    EXPECT_EQ(get8(kZone + 0x98), 2);
    EXPECT_EQ(goto_->count(), 1u);

    // A timed step followed by a hold does not go on in the same frame.
    step(1, 0x2002, {10, 0, 0}, {0, 0, 0});
    step(2, 0x3001, {0, 0, 0}, {0, 0, 0});
    put8(kZone + 0x98, 1);
    play();
    EXPECT_EQ(shot_->count(), 3u);
    EXPECT_EQ(get8(kZone + 0x98), 2);
    EXPECT_EQ(get16(kZone + 0x9C), 0);
}

}  // namespace
