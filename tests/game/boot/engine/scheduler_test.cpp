// The RCP task scheduler: set-up, clients, the four thread bodies and the
// framebuffer index.
#include <gtest/gtest.h>

#include "boot/engine/engine.h"
#include "boot/engine/scheduler.h"
#include "engine_fixture.h"

namespace {

using namespace game::boot;
using namespace game::boot::sched;
using engine_test::EngineTest;

constexpr uint32_t S = sym::rcp_scheduler;

class SchedulerTest : public EngineTest {
protected:
    // Writes a sched_task record.
    uint32_t task(uint32_t at, uint32_t flags, uint32_t fb, uint32_t done_queue, uint32_t done_message) {
        put32(at + kTaskFlags, flags);
        put32(at + kTaskFramebuffer, fb);
        put32(at + kTaskDoneQueue, done_queue);
        put32(at + kTaskDoneMessage, done_message);
        return at;
    }
};

TEST_F(SchedulerTest, InitBuildsRecordQueuesEventsAndThreads) {
    auto& queues = fake(sym::osCreateMesgQueue);
    auto& mgr = fake(sym::vi_manager_create);
    auto& mode = fake(sym::vi_set_mode);
    auto& black = fake(sym::vi_black);
    auto& vi_event = fake(sym::vi_set_event);
    auto& events = fake(sym::osSetEventMesg);
    auto& create = fake(sym::osCreateThread).records_stack(2);
    auto& start = fake(sym::osStartThread);
    for (uint32_t off = 0; off < kSize; off += 4) put32(S + off, 0xFFFFFFFF);
    args({S, 0x109, 1});  // the mode index is taken as a byte
    run_at(sym::scheduler_init);

    EXPECT_EQ(get16(S + kMsgRetrace), 1u);
    EXPECT_EQ(get16(S + kMsgReset), 3u);
    EXPECT_EQ(get16(S + kMsgFault), 4u);
    for (uint32_t off : {kClients, kRunningGfx, kRunningSp, kWaitingGfx, kFbIndex, kPendingSwaps})
        EXPECT_EQ(get32(S + off), 0u);
    EXPECT_EQ(get32(S + kBlanked), 1u);
    EXPECT_EQ(get32(S + kFirstSwap), 1u);
    for (uint32_t off = kUnused; off < kSize; off += 4) EXPECT_EQ(get32(S + off), 0u);

    const uint32_t order[] = {kIntQueue,  kSpDoneQueue, kDpDoneQueue,  kGfxTaskQueue,
                              kSwapQueue, kSpTaskQueue, kGfxWaitQueue, kSwapWaitQueue};
    ASSERT_EQ(queues.count(), 8u);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(queues.call(i).a[0], S + order[i]);
        EXPECT_EQ(queues.call(i).a[1], S + order[i] + 0x18);
        EXPECT_EQ(queues.call(i).a[2], 8u);
    }
    EXPECT_EQ(mgr.call().a[0], 254u);
    EXPECT_EQ(mode.call().a[0], sym::vi_mode_table + 80 * 9);
    EXPECT_EQ(black.call().a[0], 1u);
    EXPECT_EQ(vi_event.call().a[0], S + kIntQueue);
    EXPECT_EQ(vi_event.call().a[1], 666u);
    EXPECT_EQ(vi_event.call().a[2], 1u);
    const uint32_t want_events[4][3] = {
        {4, S + kSpDoneQueue, 667}, {9, S + kDpDoneQueue, 668}, {14, S + kIntQueue, 669}, {12, S + kIntQueue, 670}};
    ASSERT_EQ(events.count(), 4u);
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 3; j++) EXPECT_EQ(events.call(i).a[j], want_events[i][j]);
    }
    const uint32_t want_threads[4][5] = {{S + kThread19, 19, sym::scheduler_thread, 0x8004FBD0, 130},
                                         {S + kThread18, 18, sym::sched_sp_task_thread, 0x80051BD0, 120},
                                         {S + kThread17, 17, sym::sched_gfx_task_thread, 0x80053BD0, 100},
                                         {S + kThread16, 16, sym::sched_swap_thread, 0x80055BD0, 110}};
    ASSERT_EQ(create.count(), 4u);
    for (int i = 0; i < 4; i++) {
        const auto& c = create.call(i);
        EXPECT_EQ(c.a[0], want_threads[i][0]);
        EXPECT_EQ(c.a[1], want_threads[i][1]);
        EXPECT_EQ(c.a[2], want_threads[i][2]);
        EXPECT_EQ(c.a[3], S);
        EXPECT_EQ(c.stack[0], want_threads[i][3]);
        EXPECT_EQ(c.stack[1], want_threads[i][4]);
        EXPECT_EQ(start.call(i).a[0], want_threads[i][0]);
    }
}

