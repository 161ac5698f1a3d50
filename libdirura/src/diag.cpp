// The runtime's diagnostics: watch reports, call rings, per-address traces,
// the overlay log and the listing of thread contexts.
#include "dirura/diag.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dirura/memory.h"
#include "hostos/platform/platform.h"

namespace {

bool env_set(const char* name) { return hostos::platform::get_env(name) != nullptr; }

constexpr uint64_t kOverlayLogCap = 0x800000;  // 8 MiB

struct OwnerList {
    uint32_t values[kMaxFunctionOwners] = {};
    int count = 0;
};

const OwnerList& owner_list() {
    static const OwnerList list = [] {
        OwnerList l;
        l.count = parse_function_owners(hostos::platform::get_env("QV_FUNC_OWNER"), l.values);
        return l;
    }();
    return list;
}

}  // namespace

std::atomic<bool> g_trace_calls_enabled{false};

namespace {
std::atomic<dirura::WatchHitHook> g_watch_hit_hook{nullptr};
std::atomic<dirura::CanaryWriteHook> g_canary_write_hook{nullptr};
std::atomic<dirura::TraceCallHook> g_trace_call_hook{nullptr};
}  // namespace

namespace dirura {

void set_watch_hit_hook(WatchHitHook hook) { g_watch_hit_hook.store(hook); }
void set_canary_write_hook(CanaryWriteHook hook) { g_canary_write_hook.store(hook); }
void set_trace_call_hook(TraceCallHook hook) {
    g_trace_call_hook.store(hook);
    g_trace_calls_enabled.store(hook != nullptr);
}

}  // namespace dirura

bool is_diag_enabled() {
    static const bool enabled = env_set("QV_DIAG");
    return enabled;
}

void log_watch_hit(const char* kind, uint32_t offset, uint32_t length) {
    if (auto hook = g_watch_hit_hook.load()) {
        hook(kind, offset, length, __builtin_return_address(0));
        return;
    }
    static std::mutex mutex;
    static FILE* file = nullptr;
    std::lock_guard lock(mutex);
    if (!file) file = std::fopen("qv_watch.log", "a");
    if (!file) return;
    MipsContext* ctx = dirura::current_context();
    std::fprintf(file, "[WATCH] %s off=%08X len=%u", kind, offset, length);
    if (ctx) {
        std::fprintf(file, " ra=%08X sp=%08X a0=%08X a1=%08X v0=%08X", static_cast<uint32_t>(ctx->r31),
                     static_cast<uint32_t>(ctx->r29), static_cast<uint32_t>(ctx->r4), static_cast<uint32_t>(ctx->r5),
                     static_cast<uint32_t>(ctx->r2));
    }
    std::fprintf(file, " host=%p\n", __builtin_return_address(0));
    std::fflush(file);
}

int report_canary_write(uint32_t address, uint32_t value, const char* tag) {
    auto hook = g_canary_write_hook.load();
    return hook ? hook(address, value, tag, __builtin_return_address(0)) : 0;
}

void push_trace_rings(uint32_t target, uint32_t sp) {
    auto& st = dirura::host_thread_state();
    st.ring96[st.ring96_count % 96] = {target, sp};
    st.ring96_count++;
    if (!st.ring64k) {
        // Owned by the thread: freed when it ends (the ring lives as long as its thread).
        struct Owner {
            std::unique_ptr<dirura::TraceEntry[]> ring;
            ~Owner() { dirura::host_thread_state().ring64k = nullptr; }
        };
        thread_local Owner owner;
        owner.ring.reset(new dirura::TraceEntry[65536]());
        st.ring64k = owner.ring.get();
    }
    st.ring64k[st.ring64k_count & 0xFFFF] = {target, sp};
    st.ring64k_count++;
}

uint64_t call_ring_count() { return dirura::host_thread_state().ring64k_count; }

void call_ring_dump(FILE* out, uint64_t n) {
    auto& st = dirura::host_thread_state();
    if (!st.ring64k || !out) return;
    const uint64_t have = st.ring64k_count < 65536 ? st.ring64k_count : 65536;
    if (n > have) n = have;
    for (uint64_t i = 0; i < n; i++) {
        const auto& e = st.ring64k[(st.ring64k_count - n + i) & 0xFFFF];
        std::fprintf(out, "   call -> 0x%08X sp=%08X\n", e.target, e.sp);
    }
}

// The held entries, not the count's low 16 bits: a ring that has wrapped
// holds all 65536 (the low bits of its count would say 0 after exactly
// 65536 calls).
uint32_t get_long_ring_count() {
    const uint64_t count = dirura::host_thread_state().ring64k_count;
    return count < 65536 ? static_cast<uint32_t>(count) : 65536u;
}

void dump_long_ring(FILE* out, int n) {
    auto& st = dirura::host_thread_state();
    if (!st.ring64k || !out || n <= 0) return;
    uint64_t k = static_cast<uint64_t>(n);
    const uint64_t have = get_long_ring_count();
    if (k > have) k = have;
    for (uint64_t i = 0; i < k; i++) {
        const auto& e = st.ring64k[(st.ring64k_count - k + i) & 0xFFFF];
        std::fprintf(out, "0x%08X %08X\n", e.target, e.sp);
    }
}

void trace_call_slow(uint32_t target) {
    if (auto hook = g_trace_call_hook.load(std::memory_order_relaxed)) hook(target);
}

