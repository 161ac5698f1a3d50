// The picture decoder: bit reader, header, colour cache, run and chain
// decoding, pixel routines and the mark bitset.
#include "boot/process/picture.h"

#include "boot/engine/frame.h"
#include "dirura/log.h"
#include "game/kit.h"

namespace game::boot {

namespace picture_detail {

namespace ph = pic_header;
namespace ps = pic_state;

// Longest comment or filler the header scan follows before it gives up on
// the stream.
inline constexpr uint32_t kHeaderScanLimit = 0x10000;

// Shifts as the console's variable shifts do them (by the low 5 bits).
inline uint32_t sll(uint32_t v, uint32_t s) { return v << (s & 31); }
inline uint32_t srl(uint32_t v, uint32_t s) { return v >> (s & 31); }

inline uint32_t read_bits(const Guest& g, uint32_t n) { return call(g.rdram(), g.ctx(), sym::bits_read, n); }
inline uint32_t read_bit(const Guest& g) { return call(g.rdram(), g.ctx(), sym::bits_read1); }

inline int32_t width(const Guest& g) { return g.s32(sym::pic_width); }
inline int32_t height(const Guest& g) { return g.s32(sym::pic_height); }
inline uint32_t even_width(int32_t w) { return (static_cast<uint32_t>(w) + 1) & ~1u; }

// The index of pixel (x, y), row-major with rows of the width (or of the
// even width for 4-bit pictures), when (x, y) lies in the picture.
inline bool pixel_at(const Guest& g, uint32_t x_word, uint32_t y_word, bool even_rows, uint32_t& index) {
    const int32_t x = static_cast<int32_t>(x_word);
    const int32_t y = static_cast<int32_t>(y_word);
    const int32_t w = width(g);
    if (x < 0 || x >= w || y < 0 || y >= height(g)) return false;
    const uint32_t row = even_rows ? even_width(w) : static_cast<uint32_t>(w);
    index = static_cast<uint32_t>(y) * row + static_cast<uint32_t>(x);
    return true;
}

// Size in bytes of the decoded picture (pixels and palette) that the caller
// reserves. 4-bit rows are padded to an even width, and the size covers them.
inline uint64_t picture_bytes(uint32_t w, uint32_t h, uint32_t depth, uint32_t kind) {
    const uint64_t n = uint64_t{w} * h;
    const uint64_t padded = uint64_t{even_width(static_cast<int32_t>(w))} * h;
    if (kind == pic_kind::indexed_plain) return padded * depth / 8;
    if (kind == pic_kind::direct) return n * 2;
    const uint64_t m = depth == 4 ? padded : n;
    return (m * depth / 8 + 2 * (m & 1) + (depth == 4 ? 32 : 0) + (depth == 8 ? 512 : 0) + 7) & ~uint64_t{7};
}

// True when [addr, addr + bytes) lies inside the destination that the header
// describes (its pixels address and its size).
inline bool fits(const Guest& g, uint32_t header, uint32_t addr, uint32_t bytes) {
    const uint32_t offset = addr - g.u32(header + ph::pixels);
    const uint32_t size = g.u32(header + ph::size);
    return offset <= size && bytes <= size - offset;
}

// Working colour (B 15-11, G 10-6, R 5-1, I 0) to RGBA5551 and back: the
// fields at 15-11 and 5-1 trade places.
inline uint32_t swap_red_blue(uint32_t c) { return ((c & 0x3E) << 10) | (c & 0x07C0) | ((c >> 10) & 0x3E) | (c & 1); }

inline void store(const Guest& g, uint32_t header, int32_t x, int32_t y, uint32_t colour) {
    call(g.rdram(), g.ctx(), g.u32(header + ph::store), header, x, y, colour);
}
inline uint32_t fetch(const Guest& g, uint32_t header, int32_t x, int32_t y) {
    return call(g.rdram(), g.ctx(), g.u32(header + ph::fetch), header, x, y);
}

// Follows a chain's moves from (x, y). Returns false at the end code.
inline bool chain_move(const Guest& g, int32_t& x) {
    switch (read_bits(g, 2)) {
        case 1: x -= 1; break;
        case 2: break;
        case 3: x += 1; break;
        default:
            if (read_bit(g) == 0) return false;
            x += read_bit(g) != 0 ? 2 : -2;
            break;
    }
    return true;
}

// The mark bitset for n pixels from pic_scratch_alloc; 0 when there is no
// scratch. from_heap tells whether it must be returned to the heap.
struct Scratch {
    uint32_t addr;
    bool from_heap;
};
inline Scratch bitset_alloc(const Guest& g, uint32_t n) {
    GuestFrame flag(g.ctx(), 8);
    g.w32(flag.addr(), 0);
    const uint32_t addr = call(g.rdram(), g.ctx(), sym::pic_scratch_alloc, n / 8 + 1, flag.addr());
    return {addr, g.u32(flag.addr()) != 0};
}
inline void bitset_release(const Guest& g, const Scratch& s) {
    if (s.from_heap) call(g.rdram(), g.ctx(), sym::heap_free, s.addr);
}
inline bool marked(const Guest& g, uint32_t i) { return call(g.rdram(), g.ctx(), sym::bitset_test, i) != 0; }

inline void refuse_without_scratch(const Guest& g, uint32_t n) {
    log_printf("[pic] picture of %d x %d not decoded: no scratch for %u pixel marks\n", width(g), height(g), n);
}

// Shared start of the indexed decoders: the index buffer, then the marks,
// then (kind 1) the palette after the indices.
inline Scratch start_indexed(const Guest& g, uint32_t dest, uint32_t header, uint32_t n, uint32_t index_bytes,
                             uint32_t palette_entries) {
    g.w32(sym::pic_pixels8, dest);
    g.w32(header + ph::pixels, dest);
    const Scratch marks = bitset_alloc(g, n);
    if (marks.addr == 0) {
        refuse_without_scratch(g, n);
        return marks;
    }
    g.w32(sym::pic_marks, marks.addr);
    if (g.u32(header + ph::kind) == pic_kind::indexed) {
        g.w32(header + ph::palette, (dest + index_bytes + 7) & ~7u);
        call(g.rdram(), g.ctx(), sym::pic_read_palette, header, palette_entries);
    }
    return marks;
}

// Every unmarked pixel of n pixels of `Bytes` bytes takes the value of the
// marked pixel before it (0 before the first), within the destination.
template <uint32_t Bytes>
void fill_forward(const Guest& g, uint32_t header, uint32_t dest, uint32_t n) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < n && fits(g, header, dest + Bytes * i, Bytes); i++) {
        const uint32_t a = dest + Bytes * i;
        if (marked(g, i)) value = Bytes == 2 ? g.u16(a) : g.u8(a);
        if constexpr (Bytes == 2) {
            g.w16(a, value);
        } else {
            g.w8(a, value);
        }
    }
}

}  // namespace picture_detail

