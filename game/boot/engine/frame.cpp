// Frame display-list buffers and graphics task submission.
#include "boot/engine/frame.h"
#include "boot/engine/scheduler.h"
#include "boot/os/os_calls.h"
#include "game/kit.h"

namespace game::boot {

namespace frame_detail {
using namespace frame;

inline constexpr uint32_t kOutputFifoSize = 0x4000;

uint32_t open_buffer(const Guest& g) {
    return sym::frame_gfx_buffer +
           kBufferStride * static_cast<uint32_t>(static_cast<int32_t>(g.s16(sym::frame_parity)));
}
}  // namespace frame_detail

using namespace frame_detail;

void gfx_tasks_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const bool expanded = call(rdram, ctx, sym::memory_is_expanded) != 0;
    for (uint32_t i = 0; i < 3; i++) {
        const uint32_t done = sym::gfx_task_done_words + 2 * i;
        const uint32_t t = sym::gfx_task_records + kTaskStride * i;
        g.w16(done, 2);
        g.w32(t + sched::kTaskNext, 0);
        g.w32(t + sched::kTaskState, 0);
        g.w32(t + sched::kTaskFlags, sched::kFrameTaskFlag);
        g.w32(t + sched::kTaskFramebuffer, color_image_address(expanded, i));
        g.w32(t + sched::kTaskDoneQueue, sym::main_client_queue);
        g.w32(t + sched::kTaskDoneMessage, done);
        const uint32_t os_task = t + sched::kTaskOsTask;
        // clang-format off
        static constexpr uint32_t kOsTask[16] = {
            1, 0, sym::gfx_boot_microcode, 0,                              // graphics task; boot size set at submission
            sym::gfx_microcode_text, 0x1000, sym::gfx_microcode_data, 0x800,
            sym::gfx_matrix_stack, 0x400, sym::gfx_output_fifo, 0,         // FIFO end set at submission
            0, 0, sym::gfx_yield_buffer, 0xC00};                           // display list set at submission
        // clang-format on
        for (uint32_t w = 0; w < 16; w++) g.w32(os_task + 4 * w, kOsTask[w]);
    }
}

void gfx_begin_frame(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t start = open_buffer(g);
    g.w32(sym::gfx_dl_cursor, start);
    g.w32(kViewportCursor, start + kViewportSlots);
    g.w32(kViewportLimit, start + kViewportEnd);
    const uint32_t pool = g.u32(start + kMatrixPoolPtr);
    g.w32(kMatrixCursor, pool);
    g.w32(kMatrixLimit, pool + 64u * g.u16(kMatrixCount));
}

void gfx_end_and_submit_frame(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t start = open_buffer(g);
    uint32_t cursor = g.u32(sym::gfx_dl_cursor);
    g.w32(cursor + 0, 0xE9000000);  // full sync
    g.w32(cursor + 4, 0);
    g.w32(cursor + 8, 0xDF000000);  // end of list
    g.w32(cursor + 12, 0);
    cursor += 16;
    g.w32(sym::gfx_dl_cursor, cursor);
    call(rdram, ctx, sym::cache_routine);

    const uint32_t i = call(rdram, ctx, sym::sched_get_framebuffer_index, sym::rcp_scheduler);
    const uint32_t t = sym::gfx_task_records + kTaskStride * i;
    const uint32_t os_task = t + sched::kTaskOsTask;
    g.w32(os_task + 0x30, start);
    g.w32(os_task + 0x34, (cursor - start) & ~7u);
    g.w32(os_task + 0x0C, 0xD0);
    g.w32(os_task + 0x28, sym::gfx_output_fifo);
    g.w32(os_task + 0x2C, sym::gfx_output_fifo + kOutputFifoSize);
    g.w32(t + sched::kTaskFlags, sched::kFrameTaskFlag);
    call(rdram, ctx, sym::sched_submit_gfx_task, sym::rcp_scheduler, g.u32(sym::gfx_task_queue_address), t);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(gfx_begin_frame, 0x80),
    QV_FN(gfx_tasks_init, 0x19C),
    QV_FN(gfx_end_and_submit_frame, 0x114))
// clang-format on

}  // namespace game::boot
