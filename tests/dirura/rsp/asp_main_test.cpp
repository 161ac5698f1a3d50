// The audio microcode over synthetic tasks: command list and DMA, buffer and
// state commands, ADPCM decoding, resampling, envelope mixer and pole filter,
// each against results worked out from the command's definition.
#include "dirura/rsp/asp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "dirura/rsp/vector_unit.h"
#include "hostos/callbacks.h"
#include "hostos/rsp.h"
#include "testkit/guest.h"

namespace dirura::rsp {
namespace {

// Microcode data laid out as the game's: handler targets and constants.
constexpr uint16_t kTargets[16] = {0x1118, 0x1470, 0x11DC, 0x1B38, 0x1214, 0x187C, 0x1254, 0x12D0,
                                   0x12EC, 0x1328, 0x140C, 0x1294, 0x1E24, 0x138C, 0x170C, 0x144C};
constexpr uint32_t kList = 0x80200000;
constexpr uint32_t kGuest = 0x300000;  // physical address of the test's guest records
constexpr uint32_t kResampleTable = 0x0C0;
constexpr int16_t kMixK = 0x7FFF;

int16_t clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }
int16_t fraction(int16_t a, int16_t b) { return clamp16((int64_t{a} * b * 2 + 0x8000) >> 16); }
uint32_t cmd_word(uint32_t number, uint32_t flags, uint32_t low) { return number << 24 | flags << 16 | (low & 0xFFFF); }

class AudioMicrocodeTest : public ::testing::Test {
protected:
    testkit::GuestMemory mem;
    Dmem d{hostos::rsp::dmem.data()};
    std::vector<std::pair<uint32_t, uint32_t>> list;

    void SetUp() override {
        hostos::rsp::dmem.fill(0);
        for (uint32_t i = 0; i < 16; i++) d.w16(0x010 + 2 * i, kTargets[i]);
        d.w16(0x008, 32);    // ADPCM scale factor
        d.w16(0x00A, 2048);  // residual weight
        d.w16(0x00C, static_cast<uint16_t>(kMixK));
        const uint16_t masks[4] = {0xF000, 0x0F00, 0x00F0, 0x000F}, mults[4] = {1, 16, 256, 4096};
        for (uint32_t i = 0; i < 4; i++) d.w16(0x030 + 2 * i, masks[i]), d.w16(0x038 + 2 * i, mults[i]);
        d.w16(0x040, kResampleTable);
        for (uint32_t j = 0; j < 8; j++) d.w16(0x050 + 2 * j, 1), d.w16(0x0B0 + 2 * j, uint16_t(j * 0x2000));
        for (uint32_t ph = 0; ph < 64; ph++) {
            const int16_t c[4] = {int16_t(-int(ph) * 8), int16_t(0x7FFF - ph * 256), int16_t(ph * 256),
                                  int16_t(ph * 8)};
            for (uint32_t k = 0; k < 4; k++) d.w16(kResampleTable + 8 * ph + 2 * k, uint16_t(c[k]));
        }
    }

