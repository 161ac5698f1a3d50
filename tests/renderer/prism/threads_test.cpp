// Several threads recording and submitting on one device at once.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "gpu_fixture.h"

namespace prism_test {
namespace {

using namespace prism;

class ThreadsTest : public GpuTest {};

// Each thread has its own queue, command list and fence (the queues share the
// device's hardware queue where there is only one). Every list copies one
// word of the thread's own source to the same place of its own target, so the
// targets show that all 1,000 lists of both threads ran.
TEST_F(ThreadsTest, TwoThreadsSubmitAThousandCommandListsEach) {
    constexpr uint32_t kLists = 1000;
    constexpr uint64_t kBytes = kLists * sizeof(uint32_t);
    struct Lane {
        std::unique_ptr<RenderCommandQueue> queue;
        std::unique_ptr<RenderCommandList> list;
        std::unique_ptr<RenderCommandFence> fence;
        std::unique_ptr<RenderBuffer> source;
        std::unique_ptr<RenderBuffer> target;
        uint32_t completed = 0;
    };
    Lane lanes[2];
    for (uint32_t t = 0; t < 2; ++t) {
        Lane& lane = lanes[t];
        lane.queue = device->createCommandQueue(RenderCommandListType::DIRECT);
        lane.list = lane.queue->createCommandList(RenderCommandListType::DIRECT);
        lane.fence = device->createCommandFence();
        lane.source = device->createBuffer(RenderBufferDesc::UploadBuffer(kBytes));
        lane.target = device->createBuffer(RenderBufferDesc::DefaultBuffer(kBytes));
        ASSERT_TRUE(lane.queue && lane.list && lane.fence && lane.source && lane.target);
        auto* words = static_cast<uint32_t*>(lane.source->map());
        for (uint32_t i = 0; i < kLists; ++i) {
            words[i] = (t + 1) * 0x10000u + i;
        }
        lane.source->unmap();
    }

    auto run = [](Lane* lane) {
        for (uint32_t i = 0; i < kLists; ++i) {
            const uint64_t offset = i * sizeof(uint32_t);
            lane->list->begin();
            lane->list->barriers(RenderBarrierStage::COPY,
                                 RenderBufferBarrier{lane->target.get(), RenderBufferAccess::WRITE});
            lane->list->copyBufferRegion(lane->target->at(offset), lane->source->at(offset), sizeof(uint32_t));
            lane->list->end();
            lane->queue->executeCommandLists(lane->list.get(), lane->fence.get());
            lane->queue->waitForCommandFence(lane->fence.get());
            ++lane->completed;
        }
    };
    std::thread first(run, &lanes[0]);
    std::thread second(run, &lanes[1]);
    first.join();
    second.join();

    for (uint32_t t = 0; t < 2; ++t) {
        EXPECT_EQ(lanes[t].completed, kLists);
        const std::vector<uint8_t> bytes = readBuffer(lanes[t].target.get(), kBytes);
        for (uint32_t i = 0; i < kLists; ++i) {
            ASSERT_EQ(loadU32(&bytes[i * 4]), (t + 1) * 0x10000u + i) << "thread " << t << " list " << i;
        }
    }
}

}  // namespace
}  // namespace prism_test
