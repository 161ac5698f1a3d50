// One frame of 1,000 shaded, depth-tested triangles in a 320x240 image, from
// the display list to the picture in guest memory, on lavapipe. The CPU side
// is the interpretation of the list up to full sync (items = triangles); the
// GPU side is full sync: the uploads, the vertex transform, the draws and the
// write-back of the colour and depth images into guest memory.
#include <benchmark/benchmark.h>
#include <xxhash.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

#include "display_list_writer.h"
#include "prism/vulkan.h"
#include "renderer_rig.h"

namespace {

using namespace Lumo;
using picture_test::ListWriter;

constexpr uint32_t triangles = 1000;
constexpr uint32_t width = 320, height = 240;
constexpr uint32_t textAddress = 0x600000, dataAddress = 0x601000, textSize = 0x100, dataSize = 0x80;
constexpr uint32_t frameList = 0x10000, frameData = 0x40000;
constexpr uint32_t colorImage = 0x100000, depthImage = 0x140000;

struct Frame {
    std::vector<uint8_t> memory = std::vector<uint8_t>(8 << 20);
    uint8_t* rdram = memory.data();
    uint32_t mi = 0;
    std::deque<GBIRecord> records;
    GBIDatabase database;
    std::unique_ptr<prism::RenderInterface> renderInterface;
    std::unique_ptr<prism::RenderDevice> device;
    picture_test::RendererRig rig;
    DisplayListInterpreter* interpreter = nullptr;
    State* state = nullptr;
    uint32_t fullSyncAt = 0;

    bool open() {
        renderInterface = prism::createVulkanInterface();
        if (renderInterface == nullptr) return false;
        device = renderInterface->createDevice("llvmpipe");
        if (device == nullptr) return false;
        for (uint32_t i = 0; i < textSize; i += 4) dirura::mem_w32(rdram, 0x80000000u | (textAddress + i), 0x7E57u ^ i);
        for (uint32_t i = 0; i < dataSize; i += 4) dirura::mem_w32(rdram, 0x80000000u | (dataAddress + i), 0xDA7Au ^ i);
        records.push_back({"F3DEX2 benchmark", GBITypeF3DEX2, {0, 0, 0, 0}, 0});
        database.textEntries.push_back({textSize, XXH3_64bits(rdram + textAddress, textSize), {&records.back()}});
        database.dataEntries.push_back({dataSize, XXH3_64bits(rdram + dataAddress, dataSize), {&records.back()}});
        rig.open(device.get(), rdram, &mi, database);
        interpreter = rig.interpreter.get();
        state = rig.state.get();
        writeList();
        return true;
    }

    // Clears of the depth and colour images, then 100 loads of 30 vertices
    // and 10 triangles each, scattered over the image; full sync ends it.
    void writeList() {
        const double projection[4][4] = {
            {2.0 / width, 0, 0, 0}, {0, -2.0 / height, 0, 0}, {0, 0, 1.0 / 1024.0, 0}, {-1, 1, 0, 1}};
        const double identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        picture_test::writeMatrix(rdram, frameData, projection);
        picture_test::writeMatrix(rdram, frameData + 0x40, identity);
        const int16_t viewport[8] = {int16_t(width * 2), int16_t(height * 2), 511, 0,
                                     int16_t(width * 2), int16_t(height * 2), 511, 0};
        for (uint32_t i = 0; i < 8; i++) {
            dirura::mem_w16(rdram, 0x80000000u | (frameData + 0x80 + 2 * i), static_cast<uint16_t>(viewport[i]));
        }
        uint32_t seed = 12345;
        auto next = [&seed](uint32_t range) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % range;
        };
        std::vector<picture_test::Vertex> vertices;
        for (uint32_t t = 0; t < triangles; t++) {
            const int16_t x = int16_t(next(width - 24)), y = int16_t(next(height - 24)), z = int16_t(next(1800)) - 900;
            const uint8_t r = uint8_t(next(256)), g = uint8_t(next(256)), b = uint8_t(next(256));
            vertices.push_back({x, y, z, r, g, b, 0xFF});
            vertices.push_back({int16_t(x + 24), int16_t(y + 4), z, g, b, r, 0xFF});
            vertices.push_back({int16_t(x + 6), int16_t(y + 24), z, b, r, g, 0xFF});
        }
        const uint32_t vertexData = frameData + 0x100;
        picture_test::writeVertexRecords(rdram, vertexData, vertices);