    uint8_t* rdram() const { return mem.rdram(); }
    void cmd(uint32_t w0, uint32_t w1) { list.emplace_back(w0, w1); }
    void set_buffers(uint32_t in, uint32_t out, uint32_t count) {
        cmd(cmd_word(0x08, 0, in - 0x5C0), (out - 0x5C0) << 16 | count);
    }
    int run() {
        for (size_t i = 0; i < list.size(); i++) {
            dirura::mem_w32(rdram(), kList + 8 * uint32_t(i), list[i].first);
            dirura::mem_w32(rdram(), kList + 8 * uint32_t(i) + 4, list[i].second);
        }
        d.w32(0xFF0, kList);
        d.w32(0xFF4, 8 * uint32_t(list.size()));
        list.clear();
        return qv_aspMain(rdram(), 0);
    }
    void put_samples(uint32_t addr, const std::vector<int16_t>& s) {
        for (size_t i = 0; i < s.size(); i++) d.w16(addr + 2 * uint32_t(i), uint16_t(s[i]));
    }
    std::vector<int16_t> samples(uint32_t addr, size_t n) const {
        std::vector<int16_t> s(n);
        for (size_t i = 0; i < n; i++) s[i] = d.s16(addr + 2 * uint32_t(i));
        return s;
    }
    void guest_samples(uint32_t phys, const std::vector<int16_t>& s) {
        for (size_t i = 0; i < s.size(); i++) dirura::mem_w16(rdram(), 0x80000000 + phys + 2 * uint32_t(i), s[i]);
    }
    std::vector<int16_t> guest_samples(uint32_t phys, size_t n) const {
        std::vector<int16_t> s(n);
        for (size_t i = 0; i < n; i++) s[i] = int16_t(dirura::mem_u16(rdram(), 0x80000000 + phys + 2 * uint32_t(i)));
        return s;
    }
};

TEST_F(AudioMicrocodeTest, LongListsRunInChunksAndKeepSegments) {
    cmd(cmd_word(0x07, 0, 0), 0x03000000 | kGuest);  // segment 3
    for (int i = 0; i < 44; i++) cmd(0, 0);
    set_buffers(0x600, 0x600, 16);
    d.w32(0x600, 0xCAFEF00D);
    cmd(cmd_word(0x06, 0, 0), 0x03000010);  // save buffer through segment 3, in the second chunk
    d.w32(0x340, 0x123);                    // stale segment from an earlier task is cleared
    cmd(cmd_word(0x06, 0, 0), 0x08000020);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(dirura::mem_u32(rdram(), 0x80000000 + kGuest + 0x10), 0xCAFEF00Du);
    EXPECT_EQ(dirura::mem_u32(rdram(), 0x80000020), 0xCAFEF00Du);
}

TEST_F(AudioMicrocodeTest, UnknownTargetEndsTaskAfterEarlierCommands) {
    cmd(cmd_word(0x09, 0x06, 0x1234), 0);  // left volume
    d.w16(0x010 + 2 * 0x7F, 0x1999);
    cmd(cmd_word(0xFF, 0, 0), 0);          // the command byte's low 7 bits index the table
    cmd(cmd_word(0x09, 0x04, 0x5678), 0);  // right volume, never reached
    testing::internal::CaptureStdout();
    EXPECT_EQ(run(), 3);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Unhandled jump target 0x1999 in microcode qv_aspMain, coming from [build\\dirura\\rsp\\"
                       "qv_aspMain:"),
              std::string::npos);
    EXPECT_NE(out.find("Register dump: r0  = 00000000"), std::string::npos);
    EXPECT_NE(out.find("               r24 = 00000000"), std::string::npos);
    EXPECT_EQ(d.u16(0x366), 0x1234);
    EXPECT_EQ(d.u16(0x368), 0);
}

TEST_F(AudioMicrocodeTest, DmaClamps) {
    struct Case {
        const char* name;
        bool write;
        uint32_t dmem, dram, length;
        uint32_t copied;  // bytes that arrive
    };
    const Case cases[] = {
        {"read within", false, 0x800, 0x100005, 16, 16},        {"read past DMEM end", false, 0xFF8, 0x100000, 16, 8},
        {"read from DMEM end", false, 0x1000, 0x100000, 16, 0}, {"write past DMEM end", true, 0xFF8, 0x100000, 16, 8},
        {"write past 8 MiB", true, 0x800, 0x7FFFF8, 16, 8},     {"write from 8 MiB", true, 0x800, 0x800000, 16, 0},
    };
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        hostos::rsp::dmem.fill(0);
        std::fill(rdram(), rdram() + 0x900000, 0);
        for (uint32_t i = 0; i < 32; i++) {
            if (c.write)
                d.w8(c.dmem + i, uint8_t(0x40 + i));
            else
                dirura::mem_w8(rdram(), 0x80000000 + (c.dram & ~7u) + i, uint8_t(0x40 + i));
        }
        if (c.write)
            rsp_dma_write(rdram(), c.dmem, c.dram, c.length - 1);
        else
            rsp_dma_read(rdram(), c.dmem, c.dram, c.length - 1);
        uint32_t arrived = 0;
        for (uint32_t i = 0; i < c.length; i++) {
            const uint8_t b = c.write ? dirura::mem_u8(rdram(), 0x80000000 + (c.dram & ~7u) + i) : d.u8(c.dmem + i);
            if (b == 0x40 + i) arrived++;
        }
        EXPECT_EQ(arrived, c.copied) << c.name;
        if (!c.write) {
            EXPECT_EQ(d.u8(0), 0) << c.name << ": no wrap into DMEM 0";
        }
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[RSPDMA] OVERFLOW R dmem=FF8 len=10 dram=00100000 (clamp)"), std::string::npos);
    // Each direction reports its first 20 overflows of the run, then keeps quiet.
    for (int i = 0; i < 20; i++) rsp_dma_read(rdram(), 0xFF8, 0, 15);
    testing::internal::CaptureStderr();
    rsp_dma_read(rdram(), 0xFF8, 0, 15);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(err.find("[RSPDMA] OVERFLOW W dmem=FF8 len=10 (clamp)"), std::string::npos);
    EXPECT_NE(err.find("[RSPDMA] OVERFLOW W dram=007FFFF8 len=10 (clamp)"), std::string::npos);
}