void pic_open(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t stream = g.a0();
    const uint32_t header = g.a1();
    call(rdram, ctx, sym::bits_init, stream);
    call(rdram, ctx, sym::pic_cache_init);
    g.w32(header + pic_header::stream, stream);
    call(rdram, ctx, sym::pic_parse_header, header);
    g.ret(header);
}

void pic_decode(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    const uint32_t stream = g.a0();
    const uint32_t dest = g.a1();
    const uint32_t header = g.a2();
    g.ret(header);
    const uint32_t depth = g.u32(header + ph::depth);
    uint32_t put, get, decoder;
    bool cache_again = false;
    switch (depth) {
        case 4:
            put = sym::pic_put4;
            get = sym::pic_get4;
            decoder = sym::pic_decode_4;
            break;
        case 8:
            put = sym::pic_put8;
            get = sym::pic_get8;
            decoder = sym::pic_decode_8;
            break;
        case 15:
            put = sym::pic_put15;
            get = sym::pic_get16;
            decoder = sym::pic_decode_15;
            cache_again = true;
            break;
        case 16:
            put = sym::pic_put16;
            get = sym::pic_get16;
            decoder = sym::pic_decode_16;
            cache_again = true;
            break;
        default: return;
    }
    const uint64_t bytes = picture_bytes(static_cast<uint32_t>(width(g)), static_cast<uint32_t>(height(g)), depth,
                                         g.u32(header + ph::kind));
    if (bytes > kPicMaxBytes) return;  // refused by pic_open already
    g.w32(header + ph::store, put);
    g.w32(header + ph::fetch, get);
    if (cache_again) call(rdram, ctx, sym::pic_cache_init);
    call(rdram, ctx, decoder, stream, dest, header);
    g.ret(header);
}

