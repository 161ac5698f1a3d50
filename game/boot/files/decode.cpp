// The decoders of the game's compressed stream: back-references into the last
// 1024 output bytes, literal runs, byte runs and zero runs, in blocks that
// start on 16-byte boundaries of the cartridge.
//
// decode_memory decodes a stream lying whole in memory; decode_stream reads
// the cartridge through input stream A in chunks of 8 KB and understands
// multi-plane blocks; decode_staged reads through input stream B and stops
// after a budget of input bytes, keeping its state in guest memory.
//
// The data are the game's own, but a damaged stream must not spill: every
// decoder reads only the bytes of its stream (a token or header cut by the
// stream's end stops decoding), never reads or writes below its destination
// (a back-reference reaching before it stops decoding) and never lets the
// output pointer wrap. A stopped decode returns the output end reached.
#include "files.h"
#include "game/kit.h"

namespace game::boot {
namespace decode_detail {

// What the staged decoder keeps of the token it ran last.
struct Token {
    uint32_t b0 = 0;
    uint32_t fill = 0;
    uint32_t count = 0;
    uint32_t distance = 0;
    uint32_t source = 0;
};

// True when n writes at out with the given step stay below the top of the
// address space.
inline bool output_fits(uint32_t out, uint32_t n, uint32_t step) {
    return uint64_t{out} + uint64_t{n} * step <= 0xFFFFFFFFull;
}

// Input of decode_memory: bytes in guest memory up to the stream's end.
struct MemoryInput {
    const Guest& g;
    uint32_t ptr;
    uint32_t end;

    bool read(uint32_t& v) {
        if (ptr >= end) return false;
        v = g.u8(ptr);
        ptr++;
        return true;
    }
};

// Input of decode_stream and decode_staged: the byte at the input pointer,
// then the stream's next-byte routine. Nothing is read once the stream's
// bytes are consumed.
struct StreamInput {
    const Guest& g;
    uint32_t rec;
    uint32_t ptr;
    uint32_t next_byte_fn;