        ListWriter list(rdram, frameList);
        list.segment(0, 0);
        list.colorImage(depthImage, 2, width);
        list.otherModes(picture_test::otherModeHigh(3), 0);
        list.fillColor(0xFFFCFFFC);
        list.fillRect(0, 0, (width - 1) * 4, (height - 1) * 4);
        list.colorImage(colorImage, 2, width);
        list.fillColor(0x00010001);
        list.fillRect(0, 0, (width - 1) * 4, (height - 1) * 4);
        list.depthImage(depthImage);
        list.matrix(frameData, true);
        list.matrix(frameData + 0x40, false);
        list.viewport(frameData + 0x80);
        list.otherModes(picture_test::otherModeHigh(0), 0x30);
        list.combine(picture_test::combinerShade);
        list.geometryMode(0, 0x200005);
        for (uint32_t load = 0; load < triangles / 10; load++) {
            list.vertices(vertexData + load * 30 * 16, 30, 0);
            for (uint32_t t = 0; t < 10; t++) list.triangle(3 * t, 3 * t + 1, 3 * t + 2);
        }
        fullSyncAt = list.cursor;
        list.fullSync();
        list.end();
        // The list without its full sync, for the CPU side.
        ListWriter interpretOnly(rdram, frameList + 0x10000);
        for (uint32_t at = frameList; at < fullSyncAt; at += 8) {
            interpretOnly.command(dirura::mem_u32(rdram, 0x80000000u | at),
                                  dirura::mem_u32(rdram, 0x80000000u | (at + 4)));
        }
        interpretOnly.end();
    }

    void select() {
        state->rsp->reset();
        interpreter->selectMicrocode(textAddress, dataAddress, true);
    }
    void run(uint32_t address) {
        interpreter->processDisplayList(address, reinterpret_cast<DisplayListCursor>(rdram + address));
    }

    ~Frame() { rig.close(); }
};

// The frame, or null (the benchmark skipped) without a Vulkan device.
Frame* frame(benchmark::State& st) {
    static Frame* instance = [] {
        auto* f = new Frame;
        if (!f->open()) std::fprintf(stderr, "no Vulkan device\n");
        return f;
    }();
    if (instance->state == nullptr) {
        st.SkipWithError("no Vulkan device");
        return nullptr;
    }
    return instance;
}

// CPU side: interpreting the frame's list up to full sync.
void BM_FrameInterpretation(benchmark::State& st) {
    Frame* f = frame(st);
    if (f == nullptr) return;
    for (auto _ : st) {
        f->select();
        f->run(frameList + 0x10000);
        st.PauseTiming();
        f->state->fullSync();
        st.ResumeTiming();
    }
    st.SetItemsProcessed(int64_t(st.iterations()) * triangles);
}
BENCHMARK(BM_FrameInterpretation)->Unit(benchmark::kMillisecond)->UseRealTime();

// GPU side: full sync of the interpreted frame, with render to RAM.
void BM_FrameRenderToRAM(benchmark::State& st) {
    Frame* f = frame(st);
    if (f == nullptr) return;
    for (auto _ : st) {
        st.PauseTiming();
        f->select();
        f->run(frameList + 0x10000);
        st.ResumeTiming();
        f->state->fullSync();
    }
    st.SetItemsProcessed(int64_t(st.iterations()) * triangles);
}
BENCHMARK(BM_FrameRenderToRAM)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole frame, the list with its full sync as a task runs it.
void BM_Frame(benchmark::State& st) {
    Frame* f = frame(st);
    if (f == nullptr) return;
    for (auto _ : st) {
        f->select();
        f->run(frameList);
    }
    st.SetItemsProcessed(int64_t(st.iterations()) * triangles);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
