// The port's answers to the runtime: the RSP microcode per task type, the
// frame-pacing yield and the host names of game threads.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dirura/host_services.h"
#include "hostos/events.h"
#include "hostos/messages.h"
#include "hostos/platform/platform.h"
#include "hostos/threads.h"
#include "qv/host_io.h"

namespace qv {

hostos::RspUcodeFunc* get_rsp_microcode(const hostos::OSTask* task) {
    // No microcode is compiled into the program yet.
    std::fprintf(stderr, "RSP ucode not registered: type=%u (0x%08x)\n", task->type, task->type);
    return nullptr;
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
