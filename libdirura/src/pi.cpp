// PI DMA from the cartridge image and to and from the save memory.
#include "dirura/pi.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "dirura/diag.h"
#include "dirura/game.h"
#include "dirura/memory.h"
#include "dirura/runtime_services.h"
#include "dirura/thread_context.h"
#include "hostos/platform/platform.h"
#include "runtime_state.h"

namespace dirura {

using detail::g_runtime;

namespace pi_detail {

std::atomic<PiCompletionFn> g_completion_sink{nullptr};
std::atomic<int> g_bound_reports{0};
constexpr int kMaxBoundReports = 40;

void report_bound(const char* format, uint32_t a, uint32_t b, uint32_t c) {
    if (g_bound_reports.fetch_add(1, std::memory_order_relaxed) >= kMaxBoundReports) return;
    std::fprintf(stderr, format, a, b, c);
}

uint32_t load_be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The guest-memory offset of a DMA's memory address, and how many bytes from
// there lie inside guest memory. Addresses that do not map to guest memory give 0.
uint64_t guest_span(uint32_t dram, uint32_t size, uint64_t& offset) {
    const uint32_t a = dram;
    offset = translate_address(sext32(a));
    if (!maps_to_guest_memory(a)) return 0;
    const uint64_t room = kGuestMemorySize - offset;
    return size < room ? size : room;
}

// Copies image bytes [src, src + n) to guest memory at offset off, reading
// zeros past the end of the image.
void copy_image_to_guest(uint8_t* rdram, uint64_t off, const uint8_t* image, size_t image_size, uint64_t src,
                         uint64_t n) {
    uint64_t i = 0;
    if ((off & 3) == 0 && (src & 3) == 0) {
        // Whole words: a big-endian image word is the host-order guest word.
        const uint64_t in_image = src < image_size ? image_size - src : 0;
        const uint64_t words = (n < in_image ? n : in_image) / 4;
        for (; i < words * 4; i += 4) {
            const uint32_t w = load_be32(image + src + i);
            std::memcpy(rdram + off + i, &w, 4);
        }
    }
    for (; i < n; i++) {
        const uint64_t s = src + i;
        rdram[(off + i) ^ 3] = s < image_size ? image[s] : 0;
    }
}

void rom_read(uint8_t* rdram, uint32_t dram, uint32_t device, uint32_t size) {
    uint64_t off = 0;
    const uint64_t n = guest_span(dram, size, off);
    if (n < size) {
        report_bound("[PI] DMA to guest 0x%08X size 0x%X leaves guest memory (copied 0x%X bytes)\n", dram, size,
                     static_cast<uint32_t>(n));
    }
    const uint64_t src = device - kPiRomBase;
    const std::vector<uint8_t>& image = g_runtime.rom;
    if (src + n > image.size()) {
        report_bound("[PI] DMA read of cartridge 0x%08X size 0x%X runs past the image (0x%X bytes); zeros read\n",
                     device, static_cast<uint32_t>(n), static_cast<uint32_t>(image.size()));
    }
    copy_image_to_guest(rdram, off, image.data(), image.size(), src, n);
}

void check_sram_allowed(int line) {
    if (!sram_allowed()) {
        dirura::report_error("Attempted to use SRAM saving with other save type");
        dirura::exit_with_status(1, "do_dma", "libdirura/src/pi", line);
    }
}

void save_read(uint8_t* rdram, uint32_t dram, uint32_t device, uint32_t size) {
    uint64_t off = 0;
    const uint64_t n = guest_span(dram, size, off);
    if (n < size) {
        report_bound("[PI] DMA to guest 0x%08X size 0x%X leaves guest memory (copied 0x%X bytes)\n", dram, size,
                     static_cast<uint32_t>(n));
    }
    auto& save = g_runtime.save;
    std::lock_guard lock(save.mutex);
    const uint64_t src = device - kPiSaveBase;
    if (src + n > save.buffer.size()) {
        report_bound("[PI] save-memory read at 0x%08X size 0x%X runs past the save memory (0x%X bytes); zeros read\n",
                     device, static_cast<uint32_t>(n), static_cast<uint32_t>(save.buffer.size()));
    }
    copy_image_to_guest(rdram, off, save.buffer.data(), save.buffer.size(), src, n);
}

void save_write(uint8_t* rdram, uint32_t dram, uint32_t device, uint32_t size) {
    uint64_t off = 0;
    uint64_t n = guest_span(dram, size, off);
    auto& save = g_runtime.save;
    {
        std::lock_guard lock(save.mutex);
        const uint64_t dst = device - kPiSaveBase;
        const uint64_t room = dst < save.buffer.size() ? save.buffer.size() - dst : 0;
        if (n > room || n < size) {
            report_bound("[PI] save-memory write at 0x%08X size 0x%X does not fit (0x%X bytes kept)\n", device, size,
                         static_cast<uint32_t>(n < room ? n : room));
            if (n > room) n = room;
        }
        for (uint64_t i = 0; i < n; i++) save.buffer[dst + i] = rdram[(off + i) ^ 3];
    }
    save.write_requests.signal();
}

// The PI trace of QV_DIAG: "qv_pi.log", capped at QV_PI_MAX bytes.
void pi_trace(uint8_t* rdram, uint32_t mq, uint32_t dram, uint32_t device, uint32_t size, uint32_t direction,
              const char* region) {
    static std::mutex mutex;
    static FILE* file = nullptr;
    static std::chrono::steady_clock::time_point opened;
    static long long written = 0;
    static const long long limit = [] {
        const char* v = hostos::platform::get_env("QV_PI_MAX");
        return v && *v ? std::strtoll(v, nullptr, 10) : 0x2000000ll;
    }();
    std::lock_guard lock(mutex);
    if (!file) {
        file = std::fopen("qv_pi.log", "w");
        opened = std::chrono::steady_clock::now();
        if (!file) return;
    }
    if (written > limit) return;
    const uint32_t record = current_thread_record_address();
    const uint32_t tid = record ? mem_u32(rdram, record + 20) : 0xFFFFFFFFu;
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
    written += std::fprintf(file, "[PI] t=%.3f ", t);
    written += std::fprintf(file, "tid=%u dir=%u dev=%08X phys=%08X dram=%08X size=%X mq=%08X region=%s\n", tid,
                            direction, device, device, dram, size, mq, region);
    std::fflush(file);
}

}  // namespace pi_detail

RomView get_rom() { return {g_runtime.rom.data(), g_runtime.rom.size()}; }

void set_rom_contents(std::vector<uint8_t> bytes) { g_runtime.rom = std::move(bytes); }

void set_pi_completion_sink(PiCompletionFn fn) { pi_detail::g_completion_sink.store(fn); }

void do_rom_read(uint8_t* rdram, gpr dram, uint32_t cart_address, uint32_t size) {
    pi_detail::rom_read(rdram, static_cast<uint32_t>(dram), cart_address, size);
}

void do_dma(uint8_t* rdram, uint32_t mq, uint32_t dram, uint32_t device, uint32_t size, uint32_t direction) {
    using namespace pi_detail;
    const char* region = device >= kPiRomBase ? "rom" : device >= kPiSaveBase ? "sram" : "DESCONOCIDA";
    if (is_diag_enabled()) pi_trace(rdram, mq, dram, device, size, direction, region);
    report_watched_dma(dram & 0x1FFFFFFF, size);
    if (hostos::platform::get_env("QV_PILOG")) {
        std::fprintf(stderr, "[PI] do_dma mq=%p dram=0x%08X phys=0x%08X size=0x%X dir=%u\n",
                     reinterpret_cast<void*>(static_cast<uintptr_t>(mq)), dram, device, size, direction);
    }
    if (direction == 0) {
        if (device >= kPiRomBase) {
            rom_read(rdram, dram, device, size);
        } else if (device >= kPiSaveBase) {
            check_sram_allowed(341);
            save_read(rdram, dram, device, size);
        } else {
            std::printf("[WARN] PI DMA read from unknown region, phys address 0x%08X\n", device);
        }
    } else {
        if (device >= kPiRomBase) {
            throw std::runtime_error("ROM DMA write unimplemented");
        } else if (device >= kPiSaveBase) {
            check_sram_allowed(358);
            save_write(rdram, dram, device, size);
        } else {
            std::printf("[WARN] PI DMA write to unknown region, phys address 0x%08X\n", device);
        }
    }
    // The transfer is complete; the game waits for this message even when
    // nothing was moved.
    if (PiCompletionFn sink = g_completion_sink.load()) sink(rdram, mq);
}

void cart_rom_init(uint8_t* rdram, MipsContext* ctx) {
    mem_w8(rdram, kCartHandleAddress + 4, 0);              // device type
    mem_w8(rdram, kCartHandleAddress + 9, 0);              // domain
    mem_w32(rdram, kCartHandleAddress + 12, 0xB0000000u);  // base address
    ctx->r2 = sext32(kCartHandleAddress);
}

void start_pi_dma_with_handle(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t handle = static_cast<uint32_t>(ctx->r4);
    const uint32_t msg = static_cast<uint32_t>(ctx->r5);
    const uint32_t direction = static_cast<uint32_t>(ctx->r6);
    const uint32_t base = mem_u32(rdram, handle + 12);
    const uint32_t device = (base | mem_u32(rdram, msg + 12)) & 0x1FFFFFFF;
    do_dma(rdram, mem_u32(rdram, msg + 4), mem_u32(rdram, msg + 8), device, mem_u32(rdram, msg + 16), direction);
    ctx->r2 = 0;
}

void start_pi_dma(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t direction = static_cast<uint32_t>(ctx->r6);
    const uint32_t device = (static_cast<uint32_t>(ctx->r7) & 0x1FFFFFFF) | kPiRomBase;
    const uint32_t sp = static_cast<uint32_t>(ctx->r29);
    const uint32_t dram = mem_u32(rdram, sp + 16);
    const uint32_t size = mem_u32(rdram, sp + 20);
    const uint32_t mq = mem_u32(rdram, sp + 24);
    do_dma(rdram, mq, dram, device, size, direction);
    ctx->r2 = 0;
}

}  // namespace dirura