void pic_decode_15(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    const uint32_t dest = g.a1();
    const uint32_t header = g.a2();
    g.w32(sym::pic_pixels16, dest);
    g.w32(header + ph::pixels, dest);
    const uint32_t n = static_cast<uint32_t>(width(g)) * static_cast<uint32_t>(height(g));
    for (uint32_t i = 0; i < n && fits(g, header, dest + 2 * i, 2); i++) g.w16(dest + 2 * i, 0);
    call(rdram, ctx, sym::pic_decode_direct, header);
    if (g.u32(sym::pic_key) != kPicNoKey) call(rdram, ctx, sym::pic_apply_key, header);
    g.ret(dest);
}

void pic_decode_16(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    const uint32_t dest = g.a1();
    const uint32_t header = g.a2();
    g.ret(dest);
    g.w32(sym::pic_pixels16, dest);
    g.w32(header + ph::pixels, dest);
    const uint32_t n = static_cast<uint32_t>(width(g)) * static_cast<uint32_t>(height(g));
    const Scratch marks = bitset_alloc(g, n);
    if (marks.addr == 0) {
        refuse_without_scratch(g, n);
        return;
    }
    g.w32(sym::pic_marks, marks.addr);
    call(rdram, ctx, sym::pic_decode_sparse, header);
    fill_forward<2>(g, header, dest, n);
    bitset_release(g, marks);
    g.ret(dest);
}

void pic_decode_8(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    const uint32_t dest = g.a1();
    const uint32_t header = g.a2();
    g.ret(dest);
    const uint32_t n = static_cast<uint32_t>(width(g)) * static_cast<uint32_t>(height(g));
    const Scratch marks = start_indexed(g, dest, header, n, n, 256);
    if (marks.addr == 0) return;
    call(rdram, ctx, sym::pic_decode_sparse, header);
    fill_forward<1>(g, header, dest, n);
    bitset_release(g, marks);
    g.ret(dest);
}

void pic_decode_4(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    const uint32_t dest = g.a1();
    const uint32_t header = g.a2();
    g.ret(dest);
    const int32_t w2 = static_cast<int32_t>(even_width(width(g)));
    const int32_t h = height(g);
    const uint32_t n = static_cast<uint32_t>(w2) * static_cast<uint32_t>(h);
    const Scratch marks = start_indexed(g, dest, header, n, n / 2, 16);
    if (marks.addr == 0) return;
    call(rdram, ctx, sym::pic_decode_sparse, header);
    uint32_t index = 0;
    uint32_t i = 0;
    for (int32_t y = 0; y < h; y++) {
        for (int32_t x = 0; x < w2; x++, i++) {
            if (marked(g, i)) index = call(rdram, ctx, sym::pic_get4, header, x, y);
            call(rdram, ctx, sym::pic_put4, header, x, y, index);
        }
    }
    bitset_release(g, marks);
    g.ret(dest);
}

void pic_read_palette(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    const uint32_t header = g.a0();
    const uint32_t count = g.a1();
    const uint32_t palette = g.u32(header + ph::palette);
    const uint32_t key = g.u32(sym::pic_key);
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t gr = read_bits(g, 5);
        const uint32_t r = read_bits(g, 5);
        const uint32_t b = read_bits(g, 5);
        const uint32_t intensity = read_bits(g, 1);
        uint32_t entry = (r << 11) | (gr << 6) | (b << 1) | intensity;
        if (key != kPicNoKey && (entry & 0xFFFE) == key) entry &= 0xFFFE;
        if (fits(g, header, palette + 2 * i, 2)) g.w16(palette + 2 * i, entry);
    }
}

