// The watch window of QV_WATCH_ADDR and its venom record (QV_WATCH_VENOM).
#include "qv/diag/watch_window.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "dirura/diag.h"
#include "dirura/memory.h"
#include "hostos/events.h"
#include "hostos/platform/fault.h"
#include "hostos/platform/platform.h"
#include "hostos/vi.h"
#include "qv/diag/canaries.h"
#include "qv/diag/guest_words.h"

namespace qv::diag {

namespace {

namespace hp = hostos::platform;

std::atomic<uint8_t*> g_rdram{nullptr};

struct WatchLog {
    std::mutex mutex;
    FILE* file = nullptr;
    int records = 0;
    std::chrono::steady_clock::time_point opened{};
};
WatchLog& watch_log() {
    static WatchLog log;
    return log;
}

struct VenomLog {
    std::mutex mutex;
    FILE* file = nullptr;
    bool tried = false;
    int records = 0;  // this file's own venom records
};
VenomLog& venom() {
    static VenomLog log;
    return log;
}

constexpr int kMaxVenomRecords = 8;
constexpr uint32_t kVenomCallbackA = 0xFF7F84CDu;
constexpr uint32_t kVenomCallbackB = 0xFFFF84CDu;

void disarm_window() { dirura::g_watch_window.armed = false; }

uint32_t lo32(gpr v) { return static_cast<uint32_t>(v); }

// The stack words that look like return addresses into the game's code, and
// the context's last calls.
void write_venom_record(FILE* f, int number, double t, uint32_t offset, uint32_t val, const MipsContext* ctx,
                        uint8_t* rdram) {
    const uint32_t sp = lo32(ctx->r29);
    std::fprintf(f, "=== VENOM #%d t=%.3f off=%05llX val(prev)=%08X a0=%08X a1=%08X a2=%08X a3=%08X sp=%08X ===\n",
                 number, t, static_cast<unsigned long long>(offset), val, lo32(ctx->r4), lo32(ctx->r5), lo32(ctx->r6),
                 lo32(ctx->r7), sp);
    write_stack_return_addresses(f, rdram, sp, 1024, 40);
    write_callring(f, ctx, "  callring:");
    std::fflush(f);
}

}  // namespace

void write_stack_return_addresses(FILE* f, const uint8_t* rdram, uint32_t sp, uint32_t span, int max_words) {
    std::fputs("  stack-RA:", f);
    int printed = 0;
    for (uint64_t w = sp; w < uint64_t{sp} + span && w + 4 <= 0x80800000u && printed < max_words; w += 4) {
        const uint32_t word = guest_word(rdram, static_cast<uint32_t>(w));
        if (word < 0x80000400u || word > 0x807FFFFFu) continue;
        if (printed % 5 == 0) std::fprintf(f, "\n    +%03X:", static_cast<unsigned>(w - sp));
        std::fprintf(f, " %08X", word);
        printed++;
    }
    std::fputs("\n", f);
}

void write_callring(FILE* f, const MipsContext* ctx, const char* head) {
    uint32_t targets[16];
    const int n = copy_call_ring(ctx, targets);
    if (n <= 0) return;
    std::fputs(head, f);
    for (int i = 0; i < n; i++) std::fprintf(f, " %08X", targets[i]);
    std::fputs("\n", f);
}

uintptr_t get_image_base() {
    static const uintptr_t base = [] {
        char path[512];
        uintptr_t b = 0;
        return hp::module_of(reinterpret_cast<const void*>(&get_image_base), path, sizeof path, b) ? b : uintptr_t{0};
    }();
    return base;
}

uint8_t* diag_rdram() {
    if (uint8_t* rdram = g_rdram.load(std::memory_order_acquire)) return rdram;
    return hostos::get_runtime_rdram();
}

void set_diag_rdram(uint8_t* rdram) { g_rdram.store(rdram, std::memory_order_release); }

uint32_t parse_number(const char* text) { return text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 0)) : 0u; }

