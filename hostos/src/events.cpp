// Hardware events, RSP task routing, and the Gfx and SP Task Threads.
#include "hostos/events.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>

#include <concurrentqueue/blockingconcurrentqueue.h>

#include "dirura/memory.h"
#include "env.h"
#include "event_traces.h"
#include "events_internal.h"
#include "hostos/messages.h"
#include "hostos/runtime.h"
#include "hostos/threads.h"
#include "hostos/vi.h"
#include "threads_internal.h"

namespace hostos {

namespace events_state {

std::mutex events_mutex;
EventPair sp_event, si_event, ai_event, vi_event, dp_event;

moodycamel::BlockingConcurrentQueue<GfxAction> gfx_queue(192);
moodycamel::BlockingConcurrentQueue<uint8_t*> sp_task_queue(192);

std::mutex task_target_mutex;
std::unordered_map<uint32_t, uint32_t> task_targets;

std::mutex config_mutex;
renderer::GraphicsConfig current_config;

std::array<uint32_t, 14> renderer_vi_block{};

std::atomic<uint32_t> setup_result{0};
std::atomic<uint32_t> chosen_api{0};

std::atomic<double> last_send_dl_ms{0};
std::atomic<double> last_update_screen_ms{0};
std::atomic<uint32_t> display_refresh_rate{0};
std::atomic<float> resolution_scale{1.0f};

std::thread gfx_thread;
std::thread sp_task_thread;
OncePerType failed_task_reports;

EventPair* pair_for(uint32_t event) {
    switch (event) {
        case OS_EVENT_SP: return &sp_event;
        case OS_EVENT_SI: return &si_event;
        case OS_EVENT_AI: return &ai_event;
        case OS_EVENT_VI: return &vi_event;
        case OS_EVENT_DP: return &dp_event;
        default: return nullptr;
    }
}

bool sp_shared() {
    static const bool shared = env::is_set("QV_SP_SHARED");
    return shared;
}

double ms_between(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace events_state

namespace es = events_state;

// --- Events ---

void osSetEventMesg(uint8_t* rdram, uint32_t event, uint32_t mq, uint32_t msg) {
    traces::event_line("set-enter", event, mq, msg);
    if (env::verbose()) {
        std::fprintf(stderr, "[EV] osSetEventMesg event=%d mq=%p msg=%p\n", static_cast<int>(event),
                     reinterpret_cast<void*>(uintptr_t{mq}), reinterpret_cast<void*>(uintptr_t{msg}));
    }
    {
        std::lock_guard lock(es::events_mutex);
        traces::event_line("set-acquired", event, mq, msg);
        if (EventPair* p = es::pair_for(event)) *p = {mq, msg};
    }
    traces::event_line("set-exit", event, mq, msg);
    if (event < 24 && rdram) {
        dirura::mem_w32(rdram, kGuestEventTable + 8 * event, mq);
        dirura::mem_w32(rdram, kGuestEventTable + 8 * event + 4, msg);
    }
}

EventPair get_event(uint32_t event) {
    std::lock_guard lock(es::events_mutex);
    const EventPair* p = es::pair_for(event);
    return p ? *p : EventPair{};
}

void send_si_event() {
    const EventPair si = get_event(OS_EVENT_SI);
    send_event_message(si.mq, si.msg, false, EventKind::si);
}

void fire_sp_complete(uint32_t target) {
    std::lock_guard lock(es::events_mutex);
    if (es::sp_shared()) target = 0;
    if (env::verbose()) {
        std::fprintf(stderr, "[SPC] fire mq=%p msg=%p target=%p\n", reinterpret_cast<void*>(uintptr_t{es::sp_event.mq}),
                     reinterpret_cast<void*>(uintptr_t{es::sp_event.msg}), reinterpret_cast<void*>(uintptr_t{target}));
    }
    send_targeted_message(es::sp_event.mq, es::sp_event.msg, false, target);
}

// Deliveries of the VI Thread share the events mutex with the registrations.
namespace events_state {
void with_events_locked(const std::function<void(const EventPair& vi, const EventPair& ai)>& fn) {
    std::lock_guard lock(events_mutex);
    fn(vi_event, ai_event);
}
}  // namespace events_state

// --- RSP tasks ---

void submit_rsp_task(uint8_t* rdram, uint32_t task_address) {
    auto* task = reinterpret_cast<OSTask*>(rdram + dirura::guest_offset(task_address));
    if (env::verbose()) {
        std::fprintf(stderr,
                     "[SPT] submit_rsp_task task=%p type=%d ucode=0x%08llX data=0x%08llX datasize=0x%llX "
                     "out=0x%08llX outsize=0x%llX\n",
                     static_cast<void*>(task), static_cast<int>(task->type),
                     static_cast<unsigned long long>(task->ucode), static_cast<unsigned long long>(task->data_ptr),
                     static_cast<unsigned long long>(task->data_size),
                     static_cast<unsigned long long>(task->output_buff),
                     static_cast<unsigned long long>(task->output_buff_size));
    }
    const uint32_t target = get_current_thread();
    if (task->type == kTaskTypeGraphics) {
        fire_sp_complete(target);
        SpTaskAction action{};
        std::memcpy(&action.task, task, sizeof(OSTask));
        action.target = target;
        es::gfx_queue.enqueue(GfxAction{action});
        return;
    }
    {
        std::lock_guard lock(es::task_target_mutex);
        es::task_targets[static_cast<uint32_t>(dirura::guest_offset(task_address))] = target;
    }
    es::sp_task_queue.enqueue(reinterpret_cast<uint8_t*>(task));
}

// --- Graphics configuration and actions ---

renderer::GraphicsConfig get_graphics_config() {
    std::lock_guard lock(es::config_mutex);
    return es::current_config;
}

void set_graphics_config(const renderer::GraphicsConfig& config) {
    {
        std::lock_guard lock(es::config_mutex);
        es::current_config = config;
    }
    queue_gfx_action(UpdateConfigAction{});
}

void queue_gfx_action(GfxAction action) { es::gfx_queue.enqueue(std::move(action)); }

std::array<uint32_t, 14>& vi_registers() { return es::renderer_vi_block; }

// --- The Gfx Thread ---

namespace events_state {

void handle_gfx_action(renderer::RendererContext& context, renderer::GraphicsConfig& old_config, GfxAction& action) {
    if (auto* sp = std::get_if<SpTaskAction>(&action)) {
        traces::dl_line("cb-submitted", sp->task);
        const auto t0 = std::chrono::steady_clock::now();
        context.send_dl(&sp->task);
        last_send_dl_ms.store(ms_between(t0, std::chrono::steady_clock::now()));
        {
            std::lock_guard lock(events_mutex);
            const uint32_t target = sp_shared() ? 0 : sp->target;
            if (env::verbose()) {
                std::fprintf(stderr, "[DP] dp_complete -> mq=%p msg=%p target=%p\n",
                             reinterpret_cast<void*>(uintptr_t{dp_event.mq}),
                             reinterpret_cast<void*>(uintptr_t{dp_event.msg}),
                             reinterpret_cast<void*>(uintptr_t{target}));
            }
            send_targeted_message(dp_event.mq, dp_event.msg, false, target);
        }
        traces::dl_line("cb-parsed", sp->task);
        traces::dl_line("cb-completed", sp->task);
    } else if (auto* su = std::get_if<ScreenUpdateAction>(&action)) {
        renderer_vi_block = su->vi_regs;
        const auto t0 = std::chrono::steady_clock::now();
        context.update_screen();
        last_update_screen_ms.store(ms_between(t0, std::chrono::steady_clock::now()));
        display_refresh_rate.store(context.get_display_refresh_rate());
        resolution_scale.store(context.get_resolution_scale());
    } else if (std::holds_alternative<UpdateConfigAction>(action)) {
        const renderer::GraphicsConfig current = get_graphics_config();
        if (context.update_config(old_config, current)) old_config = current;
    } else if (auto* dw = std::get_if<DummyWorkloadAction>(&action)) {
        context.send_dummy_workload(*dw);
    }
}

void gfx_thread_main(uint8_t* rdram, moodycamel::LightweightSemaphore* started, WindowHandle window) {
    set_thread_name("Gfx Thread");
    set_native_thread_priority(1);
    renderer::GraphicsConfig old_config = get_graphics_config();
    auto factory = renderer_callbacks().create_render_context;
    if (!factory) {
        report_error("[Error] The mandatory render callback `create_render_context` was not registered");
        exit_with_status(1, "create_render_context", "hostos/src/renderer_context", 17);
    }
    std::unique_ptr<renderer::RendererContext> context = factory(rdram, window, old_config.developer_mode != 0);
    chosen_api.store(static_cast<uint32_t>(context->get_chosen_api()));
    if (!context->valid()) {
        setup_result.store(static_cast<uint32_t>(context->get_setup_result()));
        started->signal();
        context.reset();
        return;
    }
    if (auto ready = events_callbacks().gfx_init_callback) ready();
    rsp_init();
    started->signal();

    while (!is_exiting()) {
        GfxAction action;
        if (!gfx_queue.wait_dequeue_timed(action, std::chrono::milliseconds(1))) continue;
        handle_gfx_action(*context, old_config, action);
    }
    wait_graphics_shutdown();
    context->shutdown();
    context.reset();
}

// --- The SP Task Thread ---

void sp_task_thread_main(uint8_t* rdram, moodycamel::LightweightSemaphore* started) {
    set_thread_name("SP Task Thread");
    set_native_thread_priority(1);
    started->signal();
    for (;;) {
        uint8_t* task_ptr = nullptr;
        sp_task_queue.wait_dequeue(task_ptr);
        if (!task_ptr) break;
        auto* task = reinterpret_cast<OSTask*>(task_ptr);
        uint32_t target = 0;
        {
            std::lock_guard lock(task_target_mutex);
            auto it = task_targets.find(static_cast<uint32_t>(task_ptr - rdram));
            if (it != task_targets.end()) {
                target = it->second;
                task_targets.erase(it);
            }
        }
        if (env::verbose()) {
            std::fprintf(stderr, "[SPTHR] deq task=%p type=%u target=%p\n", static_cast<void*>(task), task->type,
                         reinterpret_cast<void*>(uintptr_t{target}));
        }
        const bool ok = rsp_run_task(rdram, task);
        if (!ok && failed_task_reports.first(task->type) && env::verbose()) {
            std::fprintf(stderr, "[RSP] sin ucode para task type %u -> no-op (dummy)\n", task->type);
        }
        if (env::verbose()) std::fprintf(stderr, "[SPTHR] done task=%p\n", static_cast<void*>(task));
        fire_sp_complete(target);
    }
}

std::string api_name(uint32_t api) {
    if (auto name = renderer_callbacks().get_graphics_api_name) return name(api);
    switch (api) {
        case 0: return "Auto";
        case 1: return "D3D12";
        case 2: return "Vulkan";
        case 3: return "Metal";
        default: return "[Unknown graphics API]";
    }
}

}  // namespace events_state

// --- Start and stop ---

void start_event_threads(uint8_t* rdram, WindowHandle window) {
    set_runtime_rdram(rdram);
    moodycamel::LightweightSemaphore gfx_started(0, 10000);
    moodycamel::LightweightSemaphore sp_started(0, 10000);
    es::setup_result.store(0);
    es::gfx_thread = std::thread(es::gfx_thread_main, rdram, &gfx_started, window);
    es::sp_task_thread = std::thread(es::sp_task_thread_main, rdram, &sp_started);
    gfx_started.wait();
    sp_started.wait();

    const uint32_t result = es::setup_result.load();
    if (result == 0) {
        start_vi_thread(rdram);
        return;
    }
    const std::string api = es::api_name(es::chosen_api.load());
    const std::string prefix = "An error has been encountered on startup: ";
    switch (result) {
        case 1:
            report_error(prefix +
                         "Failed to load dynamic libraries. Make sure the DLLs are next to the dirura executable.");
            break;
        case 2:
            report_error(prefix + api + " is not supported on this platform. Please select a different graphics API.");
            break;
        case 3:
            report_error(prefix + "Unable to initialize " + api + "." +
                         "\nPlease make sure your GPU drivers and your OS are up to date.");
            break;
        case 4:
            report_error(prefix + "Unable to find compatible graphics device." +
                         "\nPlease make sure your GPU drivers and your OS are up to date.");
            break;
        default: break;
    }
    throw std::runtime_error("Failed to initialize the renderer");
}

void join_event_threads() {
    if (es::gfx_thread.joinable()) es::gfx_thread.join();
    join_vi_thread();
    if (es::sp_task_thread.joinable()) {
        es::sp_task_queue.enqueue(nullptr);
        es::sp_task_thread.join();
    }
}

// --- Accessors ---

uint8_t* get_runtime_rdram() { return runtime_rdram(); }
double get_last_send_dl_ms() { return es::last_send_dl_ms.load(); }
double get_last_update_screen_ms() { return es::last_update_screen_ms.load(); }
uint32_t get_display_refresh_rate() { return es::display_refresh_rate.load(); }
float get_resolution_scale() { return es::resolution_scale.load(); }

bool take_gfx_action_for_tests(GfxAction& out) { return es::gfx_queue.try_dequeue(out); }

void reset_events_for_tests() {
    {
        std::lock_guard lock(es::events_mutex);
        es::sp_event = es::si_event = es::ai_event = es::vi_event = es::dp_event = {};
    }
    GfxAction a;
    while (es::gfx_queue.try_dequeue(a)) {
    }
    uint8_t* t;
    while (es::sp_task_queue.try_dequeue(t)) {
    }
    {
        std::lock_guard lock(es::task_target_mutex);
        es::task_targets.clear();
    }
    {
        std::lock_guard lock(es::config_mutex);
        es::current_config = renderer::GraphicsConfig{};
    }
    es::renderer_vi_block = {};
    es::setup_result.store(0);
    es::chosen_api.store(0);
}

}  // namespace hostos
