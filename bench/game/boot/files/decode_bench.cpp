// Decoding a 1 MB compressed game file, against a plain memcpy of the same
// size in the same run. file_load reads the stream in 8 KB chunks through a
// rom_read that copies from a host image (as the runtime's PI DMA does),
// decode_memory decodes a stream lying in guest memory, and decode_staged
// decodes the cartridge stream in budgeted calls.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "dirura/lookup.h"
#include "dirura/memory.h"
#include "dirura/thread_context.h"
#include "files.h"
#include "game/kit.h"
#include "game/registration.h"
#include "testkit/guest.h"
#include "testkit/minicart.h"

namespace {

namespace gb = game::boot;

constexpr size_t kSize = 1 << 20;
constexpr uint16_t kFile = 12;
constexpr uint32_t kDest = 0x80400000;
constexpr uint32_t kSource = 0x80200000;
constexpr uint32_t kStackTop = 0x80F00000;

testkit::MiniCart* g_cart = nullptr;

void rom_read(uint8_t* rdram, MipsContext* ctx) {
    const auto& image = g_cart->image();
    const uint32_t rom = static_cast<uint32_t>(ctx->r4);
    const uint32_t size = static_cast<uint32_t>(ctx->r6);
    const uint32_t n = rom < image.size() ? std::min<uint32_t>(size, static_cast<uint32_t>(image.size() - rom)) : 0;
    dirura::copy_to_guest(rdram, static_cast<uint32_t>(ctx->r5), image.data() + rom, n);
}

// Guest memory with this folder's functions mapped, a cartridge holding the
// 1 MB file compressed, and the same stream in guest memory for decode_memory.
struct Rig {
    testkit::GuestMemory memory;
    MipsContext ctx;
    testkit::MiniCart cart;
    std::vector<uint8_t> data = testkit::sample_data(kSize, 2024);

    Rig() {
        dirura::reset_lookup_for_tests();
        const game::SectionTable table = game::build_section_table();
        for (const CodeSection& s : table.sections) {
            for (size_t i = 0; i < s.num_funcs; i++)
                register_function_override(s.ram + s.funcs[i].offset, s.funcs[i].func);
        }
        for (uint32_t a : {sym::data_cache_invalidate, sym::code_cache_invalidate, sym::data_cache_write_back}) {
            register_function_override(a, empty_function);
        }
        register_function_override(sym::rom_read, rom_read);
        cart.compressed_file(kFile, data, 0x1000);
        cart.install(memory.rdram());
        g_cart = &cart;
        const auto stream = testkit::stream::memory_stream(data);
        dirura::copy_to_guest(memory.rdram(), kSource, stream.data(), stream.size());
        ctx.r29 = sext32(kStackTop);
        dirura::current_context() = &ctx;
    }
    uint32_t call(uint32_t vram, uint32_t a0 = 0, uint32_t a1 = 0, uint32_t a2 = 0) {
        return game::call(memory.rdram(), &ctx, vram, a0, a1, a2);
    }
    bool output_ok() const {
        std::vector<uint8_t> out(kSize);
        dirura::copy_from_guest(memory.rdram(), kDest, out.data(), kSize);
        return out == data;
    }
};

Rig& rig() {
    static Rig r;
    return r;
}

void report(benchmark::State& state, bool ok) {
    if (!ok) state.SkipWithError("wrong output");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}

void BM_FileLoadCompressed1MB(benchmark::State& state) {
    Rig& r = rig();
    for (auto _ : state) benchmark::DoNotOptimize(r.call(sym::file_load, kFile, kDest));
    report(state, r.output_ok());
}
BENCHMARK(BM_FileLoadCompressed1MB)->Unit(benchmark::kMillisecond);

void BM_DecodeMemory1MB(benchmark::State& state) {
    Rig& r = rig();
    for (auto _ : state) benchmark::DoNotOptimize(r.call(sym::decode_memory, kSource, kDest));
    report(state, r.output_ok());
}
BENCHMARK(BM_DecodeMemory1MB)->Unit(benchmark::kMillisecond);

void BM_DecodeStaged1MB(benchmark::State& state) {
    Rig& r = rig();
    const uint32_t at = r.cart.offset(kFile);
    const uint32_t len = r.cart.packed_size(kFile);
    dirura::mem_w32(r.memory.rdram(), gb::staged_decode::budget, static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        while (r.call(sym::decode_staged, at, kDest, len) == 0) {
        }
    }
    report(state, r.output_ok());
}
BENCHMARK(BM_DecodeStaged1MB)->Arg(0x4000)->Unit(benchmark::kMillisecond);

void BM_Memcpy1MB(benchmark::State& state) {
    std::vector<uint8_t> src = testkit::sample_data(kSize, 2024), dst(kSize);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), kSize);
        benchmark::ClobberMemory();
    }
    report(state, dst == src);
}
BENCHMARK(BM_Memcpy1MB)->Unit(benchmark::kMillisecond);

// The same size copied byte by byte through guest address translation, as
// game code copies (item_load_unpacked, the cartridge copy of rom_read).
void BM_GuestByteCopy1MB(benchmark::State& state) {
    Rig& r = rig();
    uint8_t* rdram = r.memory.rdram();
    for (auto _ : state) {
        for (uint32_t i = 0; i < kSize; i++)
            dirura::mem_w8(rdram, kDest + i, dirura::mem_u8(rdram, kDest + 0x200000 + i));
        benchmark::ClobberMemory();
    }
    report(state, true);
}
BENCHMARK(BM_GuestByteCopy1MB)->Unit(benchmark::kMillisecond);

}  // namespace