void arm_watch_window() {
    const char* addr_text = hp::get_env("QV_WATCH_ADDR");
    if (!addr_text || !*addr_text) return;
    const uint32_t start = parse_number(addr_text) & 0x1FFFFFFFu;
    uint32_t size = 64;
    if (const char* size_text = hp::get_env("QV_WATCH_SIZE"); size_text && *size_text) size = parse_number(size_text);
    if (size < 4) size = 4;
    const uint32_t end = start + size;
    dirura::g_watch_window = {true, start, end};
    std::fprintf(stderr, "[WATCH] vigilando RDRAM 0x%08X..0x%08X\n", start, end);
}

void log_watch_hit(const char* tag, uint32_t offset, uint32_t extra, void* caller) {
    static const bool venom_wanted = hp::get_env("QV_WATCH_VENOM") != nullptr;
    WatchLog& log = watch_log();
    std::lock_guard lock(log.mutex);
    if (!log.file) {
        log.file = std::fopen("qv_watch.log", "w");
        if (!log.file) {
            disarm_window();
            return;
        }
        log.opened = std::chrono::steady_clock::now();
    }
    if (log.records >= kMaxWatchRecords) {
        disarm_window();
        return;
    }
    log.records++;

    const MipsContext* ctx = dirura::current_context();
    const uint32_t ra = ctx ? lo32(ctx->r31) : 0, sp = ctx ? lo32(ctx->r29) : 0;
    const uint32_t a0 = ctx ? lo32(ctx->r4) : 0, a1 = ctx ? lo32(ctx->r5) : 0;
    const uint32_t a2 = ctx ? lo32(ctx->r6) : 0, a3 = ctx ? lo32(ctx->r7) : 0;
    const uintptr_t base = get_image_base();
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - log.opened).count();
    const uintptr_t ret = reinterpret_cast<uintptr_t>(caller);
    uint8_t* rdram = diag_rdram();
    const uint32_t val = rdram ? guest_word_at_offset(rdram, offset & 0x1FFFFFFFu) : 0;

    if (venom_wanted && rdram && ctx && (a1 == kVenomCallbackA || a1 == kVenomCallbackB)) {
        std::lock_guard venom_lock(venom_log_mutex());
        if (FILE* f = venom_log(); f && venom().records < kMaxVenomRecords) {
            write_venom_record(f, ++venom().records, t, offset, val, ctx, rdram);
        }
    }

    FILE* f = log.file;
    std::fprintf(f,
                 "[WATCH] t=%.3f %s off=%05llX val=%08X ra=%08X sp=%08X a0=%08X a1=%08X a2=%08X a3=%08X extra=%08X "
                 "ret=%p (exe+0x%llX)\n",
                 t, tag, static_cast<unsigned long long>(offset), val, ra, sp, a0, a1, a2, a3, extra, caller,
                 image_relative(ret, base));
    void* frames[16];
    const int n = hp::capture_backtrace(frames, 16);
    std::fputs("         bt:", f);
    for (int i = 0; i < n; i++)
        std::fprintf(f, " 0x%llX", image_relative(reinterpret_cast<uintptr_t>(frames[i]), base));
    std::fputs("\n", f);
    std::fflush(f);
}

std::mutex& venom_log_mutex() { return venom().mutex; }

FILE* venom_log() {
    VenomLog& v = venom();
    if (!v.file && !v.tried) {
        v.tried = true;
        v.file = std::fopen("qv_venom.log", "w");
    }
    return v.file;
}

namespace {
int canary_hook(uint32_t address, uint32_t value, const char* tag, void* caller) {
    return report_canary_write(address, value, tag, caller);
}
}  // namespace

void install_watch_hooks() {
    dirura::set_watch_hit_hook(&log_watch_hit);
    dirura::set_canary_write_hook(&canary_hook);
    hostos::set_vi_diag_check(&poll_memory_watches);
}

void set_watch_record_count_for_tests(int records) {
    std::lock_guard lock(watch_log().mutex);
    watch_log().records = records;
}

void reset_watch_window_for_tests() {
    WatchLog& log = watch_log();
    std::lock_guard lock(log.mutex);
    if (log.file) std::fclose(log.file);
    log.file = nullptr;
    log.records = 0;
    disarm_window();
    std::lock_guard venom_lock(venom().mutex);
    if (venom().file) std::fclose(venom().file);
    venom().file = nullptr;
    venom().tried = false;
    venom().records = 0;
}

}  // namespace qv::diag
