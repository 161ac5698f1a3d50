// Boot entry, game_boot, the idle thread and the main thread.
#include <gtest/gtest.h>

#include "boot/engine/engine.h"
#include "dirura/host_services.h"
#include "engine_fixture.h"
#include "sym/main.h"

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
    auto& boot = fake(sym::game_boot);
    const auto before = snapshot();
    run_at(sym::boot_entry);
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
        put32(sym::tv_type, 1);
        auto& size = fake(sym::get_memory_size).returns(c.memory_size);
        auto& create = fake(sym::osCreateThread).records_stack(2);
        auto& start = fake(sym::osStartThread);
        fake(sym::initialize_noop);
        run_at(sym::game_boot);
        EXPECT_EQ(size.count(), 1u);
        EXPECT_EQ(get16(sym::memory_expanded_at_boot_flag), c.flag);
        EXPECT_EQ(get16(sym::memory_is_expanded_flag), c.flag);
        ASSERT_EQ(create.count(), 1u);
        const auto& t = create.call();
        EXPECT_EQ(t.a[0], sym::idle_thread_record);
        EXPECT_EQ(t.a[1], 1u);
        EXPECT_EQ(t.a[2], sym::idle_thread);
        EXPECT_EQ(t.a[3], 0u);
        EXPECT_EQ(t.stack[0], engine::kIdleStackTop);
        EXPECT_EQ(t.stack[1], 9u);
        ASSERT_EQ(start.count(), 1u);
        EXPECT_EQ(start.call().a[0], sym::idle_thread_record);
    }
}

TEST_F(BootTest, PalConsoleIdlesWithoutThreads) {
    put32(sym::tv_type, 0);
    auto& create = fake(sym::osCreateThread);
    fake(sym::initialize_noop);
    EXPECT_THROW(run_at(sym::game_boot), IdleReached);
    EXPECT_EQ(create.count(), 0u);
}

TEST_F(BootTest, IdleThreadStartsMainThreadAndDropsToPriorityZero) {
    auto& pi = fake(sym::pi_manager_create);
    auto& create = fake(sym::osCreateThread).records_stack(2);
    auto& start = fake(sym::osStartThread);
    auto& prio = fake(sym::set_thread_priority);
    ctx()->r4 = 0x1234;
    EXPECT_THROW(run_at(sym::idle_thread), IdleReached);
    EXPECT_EQ(pi.call().a[0], 150u);
    EXPECT_EQ(pi.call().a[1], sym::pi_manager_queue);
    EXPECT_EQ(pi.call().a[3], 200u);
    EXPECT_EQ(create.call().a[0], sym::main_thread_record);
    EXPECT_EQ(create.call().a[1], 5u);
    EXPECT_EQ(create.call().a[3], 0x1234u);  // the idle thread's own argument
    EXPECT_EQ(create.call().stack[1], 10u);
    EXPECT_EQ(start.call().a[0], sym::main_thread_record);
    EXPECT_EQ(prio.call().a[0], 0u);
    EXPECT_EQ(prio.call().a[1], 0u);
}

class MainThreadTest : public BootTest {
protected:
    void SetUp() override {
        BootTest::SetUp();
        for (uint32_t a : {sym::cart_handles_init, sym::gfx_init_work, sym::gfx_tasks_init, sym::osCreateMesgQueue,
                           sym::scheduler_init, sym::sched_add_client, sym::vi_set_special_features, sym::pad_init,
                           sym::resource_table_clear, sym::file_load, sym::heap_init, sym::process_system_init,
                           sym::process_create_root, sym::set_frame_time_target, sym::rumble_update, sym::main_loop,
                           sym::func_80001BB0_27B0}) {
            fakes_[a] = &fake(a).records_stack(1);
        }
        fakes_[sym::sched_get_gfx_task_queue] = &fake(sym::sched_get_gfx_task_queue).returns(sym::rcp_scheduler + 0x40);
    }
    std::map<uint32_t, testkit::Fake*> fakes_;
};

