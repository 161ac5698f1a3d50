// The matched deltas reach the workloads' GPU copies: only the lists of
// workloads whose deltas changed are handed to the uploader.
#include <gtest/gtest.h>

#include <cstring>

#include "gpu_fixture.h"
#include "lumo/app/transform_matcher.h"
#include "lumo/render/buffer_uploader.h"
#include "lumo/render_worker.h"

namespace {

class TransformUploadsTest : public prism_test::GpuTest {};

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
    worker.commandList->begin();
    ASSERT_TRUE(Lumo::TransformMatcher::submitDeltaUploads(workloads.data(), result, &worker, &uploader));
    uploader.recordBarriersBefore(&worker);
    uploader.recordCopies(&worker);
    uploader.recordBarriersAfter(&worker);
    ASSERT_TRUE(worker.commandList->end());
    uploader.wait();
    ASSERT_TRUE(worker.execute());
    ASSERT_TRUE(worker.wait());

    auto read = [&](Lumo::BufferPair& pair, size_t count) {
        std::vector<float> values(count);
        EXPECT_NE(pair.gpuBuffer, nullptr);
        if (pair.gpuBuffer == nullptr) return values;
        const std::vector<uint8_t> bytes = readBuffer(pair.gpuBuffer.get(), count * sizeof(float));
        std::memcpy(values.data(), bytes.data(), count * sizeof(float));
        return values;
    };
    EXPECT_EQ(read(workloads[1].drawBuffers[Lumo::DrawBufferVelocities], 3), (std::vector<float>{1.0f, -2.0f, 0.5f}));
    EXPECT_EQ(read(workloads[1].drawBuffers[Lumo::DrawBufferTexcoordVelocities], 2), (std::vector<float>{-1.0f, 3.0f}));
    EXPECT_EQ(workloads[0].drawBuffers[Lumo::DrawBufferVelocities].gpuBuffer, nullptr);
}

}  // namespace
