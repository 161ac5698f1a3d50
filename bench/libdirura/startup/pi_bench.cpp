// PI DMA from the cartridge image into guest memory, and the image digest.
#include <benchmark/benchmark.h>

#include <vector>

#include "dirura/game.h"
#include "dirura/memory.h"
#include "dirura/pi.h"

namespace {

void ignore_completion(uint8_t*, uint32_t) {}

struct Guest {
    Guest() : rdram(dirura::allocate_guest_memory()) {
        std::vector<uint8_t> image(16 << 20);
        for (size_t i = 0; i < image.size(); i++) image[i] = static_cast<uint8_t>(i * 31 + 7);
        dirura::set_rom_contents(std::move(image));
        dirura::set_pi_completion_sink(ignore_completion);
    }
    ~Guest() { dirura::release_guest_memory(rdram); }
    uint8_t* rdram;
};

// A cartridge read of `size` bytes; the offset makes it word-aligned or not.
void BM_RomDma(benchmark::State& state) {
    static Guest guest;
    const auto size = static_cast<uint32_t>(state.range(0));
    const auto misalign = static_cast<uint32_t>(state.range(1));
    for (auto _ : state) {
        dirura::do_dma(guest.rdram, 0, 0x80100000 + misalign, dirura::kPiRomBase + 0x1000, size, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_RomDma)->Args({0x100000, 0})->Args({0x100000, 1})->Args({0x800, 0});

void BM_RomDigest16MiB(benchmark::State& state) {
    std::vector<uint8_t> image(16 << 20, 0x5A);
    for (auto _ : state) benchmark::DoNotOptimize(dirura::rom_digest(image));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
}
BENCHMARK(BM_RomDigest16MiB);

}  // namespace
