// Display-list walking speed: a 100,000-command synthetic list, walked on one
// thread (items per second = commands per second per core). These measure
// the walk and the dispatch through the family's table; what a command costs
// beyond that is its handler's.
#include <benchmark/benchmark.h>
#include <xxhash.h>

#include <cstdio>
#include <vector>

#include "dirura/memory.h"
#include "lumo/interpret/display_list_interpreter.h"
#include "lumo/interpret/state.h"

namespace {

using namespace Lumo;

constexpr uint32_t textAddress = 0x300000, dataAddress = 0x301000, textSize = 0x100, dataSize = 0x80;
constexpr uint32_t listAddress = 0x100000, subListAddress = 0x10000;
constexpr uint32_t mainCommands = 85000, calls = 5000;  // 85,000 + 3 per call = 100,000 commands
constexpr uint32_t totalCommands = mainCommands + 3 * calls;

void putCommand(uint8_t* rdram, uint32_t offset, uint32_t w0, uint32_t w1) {
    dirura::mem_w32(rdram, 0x80000000u | offset, w0);
    dirura::mem_w32(rdram, 0x80000000u | (offset + 4), w1);
}

// Guest memory with an F3DEX2-family microcode (named by a database of its own
// digest) and the list. `frameBytes` fills the list with the command bytes of
// a game frame (matrices, vertices, triangles, modes, tiles), each dispatched
// through the family's table to whatever handler it has; otherwise with
// no-ops.
struct Fixture {
    uint8_t* rdram = dirura::allocate_guest_memory();
    GBIRecord record{"F3DEX2.fifo 2.08", GBITypeF3DEX2, {0, 0, 0, 0}, 0};
    GBIDatabase database;
    DisplayListInterpreter interpreter{(setUp(), database)};
    uint32_t mi = 0;
    State state{rdram, &mi, nullptr};

    explicit Fixture(bool frameBytes) {
        interpreter.setState(&state);
        StateSetup setup;
        setup.interpreter = &interpreter;
        state.setup(setup);
        interpreter.selectMicrocode(textAddress, dataAddress, true);

        putCommand(rdram, subListAddress, 0xE7000000, 0);
        putCommand(rdram, subListAddress + 8, 0xE7000000, 0);
        putCommand(rdram, subListAddress + 16, 0xDF000000, 0);
        static const uint32_t mix[][2] = {
            {0xDA380003, 0x0E000000}, {0x01020040, 0x06000000}, {0x05000204, 0},          {0x06000204, 0x00060802},
            {0xE7000000, 0},          {0xFA000000, 0xFFFFFFFF}, {0xF5100000, 0x07000000}, {0xD9000000, 0x00220405},
        };
        for (uint32_t i = 0; i + 1 < mainCommands; i++) {
            const uint32_t at = listAddress + i * 8;
            if (i % 17 == 16 && i / 17 < calls) {
                putCommand(rdram, at, 0xDE000000, subListAddress);
            } else if (frameBytes) {
                putCommand(rdram, at, mix[i % 8][0], mix[i % 8][1]);
            } else {
                putCommand(rdram, at, 0xE7000000, 0);
            }
        }
        putCommand(rdram, listAddress + (mainCommands - 1) * 8, 0xDF000000, 0);
    }
    ~Fixture() { dirura::release_guest_memory(rdram); }

    void setUp() {
        for (uint32_t i = 0; i < textSize + dataSize; i += 4) {
            dirura::mem_w32(rdram, 0x80000000u | (textAddress + i), i * 0x9E3779B9u);
        }
        database.textEntries.push_back({textSize, XXH3_64bits(rdram + textAddress, textSize), {&record}});
        database.dataEntries.push_back({dataSize, XXH3_64bits(rdram + dataAddress, dataSize), {&record}});
    }
};

void runList(benchmark::State& bench, bool frameBytes) {
    Fixture f(frameBytes);
    const auto* list = reinterpret_cast<DisplayListCursor>(f.rdram + listAddress);
    std::fflush(stderr);
    for (auto _ : bench) {
        f.interpreter.processDisplayList(listAddress, list);
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(static_cast<int64_t>(bench.iterations()) * totalCommands);
    bench.counters["calls"] = calls;
}

void BM_InterpretNoOpsAndCalls(benchmark::State& bench) { runList(bench, false); }
void BM_DispatchFrameCommandBytes(benchmark::State& bench) { runList(bench, true); }

BENCHMARK(BM_InterpretNoOpsAndCalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DispatchFrameCommandBytes)->Unit(benchmark::kMicrosecond);

}  // namespace
