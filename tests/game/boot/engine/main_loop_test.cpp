// One frame of the main loop, checked against the trace of the routines it calls.
#include <gtest/gtest.h>

#include "boot/engine/engine.h"
#include "boot/engine/frame.h"
#include "dirura/host_services.h"
#include "engine_fixture.h"
#include "sym/main.h"
#include "testkit/wide_arith.h"

namespace {

using namespace game::boot;
using engine_test::EngineTest;

constexpr uint32_t kHoursMinutes = sym::game_state + 0x0A;
constexpr uint32_t kFrames = sym::game_state + 0x0C;
constexpr uint32_t kFrameHold = sym::frame_hold_word;
constexpr uint32_t kModeRequest = sym::video_mode_request;
constexpr uint32_t kActiveMode = sym::system_work + 0x4295;
constexpr uint32_t kFrameCounter = sym::system_work + 0xA8;
constexpr uint32_t kStagedBytes = sym::staged_load_state + 0x30;

class MainLoopTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The 64-bit helpers are the runtime's; model them here.
        fake(sym::multiply_64).does(testkit::multiply_64_model);
        fake(sym::divide_u64).does(testkit::divide_u64_model);
        fake(sym::u64_to_double).does(testkit::u64_to_double_model);
        fake(sym::osGetTime).does([this](uint8_t*, MipsContext* c) {
            testkit::ret64(c, now_);
            now_ += step_;
        });
        // One play-time frame per 1/60 s, one pacing unit per 1/60 s.
        putd(sym::play_clock_unit, 1e6 / 60.0);
        putd(sym::frame_pacing_unit, 1e6 / 60.0);
        for (uint32_t a : {sym::pad_read, sym::gfx_begin_frame, sym::scene_load_gate_update, sym::process_run_all,
                           sym::gfx_draw_frame, sym::func_80006AF0_76F0, sym::gfx_end_and_submit_frame,
                           sym::load_list_process, sym::fade_reset, sym::fade_start, sym::vi_set_mode,
                           sym::vi_set_special_features, sym::gfx_tasks_init, sym::func_8012FE50_1028620}) {
            fake(a);
        }
        pending_ = &fake(sym::sched_get_pending_swaps).returns(0);
        target_ = &fake(sym::get_frame_time_target).returns(0);
        battle_ = &fake(sym::battle_flag_get).returns(0);
        saved_ = dirura::host_services();
        dirura::host_services().frame_yield = [](uint8_t*, MipsContext*) {};
    }
    void TearDown() override {
        dirura::host_services() = saved_;
        EngineTest::TearDown();
    }
    // The frame's calls, without the clock and arithmetic helpers.
    std::vector<uint32_t> frame_calls() const {
        std::vector<uint32_t> out;
        for (uint32_t a : call_log()) {
            if (a == sym::osGetTime || a == sym::multiply_64 || a == sym::divide_u64 || a == sym::u64_to_double ||
                a == sym::sched_get_pending_swaps || a == sym::get_frame_time_target || a == sym::battle_flag_get)
                continue;
            out.push_back(a);
        }
        return out;
    }
    uint64_t now_ = 0;
    uint64_t step_ = 0;
    testkit::Fake* pending_;
    testkit::Fake* target_;
    testkit::Fake* battle_;
    dirura::HostServices saved_;
};

TEST_F(MainLoopTest, LowResolutionFrameCallOrder) {
    put32(kStagedBytes, 1234);  // staged bytes of the last frame
    put32(sym::sprite_vertex_pool, 0xAAAA0000);
    put32(sym::sprite_vertex_pool + 8, 0xBBBB0000);
    put16(sym::frame_parity, 1);
    run_at(sym::main_loop);
    EXPECT_EQ(frame_calls(), (std::vector<uint32_t>{sym::pad_read, sym::scene_load_gate_update, sym::process_run_all,
                                                    sym::gfx_begin_frame, sym::gfx_draw_frame,
                                                    sym::gfx_end_and_submit_frame, sym::load_list_process}));
    EXPECT_EQ(get32(kStagedBytes), 0u);
    EXPECT_EQ(get32(sym::sprite_vertex_cursor), 0xBBBB0000u);
    EXPECT_EQ(get16(sym::frame_parity), 0u);
    EXPECT_EQ(get16(kFrameCounter), 1u);
}

