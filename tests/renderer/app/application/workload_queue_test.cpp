// The frame rings and the workload thread without a GPU: the cursors and the
// producer's waits, pausing, the frame counts and weights of generated
// frames, and the frame parameters derived from the settings.
#include "lumo/app/workload_queue.h"

#include "lumo/app/present_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Lumo::FrameRing;
using Lumo::WorkloadQueue;

// Waits (up to a generous limit) until `done` holds.
template <typename Done>
bool eventually(const Done& done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A present queue that shows nothing until told to.
struct HeldPresents : Lumo::PresentedId {
    HeldPresents() { running = true; }
    void release() {
        running = false;
        wakePresentedWaiters();
    }
};

TEST(FrameRing, ProducerPublishesUntilTheNextSlotIsTheBarrier) {
    // The workload ring starts with the barrier at 3, the present ring at 0.
    struct Case {
        uint32_t firstBarrier;
        uint32_t publishedBeforeBlocking;
    };
    for (const Case c : {Case{3, 2}, Case{0, 3}}) {
        FrameRing<int> ring(c.firstBarrier);
        for (uint32_t i = 0; i < c.publishedBeforeBlocking; i++) ring.publish();
        EXPECT_EQ(ring.writeCursor, c.publishedBeforeBlocking) << "barrier " << c.firstBarrier;
        auto blocked = std::async(std::launch::async, [&] { ring.publish(); });
        EXPECT_EQ(blocked.wait_for(50ms), std::future_status::timeout) << "barrier " << c.firstBarrier;
        // Completing the next slot moves the barrier on and frees the producer.
        const auto running = [] { return true; };
        uint32_t taken = 0;
        ASSERT_TRUE(ring.take(running, taken));
        EXPECT_EQ(taken, 0u);
        ring.complete();
        EXPECT_EQ(blocked.wait_for(10s), std::future_status::ready);
        EXPECT_EQ(ring.cursors().write, (c.publishedBeforeBlocking + 1) % 4);
    }
}

TEST(FrameRing, RequeueTakesTheLastPublishedSlotAgain) {
    FrameRing<int> ring(3);
    const auto running = [] { return true; };
    uint32_t taken = 0;
    bool more = true;
    ring.publish();
    ASSERT_TRUE(ring.take(running, taken, &more));
    EXPECT_FALSE(more);
    ring.requeueLast();
    ASSERT_TRUE(ring.take(running, taken));
    EXPECT_EQ(taken, 0u);
    // With the write cursor at 0 the slot published last is 3.
    FrameRing<int> wrapped(3);
    wrapped.writeCursor = 0;
    wrapped.requeueLast();
    EXPECT_EQ(wrapped.threadCursor, 3u);
    // A consumer that stops running takes nothing.
    EXPECT_FALSE(ring.take([] { return false; }, taken));
}

TEST(WorkloadThread, AFullRingBlocksTheStateUntilTheThreadCompletesASlot) {
    HeldPresents presents;
    WorkloadQueue queue;
    Lumo::SharedFrameResources shared;
    Lumo::WorkloadQueueExternal ext;
    ext.presentQueue = &presents;
    ext.sharedResources = &shared;
    queue.start(ext);
    // Every workload waits for present 1, which is held back.
    for (uint32_t id = 1; id <= 2; id++) {
        queue.current().workloadId = id;
        queue.current().presentId = 1;
        queue.publishWorkload();
    }
    queue.current().workloadId = 3;
    queue.current().presentId = 1;
    auto blocked = std::async(std::launch::async, [&] { queue.publishWorkload(); });
    EXPECT_EQ(blocked.wait_for(50ms), std::future_status::timeout);
    EXPECT_EQ(queue.currentProcessedId(), 0u);
    presents.markPresented(1);
    EXPECT_EQ(blocked.wait_for(10s), std::future_status::ready);
    queue.waitForProcessedId(3);
    EXPECT_EQ(queue.currentProcessedId(), 3u);
    queue.waitUntilIdle();
    EXPECT_EQ(queue.cursors().barrier, 2u);
    queue.stop();
    presents.release();
}

TEST(WorkloadThread, PausingRendersTheLastSlotAgainWithoutMovingTheBarrier) {
    WorkloadQueue queue;
    Lumo::SharedFrameResources shared;
    Lumo::WorkloadQueueExternal ext;
    ext.sharedResources = &shared;
    queue.start(ext);
    queue.current().workloadId = 1;
    queue.current().gameRate = 30;
    queue.publishWorkload();
    queue.waitForProcessedId(1);
    ASSERT_TRUE(eventually([&] { return queue.cursors().barrier == 0; }));
    queue.waitUntilIdle();

    // Every processed slot starts its progress record again: a mark in it
    // shows whether the slot was taken again.
    const auto recordTotal = [&] {
        std::lock_guard<std::mutex> lock(shared.progressMutex);
        return shared.interpolationProgress[shared.progressSide].total;
    };
    {
        std::lock_guard<std::mutex> lock(shared.progressMutex);
        shared.interpolationProgress[shared.progressSide].total = 99;
    }
    queue.workloads[queue.lastPublishedIndex()].repeat = true;
    queue.requeueLastWorkload();
    EXPECT_TRUE(eventually([&] { return recordTotal() == 1; }));
    queue.waitUntilIdle();
    const auto cursors = queue.cursors();
    EXPECT_EQ(cursors.thread, 1u);
    EXPECT_EQ(cursors.write, 1u);
    EXPECT_EQ(cursors.barrier, 0u);
    EXPECT_EQ(queue.currentProcessedId(), 1u);
    queue.stop();
}

TEST(WorkloadThread, DiscardedCachesOrANewSwapChainSizeDropEveryTarget) {
    for (const bool sizeChanged : {false, true}) {
        Lumo::FramebufferManager framebuffers;
        Lumo::RenderTargetManager targets;
        Lumo::SharedFrameResources shared;
        shared.framebufferManager = &framebuffers;
        shared.renderTargetManager = &targets;
        targets.get(Lumo::RenderTargetKey(0x100000, 320, 2, Lumo::renderTargetUsageColor));
        shared.interpolationTargets.push_back(std::make_unique<Lumo::RenderTarget>(
            0x100000, Lumo::renderTargetUsageColor, Lumo::makeMultisampling(1, false), false));
        shared.discardCaches = !sizeChanged;
        shared.sizeChanged = sizeChanged;
        WorkloadQueue queue;
        Lumo::WorkloadQueueExternal ext;
        ext.sharedResources = &shared;
        queue.start(ext);
        queue.current().workloadId = 1;
        queue.publishWorkload();
        queue.waitForProcessedId(1);
        queue.waitUntilIdle();
        queue.stop();
        EXPECT_TRUE(targets.targets.empty()) << sizeChanged;
        EXPECT_TRUE(shared.interpolationTargets.empty()) << sizeChanged;
        EXPECT_FALSE(shared.discardCaches);
        EXPECT_FALSE(shared.sizeChanged);
    }
}

TEST(WorkloadThread, StopReleasesEveryWaiter) {
    HeldPresents presents;
    WorkloadQueue queue;
    Lumo::WorkloadQueueExternal ext;
    ext.presentQueue = &presents;
    queue.start(ext);
    queue.current().workloadId = 1;
    queue.current().presentId = 5;
    queue.publishWorkload();
    auto waiter = std::async(std::launch::async, [&] { queue.waitForProcessedId(1); });
    // The queue stops while its thread waits for the present; the present
    // queue stops next and lets the thread go.
    queue.running = false;
    presents.release();
    queue.stop();
    EXPECT_EQ(waiter.wait_for(10s), std::future_status::ready);
    // The slot taken after the stop was not processed.
    EXPECT_EQ(queue.currentProcessedId(), 0u);
}

TEST(FrameGeneration, FrameCountsAndWeightsPerWorkload) {
    struct Case {
        uint32_t gameRate;
        uint32_t targetRate;
        bool generate;
        std::vector<uint32_t> counts;
    };
    const Case cases[] = {
        {30, 60, true, {2, 2, 2}}, {60, 144, true, {2, 2, 3, 2, 3, 2, 2, 3, 2, 3}},
        {20, 60, true, {3, 3}},    {60, 60, false, {1, 1}},
        {0, 60, false, {1}},
    };
    for (const Case& c : cases) {
        Lumo::FrameGeneration generation;
        std::vector<uint32_t> counts;
        for (size_t slot = 0; slot < c.counts.size(); slot++) {
            double frameTime = 0.0;
            const uint32_t n = generation.count(c.generate, c.gameRate, c.targetRate, frameTime);
            counts.push_back(n);
            if (c.generate) {
                EXPECT_DOUBLE_EQ(frameTime, 1.0 / c.targetRate);
                for (uint32_t i = 0; i < n; i++) {
                    float previous = 0.0f;
                    float current = 0.0f;
                    generation.nextWeights(c.gameRate, c.targetRate, previous, current);
                }
            } else {
                EXPECT_DOUBLE_EQ(frameTime, c.gameRate == 0 ? 1.0 / 30.0 : 1.0 / c.gameRate);
            }
        }
        EXPECT_EQ(counts, c.counts) << c.gameRate << " -> " << c.targetRate;
    }
}

TEST(FrameGeneration, WeightsStepFromThePreviousFrameAndChangedRatesRestart) {
    Lumo::FrameGeneration generation;
    double frameTime = 0.0;
    ASSERT_EQ(generation.count(true, 30, 60, frameTime), 2u);
    float previous = -1.0f;
    float current = -1.0f;
    generation.nextWeights(30, 60, previous, current);
    EXPECT_FLOAT_EQ(previous, 0.0f);
    EXPECT_FLOAT_EQ(current, 0.5f);
    generation.nextWeights(30, 60, previous, current);
    EXPECT_FLOAT_EQ(previous, 0.5f);
    EXPECT_FLOAT_EQ(current, 1.0f);
    // A waited frame last time gives one frame less, once.
    generation.waitedLastTime = true;
    EXPECT_EQ(generation.count(true, 30, 60, frameTime), 1u);
    EXPECT_FALSE(generation.waitedLastTime);
    // Frames skipped still count as shown.
    generation.skip(30, 1);
    EXPECT_EQ(generation.count(true, 30, 60, frameTime), 2u);
    // New rates start both counters again.
    EXPECT_EQ(generation.count(true, 60, 144, frameTime), 2u);
    EXPECT_EQ(generation.targetTicks, 144);
    EXPECT_EQ(generation.sourceTicks, 0);
}

TEST(FrameParameters, DerivedFromTheSettingsTheSwapChainAndTheVI) {
    using UC = Lumo::UserConfiguration;
    struct Case {
        const char* name;
        UC::Resolution resolution;
        UC::AspectRatio aspect;
        UC::RefreshRate refresh;
        uint32_t swapWidth, swapHeight, displayRate, viWidth, viHeight;
        float scaleX, scaleY, targetAspect;
        uint32_t targetRate;
    };
    const float fourThirds = 4.0f / 3.0f;
    const Case cases[] = {
        {"integer scale of 240 lines", UC::Resolution::WindowIntegerScale, UC::AspectRatio::Original,
         UC::RefreshRate::Original, 1440, 1080, 60, 320, 240, 5, 5, fourThirds, 0},
        {"no VI height: 240 lines", UC::Resolution::WindowIntegerScale, UC::AspectRatio::Original,
         UC::RefreshRate::Original, 1440, 1080, 60, 0, 0, 5, 5, fourThirds, 0},
        {"40 lines count as 60", UC::Resolution::WindowIntegerScale, UC::AspectRatio::Original,
         UC::RefreshRate::Original, 1440, 1080, 60, 320, 40, 18, 18, 8.0f, 0},
        {"expand 4:3 on 16:9", UC::Resolution::Original, UC::AspectRatio::Expand, UC::RefreshRate::Display, 1920, 1080,
         144, 320, 240, 4.0f / 3.0f, 1, 16.0f / 9.0f, 144},
        {"manual 120 Hz on a 60 Hz display", UC::Resolution::Original, UC::AspectRatio::Original,
         UC::RefreshRate::Manual, 640, 480, 60, 320, 240, 1, 1, fourThirds, 60},
        {"display rate unknown", UC::Resolution::Original, UC::AspectRatio::Original, UC::RefreshRate::Display, 640,
         480, 0, 320, 240, 1, 1, fourThirds, 0},
        {"no swap chain yet", UC::Resolution::WindowIntegerScale, UC::AspectRatio::Expand, UC::RefreshRate::Original, 0,
         0, 0, 320, 240, 1, 1, fourThirds, 0},
    };
    for (const Case& c : cases) {
        UC user;
        user.resolution = c.resolution;
        user.aspectRatio = c.aspect;
        user.refreshRate = c.refresh;
        user.refreshRateTarget = 120;
        Lumo::EmulatorConfiguration emulator;
        const Lumo::FrameParameters p = Lumo::deriveFrameParameters(user, emulator, c.swapWidth, c.swapHeight,
                                                                    c.displayRate, c.viWidth, c.viHeight);
        EXPECT_FLOAT_EQ(p.resolutionScale[0], c.scaleX) << c.name;
        EXPECT_FLOAT_EQ(p.resolutionScale[1], c.scaleY) << c.name;
        EXPECT_FLOAT_EQ(p.targetAspect, c.targetAspect) << c.name;
        EXPECT_EQ(p.targetRate, c.targetRate) << c.name;
    }
}

}  // namespace

