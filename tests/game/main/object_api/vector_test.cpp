// Vector rotation and normalisation, the view transform and the camera
// projection, checked against hand computations.
#include <gtest/gtest.h>

#include "object_api_fixture.h"

namespace {

using object_api_test::ObjectApiTest;

constexpr uint32_t kV = 0x80300000, kQ = 0x80300010, kD = 0x80300020;
constexpr uint32_t kCamera = 0x80310000, kSx = 0x80320000, kSy = 0x80320004;

class VectorTest : public ObjectApiTest {
protected:
    void put_vec(uint32_t a, float x, float y, float z) { putf(a, x), putf(a + 4, y), putf(a + 8, z); }
    void expect_vec(uint32_t a, float x, float y, float z) {
        EXPECT_EQ(getf(a), x);
        EXPECT_EQ(getf(a + 4), y);
        EXPECT_EQ(getf(a + 8), z);
    }
    // A 320 x 240 viewport and a 90-degree field of view.
    void put_camera(float ex, float ey, float ez, float lx, float ly, float lz) {
        put16(kCamera + 0x08, 640), put16(kCamera + 0x0A, 480);
        put16(kCamera + 0x10, 640), put16(kCamera + 0x12, 480);
        putf(kCamera + 0x1C, 90.0f);
        put_vec(kCamera + 0x30, ex, ey, ez);
        put_vec(kCamera + 0x3C, lx, ly, lz);
    }
    float project(uint32_t fn, float x, float y, float z) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, kCamera).a(1, game::f32_bits(x)).a(2, game::f32_bits(y)).a(3, game::f32_bits(z));
        return c.stack(4, kSx).stack(5, kSy).call(fn).f0();
    }
};

TEST_F(VectorTest, RotateXyzAppliesXThenYThenZ) {
    auto rotate = [&](uint32_t ax, uint32_t ay, uint32_t az) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, ax).a(1, ay).a(2, az).a(3, kV).stack(4, kV + 4).stack(5, kV + 8).call(sym::vec3_rotate_xyz);
    };
    put_vec(kV, 1.0f, 2.0f, 3.0f);
    rotate(0, 0, 0);
    expect_vec(kV, 1.0f, 2.0f, 3.0f);
    put_vec(kV, 0.0f, 1.0f, 0.0f);
    rotate(0x800, 0, 0);
    EXPECT_NEAR(getf(kV), 0.0f, 1e-7);
    EXPECT_NEAR(getf(kV + 4), 0.0f, 1e-7);
    EXPECT_NEAR(getf(kV + 8), 1.0f, 1e-7);
    // X by a quarter turn, then Z by a quarter turn: (1, 0, 0) -> (1, 0, 0) -> (0, 1, 0);
    // (0, 1, 0) -> (0, 0, 1) -> (0, 0, 1).
    put_vec(kV, 1.0f, 0.0f, 0.0f);
    rotate(0x800, 0, 0x800);
    EXPECT_NEAR(getf(kV), 0.0f, 1e-7);
    EXPECT_NEAR(getf(kV + 4), 1.0f, 1e-7);
    EXPECT_NEAR(getf(kV + 8), 0.0f, 1e-7);
    // Y by a quarter turn: (1, 0, 0) -> (0, 0, -1).
    put_vec(kV, 1.0f, 0.0f, 0.0f);
    rotate(0, 0x10800, 0);
    EXPECT_NEAR(getf(kV + 8), -1.0f, 1e-7);
}

TEST_F(VectorTest, NormalizeScalesToUnitLength) {
    struct Case {
        float x, y, z;
        uint32_t result;
        float nx, ny, nz;
    };
    const Case cases[] = {{0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 1, 1, 0, 0}, {3, 0, 4, 1, 0.6f, 0, 0.8f}};
    for (const Case& c : cases) {
        put_vec(kV, c.x, c.y, c.z);
        EXPECT_EQ(call(sym::vec3_normalize, {kV}), c.result);
        EXPECT_NEAR(getf(kV), c.nx, 1e-7);
        EXPECT_NEAR(getf(kV + 4), c.ny, 1e-7);
        EXPECT_NEAR(getf(kV + 8), c.nz, 1e-7);
    }
}

