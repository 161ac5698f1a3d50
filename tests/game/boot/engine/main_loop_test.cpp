// One frame of the main loop, checked against the trace of the routines it calls.
#include <gtest/gtest.h>

#include "boot/engine/engine.h"
#include "boot/engine/frame.h"
#include "dirura/host_services.h"
#include "engine_fixture.h"

namespace {

using namespace game::boot;
using engine_test::EngineTest;

constexpr uint32_t kHoursMinutes = sym::game_state + 0x0A;
constexpr uint32_t kFrames = sym::game_state + 0x0C;
constexpr uint32_t kFrameHold = 0x80089354;
constexpr uint32_t kActiveMode = 0x8008D545;
constexpr uint32_t kModeRequest = 0x80037750;

class MainLoopTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The 64-bit helpers are the runtime's; model them here.
        fake(os::kMultiply64).does([](uint8_t*, MipsContext* c) {
            const uint64_t a = (uint64_t(uint32_t(c->r4)) << 32) | uint32_t(c->r5);
            const uint64_t b = (uint64_t(uint32_t(c->r6)) << 32) | uint32_t(c->r7);
            const uint64_t p = a * b;
            c->r2 = sext32(uint32_t(p >> 32));
            c->r3 = sext32(uint32_t(p));
        });
        fake(os::kDivideU64).does([](uint8_t*, MipsContext* c) {
            const uint64_t a = (uint64_t(uint32_t(c->r4)) << 32) | uint32_t(c->r5);
            const uint64_t b = (uint64_t(uint32_t(c->r6)) << 32) | uint32_t(c->r7);
            const uint64_t q = a / b;
            c->r2 = sext32(uint32_t(q >> 32));
            c->r3 = sext32(uint32_t(q));
        });
        fake(os::kU64ToDouble).does([](uint8_t*, MipsContext* c) {
            c->f0.d = double((uint64_t(uint32_t(c->r4)) << 32) | uint32_t(c->r5));
        });
        fake(os::kGetTime).does([this](uint8_t*, MipsContext* c) {
            c->r2 = sext32(uint32_t(now_ >> 32));
            c->r3 = sext32(uint32_t(now_));
            now_ += step_;
        });
        // One play-time frame per 1/60 s, one pacing unit per 1/60 s.
        putd(0x8004B900, 1e6 / 60.0);
        putd(0x8004B908, 1e6 / 60.0);
        for (uint32_t a :
             {engine::kPadRead, engine::kGfxBeginFrame, engine::kSceneLoadGateUpdate, engine::kProcessRunAll,
              engine::kFrameGraphics, engine::kBattleHitPass, engine::kGfxEndAndSubmitFrame, engine::kLoadListProcess,
              engine::kFadeReset, engine::kFadeStart, os::kViSetMode, os::kViSetSpecialFeatures, engine::kGfxTasksInit,
              engine::kSceneTransition}) {
            fake(a);
        }
        pending_ = &fake(engine::kSchedGetPendingSwaps).returns(0);
        target_ = &fake(engine::kGetFrameTimeTarget).returns(0);
        battle_ = &fake(engine::kBattleFlagGet).returns(0);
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
            if (a == os::kGetTime || a == os::kMultiply64 || a == os::kDivideU64 || a == os::kU64ToDouble ||
                a == engine::kSchedGetPendingSwaps || a == engine::kGetFrameTimeTarget || a == engine::kBattleFlagGet)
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
    put32(0x8008D580, 1234);  // staged bytes of the last frame
    put32(0x8008D530u, 0xAAAA0000);
    put32(0x8008D530u + 8, 0xBBBB0000);
    put16(frame::kFrameParity, 1);
    run_at(engine::kMainLoop);
    EXPECT_EQ(frame_calls(),
              (std::vector<uint32_t>{engine::kPadRead, engine::kSceneLoadGateUpdate, engine::kProcessRunAll,
                                     engine::kGfxBeginFrame, engine::kFrameGraphics, engine::kGfxEndAndSubmitFrame,
                                     engine::kLoadListProcess}));
    EXPECT_EQ(get32(0x8008D580), 0u);
    EXPECT_EQ(get32(0x8008D540), 0xBBBB0000u);
    EXPECT_EQ(get16(frame::kFrameParity), 0u);
    EXPECT_EQ(get16(0x80089358), 1u);
}