TEST_F(SchedulerTest, ClientsAreAddedRemovedAndBroadcastTo) {
    put32(S + kClients, 0);
    const uint32_t c1 = 0x80200000, c2 = 0x80200010, c3 = 0x80200020;
    for (uint32_t c : {c1, c2, c3}) {
        args({S, c, c + 0x100});
        run_at(sym::sched_add_client);
    }
    EXPECT_EQ(get32(S + kClients), c3);  // newest first
    args({S, 0x80200030});               // not in the list: nothing changes
    run_at(sym::sched_remove_client);
    args({S, c2});
    run_at(sym::sched_remove_client);
    args({S, c3});
    run_at(sym::sched_remove_client);
    EXPECT_EQ(get32(S + kClients), c1);
    args({S, c3});
    run_at(sym::sched_add_client);
    args({S, S + kMsgRetrace});
    run_at(sym::sched_broadcast);
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[0], std::make_pair(c3 + 0x100, S + kMsgRetrace));
    EXPECT_EQ(sent_[1], std::make_pair(c1 + 0x100, S + kMsgRetrace));
}

TEST_F(SchedulerTest, FramebufferIndexSequence) {
    const uint32_t t = task(0x80200000, kFrameTaskFlag, 0, 0, 0);
    auto submit_indices = [&](int n) {
        std::vector<uint32_t> out;
        for (int i = 0; i < n; i++) {
            args({S, S + kGfxTaskQueue, t});
            run_at(sym::sched_submit_gfx_task);
            out.push_back(get32(S + kFbIndex));
        }
        return out;
    };
    put32(S + kFbIndex, 0);
    put16(kDoubleBuffering, 0);
    EXPECT_EQ(submit_indices(6), (std::vector<uint32_t>{1, 2, 0, 1, 2, 0}));
    EXPECT_EQ(get32(S + kPendingSwaps), 6u);
    put16(kDoubleBuffering, 1);
    put32(S + kFbIndex, 2);
    EXPECT_EQ(submit_indices(5), (std::vector<uint32_t>{0, 1, 0, 1, 0}));  // from 2 to 0, then alternate
    // A task that draws no frame leaves the index and the pending count alone.
    put32(t + kTaskFlags, 0);
    const uint32_t pending = get32(S + kPendingSwaps);
    EXPECT_EQ(submit_indices(1), (std::vector<uint32_t>{0}));
    EXPECT_EQ(get32(S + kPendingSwaps), pending);
    EXPECT_EQ(sent_.back(), std::make_pair(S + kGfxTaskQueue, t));
}

TEST_F(SchedulerTest, SchedulerThreadBroadcastsAndHandlesReset) {
    auto& broadcast = fake(sym::sched_broadcast);
    auto& stop = fake(sym::sched_stop_task_threads);
    auto& black = fake(sym::vi_black);
    auto& yscale = fake(sym::vi_set_y_scale);
    auto& rumble_stop = fake(sym::rumble_request_stop);
    auto& pre_nmi = fake(sym::after_pre_nmi).returns(1);
    std::vector<uint32_t> messages = {666, 12345, 669, 666};
    for (int i = 0; i < 21; i++) messages.push_back(666);
    for (uint32_t m : messages) script(S + kIntQueue, {m});
    run_thread(get_function(sym::scheduler_thread), S);

    // 23 retraces broadcast S+0; the reset broadcast S+2 after stopping the task threads.
    EXPECT_EQ(broadcast.count(), 24u);
    EXPECT_EQ(broadcast.call(1).a[1], S + kMsgReset);
    EXPECT_EQ(stop.count(), 1u);
    // The first retrace after the reset blanks and stops rumble on all four controllers.
    EXPECT_EQ(black.count(), 1u);
    EXPECT_EQ(yscale.call().f12, 1.0f);
    ASSERT_EQ(rumble_stop.count(), 4u);
    for (uint32_t k = 0; k < 4; k++) EXPECT_EQ(rumble_stop.call(k).a[0], k);
    // From the twentieth retrace on after_pre_nmi is retried while it fails.
    EXPECT_EQ(pre_nmi.count(), 2u);  // counts 20 and 21
    EXPECT_EQ(get32(sym::sched_reset_state), 1u);
    EXPECT_EQ(get32(sym::sched_reset_retraces), 22u);
}

