// Guest threads and cooperative scheduling.
//
// Each guest thread has a host thread; the one holding the run lock runs guest
// code. A hand-over signals the next thread's semaphore and then parks the
// current one, so the next thread takes the run lock only once it is free.
#include "hostos/threads.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>

#include <concurrentqueue/blockingconcurrentqueue.h>

#include "dirura/diag.h"
#include "dirura/host_services.h"
#include "dirura/memory.h"
#include "dirura/thread_context.h"
#include "env.h"
#include "hostos/callbacks.h"
#include "hostos/messages.h"
#include "hostos/runtime.h"
#include "threads_internal.h"

namespace hostos {

namespace threads_state {

struct ThreadEntry {
    uint32_t next = 0;
    int32_t priority = 0;
    uint32_t queue = 0;
    uint16_t state = 0;
    int32_t id = 0;
    int32_t sp = 0;
};

struct HostThreadContext {
    std::thread host_thread;
    moodycamel::LightweightSemaphore running{0, 10000};
    moodycamel::LightweightSemaphore initialized{0, 10000};
    std::atomic<uint8_t> ended{0};
};

std::mutex run_lock;
uint32_t run_queue = 0;  // changed only by the run-lock holder

std::mutex table_mutex;
std::unordered_map<uint32_t, ThreadEntry> table;

std::mutex context_mutex;
std::unordered_map<uint32_t, HostThreadContext*> contexts;

moodycamel::BlockingConcurrentQueue<HostThreadContext*> cleanup_queue(192);
std::thread cleanup_thread;
std::atomic<int> live_contexts{0};

std::atomic<uint64_t> busy_ns{0};
std::atomic<int64_t> busy_stamp{0};

struct Local {
    uint32_t current = 0;
    HostThreadContext* context = nullptr;
    bool game_thread = false;
    bool start_thread = false;
    bool run_lock_held = false;
    double last_resume = -1.0;
};
thread_local Local local;

int64_t steady_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

HostThreadContext* context_of(uint32_t t) {
    std::lock_guard lock(context_mutex);
    auto it = contexts.find(t);
    return it == contexts.end() ? nullptr : it->second;
}

bool maps_to(uint32_t t, HostThreadContext* ctx) {
    std::lock_guard lock(context_mutex);
    auto it = contexts.find(t);
    return it != contexts.end() && it->second == ctx;
}

// Guest memory for the guest-side list heads and records.
uint8_t* rdram() { return runtime_rdram(); }

uint32_t list_head(uint32_t list) {
    if (list == kRunQueue) return run_queue;
    return dirura::mem_u32(rdram(), list);
}
void set_list_head(uint32_t list, uint32_t t) {
    if (list == kRunQueue) {
        run_queue = t;
    } else {
        dirura::mem_w32(rdram(), list, t);
    }
}

ThreadEntry* find_locked(uint32_t t) {
    auto it = table.find(t);
    return it == table.end() ? nullptr : &it->second;
}

int32_t priority_of(uint32_t t) {
    std::lock_guard lock(table_mutex);
    auto* e = find_locked(t);
    return e ? e->priority : 0;
}

void write_context_pointer(uint32_t t, HostThreadContext* ctx) {
    uint8_t* base = rdram();
    if (!base) return;
    const uint64_t off = dirura::guest_offset(t + guest_thread::kContext);
    const uint64_t value = reinterpret_cast<uintptr_t>(ctx);
    std::memcpy(base + off, &value, 8);
}

HostThreadContext* read_context_pointer(uint32_t t) {
    uint8_t* base = rdram();
    if (!base || !t) return nullptr;
    uint64_t value;
    std::memcpy(&value, base + dirura::guest_offset(t + guest_thread::kContext), 8);
    return reinterpret_cast<HostThreadContext*>(static_cast<uintptr_t>(value));
}

bool yield_strict() {
    static const bool strict = env::is_set("QV_YIELD_STRICT");
    return strict;
}

bool should_swap(uint32_t head, uint32_t current) {
    const int32_t hp = priority_of(head);
    const int32_t cp = priority_of(current);
    return yield_strict() ? hp > cp : hp >= cp;
}

uint32_t current_ra() { return get_current_ra(); }

void lock_run() {
    if (!local.run_lock_held) {
        run_lock.lock();
        local.run_lock_held = true;
    }
}
void unlock_run() {
    if (local.run_lock_held) {
        local.run_lock_held = false;
        run_lock.unlock();
    }
}

void close_busy_interval() {
    const int64_t now = steady_ns();
    const int64_t stamp = busy_stamp.exchange(now);
    if (stamp != 0 && now > stamp) busy_ns.fetch_add(static_cast<uint64_t>(now - stamp));
}
void stamp_resume() {
    busy_stamp.store(steady_ns());
    local.last_resume = get_elapsed_seconds();
}

}  // namespace threads_state

namespace ts = threads_state;

namespace detail {

bool current_thread_destroyed() {
    if (!ts::local.current || !ts::local.context) return false;
    return !ts::maps_to(ts::local.current, ts::local.context);
}

int32_t thread_id_of(uint32_t t) {
    std::lock_guard lock(ts::table_mutex);
    auto* e = ts::find_locked(t);
    return e ? e->id : -1;
}

}  // namespace detail

using detail::sched_log;
using detail::thread_id_of;

// --- Thread lists ---

void thread_queue_insert(uint32_t list, uint32_t t, bool after_equals) {
    if (list == 0) return;
    std::lock_guard lock(ts::table_mutex);
    auto* te = ts::find_locked(t);
    if (!te) return;
    const int32_t prio = te->priority;
    uint32_t prev = 0;
    uint32_t cur = ts::list_head(list);
    while (cur) {
        auto* ce = ts::find_locked(cur);
        const int32_t cp = ce ? ce->priority : 0;
        const bool pass = after_equals ? cp >= prio : cp > prio;
        if (!pass) break;
        prev = cur;
        cur = ce ? ce->next : 0;
    }
    te->next = cur;
    if (prev) {
        if (auto* pe = ts::find_locked(prev)) pe->next = t;
    } else {
        ts::set_list_head(list, t);
    }
    te->queue = list;
}

uint32_t thread_queue_pop(uint32_t list) {
    if (list == 0) return 0;
    std::lock_guard lock(ts::table_mutex);
    const uint32_t head = ts::list_head(list);
    if (!head) return 0;
    auto* he = ts::find_locked(head);
    ts::set_list_head(list, he ? he->next : 0);
    if (he) {
        he->next = 0;
        he->queue = 0;
    }
    return head;
}

bool thread_queue_remove(uint32_t list, uint32_t t) {
    if (list == 0) return false;
    std::lock_guard lock(ts::table_mutex);
    uint32_t prev = 0;
    uint32_t cur = ts::list_head(list);
    while (cur) {
        auto* ce = ts::find_locked(cur);
        const uint32_t next = ce ? ce->next : 0;
        if (cur == t) {
            if (prev) {
                if (auto* pe = ts::find_locked(prev)) pe->next = next;
            } else {
                ts::set_list_head(list, next);
            }
            if (ce) {
                ce->next = 0;
                ce->queue = 0;
            }
            return true;
        }
        prev = cur;
        cur = next;
    }
    return false;
}

uint32_t thread_queue_peek(uint32_t list) {
    if (list == 0) return 0;
    std::lock_guard lock(ts::table_mutex);
    return ts::list_head(list);
}

bool thread_queue_empty(uint32_t list) { return thread_queue_peek(list) == 0; }

uint32_t thread_queue_of(uint32_t t) {
    std::lock_guard lock(ts::table_mutex);
    auto* e = ts::find_locked(t);
    return e ? e->queue : 0;
}

void set_thread_queue_of(uint32_t t, uint32_t list) {
    std::lock_guard lock(ts::table_mutex);
    if (auto* e = ts::find_locked(t)) e->queue = list;
}

namespace threads_state {

uint16_t state_of(uint32_t t) {
    std::lock_guard lock(table_mutex);
    auto* e = find_locked(t);
    return e ? e->state : 0;
}
void set_state(uint32_t t, uint16_t state) {
    std::lock_guard lock(table_mutex);
    if (auto* e = find_locked(t)) e->state = state;
}

// --- Parking and hand-over ---

void park_current_thread(HostThreadContext* ctx) {
    if (local.game_thread) sched_log("park tid=%d ra=%08X\n", thread_id_of(local.current), current_ra());
    close_busy_interval();
    unlock_run();
    ctx->running.wait();
    lock_run();
    stamp_resume();
    if (local.game_thread) {
        sched_log("wake tid=%d\n", thread_id_of(local.current));
        if (local.current && !maps_to(local.current, ctx)) {
            sched_log("self-destroy tid=%d\n", thread_id_of(local.current));
            destroy_thread(rdram(), local.current);
        }
    }
}

void signal_thread(uint32_t t) {
    if (is_exiting()) return;
    sched_log("signal tid=%d\n", thread_id_of(t));
    if (auto* ctx = context_of(t)) ctx->running.signal();
}

HostThreadContext* own_context() {
    if (local.context) return local.context;
    return read_context_pointer(local.current);
}

void swap_to_thread(uint32_t t) {
    HostThreadContext* mine = own_context();
    signal_thread(t);
    if (mine) park_current_thread(mine);
}

void run_next_thread() {
    if (is_exiting()) return;
    if (thread_queue_empty(kRunQueue)) throw no_threads_left();
    const uint32_t next = thread_queue_pop(kRunQueue);
    sched_log("next tid=%d\n", thread_id_of(next));
    if (auto* ctx = context_of(next)) ctx->running.signal();
}

void swap_with_head() {
    const uint32_t cur = local.current;
    const uint32_t head = thread_queue_pop(kRunQueue);
    sched_log("swap from=%d to=%d ra=%08X\n", thread_id_of(cur), thread_id_of(head), current_ra());
    thread_queue_insert(kRunQueue, cur, true);
    set_state(cur, 1);
    swap_to_thread(head);
}

std::string thread_name(uint32_t t) {
    if (auto name_fn = thread_callbacks().get_game_thread_name) {
        uint8_t* base = rdram();
        if (base) return name_fn(base + dirura::guest_offset(t));
    }
    return "Game Thread " + std::to_string(thread_id_of(t));
}

void finish_context(uint32_t t, HostThreadContext* ctx) {
    {
        std::lock_guard lock(context_mutex);
        auto it = contexts.find(t);
        if (it != contexts.end() && it->second == ctx) contexts.erase(it);
    }
    if (ctx->ended.exchange(1) == 0) cleanup_queue.enqueue(ctx);
}

// Any other exception that reaches a game thread's entry is a fault of the
// runtime or of the game's code: report it and end the process.
[[noreturn]] void end_on_thread_exception(uint32_t t, const char* what) {
    char line[512];
    std::snprintf(line, sizeof line, "Game thread %d (%08X) ended by an exception: %s", thread_id_of(t), t, what);
    report_error(line);
    exit_with_status(1, "game_thread_main", __FILE__, __LINE__);
}

void game_thread_main(uint8_t* base, uint32_t t, uint32_t entry, uint32_t arg, HostThreadContext* ctx) {
    local.current = t;
    local.game_thread = true;
    local.context = ctx;
    local.last_resume = get_elapsed_seconds();
    dirura::mem_w32(base, kRunningThreadWord, t);

    set_thread_name(thread_name(t));
    ctx->initialized.signal();

    try {
        park_current_thread(ctx);
        if (maps_to(t, ctx)) {
            int32_t sp = 0;
            {
                std::lock_guard lock(table_mutex);
                if (auto* e = find_locked(t)) sp = e->sp;
            }
            run_game_thread_entry(base, sext32(entry), sext32(static_cast<uint32_t>(sp)), sext32(arg));
        }
    } catch (const thread_terminated&) {
        // Destroyed: the thread ends.
    } catch (const no_threads_left&) {
        // Nothing was left to hand over to: the thread ends.
    } catch (const std::exception& e) {
        end_on_thread_exception(t, e.what());
    } catch (...) {
        end_on_thread_exception(t, "unknown exception");
    }

    if (maps_to(t, ctx)) {
        write_context_pointer(t, nullptr);
        try {
            run_next_thread();
        } catch (const no_threads_left&) {
        }
    }
    unlock_run();
    finish_context(t, ctx);
    local = Local{};
}

}  // namespace threads_state

// --- Operating-system calls ---

void osCreateThread(uint8_t* rdram, uint32_t t, int32_t id, uint32_t entry, uint32_t arg, uint32_t stack,
                    int32_t priority) {
    if (rdram && !runtime_rdram()) set_runtime_rdram(rdram);
    if (env::verbose()) {
        std::fprintf(stderr, "[TH] osCreateThread t=%p id=%d entry=0x%x arg=0x%x\n",
                     static_cast<void*>(rdram + dirura::guest_offset(t)), id, entry, arg);
    }
    sched_log("create tid=%d t=%08X entry=%08X pri=%d\n", id, t, entry, priority);
    const int32_t sp = static_cast<int32_t>(stack - 16);
    dirura::mem_w32(rdram, t + guest_thread::kNext, 0);
    dirura::mem_w32(rdram, t + guest_thread::kPriority, static_cast<uint32_t>(priority));
    dirura::mem_w32(rdram, t + guest_thread::kQueue, 0);
    dirura::mem_w16(rdram, t + guest_thread::kState, 0);
    dirura::mem_w32(rdram, t + guest_thread::kId, static_cast<uint32_t>(id));
    dirura::mem_w32(rdram, t + guest_thread::kSp, static_cast<uint32_t>(sp));
    {
        std::lock_guard lock(ts::table_mutex);
        ts::table[t] = ts::ThreadEntry{0, priority, 0, 0, id, sp};
    }
    auto* ctx = new ts::HostThreadContext();
    ts::live_contexts.fetch_add(1);
    ts::write_context_pointer(t, ctx);
    {
        std::lock_guard lock(ts::context_mutex);
        ts::contexts[t] = ctx;
    }
    ctx->host_thread = std::thread(ts::game_thread_main, rdram, t, entry, arg, ctx);
    ctx->initialized.wait();
}

void queue_ready_thread(uint32_t t) {
    sched_log("queue tid=%d\n", thread_id_of(t));
    thread_queue_insert(kRunQueue, t, false);
    ts::set_state(t, 1);
}

void osStartThread(uint8_t* rdram, uint32_t t) {
    if (env::verbose()) {
        std::fprintf(stderr, "[TH] osStartThread t=%p id=%d\n", static_cast<void*>(rdram + dirura::guest_offset(t)),
                     thread_id_of(t));
    }
    sched_log("start tid=%d t=%08X\n", thread_id_of(t), t);
    if (ts::local.current != 0) {
        queue_ready_thread(t);
        yield_to_ready_thread();
    } else {
        ts::set_state(t, 1);
        ts::signal_thread(t);
    }
}

void destroy_thread(uint8_t* rdram, uint32_t t) {
    const bool self = t == 0 || t == ts::local.current;
    sched_log("destroy tid=%d t=%08X self=%d\n", thread_id_of(self ? ts::local.current : t), t, self ? 1 : 0);
    if (self) throw thread_terminated();
    if (ts::state_of(t) == 1) {
        const uint32_t list = thread_queue_of(t);
        thread_queue_remove(list, t);
    }
    ts::HostThreadContext* ctx = nullptr;
    {
        std::lock_guard lock(ts::context_mutex);
        auto it = ts::contexts.find(t);
        if (it != ts::contexts.end()) {
            ctx = it->second;
            ts::contexts.erase(it);
        }
    }
    if (ctx) {
        if (rdram) {
            const uint64_t zero = 0;
            std::memcpy(rdram + dirura::guest_offset(t + guest_thread::kContext), &zero, 8);
        }
        ctx->running.signal();
    }
}

void stop_thread(uint8_t* rdram, uint32_t t) {
    (void)rdram;
    const bool self = t == 0 || t == ts::local.current;
    sched_log("stop tid=%d t=%08X self=%d\n", thread_id_of(self ? ts::local.current : t), t, self ? 1 : 0);
    if (self) {
        ts::set_state(ts::local.current, 0);
        run_next_thread_and_wait();
        return;
    }
    if (ts::state_of(t) == 1) {
        thread_queue_remove(thread_queue_of(t), t);
        ts::set_state(t, 0);
    }
}

int32_t get_thread_priority(uint32_t t) { return ts::priority_of(t ? t : ts::local.current); }

void set_thread_priority(uint8_t* rdram, uint32_t t, int32_t priority) {
    (void)rdram;
    if (t == 0) t = ts::local.current;
    uint32_t list = 0;
    bool started = false;
    {
        std::lock_guard lock(ts::table_mutex);
        auto* e = ts::find_locked(t);
        if (!e || e->priority == priority) return;
        e->priority = priority;
        started = e->state == 1;
        list = e->queue;
    }
    if (t != ts::local.current && started && list != 0) {
        thread_queue_remove(list, t);
        thread_queue_insert(list, t, false);
    }
    yield_to_ready_thread();
}

// --- Scheduling points ---

void yield_to_ready_thread() {
    const uint32_t cur = ts::local.current;
    if (!cur) return;  // the Game Start Thread is not in the run queue
    const uint32_t head = thread_queue_peek(kRunQueue);
    if (!head) return;
    if (!ts::should_swap(head, cur)) return;
    ts::swap_with_head();
}

void idle_yield_loop() {
    for (;;) {
        wait_for_external_message(-1);
        const uint32_t head = thread_queue_peek(kRunQueue);
        if (head && ts::local.current && ts::should_swap(head, ts::local.current)) ts::swap_with_head();
    }
}

void run_next_thread_and_wait() {
    if (!is_exiting()) {
        sched_log("rntw tid=%d ra=%08X\n", thread_id_of(ts::local.current), ts::current_ra());
        while (thread_queue_empty(kRunQueue)) {
            sched_log("rntw-idle tid=%d\n", thread_id_of(ts::local.current));
            wait_for_external_message(-1);
        }
        ts::run_next_thread();
    }
    if (auto* ctx = ts::own_context()) ts::park_current_thread(ctx);
}

// --- The calling host thread ---

uint32_t get_current_thread() { return ts::local.current; }
bool is_game_thread() { return ts::local.game_thread; }
void set_is_game_thread(bool on) { ts::local.game_thread = on; }
void set_is_start_thread(bool on) { ts::local.start_thread = on; }
bool is_start_thread() { return ts::local.start_thread; }

void release_run_lock() {
    if (!ts::local.run_lock_held) return;
    ts::close_busy_interval();
    ts::unlock_run();
}
void acquire_run_lock() {
    ts::lock_run();
    ts::stamp_resume();
}
bool holds_run_lock() { return ts::local.run_lock_held; }

// --- Accessors ---

uint64_t get_busy_time_ms() { return ts::busy_ns.load() / 1000000; }

double ms_since_resume() {
    if (ts::local.last_resume < 0) return 0;
    return (get_elapsed_seconds() - ts::local.last_resume) * 1000.0;
}

std::optional<ThreadSnapshot> get_thread_snapshot(uint32_t t) {
    std::lock_guard lock(ts::table_mutex);
    auto* e = ts::find_locked(t);
    if (!e) return std::nullopt;
    return ThreadSnapshot{e->id, e->state, e->queue, e->sp};
}

// --- Clean-up thread ---

void start_thread_cleanup_thread() {
    if (ts::cleanup_thread.joinable()) return;
    ts::cleanup_thread = std::thread([] {
        set_thread_name("Thread Cleanup");
        while (!is_exiting()) {
            ts::HostThreadContext* ctx = nullptr;
            if (!ts::cleanup_queue.wait_dequeue_timed(ctx, std::chrono::milliseconds(10))) continue;
            if (ctx->host_thread.joinable()) ctx->host_thread.join();
            delete ctx;
            ts::live_contexts.fetch_sub(1);
        }
    });
}

void join_thread_cleanup_thread() {
    if (ts::cleanup_thread.joinable()) ts::cleanup_thread.join();
}

void reset_threads_for_tests() {
    if (ts::cleanup_thread.joinable()) {
        set_exiting();
        ts::cleanup_thread.join();
        clear_exiting_for_tests();
    }
    {
        std::lock_guard run(ts::run_lock);
        std::lock_guard lock(ts::context_mutex);
        for (auto& [t, ctx] : ts::contexts) {
            ts::write_context_pointer(t, nullptr);
            ctx->running.signal();
        }
        ts::contexts.clear();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ts::live_contexts.load() > 0) {
        ts::HostThreadContext* ctx = nullptr;
        if (ts::cleanup_queue.wait_dequeue_timed(ctx, std::chrono::milliseconds(50))) {
            if (ctx->host_thread.joinable()) ctx->host_thread.join();
            delete ctx;
            ts::live_contexts.fetch_sub(1);
        } else if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "reset_threads_for_tests: guest threads did not end\n");
            std::abort();
        }
    }
    {
        std::lock_guard lock(ts::table_mutex);
        ts::table.clear();
        ts::run_queue = 0;
    }
    ts::busy_ns.store(0);
    ts::busy_stamp.store(0);
    ts::local = ts::Local{};
}

// The thread layer installs itself where the foundation asks for it: the
// entry routine reads the current guest thread record, and game code reaches
// the idle loop through the host services.
namespace threads_state {
const bool installed = [] {
    dirura::set_current_thread_record_provider([] { return get_current_thread(); });
    dirura::host_services().idle_yield_loop = [](uint8_t*, MipsContext*) { hostos::idle_yield_loop(); };
    return true;
}();
}  // namespace threads_state

}  // namespace hostos