TEST_F(AudioMicrocodeTest, StateCommands) {
    cmd(cmd_word(0x08, 0, 0xFA40), 0x00100020);     // plain: input wraps to 0
    cmd(cmd_word(0x08, 0x08, 0x0010), 0x00200030);  // auxiliary
    cmd(cmd_word(0x09, 0x08, 0x1111), 0x2222);      // dry and wet gain
    cmd(cmd_word(0x09, 0x02, 0x3333), 0x44445555);  // left target and rate
    cmd(cmd_word(0x09, 0x00, 0x6666), 0x77778888);  // right target and rate
    cmd(cmd_word(0x07, 0, 0), 0x05100000);          // segment 5
    cmd(cmd_word(0x0F, 0, 0), 0x05000040);          // set loop over the left target
    cmd(cmd_word(0x07, 0, 0), 0x30ABCDEF);          // segment 48 lands beyond the table
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(d.u16(0x360), 0x0000);
    EXPECT_EQ(d.u16(0x362), 0x05D0);
    EXPECT_EQ(d.u16(0x364), 0x0020);
    EXPECT_EQ(d.u16(0x36A), 0x05D0);
    EXPECT_EQ(d.u16(0x36C), 0x05E0);
    EXPECT_EQ(d.u16(0x36E), 0x05F0);
    EXPECT_EQ(d.u16(0x37C), 0x1111);
    EXPECT_EQ(d.u16(0x37E), 0x2222);
    EXPECT_EQ(d.u32(0x370), 0x100040u);  // loop address over target and rate's upper half
    EXPECT_EQ(d.u16(0x374), 0x5555);
    EXPECT_EQ(d.u16(0x376), 0x6666);
    EXPECT_EQ(d.u32(0x378), 0x77778888u);
    EXPECT_EQ(d.u32(0x320 + 4 * 48), 0xABCDEFu);
}

TEST_F(AudioMicrocodeTest, ClearAndMoveWorkInWholeLines) {
    struct Case {
        uint32_t count, touched;
    };
    for (const Case c : {Case{0, 0}, Case{1, 16}, Case{16, 16}, Case{17, 32}}) {
        for (uint32_t i = 0; i < 64; i++) d.w8(0x600 + i, 0xAA), d.w8(0x700 + i, uint8_t(i)), d.w8(0x800 + i, 0xAA);
        cmd(cmd_word(0x02, 0, 0x600 - 0x5C0), c.count);
        cmd(cmd_word(0x0A, 0, 0x700 - 0x5C0), (0x800 - 0x5C0) << 16 | c.count);
        EXPECT_EQ(run(), 1);
        for (uint32_t i = 0; i < 64; i++) {
            EXPECT_EQ(d.u8(0x600 + i), i < c.touched ? 0 : 0xAA) << "clear " << c.count << " byte " << i;
            EXPECT_EQ(d.u8(0x800 + i), i < c.touched ? i : 0xAA) << "move " << c.count << " byte " << i;
        }
    }
}

TEST_F(AudioMicrocodeTest, InterleaveAlternatesTheInputs) {
    std::vector<int16_t> a(16), b(16);
    for (int i = 0; i < 16; i++) a[i] = int16_t(100 + i), b[i] = int16_t(-100 - i);
    put_samples(0x600, a);
    put_samples(0x700, b);
    set_buffers(0x5C0, 0x800, 17);  // two steps
    cmd(cmd_word(0x0D, 0, 0), (0x600 - 0x5C0) << 16 | (0x700 - 0x5C0));
    EXPECT_EQ(run(), 1);
    const auto out = samples(0x800, 34);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(out[2 * i], a[i]);
        EXPECT_EQ(out[2 * i + 1], b[i]);
    }
    EXPECT_EQ(out[32], 0);
}

TEST_F(AudioMicrocodeTest, MixSaturatesAndRunsWholeSteps) {
    std::vector<int16_t> dst(24), src(24);
    for (int i = 0; i < 24; i++) {
        dst[i] = int16_t(i % 2 ? -30000 : 30000);
        src[i] = int16_t(i == 3 ? -20000 : dst[i]);
    }
    put_samples(0x600, dst);
    put_samples(0x700, src);
    set_buffers(0x5C0, 0x5C0, 1);  // one step: 16 samples
    const int16_t gain = 0x6000;
    cmd(cmd_word(0x0C, 0, uint16_t(gain)), (0x700 - 0x5C0) << 16 | (0x600 - 0x5C0));
    EXPECT_EQ(run(), 1);
    const auto out = samples(0x600, 24);
    for (int i = 0; i < 24; i++) {
        const int16_t want =
            i < 16 ? clamp16((int64_t{dst[i]} * kMixK * 2 + 0x8000 + int64_t{src[i]} * gain * 2) >> 16) : dst[i];
        EXPECT_EQ(out[i], want) << i;
    }
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], -32768);
    EXPECT_EQ(out[3], clamp16((int64_t{-30000} * kMixK * 2 + 0x8000 - int64_t{20000} * gain * 2) >> 16));
}