TEST_F(SchedulerTest, SuccessfulPreNmiPreparesTheReset) {
    fake(sym::sched_broadcast);
    auto& pre_nmi = fake(sym::after_pre_nmi).returns(0);
    put32(sym::sched_reset_state, 1);
    put32(sym::sched_reset_retraces, 20);
    script(S + kIntQueue, {666, 666});
    run_thread(get_function(sym::scheduler_thread), S);
    EXPECT_EQ(pre_nmi.count(), 1u);
    EXPECT_EQ(get32(sym::sched_reset_state), 2u);
}

TEST_F(SchedulerTest, FaultWithoutFaultedThreadIsIgnored) {
    auto& broadcast = fake(sym::sched_broadcast);
    auto& report = fake(sym::fault_report);
    fake(sym::faulted_thread_get).returns(0);
    script(S + kIntQueue, {670});
    run_thread(get_function(sym::scheduler_thread), S);
    EXPECT_EQ(report.count(), 0u);
    EXPECT_EQ(broadcast.count(), 0u);
    fake(sym::faulted_thread_get).returns(0x80300000);
    script(S + kIntQueue, {670});
    run_thread(get_function(sym::scheduler_thread), S);
    EXPECT_EQ(report.call().a[0], 0x80300000u);
    EXPECT_EQ(broadcast.call().a[1], S + kMsgFault);
}

// An audio task arriving while a graphics task runs: the graphics task yields,
// the audio task runs first, then the graphics task restarts.
TEST_F(SchedulerTest, AudioTaskPreemptsRunningGraphicsTask) {
    const uint32_t gfx = task(0x80200000, kFrameTaskFlag, 0x8038F800, 0x80300000, 0x11);
    const uint32_t audio = task(0x80200100, 0, 0, 0x80300100, 0x22);
    put32(S + kRunningGfx, gfx);
    auto& start = fake(sym::submit_rsp_task);
    auto& yield = fake(sym::yield_sp_task);
    fake(sym::sp_task_yielded).returns(1);
    script(S + kSpTaskQueue, {audio});
    script(S + kSpDoneQueue, {667, 667});
    run_thread(get_function(sym::sched_sp_task_thread), S);
    EXPECT_EQ(yield.count(), 1u);
    ASSERT_EQ(start.count(), 2u);
    EXPECT_EQ(start.call(0).a[0], audio + kTaskOsTask);  // the audio task first
    EXPECT_EQ(start.call(1).a[0], gfx + kTaskOsTask);    // then the graphics task again
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0], std::make_pair(0x80300100u, 0x22u));  // audio task done
    EXPECT_EQ(get32(S + kRunningSp), 0u);
}

TEST_F(SchedulerTest, GraphicsTaskThatFinishedDuringYieldGetsItsCompletionBack) {
    const uint32_t gfx = task(0x80200000, kFrameTaskFlag, 0x8038F800, 0, 0);
    const uint32_t audio = task(0x80200100, 0, 0, 0x80300100, 0x22);
    put32(S + kRunningGfx, gfx);
    put32(S + kWaitingGfx, gfx);  // a graphics task waits for the audio task
    auto& start = fake(sym::submit_rsp_task);
    fake(sym::yield_sp_task);
    fake(sym::sp_task_yielded).returns(0);
    script(S + kSpTaskQueue, {audio});
    script(S + kSpDoneQueue, {667, 667});
    run_thread(get_function(sym::sched_sp_task_thread), S);
    ASSERT_EQ(start.count(), 1u);
    ASSERT_EQ(sent_.size(), 3u);
    EXPECT_EQ(sent_[0].first, S + kGfxWaitQueue);  // wakes the waiting graphics task
    EXPECT_EQ(sent_[1].first, S + kSpDoneQueue);   // gives back the consumed completion
    EXPECT_EQ(sent_[2], std::make_pair(0x80300100u, 0x22u));
}

