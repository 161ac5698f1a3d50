// The scene camera in guest memory for the scene library's camera tests: the
// camera's display object behind game_state +0xE8 and its view record, with
// readers of the eye, the look-at target and the field of view.
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/script_library.h"
#include "testkit/guest.h"

namespace camera_test {

using Vec3 = std::array<float, 3>;

inline constexpr uint32_t kCameraObject = 0x80640000, kView = 0x80640100;
inline constexpr uint32_t kCameraObjectPtr = sym::game_state + 0xE8;
inline constexpr uint32_t kFov = kView + 0x1C, kEye = kView + 0x30, kTarget = kView + 0x3C, kThird = kView + 0x48;

class CameraTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kCameraObjectPtr, kCameraObject);
        put32(kCameraObject + 0x2C, kView);
    }

    void put_vec(uint32_t at, const Vec3& v) {
        for (uint32_t i = 0; i < 3; i++) putf(at + 4 * i, v[i]);
    }
    Vec3 vec(uint32_t at) const { return {getf(at), getf(at + 4), getf(at + 8)}; }
    Vec3 eye() const { return vec(kEye); }
    Vec3 target() const { return vec(kTarget); }
    float fov() const { return getf(kFov); }

    // Where a camera move may write: the eye, target and field of view.
    std::vector<std::pair<uint32_t, uint32_t>> camera_fields() const { return {{kFov, kFov + 4}, {kEye, kEye + 24}}; }
};

}  // namespace camera_test
