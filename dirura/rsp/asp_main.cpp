// The game's audio microcode: the task frame (command list in chunks, the
// handler table, DMA with its clamps) and the audio commands, over the RSP
// data memory with the vector unit's exact arithmetic.
#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "dirura/memory.h"
#include "dirura/rsp/asp.h"
#include "dirura/rsp/vector_unit.h"
#include "hostos/platform/platform.h"
#include "hostos/rsp.h"

namespace dirura::rsp {

namespace {

// Data memory map of the microcode.
constexpr uint32_t kHandlerTable = 0x010;
constexpr uint32_t kSegmentTable = 0x320;
constexpr uint32_t kInBuffer = 0x360, kOutBuffer = 0x362, kCount = 0x364;
constexpr uint32_t kLeftVolume = 0x366, kRightVolume = 0x368;
constexpr uint32_t kDryRight = 0x36A, kWetLeft = 0x36C, kWetRight = 0x36E;
constexpr uint32_t kLoopAddress = 0x370, kEnvParams = 0x370;
constexpr uint32_t kCommandChunk = 0x380;
constexpr uint32_t kCodebook = 0x4C0;
constexpr uint32_t kBufferBase = 0x5C0;
constexpr uint32_t kCommandState = 0xF90;
constexpr uint32_t kTaskDataPtr = 0xFF0, kTaskDataSize = 0xFF4;
constexpr int32_t kChunkBytes = 320;

// Diagnostics counters of the whole run (the microcode runs on one thread).
struct DmaCounters {
    unsigned read_dmem = 0, write_dmem = 0, write_guest = 0, watch = 0;
};
DmaCounters g_dma_counters;
constexpr unsigned kOverflowReports = 20, kWatchReports = 80;

struct WatchRange {
    const char* label;
    uint32_t low, high;
};
constexpr WatchRange kWatchRanges[] = {
    {"v1", 0x0C79F0, 0x0C7A60},
    {"v2", 0x0C89E0, 0x0C8A50},
    {"v3", 0x0C99D0, 0x0C9A40},
    {"bd6d", 0x1BBD60, 0x1BBD80},
};

Dmem dmem() { return Dmem(hostos::rsp::dmem.data()); }

uint8_t* guest_byte(uint8_t* rdram, uint32_t physical) {
    return rdram + (dirura::guest_offset(0x80000000u + physical) ^ 3);
}

// Clamps a transfer at the end of data memory. False when nothing is copied.
bool clamp_dmem(uint32_t dmem_addr, uint32_t& length, unsigned& counter, bool write, uint32_t dram) {
    if (uint64_t{dmem_addr} + length <= 0x1000) return true;
    if (++counter <= kOverflowReports) {
        if (write) {
            std::fprintf(stderr, "[RSPDMA] OVERFLOW W dmem=%03X len=%X (clamp)\n", dmem_addr, length);
        } else {
            std::fprintf(stderr, "[RSPDMA] OVERFLOW R dmem=%03X len=%X dram=%08X (clamp)\n", dmem_addr, length, dram);
        }
    }
    if (dmem_addr >= 0x1000) return false;
    length = 0x1000 - dmem_addr;
    return true;
}

}  // namespace

void rsp_dma_read(uint8_t* rdram, uint32_t dmem_addr, uint32_t dram_addr, uint32_t length_minus_1) {
    uint32_t length = length_minus_1 + 1;
    const uint32_t a = dram_addr & 0xFFFFF8;
    if (!clamp_dmem(dmem_addr, length, g_dma_counters.read_dmem, false, a)) return;
    Dmem d = dmem();
    for (uint32_t i = 0; i < length; i++) d.w8(dmem_addr + i, *guest_byte(rdram, a + i));
}

void rsp_dma_write(uint8_t* rdram, uint32_t dmem_addr, uint32_t dram_addr, uint32_t length_minus_1) {
    uint32_t length = length_minus_1 + 1;
    const uint32_t a = dram_addr & 0xFFFFF8;
    if (!clamp_dmem(dmem_addr, length, g_dma_counters.write_dmem, true, a)) return;
    if (uint64_t{a} + length > 0x800000) {
        if (++g_dma_counters.write_guest <= kOverflowReports) {
            std::fprintf(stderr, "[RSPDMA] OVERFLOW W dram=%08X len=%X (clamp)\n", a, length);
        }
        length = (dram_addr & 0x800000) ? 0 : 0x800000 - a;
    }
    if (hostos::platform::get_env("QV_CTXWATCH")) {
        for (const WatchRange& r : kWatchRanges) {
            if (a < r.high && uint64_t{a} + length > r.low && ++g_dma_counters.watch <= kWatchReports) {
                std::fprintf(stderr, "[RSPW] PISA %s dram=%06X len=%X dmem=%03X\n", r.label, a, length, dmem_addr);
            }
        }
    }
    const Dmem d = dmem();
    for (uint32_t i = 0; i < length; i++) *guest_byte(rdram, a + i) = d.u8(dmem_addr + i);
}

namespace {

// One audio task: the guest memory, the data memory and the register state.
struct AudioTask {
    uint8_t* rdram;
    Dmem d;
    VectorUnit vu;
    uint32_t r[32] = {};

