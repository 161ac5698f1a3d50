// The RSP data memory and reciprocal tables, and the runtime's task runner.
#include "hostos/rsp.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "dirura/memory.h"
#include "env.h"
#include "hostos/callbacks.h"

namespace hostos {

namespace rsp {

std::array<uint8_t, 0x1000> dmem{};
std::array<uint16_t, 1024> reciprocals{};

namespace rsp_tables {
// Largest k with k * k * d < 2^44.
uint64_t largest_root_below(uint64_t d) {
    const uint64_t limit = uint64_t{1} << 44;
    uint64_t k = 1;
    while ((k << 1) * (k << 1) * d < limit) k <<= 1;
    for (uint64_t step = k >> 1; step; step >>= 1) {
        if ((k + step) * (k + step) * d < limit) k += step;
    }
    return k;
}
}  // namespace rsp_tables

void init_tables() {
    reciprocals[0] = 0xFFFF;
    for (uint32_t i = 1; i < 512; i++) {
        reciprocals[i] = static_cast<uint16_t>((((uint64_t{1} << 34) / (i + 512)) + 1) >> 8);
    }
    for (uint32_t i = 0; i < 512; i++) {
        const uint64_t d = (i + 512) >> (i & 1);
        uint64_t a = rsp_tables::largest_root_below(d) - 1;
        if (a < 0x20000) a = 0x20000;
        reciprocals[512 + i] = static_cast<uint16_t>(a >> 1);
    }
}

namespace rsp_tables {
OncePerType missing_reports;
}  // namespace rsp_tables

bool run_task(uint8_t* rdram, const OSTask* task) {
    auto provider = rsp_callbacks().get_rsp_microcode;
    RspUcodeFunc* ucode = provider ? provider(task) : nullptr;
    if (!ucode) {
        if (rsp_tables::missing_reports.first(task->type) && env::verbose()) {
            std::fprintf(stderr, "No registered RSP ucode for %u (returned `nullptr`)\n", task->type);
        }
        return false;
    }
    std::memcpy(dmem.data() + 0xFC0, task, sizeof(OSTask));
    const uint32_t data = task->ucode_data & ~7u;
    std::memcpy(dmem.data(), rdram + dirura::guest_offset(data), 0xF80);
    const int reason = ucode(rdram, task->ucode);
    if (reason != kRspExitNormal) {
        std::fprintf(stderr, "RSP ucode %u exited unexpectedly. exit_reason: %i\n", task->type, reason);
        return false;
    }
    return true;
}

}  // namespace rsp

namespace rsp {
std::mutex runtime_mutex;
RspRuntime runtime{&init_tables, &run_task};
}  // namespace rsp

void set_rsp_runtime(const RspRuntime& r) {
    std::lock_guard lock(rsp::runtime_mutex);
    rsp::runtime = r;
}
RspRuntime get_rsp_runtime() {
    std::lock_guard lock(rsp::runtime_mutex);
    return rsp::runtime;
}

void rsp_init() {
    if (auto init = get_rsp_runtime().init) init();
}

bool rsp_run_task(uint8_t* rdram, const OSTask* task) {
    auto run = get_rsp_runtime().run_task;
    return run && run(rdram, task);
}

}  // namespace hostos