void pic_parse_header(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    const uint32_t header = g.a0();
    for (int i = 0; i < 3; i++) read_bits(g, 8);
    uint32_t key = kPicNoKey;
    bool terminated = true;
    const uint32_t first = read_bits(g, 8);
    if (first != 0x1A) {
        const uint32_t b1 = read_bits(g, 8), b2 = read_bits(g, 8), b3 = read_bits(g, 8);
        key = call(rdram, ctx, sym::pic_hex4, first, b1, b2, b3);
        uint32_t n = 0;
        while (read_bits(g, 8) != 0x1A) {
            if (++n >= kHeaderScanLimit) {
                terminated = false;
                break;
            }
        }
    }
    uint32_t n = 0;
    while (terminated && read_bits(g, 8) != 0x00) {
        if (++n >= kHeaderScanLimit) terminated = false;
    }
    if (!terminated) {
        log_printf("[pic] picture at 0x%08X refused: its header never ends\n", g.u32(header + ph::stream));
        for (uint32_t f : {ph::width, ph::height, ph::depth, ph::size, ph::pixels, ph::palette}) g.w32(header + f, 0);
        g.w32(header + ph::kind, pic_kind::direct);
        g.w32(header + ph::key, kPicNoKey);
        g.w32(sym::pic_width, 0);
        g.w32(sym::pic_height, 0);
        g.w32(sym::pic_key, kPicNoKey);
        return;
    }
    read_bits(g, 8);
    const uint32_t type = read_bits(g, 4);
    read_bits(g, 4);
    const uint32_t depth = read_bits(g, 16);
    const uint32_t w = read_bits(g, 16);
    const uint32_t h = read_bits(g, 16);
    g.w32(sym::pic_width, w);
    g.w32(sym::pic_height, h);
    g.w32(sym::pic_key, key);
    g.w32(header + ph::width, w);
    g.w32(header + ph::height, h);
    g.w32(header + ph::depth, depth);
    g.w32(header + ph::pixels, 0);
    g.w32(header + ph::palette, 0);
    g.w32(header + ph::key, key);
    uint32_t kind;
    if (type == 4) {
        kind = pic_kind::indexed_plain;
    } else if (depth == 15 || depth == 16) {
        kind = pic_kind::direct;
    } else {
        kind = pic_kind::indexed;
    }
    g.w32(header + ph::kind, kind);
    const uint64_t bytes = picture_bytes(w, h, depth, kind);
    if (bytes > kPicMaxBytes) {
        log_printf("[pic] picture of %u x %u at depth %u refused: %llu bytes exceed the console's memory\n", w, h,
                   depth, static_cast<unsigned long long>(bytes));
        g.w32(header + ph::size, 0);
        return;
    }
    g.w32(header + ph::size, static_cast<uint32_t>(bytes));
}

void pic_decode_direct(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    const uint32_t header = g.a0();
    const int32_t w = width(g);
    const int32_t h = height(g);
    if (w <= 0 || h <= 0) return;
    const bool depth16 = g.u32(header + ph::depth) == 16;
    int32_t x = -1, y = 0;
    uint32_t colour = 0;
    auto advance = [&] {
        if (++x >= w) {
            x = 0;
            if (++y >= h) return false;
        }
        return true;
    };
    for (;;) {
        const uint32_t run = call(rdram, ctx, sym::pic_read_length);
        for (uint32_t i = 1; i < run; i++) {
            if (!advance()) return;
            const uint32_t p = fetch(g, header, x, y);
            // A pixel that a chain already set lends the run its colour.
            if (p != 0) colour = depth16 ? p : (p & 0xFFFE);
            store(g, header, x, y, colour);
        }
        if (!advance()) return;
        colour = call(rdram, ctx, sym::pic_read_colour, g.u32(header + ph::depth));
        store(g, header, x, y, colour);
        if (read_bit(g) != 0) call(rdram, ctx, sym::pic_chain_direct, header, x, y, colour);
    }
}

void pic_chain_direct(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    const uint32_t header = g.a0();
    int32_t x = static_cast<int32_t>(g.a1());
    int32_t y = static_cast<int32_t>(g.a2());
    const uint32_t colour = g.a3();
    while (chain_move(g, x)) {
        if (x >= width(g)) return;
        y++;
        if (y < height(g)) store(g, header, x, y, colour);
    }
}

