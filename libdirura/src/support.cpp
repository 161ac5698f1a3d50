// Out-of-line routines for instructions that dirurailed code does not
// translate inline: 64-bit and unaligned accesses, FPU rounding, COP0, break.
#include <cfenv>
#include <cstdio>
#include <mutex>
#include <unordered_set>

#include "dirura/memory.h"
#include "hostos/platform/platform.h"

namespace {
uint32_t word_at(uint8_t* rdram, uint32_t address) { return dirura::mem_u32(rdram, address & ~3u); }
}  // namespace

int64_t load_doubleword(uint8_t* rdram, gpr base, gpr offset) {
    const uint32_t a = static_cast<uint32_t>(base + offset);
    return static_cast<int64_t>(dirura::mem_u64(rdram, a));
}

gpr do_lwl(uint8_t* rdram, gpr reg, gpr base, gpr offset) {
    const uint32_t a = static_cast<uint32_t>(base + offset);
    const uint32_t w = word_at(rdram, a);
    const unsigned s = (a & 3) * 8;
    const uint32_t r = static_cast<uint32_t>(reg);
    const uint32_t keep = s == 0 ? 0 : (r & ((1u << s) - 1));
    return sext32((w << s) | keep);
}

gpr do_lwr(uint8_t* rdram, gpr reg, gpr base, gpr offset) {
    const uint32_t a = static_cast<uint32_t>(base + offset);
    const uint32_t w = word_at(rdram, a);
    const unsigned t = 24 - (a & 3) * 8;
    const uint32_t r = static_cast<uint32_t>(reg);
    return sext32((w >> t) | (r & ~(0xFFFFFFFFu >> t)));
}

void do_swl(uint8_t* rdram, gpr base, gpr offset, uint32_t value) {
    const uint32_t a = static_cast<uint32_t>(base + offset);
    const uint32_t w = word_at(rdram, a);
    const unsigned s = (a & 3) * 8;
    dirura::mem_w32(rdram, a & ~3u, (value >> s) | (w & ~(0xFFFFFFFFu >> s)));
}

void do_swr(uint8_t* rdram, gpr base, gpr offset, uint32_t value) {
    const uint32_t a = static_cast<uint32_t>(base + offset);
    const uint32_t w = word_at(rdram, a);
    const unsigned t = 24 - (a & 3) * 8;
    const uint32_t keep = t == 0 ? 0 : (w & ((1u << t) - 1));
    dirura::mem_w32(rdram, a & ~3u, (value << t) | keep);
}

int get_fpu_rounding_mode() {
    switch (std::fegetround()) {
        case FE_TONEAREST: return 0;
        case FE_TOWARDZERO: return 1;
        case FE_UPWARD: return 2;
        case FE_DOWNWARD: return 3;
        default: return 0;
    }
}

void set_fpu_rounding_mode(int mode) {
    static constexpr int kModes[4] = {FE_TONEAREST, FE_TOWARDZERO, FE_UPWARD, FE_DOWNWARD};
    std::fesetround(kModes[mode & 3]);
}

gpr cop0_status_read(MipsContext* ctx) { return sext32(ctx->status); }
gpr cop0_cause_read(MipsContext* ctx) { return sext32(ctx->cause); }

gpr cop0_register_read(MipsContext* ctx, unsigned n) {
    n &= 31;
    if (n == 12) return cop0_status_read(ctx);
    if (n == 13) return cop0_cause_read(ctx);
    return sext32(ctx->cop0[n]);
}

void cop0_status_write(MipsContext* ctx, gpr value) {
    const uint32_t v = static_cast<uint32_t>(value);
    if ((v ^ ctx->status) & kStatusFR) {
        const bool fr = (v & kStatusFR) != 0;
        ctx->mips3_float_mode = fr ? 1 : 0;
        ctx->f_odd = fr ? &ctx->f1.u32l : &ctx->f0.u32h;
    }
    ctx->status = v;
}

void cop0_register_write(MipsContext* ctx, unsigned n, gpr value) {
    n &= 31;
    if (n == 12) {
        cop0_status_write(ctx, value);
    } else if (n == 13) {
        ctx->cause = static_cast<uint32_t>(value);
    } else {
        ctx->cop0[n] = static_cast<uint32_t>(value);
    }
}

void do_break(uint32_t vram) {
    std::printf("do_break: unhandled break at original vram 0x%08X (ignored)\n", vram);
    static std::mutex mutex;
    static std::unordered_set<uint32_t> seen;
    std::lock_guard lock(mutex);
    if (seen.insert(vram).second) {
        if (FILE* f = std::fopen("qv_stub.log", "a")) {
            std::fprintf(f, "[STUB] vram=0x%08X\n", vram);
            std::fflush(f);
            std::fclose(f);
        }
    }
}

void empty_function(uint8_t*, MipsContext*) {}

void switch_error(const char* func, uint32_t vram, uint32_t jtbl) {
    std::fprintf(stderr, "Switch-case out of bounds in %s at 0x%08X for jump table at 0x%08X\n", func, vram, jtbl);
    hostos::platform::immediate_exit(1);
}