    int32_t unconsumed() const { return g.s32(rec + stream_input::unconsumed); }
    uint32_t position() const { return g.u32(rec + stream_input::position); }
    void advance() { ptr = call(g.rdram(), g.ctx(), next_byte_fn, ptr); }
    bool read(uint32_t& v) {
        if (unconsumed() < 0) return false;
        v = g.u8(ptr);
        advance();
        return true;
    }
    bool read_header(uint32_t& header) {
        header = 0;
        for (int i = 0; i < 4; i++) {
            uint32_t b;
            if (!read(b)) return false;
            header = (header << 8) | b;
        }
        return true;
    }
    // Skips pad bytes up to the next 16-byte boundary after a block's nominal end.
    void align(uint32_t end) {
        for (uint32_t k = end; k % kBlockAlign != 0; k++) advance();
    }
};

// Runs one token, writing every step-th byte from out. floor is the
// destination's start. Returns false, with out at the last byte written,
// when the stream is damaged: input cut inside the token, a back-reference
// before the destination, or output that would wrap.
template <class Input>
bool run_token(const Guest& g, Input& in, uint32_t& out, uint32_t floor, uint32_t step, Token& t) {
    uint32_t b0;
    if (!in.read(b0)) return false;
    t = Token{b0};
    if (b0 < 0x80) {
        uint32_t b1;
        if (!in.read(b1)) return false;
        t.distance = ((b0 << 8) | b1) & 0x3FF;
        t.count = (b0 >> 2) + 2;
        const uint64_t back = uint64_t{t.distance} * step;
        if (back > out - floor || !output_fits(out, t.count, step)) return false;
        uint32_t src = out - static_cast<uint32_t>(back);
        for (uint32_t i = 0; i < t.count; i++) {
            g.w8(out, g.u8(src));
            src += step;
            out += step;
        }
        t.source = src;
        return true;
    }
    if (b0 < 0xA0) {
        t.count = b0 & 0x1F;
        if (!output_fits(out, t.count, step)) return false;
        for (uint32_t i = 0; i < t.count; i++) {
            uint32_t v;
            if (!in.read(v)) return false;
            g.w8(out, v);
            out += step;
        }
        return true;
    }
    if (b0 < 0xE0) {
        t.count = (b0 & 0x1F) + 2;
        if (!in.read(t.fill)) return false;
    } else if (b0 < 0xFF) {
        t.count = (b0 & 0x1F) + 2;
    } else {
        uint32_t n;
        if (!in.read(n)) return false;
        t.count = n + 2;
    }
    if (!output_fits(out, t.count, step)) return false;
    for (uint32_t i = 0; i < t.count; i++) {
        g.w8(out, t.fill);
        out += step;
    }
    return true;
}

// Next byte of an input stream: counts the byte consumed and refills the
// buffer when it runs empty. a0 = input pointer; v0 = pointer to the next byte.
template <uint32_t Rec, uint32_t Buffer, uint32_t RefillFn>
void next_byte(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    g.w32(Rec + stream_input::position, g.u32(Rec + stream_input::position) + 1);
    const uint32_t left = g.u32(Rec + stream_input::buffered) - 1;
    g.w32(Rec + stream_input::buffered, left);
    g.w32(Rec + stream_input::unconsumed, g.u32(Rec + stream_input::unconsumed) - 1);
    if (left == 0) {
        call(rdram, ctx, RefillFn);
        g.ret(Buffer);
        return;
    }
    g.ret(p + 1);
}

// Reads the next chunk of at most 8 KB into the buffer. Transfers have even
// lengths, so the last chunk of an odd stream reads one byte past it.
template <uint32_t Rec, uint32_t Buffer>
void refill(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t n = stream_input::buffer_size;
    uint32_t left = g.u32(Rec + stream_input::to_read) - stream_input::buffer_size;
    if (static_cast<int32_t>(left) < 0) {
        n = stream_input::buffer_size + ((left + 1) & ~1u);
        left = 0;
    }
    g.w32(Rec + stream_input::to_read, left);
    g.w32(Rec + stream_input::buffered, n);
    const uint32_t chunk = g.u32(Rec + stream_input::next_chunk);
    if (static_cast<int32_t>(n) > 0) call(rdram, ctx, sym::rom_read, chunk, Buffer, n);
    g.w32(Rec + stream_input::next_chunk, chunk + n);
}

// Sets up an input stream record for a stream at a cartridge offset.
inline void open_stream(const Guest& g, uint32_t rec, uint32_t offset, uint32_t length) {
    g.w32(rec + stream_input::next_chunk, offset);
    g.w32(rec + stream_input::position, offset);
    g.w32(rec + stream_input::to_read, length);
    g.w32(rec + stream_input::unconsumed, length - 1);
}

}  // namespace decode_detail

using decode_detail::run_token;
using decode_detail::StreamInput;
using decode_detail::Token;

// a0 = stream (its length word, counting itself, first), a1 = destination;
// v0 = end of the output.
void decode_memory(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t src = g.a0();
    const uint32_t dest = g.a1();
    decode_detail::MemoryInput in{g, src + 4, src + g.u32(src)};
    uint32_t out = dest;
    Token t;
    while (in.ptr < in.end) {
        if (!run_token(g, in, out, dest, 1, t)) break;
    }
    g.ret(out);
}

// a0 = cartridge offset, a1 = destination, a2 = compressed length;
// v0 = end of the output.
void decode_stream(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t dest = g.a1();
    const uint32_t rec = sym::stream_input_a;
    decode_detail::open_stream(g, rec, g.a0(), g.a2());
    StreamInput in{g, rec, sym::stream_buffer_a, sym::decode_stream_next_byte};
    call(rdram, ctx, sym::decode_stream_refill);

    uint32_t out = dest;
    Token t;
    bool ok = true;
    while (ok && in.unconsumed() > 0) {
        uint32_t header;
        if (!in.read_header(header)) break;
        uint32_t end = in.position() + (header & kBlockLengthMask) - 4;
        const uint32_t planes = (header >> 28) + 1;
        if (planes == 1) {
            while (ok && in.position() < end) ok = run_token(g, in, out, dest, 1, t);
        } else {
            // Plane p writes base + p, base + p + S, ...; each later plane
            // starts with a header of its own, read without alignment.
            g.w16(rec + stream_input::stride, planes);
            const uint32_t base = out;
            for (uint32_t p = 0; ok && p < planes; p++) {
                g.w16(rec + stream_input::plane, p);
                if (p > 0) {
                    if (!in.read_header(header)) {
                        ok = false;
                        break;
                    }
                    end = in.position() + (header & kBlockLengthMask) - 4;
                    out = base + p;
                }
                while (ok && in.position() < end) ok = run_token(g, in, out, dest, planes, t);
            }
        }
        if (ok) in.align(end);
    }
    g.ret(out);
}

void decode_stream_next_byte(uint8_t* rdram, MipsContext* ctx) {
    decode_detail::next_byte<sym::stream_input_a, sym::stream_buffer_a, sym::decode_stream_refill>(rdram, ctx);
}

void decode_stream_refill(uint8_t* rdram, MipsContext* ctx) {
    decode_detail::refill<sym::stream_input_a, sym::stream_buffer_a>(rdram, ctx);
}

void decode_staged_next_byte(uint8_t* rdram, MipsContext* ctx) {
    decode_detail::next_byte<sym::stream_input_b, sym::stream_buffer_b, sym::decode_staged_refill>(rdram, ctx);
}

void decode_staged_refill(uint8_t* rdram, MipsContext* ctx) {
    decode_detail::refill<sym::stream_input_b, sym::stream_buffer_b>(rdram, ctx);
}

// a0 = cartridge offset, a1 = destination, a2 = compressed length, read only
// by the call that starts a stream. Decodes whole tokens until the input
// consumed in this call exceeds the budget; v0 = 0 while the stream is not
// finished, the end of the output when it is. Plain blocks only. The callers
// pass the same destination on every call of a stream: back-references are
// held inside it.
void decode_staged(uint8_t* rdram, MipsContext* ctx) {
    namespace sd = staged_decode;
    Guest g(rdram, ctx);
    const uint32_t rec = sym::stream_input_b;
    const uint32_t dest = g.a1();
    if (g.u8(sd::busy) == 0) {
        g.w32(sd::copy_source, 0);
        g.w32(sd::block_end, 0);
        g.w8(sd::token, 0);
        g.w8(sd::fill, 0);
        g.w16(sd::count, 0);
        g.w16(sd::distance, 0);
        g.w32(sd::header, 0);
        g.w32(sd::out, dest);
        decode_detail::open_stream(g, rec, g.a0(), g.a2());
        g.w32(sd::window_start, g.a0());
        g.w32(sd::in, sym::stream_buffer_b);
        call(rdram, ctx, sym::decode_staged_refill);
    }
    uint32_t out = g.u32(sd::out);
    g.w32(sd::call_start_out, out);
    StreamInput in{g, rec, g.u32(sd::in), sym::decode_staged_next_byte};

    auto save = [&] {
        g.w32(sd::out, out);
        g.w32(sd::in, in.ptr);
    };
    auto finish = [&] {
        g.w8(sd::busy, 0);
        save();
        g.ret(out);
    };

    const uint32_t budget = g.u32(sd::budget);
    while (in.unconsumed() > 0 || g.u8(sd::busy) != 0) {
        uint32_t end;
        if (g.u8(sd::busy) == 0) {
            uint32_t header;
            if (!in.read_header(header)) break;
            end = in.position() + header - 4;
            g.w32(sd::header, header);
            g.w32(sd::block_end, end);
        } else {
            end = g.u32(sd::block_end);
        }
        g.w8(sd::busy, 0);
        while (in.position() < end) {
            if (budget < in.position() - g.u32(sd::window_start)) {
                g.w32(sd::window_start, in.position());
                g.w8(sd::busy, 1);
                save();
                g.ret(0);
                return;
            }
            Token t;
            const bool ok = run_token(g, in, out, dest, 1, t);
            g.w8(sd::token, t.b0);
            g.w8(sd::fill, t.fill);
            g.w16(sd::count, 0);
            g.w16(sd::distance, t.distance);
            g.w32(sd::copy_source, t.source);
            if (!ok) {
                finish();
                return;
            }
        }
        in.align(end);
    }
    finish();
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(decode_memory, 0x154),
    QV_FN(decode_stream, 0x518),
    QV_FN(decode_stream_next_byte, 0x78),
    QV_FN(decode_stream_refill, 0x8C),
    QV_FN(decode_staged_next_byte, 0x78),
    QV_FN(decode_staged_refill, 0x8C),
    QV_FN(decode_staged, 0x3CC))
// clang-format on

}  // namespace game::boot