int parse_function_owners(const char* text, uint32_t (&out)[kMaxFunctionOwners]) {
    if (!text || !*text) return 0;
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%s", text);  // the first 511 characters
    int count = 0;
    for (char* token = buffer; *token && count < kMaxFunctionOwners;) {
        char* comma = std::strchr(token, ',');
        if (comma) *comma = '\0';
        // Empty tokens are skipped; strtoul gives 0 for one without hexadecimal digits.
        if (*token) out[count++] = static_cast<uint32_t>(std::strtoul(token, nullptr, 16));
        if (!comma) break;
        token = comma + 1;
    }
    return count;
}

bool any_function_owner_traced() { return owner_list().count != 0; }

bool is_function_owner_traced(uint32_t address) {
    const OwnerList& list = owner_list();
    for (int i = 0; i < list.count; i++) {
        if (list.values[i] == address) return true;
    }
    return false;
}

int log_overlay_event(const char* format, ...) {
    if (!is_diag_enabled()) return 0;
    static std::mutex mutex;
    static FILE* file = nullptr;
    static double opened_at = 0;
    static uint64_t written = 0;
    std::lock_guard lock(mutex);
    if (!file) {
        file = std::fopen("qv_ovl.log", "w");
        if (!file) return 0;
        opened_at = get_elapsed_seconds();
    }
    // The record that crosses the cap is written whole; nothing after it.
    if (written > kOverlayLogCap) return 0;
    const int head = std::fprintf(file, "[OVL] t=%.3f ", get_elapsed_seconds() - opened_at);
    va_list args;
    va_start(args, format);
    const int body = std::vfprintf(file, format, args);
    va_end(args);
    std::fflush(file);
    const int total = (head > 0 ? head : 0) + (body > 0 ? body : 0);
    written += static_cast<uint64_t>(total);
    return total;
}

std::mutex& dispatch_log_mutex() {
    static std::mutex mutex;
    return mutex;
}

FILE* dispatch_log() {
    static FILE* const file = std::fopen("qv_disp.log", "w");
    return file;
}

MipsContext* get_current_context() { return dirura::current_context(); }

uint32_t get_current_ra() {
    MipsContext* ctx = dirura::current_context();
    return ctx ? static_cast<uint32_t>(ctx->r31) : 0;
}

uint32_t get_current_sp() {
    MipsContext* ctx = dirura::current_context();
    return ctx ? static_cast<uint32_t>(ctx->r29) : 0;
}

double get_elapsed_seconds() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

namespace {

// Calls visit(n, slot, context) for the occupied slots of the thread-context
// table, in slot order, at most max_count of them; returns how many.
template <typename Visit>
int visit_thread_contexts(int max_count, Visit visit) {
    int n = 0;
    for (auto& slot : dirura::thread_context_table) {
        if (n >= max_count) break;
        MipsContext* ctx = slot.context.load();
        if (!ctx) continue;
        visit(n++, slot, ctx);
    }
    return n;
}

}  // namespace

int list_thread_contexts(ThreadContextInfo* out, int max_count) {
    return visit_thread_contexts(max_count, [&](int n, auto& slot, MipsContext* ctx) {
        out[n] = {ctx, slot.thread_id.load(), slot.thread_record.load()};
    });
}

int list_thread_contexts(MipsContext** contexts, uint32_t* ids, int max_count) {
    return list_thread_contexts_and_threads(contexts, ids, nullptr, max_count);
}

int list_thread_contexts_and_threads(MipsContext** contexts, uint32_t* ids, uint8_t** records, int max_count) {
    return visit_thread_contexts(max_count, [&](int n, auto& slot, MipsContext* ctx) {
        contexts[n] = ctx;
        ids[n] = slot.thread_id.load();
        if (records) records[n] = slot.thread_record.load();
    });
}

namespace {

// The last (at most 16) targets of a slot's ring, oldest first; returns how
// many it holds. The owner may be writing meanwhile: each entry is read whole.
int read_slot_ring(const dirura::CallRing16& ring, uint32_t* out, int max) {
    const uint32_t count = ring.count.load(std::memory_order_acquire);
    const uint32_t n = count < 16 ? count : 16;
    for (uint32_t i = 0; i < n && static_cast<int>(i) < max; i++) {
        out[i] = ring.targets[(i + count - n) & 15].load(std::memory_order_relaxed);
    }
    return static_cast<int>(n);
}

}  // namespace

int copy_call_ring(const MipsContext* ctx, uint32_t* out, int max) {
    if (!ctx) return 0;
    for (auto& slot : dirura::thread_context_table) {
        if (slot.context.load() == ctx) return read_slot_ring(slot.ring, out, max);
    }
    return 0;
}

size_t format_thread_contexts(char* out, size_t size) {
    if (!out || size == 0) return 0;
    size_t used = 0;
    auto put = [&](const char* format, auto... args) {
        if (used >= size) return;
        const int n = std::snprintf(out + used, size - used, format, args...);
        if (n > 0) used += static_cast<size_t>(n) < size - used ? static_cast<size_t>(n) : size - used - 1;
    };
    for (auto& slot : dirura::thread_context_table) {
        MipsContext* ctx = slot.context.load();
        if (!ctx) continue;
        uint32_t calls[16];
        const int n = read_slot_ring(slot.ring, calls, 16);
        put("      tid=%d sp=%08X last:", static_cast<int>(slot.thread_id.load()), static_cast<uint32_t>(ctx->r29));
        for (int i = 0; i < n; i++) put(" %08X", calls[i]);
        put("\n");
    }
    return used;
}

void dump_thread_contexts(FILE* out) {
    if (!out) return;
    char text[dirura::kThreadContextSlots * 192];
    const size_t n = format_thread_contexts(text, sizeof text);
    std::fwrite(text, 1, n, out);
}
