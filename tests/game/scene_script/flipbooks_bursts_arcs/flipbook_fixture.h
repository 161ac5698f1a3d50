// The effects' small process system (processes under the channel-3 owner,
// display objects with slot records, a run loop) with a camera whose facing
// angles come from a queue, a square root, random units from a queue, and
// calls with float registers and stack words.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <initializer_list>

#include "../burst_tint/effect_fixture.h"

namespace flipbook_test {

using namespace effect_test;
using game::f32_bits;

inline constexpr uint32_t kCamera = 0x80640000, kCameraRecord = 0x80640100;

class FlipbookTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        angles.clear();
        randoms.clear();
        put32(sym::game_state + 0xE8, kCamera);
        put32(kCamera + 0x2C, kCameraRecord);
        atan_ = &fake(sym::angle_atan2).does([this](uint8_t*, MipsContext* c) {
            c->r2 = 0;
            if (!angles.empty()) {
                c->r2 = static_cast<int32_t>(angles.front());
                angles.pop_front();
            }
        });
        sqrt_ = &fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
    }

    // Random units from the queue (0.0 once it is empty).
    void fake_randoms() {
        random_ = &fake(ss::scene_random_unit).does([this](uint8_t*, MipsContext* c) {
            c->f0.fl = 0.0f;
            if (!randoms.empty()) {
                c->f0.fl = randoms.front();
                randoms.pop_front();
            }
        });
    }

    // Calls a routine with f12 and f14 and the words: 0 to 3 in a0 to a3 (the
    // float routines read only a2 and a3), 4 and up on the stack from sp + 16.
    uint32_t call_f(uint32_t routine, float f12, float f14, std::initializer_list<uint32_t> words) {
        args(words);
        ctx()->f12.fl = f12;
        ctx()->f14.fl = f14;
        run_at(routine);
        return v0();
    }

    // A process of the pool with its set-up state run once.
    uint32_t set_up(uint32_t process, uint32_t setup) {
        put32(process + kHandler, setup);
        frame(process);
        return process;
    }

    // A process whose display object exists (slot record ready) and whose
    // per-frame state is `update`.
    uint32_t running(uint32_t update) {
        const uint32_t p = child(children++);
        call(sym::object_create, {p, 0});
        put32(p + kHandler, update);
        return p;
    }

    void camera(float eye_x, float eye_y, float eye_z, float look_x, float look_y, float look_z) {
        const float v[6] = {eye_x, eye_y, eye_z, look_x, look_y, look_z};
        for (uint32_t i = 0; i < 6; i++) putf(kCameraRecord + 0x30 + 4 * i, v[i]);
    }

    static uint32_t bits(float f) { return f32_bits(f); }

    std::deque<uint32_t> angles;
    std::deque<float> randoms;
    testkit::Fake *atan_ = nullptr, *sqrt_ = nullptr, *random_ = nullptr;
};

}  // namespace flipbook_test