namespace {

// A queue that is never started, with framebuffer records and render
// targets (made without images) for preparing pairs.
struct PairRig {
    PairRig() {
        shared.framebufferManager = &framebuffers;
        shared.renderTargetManager = &targets;
        queue.ext.sharedResources = &shared;
        queue.renderingSlot = 0;
        queue.workloads[0].addFramebufferPair(0x100000, 0, 2, 320, 0);
    }
    Lumo::FramebufferManager framebuffers;
    Lumo::RenderTargetManager targets;
    Lumo::SharedFrameResources shared;
    WorkloadQueue queue;
};

TEST(WorkloadPasses, TallFramebuffersRenderAtHalfTheScale) {
    struct Case {
        uint32_t viHeight;
        int colorRows;
        float scale;
        float expectedScale;
        uint32_t expectedDownsample;
    };
    const Case cases[] = {
        {240, 480, 4.0f, 2.0f, 1},                             // 1.5 times the picture or more
        {240, 359, 4.0f, 4.0f, 2}, {0, 360, 4.0f, 2.0f, 1},    // no VI height: 360 rows
        {0, 359, 4.0f, 4.0f, 2},   {240, 480, 1.0f, 1.0f, 2},  // below scale 2 nothing changes
    };
    for (const Case& c : cases) {
        PairRig rig;
        WorkloadQueue& queue = rig.queue;
        queue.frameParameters.resolutionScale = {c.scale, c.scale, 0.0f, 0.0f};
        queue.frameParameters.downsampleMultiplier = 2;
        Lumo::Workload& w = queue.workloads[0];
        w.viOutputHeight = c.viHeight;
        w.fbPairs[0].drawnArea = Lumo::FixedRect(0, 0, 320 * 4, c.colorRows * 4);
        ASSERT_TRUE(queue.prepareFramebufferPair(0)) << c.viHeight << " " << c.colorRows;
        EXPECT_FLOAT_EQ(queue.pairTargets.resolutionScale[1], c.expectedScale) << c.viHeight << " " << c.colorRows;
        ASSERT_NE(queue.pairTargets.colorTarget, nullptr);
        EXPECT_EQ(queue.pairTargets.colorTarget->downsampleMultiplier, c.expectedDownsample)
            << c.viHeight << " " << c.colorRows;
        EXPECT_EQ(queue.pairTargets.colorHeight, uint32_t(c.colorRows));
    }
}

TEST(WorkloadPasses, APairThatDrewNothingGetsNoTargets) {
    PairRig rig;
    EXPECT_FALSE(rig.queue.prepareFramebufferPair(0));
    EXPECT_EQ(rig.queue.pairTargets.colorTarget, nullptr);
    EXPECT_TRUE(rig.targets.targets.empty());
}

}  // namespace

