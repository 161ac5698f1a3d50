// The sound points: the first point the player stands within starts its
// sound once, and the next only after the player has left every point.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "testkit/guest.h"

namespace {

class SoundPointTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kState = sym::game_state;
    static constexpr uint32_t kProcess = 0x80230000, kList = 0x80231000;
    static constexpr uint32_t kLive = 0x80232000, kLiveObject = 0x80232100;
    static constexpr uint32_t kPlayerObject = 0x80233000, kModel = 0x80233100;
    static constexpr uint32_t kActive = sym::common::sound_point_active;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        playing_ = &fake(sym::sound_is_playing).returns(0);
        play_ = &fake(sym::sound_play_channel);
        put32(kState + 0xDC, kLive);
        put32(kLive + 0x24, kLiveObject);
        put8(kState + 0xF5, 1);
        put16(kState + 0x2C, 4);
        put32(kState + 0xE0, kPlayerObject);
        put32(kPlayerObject + 0x2C, kModel);
        put32(kProcess + 0x38, kList);
        put16(kList + 0x06, 0x7777);  // record 0 is the process's own: never a point
        // Points 1 and 2 at x = 10 and 18 overlap; point 4 lies behind an end mark.
        point(1, 100, 0, 0, 5, 0x101);
        point(2, 180, 0, 0, 5, 0x102);
        point(4, 500, 0, 0, 50, 0x104);
        at(14.0f, 0.0f, 0.0f);
    }

    void point(uint32_t k, int16_t x10, int16_t y10, int16_t z10, int16_t radius, uint16_t sound) {
        const uint32_t r = kList + 32 * k;
        put16(r + 0x06, static_cast<uint16_t>(x10));
        put16(r + 0x08, static_cast<uint16_t>(y10));
        put16(r + 0x0A, static_cast<uint16_t>(z10));
        put16(r + 0x0C, static_cast<uint16_t>(radius));
        put16(r + 0x12, sound);
    }
    void at(float x, float y, float z) {
        putf(kModel + 0x04, x);
        putf(kModel + 0x08, y);
        putf(kModel + 0x0C, z);
    }
    void frame() { call(sym::common::sound_point_update, {kProcess}); }

    testkit::Fake* playing_ = nullptr;
    testkit::Fake* play_ = nullptr;
};

TEST_F(SoundPointTest, OneSoundPerVisitAndTheFirstPointInListOrderWins) {
    frame();  // inside points 1 and 2
    ASSERT_EQ(play_->count(), 1u);
    EXPECT_EQ(play_->call().a[0], 0x101u);
    EXPECT_EQ(playing_->call().a[0], 0x101u);
    EXPECT_EQ(get8(kActive), 1);

    at(18.0f, 0.0f, 0.0f);  // now only inside point 2: nothing until the player has left all
    frame();
    EXPECT_EQ(play_->count(), 1u);
    at(30.0f, 0.0f, 0.0f);
    frame();
    EXPECT_EQ(get8(kActive), 0);
    at(18.0f, 0.0f, 0.0f);
    frame();
    ASSERT_EQ(play_->count(), 2u);
    EXPECT_EQ(play_->call(1).a[0], 0x102u);
}

TEST_F(SoundPointTest, TheRadiusIsExclusiveAndTheYAndZScaleCount) {
    point(1, 100, 30, -40, 5, 0x101);  // the point (10, 3, -4)
    at(10.0f, 0.0f, 0.0f);             // exactly 5 away
    point(2, 0, 0, 0, 0, 0);
    frame();
    EXPECT_EQ(play_->count(), 0u);
    at(10.0f, 0.5f, -0.5f);
    frame();
    EXPECT_EQ(play_->count(), 1u);
}

TEST_F(SoundPointTest, ASoundStillPlayingIsNotStartedAgain) {
    playing_->returns(1);
    frame();
    EXPECT_EQ(play_->count(), 0u);
    EXPECT_EQ(get8(kActive), 0);
}

TEST_F(SoundPointTest, AnEndMarkHidesThePointsBehindIt) {
    at(50.0f, 0.0f, 0.0f);  // inside point 4 only, behind the empty record 3
    put8(kActive, 1);
    frame();
    EXPECT_EQ(play_->count(), 0u);
    EXPECT_EQ(get8(kActive), 0);
}

TEST_F(SoundPointTest, OutsideModeFourTheMarkClearsWithoutAPlayerItStays) {
    struct Case {
        const char* what;
        uint32_t live, object;
        uint8_t placed;
        uint16_t mode;
        uint8_t want;
    };
    const Case cases[] = {
        {"mode 3", kLive, kLiveObject, 1, 3, 0},
        {"no player", 0, kLiveObject, 1, 3, 1},
        {"no object", kLive, 0, 1, 4, 1},
        {"not placed", kLive, kLiveObject, 0, 3, 1},
        {"empty list", kLive, kLiveObject, 1, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put32(kState + 0xDC, c.live);
        put32(kLive + 0x24, c.object);
        put8(kState + 0xF5, c.placed);
        put16(kState + 0x2C, c.mode);
        put16(kList + 32 + 0x06, std::string(c.what) == "empty list" ? 0 : 100);
        put8(kActive, 1);
        frame();
        EXPECT_EQ(get8(kActive), c.want);
    }
    EXPECT_EQ(play_->count(), 0u);
}

}  // namespace
