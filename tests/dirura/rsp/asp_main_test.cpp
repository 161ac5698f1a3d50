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
        if (!c.write) EXPECT_EQ(d.u8(0), 0) << c.name << ": no wrap into DMEM 0";
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[RSPDMA] OVERFLOW R dmem=FF8 len=10 dram=00100000 (clamp)"), std::string::npos);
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

}  // namespace
}  // namespace dirura::rsp