// ADPCM reference decoder, from the frame format and the prediction formula.
struct Book {
    int16_t c1[8], c2[8];
};

std::vector<int16_t> decode_reference(const std::vector<uint8_t>& frames, const std::vector<Book>& books,
                                      std::vector<int16_t> history) {
    std::vector<int16_t> out;
    for (size_t f = 0; f + 9 <= frames.size(); f += 9) {
        const unsigned scale = frames[f] >> 4;
        const Book& b = books[frames[f] & 15];
        int16_t r[16];
        for (int k = 0; k < 16; k++) {
            const uint8_t byte = frames[f + 1 + k / 2];
            const auto q = static_cast<int16_t>(((k % 2 ? byte : byte >> 4) & 15) << 12);
            r[k] = scale < 12 ? static_cast<int16_t>(q >> (12 - scale)) : q;
        }
        for (int h = 0; h < 2; h++) {
            const int16_t y1 = history[history.size() - 2], y2 = history.back();
            for (int k = 0; k < 8; k++) {
                uint32_t sum = uint32_t(b.c1[k] * y1) + uint32_t(b.c2[k] * y2) + uint32_t(2048 * r[8 * h + k]);
                for (int j = 0; j < k; j++) sum += uint32_t(b.c2[k - 1 - j] * r[8 * h + j]);
                history.push_back(clamp16((int64_t{int32_t(sum)} * 32) >> 16));
                out.push_back(history.back());
            }
        }
    }
    return out;
}

TEST_F(AudioMicrocodeTest, AdpcmMatchesReferenceDecoder) {
    std::mt19937 rng(28);
    std::vector<Book> books(10);
    for (Book& b : books) {
        for (int k = 0; k < 8; k++) b.c1[k] = int16_t(rng() % 0x4000), b.c2[k] = int16_t(int(rng() % 0x8000) - 0x4000);
    }
    for (int k = 0; k < 8; k++) books[1].c1[k] = 0x7FFF;  // drives predictions past the 16-bit range
    for (int k = 0; k < 8; k++) {  // predictor 9 lies in the sample buffers, past the codebook area
        books[9].c1[k] = int16_t(0x0800 * k), books[9].c2[k] = int16_t(-0x0400 * k);
        d.w16(0x4C0 + 32 * 9 + 2 * k, uint16_t(books[9].c1[k]));
        d.w16(0x4D0 + 32 * 9 + 2 * k, uint16_t(books[9].c2[k]));
    }
    for (uint32_t p = 0; p < 2; p++) {
        for (int k = 0; k < 8; k++) {
            dirura::mem_w16(rdram(), 0x80000000 + kGuest + 0x1000 + 32 * p + 2 * k, books[p].c1[k]);
            dirura::mem_w16(rdram(), 0x80000000 + kGuest + 0x1010 + 32 * p + 2 * k, books[p].c2[k]);
        }
    }
    struct Case {
        const char* name;
        uint32_t flags, count;
        uint8_t headers[3];
    };
    const Case cases[] = {
        {"fresh, two frames", 0x01, 40, {0x00, 0xB1, 0}},   {"from the state", 0x00, 96, {0xC0, 0xF0, 0x71}},
        {"from the loop state", 0x02, 64, {0x40, 0x81, 0}}, {"predictor beyond the codebook", 0x00, 32, {0x39, 0, 0}},
        {"nothing to decode", 0x00, 0, {0, 0, 0}},          {"nothing, fresh", 0x01, 0, {0, 0, 0}},
    };
    bool saturated = false;
    for (const Case& c : cases) {
        std::vector<int16_t> state(16), loop(16);
        for (auto& v : state) v = int16_t(rng());
        for (auto& v : loop) v = int16_t(rng());
        guest_samples(kGuest, state);
        guest_samples(kGuest + 0x100, loop);
        const uint32_t frames = (c.count + 31) / 32;
        std::vector<uint8_t> data(9 * frames);
        for (uint32_t f = 0; f < frames; f++) {
            data[9 * f] = c.headers[f];
            for (int i = 1; i < 9; i++) data[9 * f + i] = uint8_t(rng());
        }
        for (size_t i = 0; i < data.size(); i++) d.w8(0x600 + uint32_t(i), data[i]);
        cmd(cmd_word(0x0B, 0, 64), kGuest + 0x1000);
        cmd(cmd_word(0x0F, 0, 0), kGuest + 0x100);
        set_buffers(0x600, 0x700, c.count);
        cmd(cmd_word(0x01, c.flags, 0), kGuest);
        ASSERT_EQ(run(), 1) << c.name;

        const std::vector<int16_t> start = c.flags & 1 ? std::vector<int16_t>(16) : (c.flags & 2 ? loop : state);
        const auto want = decode_reference(data, books, start);
        ASSERT_EQ(want.size(), 16 * frames);
        EXPECT_EQ(samples(0x700, 16), start) << c.name;
        EXPECT_EQ(samples(0x720, want.size()), want) << c.name;
        std::vector<int16_t> last(start);
        last.insert(last.end(), want.begin(), want.end());
        EXPECT_EQ(guest_samples(kGuest, 16), std::vector<int16_t>(last.end() - 16, last.end())) << c.name;
        EXPECT_EQ(guest_samples(kGuest + 0x100, 16), loop) << c.name << ": the loop state is never written";
        for (int16_t v : want) saturated |= v == 32767 || v == -32768;
    }
    EXPECT_TRUE(saturated);
}

