// The camera shake: the swing written each frame, its decay, its ends, and
// the rumble pulses it asks for.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kActive = sym::game_state + 0x112C;
constexpr uint32_t kStrength = sym::game_state + 0x1130;
constexpr uint32_t kFramesLeft = sym::game_state + 0x1138;
constexpr uint32_t kCleared = sym::game_state + 0x114C;
constexpr uint32_t kOffset = sym::game_state + 0x324;
constexpr uint32_t kFrameCounter = sym::game_state + 0x30;

class CameraShakeTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        putd(sym::shake_stop_threshold, 0.1);
    }
    void start(float strength, uint32_t frames, float decay, float limit) {
        game::GuestCall c(rdram(), ctx());
        c.f12(strength).a(1, 0xDEAD).a(2, frames).a(3, game::f32_bits(decay)).stackf(4, limit);
        c.call(sym::rumble_pattern_set);
    }
    // One frame: the counter moves on as the pad dispatch moves it.
    void frame(uint16_t counter) {
        put16(kFrameCounter, counter);
        putf(kOffset, 99.0f);  // the camera step takes the offset back each frame
        call(sym::shake_step);
    }
};

TEST_F(CameraShakeTest, TimedShakeSwingsEverySecondFrameAndDecaysOncePerSwing) {
    auto& rumble = fake(sym::rumble_timed);
    putf(kCleared, 5.0f);
    start(2.0f, 30, 0.7f, 5.0f);
    EXPECT_EQ(get32(kActive), 1u);
    EXPECT_EQ(getf(kCleared), 0.0f);
    const float d1 = 2.0f * 0.7f, d2 = d1 * 0.7f;
    // Frames left after each step, and the offset written (99: none).
    const std::vector<std::pair<uint32_t, float>> expected = {{29, 99.0f}, {28, 2.0f}, {27, 99.0f}, {26, -d1},
                                                              {25, 99.0f}, {24, d1},   {23, 99.0f}, {22, -d2},
                                                              {21, 99.0f}, {20, d2}};
    for (size_t i = 0; i < expected.size(); i++) {
        SCOPED_TRACE(testing::Message() << "step " << i);
        frame(static_cast<uint16_t>(i + 1));
        EXPECT_EQ(get32(kFramesLeft), expected[i].first);
        EXPECT_EQ(getf(kOffset), expected[i].second);
    }
    // Frame 7 is the only multiple of 7: the strength was then -1.4 * 0.7 ...
    ASSERT_EQ(rumble.count(), 1u);
    EXPECT_EQ(rumble.call().a[0], 0u);
    EXPECT_EQ(rumble.call().a[2], 8u);
}

TEST_F(CameraShakeTest, RumbleLevelFollowsTheStrength) {
    auto& rumble = fake(sym::rumble_timed);
    struct Case {
        float strength;
        uint32_t level;
    };
    // 2.0 * 5 / 7 = 1.43; 9.8 gives 7; 12.0 gives 8, capped at 7; -2.0 gives -1.
    for (const Case c : {Case{2.0f, 1}, Case{9.8f, 7}, Case{12.0f, 7}, Case{1.0f, 0}, Case{-2.0f, 0xFF}}) {
        SCOPED_TRACE(c.strength);
        start(c.strength, 0, 0.5f, 100.0f);
        frame(14);
        EXPECT_EQ(rumble.call(rumble.count() - 1).a[1], c.level);
    }
    frame(15);
    EXPECT_EQ(rumble.count(), 5u) << "no pulse off the seventh frames";
}

TEST_F(CameraShakeTest, ShakeEnds) {
    fake(sym::rumble_timed);
    // Frames 1: stops at the countdown without writing the offset.
    start(2.0f, 1, 0.7f, 5.0f);
    putf(kCleared, 3.0f);
    frame(1);
    EXPECT_EQ(get32(kActive), 0u);
    EXPECT_EQ(getf(kOffset), 99.0f);
    EXPECT_EQ(getf(kCleared), 0.0f);
    frame(2);
    EXPECT_EQ(getf(kOffset), 99.0f) << "a stopped shake writes nothing";

    // Strength 0 without a limit stops on its first step with the offset at rest.
    start(0.0f, 0, 0.7f, 5.0f);
    frame(1);
    EXPECT_EQ(get32(kActive), 0u);
    EXPECT_EQ(getf(kOffset), 0.0f);

    // Without a time limit the offset is written every frame until it decays
    // below the threshold.
    start(0.25f, 0, 0.5f, 5.0f);
    frame(1);
    EXPECT_EQ(getf(kOffset), 0.25f);
    EXPECT_EQ(getf(kStrength), -0.125f);
    frame(2);
    EXPECT_EQ(getf(kOffset), -0.125f);
    EXPECT_EQ(get32(kActive), 1u);
    frame(3);
    EXPECT_EQ(get32(kActive), 0u) << "0.0625 is below the threshold";
    EXPECT_EQ(getf(kOffset), 0.0f);
}

TEST_F(CameraShakeTest, StrengthAboveTheLimitNeverShrinks) {
    fake(sym::rumble_timed);
    start(6.0f, 0, 0.5f, 5.0f);
    for (uint16_t i = 1; i <= 40; i++) frame(i);
    EXPECT_EQ(get32(kActive), 1u);
    EXPECT_EQ(getf(kOffset), -6.0f);

    start(6.0f, 6, 0.5f, 5.0f);
    for (uint16_t i = 1; i <= 6; i++) frame(i);
    EXPECT_EQ(get32(kActive), 0u);
    EXPECT_EQ(getf(kStrength), 6.0f);
}

}  // namespace
