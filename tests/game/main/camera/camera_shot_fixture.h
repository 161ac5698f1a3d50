// The camera object with its view record, the player, and the game's angle
// and square-root routines as exact stand-ins, for the tests of the shot,
// orientation and stepping routines of the camera.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace camera_shot_test {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

// The camera block's fields.
constexpr uint32_t kShotActive = gs(0x2AD), kShotCameraKind = gs(0x2AE), kShotOwner = gs(0x2B0),
                   kShotLatched = gs(0x2B4), kShotMode = gs(0x2B5);
constexpr uint32_t kEyeStep = gs(0x2B8), kAtStep = gs(0x2E0), kFovStep = gs(0x308), kRollStep = gs(0x318);
constexpr uint32_t kZoneProcess = gs(0x248), kZoneBytes = gs(0x254), kControlYaw = gs(0x232), kShake = gs(0x324);
constexpr float kUnset = 4294967296.0f;

struct V3 {
    float x, y, z;
};

class CameraShotTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kCamera = 0x80310000, kView = 0x80310100;
    static constexpr uint32_t kPlayer = 0x80330000, kPlayerRec = 0x80330100;
    static constexpr uint32_t kRollOut = 0x80510000;
    static constexpr uint32_t kEye = kView + 0x30, kAt = kView + 0x3C, kUp = kView + 0x48, kFov = kView + 0x1C;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(gs(0xE8), kCamera);
        put32(kCamera + 0x2C, kView);
        put32(gs(0xE0), kPlayer);
        put32(kPlayer + 0x2C, kPlayerRec);
        sqrt_ = &fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = wave(c->r4, false); });
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = wave(c->r4, true); });
        fake(sym::angle_atan2).does([](uint8_t*, MipsContext* c) { c->r2 = angle_of(c->f12.fl, c->f14.fl); });
        fake(sym::vec2_rotate).does([this](uint8_t*, MipsContext* c) {
            const uint32_t px = static_cast<uint32_t>(c->r5), py = static_cast<uint32_t>(c->r6);
            const float s = wave(c->r4, true), k = wave(c->r4, false), x = getf(px), y = getf(py);
            putf(px, -s * y + x * k);
            putf(py, k * y + s * x);
        });
        goto_ = &fake(sym::process_goto);
    }

    // Sine and cosine of a 13-bit angle, exact at the quarter turns.
    static float wave(uint64_t angle, bool sine) {
        const uint32_t a = static_cast<uint32_t>(angle) & 0x1FFF;
        if (a % 0x800 == 0) {
            const float table[4] = {1.0f, 0.0f, -1.0f, 0.0f};
            return table[(a / 0x800 + (sine ? 3 : 0)) % 4];
        }
        const double r = a * 6.283185307179586 / 8192.0;
        return static_cast<float>(sine ? std::sin(r) : std::cos(r));
    }
    // The 13-bit angle of (x, y), 0x400 for the zero vector like the game's.
    static uint32_t angle_of(float y, float x) {
        if (x == 0.0f && y == 0.0f) return 0x400;
        return static_cast<uint32_t>(std::lround(std::atan2(y, x) * 8192.0 / 6.283185307179586)) & 0x1FFF;
    }

    void put3(uint32_t a, V3 v) {
        putf(a, v.x);
        putf(a + 4, v.y);
        putf(a + 8, v.z);
    }
    V3 get3(uint32_t a) const { return {getf(a), getf(a + 4), getf(a + 8)}; }
    void set_view(V3 eye, V3 at) {
        put3(kEye, eye);
        put3(kAt, at);
    }
    // Slot i of the camera block.
    void set_slot(uint32_t i, V3 eye, V3 at, float fov, int16_t roll) {
        const uint32_t eye_base[3] = {gs(0x2BC), gs(0x2C8), gs(0x2D4)};
        const uint32_t at_base[3] = {gs(0x2E4), gs(0x2F0), gs(0x2FC)};
        const float e[3] = {eye.x, eye.y, eye.z}, l[3] = {at.x, at.y, at.z};
        for (uint32_t k = 0; k < 3; k++) {
            putf(eye_base[k] + 4 * i, e[k]);
            putf(at_base[k] + 4 * i, l[k]);
        }
        putf(gs(0x30C) + 4 * i, fov);
        put16(gs(0x31A) + 2 * i, static_cast<uint16_t>(roll));
    }
    // The view's up vector from yaw, pitch and roll, and the camera's roll.
    void set_up(uint16_t yaw, uint16_t pitch, uint16_t roll) {
        call(sym::camera_set_up_vector, {yaw, pitch, roll, kUp, kUp + 4, kUp + 8});
    }
    int16_t present_roll() {
        call(sym::camera_get_roll, {kRollOut});
        return static_cast<int16_t>(get16(kRollOut));
    }
    V3 slot_eye(uint32_t i) const {
        return {getf(gs(0x2BC) + 4 * i), getf(gs(0x2C8) + 4 * i), getf(gs(0x2D4) + 4 * i)};
    }
    V3 slot_at(uint32_t i) const { return {getf(gs(0x2E4) + 4 * i), getf(gs(0x2F0) + 4 * i), getf(gs(0x2FC) + 4 * i)}; }

    testkit::Fake *sqrt_ = nullptr, *goto_ = nullptr;
};

inline void expect_near3(V3 got, V3 want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

}  // namespace camera_shot_test