TEST_F(MainThreadTest, SetUpRunsInOrderWithItsArguments) {
    put32(sym::tv_type, 1);
    run_thread(get_function(sym::main_thread), 0);
    const std::vector<uint32_t> want = {sym::cart_handles_init,
                                        sym::gfx_init_work,
                                        sym::gfx_tasks_init,
                                        sym::osCreateMesgQueue,
                                        sym::osCreateMesgQueue,
                                        sym::scheduler_init,
                                        sym::sched_add_client,
                                        sym::sched_get_gfx_task_queue,
                                        sym::vi_set_special_features,
                                        sym::pad_init,
                                        sym::resource_table_clear,
                                        sym::file_load,
                                        sym::file_load,
                                        sym::file_load,
                                        sym::file_load,
                                        sym::file_load,
                                        sym::heap_init,
                                        sym::process_system_init,
                                        sym::process_create_root,
                                        sym::set_frame_time_target,
                                        sym::osRecvMesg};
    EXPECT_EQ(call_log(), want);
    EXPECT_EQ(fakes_[sym::scheduler_init]->call().a[1], 0u);  // NTSC, 4 MB
    EXPECT_EQ(fakes_[sym::vi_set_special_features]->call().a[0], 0x4Au);
    EXPECT_EQ(get32(sym::gfx_task_queue_address), sym::rcp_scheduler + 0x40);
    const auto& loads = fakes_[sym::file_load]->calls();
    const uint32_t files[5][2] = {
        {2, 0x800CE9C0}, {4, 0x800F41C0}, {5, 0x8038F800}, {7, sym::text_slot_textures}, {8, game::sections::file_8.ram}};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(loads[i].a[0], files[i][0]);
        EXPECT_EQ(loads[i].a[1], files[i][1]);
    }
    EXPECT_EQ(fakes_[sym::heap_init]->call().a[1], 0x1D0660u);
    const auto& psi = fakes_[sym::process_system_init]->call();
    EXPECT_EQ((std::vector<uint32_t>{psi.a[0], psi.a[1], psi.a[2], psi.a[3], psi.stack[0]}),
              (std::vector<uint32_t>{10, 100, 10, 10, 10}));
    EXPECT_EQ(fakes_[sym::process_create_root]->call().a[0], sym::boot_process_descriptor);
    EXPECT_EQ(fakes_[sym::set_frame_time_target]->call().a[0], 2u);
}

TEST_F(MainThreadTest, VideoModeFollowsMemoryAndTvType) {
    struct Case {
        uint16_t expanded;
        uint32_t tv, mode, features;
    } cases[] = {{0, 1, 0, 0x4A}, {0, 2, 28, 0x4A}, {1, 1, 9, 0xAA}, {1, 2, 37, 0xAA}};
    for (auto c : cases) {
        put16(sym::memory_is_expanded_flag, c.expanded);
        put32(sym::tv_type, c.tv);
        run_thread(get_function(sym::main_thread), 0);
        EXPECT_EQ(fakes_[sym::scheduler_init]->calls().back().a[1], c.mode);
        EXPECT_EQ(fakes_[sym::vi_set_special_features]->calls().back().a[0], c.features);
    }
}

TEST_F(MainThreadTest, MessageTypesDriveFramesAndReset) {
    // Message words: retrace (1), task done (2), an unknown type (7), reset (3).
    put16(0x80200000, 1);
    put16(0x80200002, 2);
    put16(0x80200004, 7);
    put16(0x80200006, 3);
    script(sym::main_client_queue, {0x80200000, 0x80200002, 0x80200004, 0x80200000, 0x80200006, 0x80200000});
    run_thread(get_function(sym::main_thread), 0);
    EXPECT_EQ(fakes_[sym::rumble_update]->count(), 3u);  // every retrace, also after the reset
    EXPECT_EQ(fakes_[sym::main_loop]->count(), 2u);      // no frame after the reset
    EXPECT_EQ(fakes_[sym::func_80001BB0_27B0]->count(), 1u);
    EXPECT_EQ(get16(sym::reset_pending), 1u);
    EXPECT_EQ(get16(sym::reset_companion), 0u);
}

TEST_F(BootTest, MemoryFlagAccessors) {
    put16(sym::memory_is_expanded_flag, 1);
    put16(sym::memory_expanded_at_boot_flag, 0);
    run_at(sym::memory_is_expanded);
    EXPECT_EQ(v0(), 1u);
    run_at(sym::memory_expanded_at_boot);
    EXPECT_EQ(v0(), 0u);
}

}  // namespace
