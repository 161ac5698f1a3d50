// The port's answers to the runtime: the RSP microcode per task type, the
// frame-pacing yield and the host names of game threads.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dirura/diag.h"
#include "dirura/host_services.h"
#include "dirura/log.h"
#include "dirura/rsp/asp.h"
#include "hostos/events.h"
#include "hostos/messages.h"
#include "hostos/platform/platform.h"
#include "hostos/threads.h"
#include "qv/host_io.h"
#include "qv/runtime_callbacks.h"

namespace qv {

namespace runtime_hooks_detail {

// The audio microcode's times under QV_DIAG (SP Task Thread only).
struct AudioTaskTimes {
    int count = 0;
    double total_ms = 0, max_ms = 0;
    bool log_tried = false;  // qv_rsp.log is created once per run, on the first summary
    FILE* log = nullptr;
};
AudioTaskTimes g_audio_task_times;

constexpr int kTasksPerSummary = 60;

}  // namespace runtime_hooks_detail

int run_audio_task_timed(uint8_t* rdram, uint32_t ucode_addr) {
    using namespace runtime_hooks_detail;
    if (!is_diag_enabled()) return dirura::rsp::qv_aspMain(rdram, ucode_addr);
    const auto start = std::chrono::steady_clock::now();
    const int result = dirura::rsp::qv_aspMain(rdram, ucode_addr);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    AudioTaskTimes& t = g_audio_task_times;
    t.count++;
    t.total_ms += ms;
    t.max_ms = std::max(t.max_ms, ms);
    if (t.count == kTasksPerSummary) {
        if (!t.log_tried) {
            t.log_tried = true;
            t.log = std::fopen("qv_rsp.log", "w");
        }
        if (t.log) {
            std::fprintf(t.log, "audio tasks=%d avg=%.1fms max=%.1fms (limite 16.7ms)\n", t.count, t.total_ms / t.count,
                         t.max_ms);
            std::fflush(t.log);
        }
        t.count = 0;
        t.total_ms = 0;
        t.max_ms = 0;
    }
    return result;
}

void reset_audio_task_timing_for_tests() {
    using namespace runtime_hooks_detail;
    if (g_audio_task_times.log) std::fclose(g_audio_task_times.log);
    g_audio_task_times = {};
}

hostos::RspUcodeFunc* get_rsp_microcode(const hostos::OSTask* task) {
    if (task->type != hostos::kTaskTypeAudio) {
        log_printf("RSP ucode not registered: type=%u (0x%08x)\n", task->type, task->type);
        return nullptr;
    }
    if (hostos::platform::get_env("QV_VERBOSE")) {
        static const auto first = std::chrono::steady_clock::now();
        const double t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - first).count();
        std::fprintf(stderr,
                     "[AUD] t=%.0fms type=%u flags=%X boot=%08X/%X ucode=%08X/%X udata=%08X/%X stack=%08X/%X "
                     "out=%08X/%X data=%08X/%X yield=%08X/%X\n",
                     t, task->type, task->flags, task->ucode_boot, task->ucode_boot_size, task->ucode, task->ucode_size,
                     task->ucode_data, task->ucode_data_size, task->dram_stack, task->dram_stack_size,
                     task->output_buff, task->output_buff_size, task->data_ptr, task->data_size, task->yield_data_ptr,
                     task->yield_data_size);
    }
    return &run_audio_task_timed;
}

// The main loop's frame-pacing yield: waits up to QV_YIELD_MS (default 1,
// 0 to 100) for an external message with the run lock released, then lets a
// ready thread of equal or higher priority run.
void port_frame_yield(uint8_t*, MipsContext*) {
    static const int wait_ms = [] {
        const char* v = hostos::platform::get_env("QV_YIELD_MS");
        if (!v) return 1;
        const long ms = std::strtol(v, nullptr, 10);
        return static_cast<int>(ms < 0 ? 0 : (ms > 100 ? 100 : ms));
    }();
    hostos::wait_for_external_message(wait_ms);
    hostos::yield_to_ready_thread();
}

void install_frame_yield() { dirura::host_services().frame_yield = port_frame_yield; }

std::string get_game_thread_name(const uint8_t* thread_record) {
    int32_t id;
    std::memcpy(&id, thread_record + 20, 4);  // guest thread id
    switch (id) {
        case 0: return "[Game] KERNEL";
        case 1: return "[Game] INIT";
        case 2: return "[Game] MANAGER";
        default: return "[Game] " + std::to_string(id);
    }
}

}  // namespace qv
