// Frame display-list buffers and graphics task records.
#include <gtest/gtest.h>

#include "boot/engine/engine.h"
#include "boot/engine/frame.h"
#include "boot/engine/scheduler.h"
#include "engine_fixture.h"

namespace {

using namespace game::boot;
using engine_test::EngineTest;

class FrameTest : public EngineTest {};

TEST_F(FrameTest, TaskRecordsInBothScreenModes) {
    for (uint16_t expanded : {0, 1}) {
        put16(sym::memory_is_expanded_flag, expanded);
        run_at(sym::gfx_tasks_init);
        for (uint32_t i = 0; i < 3; i++) {
            const uint32_t t = sym::gfx_task_records + 88 * i;
            EXPECT_EQ(get16(sym::gfx_task_done_words + 2 * i), 2u);
            EXPECT_EQ(get32(t + sched::kTaskFlags), 0x40u);
            EXPECT_EQ(get32(t + sched::kTaskFramebuffer),
                      expanded ? 0x80400000 + 0x100000 * i : 0x8038F800 + 0x25800 * i);
            EXPECT_EQ(get32(t + sched::kTaskDoneQueue), sym::main_client_queue);
            EXPECT_EQ(get32(t + sched::kTaskDoneMessage), sym::gfx_task_done_words + 2 * i);
            const uint32_t os = t + sched::kTaskOsTask;
            // clang-format off
            const uint32_t want[16] = {1, 0, sym::gfx_boot_microcode, 0,
                                       sym::gfx_microcode_text, 0x1000, sym::gfx_microcode_data, 0x800,
                                       sym::gfx_matrix_stack, 0x400, sym::gfx_output_fifo, 0,
                                       0, 0, sym::gfx_yield_buffer, 0xC00};
            // clang-format on
            for (uint32_t w = 0; w < 16; w++) EXPECT_EQ(get32(os + 4 * w), want[w]) << i << " word " << w;
        }
    }
    // The last framebuffer of the 320 x 240 set ends at the top of the 4 MB.
    EXPECT_EQ(0x8038F800u + 0x25800u * 3, 0x80400000u);
}

TEST_F(FrameTest, BeginOpensTheParityBuffer) {
    for (uint16_t parity : {0, 1}) {
        const uint32_t start = sym::frame_gfx_buffer + frame::kBufferStride * parity;
        put16(sym::frame_parity, parity);
        put32(start + frame::kMatrixPoolPtr, 0x80250000);
        put16(frame::kMatrixCount, 100);
        run_at(sym::gfx_begin_frame);
        EXPECT_EQ(get32(sym::gfx_dl_cursor), start);
        EXPECT_EQ(get32(frame::kViewportCursor), start + 0x10000);
        EXPECT_EQ(get32(frame::kViewportLimit), start + 0x10040);
        EXPECT_EQ(get32(frame::kMatrixCursor), 0x80250000u);
        EXPECT_EQ(get32(frame::kMatrixLimit), 0x80250000u + 6400);
    }
}

TEST_F(FrameTest, EndClosesTheListAndSubmitsTheTaskOfTheFramebufferIndex) {
    auto& submit = fake(sym::sched_submit_gfx_task);
    fake(sym::sched_get_framebuffer_index).returns(2);
    put32(sym::gfx_task_queue_address, sym::rcp_scheduler + sched::kGfxTaskQueue);
    for (uint16_t parity : {0, 1}) {
        const uint32_t start = sym::frame_gfx_buffer + frame::kBufferStride * parity;
        put16(sym::frame_parity, parity);
        run_at(sym::gfx_tasks_init);
        run_at(sym::gfx_begin_frame);
        // Two commands appended by the frame's drawing.
        put32(start, 0xDE000000);
        put32(start + 8, 0xE7000000);
        put32(sym::gfx_dl_cursor, start + 16);
        run_at(sym::gfx_end_and_submit_frame);
        EXPECT_EQ(get32(start + 16), 0xE9000000u);
        EXPECT_EQ(get32(start + 20), 0u);
        EXPECT_EQ(get32(start + 24), 0xDF000000u);
        EXPECT_EQ(get32(start + 28), 0u);
        EXPECT_EQ(get32(sym::gfx_dl_cursor), start + 32);
        const uint32_t t = sym::gfx_task_records + 88 * 2;
        const uint32_t os = t + sched::kTaskOsTask;
        EXPECT_EQ(get32(os + 0x30), start);
        EXPECT_EQ(get32(os + 0x34), 32u);
        EXPECT_EQ(get32(os + 0x0C), 0xD0u);
        EXPECT_EQ(get32(os + 0x2C), sym::gfx_output_fifo + 0x4000);
        const auto& c = submit.calls().back();
        EXPECT_EQ(c.a[0], sym::rcp_scheduler);
        EXPECT_EQ(c.a[1], sym::rcp_scheduler + sched::kGfxTaskQueue);
        EXPECT_EQ(c.a[2], t);
    }
}

// Three frames through the real scheduler submission, in each screen mode: the
// whole record handed over, its framebuffer, and the list's closing commands.
TEST_F(FrameTest, SubmittedTaskRecordsAreExactInBothScreenModes) {
    for (uint16_t expanded : {0, 1}) {
        SCOPED_TRACE(expanded ? "640 x 480" : "320 x 240");
        sent_.clear();
        put16(sym::memory_is_expanded_flag, expanded);
        put16(sched::kDoubleBuffering, 0);
        put32(sym::rcp_scheduler + sched::kFbIndex, 0);
        put32(sym::rcp_scheduler + sched::kPendingSwaps, 0);
        put32(sym::gfx_task_queue_address, sym::rcp_scheduler + sched::kGfxTaskQueue);
        run_at(sym::gfx_tasks_init);
        for (uint32_t frame = 0; frame < 3; frame++) {
            const uint32_t parity = frame & 1;
            const uint32_t start = sym::frame_gfx_buffer + frame::kBufferStride * parity;
            put16(sym::frame_parity, parity);
            run_at(sym::gfx_begin_frame);
            // One command of the frame's drawing.
            put32(start, 0xDE000000);
            put32(start + 4, 0x80123450);
            put32(sym::gfx_dl_cursor, start + 8);
            run_at(sym::gfx_end_and_submit_frame);

            EXPECT_EQ(get_bytes(start, 24), (std::vector<uint8_t>{0xDE, 0, 0, 0, 0x80, 0x12, 0x34, 0x50,  //
                                                                  0xE9, 0, 0, 0, 0,    0,    0,    0,     // full sync
                                                                  0xDF, 0, 0, 0, 0,    0,    0,    0}));  // end
            const uint32_t t = sym::gfx_task_records + 88 * frame;
            const uint32_t fb = expanded ? 0x80400000 + 0x100000 * frame : 0x8038F800 + 0x25800 * frame;
            const uint32_t head[4] = {0, 0, 0x40, fb};
            for (uint32_t w = 0; w < 4; w++) EXPECT_EQ(get32(t + 4 * w), head[w]) << "frame " << frame << " word " << w;
            // The output FIFO is 16 KB, ending where the yield buffer begins.
            // clang-format off
            const uint32_t os[16] = {1, 0, sym::gfx_boot_microcode, 0xD0,
                                     sym::gfx_microcode_text, 0x1000, sym::gfx_microcode_data, 0x800,
                                     sym::gfx_matrix_stack, 0x400, sym::gfx_output_fifo, sym::gfx_output_fifo + 0x4000,
                                     start, 24, sym::gfx_yield_buffer, 0xC00};
            // clang-format on
            for (uint32_t w = 0; w < 16; w++) {
                EXPECT_EQ(get32(t + sched::kTaskOsTask + 4 * w), os[w]) << "frame " << frame << " OSTask word " << w;
            }
            EXPECT_EQ(get32(t + sched::kTaskDoneQueue), sym::main_client_queue);
            EXPECT_EQ(get32(t + sched::kTaskDoneMessage), sym::gfx_task_done_words + 2 * frame);
            ASSERT_EQ(sent_.size(), frame + 1);
            EXPECT_EQ(sent_.back(), std::make_pair(sym::rcp_scheduler + sched::kGfxTaskQueue, t));
        }
        EXPECT_EQ(get32(sym::rcp_scheduler + sched::kFbIndex), 0u);
        EXPECT_EQ(get32(sym::rcp_scheduler + sched::kPendingSwaps), 3u);
    }
}

TEST_F(FrameTest, EmptyFrameSubmitsASixteenByteList) {
    fake(sym::sched_submit_gfx_task);
    fake(sym::sched_get_framebuffer_index).returns(0);
    put16(sym::frame_parity, 0);
    run_at(sym::gfx_tasks_init);
    run_at(sym::gfx_begin_frame);
    run_at(sym::gfx_end_and_submit_frame);
    EXPECT_EQ(get32(sym::gfx_task_records + sched::kTaskOsTask + 0x34), 16u);
    // A mode switch re-initialises the records: the per-submission words return to 0.
    run_at(sym::gfx_tasks_init);
    EXPECT_EQ(get32(sym::gfx_task_records + sched::kTaskOsTask + 0x0C), 0u);
    EXPECT_EQ(get32(sym::gfx_task_records + sched::kTaskOsTask + 0x2C), 0u);
}

}  // namespace
