// The RCP task scheduler: retrace broadcasts to clients, graphics tasks one at
// a time, audio tasks pre-empting them, and framebuffer swaps after each frame.
#include "boot/engine/scheduler.h"
#include "boot/os/os_calls.h"
#include "game/kit.h"

namespace game::boot {

namespace scheduler_detail {

using namespace sched;

// Raises the interrupt mask around a change of shared scheduler words.
class MaskedSection {
public:
    MaskedSection(uint8_t* rdram, MipsContext* ctx) : rdram_(rdram), ctx_(ctx) {
        saved_ = call(rdram, ctx, sym::set_int_mask, 1);
    }
    ~MaskedSection() { call(rdram_, ctx_, sym::set_int_mask, saved_); }

private:
    uint8_t* rdram_;
    MipsContext* ctx_;
    uint32_t saved_;
};

void load_and_start(uint8_t* rdram, MipsContext* ctx, uint32_t task) {
    call(rdram, ctx, sym::sp_task_load, task + kTaskOsTask);
    call(rdram, ctx, sym::submit_rsp_task, task + kTaskOsTask);
}

// Waits one retrace through a temporary client on the caller's stack.
void wait_one_retrace(uint8_t* rdram, MipsContext* ctx, uint32_t s, uint32_t queue) {
    GuestFrame client(ctx, 8);
    call(rdram, ctx, sym::sched_add_client, s, client.addr(), queue);
    os::recv_mesg(rdram, ctx, queue);
    call(rdram, ctx, sym::sched_remove_client, s, client.addr());
}

uint32_t current_fb(uint8_t* rdram, MipsContext* ctx) { return call(rdram, ctx, sym::vi_get_current_framebuffer); }
uint32_t next_fb(uint8_t* rdram, MipsContext* ctx) { return call(rdram, ctx, sym::vi_get_next_framebuffer); }

}  // namespace scheduler_detail

using namespace scheduler_detail;

void scheduler_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t s = g.a0();
    const uint32_t mode = g.a1() & 0xFF;
    const uint32_t retraces = g.a2() & 0xFF;

    g.w16(s + kMsgRetrace, 1);
    g.w16(s + kMsgReset, 3);
    g.w16(s + kMsgFault, 4);
    for (uint32_t off = kClients; off <= kPendingSwaps; off += 4) g.w32(s + off, 0);
    g.w32(s + kBlanked, 1);
    g.w32(s + kFirstSwap, 1);
    for (uint32_t off = kUnused; off < kSize; off += 4) g.w32(s + off, 0);

    for (uint32_t q : {kIntQueue, kSpDoneQueue, kDpDoneQueue, kGfxTaskQueue, kSwapQueue, kSpTaskQueue, kGfxWaitQueue,
                       kSwapWaitQueue}) {
        call(rdram, ctx, sym::osCreateMesgQueue, s + q, s + q + kQueueMessages, 8);
    }

    call(rdram, ctx, sym::vi_manager_create, 254);
    call(rdram, ctx, sym::vi_set_mode, sym::vi_mode_table + kViModeSize * mode);
    call(rdram, ctx, sym::vi_black, 1);

    call(rdram, ctx, sym::vi_set_event, s + kIntQueue, kMsgRetraceInt, retraces);
    call(rdram, ctx, sym::osSetEventMesg, os::kEventSp, s + kSpDoneQueue, kMsgSpDone);
    call(rdram, ctx, sym::osSetEventMesg, os::kEventDp, s + kDpDoneQueue, kMsgDpDone);
    call(rdram, ctx, sym::osSetEventMesg, os::kEventPreNmi, s + kIntQueue, kMsgResetInt);
    call(rdram, ctx, sym::osSetEventMesg, os::kEventFault, s + kIntQueue, kMsgFaultInt);

    struct ThreadSpec {
        uint32_t record, id, entry, stack_top, priority;
    };
    const ThreadSpec threads[] = {
        {s + kThread19, 19, sym::scheduler_thread, 0x8004FBD0, 130},
        {s + kThread18, 18, sym::sched_sp_task_thread, 0x80051BD0, 120},
        {s + kThread17, 17, sym::sched_gfx_task_thread, 0x80053BD0, 100},
        {s + kThread16, 16, sym::sched_swap_thread, 0x80055BD0, 110},
    };
    for (const auto& t : threads) {
        os::create_thread(rdram, ctx, t.record, t.id, t.entry, s, t.stack_top, t.priority);
        call(rdram, ctx, sym::osStartThread, t.record);
    }
}

void sched_get_sp_task_queue(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.a0() + kSpTaskQueue);
}

void sched_get_gfx_task_queue(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.a0() + kGfxTaskQueue);
}

void sched_get_framebuffer_index(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u32(g.a0() + kFbIndex));
}

void sched_get_pending_swaps(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u32(g.a0() + kPendingSwaps));
}

