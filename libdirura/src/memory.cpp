// Guest memory: allocation, the slow half of address translation, watch
// reports and byte-order aware copies.
#include "dirura/memory.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "dirura/diag.h"
#include "dirura/thread_context.h"
#include "hostos/platform/platform.h"

namespace dirura {

WatchWindow g_watch_window;

namespace {
std::atomic<int> g_stray_reports{0};
constexpr int kMaxStrayReports = 40;
}  // namespace

// Our rule for addresses outside every mapped range: they go to the stray
// word at kStrayOffset, never to offset 0. Offset 0 holds the exception vectors
// and the first words of the boot segment; a stray store there would corrupt
// them silently, while the stray word absorbs it and the access is reported.
uint64_t translate_address_other(uint64_t address) {
    const uint32_t a = static_cast<uint32_t>(address);
    if (a & 0x1F800000) return kStrayOffset;
    if (a < 0x800000) return a;  // a physical address below 8 MiB
    // Zero-extended KSEG0/KSEG1 addresses below 8 MiB of their segment land on
    // their physical twin, as on the console.
    if (a >= 0x80000000u && a < 0xC0000000u) return a & 0x1FFFFFFF;
    // Anything else (KUSEG above 8 MiB, KSEG2/KSEG3) is not guest memory: absorb
    // the access and say so rather than touching the exception vectors at 0.
    if (g_stray_reports.fetch_add(1, std::memory_order_relaxed) < kMaxStrayReports) {
        std::fprintf(stderr, "Guest access to unmapped address 0x%08X (redirected to the stray word)\n", a);
    }
    return kStrayOffset;
}

uint8_t* allocate_guest_memory() {
    void* base = hostos::platform::vm_reserve(kGuestReserveSize);
    if (!base) return nullptr;
    if (!hostos::platform::vm_protect_rw(base, kGuestMemorySize)) {
        hostos::platform::vm_release(base, kGuestReserveSize);
        return nullptr;
    }
    return static_cast<uint8_t*>(base);
}

void release_guest_memory(uint8_t* base) { hostos::platform::vm_release(base, kGuestReserveSize); }

void copy_to_guest(uint8_t* rdram, uint32_t address, const void* src, size_t size) {
    const uint8_t* s = static_cast<const uint8_t*>(src);
    for (size_t i = 0; i < size; i++) mem_w8(rdram, address + static_cast<uint32_t>(i), s[i]);
}

void copy_from_guest(const uint8_t* rdram, uint32_t address, void* dst, size_t size) {
    uint8_t* d = static_cast<uint8_t*>(dst);
    for (size_t i = 0; i < size; i++) d[i] = mem_u8(rdram, address + static_cast<uint32_t>(i));
}

void fill_guest(uint8_t* rdram, uint32_t address, uint8_t value, size_t size) {
    for (size_t i = 0; i < size; i++) mem_w8(rdram, address + static_cast<uint32_t>(i), value);
}

}  // namespace dirura

namespace {
std::atomic<bool> g_ring_written{false};
}

void report_watched_write(uint64_t offset) {
    auto& state = dirura::host_thread_state();
    MipsContext* ctx = state.current_context;
    if (ctx && static_cast<uint32_t>(static_cast<uint32_t>(ctx->r29) - 1u) <= 0x80059FFEu &&
        !g_ring_written.exchange(true)) {
        if (FILE* f = std::fopen("qv_ring.log", "w")) {
            std::fprintf(f, "=== QV ring de llamadas (sp=%08X, off=%05llX) ===\n", static_cast<uint32_t>(ctx->r29),
                         static_cast<unsigned long long>(offset));
            const uint64_t n = state.ring96_count < 96 ? state.ring96_count : 96;
            for (uint64_t i = 0; i < n; i++) {
                const auto& e = state.ring96[(state.ring96_count - n + i) % 96];
                std::fprintf(f, "   call -> 0x%08X sp=%08X\n", e.target, e.sp);
            }
            std::fclose(f);
        }
    }
    log_watch_hit("mem", static_cast<uint32_t>(offset), 0);
}

void report_watched_dma(uint32_t physical_address, uint32_t length) {
    const auto& w = dirura::g_watch_window;
    if (!w.armed) return;
    const uint32_t a = physical_address & 0x1FFFFFFF;
    if (uint64_t{a} + length > w.low && a < w.high) log_watch_hit("dma", a, length);
}
