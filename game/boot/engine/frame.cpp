// Frame display-list buffers and graphics task submission.
#include "boot/engine/frame.h"
#include "boot/engine/engine.h"
#include "boot/engine/scheduler.h"
#include "boot/os/os_calls.h"
#include "game/kit.h"

namespace game::boot {

namespace frame_detail {
using namespace frame;

uint32_t open_buffer(const Guest& g) {
    return kBuffers + kBufferStride * static_cast<uint32_t>(static_cast<int32_t>(g.s16(kFrameParity)));
}
}  // namespace frame_detail

using namespace frame_detail;

void gfx_tasks_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const bool expanded = call(rdram, ctx, engine::kMemoryIsExpandedFn) != 0;
    for (uint32_t i = 0; i < 3; i++) {
        const uint32_t done = kDoneWords + 2 * i;
        const uint32_t t = kTaskRecords + kTaskStride * i;
        g.w16(done, 2);
        g.w32(t + sched::kTaskNext, 0);
        g.w32(t + sched::kTaskState, 0);
        g.w32(t + sched::kTaskFlags, sched::kFrameTaskFlag);
        g.w32(t + sched::kTaskFramebuffer, expanded ? 0x80400000 + 0x100000 * i : 0x8038F800 + 0x25800 * i);
        g.w32(t + sched::kTaskDoneQueue, engine::kMainClientQueue);
        g.w32(t + sched::kTaskDoneMessage, done);
        const uint32_t os_task = t + sched::kTaskOsTask;
        static constexpr uint32_t kOsTask[16] = {1,          0,     0x800350D0, 0,     0x800351A0, 0x1000,
                                                 0x8004D4F0, 0x800, 0x80063EB0, 0x400, 0x800642B0, 0,
                                                 0,          0,     0x800682B0, 0xC00};
        for (uint32_t w = 0; w < 16; w++) g.w32(os_task + 4 * w, kOsTask[w]);
    }
}

void gfx_begin_frame(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t start = open_buffer(g);
    g.w32(kDlCursor, start);
    g.w32(kViewportCursor, start + kViewportSlots);
    g.w32(kViewportLimit, start + kViewportEnd);
    const uint32_t pool = g.u32(start + kMatrixPoolPtr);
    g.w32(kMatrixCursor, pool);
    g.w32(kMatrixLimit, pool + 64u * g.u16(kMatrixCount));
}

void gfx_end_and_submit_frame(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t start = open_buffer(g);
    uint32_t cursor = g.u32(kDlCursor);
    g.w32(cursor + 0, 0xE9000000);  // full sync
    g.w32(cursor + 4, 0);
    g.w32(cursor + 8, 0xDF000000);  // end of list
    g.w32(cursor + 12, 0);
    cursor += 16;
    g.w32(kDlCursor, cursor);
    call(rdram, ctx, os::kWritebackCache);

    const uint32_t i = call(rdram, ctx, engine::kSchedGetFramebufferIndex, engine::kScheduler);
    const uint32_t t = kTaskRecords + kTaskStride * i;
    const uint32_t os_task = t + sched::kTaskOsTask;
    g.w32(os_task + 0x30, start);
    g.w32(os_task + 0x34, (cursor - start) & ~7u);
    g.w32(os_task + 0x0C, 0xD0);
    g.w32(os_task + 0x28, 0x800642B0);
    g.w32(os_task + 0x2C, 0x800682B0);
    g.w32(t + sched::kTaskFlags, sched::kFrameTaskFlag);
    call(rdram, ctx, engine::kSchedSubmitGfxTask, engine::kScheduler, g.u32(engine::kGfxTaskQueuePtr), t);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(gfx_begin_frame, 0x80),
    QV_FN(gfx_tasks_init, 0x19C),
    QV_FN(gfx_end_and_submit_frame, 0x114))
// clang-format on

}  // namespace game::boot