void sched_stop_task_threads(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t s = g.a0();
    call(rdram, ctx, sym::stop_thread, s + kThread17);
    call(rdram, ctx, sym::destroy_thread, s + kThread17);
    g.w32(s + kRunningGfx, 0);
    g.w32(s + kWaitingGfx, 0);
    call(rdram, ctx, sym::stop_thread, s + kThread16);
    call(rdram, ctx, sym::destroy_thread, s + kThread16);
    call(rdram, ctx, sym::stop_thread, s + kThread18);
    call(rdram, ctx, sym::destroy_thread, s + kThread18);
}

void scheduler_thread(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t s = g.a0();
    for (;;) {
        switch (os::recv_mesg(rdram, ctx, s + kIntQueue)) {
            case kMsgRetraceInt: {
                call(rdram, ctx, sym::sched_broadcast, s, s + kMsgRetrace);
                const uint32_t state = g.u32(sym::sched_reset_state);
                if (state != 0) {
                    const uint32_t count = g.u32(sym::sched_reset_retraces);
                    if (count == 0) {
                        GuestCall(rdram, ctx).f12(1.0f).call(sym::vi_set_y_scale);
                        call(rdram, ctx, sym::vi_black, 1);
                        for (uint32_t k = 0; k < 4; k++) call(rdram, ctx, sym::rumble_request_stop, k);
                    } else if (count >= 20 && state == 1) {
                        if (call(rdram, ctx, sym::after_pre_nmi) == 0) g.w32(sym::sched_reset_state, 2);
                    }
                    g.w32(sym::sched_reset_retraces, count + 1);
                }
                break;
            }
            case kMsgResetInt:
                g.w32(sym::sched_reset_state, 1);
                g.w32(sym::sched_reset_retraces, 0);
                call(rdram, ctx, sym::sched_stop_task_threads, s);
                call(rdram, ctx, sym::sched_broadcast, s, s + kMsgReset);
                break;
            case kMsgFaultInt:
                if (const uint32_t t = call(rdram, ctx, sym::faulted_thread_get)) {
                    call(rdram, ctx, sym::fault_report, t);
                    call(rdram, ctx, sym::sched_broadcast, s, s + kMsgFault);
                }
                break;
            default: break;
        }
    }
}

void sched_add_client(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t s = g.a0(), client = g.a1(), queue = g.a2();
    MaskedSection masked(rdram, ctx);
    g.w32(client + 4, queue);
    g.w32(client + 0, g.u32(s + kClients));
    g.w32(s + kClients, client);
}

void sched_remove_client(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t s = g.a0(), client = g.a1();
    MaskedSection masked(rdram, ctx);
    uint32_t prev = 0;
    for (uint32_t c = g.u32(s + kClients); c != 0; prev = c, c = g.u32(c)) {
        if (c != client) continue;
        if (prev == 0) {
            g.w32(s + kClients, g.u32(c));
        } else {
            g.w32(prev, g.u32(c));
        }
        break;
    }
}

void sched_broadcast(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t s = g.a0(), message = g.a1();
    for (uint32_t c = g.u32(s + kClients); c != 0; c = g.u32(c)) {
        os::send_mesg(rdram, ctx, g.u32(c + 4), message, os::kNoBlock);
    }
}

void sched_sp_task_thread(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t s = g.a0();
    for (;;) {
        const uint32_t t = os::recv_mesg(rdram, ctx, s + kSpTaskQueue);
        call(rdram, ctx, sym::cache_routine);
        const uint32_t gfx = g.u32(s + kRunningGfx);
        bool restart = false;
        if (gfx != 0) {
            call(rdram, ctx, sym::yield_sp_task);
            os::recv_mesg(rdram, ctx, s + kSpDoneQueue);
            restart = call(rdram, ctx, sym::sp_task_yielded, gfx + kTaskOsTask) != 0;
        }
        g.w32(s + kRunningSp, t);
        load_and_start(rdram, ctx, t);
        os::recv_mesg(rdram, ctx, s + kSpDoneQueue);
        const uint32_t waiting = g.u32(s + kWaitingGfx);
        g.w32(s + kRunningSp, 0);
        if (waiting != 0) os::send_mesg(rdram, ctx, s + kGfxWaitQueue, 0, os::kBlock);
        if (gfx != 0) {
            if (restart) {
                load_and_start(rdram, ctx, gfx);
            } else {
                // The graphics task finished during the yield: give back its completion.
                os::send_mesg(rdram, ctx, s + kSpDoneQueue, 0, os::kBlock);
            }
        }
        os::send_mesg(rdram, ctx, g.u32(t + kTaskDoneQueue), g.u32(t + kTaskDoneMessage), os::kBlock);
    }
}

