// The runtime's diagnostics: watch reports, call rings, per-address traces,
// the overlay log and the listing of thread contexts.
#include "dirura/diag.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "dirura/memory.h"
#include "hostos/platform/platform.h"

namespace {

bool env_set(const char* name) { return hostos::platform::get_env(name) != nullptr; }

std::vector<uint32_t> parse_hex_list(const char* text) {
    std::vector<uint32_t> out;
    if (!text) return out;
    const char* p = text;
    while (*p) {
        char* end = nullptr;
        const unsigned long v = std::strtoul(p, &end, 16);
        if (end == p) {
            p++;
            continue;
        }
        out.push_back(static_cast<uint32_t>(v));
        p = end;
    }
    return out;
}

struct TraceSelection {
    std::unordered_set<uint32_t> addresses;
    uint32_t range_lo = 1, range_hi = 0;  // empty unless QV_TRACE_RANGE is set
    bool selects(uint32_t a) const { return addresses.count(a) || (a >= range_lo && a <= range_hi); }
};

const TraceSelection& trace_selection() {
    static const TraceSelection sel = [] {
        TraceSelection s;
        for (uint32_t a : parse_hex_list(hostos::platform::get_env("QV_TRACE"))) s.addresses.insert(a);
        auto range = parse_hex_list(hostos::platform::get_env("QV_TRACE_RANGE"));
        if (range.size() >= 2) {
            s.range_lo = range[0];
            s.range_hi = range[1];
        }
        return s;
    }();
    return sel;
}

const std::unordered_set<uint32_t>& owner_set() {
    static const std::unordered_set<uint32_t> set = [] {
        std::unordered_set<uint32_t> s;
        for (uint32_t a : parse_hex_list(hostos::platform::get_env("QV_FUNC_OWNER"))) s.insert(a);
        return s;
    }();
    return set;
}

}  // namespace

bool g_trace_calls_enabled = env_set("QV_TRACE") || env_set("QV_TRACE_RANGE");

bool is_diag_enabled() {
    static const bool enabled = env_set("QV_DIAG");
    return enabled;
}

void log_watch_hit(const char* kind, uint32_t offset, uint32_t length) {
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

void report_canary_write(uint32_t address, uint32_t value, const char* tag) {
    const auto& w = dirura::g_watch_window;
    const uint32_t off = address - 0x80000000u;
    if (!w.armed || off < w.low || off >= w.high) return;
    std::fprintf(stderr, "[CANARY] %s escribe %08X en %08X\n", tag, value, address);
}

void push_trace_rings(uint32_t target, uint32_t sp) {
    auto& st = dirura::host_thread_state();
    st.ring96[st.ring96_count % 96] = {target, sp};
    st.ring96_count++;
    if (!st.ring64k) st.ring64k = new dirura::TraceEntry[65536]();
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

void trace_call_slow(uint32_t target) {
    if (!trace_selection().selects(target)) return;
    MipsContext* ctx = dirura::current_context();
    std::fprintf(stderr, "[TRACE] %08X ra=%08X a0=%08X a1=%08X\n", target, ctx ? static_cast<uint32_t>(ctx->r31) : 0,
                 ctx ? static_cast<uint32_t>(ctx->r4) : 0, ctx ? static_cast<uint32_t>(ctx->r5) : 0);
}

bool any_function_owner_traced() {
    static const bool any = !owner_set().empty();
    return any;
}

bool is_function_owner_traced(uint32_t address) { return owner_set().count(address) != 0; }

void log_overlay_event(const char* format, ...) {
    if (!is_diag_enabled()) return;
    static std::mutex mutex;
    static FILE* file = nullptr;
    static double opened_at = 0;
    static long long written = 0;
    std::lock_guard lock(mutex);
    if (!file) {
        file = std::fopen("qv_ovl.log", "w");
        opened_at = get_elapsed_seconds();
    }
    if (!file || written >= (8ll << 20)) return;
    written += std::fprintf(file, "[OVL] t=%.3f ", get_elapsed_seconds() - opened_at);
    va_list args;
    va_start(args, format);
    written += std::vfprintf(file, format, args);
    va_end(args);
    std::fflush(file);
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

int list_thread_contexts(ThreadContextInfo* out, int max_count) {
    int n = 0;
    for (auto& slot : dirura::thread_context_table) {
        if (n >= max_count) break;
        MipsContext* ctx = slot.context.load();
        if (!ctx) continue;
        out[n++] = {ctx, slot.thread_id.load(), slot.thread_record.load()};
    }
    return n;
}

int copy_call_ring(const MipsContext* ctx, uint32_t* out) {
    for (auto& slot : dirura::thread_context_table) {
        if (slot.context.load() != ctx) continue;
        const uint32_t count = slot.ring.count.load(std::memory_order_acquire);
        const uint32_t n = count < 16 ? count : 16;
        for (uint32_t i = 0; i < n; i++) out[i] = slot.ring.targets[(count - n + i) & 15].load();
        return static_cast<int>(n);
    }
    return 0;
}