void pic_decode_sparse(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    const uint32_t header = g.a0();
    store(g, header, 0, 0, 0);
    const int32_t w = width(g);
    const int32_t h = height(g);
    if (w <= 0 || h <= 0) return;
    const int64_t total = int64_t{w} * h;
    const uint32_t depth = g.u32(header + ph::depth);
    // The position never wraps: a length that runs past the end ends the
    // picture, however many bits it was given.
    int64_t p = -1;
    do {
        p += call(rdram, ctx, sym::pic_read_length);
        if (p < total) {
            const int32_t x = static_cast<int32_t>(p % w);
            const int32_t y = static_cast<int32_t>(p / w);
            const uint32_t colour = call(rdram, ctx, sym::pic_read_colour, depth);
            store(g, header, x, y, colour);
            if (read_bit(g) != 0) call(rdram, ctx, sym::pic_chain_sparse, header, x, y, colour);
        }
    } while (p < total);
}

void pic_chain_sparse(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    const uint32_t header = g.a0();
    int32_t x = static_cast<int32_t>(g.a1());
    int32_t y = static_cast<int32_t>(g.a2());
    const uint32_t colour = g.a3();
    while (chain_move(g, x)) {
        y++;
        store(g, header, x, y, colour);
    }
}

void pic_read_length(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    uint32_t k = 1;
    while (read_bit(g) != 0) k++;
    g.ret(read_bits(g, k) + sll(1, k) - 1);
}

void pic_read_colour(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    const uint32_t depth = g.a0();
    if (depth < 15) {
        g.ret(read_bits(g, depth));
    } else if (read_bit(g) == 0) {
        g.ret(call(rdram, ctx, sym::pic_cache_add, read_bits(g, depth), depth));
    } else {
        g.ret(call(rdram, ctx, sym::pic_cache_get, read_bits(g, 7), depth));
    }
}

void pic_cache_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    for (uint32_t i = 0; i < pic_state::kCacheEntries; i++) {
        const uint32_t e = sym::pic_cache + pic_state::kCacheEntrySize * i;
        g.w16(e + 0, 0);
        g.w16(e + 2, i == 0 ? pic_state::kCacheEntries - 1 : i - 1);
        g.w16(e + 4, i == pic_state::kCacheEntries - 1 ? 0 : i + 1);
    }
    g.w32(sym::pic_cache_head, 0);
}

void pic_cache_add(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    const uint32_t v = g.a0();
    const uint32_t head = g.u16(sym::pic_cache + pic_state::kCacheEntrySize * g.u32(sym::pic_cache_head) + 4);
    g.w32(sym::pic_cache_head, head);
    const uint32_t e = sym::pic_cache + pic_state::kCacheEntrySize * head;
    if (g.a1() == 16) {
        const uint32_t colour = (((v & 0x3E) << 10) | ((v & 0xFFC0) >> 5) | (v & 1)) & 0xFFFF;
        g.w16(e, colour);
        g.ret(colour);
    } else {
        const uint32_t colour = (((v & 0x1F) << 10) + ((v >> 5) & 0x3FF)) & 0xFFFF;
        g.w16(e, colour);
        g.ret((colour * 2) & 0xFFFF);
    }
}

void pic_cache_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    const uint32_t i = g.a0() % pic_state::kCacheEntries;
    auto entry = [](uint32_t k) { return sym::pic_cache + pic_state::kCacheEntrySize * k; };
    const uint32_t head = g.u32(sym::pic_cache_head);
    if (i != head) {
        // Take the entry out of the ring and put it back right after the head.
        const uint32_t prev = g.u16(entry(i) + 2);
        const uint32_t next = g.u16(entry(i) + 4);
        g.w16(entry(prev) + 4, next);
        g.w16(entry(next) + 2, prev);
        const uint32_t after = g.u16(entry(head) + 4);
        g.w16(entry(i) + 2, head);
        g.w16(entry(i) + 4, after);
        g.w16(entry(after) + 2, i);
        g.w16(entry(head) + 4, i);
        g.w32(sym::pic_cache_head, i);
    }
    const uint32_t colour = g.u16(entry(i));
    g.ret(g.a1() == 16 ? colour : (colour * 2) & 0xFFFF);
}

void pic_get16(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    uint32_t i;
    g.ret(pixel_at(g, g.a1(), g.a2(), false, i) ? swap_red_blue(g.u16(g.u32(sym::pic_pixels16) + 2 * i)) : 0);
}

