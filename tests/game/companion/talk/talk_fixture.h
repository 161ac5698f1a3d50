// A talking character's process with its spawn_record, model and
// model_animation, the player's and the camera's models, and every routine the
// talk code calls faked and logged (angles computed for real).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

#include "companion/talk/talk.h"
#include "testkit/guest.h"

namespace talk_test {

using game::companion::talk::gs;

constexpr uint32_t kProcess = 0x80600000;
constexpr uint32_t kList = 0x80600200;
constexpr uint32_t kObject = 0x80600300;
constexpr uint32_t kModel = 0x80600400;
constexpr uint32_t kAnimation = 0x80600500;
constexpr uint32_t kSpawn = 0x80600600;
constexpr uint32_t kPlayerObject = 0x80600700;
constexpr uint32_t kPlayerModel = 0x80600800;
constexpr uint32_t kCameraObject = 0x80600900;
constexpr uint32_t kCameraModel = 0x80600A00;

constexpr uint32_t kTalkFlags = gs(0xEF4);

// The game's 13-bit sine and cosine, exact on the quarter turns.
inline float sin13(uint32_t a) {
    a &= 0x1FFF;
    if ((a & 0x7FF) == 0) {
        static constexpr float kQuarters[4] = {0.0f, 1.0f, 0.0f, -1.0f};
        return kQuarters[a >> 11];
    }
    return static_cast<float>(std::sin(a * (2.0 * M_PI / 8192.0)));
}
inline float cos13(uint32_t a) { return sin13(a + 0x800); }

class TalkTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kProcess + 0x24, kObject);
        put32(kObject + 0x2C, kModel);
        put32(kProcess + 0x38, kSpawn);
        put32(kProcess + 0x5C, kAnimation);
        put32(gs(0xE0), kPlayerObject);
        put32(kPlayerObject + 0x2C, kPlayerModel);
        put32(gs(0xE8), kCameraObject);
        put32(kCameraObject + 0x2C, kCameraModel);
        put16(kAnimation + 0x0E, 0x58);

        sin_ = &fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = sin13(c->r4); });
        cos_ = &fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = cos13(c->r4); });
        sqrt_ = &fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        random_ = &fake(sym::random_below).does([this](uint8_t*, MipsContext* c) {
            uint32_t v = 0;
            if (!randoms_.empty()) {
                v = randoms_.front();
                randoms_.pop_front();
            }
            c->r2 = v;
        });
        shot_ = &fake(sym::camera_set_shot).records_stack(13);
        goto_ = &fake(sym::process_goto).does([this](uint8_t*, MipsContext* c) {
            put32(static_cast<uint32_t>(c->r4) + 0x1C, static_cast<uint32_t>(c->r5));
        });
        animate_ = &fake(sym::model_animate);
    }

    void place(uint32_t model, float x, float y, float z, uint16_t yaw = 0) {
        putf(model + 0x04, x);
        putf(model + 0x08, y);
        putf(model + 0x0C, z);
        put16(model + 0x12, yaw);
    }

    // Runs the process's current handler for one frame.
    void frame() {
        args({kProcess, kList});
        run_at(get32(kProcess + 0x1C));
    }
    uint32_t state() const { return get32(kProcess + 0x1C); }

    std::deque<uint32_t> randoms_;
    testkit::Fake* sin_ = nullptr;
    testkit::Fake* cos_ = nullptr;
    testkit::Fake* sqrt_ = nullptr;
    testkit::Fake* random_ = nullptr;
    testkit::Fake* shot_ = nullptr;
    testkit::Fake* goto_ = nullptr;
    testkit::Fake* animate_ = nullptr;
};

// One camera shot as camera_set_shot received it.
struct Shot {
    uint32_t tag, number, owner, mode;
    float eye_rate, eye[3], look_rate, look[3];
};

inline Shot shot_of(const testkit::FakeCall& call) {
    auto f = [&](size_t i) { return game::bits_f32(call.stack.at(i)); };
    return {call.a[0], call.a[1], call.a[2], call.a[3], f(1), {f(2), f(3), f(4)}, f(5), {f(6), f(7), f(8)}};
}

}  // namespace talk_test
