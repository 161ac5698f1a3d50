// The effect handler fixture for the moving effects: angle_sin(a) answers
// a / 8192 and angle_cos(a) 1 - a / 8192 (exact, and telling which angle was
// asked for), the square root and the animation steps are faked, and so is
// the removal of the effect's objects as a whole.
#pragma once

#include <cmath>

#include "effect_handler_fixture.h"
#include "sym/boot.h"

namespace motion_test {

class MotionEffectTest : public effect_handler_test::EffectHandlerTest {
protected:
    void SetUp() override {
        EffectHandlerTest::SetUp();
        sin_->does([](uint8_t*, MipsContext* c) { c->f0.fl = linear_sine(c); });
        cos_->does([](uint8_t*, MipsContext* c) { c->f0.fl = 1.0f - linear_sine(c); });
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        step_ = &fake(sym::model_sequence_step);
        step_all_ = &fake(sym::model_sequence_step_all);
        finish_ = &fake(sym::common::effect_destroy_objects);
    }

    static float linear_sine(MipsContext* c) {
        return static_cast<float>(static_cast<int16_t>(static_cast<uint32_t>(c->r4))) / 8192.0f;
    }

    void put_effect_pos(float x, float y, float z) {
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

    // The handler the effect was last sent to (0 when none).
    uint32_t last_goto() const { return goto_->count() == 0 ? 0 : goto_->call(goto_->count() - 1).a[1]; }

    testkit::Fake* step_ = nullptr;
    testkit::Fake* step_all_ = nullptr;
    testkit::Fake* finish_ = nullptr;
};

}  // namespace motion_test
