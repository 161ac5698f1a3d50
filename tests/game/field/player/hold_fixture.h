// The hold steps that the field companion runs, over the player step fixture:
// the companion holds the player (status 0x40, its mode and word set), and
// model_animate moves the model as the animation's root motion would.
#pragma once

#include "player_step_fixture.h"

namespace free_control_test {

class HoldStepTest : public PlayerStepTest {
protected:
    void SetUp() override {
        PlayerStepTest::SetUp();
        ended_ = 0;
        // The frame's first step of the animation moves the model.
        animate_ = &fake(sym::model_animate).does([this](uint8_t*, MipsContext* ctx) {
            if (root_motion_) {
                putf(kModel + 4, 999.0f);
                putf(kModel + 8, 888.0f);
                putf(kModel + 12, 777.0f);
                root_motion_ = false;
            }
            ctx->r2 = ended_;
        });
        go_ = &fake(sym::process_goto);
        atan_ = &fake(sym::angle_atan2).returns(0x0900);
        state_ = &fake(sym::common::camera_mode_set);
        put16(kStatus, 0x0840);
        put8(gs(0xEF5), 12);
        put32(gs(0xEF8), 0x80250000);
        put32(gs(0xEFC), 0x00054321);
        putf(gs(0xEE4), 0.25f);
        putf(gs(0xEEC), -0.5f);
        put16(kAnimation + 0x18, 0x7777);
        velocity(1.0f, 2.0f, 3.0f);
        put32(kLive + 0x2C, 0x41);
    }
    void step(uint32_t routine, uint32_t code) {
        root_motion_ = true;
        run_step(routine, code);
    }

    // The player stands in free control again: standing request, companion
    // released, resting live word, work bits 0x80 and 0x40.
    void expect_stood_up() const {
        ASSERT_GE(apply_->count(), 1u);
        EXPECT_EQ(applied(apply_->count() - 1), (Request{0x1680041, 0, 0, 1.0f}));
        EXPECT_EQ(get16(kAnimation + 0x18), 0u);
        EXPECT_EQ(get16(kStatus), 0x0800u);
        EXPECT_EQ(get8(gs(0xEF5)), 0u);
        EXPECT_EQ(get32(gs(0xEF8)), 0u);
        ASSERT_EQ(live_word_->count(), 1u);
        EXPECT_EQ(live_word_->call().a[0], 0x4321u);
        EXPECT_EQ(work() & 0xC0, 0xC0u);
        EXPECT_EQ(vx(), 0.0f);
        EXPECT_EQ(vz(), 0.0f);
    }
    void expect_handed_back(bool yes) const {
        ASSERT_EQ(go_->count(), yes ? 1u : 0u);
        if (yes) {
            EXPECT_EQ(go_->call().a[0], kLive);
            EXPECT_EQ(go_->call().a[1], sym::field::func_801E5010_10AF0D0);
        }
    }
    void expect_in_place() const {
        EXPECT_EQ(getf(kModel + 4), 10.0f);
        EXPECT_EQ(getf(kModel + 8), 20.0f);
        EXPECT_EQ(getf(kModel + 12), 30.0f);
    }

    testkit::Fake* go_ = nullptr;
    testkit::Fake* atan_ = nullptr;
    testkit::Fake* state_ = nullptr;
    uint32_t ended_ = 0;
    bool root_motion_ = false;
};

}  // namespace free_control_test