TEST_F(MainLoopTest, HighResolutionFrameBeginsBeforeTheProcessesAndBattleHitPassRuns) {
    put16(engine::kMemoryIsExpanded, 1);
    battle_->returns(1);
    run_at(engine::kMainLoop);
    EXPECT_EQ(get8(kActiveMode), 1u);
    EXPECT_EQ(frame_calls(),
              (std::vector<uint32_t>{engine::kPadRead, engine::kGfxBeginFrame, engine::kSceneLoadGateUpdate,
                                     engine::kProcessRunAll, engine::kFrameGraphics, engine::kBattleHitPass,
                                     engine::kGfxEndAndSubmitFrame, engine::kLoadListProcess}));
}

TEST_F(MainLoopTest, LowResolutionWithTwoPendingSwapsIsANoOp) {
    pending_->returns(2);
    put16(kFrames, 5);
    run_at(engine::kMainLoop);
    EXPECT_TRUE(frame_calls().empty());
    EXPECT_EQ(get16(kFrames), 5u);  // the clock did not advance
}

TEST_F(MainLoopTest, HighResolutionFrameBuiltWhileASwapWaitsIsDropped) {
    put16(engine::kMemoryIsExpanded, 1);
    put8(kActiveMode, 1);
    pending_->returns(1);
    put16(frame::kFrameParity, 0);
    run_at(engine::kMainLoop);
    const auto calls = frame_calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), engine::kGfxEndAndSubmitFrame), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), engine::kFrameGraphics), 1);
    EXPECT_EQ(get16(frame::kFrameParity), 0u);
}

TEST_F(MainLoopTest, FrameHoldTwoRunsProcessesAndLoadingButDrawsNothing) {
    put16(kFrameHold, 2);
    run_at(engine::kMainLoop);
    EXPECT_EQ(frame_calls(), (std::vector<uint32_t>{engine::kPadRead, engine::kSceneLoadGateUpdate,
                                                    engine::kProcessRunAll, engine::kLoadListProcess}));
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
        put32(0x80037760, 0);
        put32(0x80037764, 0);
        now_ = c.elapsed_frames * 781250ull + 100;  // a hair over, as a real clock reads
        step_ = 0;
        run_at(engine::kMainLoop);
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
    run_at(engine::kMainLoop);
    EXPECT_GE(yields, 3);
    EXPECT_LE(yields, 5);
    // A target of 0 or less disables pacing.
    yields = 0;
    target_->returns(static_cast<uint32_t>(-1));
    run_at(engine::kMainLoop);
    EXPECT_EQ(yields, 0);
}

TEST_F(MainLoopTest, LowResolutionSwitchRunsOverSeveralFrames) {
    auto& fade = fake(engine::kFadeStart).records_stack(4);
    auto& mode = fake(os::kViSetMode);
    auto& transition = fake(engine::kSceneTransition).records_stack(1);
    put16(engine::kMemoryIsExpanded, 1);
    put16(kModeRequest, 1);
    put32(sym::game_state + 0x3C, 0x80300000);
    run_at(engine::kMainLoop);  // state 0 -> 1: fade started
    EXPECT_EQ(fade.call().a[0], 0x80300000u);
    EXPECT_EQ(
        (std::vector<uint32_t>{fade.call().stack[0], fade.call().stack[1], fade.call().stack[2], fade.call().stack[3]}),
        (std::vector<uint32_t>{15, 0, 1, 0}));
    put8(sym::game_state + 0x164, 1);  // the fade runs
    run_at(engine::kMainLoop);
    EXPECT_EQ(get32(0x80037730), 1u);
    put8(sym::game_state + 0x164, 0);  // the fade ended
    run_at(engine::kMainLoop);    // 1 -> 2, countdown 5
    EXPECT_EQ(get32(0x80037730), 2u);
    for (int i = 0; i < 5; i++) run_at(engine::kMainLoop);
    EXPECT_EQ(mode.count(), 0u);
    run_at(engine::kMainLoop);  // the sixth frame in state 2 switches the mode
    EXPECT_EQ(mode.call().a[0], 0x80049990u + 80 * 2);
    EXPECT_EQ(get16(engine::kMemoryIsExpanded), 0u);
    EXPECT_EQ(get32(0x80037730), 3u);
    run_at(engine::kMainLoop);  // 3 -> 0 with the scene transition
    EXPECT_EQ(transition.call().a[0], 23u);
    EXPECT_EQ(transition.call().a[1], 115u);
    EXPECT_EQ(transition.call().a[3], 6u);
    EXPECT_EQ(get32(0x80037730), 0u);
    EXPECT_EQ(get16(kModeRequest), 0u);
    EXPECT_EQ(get16(kFrameHold), 1u);
}

}  // namespace
