// The camera path: where it starts from the player's position, and its steps
// played one a frame until the final shot.
#include <gtest/gtest.h>

#include "camera_fixture.h"

namespace camera_test {
namespace {

class CameraPathTest : public FieldCameraTest {
protected:
    static constexpr uint32_t kStep = kMode + 2, kStarted = kMode + 3, kUnused = kMode + 4;
    static constexpr uint32_t kEyeSpeed = kMode + 8, kTargetSpeed = kMode + 12;

    void step(uint32_t i, uint16_t kind, uint16_t frames, const float shot[6]) {
        put16(sym::common::camera_path_steps + 4 * i, kind);
        put16(sym::common::camera_path_steps + 4 * i + 2, frames);
        for (unsigned k = 0; k < 6; k++) putf(sym::common::camera_path_shots + 24 * i + 4 * k, shot[k]);
    }
};

TEST_F(CameraPathTest, StartsAtTheFirstPointWithinReach) {
    struct Case {
        std::vector<float> xs;
        float player_x;
        uint8_t want;
    };
    const std::vector<Case> cases = {
        {{}, 0.0f, 0},                          // an empty list
        {{100.0f}, 90.5f, 0},                   // within reach of point 0
        {{100.0f, 200.0f, 300.0f}, 290.0f, 6},  // the third point: its three steps start at 6
        {{100.0f, 200.0f, 300.0f}, 150.0f, 3},  // none within reach: the number of points
        {{100.0f, 200.0f}, 120.0f, 2},          // 20.0 away is out of reach
        {{100.0f, 120.0f}, 110.0f, 0},          // the first in list order wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player_x);
        uint32_t p = sym::common::camera_path_points;
        for (float x : c.xs) {
            putf(p, x);
            putf(p + 4, 5.0f);
            putf(p + 8, -3.0f);
            p += 12;
        }
        putf(p, 0.0f);
        player(c.player_x, 5.0f, -3.0f, 0);
        put8(kStep, 77);
        put8(kStarted, 1);
        put16(kUnused, 0xBEEF);
        frame(14);
        EXPECT_EQ(get8(kStep), c.want);
        EXPECT_EQ(get8(kStarted), 0);
        EXPECT_EQ(get16(kUnused), 0);
        EXPECT_EQ(mode(), 15);
    }
    EXPECT_EQ(shot_count(), 0u);
}

TEST_F(CameraPathTest, StepsPlayOneAFrameAndEndBelowTheCamera) {
    view(0.0f, 10.0f, 0.0f, 0.0f, 0.0f, 8.0f);
    const float cut[6] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    const float move[6] = {30.0f, 10.0f, 40.0f, 0.0f, 0.0f, 8.0f};
    step(0, 1, 99, cut);
    step(1, 2, 10, move);
    put16(sym::common::camera_path_steps + 8, 0);
    put8(kStep, 0);
    put8(kStarted, 0);

    // A take-at-once step: speeds 1.0, left after one accepted call.
    frame(15);
    ASSERT_EQ(shot_count(), 1u);
    Shot s = shot(0);
    EXPECT_EQ(s.tag, sym::common::camera_path_step_tag);
    EXPECT_EQ(s.id, 509u);
    EXPECT_EQ(s.mode, 0u);
    EXPECT_EQ(s.kind, 1u);
    EXPECT_EQ(s.eye_speed, 1.0f);
    EXPECT_EQ(s.look_speed, 1.0f);
    EXPECT_EQ(s.view, 35.0f);
    expect_point(s.eye, 1.0f, 2.0f, 3.0f);
    expect_point(s.look, 4.0f, 5.0f, 6.0f);
    EXPECT_EQ(get8(kStep), 1);

    // A timed step: speeds from the distances over its frames, taken once.
    view(0.0f, 10.0f, 0.0f, 0.0f, 0.0f, 8.0f);
    shot_result_ = 1;
    frame(15);
    s = shot(1);
    EXPECT_EQ(s.kind, 2u);
    EXPECT_EQ(s.eye_speed, 5.0f);
    EXPECT_EQ(s.look_speed, 0.0f);
    EXPECT_EQ(get8(kStarted), 1);
    EXPECT_EQ(get8(kStep), 1);
    view(20.0f, 10.0f, 20.0f, 0.0f, 0.0f, 0.0f);  // the camera has moved on
    shot_result_ = 0;
    frame(15);
    EXPECT_EQ(shot(2).eye_speed, 5.0f);
    EXPECT_EQ(shot(2).look_speed, 0.0f);
    EXPECT_EQ(get8(kStarted), 0);
    EXPECT_EQ(get8(kStep), 2);

    // The end: the eye 20.0 lower, the look-at kept, until accepted.
    view(7.0f, 50.0f, 9.0f, 1.0f, 2.0f, 3.0f);
    shot_result_ = 2;
    frame(15);
    EXPECT_EQ(mode(), 15);
    s = shot(3);
    EXPECT_EQ(s.tag, sym::common::camera_path_end_tag);
    EXPECT_EQ(s.id, 516u);
    EXPECT_EQ(s.mode, 2u);
    EXPECT_EQ(s.kind, 1u);
    EXPECT_EQ(s.eye_speed, 1.0f);
    EXPECT_EQ(s.look_speed, 1.0f);
    expect_point(s.eye, 7.0f, 30.0f, 9.0f);
    expect_point(s.look, 1.0f, 2.0f, 3.0f);
    shot_result_ = 0;
    frame(15);
    EXPECT_EQ(mode(), 0);
    EXPECT_EQ(shot_count(), 5u);
}

}  // namespace
}  // namespace camera_test