TEST_F(SchedulerTest, AudioTaskWithNoGraphicsTaskStartsAtOnce) {
    const uint32_t audio = task(0x80200100, 0, 0, 0x80300100, 0x22);
    auto& start = fake(sym::submit_rsp_task);
    auto& yield = fake(sym::yield_sp_task);
    script(S + kSpTaskQueue, {audio});
    script(S + kSpDoneQueue, {667});
    run_thread(get_function(sym::sched_sp_task_thread), S);
    EXPECT_EQ(yield.count(), 0u);
    EXPECT_EQ(start.count(), 1u);
}

TEST_F(SchedulerTest, GraphicsThreadWaitsForItsFramebufferThenRunsAndSwaps) {
    const uint32_t fb = 0x8038F800;
    const uint32_t t = task(0x80200000, kFrameTaskFlag, fb, 0x80300000, 0x11);
    put32(S + kBlanked, 1);
    put32(S + kPendingSwaps, 1);
    // The framebuffer is displayed for two polls, then leaves the display.
    int polls = 0;
    fake(sym::vi_get_current_framebuffer).does([&](uint8_t*, MipsContext* c) {
        c->r2 = sext32(polls++ < 2 ? fb : 0x80400000);
    });
    fake(sym::vi_get_next_framebuffer).returns(0x80400000);
    auto& add = fake(sym::sched_add_client);
    auto& remove = fake(sym::sched_remove_client);
    auto& start = fake(sym::submit_rsp_task);
    auto& black = fake(sym::vi_black);
    script(S + kGfxTaskQueue, {t});
    script(S + kGfxWaitQueue, {666, 666});
    script(S + kSpDoneQueue, {667});
    script(S + kDpDoneQueue, {668});
    run_thread(get_function(sym::sched_gfx_task_thread), S);
    EXPECT_EQ(add.count(), 2u);
    EXPECT_EQ(remove.count(), 2u);
    EXPECT_EQ(add.call().a[2], S + kGfxWaitQueue);
    EXPECT_EQ(start.call().a[0], t + kTaskOsTask);
    EXPECT_EQ(black.call().a[0], 0u);  // the first finished task unblanks
    EXPECT_EQ(get32(S + kBlanked), 0u);
    EXPECT_EQ(get32(S + kRunningGfx), 0u);
    EXPECT_EQ(get32(S + kPendingSwaps), 0u);
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[0], std::make_pair(S + kSwapQueue, t));
    EXPECT_EQ(sent_[1], std::make_pair(0x80300000u, 0x11u));
}

TEST_F(SchedulerTest, SwapThreadFirstSwapDoesNotWait) {
    const uint32_t t1 = task(0x80200000, kFrameTaskFlag, 0x8038F800, 0, 0);
    const uint32_t t2 = task(0x80200100, kFrameTaskFlag, 0x803B5000, 0, 0);
    put32(S + kFirstSwap, 1);
    int polls = 0;
    // A swap is pending (current != next) for the first check of the second task.
    fake(sym::vi_get_current_framebuffer).does([&](uint8_t*, MipsContext* c) {
        c->r2 = sext32(polls++ == 0 ? 0x1 : 0x2);
    });
    fake(sym::vi_get_next_framebuffer).returns(0x2);
    fake(sym::sched_add_client);
    fake(sym::sched_remove_client);
    auto& swap = fake(sym::vi_swap_buffer);
    script(S + kSwapQueue, {t1, t2});
    script(S + kSwapWaitQueue, {666});
    run_thread(get_function(sym::sched_swap_thread), S);
    ASSERT_EQ(swap.count(), 2u);
    EXPECT_EQ(swap.call(0).a[0], 0x8038F800u);
    EXPECT_EQ(swap.call(1).a[0], 0x803B5000u);
    EXPECT_EQ(polls, 2);  // the first swap never asked
    EXPECT_EQ(get32(S + kFirstSwap), 0u);
}

TEST_F(SchedulerTest, StopTaskThreadsDestroysThreeThreads) {
    auto& stop = fake(sym::stop_thread);
    auto& destroy = fake(sym::destroy_thread);
    put32(S + kRunningGfx, 1);
    put32(S + kWaitingGfx, 1);
    args({S});
    run_at(sym::sched_stop_task_threads);
    const std::vector<uint32_t> order = {S + kThread17, S + kThread16, S + kThread18};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(stop.call(i).a[0], order[i]);
        EXPECT_EQ(destroy.call(i).a[0], order[i]);
    }
    EXPECT_EQ(get32(S + kRunningGfx), 0u);
    EXPECT_EQ(get32(S + kWaitingGfx), 0u);
}

}  // namespace