void pic_put15(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    const uint32_t header = g.a0();
    const uint32_t colour = g.a3() & 0xFFFF;
    uint32_t i;
    if (!pixel_at(g, g.a1(), g.a2(), false, i)) return;
    const uint32_t addr = g.u32(sym::pic_pixels16) + 2 * i;
    if (!fits(g, header, addr, 2)) return;
    const uint32_t alpha = g.u32(header + ph::depth) == 16 ? (colour & 1) : 1;
    g.w16(addr, (swap_red_blue(colour) & 0xFFFE) | alpha);
}

void pic_clear_pixel(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    uint32_t i;
    if (pixel_at(g, g.a0(), g.a1(), false, i)) g.w16(g.u32(sym::pic_pixels16) + 2 * i, 0);
}

void pic_put16(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    uint32_t i;
    if (!pixel_at(g, g.a1(), g.a2(), false, i)) return;
    const uint32_t addr = g.u32(sym::pic_pixels16) + 2 * i;
    if (!fits(g, g.a0(), addr, 2)) return;
    g.w16(addr, swap_red_blue(g.a3() & 0xFFFF));
    call(rdram, ctx, sym::bitset_set, i);
}

void pic_get8(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    uint32_t i;
    g.ret(pixel_at(g, g.a1(), g.a2(), false, i) ? g.u8(g.u32(sym::pic_pixels8) + i) : 0);
}

void pic_put8(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    uint32_t i;
    if (!pixel_at(g, g.a1(), g.a2(), false, i)) return;
    const uint32_t addr = g.u32(sym::pic_pixels8) + i;
    if (!fits(g, g.a0(), addr, 1)) return;
    g.w8(addr, g.a3());
    call(rdram, ctx, sym::bitset_set, i);
}

void pic_get4(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    const int32_t x = static_cast<int32_t>(g.a1());
    const uint32_t w2 = even_width(width(g));
    uint32_t i;
    // Reads may reach the pad column of odd-width rows.
    if (x < 0 || static_cast<uint32_t>(x) >= w2 || !pixel_at(g, 0, g.a2(), true, i)) {
        g.ret(0);
        return;
    }
    i += static_cast<uint32_t>(x);
    const uint32_t byte = g.u8(g.u32(sym::pic_pixels8) + i / 2);
    g.ret((i & 1) == 0 ? byte >> 4 : byte & 0xF);
}

void pic_put4(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    const uint32_t value = g.a3() & 0xF;
    uint32_t i;
    if (!pixel_at(g, g.a1(), g.a2(), true, i)) return;
    const uint32_t addr = g.u32(sym::pic_pixels8) + i / 2;
    if (!fits(g, g.a0(), addr, 1)) return;
    g.w8(addr, g.u8(addr) | ((i & 1) == 0 ? value << 4 : value));
    call(rdram, ctx, sym::bitset_set, i);
}

void pic_hex4(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    const uint32_t chars[4] = {g.a0() & 0xFF, g.a1() & 0xFF, g.a2() & 0xFF, g.a3() & 0xFF};
    uint32_t value = 0;
    for (uint32_t k = 0; k < 4; k++) {
        uint32_t p = 0;
        while (p < 16 && g.u8(sym::pic_hex_digits + p) != chars[k]) p++;
        if (p == 16) {
            g.ret(kPicNoKey);
            return;
        }
        value += p << (12 - 4 * k);
    }
    g.ret(value);
}

void pic_apply_key(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    const uint32_t header = g.a0();
    const uint32_t key = g.u32(sym::pic_key);
    const int32_t w = width(g);
    const int32_t h = height(g);
    for (int32_t y = 0; y < h; y++) {
        for (int32_t x = 0; x < w; x++) {
            if ((call(rdram, ctx, sym::pic_get16, header, x, y) & 0xFFFE) == key) {
                call(rdram, ctx, sym::pic_clear_pixel, x, y);
            }
        }
    }
}

void bitset_set(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t i = g.a0();
    const uint32_t addr = g.u32(sym::pic_marks) + (i >> 3);
    g.w8(addr, g.u8(addr) | (1u << (i & 7)));
}

void bitset_test(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t i = g.a0();
    g.ret((g.u8(g.u32(sym::pic_marks) + (i >> 3)) >> (i & 7)) & 1);
}