    uint32_t buffer(uint32_t field) const { return (field + kBufferBase) & 0xFFFF; }
    uint32_t resolve(uint32_t w1) const { return (d.u32(kSegmentTable + 4 * (w1 >> 24)) & 0xFFFFFF) + (w1 & 0xFFFFFF); }
    Vec load(uint32_t addr) const {
        Vec v;
        lqv(d, v, 0, addr);
        return v;
    }
    Vec load8(uint32_t addr) const {
        Vec v;
        ldv(d, v, 0, addr);
        ldv(d, v, 8, addr + 8);
        return v;
    }
    void copy(uint32_t to, uint32_t from, uint32_t n) {
        for (uint32_t i = 0; i < n; i++) d.w8(to + i, d.u8(from + i));
    }
};

// The second-order predictor shared by the ADPCM decoder and the pole
// filter: out[k] = bits 16-47 of S * scale, saturated, where
// S = a[k] y1 + b[k] y2 + sum over j < k of c[k-1-j] x[j] + weight x[k],
// each product entering the accumulator by multiply-high.
Vec predict8(VectorUnit& vu, const Vec& a, const Vec& b, const Vec& c, int16_t weight, const Vec& x, int16_t y1,
             int16_t y2, int16_t scale) {
    vu.vmudh(a, Vec::splat(y1));
    vu.vmadh(b, Vec::splat(y2));
    for (int j = 0; j < 7; j++) {
        Vec shifted;
        for (int k = j + 1; k < 8; k++) shifted.e[k] = c.e[k - 1 - j];
        vu.vmadh(shifted, x, 8 + j);
    }
    vu.vmadh(x, Vec::splat(weight));
    Vec high, mid;
    for (int i = 0; i < 8; i++) {
        high.e[i] = static_cast<int16_t>(vu.acc_high(i));
        mid.e[i] = static_cast<int16_t>(vu.acc_mid(i));
    }
    vu.vmudn(mid, Vec::splat(scale));
    return vu.vmadh(high, Vec::splat(scale));
}

int32_t steps_of(int32_t count, int32_t bytes) { return count > 0 ? (count + bytes - 1) / bytes : 0; }

void set_buffers(AudioTask& t, uint32_t w0, uint32_t w1) {
    const uint32_t flags = (w0 >> 16) & 0xFF;
    if (flags & 0x08) {
        t.d.w16(kDryRight, static_cast<uint16_t>(t.buffer(w0 & 0xFFFF)));
        t.d.w16(kWetLeft, static_cast<uint16_t>(t.buffer(w1 >> 16)));
        t.d.w16(kWetRight, static_cast<uint16_t>(t.buffer(w1 & 0xFFFF)));
    } else {
        t.d.w16(kInBuffer, static_cast<uint16_t>(t.buffer(w0 & 0xFFFF)));
        t.d.w16(kOutBuffer, static_cast<uint16_t>(t.buffer(w1 >> 16)));
        t.d.w16(kCount, static_cast<uint16_t>(w1));
    }
}

void set_volume(AudioTask& t, uint32_t w0, uint32_t w1) {
    const uint32_t flags = (w0 >> 16) & 0xFF;
    const auto value = static_cast<uint16_t>(w0);
    if (flags & 0x08) {
        t.d.w16(0x37C, value);
        t.d.w16(0x37E, static_cast<uint16_t>(w1));
    } else if (flags & 0x04) {
        t.d.w16((flags & 0x02) ? kLeftVolume : kRightVolume, value);
    } else if (flags & 0x02) {
        t.d.w16(0x370, value);
        t.d.w32(0x372, w1);
    } else {
        t.d.w16(0x376, value);
        t.d.w32(0x378, w1);
    }
}

void clear_buffer(AudioTask& t, uint32_t w0, uint32_t w1) {
    uint32_t addr = t.buffer(w0 & 0xFFFF);
    const Vec zero;
    for (int32_t n = static_cast<int32_t>(w1 & 0xFFFF); n > 0; n -= 16, addr += 16) {
        sdv(t.d, zero, 0, addr);
        sdv(t.d, zero, 8, addr + 8);
    }
}

void move(AudioTask& t, uint32_t w0, uint32_t w1) {
    uint32_t from = t.buffer(w0 & 0xFFFF), to = t.buffer(w1 >> 16);
    for (int32_t n = static_cast<int32_t>(w1 & 0xFFFF); n > 0; n -= 16, from += 16, to += 16) {
        const Vec v = t.load8(from);
        sdv(t.d, v, 0, to);
        sdv(t.d, v, 8, to + 8);
    }
}

void interleave(AudioTask& t, uint32_t, uint32_t w1) {
    uint32_t out = t.d.u16(kOutBuffer), a = t.buffer(w1 >> 16), b = t.buffer(w1 & 0xFFFF);
    Vec va, vb;
    for (int32_t n = t.d.u16(kCount); n > 0; n -= 16, a += 16, b += 16, out += 32) {
        lqv(t.d, va, 0, a);
        lqv(t.d, vb, 0, b);
        Vec lo, hi;
        for (int k = 0; k < 4; k++) {
            lo.e[2 * k] = va.e[k];
            lo.e[2 * k + 1] = vb.e[k];
            hi.e[2 * k] = va.e[k + 4];
            hi.e[2 * k + 1] = vb.e[k + 4];
        }
        sqv(t.d, lo, 0, out);
        sqv(t.d, hi, 0, out + 16);
    }
}

void mix(AudioTask& t, uint32_t w0, uint32_t w1) {
    const Vec constants = t.load(0x000);
    Vec gain;
    gain.e[0] = static_cast<int16_t>(w0);
    uint32_t in = t.buffer(w1 >> 16), out = t.buffer(w1 & 0xFFFF);
    for (int32_t n = t.d.u16(kCount); n > 0; n -= 32, in += 32, out += 32) {
        for (uint32_t half = 0; half < 32; half += 16) {
            t.vu.vmulf(t.load(out + half), constants, 14);
            sqv(t.d, t.vu.vmacf(t.load(in + half), gain, 8), 0, out + half);
        }
    }
}

void adpcm(AudioTask& t, uint32_t w0, uint32_t w1) {
    Dmem& d = t.d;
    const uint32_t flags = (w0 >> 16) & 0xFF;
    const uint32_t out = d.u16(kOutBuffer);
    const Vec zero;
    sqv(d, zero, 0, out);
    sqv(d, zero, 0, out + 16);
    if (!(flags & 0x01)) rsp_dma_read(t.rdram, out, (flags & 0x02) ? d.u32(kLoopAddress) : t.resolve(w1), 31);

    Vec masks, multipliers;
    for (int i = 0; i < 8; i++) {
        masks.e[i] = d.s16(0x030 + 2 * (i & 3));
        multipliers.e[i] = d.s16(0x038 + 2 * (i & 3));
    }
    const int16_t k4 = d.s16(0x008), k5 = d.s16(0x00A);
    uint32_t o = out + 32, in = d.u16(kInBuffer);
    int16_t y1 = d.s16(o - 4), y2 = d.s16(o - 2);
    for (int32_t n = d.u16(kCount); n > 0; n -= 32, in += 9, o += 32) {
        const uint8_t header = d.u8(in);
        const unsigned scale = header >> 4;
        const uint32_t book = kCodebook + 32 * (header & 15);
        const Vec c1 = t.load8(book), c2 = t.load8(book + 16);
        for (uint32_t h = 0; h < 2; h++) {
            Vec words;
            for (int i = 0; i < 8; i++) words.e[i] = d.s16(in + 1 + 4 * h + 2 * (i >> 2));
            Vec r = t.vu.vmudn(t.vu.vand(words, masks), multipliers);
            if (scale < 12) r = t.vu.vmudm(r, Vec::splat(static_cast<int16_t>(0x8000 >> (11 - scale))));
            const Vec samples = predict8(t.vu, c1, c2, c2, k5, r, y1, y2, k4);
            for (int i = 0; i < 8; i++) d.w16(o + 16 * h + 2 * i, static_cast<uint16_t>(samples.e[i]));
            y1 = samples.e[6];
            y2 = samples.e[7];
        }
    }
    rsp_dma_write(t.rdram, o - 32, t.resolve(w1), 31);
}

void resample(AudioTask& t, uint32_t w0, uint32_t w1) {
    Dmem& d = t.d;
    const uint32_t flags = (w0 >> 16) & 0xFF, pitch = w0 & 0xFFFF;
    d.w32(0xFD0, t.resolve(w1));
    if (flags & 0x01) {
        for (uint32_t i = 0; i < 8; i++) d.w8(kCommandState + i, 0);
        d.w16(0xF98, 0);
    } else {
        rsp_dma_read(t.rdram, kCommandState, d.u32(0xFD0), 31);
    }
    uint32_t p = d.u16(kInBuffer);
    if (flags & 0x02) {
        p -= d.u16(0xF9A);
        t.copy(p - 16, 0xFA0, 16);
    }
    t.copy(p - 8, kCommandState, 8);

    // Positions: 16.16 from the first of the four samples before the input.
    const uint32_t base = p - 8, table = d.u16(0x040), step = pitch << 1;
    uint32_t pos = d.u16(0xF98);
    uint32_t out = d.u16(kOutBuffer);
    int32_t n = d.u16(kCount);
    do {
        for (uint32_t i = 0; i < 8; i++, pos += step) {
            d.w16(0xFB0 + 2 * i, static_cast<uint16_t>(base + 2 * (pos >> 16)));
            d.w16(0xFC0 + 2 * i, static_cast<uint16_t>(table + 8 * ((pos >> 10) & 63)));
        }
        Vec result;
        for (uint32_t pair = 0; pair < 4; pair++) {
            Vec s, c;
            ldv(d, s, 0, d.u16(0xFB0 + 4 * pair));
            ldv(d, s, 8, d.u16(0xFB2 + 4 * pair));
            ldv(d, c, 0, d.u16(0xFC0 + 4 * pair));
            ldv(d, c, 8, d.u16(0xFC2 + 4 * pair));
            const Vec products = t.vu.vmulf(s, c);
            const Vec halves = t.vu.vadd(products, products, 3);
            const Vec sums = t.vu.vadd(halves, halves, 6);
            result.e[2 * pair] = sums.e[0];
            result.e[2 * pair + 1] = sums.e[4];
        }
        sqv(d, result, 0, out);
        out += 16;
        n -= 16;
    } while (n > 0);

    const uint32_t at = base + 2 * (pos >> 16), next = at + 8;
    d.w16(0xF98, static_cast<uint16_t>(pos));
    t.copy(kCommandState, at, 8);
    d.w16(0xF9A, static_cast<uint16_t>((next & 15) ? 16 - (next & 15) : 0));
    t.copy(0xFA0, next & ~15u, 16);
    rsp_dma_write(t.rdram, kCommandState, d.u32(0xFD0), 31);
}

// One side of the envelope mixer: its ramp lanes (upper and lower halves),
// its rate and target.
struct Ramp {
    Vec high, low;
    int16_t rate_high, rate_low, target;

