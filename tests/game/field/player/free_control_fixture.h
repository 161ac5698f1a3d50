// The player's process with its model, animation record, pad record and the
// camera, for the tests of the field overlay's free-control routines.
#pragma once

#include "game/kit.h"
#include "sym/common.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/field_modules.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace free_control_test {

using game::bits_f32;
using game::f32_bits;

class FreeControlTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kLive = 0x80230000;
    static constexpr uint32_t kObject = 0x80231000, kModel = 0x80231100;
    static constexpr uint32_t kCamera = 0x80231200, kCameraRecord = 0x80231300;
    static constexpr uint32_t kAnimation = 0x80232000;
    static constexpr uint32_t kPad = 0x80233000;
    static constexpr uint32_t kList = 0x80234000;

    static constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }
    static constexpr uint32_t kStatus = sym::game_state + 0xEF0;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(gs(0xDC), kLive);
        put32(gs(0xE0), kObject);
        put32(gs(0xE8), kCamera);
        put32(kLive + 0x24, kObject);
        put32(kObject + 0x2C, kModel);
        put32(kCamera + 0x2C, kCameraRecord);
        put32(kLive + 0x5C, kAnimation);
        put32(kLive + 0x68, kPad);
    }

    void place(float x, float y, float z) {
        putf(kModel + 4, x);
        putf(kModel + 8, y);
        putf(kModel + 12, z);
    }
    void velocity(float x, float y, float z) {
        putf(kLive + 0x40, x);
        putf(kLive + 0x44, y);
        putf(kLive + 0x48, z);
    }
    void pad(uint16_t held, uint16_t pressed, int16_t stick_x = 0, int16_t stick_y = 0) {
        put16(kPad + 2, held);
        put16(kPad + 4, pressed);
        put16(kPad + 6, static_cast<uint16_t>(stick_x));
        put16(kPad + 8, static_cast<uint16_t>(stick_y));
    }
    // sin and cos fakes answering fixed values.
    void trig(float sin, float cos) {
        fake(sym::angle_sin).returns_f(sin);
        fake(sym::angle_cos).returns_f(cos);
    }
};

}  // namespace free_control_test