TEST_F(MainLoopTest, HighResolutionFrameBeginsBeforeTheProcessesAndBattleHitPassRuns) {
    put16(sym::memory_is_expanded_flag, 1);
    battle_->returns(1);
    run_at(sym::main_loop);
    EXPECT_EQ(get8(kActiveMode), 1u);
    EXPECT_EQ(frame_calls(), (std::vector<uint32_t>{sym::pad_read, sym::gfx_begin_frame, sym::scene_load_gate_update,
                                                    sym::process_run_all, sym::gfx_draw_frame, sym::func_80006AF0_76F0,
                                                    sym::gfx_end_and_submit_frame, sym::load_list_process}));
}

TEST_F(MainLoopTest, LowResolutionWithTwoPendingSwapsIsANoOp) {
    pending_->returns(2);
    put16(kFrames, 5);
    run_at(sym::main_loop);
    EXPECT_TRUE(frame_calls().empty());
    EXPECT_EQ(get16(kFrames), 5u);  // the clock did not advance
}

TEST_F(MainLoopTest, HighResolutionFrameBuiltWhileASwapWaitsIsDropped) {
    put16(sym::memory_is_expanded_flag, 1);
    put8(kActiveMode, 1);
    pending_->returns(1);
    put16(sym::frame_parity, 0);
    run_at(sym::main_loop);
    const auto calls = frame_calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), sym::gfx_end_and_submit_frame), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), sym::gfx_draw_frame), 1);
    EXPECT_EQ(get16(sym::frame_parity), 0u);
}

TEST_F(MainLoopTest, FrameHoldTwoRunsProcessesAndLoadingButDrawsNothing) {
    put16(kFrameHold, 2);
    run_at(sym::main_loop);
    EXPECT_EQ(frame_calls(), (std::vector<uint32_t>{sym::pad_read, sym::scene_load_gate_update, sym::process_run_all,
                                                    sym::load_list_process}));
}

TEST_F(MainLoopTest, PlayTimeClockRollsOver) {
    struct Case {
        uint16_t hours_minutes, frames;
        uint64_t elapsed_frames;
        uint16_t want_hm, want_frames;
    } cases[] = {
        {0x0000, 3598, 1, 0x0000, 3599},    // below a minute
        {0x0000, 3599, 1, 0x0001, 0},       // exactly 3600: one minute, frames reset
        {0x0000, 3599, 3, 0x0001, 0},       // the excess is dropped
        {0x003B, 3599, 1, 0x0040, 0},       // minute 59 rolls into the next hour
        {0xF9BB, 3599, 1, 0xF9C0, 0},       // 998:59 -> 999:00
        {0xF9C0 + 59, 3599, 1, 0xF9C0, 0},  // hours stop at 999
        {0x0000, 0xFFFF, 2, 0x0000, 1},     // the frames field wraps at 16 bits
    };
    for (const auto& c : cases) {
        put16(kHoursMinutes, c.hours_minutes);
        put16(kFrames, c.frames);
        // The mark is 0 and the clock reads elapsed_frames / 60 s: ticks = us * 3000 / 64.
        put32(sym::frame_mark_time, 0);
        put32(sym::frame_mark_time + 4, 0);
        now_ = c.elapsed_frames * 781250ull + 100;  // a hair over, as a real clock reads
        step_ = 0;
        run_at(sym::main_loop);
        EXPECT_EQ(get16(kHoursMinutes), c.want_hm) << c.hours_minutes << " " << c.frames;
        EXPECT_EQ(get16(kFrames), c.want_frames) << c.hours_minutes << " " << c.frames;
    }
}

TEST_F(MainLoopTest, PacingPollsUntilTheTargetHasPassed) {
    int yields = 0;
    static int* counter;
    counter = &yields;
    dirura::host_services().frame_yield = [](uint8_t*, MipsContext*) { ++*counter; };
    target_->returns(2);
    now_ = 0;
    step_ = 46875000 / 60 / 2;  // every clock read advances half a frame
    run_at(sym::main_loop);
    EXPECT_GE(yields, 3);
    EXPECT_LE(yields, 5);
    // A target of 0 or less disables pacing.
    yields = 0;
    target_->returns(static_cast<uint32_t>(-1));
    run_at(sym::main_loop);
    EXPECT_EQ(yields, 0);
}

