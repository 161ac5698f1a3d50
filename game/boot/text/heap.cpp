// The game heap (see heap.h) and the memory clear it uses.
#include "boot/text/heap.h"

#include "game/kit.h"

namespace game::boot {

namespace heap_detail {

namespace hd = heap_descriptor;
namespace ht = heap_trailer;

inline uint32_t desc(const Guest& g, uint32_t field) { return g.u32(sym::heap_descriptor + field); }
inline uint32_t field(const Guest& g, uint32_t trailer, uint32_t f) { return g.u32(trailer + f); }

// Block size for the request in a0: the request and its trailer, rounded up
// to 8. False, with v0 = 0, for a request of 0 or less.
inline bool block_size(const Guest& g, uint32_t& need) {
    const int32_t n = static_cast<int32_t>(g.a0());
    if (n <= 0) {
        g.ret(0);
        return false;
    }
    need = (static_cast<uint32_t>(n) + 23) & ~7u;
    return true;
}

// Writes a trailer and links it between prev and next.
inline void insert(const Guest& g, uint32_t start, uint32_t size, uint32_t prev, uint32_t next) {
    const uint32_t t = start + size - ht::kSize;
    g.w32(t + ht::start, start);
    g.w32(t + ht::size, size);
    g.w32(t + ht::prev, prev);
    g.w32(t + ht::next, next);
    g.w32(next + ht::prev, t);
    g.w32(prev + ht::next, t);
}

// A trailer address that can be followed: one in the console's RAM.
inline bool is_address(uint32_t a) { return (a >> 24) == 0x80; }

}  // namespace heap_detail

namespace hd = heap_descriptor;
namespace ht = heap_trailer;

// a0 = address, a1 = bytes: writes zero over the range.
void mem_zero(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t p = g.a0();
    uint32_t n = g.a1();
    for (; n != 0 && (p & 3) != 0; n--) g.w8(p++, 0);
    for (; n >= 4; n -= 4, p += 4) g.w32(p, 0);
    for (; n != 0; n--) g.w8(p++, 0);
}

// a0 = area base, a1 = area size: clears the area and makes it an empty heap,
// forgetting every earlier block.
void heap_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t base = g.a0();
    const uint32_t size = g.a1();
    call(rdram, ctx, sym::mem_zero, base, size);
    const uint32_t end = base + size - ht::kSize;
    g.w32(sym::heap_descriptor + heap_descriptor::base, base);
    g.w32(sym::heap_descriptor + heap_descriptor::size, size);
    g.w32(sym::heap_descriptor + heap_descriptor::first_trailer, base);
    g.w32(sym::heap_descriptor + heap_descriptor::end_trailer, end);
    g.w32(base + ht::start, base);
    g.w32(base + ht::size, ht::kSize);
    g.w32(base + ht::prev, 0);
    g.w32(base + ht::next, end);
    g.w32(end + ht::start, end);
    g.w32(end + ht::size, ht::kSize);
    g.w32(end + ht::prev, base);
    g.w32(end + ht::next, 0);
}

// a0 = request (signed): the lowest gap that holds it. v0 = the block, or 0
// for a request of 0 or less or one that no gap holds. Not cleared.
void heap_alloc(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace heap_detail;
    uint32_t need;
    if (!block_size(g, need)) return;
    for (uint32_t cur = desc(g, heap_descriptor::first_trailer);;) {
        const uint32_t nx = field(g, cur, ht::next);
        if (nx == 0) break;
        const uint32_t mask = g.u32(sym::heap_align_mask);
        const uint32_t candidate = (cur + ht::kSize + mask) & ~mask;
        // The gap is compared whole: a request of 2 GB or more fits nowhere.
        const int32_t gap = static_cast<int32_t>(field(g, nx, ht::start) - candidate);
        if (gap >= 0 && static_cast<uint32_t>(gap) >= need) {
            insert(g, candidate, need, cur, nx);
            g.ret(candidate);
            return;
        }
        cur = nx;
    }
    g.ret(0);
}

// a0 = request (signed): the highest place in the highest gap that holds it.
// v0 = the block, or 0.
void heap_alloc_high(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace heap_detail;
    uint32_t need;
    if (!block_size(g, need)) return;
    uint32_t cur = desc(g, heap_descriptor::end_trailer);
    uint32_t pv = field(g, cur, ht::prev);
    while (pv != 0) {
        const uint32_t mask = g.u32(sym::heap_align_mask);
        const uint32_t top = field(g, cur, ht::start);
        const uint32_t candidate = (top - need) & ~mask;
        // A block larger than the address below the gap's top never wraps into it.
        if (top >= need && candidate >= pv + ht::kSize) {
            insert(g, candidate, need, pv, cur);
            g.ret(candidate);
            return;
        }
        cur = pv;
        pv = field(g, cur, ht::prev);
    }
    g.ret(0);
}