void sched_gfx_task_thread(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t s = g.a0();
    for (;;) {
        const uint32_t t = os::recv_mesg(rdram, ctx, s + kGfxTaskQueue);
        const uint32_t fb = g.u32(t + kTaskFramebuffer);
        while (fb == current_fb(rdram, ctx) || fb == next_fb(rdram, ctx)) {
            wait_one_retrace(rdram, ctx, s, s + kGfxWaitQueue);
        }
        if (g.u32(s + kRunningSp) != 0) {
            g.w32(s + kWaitingGfx, t);
            os::recv_mesg(rdram, ctx, s + kGfxWaitQueue);
            g.w32(s + kWaitingGfx, 0);
        }
        g.w32(s + kRunningGfx, t);
        load_and_start(rdram, ctx, t);
        os::recv_mesg(rdram, ctx, s + kSpDoneQueue);
        g.w32(s + kRunningGfx, 0);
        os::recv_mesg(rdram, ctx, s + kDpDoneQueue);
        if (g.u32(s + kBlanked) != 0) {
            call(rdram, ctx, sym::vi_black, 0);
            g.w32(s + kBlanked, 0);
        }
        if (g.u32(t + kTaskFlags) & kFrameTaskFlag) {
            os::send_mesg(rdram, ctx, s + kSwapQueue, t, os::kBlock);
            g.w32(s + kPendingSwaps, g.u32(s + kPendingSwaps) - 1);
        }
        os::send_mesg(rdram, ctx, g.u32(t + kTaskDoneQueue), g.u32(t + kTaskDoneMessage), os::kBlock);
    }
}

void sched_swap_thread(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t s = g.a0();
    for (;;) {
        const uint32_t t = os::recv_mesg(rdram, ctx, s + kSwapQueue);
        if (g.u32(s + kFirstSwap) != 0) {
            g.w32(s + kFirstSwap, 0);
        } else {
            while (current_fb(rdram, ctx) != next_fb(rdram, ctx)) {
                wait_one_retrace(rdram, ctx, s, s + kSwapWaitQueue);
            }
        }
        call(rdram, ctx, sym::vi_swap_buffer, g.u32(t + kTaskFramebuffer));
    }
}

void sched_submit_gfx_task(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t s = g.a0(), queue = g.a1(), t = g.a2();
    if (g.u32(t + kTaskFlags) & kFrameTaskFlag) {
        uint32_t index = g.u32(s + kFbIndex);
        if (g.u16(kDoubleBuffering) != 0 && index != 2) {
            index ^= 1;
        } else {
            index = index + 1 == 3 ? 0 : index + 1;
        }
        g.w32(s + kFbIndex, index);
        MaskedSection masked(rdram, ctx);
        g.w32(s + kPendingSwaps, g.u32(s + kPendingSwaps) + 1);
    }
    os::send_mesg(rdram, ctx, queue, t, os::kBlock);
}

void sched_pending_swaps_add_two(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(g.a0() + kPendingSwaps, g.u32(g.a0() + kPendingSwaps) + 2);
}

// An empty routine with variable arguments; nothing calls it.
void func_80000F88_1B88(uint8_t*, MipsContext*) {}

// Decodes the faulted thread's Cause, Status and FPU control words against the
// boot segment's flag tables. The game prints nothing from it.
void fault_report(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t t = g.a0();
    call(rdram, ctx, sym::fault_decode_flags, g.u32(t + 0x120), sym::fault_cause_flags);
    call(rdram, ctx, sym::fault_decode_flags, g.u32(t + 0x118), sym::fault_status_flags);
    call(rdram, ctx, sym::fault_decode_flags, g.u32(t + 0x12C), sym::fault_fpu_flags);
}

// Walks a table of 12-byte {mask, value, text} entries up to the first zero
// mask, matching (register & mask) == value; the matches are not printed.
void fault_decode_flags(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t value = g.a0();
    uint32_t matches = 0;
    for (uint32_t e = g.a1(); g.u32(e) != 0; e += 12) {
        if ((value & g.u32(e)) == g.u32(e + 4)) matches++;
    }
    (void)matches;
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(scheduler_init, 0x294),
    QV_FN(sched_get_sp_task_queue, 0x8),
    QV_FN(sched_get_gfx_task_queue, 0x8),
    QV_FN(sched_get_framebuffer_index, 0x8),
    QV_FN(sched_stop_task_threads, 0x68),
    QV_FN(scheduler_thread, 0x1C0),
    QV_FN(sched_add_client, 0x50),
    QV_FN(sched_remove_client, 0x88),
    QV_FN(sched_broadcast, 0x50),
    QV_FN(sched_sp_task_thread, 0x194),
    QV_FN(sched_gfx_task_thread, 0x1D8),
    QV_FN(sched_swap_thread, 0x100),
    QV_FN(sched_get_pending_swaps, 0x8),
    QV_FN(sched_submit_gfx_task, 0xA8),
    QV_FN(sched_pending_swaps_add_two, 0x10),
    QV_FN(func_80000F88_1B88, 0x14),
    QV_FN(fault_report, 0x74),
    QV_FN(fault_decode_flags, 0x50))
// clang-format on

}  // namespace game::boot