TEST_F(MainLoopTest, LowResolutionSwitchRunsOverSeveralFrames) {
    auto& fade = fake(sym::fade_start).records_stack(4);
    auto& mode = fake(sym::vi_set_mode);
    auto& transition = fake(sym::func_8012FE50_1028620).records_stack(1);
    put16(sym::memory_is_expanded_flag, 1);
    put16(kModeRequest, 1);
    put32(sym::game_state + 0x3C, 0x80300000);
    run_at(sym::main_loop);  // state 0 -> 1: fade started
    EXPECT_EQ(fade.call().a[0], 0x80300000u);
    EXPECT_EQ(
        (std::vector<uint32_t>{fade.call().stack[0], fade.call().stack[1], fade.call().stack[2], fade.call().stack[3]}),
        (std::vector<uint32_t>{15, 0, 1, 0}));
    put8(sym::game_state + 0x164, 1);  // the fade runs
    run_at(sym::main_loop);
    EXPECT_EQ(get32(sym::low_res_switch_state), 1u);
    put8(sym::game_state + 0x164, 0);  // the fade ended
    run_at(sym::main_loop);            // 1 -> 2, countdown 5
    EXPECT_EQ(get32(sym::low_res_switch_state), 2u);
    for (int i = 0; i < 5; i++) run_at(sym::main_loop);
    EXPECT_EQ(mode.count(), 0u);
    run_at(sym::main_loop);  // the sixth frame in state 2 switches the mode
    EXPECT_EQ(mode.call().a[0], sym::vi_mode_table + 80 * 2);
    EXPECT_EQ(get16(sym::memory_is_expanded_flag), 0u);
    EXPECT_EQ(get32(sym::low_res_switch_state), 3u);
    run_at(sym::main_loop);  // 3 -> 0 with the scene transition
    EXPECT_EQ(transition.call().a[0], 23u);
    EXPECT_EQ(transition.call().a[1], 115u);
    EXPECT_EQ(transition.call().a[3], 6u);
    EXPECT_EQ(get32(sym::low_res_switch_state), 0u);
    EXPECT_EQ(get16(kModeRequest), 0u);
    EXPECT_EQ(get16(kFrameHold), 1u);
}

// Each switch run through its four states on an NTSC and an MPAL console: the
// mode record, the special features and the screen-mode flag that it sets,
// while the other switch's state word stays untouched.
TEST_F(MainLoopTest, ModeSwitchesPickTheirModeRecordByTvType) {
    struct Case {
        const char* name;
        uint16_t request;
        uint32_t tv;
        uint32_t state, other_state;
        uint32_t mode_index, features;
        uint16_t expanded_before, expanded_after;
    } cases[] = {
        {"low, NTSC", 1, os::kTvNtsc, sym::low_res_switch_state, sym::high_res_switch_state, 2, 0x4A, 1, 0},
        {"low, MPAL", 1, os::kTvMpal, sym::low_res_switch_state, sym::high_res_switch_state, 30, 0x4A, 1, 0},
        {"high, NTSC", 2, os::kTvNtsc, sym::high_res_switch_state, sym::low_res_switch_state, 9, 0xAA, 0, 1},
        {"high, MPAL", 2, os::kTvMpal, sym::high_res_switch_state, sym::low_res_switch_state, 37, 0xAA, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& mode = fake(sym::vi_set_mode);
        auto& features = fake(sym::vi_set_special_features);
        auto& tasks = fake(sym::gfx_tasks_init);
        put32(sym::tv_type, c.tv);
        put16(sym::memory_is_expanded_flag, c.expanded_before);
        put16(kModeRequest, c.request);
        run_at(sym::main_loop);  // 0 -> 1: the fade starts
        run_at(sym::main_loop);  // 1 -> 2: the fade has ended
        for (int i = 0; i < 5; i++) run_at(sym::main_loop);
        EXPECT_EQ(mode.count(), 0u);
        run_at(sym::main_loop);  // the sixth frame in state 2 switches the mode
        ASSERT_EQ(mode.count(), 1u);
        EXPECT_EQ(mode.call().a[0], sym::vi_mode_table + 80 * c.mode_index);
        ASSERT_EQ(features.count(), 1u);
        EXPECT_EQ(features.call().a[0], c.features);
        EXPECT_EQ(tasks.count(), 1u);
        EXPECT_EQ(get16(sym::memory_is_expanded_flag), c.expanded_after);
        EXPECT_EQ(get32(c.state), 3u);
        EXPECT_EQ(get32(c.other_state), 0u);
        run_at(sym::main_loop);  // 3 -> 0
        EXPECT_EQ(get32(c.state), 0u);
        EXPECT_EQ(get16(kModeRequest), 0u);
        EXPECT_EQ(mode.count(), 1u);
    }
}

}  // namespace
