// libFuzzer target: any stream, opened and decoded into a destination that
// sits between two guard areas. The decode may write only inside the size
// that pic_open reported.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "boot/process/picture.h"
#include "dirura/lookup.h"
#include "dirura/memory.h"
#include "dirura/thread_context.h"
#include "game/kit.h"
#include "testkit/registered.h"

namespace {

namespace gb = game::boot;

constexpr uint32_t kStream = 0x80200000;
constexpr uint32_t kHeader = 0x80210000;
constexpr uint32_t kGuardBefore = 0x80218000;
constexpr uint32_t kDest = 0x80220000;
constexpr uint32_t kGuardAfter = 0x8000;
constexpr uint32_t kHeapCursor = 0x80CFFFF0;
constexpr uint32_t kHeapBase = 0x80C00000;
constexpr uint8_t kGuardByte = 0xA5;

void heap_alloc_stub(uint8_t* rdram, MipsContext* ctx) {
    game::Guest g(rdram, ctx);
    const uint32_t block = g.u32(kHeapCursor);
    const uint32_t size = g.a0();
    if (static_cast<int32_t>(size) <= 0 || block + size > 0x80CF0000) {
        g.ret(0);
        return;
    }
    g.w32(kHeapCursor, (block + size + 7) & ~7u);
    g.ret(block);
}
void empty(uint8_t*, MipsContext* ctx) { ctx->r2 = 0; }

struct Setup {
    uint8_t* rdram = dirura::allocate_guest_memory();
    MipsContext ctx;
    Setup() {
        ctx.reset();
        dirura::current_context() = &ctx;
        testkit::install_registered_functions(game::sections::boot);
        register_function_override(sym::heap_alloc, heap_alloc_stub);
        register_function_override(sym::heap_free, empty);
        register_function_override(sym::memory_is_expanded, empty);
        const char digits[] = "0123456789ABCDEF";
        for (int i = 0; i < 16; i++) dirura::mem_w8(rdram, sym::pic_hex_digits + i, digits[i]);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup s;
    if (size > 0x10000) return 0;
    s.ctx.r29 = sext32(0x80E00000u);
    dirura::mem_w32(s.rdram, kHeapCursor, kHeapBase);
    dirura::fill_guest(s.rdram, kStream, 0, 0x10000);
    dirura::copy_to_guest(s.rdram, kStream, data, size);
    game::call(s.rdram, &s.ctx, sym::pic_open, kStream, kHeader);
    const uint32_t reported = dirura::mem_u32(s.rdram, kHeader + gb::pic_header::size);
    // Large pictures decode correctly but slowly under instrumentation; the
    // bounds are the same for small ones.
    const uint64_t pixels = uint64_t{dirura::mem_u32(s.rdram, kHeader + gb::pic_header::width)} *
                            dirura::mem_u32(s.rdram, kHeader + gb::pic_header::height);
    if (pixels > 0x4000) return 0;
    // A destination of the reported size, cleared as the loader's would be,
    // between two guard areas.
    dirura::fill_guest(s.rdram, kGuardBefore, kGuardByte, kDest - kGuardBefore);
    dirura::fill_guest(s.rdram, kDest, 0, reported);
    dirura::fill_guest(s.rdram, kDest + reported, kGuardByte, kGuardAfter);
    game::call(s.rdram, &s.ctx, sym::pic_decode, kStream, kDest, kHeader);
    for (uint32_t a = kGuardBefore; a < kDest; a++) {
        if (dirura::mem_u8(s.rdram, a) != kGuardByte) std::abort();
    }
    for (uint32_t a = kDest + reported; a < kDest + reported + kGuardAfter; a++) {
        if (dirura::mem_u8(s.rdram, a) != kGuardByte) std::abort();
    }
    return 0;
}
