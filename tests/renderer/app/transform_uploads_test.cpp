// The matched deltas reach the workloads' GPU copies: only the lists of
// workloads whose deltas changed are handed to the uploader. A generated
// frame's interpolated tile and look-at records reach theirs likewise.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "gpu_fixture.h"
#include "lumo/app/interpolated_upload.h"
#include "lumo/app/transform_matcher.h"
#include "lumo/render/buffer_uploader.h"
#include "lumo/render_worker.h"

namespace {

class TransformUploadsTest : public prism_test::GpuTest {
protected:
    // Records the uploader's copies, runs them and waits.
    void runCopies(Lumo::RenderWorker& worker, Lumo::BufferUploader& uploader) {
        worker.commandList->begin();
        uploader.recordBarriersBefore(&worker);
        uploader.recordCopies(&worker);
        uploader.recordBarriersAfter(&worker);
        ASSERT_TRUE(worker.commandList->end());
        uploader.wait();
        ASSERT_TRUE(worker.execute());
        ASSERT_TRUE(worker.wait());
    }
    template <typename T>
    std::vector<T> read(Lumo::BufferPair& pair, size_t count) {
        std::vector<T> values(count);
        EXPECT_NE(pair.gpuBuffer, nullptr);
        if (pair.gpuBuffer == nullptr) return values;
        const std::vector<uint8_t> bytes = readBuffer(pair.gpuBuffer.get(), count * sizeof(T));
        std::memcpy(values.data(), bytes.data(), count * sizeof(T));
        return values;
    }
};

TEST_F(TransformUploadsTest, ChangedDeltasAreUploadedIntoTheWorkloadsBuffers) {
    Lumo::RenderWorker worker(device.get(), "Workload Graphics", prism::RenderCommandListType::DIRECT);
    Lumo::BufferUploader uploader(device.get());
    std::array<Lumo::Workload, 2> workloads;
    workloads[1].drawData.velocities = {1.0f, -2.0f, 0.5f};
    workloads[1].drawData.texcoordVelocities = {-1.0f, 3.0f};
    workloads[0].drawData.velocities = {9.0f};

    Lumo::FrameMatchResult none;
    EXPECT_FALSE(Lumo::TransformMatcher::submitDeltaUploads(workloads.data(), none, &worker, &uploader));

    Lumo::FrameMatchResult result;
    result.velocitiesChanged = {1};
    result.texcoordVelocitiesChanged = {1};
    ASSERT_TRUE(Lumo::TransformMatcher::submitDeltaUploads(workloads.data(), result, &worker, &uploader));
    runCopies(worker, uploader);

    EXPECT_EQ(read<float>(workloads[1].drawBuffers[Lumo::DrawBufferVelocities], 3),
              (std::vector<float>{1.0f, -2.0f, 0.5f}));
    EXPECT_EQ(read<float>(workloads[1].drawBuffers[Lumo::DrawBufferTexcoordVelocities], 2),
              (std::vector<float>{-1.0f, 3.0f}));
    EXPECT_EQ(workloads[0].drawBuffers[Lumo::DrawBufferVelocities].gpuBuffer, nullptr);
}

// A generated frame's tile records and look-at pairs go to the interpolated
// buffers of the listed workloads the previous frame paired, moved to the
// current weight; a listed workload that was not paired gets nothing, and
// with nothing to hand over the uploader is not called.
TEST_F(TransformUploadsTest, TilesAndLookAtsOfPairedWorkloadsReachTheirInterpolatedBuffers) {
    Lumo::RenderWorker worker(device.get(), "Workload Graphics", prism::RenderCommandListType::DIRECT);
    std::array<Lumo::Workload, 3> workloads;
    for (Lumo::Workload& w : workloads) {
        w.rdpTiles.resize(2);
        w.rdpTiles[0].uls = 8.0f;
        w.rdpTiles[1].uls = 8.0f;
        w.drawData.rspLookAtVector.resize(2);
        w.drawData.rspLookAtVector[0].x[0] = 1.0f;
        w.drawData.rspLookAtVector[1].x[0] = 1.0f;
    }
    Lumo::TransformFrame frame;
    frame.workloadIndices = {2, 0};  // workload 1 is not listed
    frame.workloads.resize(3);
    for (uint32_t w : {1u, 2u}) {
        Lumo::WorkloadTransforms& record = frame.workloads[w];
        record.valid = true;
        record.tiles.resize(2);
        record.tiles[0].set = true;
        record.tiles[0].deltas = {4.0f, 0.0f, 0.0f, 0.0f};
        record.lookAts.resize(2);
        record.lookAts[0].set = true;
        record.lookAts[0].deltaX = {2.0f, 0.0f, 0.0f, 0.0f};
    }
    Lumo::InterpolationInputs inputs;
    inputs.worker = &worker;
    inputs.workloads = workloads.data();
    inputs.currentFrame = &frame;
    inputs.currentWeight = 0.25f;

    Lumo::TileUpload tiles;
    Lumo::LookAtUpload lookAts;
    tiles.createUploader(device.get());
    lookAts.createUploader(device.get());
    tiles.process(inputs);
    lookAts.process(inputs);
    ASSERT_TRUE(tiles.submit(inputs));
    ASSERT_TRUE(lookAts.submit(inputs));
    runCopies(worker, *tiles.uploader);
    runCopies(worker, *lookAts.uploader);

    EXPECT_EQ(tiles.tilesFor(0), nullptr);
    EXPECT_EQ(tiles.tilesFor(1), nullptr);
    ASSERT_NE(tiles.tilesFor(2), nullptr);
    EXPECT_TRUE(lookAts.uploadedFor(2));
    EXPECT_FALSE(lookAts.uploadedFor(0));
    EXPECT_FALSE(lookAts.uploadedFor(1));
    // uls 4 + (8 - 4) x 0.25; the look-at x 1 - 0.75 x 2; the unpaired
    // entries as recorded.
    const auto movedTiles = read<Lumo::RDPTile>(workloads[2].drawBuffers[Lumo::DrawBufferInterpolatedTiles], 2);
    EXPECT_FLOAT_EQ(movedTiles[0].uls, 5.0f);
    EXPECT_FLOAT_EQ(movedTiles[1].uls, 8.0f);
    const auto moved = read<Lumo::RSPLookAt>(workloads[2].drawBuffers[Lumo::DrawBufferInterpolatedLookAts], 2);
    EXPECT_FLOAT_EQ(moved[0].x[0], -0.5f);
    EXPECT_FLOAT_EQ(moved[1].x[0], 1.0f);
    for (uint32_t w : {0u, 1u}) {
        EXPECT_EQ(workloads[w].drawBuffers[Lumo::DrawBufferInterpolatedTiles].gpuBuffer, nullptr);
        EXPECT_EQ(workloads[w].drawBuffers[Lumo::DrawBufferInterpolatedLookAts].gpuBuffer, nullptr);
    }

    // A frame that paired none of its workloads hands nothing over.
    frame.workloads[2].valid = false;
    tiles.process(inputs);
    lookAts.process(inputs);
    EXPECT_FALSE(tiles.submit(inputs));
    EXPECT_FALSE(lookAts.submit(inputs));
    EXPECT_EQ(tiles.tilesFor(2), nullptr);
    EXPECT_FALSE(lookAts.uploadedFor(2));
}

}  // namespace
