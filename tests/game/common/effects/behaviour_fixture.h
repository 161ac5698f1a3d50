// The effect fixture with a top process above the owner, objects that the
// builder makes shown, and a fake of the objects' removal as a whole.
#pragma once

#include <gtest/gtest.h>

#include "effect_handler_fixture.h"

namespace behaviour_test {

using game::bits_f32;
using game::f32_bits;

class BehaviourTest : public effect_handler_test::EffectHandlerTest {
protected:
    static constexpr uint32_t kTop = 0x80228000;

    void SetUp() override {
        EffectHandlerTest::SetUp();
        put32(kOwner + 0x0C, kTop);
        create_->does([this](uint8_t*, MipsContext* c) {
            c->r2 = fail_ ? 1 : 0;
            if (fail_) return;
            make_objects();
            for (uint32_t i = 0; i < get8(kEffect + 0x94); i++) put8(object(i) + 0x22, 1);
        });
        finish_ = &fake(sym::common::effect_destroy_objects);
    }

    // The handler the effect was last sent to (0 when none).
    uint32_t last_goto() const { return goto_->count() == 0 ? 0 : goto_->call(goto_->count() - 1).a[1]; }

    // Runs a main handler frame by frame until it switches; the frames run.
    uint32_t frames_until_goto(uint32_t handler, uint32_t limit = 200) {
        const size_t before = goto_->count();
        for (uint32_t frame = 1; frame <= limit; frame++) {
            call(handler, {kEffect, kList});
            if (goto_->count() > before) return frame;
        }
        return 0;
    }

    testkit::Fake* finish_ = nullptr;
};

}  // namespace behaviour_test