void pic_scratch_alloc(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    const uint32_t size = (g.a0() + 7) & ~7u;
    const uint32_t flag = g.a1();
    uint32_t addr = call(rdram, ctx, sym::heap_alloc, size);
    if (addr != 0) {
        g.w32(flag, 1);
    } else {
        if (g.u16(sym::frame_hold_word) == 0) {
            g.ret(0);
            return;
        }
        const uint32_t number = g.u16(frame::kScratchFrameIndex);
        const uint32_t k = number == 2 ? 0 : number + 1;
        const bool expanded = call(rdram, ctx, sym::memory_is_expanded) != 0;
        const uint32_t buffer_size = frame::color_image_size(expanded);
        // A frame buffer cannot hold more than itself.
        if (size > buffer_size) {
            g.ret(0);
            return;
        }
        addr = frame::color_image_address(expanded, k);
    }
    for (uint32_t i = 0; i < size / 4; i++) g.w32(addr + 4 * i, 0);
    g.ret(addr);
}

void bits_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(sym::pic_bits_left, 0);
    g.w32(sym::pic_current_byte, 0);
    g.w32(sym::pic_next_byte, g.a0());
}

void bits_read1(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    const int32_t count = g.s32(sym::pic_bits_left) - 1;
    if (count < 0) {
        const uint32_t addr = g.u32(sym::pic_next_byte);
        const uint32_t byte = g.u8(addr);
        g.w32(sym::pic_next_byte, addr + 1);
        g.w32(sym::pic_current_byte, byte);
        g.w32(sym::pic_bits_left, 7);
        g.ret((byte >> 7) & 1);
        return;
    }
    g.w32(sym::pic_bits_left, static_cast<uint32_t>(count));
    g.ret(srl(g.u32(sym::pic_current_byte), static_cast<uint32_t>(count)) & 1);
}

void bits_read(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace picture_detail;
    int32_t n = static_cast<int32_t>(g.a0());
    int32_t count = g.s32(sym::pic_bits_left);
    uint32_t byte = g.u32(sym::pic_current_byte);
    uint32_t addr = g.u32(sym::pic_next_byte);
    uint32_t result = 0;
    while (count < n) {
        n -= count;
        result |= sll(byte & (sll(1, count) - 1), n);
        byte = g.u8(addr++);
        count = 8;
    }
    count -= n;
    result |= srl(byte, count) & (sll(1, n) - 1);
    g.w32(sym::pic_bits_left, static_cast<uint32_t>(count));
    g.w32(sym::pic_current_byte, byte);
    g.w32(sym::pic_next_byte, addr);
    g.ret(result);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(pic_open, 0x80),
    QV_FN(pic_decode, 0xFC),
    QV_FN(pic_decode_15, 0xE4),
    QV_FN(pic_decode_16, 0x118),
    QV_FN(pic_decode_8, 0x128),
    QV_FN(pic_decode_4, 0x1A4),
    QV_FN(pic_read_palette, 0xEC),
    QV_FN(pic_parse_header, 0x24C),
    QV_FN(pic_decode_direct, 0x178),
    QV_FN(pic_chain_direct, 0x144),
    QV_FN(pic_decode_sparse, 0x148),
    QV_FN(pic_chain_sparse, 0x14C),
    QV_FN(pic_read_length, 0x54),
    QV_FN(pic_read_colour, 0x7C),
    QV_FN(pic_cache_init, 0x80),
    QV_FN(pic_cache_add, 0xC4),
    QV_FN(pic_cache_get, 0xCC),
    QV_FN(pic_get16, 0x68),
    QV_FN(pic_put15, 0xA0),
    QV_FN(pic_clear_pixel, 0x5C),
    QV_FN(pic_put16, 0xCC),
    QV_FN(pic_get8, 0x2C),
    QV_FN(pic_put8, 0xA0),
    QV_FN(pic_get4, 0x88),
    QV_FN(pic_put4, 0xD4),
    QV_FN(pic_hex4, 0x78),
    QV_FN(pic_apply_key, 0xA4),
    QV_FN(bitset_set, 0x2C),
    QV_FN(bitset_test, 0x34),
    QV_FN(pic_scratch_alloc, 0x114),
    QV_FN(bits_init, 0x30),
    QV_FN(bits_read1, 0x6C),
    QV_FN(bits_read, 0xA0))
// clang-format on

}  // namespace game::boot
