// The world vertex processor on lavapipe: it starts after the vertices its
// output buffers already hold, and writes world positions, normals and
// velocities of the rest from the workload's three world-matrix buffers.
#include "lumo/render/world_vertex_processor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "gpu_fixture.h"
#include "lumo/render_worker.h"

namespace {

using namespace prism;

Lumo::DrawMatrix translation(float x, float y, float z) {
    Lumo::DrawMatrix m = Lumo::DrawMatrix::identity();
    m.m[3][0] = x;  // row vectors: the translation is the last row
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

class WorldVertexProcessorTest : public prism_test::GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        if (HasFatalFailure()) return;
        library = std::make_unique<Lumo::ShaderLibrary>(device.get());
        worker = std::make_unique<Lumo::RenderWorker>(device.get(), "World", RenderCommandListType::DIRECT);
        ASSERT_TRUE(worker->valid());
    }
    void TearDown() override {
        processor.reset();
        owned.reset();  // its buffers go before the device
        worker.reset();
        library.reset();
        GpuTest::TearDown();
    }

    // A draw buffer holding `list`, read through one formatted view.
    template <typename T>
    void vertexList(Lumo::DrawBuffer slot, const std::vector<T>& list, RenderFormat format) {
        Lumo::BufferPair& pair = workload.drawBuffers[slot];
        pair.gpuBuffer = uploadBuffer(list.data(), list.size() * sizeof(T), RenderBufferFlag::FORMAT);
        pair.formattedViews.clear();
        pair.formattedViews.push_back(pair.gpuBuffer->createBufferFormattedView(format));
    }
    void matrices(Lumo::DrawBuffer slot, const std::vector<Lumo::DrawMatrix>& list) {
        workload.drawBuffers[slot].gpuBuffer =
            uploadBuffer(list.data(), list.size() * sizeof(Lumo::DrawMatrix), RenderBufferFlag::STORAGE);
    }
    std::vector<float> read(Lumo::OutputBuffer slot, uint32_t vertices) {
        std::vector<float> out(vertices * 4);
        const std::vector<uint8_t> bytes = readBuffer(workload.outputBuffers[slot].gpuBuffer.get(), out.size() * 4);
        std::memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
    }

    std::unique_ptr<Lumo::ShaderLibrary> library;
    std::unique_ptr<Lumo::RenderWorker> worker;
    std::unique_ptr<Lumo::WorldVertexProcessor> processor;
    std::unique_ptr<Lumo::Workload> owned = std::make_unique<Lumo::Workload>();
    Lumo::Workload& workload = *owned;
};

