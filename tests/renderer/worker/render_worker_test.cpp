// The render worker: one queue, list and fence, recorded in a scope.
#include <gtest/gtest.h>

#include "gpu_fixture.h"
#include "lumo/render_worker.h"
#include "prism/descriptor_set_builder.h"
#include "prism_test/programs.h"
#include "testkit/null_render_device.h"

namespace prism_test {
namespace {

using namespace prism;

class RenderWorkerTest : public GpuTest {};

TEST_F(RenderWorkerTest, EmptyScopeSubmitsAndReturnsOnceTheFenceSignals) {
    Lumo::RenderWorker worker(device.get(), "Texture Copy", RenderCommandListType::COPY);
    EXPECT_EQ(worker.name, "Texture Copy");
    EXPECT_EQ(worker.commandQueue->getType(), RenderCommandListType::COPY);
    for (int i = 0; i < 3; ++i) {
        Lumo::RenderWorkerExecution scope(&worker);
    }
    worker.wait();  // nothing left pending
}

// One recorded list executed twice signals the same fence twice; the wait
// after the second returns only when both have run: the counter reads 2.
TEST_F(RenderWorkerTest, WaitAfterTwoExecutesCoversBothLists) {
    Lumo::RenderWorker worker(device.get(), "Framebuffer Graphics", RenderCommandListType::DIRECT);
    const uint32_t zero = 0;
    auto counter = uploadBuffer(&zero, sizeof(zero), RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS);
    ASSERT_NE(counter, nullptr);
    RenderDescriptorSetBuilder builder;
    const uint32_t counterIndex = builder.addReadWriteStructuredBuffer(0);
    auto set = builder.create(device.get());
    set->setBuffer(counterIndex, counter.get(), sizeof(uint32_t));
    RenderPipelineLayoutDesc layoutDesc;
    layoutDesc.descriptorSetDescs.push_back(builder.desc());
    auto layout = device->createPipelineLayout(layoutDesc);
    auto shader = makeShader(programs::counterCSSPIRV, programs::counterCSSPIRVSize, "CSMain");
    RenderComputePipelineDesc pipelineDesc;
    pipelineDesc.pipelineLayout = layout.get();
    pipelineDesc.computeShader = shader.get();
    auto pipeline = device->createComputePipeline(pipelineDesc);
    ASSERT_NE(pipeline, nullptr);

    RenderCommandList* commands = worker.commandList.get();
    commands->begin();
    commands->barriers(RenderBarrierStage::COMPUTE, RenderBufferBarrier{counter.get(), RenderBufferAccess::WRITE});
    commands->setPipeline(pipeline.get());
    commands->setComputePipelineLayout(layout.get());
    commands->setComputeDescriptorSet(set.get(), 0);
    commands->dispatch(1, 1, 1);
    commands->end();
    worker.execute();
    worker.execute();
    worker.wait();

    EXPECT_EQ(loadU32(readBuffer(counter.get(), sizeof(uint32_t)).data()), 2u);
}

// A device that makes no queue and no fence: the worker says so and refuses
// every step instead of using what it does not have.
TEST(RenderWorkerWithoutDevice, RefusesEveryStep) {
    testkit::NullRenderDevice nothing;
    Lumo::RenderWorker worker(&nothing, "Present Graphics", RenderCommandListType::DIRECT);
    EXPECT_FALSE(worker.valid());
    EXPECT_FALSE(worker.beginCommandList());
    EXPECT_FALSE(worker.execute());
    EXPECT_FALSE(worker.wait());
    EXPECT_FALSE(worker.executeAndWait());
    Lumo::RenderWorkerExecution scope(&worker);
}

}  // namespace
}  // namespace prism_test