// Resampling reference: positions in 16.16 from the first of the four
// samples before the input; each output interpolates four samples with the
// table's coefficients of its phase, summed pairwise with saturation.
struct Resampled {
    std::vector<int16_t> out;
    uint32_t end;  // position after the last output
};

Resampled resample_reference(const Dmem& d, const std::vector<int16_t>& samples, uint32_t pitch, uint32_t pos,
                             size_t n) {
    Resampled r;
    for (size_t i = 0; i < n; i++, pos += pitch * 2) {
        const uint32_t idx = pos >> 16, table = kResampleTable + 8 * ((pos >> 10) & 63);
        int16_t p[4];
        for (int k = 0; k < 4; k++) p[k] = fraction(samples.at(idx + k), d.s16(table + 2 * k));
        r.out.push_back(clamp16(clamp16(p[0] + p[1]) + clamp16(p[2] + p[3])));
    }
    r.end = pos;
    return r;
}

TEST_F(AudioMicrocodeTest, ResampleAtPitchEdgesAndAcrossCommands) {
    std::mt19937 rng(5);
    std::vector<int16_t> input(200);
    for (auto& v : input) v = int16_t(rng());
    input[10] = input[11] = input[12] = input[13] = 32767;  // a saturating sum
    struct Case {
        uint32_t pitch, count;
    };
    for (const Case c :
         {Case{0x8000, 64}, Case{0xFFFF, 48}, Case{0x0001, 32}, Case{0, 16}, Case{0x4000, 0}, Case{0x5555, 40}}) {
        const size_t n = 8 * std::max<uint32_t>(1, (c.count + 15) / 16);
        std::vector<int16_t> with_state(4, 0);
        with_state.insert(with_state.end(), input.begin(), input.end());
        const auto want = resample_reference(d, with_state, c.pitch, 0, n);

        // One command over the whole count, from silence.
        put_samples(0x600, input);
        put_samples(0xA00 + 2 * uint32_t(n), {0x1234});
        set_buffers(0x600, 0xA00, c.count);
        cmd(cmd_word(0x05, 0x01, c.pitch), kGuest);
        ASSERT_EQ(run(), 1);
        EXPECT_EQ(samples(0xA00, n), want.out) << "pitch " << c.pitch;
        EXPECT_EQ(d.s16(0xA00 + 2 * uint32_t(n)), 0x1234) << "pitch " << c.pitch;
        EXPECT_EQ(dirura::mem_u16(rdram(), 0x80000000 + kGuest + 8), uint16_t(want.end)) << "pitch " << c.pitch;
        if (c.count < 32) continue;

        // The same in two commands: the second starts at the next input position.
        const size_t first = 8 * (n / 16);  // whole steps
        const auto part = resample_reference(d, with_state, c.pitch, 0, first);
        put_samples(0x600, input);
        set_buffers(0x600, 0xA00, uint32_t(2 * first));
        cmd(cmd_word(0x05, 0x01, c.pitch), kGuest);
        ASSERT_EQ(run(), 1);
        const uint32_t consumed = part.end >> 16;
        put_samples(0x800, std::vector<int16_t>(input.begin() + consumed, input.end()));
        set_buffers(0x800, 0xA00 + 2 * uint32_t(first), uint32_t(2 * (n - first)));
        cmd(cmd_word(0x05, 0x00, c.pitch), kGuest);
        ASSERT_EQ(run(), 1);
        EXPECT_EQ(samples(0xA00, n), want.out) << "pitch " << c.pitch << " in two commands";
    }
}