// a0 = a trailer whose next trailer's back link does not point to it: links
// the list up again from the end trailer.
void heap_repair(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace heap_detail;
    const uint32_t t = g.a0();
    const uint32_t e = desc(g, heap_descriptor::end_trailer);
    if (!is_address(e)) return;
    if (is_address(field(g, e, ht::prev))) {
        // Walk back from the end to the first trailer whose neighbour below
        // does not link to it, or to t itself. A back link that is not an
        // address ends the walk.
        for (uint32_t x = e; is_address(field(g, x, ht::prev));) {
            const uint32_t pv = field(g, x, ht::prev);
            if (field(g, pv, ht::next) != x) {
                g.w32(x + ht::prev, t);
                g.w32(t + ht::next, x);
                return;
            }
            if (pv == t) {
                g.w32(t + ht::next, x);
                return;
            }
            x = pv;
        }
        return;
    }
    g.w32(e + ht::prev, t);
    g.w32(e + ht::next, 0);
    g.w32(e + ht::size, ht::kSize);
    g.w32(e + ht::start, desc(g, heap_descriptor::base) + desc(g, heap_descriptor::size) - ht::kSize);
}

// a0 = a block: unlinks it and clears it, trailer included. v0 = 0 when it was
// freed; a0 when no block starts there, or when a broken back link was met
// (and repaired) on the way.
void heap_free(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace heap_detail;
    const uint32_t p = g.a0();
    for (uint32_t cur = desc(g, heap_descriptor::first_trailer); cur != 0;) {
        const uint32_t nx = field(g, cur, ht::next);
        if (nx != 0 && field(g, nx, ht::prev) != cur) {
            call(rdram, ctx, sym::heap_repair, cur);
            g.ret(p);
            return;
        }
        // The first and end trailers are not blocks and are never freed.
        const uint32_t pv = field(g, cur, ht::prev);
        if (field(g, cur, ht::start) == p && pv != 0 && nx != 0) {
            g.w32(pv + ht::next, nx);
            g.w32(nx + ht::prev, pv);
            call(rdram, ctx, sym::mem_zero, p, field(g, cur, ht::size));
            g.ret(0);
            return;
        }
        cur = nx;
    }
    g.ret(p);
}

// The page-aligned allocators: the plain allocator with a 4 KB alignment mask,
// which returns to 8 bytes afterwards.
namespace heap_detail {
inline constexpr uint32_t kAlignDefault = 7;
inline constexpr uint32_t kAlignPage = 0xFFF;

inline void alloc_with_mask(uint8_t* rdram, MipsContext* ctx, uint32_t allocator) {
    Guest g(rdram, ctx);
    g.w32(sym::heap_align_mask, kAlignPage);
    const uint32_t block = call(rdram, ctx, allocator, g.a0());
    g.w32(sym::heap_align_mask, kAlignDefault);
    g.ret(block);
}

// The plain allocator, then the n requested bytes cleared when it gave a block.
inline void alloc_cleared(uint8_t* rdram, MipsContext* ctx, uint32_t allocator) {
    Guest g(rdram, ctx);
    const uint32_t n = g.a0();
    const uint32_t block = call(rdram, ctx, allocator, n);
    if (block != 0) call(rdram, ctx, sym::mem_zero, block, n);
    g.ret(block);
}
}  // namespace heap_detail

void heap_alloc_page_aligned(uint8_t* rdram, MipsContext* ctx) {
    heap_detail::alloc_with_mask(rdram, ctx, sym::heap_alloc);
}

void heap_alloc_high_page_aligned(uint8_t* rdram, MipsContext* ctx) {
    heap_detail::alloc_with_mask(rdram, ctx, sym::heap_alloc_high);
}

void heap_alloc_zeroed(uint8_t* rdram, MipsContext* ctx) { heap_detail::alloc_cleared(rdram, ctx, sym::heap_alloc); }

void heap_alloc_high_zeroed(uint8_t* rdram, MipsContext* ctx) {
    heap_detail::alloc_cleared(rdram, ctx, sym::heap_alloc_high);
}

// a0 = destination, a1 = source, a2 = bytes: copied one byte at a time upwards.
void mem_copy(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t d = g.a0(), s = g.a1(), n = g.a2();
    for (uint32_t i = 0; i < n; i++) g.w8(d + i, g.u8(s + i));
}

// Walks the list from the first trailer and repairs every broken back link on
// the way.
void heap_verify(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace heap_detail;
    for (uint32_t cur = desc(g, heap_descriptor::first_trailer); cur != 0; cur = field(g, cur, ht::next)) {
        const uint32_t nx = field(g, cur, ht::next);
        if (nx != 0 && field(g, nx, ht::prev) != cur) call(rdram, ctx, sym::heap_repair, cur);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(mem_zero, 0x74),
    QV_FN(mem_copy, 0x30),
    QV_FN(heap_init, 0x8C),
    QV_FN(heap_alloc, 0xA4),
    QV_FN(heap_alloc_page_aligned, 0x30),
    QV_FN(heap_alloc_high, 0x9C),
    QV_FN(heap_alloc_high_page_aligned, 0x30),
    QV_FN(heap_alloc_zeroed, 0x34),
    QV_FN(heap_alloc_high_zeroed, 0x34),
    QV_FN(heap_repair, 0xA8),
    QV_FN(heap_free, 0x90),
    QV_FN(heap_verify, 0xA0))
// clang-format on

}  // namespace game::boot
