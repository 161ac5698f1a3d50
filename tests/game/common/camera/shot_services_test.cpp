// The shot services: the blended shot with its arrival test, and the eye
// swung around the look-at point.
#include <gtest/gtest.h>

#include "camera_fixture.h"

namespace camera_test {
namespace {

class ShotServicesTest : public CameraTest {
protected:
    // wanted eye and look-at, factor, view value
    uint32_t blend(const float w[6], float factor, float view_value = 40.0f) {
        args({kProcess, f32_bits(w[0]), f32_bits(w[1]), f32_bits(w[2]), f32_bits(w[3]), f32_bits(w[4]), f32_bits(w[5]),
              f32_bits(factor), f32_bits(view_value)});
        run_at(sym::common::camera_blend_shot);
        return v0();
    }
    uint32_t polar(float dh, float dr, uint32_t da) {
        return call(sym::common::camera_shot_polar, {kProcess, f32_bits(dh), f32_bits(dr), da});
    }

    static void expect_shot(const Shot& s, uint32_t tag, uint32_t id, const float eye[3], const float look[3],
                            float view_value) {
        EXPECT_EQ(s.tag, tag);
        EXPECT_EQ(s.id, id);
        EXPECT_EQ(s.holder, kProcess);
        EXPECT_EQ(s.mode, 0u);
        EXPECT_EQ(s.kind, 1u);
        EXPECT_EQ(s.eye_speed, 0.0f);
        EXPECT_EQ(s.look_speed, 0.0f);
        EXPECT_EQ(s.zero, 0.0f);
        EXPECT_EQ(s.view, view_value);
        EXPECT_EQ(s.last1, 0xFFFFFFFFu);
        EXPECT_EQ(s.last2, 0xFFFFFFFFu);
        for (unsigned k = 0; k < 3; k++) {
            EXPECT_EQ(s.eye[k], eye[k]) << k;
            EXPECT_EQ(s.look[k], look[k]) << k;
        }
    }
};

TEST_F(ShotServicesTest, FullBlendOntoTheHeldViewSendsItTwiceAndArrives) {
    const float w[6] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    view(w[0], w[1], w[2], w[3], w[4], w[5]);
    EXPECT_EQ(blend(w, 1.0f, 50.0f), 0u);
    ASSERT_EQ(shot_count(), 2u);
    expect_shot(shot(0), sym::common::camera_blend_shot_tag, 396, w, w + 3, 50.0f);
    expect_shot(shot(1), sym::common::camera_blend_arrival_tag, 404, w, w + 3, 50.0f);
}

TEST_F(ShotServicesTest, BlendStepsEachComponentAndTestsTheViewAfterTheShot) {
    view(10.0f, 0.0f, -8.0f, 100.0f, 4.0f, 0.0f);
    const float w[6] = {20.0f, 4.0f, 8.0f, 60.0f, 4.0f, -40.0f};
    EXPECT_EQ(blend(w, 0.25f), 1u);
    ASSERT_EQ(shot_count(), 1u);
    const float eye[3] = {12.5f, 1.0f, -4.0f}, look[3] = {90.0f, 4.0f, -10.0f};
    expect_shot(shot(0), sym::common::camera_blend_shot_tag, 396, eye, look, 40.0f);

    // The camera reaches the wanted view during the shot: arrival in the same call.
    takes_shots_ = true;
    EXPECT_EQ(blend(w, 1.0f), 0u);
    ASSERT_EQ(shot_count(), 3u);
    expect_shot(shot(2), sym::common::camera_blend_arrival_tag, 404, w, w + 3, 40.0f);
}

TEST_F(ShotServicesTest, ArrivalNeedsEveryComponentWithinTwoUnits) {
    struct Case {
        unsigned component;
        float gap;
        uint32_t want;
    };
    const Case cases[] = {
        {0, 1.99f, 0}, {0, 2.0f, 1}, {1, -1.99f, 0}, {1, -2.0f, 1}, {2, 2.0f, 1},
        {3, 1.5f, 0},  {3, 2.5f, 1}, {4, -2.0f, 1},  {5, 2.0f, 1},  {5, -1.99f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.component << " " << c.gap);
        view(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        float w[6] = {};
        w[c.component] = c.gap;
        const size_t before = shot_count();
        // Factor 0: the current view is sent again, the camera does not move.
        EXPECT_EQ(blend(w, 0.0f), c.want);
        ASSERT_EQ(shot_count(), before + (c.want == 0 ? 2 : 1));
        const float zero[3] = {};
        expect_shot(shot(before), sym::common::camera_blend_shot_tag, 396, zero, zero, 40.0f);
        if (c.want == 0) expect_shot(shot(before + 1), sym::common::camera_blend_arrival_tag, 404, w, w + 3, 40.0f);
    }
}

TEST_F(ShotServicesTest, PolarSwingsTheEyeAroundTheLookAt) {
    // Eye 10 units along +z of the look-at point: angle 0, radius 10.
    struct Case {
        float dh, dr;
        uint32_t a3;
        float eye[3];
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0x0000, {5.0f, 7.0f, 30.0f}},        // the current view again
        {2.5f, 0.0f, 0x0800, {15.0f, 9.5f, 20.0f}},       // a quarter turn, raised
        {0.0f, 5.0f, 0xABCDF800, {-10.0f, 7.0f, 20.0f}},  // -0x800 from the low halfword, farther out
        {0.0f, -14.0f, 0x0000, {5.0f, 7.0f, 16.0f}},      // a negative radius: the opposite side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dh << " " << c.dr << " " << std::hex << c.a3);
        view(5.0f, 7.0f, 30.0f, 5.0f, -1.0f, 20.0f);
        const size_t before = shot_count();
        shot_result_ = 2;
        EXPECT_EQ(polar(c.dh, c.dr, c.a3), 2u);
        ASSERT_EQ(shot_count(), before + 1);
        const float look[3] = {5.0f, -1.0f, 20.0f};
        expect_shot(shot(before), sym::common::camera_shot_polar_tag, 438, c.eye, look, 35.0f);
    }
}

TEST_F(ShotServicesTest, PolarViewTakesItsViewValue) {
    view(0.0f, 3.0f, 0.0f, 0.0f, 0.0f, -10.0f);
    args({kProcess, f32_bits(1.0f), f32_bits(0.0f), 0x1000, f32_bits(22.0f)});
    shot_result_ = 1;
    run_at(sym::common::camera_shot_polar_view);
    EXPECT_EQ(v0(), 1u);
    ASSERT_EQ(shot_count(), 1u);
    const float eye[3] = {0.0f, 4.0f, -20.0f}, look[3] = {0.0f, 0.0f, -10.0f};
    expect_shot(shot(0), sym::common::camera_shot_polar_view_tag, 469, eye, look, 22.0f);
}

}  // namespace
}  // namespace camera_test