TEST_F(AudioMicrocodeTest, ResampleExtendedStateMovesTheInputBack) {
    std::vector<int16_t> line = {11, 12, 13, 14, 15, 16, 17, 18}, before = {21, 22, 23, 24};
    std::vector<int16_t> record = {1, 2, 3, 4, 0x4000, 6, 0, 0};  // 4 samples, fraction, move back 6 bytes
    record.insert(record.end(), line.begin(), line.end());
    guest_samples(kGuest, record);
    std::vector<int16_t> input(40);
    for (int i = 0; i < 40; i++) input[i] = int16_t(1000 * (i + 1));
    put_samples(0x7FA, input);
    set_buffers(0x800, 0xA00, 16);
    cmd(cmd_word(0x05, 0x02, 0x8000), kGuest);
    ASSERT_EQ(run(), 1);
    // The line lands 16 bytes below the moved-back input, the 4 samples right below it.
    EXPECT_EQ(samples(0x7EA, 4), std::vector<int16_t>(line.begin(), line.begin() + 4));
    EXPECT_EQ(samples(0x7F2, 4), std::vector<int16_t>(record.begin(), record.begin() + 4));
    std::vector<int16_t> with_state(record.begin(), record.begin() + 4);
    with_state.insert(with_state.end(), input.begin(), input.end());
    const auto want = resample_reference(d, with_state, 0x8000, 0x4000, 8);
    EXPECT_EQ(samples(0xA00, 8), want.out);
    // Eight whole samples on: the next input is 0x80A, 6 bytes short of its line's end.
    const auto saved = guest_samples(kGuest, 16);
    EXPECT_EQ(std::vector<int16_t>(saved.begin(), saved.begin() + 4),
              std::vector<int16_t>(input.begin() + 4, input.begin() + 8));
    EXPECT_EQ(saved[4], 0x4000);
    EXPECT_EQ(saved[5], 6);
    EXPECT_EQ(std::vector<int16_t>(saved.begin() + 8, saved.end()), samples(0x800, 8));
}

TEST_F(AudioMicrocodeTest, WriteWatchReportsWithoutChangingTheWrite) {
    for (uint32_t i = 0; i < 32; i++) d.w8(0x800 + i, uint8_t(i + 1));
    setenv("QV_CTXWATCH", "", 1);
    testing::internal::CaptureStderr();
    rsp_dma_write(rdram(), 0x800, 0x0C7A50, 31);
    const std::string err = testing::internal::GetCapturedStderr();
    unsetenv("QV_CTXWATCH");
    EXPECT_NE(err.find("[RSPW] PISA v1 dram=0C7A50 len=20 dmem=800\n"), std::string::npos);
    EXPECT_EQ(err.find("v2"), std::string::npos);
    EXPECT_EQ(dirura::mem_u8(rdram(), 0x80000000 + 0x0C7A6F), 32);
}

// Envelope mixer: ramps from hand-worked fixtures. The microcode data's lane
// factors are 1 and its lane fractions j/8, so a fresh ramp from volume V
// with rate R starts at V + (V R - V) j / 8 in lane j.
class EnvelopeMixerTest : public AudioMicrocodeTest {
protected:
    static constexpr int16_t kInput = 0x2000, kDry = 0x7FFF, kWet = 0x4000;
    static constexpr uint32_t kOut[4] = {0x700, 0x800, 0x900, 0xA00};  // dry left, dry right, wet left, wet right

    void setup(int16_t left_volume, uint32_t left_rate, int16_t left_target, int16_t right_volume, uint32_t right_rate,
               int16_t right_target, uint32_t count) {
        put_samples(0x600, std::vector<int16_t>(64, kInput));
        for (uint32_t o : kOut) put_samples(o, std::vector<int16_t>(64, 0x55));
        cmd(cmd_word(0x09, 0x06, uint16_t(left_volume)), 0);
        cmd(cmd_word(0x09, 0x04, uint16_t(right_volume)), 0);
        cmd(cmd_word(0x09, 0x02, uint16_t(left_target)), left_rate);
        cmd(cmd_word(0x09, 0x00, uint16_t(right_target)), right_rate);
        cmd(cmd_word(0x09, 0x08, uint16_t(kDry)), uint16_t(kWet));
        set_buffers(0x600, kOut[0], count);
        cmd(cmd_word(0x08, 0x08, kOut[1] - 0x5C0), (kOut[2] - 0x5C0) << 16 | (kOut[3] - 0x5C0));
    }
    static int16_t mixed(int16_t o, int16_t ramp, int16_t gain) {
        return clamp16((int64_t{o} * kMixK * 2 + 0x8000 + int64_t{kInput} * fraction(ramp, gain) * 2) >> 16);
    }
    // Checks one step of an output against the ramp lanes it used.
    void expect_step(uint32_t out, uint32_t step, const std::array<int16_t, 8>& ramp, int16_t gain) {
        for (uint32_t j = 0; j < 8; j++) {
            EXPECT_EQ(d.s16(out + 16 * step + 2 * j), mixed(0x55, ramp[j], gain))
                << out << " step " << step << " " << j;
        }
    }
    std::vector<int16_t> state(uint32_t offset) { return guest_samples(kGuest + offset, 8); }
};