TEST_F(VectorTest, ViewTransformAlongVerticalAndTiltedDirections) {
    put_vec(kV, 1.0f, 2.0f, 3.0f);
    put_vec(kD, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(call(sym::camera_view_transform, {kV, kQ, kD}), 0u);
    expect_vec(kQ, 1.0f, -3.0f, 2.0f);
    put_vec(kD, 0.0f, -1.0f, 0.0f);
    EXPECT_EQ(call(sym::camera_view_transform, {kV, kQ, kD}), 0u);
    expect_vec(kQ, 1.0f, 3.0f, -2.0f);
    // Direction (0.6, 0, 0.8): right axis (0.8, 0, -0.6), up (0, 1, 0).
    put_vec(kD, 0.6f, 0.0f, 0.8f);
    EXPECT_EQ(call(sym::camera_view_transform, {kV, kQ, kD}), 1u);
    EXPECT_NEAR(getf(kQ), 0.8f * 1 - 0.6f * 3, 1e-6);
    EXPECT_NEAR(getf(kQ + 4), 2.0f, 1e-6);
    EXPECT_NEAR(getf(kQ + 8), 0.6f * 1 + 0.8f * 3, 1e-6);
}

TEST_F(VectorTest, ProjectionOfPointsInFrontOfTheCamera) {
    const float s = sin13(1024), c = cos13(1024);  // half of 90 degrees
    const float w = (10.0f * s) / c;
    fake(sym::memory_is_expanded).returns(0);
    struct Case {
        const char* name;
        float eye[3], look[3], point[3];
        float sx, sy;  // on the view plane
    };
    const Case cases[] = {
        {"look-at point, along -z", {0, 0, 10}, {0, 0, 0}, {0, 0, 0}, 0.0f, 0.0f},
        {"offset point, along -z", {0, 0, 10}, {0, 0, 0}, {2, 3, 0}, 2.0f / w, 3.0f / w},
        {"along -x: +z is to the left", {10, 0, 0}, {0, 0, 0}, {0, 3, 2}, -2.0f / w, 3.0f / w},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        put_camera(k.eye[0], k.eye[1], k.eye[2], k.look[0], k.look[1], k.look[2]);
        EXPECT_EQ(project(sym::camera_project_point, k.point[0], k.point[1], k.point[2]), w);
        EXPECT_EQ(getf(kSx), k.sx);
        EXPECT_EQ(getf(kSy), k.sy);
        // On the screen: x scaled with the 4:3 correction, y downwards, in pixels.
        EXPECT_EQ(project(sym::camera_project_to_screen, k.point[0], k.point[1], k.point[2]), w);
        EXPECT_EQ(getf(kSx), (640.0f * k.sx * 0.75f + 640.0f) * 0.25f);
        EXPECT_EQ(getf(kSy), (480.0f * -k.sy + 480.0f) * 0.25f);
    }
    EXPECT_NEAR(w, 10.0f, 1e-5);
}

TEST_F(VectorTest, PointBehindTheEyeLeavesTheScreenPosition) {
    put_camera(0, 0, 10, 0, 0, 0);
    putf(kSx, 7.0f), putf(kSy, 8.0f);
    auto& expanded = fake(sym::memory_is_expanded).returns(0);
    EXPECT_LT(project(sym::camera_project_to_screen, 1, 1, 20), 0.0f);
    EXPECT_EQ(getf(kSx), 7.0f);
    EXPECT_EQ(getf(kSy), 8.0f);
    EXPECT_EQ(expanded.count(), 0u);
    // Expanded memory halves the pixel position.
    expanded.returns(1);
    project(sym::camera_project_to_screen, 0, 0, 0);
    EXPECT_EQ(getf(kSx), 80.0f);
    EXPECT_EQ(getf(kSy), 60.0f);
}

}  // namespace