TEST_F(WorldVertexProcessorTest, ProcessesTheVerticesAfterThoseAlreadyHeld) {
    constexpr uint32_t total = 5, held = 2;
    Lumo::DrawData& d = workload.drawData;
    d.positions = {0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, -1, 0, 2};
    d.velocities = {0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 8, 0, 0, 0, -4};
    // The colour bytes of a lit vertex are its normal; the last has none.
    d.colors = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 50, 0, 0, 0, 0, 0, 0};
    d.viewProjIndices.assign(total, 0);
    d.worldIndices = {0, 0, 0, 1, 1};
    vertexList(Lumo::DrawBufferPositions, d.positions, RenderFormat::R32_FLOAT);
    vertexList(Lumo::DrawBufferVelocities, d.velocities, RenderFormat::R32_FLOAT);
    vertexList(Lumo::DrawBufferColors, d.colors, RenderFormat::R8_UINT);
    workload.drawBuffers[Lumo::DrawBufferColors].formattedViews.push_back(
        workload.drawBuffers[Lumo::DrawBufferColors].gpuBuffer->createBufferFormattedView(RenderFormat::R8_SINT));
    vertexList(Lumo::DrawBufferWorldIndices, d.worldIndices, RenderFormat::R16_UINT);
    matrices(Lumo::DrawBufferWorldTransforms, {translation(10, 0, 0), translation(0, 20, 0)});
    matrices(Lumo::DrawBufferPreviousWorldTransforms, {translation(0, 0, 0), translation(0, 10, 0)});
    matrices(Lumo::DrawBufferWorldInverseTransposes, {Lumo::DrawMatrix::identity(), Lumo::DrawMatrix::identity()});
    workload.sizeOutputBuffers(device.get());
    workload.outputUsed[Lumo::OutputBufferWorldPositions] = held * 16;
    workload.outputUsed[Lumo::OutputBufferWorldNormals] = held * 16;
    workload.outputUsed[Lumo::OutputBufferWorldVelocities] = held * 16;
    workload.outputUsed[Lumo::OutputBufferPositions] = 7;  // the vertex transform's own

    processor = std::make_unique<Lumo::WorldVertexProcessor>(device.get());
    processor->setup(workload, 0.25f, 0.75f);
    EXPECT_EQ(processor->constants().vertexStart, held);
    EXPECT_EQ(processor->constants().vertexCount, total - held);
    EXPECT_EQ(processor->constants().prevFrameWeight, 0.25f);
    EXPECT_EQ(processor->constants().curFrameWeight, 0.75f);
    for (Lumo::OutputBuffer b :
         {Lumo::OutputBufferWorldPositions, Lumo::OutputBufferWorldNormals, Lumo::OutputBufferWorldVelocities}) {
        EXPECT_EQ(workload.outputUsed[b], total * 16) << "output " << b;
    }
    EXPECT_EQ(workload.outputUsed[Lumo::OutputBufferPositions], 7u);

    // Vertices the buffers already hold keep their values.
    const std::vector<float> marks(total * 4, -7.0f);
    for (Lumo::OutputBuffer b :
         {Lumo::OutputBufferWorldPositions, Lumo::OutputBufferWorldNormals, Lumo::OutputBufferWorldVelocities}) {
        workload.outputBuffers[b].gpuBuffer = uploadBuffer(
            marks.data(), marks.size() * 4, RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS);
    }
    processor->setup(workload, 0.25f, 0.75f);  // nothing is left: records nothing
    EXPECT_EQ(processor->constants().vertexCount, 0u);
    EXPECT_EQ(workload.outputUsed[Lumo::OutputBufferWorldPositions], total * 16);
    workload.outputUsed.fill(0);
    workload.outputUsed[Lumo::OutputBufferWorldPositions] = held * 16;
    processor->setup(workload, 0.25f, 0.75f);

    ASSERT_TRUE(worker->beginCommandList());
    processor->record(worker.get(), library.get());
    ASSERT_TRUE(worker->executeAndWait());
    const std::vector<float> pos = read(Lumo::OutputBufferWorldPositions, total);
    const std::vector<float> norm = read(Lumo::OutputBufferWorldNormals, total);
    const std::vector<float> vel = read(Lumo::OutputBufferWorldVelocities, total);
    // Position p - d (1 - 0.75) through the current matrix; velocity: that
    // minus p - d (1 - 0.25) through the previous matrix.
    const float expected[total][3][4] = {
        {{-7, -7, -7, -7}, {-7, -7, -7, -7}, {-7, -7, -7, -7}}, {{-7, -7, -7, -7}, {-7, -7, -7, -7}, {-7, -7, -7, -7}},
        {{10, 2, 3, 1}, {0, 0, 1, 1}, {12, 0, 0, 0}},           {{4, 23, 6, 1}, {0, 1, 0, 1}, {0, 14, 0, 0}},
        {{-1, 20, 3, 1}, {0, 0, 0, 1}, {0, 10, -2, 0}},
    };
    for (uint32_t v = 0; v < total; v++) {
        for (uint32_t k = 0; k < 4; k++) {
            EXPECT_FLOAT_EQ(pos[v * 4 + k], expected[v][0][k]) << "position of vertex " << v << ", " << k;
            EXPECT_FLOAT_EQ(norm[v * 4 + k], expected[v][1][k]) << "normal of vertex " << v << ", " << k;
            EXPECT_FLOAT_EQ(vel[v * 4 + k], expected[v][2][k]) << "velocity of vertex " << v << ", " << k;
        }
    }
}

}  // namespace