TEST_F(EnvelopeMixerTest, FallingRampReachesTargetAndFlatRampStays) {
    setup(0x4000, 0x00000000, 0x1000, 0x4000, 0x00010000, 0x7FFF, 16);
    cmd(cmd_word(0x03, 0x09, 0), kGuest);
    ASSERT_EQ(run(), 1);
    const std::array<int16_t, 8> left0 = {0x4000, 0x3800, 0x3000, 0x2800, 0x2000, 0x1800, 0x1000, 0x1000};
    std::array<int16_t, 8> left1, right;
    left1.fill(0x1000);
    right.fill(0x4000);
    expect_step(kOut[0], 0, left0, kDry);
    expect_step(kOut[0], 1, left1, kDry);
    expect_step(kOut[2], 0, left0, kWet);
    expect_step(kOut[2], 1, left1, kWet);
    for (uint32_t step = 0; step < 2; step++) {
        expect_step(kOut[1], step, right, kDry);
        expect_step(kOut[3], step, right, kWet);
    }
    EXPECT_EQ(d.s16(kOut[0] + 32), 0x55);  // two steps only
    EXPECT_EQ(state(0), std::vector<int16_t>(8, 0x1000));
    EXPECT_EQ(state(16), std::vector<int16_t>(8, 0));
    EXPECT_EQ(state(32), std::vector<int16_t>(8, 0x4000));
    EXPECT_EQ(state(64), (std::vector<int16_t>{0x1000, 0, 0, 0x7FFF, 1, 0, kDry, kWet}));
}

TEST_F(EnvelopeMixerTest, WithoutAuxiliaryOutputsWetBuffersAreUntouched) {
    setup(0x4000, 0x00010000, 0x7FFF, 0x2000, 0x00010000, 0x7FFF, 0);
    cmd(cmd_word(0x03, 0x01, 0), kGuest);
    ASSERT_EQ(run(), 1);
    std::array<int16_t, 8> left, right;
    left.fill(0x4000);
    right.fill(0x2000);
    for (uint32_t step = 0; step < 2; step++) {
        expect_step(kOut[0], step, left, kDry);
        expect_step(kOut[1], step, right, kDry);
    }
    EXPECT_EQ(samples(kOut[2], 64), std::vector<int16_t>(64, 0x55));
    EXPECT_EQ(samples(kOut[3], 64), std::vector<int16_t>(64, 0x55));
}

TEST_F(EnvelopeMixerTest, RampsContinueAcrossCommands) {
    setup(0x100, 0x00018000, 0x7FFF, 0x100, 0x00018000, 0x7FFF, 16);
    cmd(cmd_word(0x03, 0x09, 0), kGuest);
    ASSERT_EQ(run(), 1);
    std::vector<int16_t> lanes(8);
    for (int j = 0; j < 8; j++) lanes[j] = int16_t(384 + 24 * j);  // (256 + 16 j) x 1.5
    EXPECT_EQ(state(0), lanes);
    EXPECT_EQ(state(32), lanes);

    put_samples(kOut[0], std::vector<int16_t>(64, 0x55));
    set_buffers(0x600, kOut[0], 0);
    cmd(cmd_word(0x03, 0x08, 0), kGuest);
    ASSERT_EQ(run(), 1);
    std::array<int16_t, 8> next;
    for (int j = 0; j < 8; j++) next[j] = int16_t(576 + 36 * j);
    expect_step(kOut[0], 0, next, kDry);
    EXPECT_EQ(d.s16(kOut[0] + 16), 0x55);  // one step without a fresh start
    EXPECT_EQ(state(0), std::vector<int16_t>(next.begin(), next.end()));
}

// Pole filter reference, from the filter's formula.
std::vector<int16_t> pole_reference(const int16_t h1[8], const int16_t h2[8], int16_t g, const std::vector<int16_t>& x,
                                    int16_t y1, int16_t y2, int16_t h2s[8]) {
    const uint16_t u = uint16_t(4 * g);
    for (int j = 0; j < 8; j++) h2s[j] = int16_t((int64_t{h2[j]} * u) >> 16);
    std::vector<int16_t> out;
    for (size_t base = 0; base < x.size(); base += 8) {
        for (int k = 0; k < 8; k++) {
            uint32_t sum = uint32_t(h1[k] * y1) + uint32_t(h2[k] * y2) + uint32_t(g * x[base + k]);
            for (int j = 0; j < k; j++) sum += uint32_t(h2s[k - 1 - j] * x[base + j]);
            out.push_back(clamp16((int64_t{int32_t(sum)} * 4) >> 16));
        }
        y1 = out[base + 6];
        y2 = out[base + 7];
    }
    return out;
}

