// The behaviour fixture with the angle services, the square root and the
// animation steps faked: angle_sin(a) answers a / 8192 and angle_cos(a)
// 1 - a / 8192 (exact, and telling which angle was asked for).
#pragma once

#include <cmath>

#include "behaviour_fixture.h"
#include "sym/boot.h"

namespace motion_test {

class MotionEffectTest : public behaviour_test::BehaviourTest {
protected:
    void SetUp() override {
        BehaviourTest::SetUp();
        sin_ = &fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = sine(c); });
        cos_ = &fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = 1.0f - sine(c); });
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        step_ = &fake(sym::model_sequence_step);
        step_all_ = &fake(sym::model_sequence_step_all);
        put16(kOwner + 0x4C, 0);
    }

    static float sine(MipsContext* c) {
        return static_cast<float>(static_cast<int16_t>(static_cast<uint32_t>(c->r4))) / 8192.0f;
    }

    // The effect position.
    void put_pos(float x, float y, float z) {
        putf(kEffect + 0x6C, x);
        putf(kEffect + 0x70, y);
        putf(kEffect + 0x74, z);
    }
    // The position the builder leaves in every slot: the effect's.
    void put_slots_at_pos() {
        for (uint32_t i = 0; i < get8(kEffect + 0x94); i++) {
            for (uint32_t k = 0; k < 3; k++) put32(slot(i) + 0x04 + 4 * k, get32(kEffect + 0x6C + 4 * k));
        }
    }

    testkit::Fake* sin_ = nullptr;
    testkit::Fake* cos_ = nullptr;
    testkit::Fake* step_ = nullptr;
    testkit::Fake* step_all_ = nullptr;
};

}  // namespace motion_test
