// Boot entry, game_boot, the idle thread and the main thread.
#include <gtest/gtest.h>

#include "boot/engine/engine.h"
#include "dirura/host_services.h"
#include "engine_fixture.h"

namespace {

using namespace game::boot;
using engine_test::EngineTest;
using engine_test::LoopEnded;

struct IdleReached {};

class BootTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = dirura::host_services();
        dirura::host_services().idle_yield_loop = [](uint8_t*, MipsContext*) { throw IdleReached{}; };
    }
    void TearDown() override {
        dirura::host_services() = saved_;
        EngineTest::TearDown();
    }
    dirura::HostServices saved_;
};

TEST_F(BootTest, BootEntryClearsExactlyTheUninitialisedData) {
    for (uint32_t a = engine::kBssStart - 16; a < engine::kBssStart + engine::kBssSize + 16; a += 4)
        put32(a, 0xA5A5A5A5);
    auto& boot = fake(engine::kGameBoot);
    const auto before = snapshot();
    run_at(engine::kBootEntry);
    ASSERT_EQ(boot.count(), 1u);
    EXPECT_EQ(boot.call().sp, engine::kBootStackTop - 16);  // game_boot runs on the boot stack
    for (uint32_t a = engine::kBssStart; a < engine::kBssStart + engine::kBssSize; a += 4)
        ASSERT_EQ(get32(a), 0u) << std::hex << a;
    EXPECT_EQ(get32(engine::kBssStart - 4), 0xA5A5A5A5u);
    EXPECT_EQ(get32(engine::kBssStart + engine::kBssSize), 0xA5A5A5A5u);
    expect_only_changed(before, {{engine::kBssStart, engine::kBssStart + engine::kBssSize},
                                 {engine::kBootStackTop - 64, engine::kBootStackTop}});
}

TEST_F(BootTest, GameBootSetsMemoryFlagsAndStartsTheIdleThread) {
    struct Case {
        uint32_t memory_size;
        uint16_t flag;
    } cases[] = {{0x400000, 0}, {0x800000, 1}, {0x3FFFFC, 1}};
    for (auto c : cases) {
        put32(os::kTvType, 1);
        auto& size = fake(os::kGetMemorySize).returns(c.memory_size);
        auto& create = fake(os::kCreateThread).records_stack(2);
        auto& start = fake(os::kStartThread);
        fake(os::kInitialize);
        run_at(engine::kGameBoot);
        EXPECT_EQ(size.count(), 1u);
        EXPECT_EQ(get16(engine::kMemoryExpandedAtBoot), c.flag);
        EXPECT_EQ(get16(engine::kMemoryIsExpanded), c.flag);
        ASSERT_EQ(create.count(), 1u);
        const auto& t = create.call();
        EXPECT_EQ(t.a[0], engine::kIdleThread);
        EXPECT_EQ(t.a[1], 1u);
        EXPECT_EQ(t.a[2], engine::kIdleThreadEntry);
        EXPECT_EQ(t.a[3], 0u);
        EXPECT_EQ(t.stack[0], engine::kIdleStackTop);
        EXPECT_EQ(t.stack[1], 9u);
        ASSERT_EQ(start.count(), 1u);
        EXPECT_EQ(start.call().a[0], engine::kIdleThread);
    }
}

TEST_F(BootTest, PalConsoleIdlesWithoutThreads) {
    put32(os::kTvType, 0);
    auto& create = fake(os::kCreateThread);
    fake(os::kInitialize);
    EXPECT_THROW(run_at(engine::kGameBoot), IdleReached);
    EXPECT_EQ(create.count(), 0u);
}

TEST_F(BootTest, IdleThreadStartsMainThreadAndDropsToPriorityZero) {
    auto& pi = fake(os::kPiManagerCreate);
    auto& create = fake(os::kCreateThread).records_stack(2);
    auto& start = fake(os::kStartThread);
    auto& prio = fake(os::kSetThreadPriority);
    ctx()->r4 = 0x1234;
    EXPECT_THROW(run_at(engine::kIdleThreadEntry), IdleReached);
    EXPECT_EQ(pi.call().a[0], 150u);
    EXPECT_EQ(pi.call().a[1], engine::kPiManagerQueue);
    EXPECT_EQ(pi.call().a[3], 200u);
    EXPECT_EQ(create.call().a[0], engine::kMainThread);
    EXPECT_EQ(create.call().a[1], 5u);
    EXPECT_EQ(create.call().a[3], 0x1234u);  // the idle thread's own argument
    EXPECT_EQ(create.call().stack[1], 10u);
    EXPECT_EQ(start.call().a[0], engine::kMainThread);
    EXPECT_EQ(prio.call().a[0], 0u);
    EXPECT_EQ(prio.call().a[1], 0u);
}