TEST_F(AudioMicrocodeTest, PoleFilterMatchesReference) {
    std::mt19937 rng(14);
    int16_t h1[8], h2[8];
    for (int j = 0; j < 8; j++) h1[j] = int16_t(rng()), h2[j] = int16_t(rng());
    put_samples(0x4C0, std::vector<int16_t>(h1, h1 + 8));
    put_samples(0x4D0, std::vector<int16_t>(h2, h2 + 8));
    std::vector<int16_t> x(24);
    for (auto& v : x) v = int16_t(rng());
    put_samples(0x600, x);
    const std::vector<int16_t> state = {0x1111, 0x2222, -0x3000, 0x2F00};
    guest_samples(kGuest, state);

    // Count 0: nothing at all, not even the coefficients.
    set_buffers(0x600, 0x700, 0);
    cmd(cmd_word(0x0E, 0x00, 0x3000), kGuest);
    ASSERT_EQ(run(), 1);
    EXPECT_EQ(samples(0x4D0, 8), std::vector<int16_t>(h2, h2 + 8));
    EXPECT_EQ(samples(0x700, 8), std::vector<int16_t>(8, 0));

    for (const int16_t g : {int16_t(0x3000), int16_t(-0x7000)}) {
        int16_t coeffs[8], scaled[8];
        for (int j = 0; j < 8; j++) coeffs[j] = d.s16(0x4D0 + 2 * j);  // scaled again by each command
        const auto want = pole_reference(h1, coeffs, g, x, state[2], state[3], scaled);
        guest_samples(kGuest, state);
        set_buffers(0x600, 0x700, 33);  // three steps
        cmd(cmd_word(0x0E, 0x00, uint16_t(g)), kGuest);
        ASSERT_EQ(run(), 1);
        EXPECT_EQ(samples(0x700, 24), want) << g;
        EXPECT_EQ(samples(0x4D0, 8), std::vector<int16_t>(scaled, scaled + 8)) << g;
        EXPECT_EQ(guest_samples(kGuest, 4), std::vector<int16_t>(want.end() - 4, want.end())) << g;
    }

    // A fresh start reads no state: the outputs at 0xF94 and 0xF96 stay as left.
    d.w16(0xF94, 0x0100);
    d.w16(0xF96, 0x0200);
    int16_t coeffs[8], scaled[8];
    for (int j = 0; j < 8; j++) coeffs[j] = d.s16(0x4D0 + 2 * j);
    const auto want = pole_reference(h1, coeffs, 0x1000, x, 0x0100, 0x0200, scaled);
    set_buffers(0x600, 0x700, 16);
    cmd(cmd_word(0x0E, 0x01, 0x1000), kGuest);
    ASSERT_EQ(run(), 1);
    EXPECT_EQ(samples(0x700, 8), std::vector<int16_t>(want.begin(), want.begin() + 8));
}

// The runtime's task runner stages the task and runs the microcode that the
// host's provider names for audio tasks.
hostos::RspUcodeFunc* audio_provider(const hostos::OSTask* task) {
    return task->type == hostos::kTaskTypeAudio ? &qv_aspMain : nullptr;
}

TEST_F(AudioMicrocodeTest, RunsOnTheRuntimeTaskRunner) {
    constexpr uint32_t kData = 0x80400000;
    std::copy(hostos::rsp::dmem.begin(), hostos::rsp::dmem.begin() + 0xF80, rdram() + (kData - 0x80000000));
    cmd(cmd_word(0x09, 0x06, 0x4321), 0);
    for (size_t i = 0; i < list.size(); i++) {
        dirura::mem_w32(rdram(), kList + 8 * uint32_t(i), list[i].first);
        dirura::mem_w32(rdram(), kList + 8 * uint32_t(i) + 4, list[i].second);
    }
    hostos::OSTask task{};
    task.type = hostos::kTaskTypeAudio;
    task.ucode_data = kData;
    task.data_ptr = kList;
    task.data_size = 8;
    hostos::RspCallbacks callbacks;
    callbacks.get_rsp_microcode = audio_provider;
    hostos::set_rsp_callbacks(callbacks);
    hostos::rsp::dmem.fill(0);
    EXPECT_TRUE(hostos::rsp::run_task(rdram(), &task));
    EXPECT_EQ(d.u16(0x366), 0x4321);
    hostos::set_rsp_callbacks({});
}

}  // namespace
}  // namespace dirura::rsp
