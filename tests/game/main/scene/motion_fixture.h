// Shared set-up of the movement, heading and collision tests: a process with a
// display object and its records, the player's model record, and the engine's
// angle routines stood in by models of their rules.
#pragma once

#include <cmath>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace motion_test {

inline constexpr double kTwoPi = 6.283185307179586;

class MotionTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kProcess = 0x80300000;
    static constexpr uint32_t kObject = 0x80300200;
    static constexpr uint32_t kModel = 0x80300300;  // model record of the object
    static constexpr uint32_t kSlot = 0x80300400;   // slot record of the object
    static constexpr uint32_t kPlayerObject = 0x80300500;
    static constexpr uint32_t kPlayer = 0x80300600;  // the player's model record

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = sin13(static_cast<uint32_t>(c->r4)); });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = cos13(static_cast<uint32_t>(c->r4)); });
        fake(sym::angle_atan2).does([](uint8_t*, MipsContext* c) { c->r2 = atan13(c->f12.fl, c->f14.fl); });
        put32(kProcess + 0x24, kObject);
        put32(kObject + 0x2C, kModel);
        put32(kObject + 0x30, kSlot);
        put32(sym::game_state + 0xE0, kPlayerObject);
        put32(kPlayerObject + 0x2C, kPlayer);
    }

    static float sin13(uint32_t a) { return static_cast<float>(std::sin((a & 0x1FFF) * kTwoPi / 8192.0)); }
    static float cos13(uint32_t a) { return static_cast<float>(std::cos((a & 0x1FFF) * kTwoPi / 8192.0)); }
    // The 13-bit angle of (first, second): 0 along +second, 0x800 along +first.
    static uint32_t atan13(float first, float second) {
        if (first == 0.0f && second == 0.0f) return 0;
        return static_cast<uint32_t>(std::lround(std::atan2(first, second) * 8192.0 / kTwoPi)) & 0x1FFF;
    }

    void place(uint32_t rec, float x, float y, float z, uint16_t yaw = 0) {
        putf(rec + 0x04, x);
        putf(rec + 0x08, y);
        putf(rec + 0x0C, z);
        put16(rec + 0x12, yaw);
    }
    void pos_eq(uint32_t rec, float x, float y, float z) {
        EXPECT_EQ(getf(rec + 0x04), x);
        EXPECT_EQ(getf(rec + 0x08), y);
        EXPECT_EQ(getf(rec + 0x0C), z);
    }
    static uint32_t fb(float f) { return game::f32_bits(f); }
};

}  // namespace motion_test