    void clip(VectorUnit& vu) {
        if (rate_high < 1) {
            high = vu.vge(high, Vec::splat(target));
        } else {
            vu.vco = 0;
            high = vu.vcl(high, Vec::splat(target));
        }
    }
    void advance(VectorUnit& vu) {
        vu.vmudl(low, Vec::splat(rate_low));
        vu.vmadm(high, Vec::splat(rate_low));
        low = vu.vmadn(low, Vec::splat(rate_high));
        high = vu.vmadh(high, Vec::splat(rate_high));
        clip(vu);
    }
    // The start lanes from a volume: lane j = c[j] V + (D f[j]) >> 16, with
    // D = V R - V the ramp's first step.
    void start(VectorUnit& vu, int16_t volume, const Vec& c, const Vec& f) {
        const uint32_t rate = uint32_t(uint16_t(rate_high)) << 16 | uint16_t(rate_low);
        const auto q = static_cast<uint32_t>(int64_t{volume} * rate);
        const Vec d_low = vu.vsubc(Vec::splat(static_cast<int16_t>(q)), Vec{});
        const Vec d_high = vu.vsub(Vec::splat(static_cast<int16_t>(q >> 16)), Vec::splat(volume));
        vu.vmudl(f, d_low);
        low = vu.vmadn(f, d_high);
        vu.vmadm(c, Vec{});
        high = vu.vmadh(c, Vec::splat(volume));
    }
};

void envelope_mixer(AudioTask& t, uint32_t w0, uint32_t w1) {
    Dmem& d = t.d;
    VectorUnit& vu = t.vu;
    const uint32_t flags = (w0 >> 16) & 0xFF, state = t.resolve(w1);
    const bool fresh = flags & 0x01, aux = flags & 0x08;
    Vec params;
    Ramp left{}, right{};
    if (fresh) {
        params = t.load(kEnvParams);
    } else {
        rsp_dma_read(t.rdram, kCommandState, state, 79);
        left.high = t.load(0xF90);
        left.low = t.load(0xFA0);
        right.high = t.load(0xFB0);
        right.low = t.load(0xFC0);
        params = t.load(0xFD0);
    }
    left.target = params.e[0], left.rate_high = params.e[1], left.rate_low = params.e[2];
    right.target = params.e[3], right.rate_high = params.e[4], right.rate_low = params.e[5];
    if (fresh) {
        const Vec c = t.load(0x050), f = t.load(0x0B0);
        left.start(vu, d.s16(kLeftVolume), c, f);
        right.start(vu, d.s16(kRightVolume), c, f);
    }
    const Vec k = Vec::splat(d.s16(0x00C));
    const int32_t steps = std::max<int32_t>(fresh ? 2 : 1, steps_of(static_cast<int16_t>(d.u16(kCount)), 16));
    uint32_t in = d.u16(kInBuffer), dry_l = d.u16(kOutBuffer), dry_r = d.u16(kDryRight);
    uint32_t wet_l = aux ? d.u16(kWetLeft) : 0xFE0, wet_r = aux ? d.u16(kWetRight) : 0xFE0;
    const uint32_t wet_step = aux ? 16 : 0;
    for (int32_t i = 0; i < steps; i++) {
        for (Ramp* side : {&left, &right}) {
            if (i == 0 && fresh) {
                side->clip(vu);
            } else {
                side->advance(vu);
            }
        }
        const Vec s = t.load(in);
        const Vec gains[4] = {vu.vmulf(left.high, params, 14), vu.vmulf(right.high, params, 14),
                              vu.vmulf(left.high, params, 15), vu.vmulf(right.high, params, 15)};
        const uint32_t outputs[4] = {dry_l, dry_r, wet_l, wet_r};
        for (int o = 0; o < 4; o++) {
            vu.vmulf(t.load(outputs[o]), k);
            sqv(d, vu.vmacf(s, gains[o]), 0, outputs[o]);
        }
        in += 16, dry_l += 16, dry_r += 16, wet_l += wet_step, wet_r += wet_step;
    }
    sqv(d, left.high, 0, 0xF90);
    sqv(d, left.low, 0, 0xFA0);
    sqv(d, right.high, 0, 0xFB0);
    sqv(d, right.low, 0, 0xFC0);
    sqv(d, params, 0, 0xFD0);
    rsp_dma_write(t.rdram, kCommandState, state, 79);
}

void pole_filter(AudioTask& t, uint32_t w0, uint32_t w1) {
    Dmem& d = t.d;
    const int32_t count = d.u16(kCount);
    if (count == 0) return;
    const uint32_t flags = (w0 >> 16) & 0xFF, state = t.resolve(w1);
    const auto gain = static_cast<int16_t>(w0);
    d.w32(kCommandState, 0);
    if (!(flags & 0x01)) rsp_dma_read(t.rdram, kCommandState, state, 7);
    int16_t y1 = d.s16(0xF94), y2 = d.s16(0xF96);
    const Vec h1 = t.load8(kCodebook), h2 = t.load8(kCodebook + 16);
    const Vec h2s = t.vu.vmudm(h2, Vec::splat(static_cast<int16_t>(4 * gain)));
    sqv(d, h2s, 0, kCodebook + 16);
    uint32_t in = d.u16(kInBuffer), out = d.u16(kOutBuffer);
    for (int32_t n = count; n > 0; n -= 16, in += 16, out += 16) {
        const Vec y = predict8(t.vu, h1, h2, h2s, gain, t.load(in), y1, y2, 4);
        sqv(d, y, 0, out);
        y1 = y.e[6];
        y2 = y.e[7];
    }
    rsp_dma_write(t.rdram, out - 8, state, 7);
}

void print_unhandled(const AudioTask& t, uint32_t target, int line) {
    std::printf("Unhandled jump target 0x%04X in microcode qv_aspMain, coming from [%s:%d]\n", target,
                "build\\dirura\\rsp\\qv_aspMain", line);
    std::printf("Register dump:");
    for (int row = 0; row < 4; row++) {
        if (row) std::printf("              ");
        for (int i = row * 8; i < row * 8 + 8; i++) std::printf(" r%-2d = %08X", i, t.r[i]);
        std::printf("\n");
    }
    std::fflush(stdout);
}

// Outcome of one handler: go on with the next command, restart the chunk at
// its first command, or end the task on an unknown target.
enum class Next { kCommand, kChunkStart, kUnknown };

Next run_handler(AudioTask& t, uint32_t target, uint32_t w0, uint32_t w1, bool first_chunk) {
    Dmem& d = t.d;
    switch (target & 0xFFF) {
        case 0x178:
            if (!first_chunk) return Next::kChunkStart;
            [[fallthrough]];
        case 0x0C0:
            for (uint32_t i = 0; i < 16; i++) d.w32(kSegmentTable + 4 * i, 0);
            return Next::kChunkStart;
        case 0x130: return Next::kChunkStart;
        case 0x118:
        case 0x240:
        case 0x280:
        case 0x2BC:
        case 0x6F8:
        case 0x868:
        case 0xB24:
        case 0xE10: return Next::kCommand;
        case 0x1DC: clear_buffer(t, w0, w1); return Next::kCommand;
        case 0x214:
            if (const uint32_t n = d.u16(kCount)) rsp_dma_read(t.rdram, d.u16(kInBuffer), t.resolve(w1), n - 1);
            return Next::kCommand;
        case 0x254:
            if (const uint32_t n = d.u16(kCount)) rsp_dma_write(t.rdram, d.u16(kOutBuffer), t.resolve(w1), n - 1);
            return Next::kCommand;
        case 0x294:
            if (const uint32_t n = w0 & 0xFFFF) rsp_dma_read(t.rdram, kCodebook, t.resolve(w1), n - 1);
            return Next::kCommand;
        case 0x2D0: d.w32(kSegmentTable + 4 * (w1 >> 24), w1 & 0xFFFFFF); return Next::kCommand;
        case 0x2EC: set_buffers(t, w0, w1); return Next::kCommand;
        case 0x328: set_volume(t, w0, w1); return Next::kCommand;
        case 0x38C: interleave(t, w0, w1); return Next::kCommand;
        case 0x40C: move(t, w0, w1); return Next::kCommand;
        case 0x44C: d.w32(kLoopAddress, t.resolve(w1)); return Next::kCommand;
        case 0x470:
        case 0x4FC: adpcm(t, w0, w1); return Next::kCommand;
        case 0x70C:
        case 0x790: pole_filter(t, w0, w1); return Next::kCommand;
        case 0x87C:
        case 0x8C8: resample(t, w0, w1); return Next::kCommand;
        case 0xB38:
        case 0xB8C: envelope_mixer(t, w0, w1); return Next::kCommand;
        case 0xE24: mix(t, w0, w1); return Next::kCommand;
        default: return Next::kUnknown;
    }
}

}  // namespace

int qv_aspMain(uint8_t* rdram, uint32_t) {
    AudioTask t{rdram, dmem(), {}};
    Dmem& d = t.d;
    uint32_t p = d.u32(kTaskDataPtr);
    auto s = static_cast<int32_t>(d.u32(kTaskDataSize));
    bool first_chunk = true;
    for (;;) {
        int32_t c = s <= kChunkBytes ? s : kChunkBytes;
        rsp_dma_read(rdram, kCommandChunk, p, static_cast<uint32_t>(c - 1));
        if (first_chunk) {
            for (uint32_t i = 0; i < 16; i++) d.w32(kSegmentTable + 4 * i, 0);
        }
        uint32_t q = kCommandChunk;
        do {
            const uint32_t w0 = d.u32(q), w1 = d.u32(q + 4);
            q += 8, p += 8, s -= 8, c -= 8;
            const uint32_t target = d.u16(kHandlerTable + 2 * ((w0 >> 24) & 0x7F));
            switch (run_handler(t, target, w0, w1, first_chunk)) {
                case Next::kCommand: break;
                case Next::kChunkStart: q = kCommandChunk; break;
                case Next::kUnknown: print_unhandled(t, target, __LINE__); return 3;
            }
        } while (c >= 1);
        if (s < 1) return 1;
        first_chunk = false;
    }
}

}  // namespace dirura::rsp
