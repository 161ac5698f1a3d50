// The player's process as the companion code finds it: its model_animation,
// the player's and the camera's display objects with their models, the
// player standing at (10, 20, 30).
#pragma once

#include <cstdint>

#include "sym/boot.h"
#include "testkit/guest.h"

namespace companion_test {

constexpr uint32_t kProcess = 0x80600000;
constexpr uint32_t kAnimation = 0x80600200;
constexpr uint32_t kList = 0x80600400;
constexpr uint32_t kPlayerObject = 0x80600500;
constexpr uint32_t kModel = 0x80600600;
constexpr uint32_t kCameraObject = 0x80600700;
constexpr uint32_t kCamera = 0x80600800;

class PlayerTest : public testkit::GameTest {
protected:
    void put_player() {
        const uint32_t state = sym::game_state;
        put32(kProcess + 0x5C, kAnimation);
        put32(state + 0xE0, kPlayerObject);
        put32(kPlayerObject + 0x2C, kModel);
        put32(state + 0xE8, kCameraObject);
        put32(kCameraObject + 0x2C, kCamera);
        putf(kModel + 0x04, 10.0f);
        putf(kModel + 0x08, 20.0f);
        putf(kModel + 0x0C, 30.0f);
    }
};

}  // namespace companion_test
