// One 60 Hz frame of the game's audio: 736 samples at 44,095 Hz in four
// updates of 184, each with 16 voices decoded, resampled and mixed into the
// dry and wet buffers, then the effect filter, the wet mix, the interleave
// and the save to guest memory. The counter frame_ratio is the task's time as
// a share of one 16.7 ms frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "dirura/memory.h"
#include "dirura/rsp/asp.h"
#include "hostos/rsp.h"

namespace {

constexpr uint32_t kList = 0x80200000;
constexpr uint32_t kSamples = 0x300000;  // physical: compressed sound data
constexpr uint32_t kStates = 0x310000;   // physical: voice state records
constexpr uint32_t kOutput = 0x320000;   // physical: the frame's output
constexpr uint16_t kTargets[16] = {0x1118, 0x1470, 0x11DC, 0x1B38, 0x1214, 0x187C, 0x1254, 0x12D0,
                                   0x12EC, 0x1328, 0x140C, 0x1294, 0x1E24, 0x138C, 0x170C, 0x144C};

uint32_t w0(uint32_t number, uint32_t flags, uint32_t low) { return number << 24 | flags << 16 | (low & 0xFFFF); }

struct Frame {
    uint8_t* rdram = dirura::allocate_guest_memory();
    std::vector<uint32_t> words;
    std::vector<uint8_t> ucode_data;

    ~Frame() { dirura::release_guest_memory(rdram); }

    void cmd(uint32_t a, uint32_t b) { words.push_back(a), words.push_back(b); }
    void buffers(uint32_t in, uint32_t out, uint32_t count) {
        cmd(w0(0x08, 0, in - 0x5C0), (out - 0x5C0) << 16 | count);
    }

    Frame() {
        std::mt19937 rng(44095);
        for (uint32_t i = 0; i < 0x20000; i += 4) dirura::mem_w32(rdram, 0x80000000 + kSamples + i, rng());
        // Microcode data: handler table and constants.
        auto& d = hostos::rsp::dmem;
        d.fill(0);
        auto w16 = [&](uint32_t a, uint16_t v) {
            d[a ^ 3] = uint8_t(v >> 8);
            d[(a + 1) ^ 3] = uint8_t(v);
        };
        for (uint32_t i = 0; i < 16; i++) w16(0x010 + 2 * i, kTargets[i]);
        w16(0x008, 32), w16(0x00A, 2048), w16(0x00C, 0x7FFF), w16(0x040, 0x0C0);
        const uint16_t masks[4] = {0xF000, 0x0F00, 0x00F0, 0x000F}, mults[4] = {1, 16, 256, 4096};
        for (uint32_t i = 0; i < 4; i++) w16(0x030 + 2 * i, masks[i]), w16(0x038 + 2 * i, mults[i]);
        for (uint32_t j = 0; j < 8; j++) w16(0x050 + 2 * j, 1), w16(0x0B0 + 2 * j, uint16_t(j * 0x2000));
        for (uint32_t i = 0; i < 256; i++) w16(0x0C0 + 2 * i, uint16_t(rng() & 0x3FFF));
        ucode_data.assign(d.begin(), d.begin() + 0xF80);

        constexpr uint32_t kCount = 368;  // 184 samples
        constexpr uint32_t kDryL = 0x9C0, kDryR = kDryL + kCount, kWetL = kDryR + kCount, kWetR = kWetL + kCount;
        constexpr uint32_t kDecoded = 0x700, kCompressed = 0x5C0, kResampled = 0x880;
        cmd(w0(0x07, 0, 0), 0x01000000 | kSamples);
        cmd(w0(0x07, 0, 0), 0x02000000 | kStates);
        for (uint32_t update = 0; update < 4; update++) {
            for (uint32_t b : {kDryL, kDryR, kWetL, kWetR}) cmd(w0(0x02, 0, b - 0x5C0), kCount);
            for (uint32_t v = 0; v < 16; v++) {
                const uint32_t state = 0x02000000 | (v * 0x100);
                cmd(w0(0x0B, 0, 64), 0x01000000 | (v * 0x40));
                buffers(kCompressed, 0, 216);
                cmd(w0(0x04, 0, 0), 0x01001000 | (v * 0x800 + update * 0x100));
                cmd(w0(0x0F, 0, 0), state | 0x80);
                buffers(kCompressed, kDecoded, kCount + 32);
                cmd(w0(0x01, update == 0 ? 0x01 : 0x00, 0), state);
                buffers(kDecoded, kResampled, kCount);
                cmd(w0(0x05, update == 0 ? 0x01 : 0x00, 0x6000 + v * 0x300), state | 0x20);
                cmd(w0(0x09, 0x06, 0x3000 + v * 0x100), 0);
                cmd(w0(0x09, 0x04, 0x2800), 0);
                cmd(w0(0x09, 0x02, 0x7000), 0x00010800);
                cmd(w0(0x09, 0x00, 0x1000), 0x0000F000);
                cmd(w0(0x09, 0x08, 0x7FFF), 0x2000);
                buffers(kResampled, kDryL, kCount);
                cmd(w0(0x08, 0x08, kDryR - 0x5C0), (kWetL - 0x5C0) << 16 | (kWetR - 0x5C0));
                cmd(w0(0x03, update == 0 ? 0x09 : 0x08, 0), state | 0x40);
            }
            cmd(w0(0x0B, 0, 32), 0x01000000);
            buffers(kWetL, kWetL, kCount);
            cmd(w0(0x0E, 0x00, 0x4000), 0x02001000);
            cmd(w0(0x0C, 0, 0x5000), (kWetL - 0x5C0) << 16 | (kDryL - 0x5C0));
            cmd(w0(0x0C, 0, 0x5000), (kWetR - 0x5C0) << 16 | (kDryR - 0x5C0));
            buffers(0x5C0, kWetL, kCount);
            cmd(w0(0x0D, 0, 0), (kDryL - 0x5C0) << 16 | (kDryR - 0x5C0));
            buffers(0x5C0, kWetL, 2 * kCount);
            cmd(w0(0x06, 0, 0), kOutput + update * 2 * kCount);
        }
        for (size_t i = 0; i < words.size(); i++) dirura::mem_w32(rdram, kList + 4 * uint32_t(i), words[i]);
    }

    void stage() {
        std::copy(ucode_data.begin(), ucode_data.end(), hostos::rsp::dmem.begin());
        auto w32 = [&](uint32_t a, uint32_t v) { std::memcpy(hostos::rsp::dmem.data() + a, &v, 4); };
        w32(0xFF0, kList);
        w32(0xFF4, 4 * uint32_t(words.size()));
    }
};

void BM_AudioFrame(benchmark::State& state) {
    Frame frame;
    for (auto _ : state) {
        frame.stage();
        benchmark::DoNotOptimize(dirura::rsp::qv_aspMain(frame.rdram, 0));
    }
    state.counters["commands"] = double(frame.words.size() / 2);
    state.counters["frame_ratio"] = benchmark::Counter(double(state.iterations()) / 60.0,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AudioFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