namespace {

// Both threads without a GPU: nothing is shown, but the hand-over between
// them and the entries' bookkeeping run as in the application.
TEST(PresentThread, EntriesWaitForTheirWorkloadAndAreMarkedPresented) {
    Lumo::SharedFrameResources shared;
    WorkloadQueue workloads;
    Lumo::PresentQueue presents;
    Lumo::WorkloadQueueExternal workloadExt;
    workloadExt.sharedResources = &shared;
    workloadExt.presentQueue = &presents;
    Lumo::PresentQueueExternal presentExt;
    presentExt.workloadQueue = &workloads;
    presentExt.sharedResources = &shared;
    workloads.start(workloadExt);
    presents.start(presentExt);

    // Present 1 shows workload 1, not published yet.
    presents.current().presentId = 1;
    presents.current().workloadId = 1;
    presents.publishPresent();
    auto shown = std::async(std::launch::async, [&] { presents.waitForPresentedId(1); });
    EXPECT_EQ(shown.wait_for(50ms), std::future_status::timeout);
    workloads.current().workloadId = 1;
    workloads.publishWorkload();
    EXPECT_EQ(shown.wait_for(10s), std::future_status::ready);

    // The entry was dropped (no swap chain): the frames of its workload all
    // count as presented, so the workload thread never waits for them.
    presents.waitUntilIdle();
    {
        std::lock_guard<std::mutex> lock(shared.progressMutex);
        const Lumo::InterpolationProgress& r = shared.interpolationProgress[shared.progressSide];
        EXPECT_EQ(r.presented, r.total);
    }
    EXPECT_EQ(presents.cursors().barrier, 1u);

    // A paused re-present neither moves the barrier nor needs a new slot.
    presents.presents[presents.lastPublishedIndex()].presentId = 2;
    presents.presents[presents.lastPublishedIndex()].paused = true;
    presents.requeueLastPresent();
    presents.waitForPresentedId(2);
    presents.waitUntilIdle();
    EXPECT_EQ(presents.cursors().barrier, 1u);
    presents.stop();
    workloads.stop();
}

}  // namespace

