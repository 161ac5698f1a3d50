// The renderer state's core: construction, interrupts, the call stack, the
// per-frame overrides and the framebuffer check before a display list; and
// the timing pieces it uses (profiling timers, sleep estimate, paths).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "lumo/app/configurations.h"
#include "lumo/app/timing.h"
#include "lumo_fixture.h"
#include "testkit/null_render_device.h"

namespace {

using namespace Lumo;

class StateCore : public lumo_test::LumoTest {};

TEST_F(StateCore, FreshStateCapturesEverythingAtTheFirstPrimitive) {
    EXPECT_EQ(state.changeFlags, 0xFFFFFFFu);
    EXPECT_TRUE(state.checkFramebuffersPending);
    EXPECT_EQ(state.popReturnAddress(), nullptr);
    EXPECT_TRUE(state.callStack.empty());
    EXPECT_EQ(state.drawOffsetX, 8092.0f);
}

TEST_F(StateCore, InterruptsSetTheirBitAndAreDelivered) {
    miRegister = 0x4;
    state.raiseDPInterrupt();
    EXPECT_EQ(miRegister, 0x24u);
    EXPECT_EQ(interpreterChecks(), 1);
    state.raiseSPInterrupt();
    EXPECT_EQ(miRegister, 0x25u);
    EXPECT_EQ(interpreterChecks(), 2);
}

TEST_F(StateCore, PerFrameOverridesAndTheirReset) {
    state.setDrawOffset(-4, 4);
    EXPECT_EQ(state.drawOffsetX, -1.0f);
    EXPECT_EQ(state.drawOffsetY, 1.0f);
    state.setDitherNoiseStrength(0.5f);
    state.setExtendedAddressing(true);
    state.setRefreshRateOverride(30);
    state.setRenderToRAMOverride(0);
    state.vertexCountActive = true;
    state.resetFrameOverrides();
    EXPECT_EQ(state.drawOffsetX, 8092.0f);
    EXPECT_EQ(state.drawOffsetY, 8092.0f);
    EXPECT_EQ(state.ditherNoiseStrength, 1.0f);
    EXPECT_FALSE(state.extendedAddressing);
    EXPECT_EQ(state.refreshRateOverride, 0xFFFF);
    EXPECT_EQ(state.renderToRAMOverride, 0xFF);
    EXPECT_FALSE(state.vertexCountActive);
}

// A second set-up replaces the objects made from the first device: the
// pool of pair framebuffers then makes them on the new one.
TEST_F(StateCore, SetupReplacesTheDevicesPairFramebuffers) {
    testkit::NullRenderDevice first, second;
    StateSetup setup;
    setup.interpreter = &interpreter;
    setup.device = &first;
    state.setup(setup);
    ASSERT_NE(state.renderFramebuffers, nullptr);
    EXPECT_EQ(state.renderFramebuffers->device, &first);
    setup.device = &second;
    state.setup(setup);
    ASSERT_NE(state.renderFramebuffers, nullptr);
    EXPECT_EQ(state.renderFramebuffers->device, &second);
    setup.device = nullptr;
    state.setup(setup);
    EXPECT_EQ(state.renderFramebuffers, nullptr);
}

TEST_F(StateCore, FramebuffersChangedByTheCpuAreFoundBeforeTheNextList) {
    Framebuffer& fb = state.framebufferManager.get(0x100000, 2, 320, 240);
    EXPECT_EQ(fb.addressEnd - fb.addressStart, 320u * 240 * 2);
    fb.lastWriteType = 1;
    fb.ramBytes = fb.imageBytes();
    state.framebufferManager.storeRAMHashes(rdram);
    state.framebufferManager.get(0x180000, 2, 320, 240);  // never written by the GPU

    selectFamily(GBITypeF3DEX2);
    put(0x1000, 0xDF000000, 0);
    dirura::mem_w32(rdram, 0x80000000u | (0x100000 + 0x400), 0x12345678);
    dirura::mem_w32(rdram, 0x80000000u | 0x180000, 0x12345678);
    run(0x1000);
    ASSERT_EQ(state.changedFramebuffers.size(), 1u);
    EXPECT_EQ(state.changedFramebuffers[0]->addressStart, 0x100000u);
    EXPECT_FALSE(state.checkFramebuffersPending);

    // Checked once until asked again; the stored hash follows the change.
    dirura::mem_w32(rdram, 0x80000000u | 0x100000, 1);
    run(0x1000);
    EXPECT_EQ(state.changedFramebuffers.size(), 1u);
    state.checkFramebuffersPending = true;
    run(0x1000);
    ASSERT_EQ(state.changedFramebuffers.size(), 1u);
    state.checkFramebuffersPending = true;
    run(0x1000);
    EXPECT_TRUE(state.changedFramebuffers.empty());
}

TEST(ProfilingTimer, WorkAndIntervalTiming) {
    const int64_t ms = 1000000;
    ProfilingTimer work(4);
    EXPECT_EQ(work.average(), 0.0);
    work.startAt(10 * ms);
    work.endAt(12 * ms);
    work.startAt(20 * ms);
    work.endAt(23 * ms + 999);  // truncated to whole microseconds
    work.log();
    work.reset();
    EXPECT_EQ(work.values()[0], 5.0);
    EXPECT_EQ(work.index(), 1u);
    EXPECT_EQ(work.average(), 1.25);

    ProfilingTimer interval(2);
    interval.logAndRestartAt(100 * ms);
    interval.logAndRestartAt(116 * ms + 500000);
    EXPECT_EQ(interval.values()[0], 0.0);  // the first event logs 0
    EXPECT_EQ(interval.values()[1], 16.5);
    interval.logValue(7.0);
    EXPECT_EQ(interval.values()[0], 7.0);  // the ring wraps
    EXPECT_EQ(interval.size(), 2u);
}

TEST(FramePacing, SleepEstimateIgnoresOutliers) {
    SleepEstimate e;
    e.observe(0.002);
    e.observe(0.5);
    EXPECT_EQ(e.count, 1u);
    EXPECT_EQ(e.estimate, 0.0001);
    e.observe(0.0003);
    EXPECT_EQ(e.count, 2u);
    EXPECT_NEAR(e.mean, 0.0002, 1e-12);
    EXPECT_NEAR(e.estimate, 0.0002 + 2 * std::sqrt(0.0002 * 0.0001), 1e-12);
    sleepUntil(currentTimestamp() - 1000000);  // a target in the past returns at once
}

TEST(ApplicationPaths, FilesBelowTheBaseFolder) {
    const ApplicationPaths empty{std::filesystem::path()};
    EXPECT_TRUE(empty.base.empty() && empty.games.empty() && empty.configuration.empty() &&
                empty.imguiSettings.empty() && empty.log.empty());
    const ApplicationPaths paths{std::filesystem::path("base")};
    EXPECT_EQ(paths.games, std::filesystem::path("base") / "games");
    EXPECT_EQ(paths.configuration, std::filesystem::path("base") / "lumo.json");
    EXPECT_EQ(paths.imguiSettings, std::filesystem::path("base") / "lumo-imgui.ini");
    EXPECT_EQ(paths.log, std::filesystem::path("base") / "lumo.log");
}

}  // namespace
