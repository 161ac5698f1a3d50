// Rasteriser model speed: the replay of a frame's texture loads into TMEM
// (bytes copied per second) and the decoding of raw edge-coefficient
// triangles (triangles per second), each on one thread.
#include <benchmark/benchmark.h>

#include <vector>

#include "dirura/memory.h"
#include "lumo/interpret/state.h"

namespace {

using namespace Lumo;

constexpr uint32_t image = 0x100000;

struct Fixture {
    uint8_t* rdram = dirura::allocate_guest_memory();
    uint32_t mi = 0;
    State state{rdram, &mi, nullptr};
    ~Fixture() { dirura::release_guest_memory(rdram); }
};

// 256 load tiles of 32 x 32 16-bit texels (2 KB each), as a textured frame
// might record them.
void BM_ReplayLoadTiles(benchmark::State& st) {
    Fixture f;
    RDP& rdp = *f.state.rdp;
    for (uint32_t i = 0; i < 256; i++) {
        rdp.setTextureImage(0, 2, 32, image + (i % 64) * 2048);
        rdp.setTile(7, 0, 2, 8, (i * 256) % 512, 0, 0, 0, 0, 0, 0, 0);
        rdp.loadTile(7, 0, 0, 31 * 4, 31 * 4);
    }
    const std::vector<LoadOperation>& loads = f.state.currentWorkload().loadOperations;
    for (auto _ : st) {
        for (const LoadOperation& op : loads) rdp.replayLoad(op);
        benchmark::DoNotOptimize(rdp.tmem.data());
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(loads.size()) * 2048);
}
BENCHMARK(BM_ReplayLoadTiles);

// Shaded, textured, depth-tested raw triangles (the largest command).
void BM_DecodeRawTriangles(benchmark::State& st) {
    Fixture f;
    RDP& rdp = *f.state.rdp;
    std::vector<uint32_t> command(44, 0);
    command[0] = (0x0Fu << 24) | 80;
    command[1] = (60u << 16) | 42u;
    command[2] = 30u << 16;
    command[4] = 10u << 16;
    command[5] = 0x8000;
    command[8] = 0x00640032;   // shade R, G
    command[24] = 0x00200040;  // texture S, T
    command[25] = 0x00010000;  // W
    uint64_t drawn = 0;
    for (auto _ : st) {
        rdp.drawRawTriangle(command.data());
        if (++drawn % 4096 == 0) {
            // Keep the frame's lists at a steady size.
            st.PauseTiming();
            f.state.flush();
            f.state.currentWorkload().reset(1);
            st.ResumeTiming();
        }
    }
    st.SetItemsProcessed(int64_t(st.iterations()));
}
BENCHMARK(BM_DecodeRawTriangles);

}  // namespace