class MainThreadTest : public BootTest {
protected:
    void SetUp() override {
        BootTest::SetUp();
        for (uint32_t a : {engine::kCartHandlesInit, engine::kGfxInitWork, engine::kGfxTasksInit, os::kCreateMesgQueue,
                           engine::kSchedulerInit, engine::kSchedAddClient, os::kViSetSpecialFeatures, engine::kPadInit,
                           engine::kResourceTableClear, engine::kFileLoad, engine::kHeapInit,
                           engine::kProcessSystemInit, engine::kProcessCreateRoot, engine::kSetFrameTimeTarget,
                           engine::kRumbleUpdate, engine::kMainLoop, engine::kEmptyRoutine}) {
            fakes_[a] = &fake(a).records_stack(1);
        }
        fakes_[engine::kSchedGetGfxTaskQueue] = &fake(engine::kSchedGetGfxTaskQueue).returns(0x8005C4F0);
    }
    std::map<uint32_t, testkit::Fake*> fakes_;
};

TEST_F(MainThreadTest, SetUpRunsInOrderWithItsArguments) {
    put32(os::kTvType, 1);
    run_thread(get_function(engine::kMainThreadEntry), 0);
    const std::vector<uint32_t> want = {engine::kCartHandlesInit,
                                        engine::kGfxInitWork,
                                        engine::kGfxTasksInit,
                                        os::kCreateMesgQueue,
                                        os::kCreateMesgQueue,
                                        engine::kSchedulerInit,
                                        engine::kSchedAddClient,
                                        engine::kSchedGetGfxTaskQueue,
                                        os::kViSetSpecialFeatures,
                                        engine::kPadInit,
                                        engine::kResourceTableClear,
                                        engine::kFileLoad,
                                        engine::kFileLoad,
                                        engine::kFileLoad,
                                        engine::kFileLoad,
                                        engine::kFileLoad,
                                        engine::kHeapInit,
                                        engine::kProcessSystemInit,
                                        engine::kProcessCreateRoot,
                                        engine::kSetFrameTimeTarget,
                                        os::kRecvMesg};
    EXPECT_EQ(call_log(), want);
    EXPECT_EQ(fakes_[engine::kSchedulerInit]->call().a[1], 0u);  // NTSC, 4 MB
    EXPECT_EQ(fakes_[os::kViSetSpecialFeatures]->call().a[0], 0x4Au);
    EXPECT_EQ(get32(engine::kGfxTaskQueuePtr), 0x8005C4F0u);
    const auto& loads = fakes_[engine::kFileLoad]->calls();
    const uint32_t files[5][2] = {{2, 0x800CE9C0}, {4, 0x800F41C0}, {5, 0x8038F800}, {7, 0x800F51C0}, {8, 0x80107830}};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(loads[i].a[0], files[i][0]);
        EXPECT_EQ(loads[i].a[1], files[i][1]);
    }
    EXPECT_EQ(fakes_[engine::kHeapInit]->call().a[1], 0x1D0660u);
    const auto& psi = fakes_[engine::kProcessSystemInit]->call();
    EXPECT_EQ((std::vector<uint32_t>{psi.a[0], psi.a[1], psi.a[2], psi.a[3], psi.stack[0]}),
              (std::vector<uint32_t>{10, 100, 10, 10, 10}));
    EXPECT_EQ(fakes_[engine::kProcessCreateRoot]->call().a[0], 0x80162DD0u);
    EXPECT_EQ(fakes_[engine::kSetFrameTimeTarget]->call().a[0], 2u);
}

TEST_F(MainThreadTest, VideoModeFollowsMemoryAndTvType) {
    struct Case {
        uint16_t expanded;
        uint32_t tv, mode, features;
    } cases[] = {{0, 1, 0, 0x4A}, {0, 2, 28, 0x4A}, {1, 1, 9, 0xAA}, {1, 2, 37, 0xAA}};
    for (auto c : cases) {
        put16(engine::kMemoryIsExpanded, c.expanded);
        put32(os::kTvType, c.tv);
        run_thread(get_function(engine::kMainThreadEntry), 0);
        EXPECT_EQ(fakes_[engine::kSchedulerInit]->calls().back().a[1], c.mode);
        EXPECT_EQ(fakes_[os::kViSetSpecialFeatures]->calls().back().a[0], c.features);
    }
}

TEST_F(MainThreadTest, MessageTypesDriveFramesAndReset) {
    // Message words: retrace (1), task done (2), an unknown type (7), reset (3).
    put16(0x80200000, 1);
    put16(0x80200002, 2);
    put16(0x80200004, 7);
    put16(0x80200006, 3);
    script(engine::kMainClientQueue, {0x80200000, 0x80200002, 0x80200004, 0x80200000, 0x80200006, 0x80200000});
    run_thread(get_function(engine::kMainThreadEntry), 0);
    EXPECT_EQ(fakes_[engine::kRumbleUpdate]->count(), 3u);  // every retrace, also after the reset
    EXPECT_EQ(fakes_[engine::kMainLoop]->count(), 2u);      // no frame after the reset
    EXPECT_EQ(fakes_[engine::kEmptyRoutine]->count(), 1u);
    EXPECT_EQ(get16(engine::kResetPending), 1u);
    EXPECT_EQ(get16(engine::kResetCompanion), 0u);
}

TEST_F(BootTest, MemoryFlagAccessors) {
    put16(engine::kMemoryIsExpanded, 1);
    put16(engine::kMemoryExpandedAtBoot, 0);
    run_at(engine::kMemoryIsExpandedFn);
    EXPECT_EQ(v0(), 1u);
    run_at(engine::kMemoryExpandedAtBootFn);
    EXPECT_EQ(v0(), 0u);
}

}  // namespace