namespace {

TEST(PresentThread, DisplayFramesComeFromTheFramebufferOrTheGeneratedTargets) {
    using Source = Lumo::DisplayFrameSource;
    struct Frame {
        Source::Kind kind;
        uint32_t target;
    };
    struct Case {
        const char* name;
        uint32_t sampleCount;
        uint32_t total;
        uint32_t generated;  // when every frame was asked for
        bool stopped;
        std::vector<Frame> frames;  // what each shown frame displays
    };
    const Case cases[] = {
        {"one frame", 1, 1, 0, false, {{Source::Own, 0}}},
        {"single sample: the first from the framebuffer",
         1,
         3,
         2,
         false,
         {{Source::Own, 0}, {Source::Generated, 0}, {Source::Generated, 1}}},
        {"multisampled: all generated",
         4,
         3,
         3,
         false,
         {{Source::Generated, 0}, {Source::Generated, 1}, {Source::Generated, 2}}},
        {"stopped after two of four", 1, 4, 1, true, {{Source::Own, 0}, {Source::Generated, 0}}},
    };
    for (const Case& c : cases) {
        Lumo::InterpolationProgress r{0, c.generated, c.total, c.stopped};
        uint32_t count = c.total;
        std::vector<Frame> shown;
        uint32_t lastPosted = 0;
        for (uint32_t i = 0; i < count; i++) {
            const Source choice = Lumo::chooseDisplayFrame(i, count, c.sampleCount, r);
            if (choice.kind != Source::Nothing) shown.push_back({choice.kind, choice.targetIndex});
            if (choice.posted != 0) r.presented = lastPosted = choice.posted;
        }
        ASSERT_EQ(shown.size(), c.frames.size()) << c.name;
        for (size_t i = 0; i < shown.size(); i++) {
            EXPECT_EQ(shown[i].kind, c.frames[i].kind) << c.name << " frame " << i;
            EXPECT_EQ(shown[i].target, c.frames[i].target) << c.name << " frame " << i;
        }
        // The record ends fully presented, so the workload thread never waits.
        EXPECT_EQ(lastPosted, c.stopped || c.total == 1 ? c.total : c.generated) << c.name;
    }
}

}  // namespace
