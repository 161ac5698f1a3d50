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

// A geometry-heavy list: matrices and a viewport, then blocks of one load of
// 32 vertices and 16 two-triangle commands over them; lit and unlit blocks
// alternate. Items are vertices loaded (vertices per second per core).
constexpr uint32_t geometryBlocks = 2000, blockVertices = 32, blockPairs = 16;
constexpr uint32_t matrixAddress = 0x200000, viewportAddress = 0x200040, vertexAddress = 0x201000;

void fillGeometryList(Fixture& f) {
    uint8_t* rdram = f.rdram;
    // Identity s15.16 matrix (integer halves only) and a 320x240 viewport.
    for (uint32_t i = 0; i < 64; i += 4) dirura::mem_w32(rdram, 0x80000000u | (matrixAddress + i), 0);
    for (uint32_t d = 0; d < 4; d++) {
        dirura::mem_w16(rdram, 0x80000000u | (matrixAddress + 2 * (5 * d)), 1);
    }
    const uint16_t viewport[8] = {640, 480, 511, 0, 640, 480, 511, 0};
    for (uint32_t i = 0; i < 8; i++) dirura::mem_w16(rdram, 0x80000000u | (viewportAddress + 2 * i), viewport[i]);
    for (uint32_t v = 0; v < blockVertices; v++) {
        const uint32_t at = 0x80000000u | (vertexAddress + 16 * v);
        dirura::mem_w32(rdram, at, ((v * 37) % 200) << 16 | ((v * 53) % 200));
        dirura::mem_w32(rdram, at + 4, (v * 11 % 100) << 16);
        dirura::mem_w32(rdram, at + 8, (v * 32) << 16 | (v * 64));
        dirura::mem_w32(rdram, at + 12, 0x40608000u | v);
    }
    uint32_t at = listAddress;
    auto put = [&](uint32_t w0, uint32_t w1) {
        putCommand(rdram, at, w0, w1);
        at += 8;
    };
    put(0xDA380003, matrixAddress);  // model-view load
    put(0xDA380007, matrixAddress);  // projection load
    put(0xDC080008, viewportAddress);
    put(0xD7000002, 0x80008000);  // texture on, scales 0.5
    for (uint32_t b = 0; b < geometryBlocks; b++) {
        put(b % 2 == 0 ? 0xD9FFFFFF : 0xD9FDFFFF, b % 2 == 0 ? 0x00020000 : 0);  // lighting on, off
        put(0x01000000 | blockVertices << 12 | blockVertices << 1, vertexAddress);
        for (uint32_t t = 0; t < blockPairs; t++) {
            const uint32_t a = (2 * t) % blockVertices, c = (2 * t + 1) % blockVertices,
                           e = (2 * t + 2) % blockVertices;
            put(0x06000000 | a << 17 | c << 9 | e << 1, e << 17 | c << 9 | a << 1);
        }
    }
    put(0xDF000000, 0);
}

void BM_GeometryVerticesAndTriangles(benchmark::State& bench) {
    Fixture f(false);
    fillGeometryList(f);
    const auto* list = reinterpret_cast<DisplayListCursor>(f.rdram + listAddress);
    uint64_t id = 1;
    for (auto _ : bench) {
        f.interpreter.processDisplayList(listAddress, list);
        benchmark::ClobberMemory();
        bench.PauseTiming();
        // The next frame starts from empty draw data, as after a full sync.
        f.state.flush();
        f.state.currentWorkload().reset(id++);
        f.state.rsp->reset();
        bench.ResumeTiming();
    }
    bench.SetItemsProcessed(static_cast<int64_t>(bench.iterations()) * geometryBlocks * blockVertices);
    bench.counters["triangles"] = geometryBlocks * blockPairs * 2;
}

void BM_InterpretNoOpsAndCalls(benchmark::State& bench) { runList(bench, false); }
void BM_DispatchFrameCommandBytes(benchmark::State& bench) { runList(bench, true); }

BENCHMARK(BM_InterpretNoOpsAndCalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DispatchFrameCommandBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GeometryVerticesAndTriangles)->Unit(benchmark::kMicrosecond);

}  // namespace
