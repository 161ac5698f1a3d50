// The player's field handler run for one frame over fakes of everything it
// calls: the probes answer in turn (ground with attribute 0 when nothing is
// scripted), angle_atan2 answers in turn (the camera's first), and every step
// routine and hand-over is recorded.
#pragma once

#include <deque>
#include <map>
#include <utility>

#include "free_control_fixture.h"

namespace free_control_test {

class FieldHandlerTest : public FreeControlTest {
protected:
    // The camera answer that makes the camera heading 0.
    static constexpr uint32_t kCameraAhead = 0x1800;
    static constexpr uint32_t kHandler = sym::field::func_801E5010_10AF0D0;

    void SetUp() override {
        FreeControlTest::SetUp();
        place(1.0f, 2.0f, 3.0f);
        put32(kAnimation + 0x1C, 0x1680041);
        putf(kAnimation + 0x24, 1.5f);
        for (uint32_t routine : kSteps) fakes_[routine] = &fake(routine);
        for (uint32_t routine : kRecorded) fakes_[routine] = &fake(routine);
        fakes_[sym::process_goto] = &fake(sym::process_goto);
        fakes_[sym::camera_set_shot] = &fake(sym::camera_set_shot).records_stack(13);
        fakes_[sym::camera_zone_code]->returns(1);
        fakes_[sym::common::player_has_clearance]->returns(1);
        fake(sym::model_animate).does([this](uint8_t*, MipsContext* ctx) {
            place(-7.0f, -7.0f, -7.0f);  // undone by the handler
            ctx->r2 = animation_result_;
        });
        fake(sym::angle_atan2).does([this](uint8_t*, MipsContext* ctx) {
            atan_args_.emplace_back(ctx->f12.fl, ctx->f14.fl);
            uint32_t answer = 0;
            if (!atan_answers_.empty()) {
                answer = atan_answers_.front();
                atan_answers_.pop_front();
            }
            ctx->r2 = answer;
        });
        probe_ = &fake(sym::common::collision_probe_excl1_hit).does([this](uint8_t*, MipsContext* ctx) {
            std::pair<uint32_t, uint8_t> answer{1, 0};
            if (!probe_answers_.empty()) {
                answer = probe_answers_.front();
                probe_answers_.pop_front();
            }
            put8(gs(0x35A), answer.second);
            ctx->r2 = answer.first;
        });
        trig(0.0f, 1.0f);
        atan_answers_ = {kCameraAhead};
    }

    void frame() {
        args({kLive, kList});
        run_at(kHandler);
    }
    testkit::Fake& f(uint32_t routine) { return *fakes_.at(routine); }
    // The handler the process went to, 0 when it stayed.
    uint32_t went_to() {
        const auto& go = f(sym::process_goto);
        if (go.count() == 0) return 0;
        EXPECT_EQ(go.count(), 1u);
        EXPECT_EQ(go.call().a[0], kLive);
        return go.call().a[1];
    }
    // The one step routine of the frame, with the process's arguments.
    const testkit::FakeCall& only_step(uint32_t routine) {
        for (uint32_t r : kSteps) EXPECT_EQ(f(r).count(), r == routine ? 1u : 0u) << std::hex << r;
        const auto& c = f(routine).call();
        EXPECT_EQ(c.a[0], kLive);
        EXPECT_EQ(c.a[1], kList);
        EXPECT_EQ(c.a[2], kAnimation);
        return c;
    }
    uint32_t step_count() {
        size_t n = 0;
        for (uint32_t r : kSteps) n += f(r).count();
        return static_cast<uint32_t>(n);
    }
    void animation(uint32_t id) { put32(kAnimation + 0x1C, id); }
    uint16_t status() const { return get16(kStatus); }
    // Stick steps: x to the right, y forward.
    void stick(int16_t x, int16_t y) {
        put16(kPad + 6, static_cast<uint16_t>(x));
        put16(kPad + 8, static_cast<uint16_t>(y));
    }
    void buttons(uint16_t held, uint16_t pressed) {
        put16(kPad + 2, held);
        put16(kPad + 4, pressed);
    }

    static constexpr uint32_t kSteps[] = {
        sym::field::func_801E6BCC_10B0C8C,
        sym::field::player_walk_slow_step,
        sym::field::player_walk_step,
        sym::field::player_run_step,
        sym::field::field_player_run_jump,
        sym::field::field_player_stand_jump,
        sym::field::func_801E95D4_10B3694,
        sym::field::func_801EACA4_10B4D64,
        sym::field::player_special_sequence_step,
        sym::field::player_turn_back_step,
        sym::field::player_turn_back_finish,
        sym::field::func_801ED72C_10B77EC,
        sym::field::player_air_step,
        sym::field::player_slide_step,
    };
    // Recorded besides the steps.
    static constexpr uint32_t kRecorded[] = {
        sym::field::func_801EF6F8_10B97B8,
        sym::field::live_word54_apply,
        sym::field::player_floor_current_step,
        sym::field::field_nearby_actor_test,
        sym::model_set_parts_vec3_18,
        sym::model_animate_ex,
        sym::model_flags_clear_0001,
        sym::process_create_child,
        sym::pause_enable,
        sym::rumble_request_stop,
        sym::common::move_sequence_start,
        sym::common::camera_mode_set,
        sym::common::player_posture_reset,
        sym::common::player_has_clearance,
        sym::camera_zone_code,
        sym::camera_kind_current_get,
    };

    uint32_t animation_result_ = 0;
    std::deque<uint32_t> atan_answers_;
    std::vector<std::pair<float, float>> atan_args_;
    std::deque<std::pair<uint32_t, uint8_t>> probe_answers_;
    testkit::Fake* probe_ = nullptr;
    std::map<uint32_t, testkit::Fake*> fakes_;
};

}  // namespace free_control_test
