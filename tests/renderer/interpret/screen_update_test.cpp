// Screen updates without a GPU: when a present entry is pushed, what the
// frame intervals count, the RDRAM copy, and the framebuffer uploads of CPU
// writes.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "dirura/memory.h"
#include "gpu_fixture.h"
#include "lumo/app/configurations.h"
#include "lumo/app/frame_ring.h"
#include "lumo/interpret/present_hand_over.h"
#include "lumo/interpret/profiling_timer.h"
#include "lumo/interpret/screen_update.h"
#include "lumo/render/framebuffer_manager.h"
#include "lumo/render/render_target.h"
#include "lumo/render/shader_library.h"
#include "lumo/render_worker.h"
#include "lumo_fixture.h"

namespace {

constexpr uint32_t fbAddress = 0x100000;

// A 16-bit, 320-pixel-wide picture of 240 lines at fbAddress.
Lumo::VI picture(uint32_t address = fbAddress) {
    Lumo::VI vi;
    vi.status = Lumo::VI::type16;
    vi.width = 320;
    vi.origin = address + 640;
    vi.hStart = 0x6C << 16 | 0x2EC;
    vi.vStart = 0x25 << 16 | 0x1FF;
    vi.xScale = 0x200;
    vi.yScale = 0x400;
    return vi;
}

class ScreenUpdate : public ::testing::Test {
protected:
    ScreenUpdate() {
        context.rdram = rdram.data();
        context.rdramSize = rdram.size();
        context.history = &history;
        context.viChangedTimer = &viChanged;
        context.screenUpdateTimer = &screenTimer;
        context.framebuffers = &framebuffers;
        context.presentCounter = &presentCounter;
        context.workloadCounter = 7;
    }
    // One update into a fresh entry; the entry is kept when pushed.
    bool update(const Lumo::VI& vi, bool fromFullSync = false, bool presentEarly = false) {
        Lumo::PresentEntry entry;
        const bool pushed = state.update(vi, 0, fromFullSync, presentEarly, entry, context);
        if (pushed) entries.push_back(entry);
        lastEntry = entry;
        return pushed;
    }

    std::vector<uint8_t> rdram = std::vector<uint8_t>(0x200000);
    Lumo::VIHistory history;
    Lumo::ProfilingTimer viChanged{120};
    Lumo::ProfilingTimer screenTimer{120};
    Lumo::FramebufferManager framebuffers;
    uint64_t presentCounter = 0;
    Lumo::ScreenUpdateContext context;
    Lumo::ScreenUpdateState state;
    std::vector<Lumo::PresentEntry> entries;
    Lumo::PresentEntry lastEntry;
};

TEST_F(ScreenUpdate, UnchangedRegistersAndMemoryPushNothingButAreCounted) {
    EXPECT_TRUE(update(picture()));
    EXPECT_FALSE(update(picture()));
    EXPECT_FALSE(update(picture()));
    EXPECT_EQ(state.unchangedCount, 2u);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].presentId, 1u);
    EXPECT_EQ(entries[0].workloadId, 7u);
    EXPECT_EQ(entries[0].rdramCopy.size(), 320u * 240u * 2u);
    EXPECT_FALSE(entries[0].paused);

    // A page flip changes the registers: the interval counts this update.
    EXPECT_TRUE(update(picture(fbAddress + 0x40000)));
    EXPECT_EQ(state.unchangedCount, 0u);
    EXPECT_EQ(history.intervals[history.intervalIndex], 3u);
    EXPECT_EQ(history.current().registers.origin, fbAddress + 0x40000 + 640);
    EXPECT_EQ(entries.back().presentId, 2u);
}

TEST_F(ScreenUpdate, CpuWritesToTheShownImagePushAnEntryWithoutTheExtraInterval) {
    update(picture());
    update(picture());
    update(picture());
    rdram[fbAddress + 100] = 0x5A;
    EXPECT_TRUE(update(picture()));
    EXPECT_EQ(history.intervals[history.intervalIndex], 3u);
    EXPECT_EQ(state.unchangedCount, 0u);
    EXPECT_EQ(entries.back().rdramCopy[100], 0x5A);
}

TEST_F(ScreenUpdate, PresentEarlyFollowsTheRegistersButPushesOnlyFromFullSync) {
    EXPECT_FALSE(update(picture(), false, true));
    EXPECT_EQ(history.current().registers.origin, fbAddress + 640);
    EXPECT_EQ(history.current().value, 320u);
    EXPECT_TRUE(lastEntry.rdramCopy.empty());
    EXPECT_FALSE(update(picture(), false, true));
    EXPECT_EQ(state.unchangedCount, 1u);

    EXPECT_TRUE(update(picture(), true, true));
    EXPECT_EQ(state.unchangedCount, 1u);  // full sync counts no update
    EXPECT_EQ(entries.size(), 1u);
}

TEST_F(ScreenUpdate, CopiesFollowThePixelSizeAndStopAtTheEndOfMemory) {
    const struct {
        const char* name;
        uint32_t status;
        uint32_t address;
        size_t copied;
    } cases[] = {
        {"16-bit", Lumo::VI::type16, fbAddress, 320u * 240u * 2u},
        {"32-bit", Lumo::VI::type32, fbAddress, 320u * 240u * 4u},
        {"reserved type: no copy", 1, fbAddress, 0},
        {"beyond the end of memory", Lumo::VI::type16, 0x200000 - 1000, 1000},
        {"wholly outside memory", Lumo::VI::type16, 0x300000, 0},
    };
    for (const auto& c : cases) {
        Lumo::VI vi = picture(c.address);
        vi.status = c.status;
        vi.origin = c.address + (vi.type() == Lumo::VI::type32 ? 1280 : vi.type() == Lumo::VI::type16 ? 640 : 0);
        update(vi);
        EXPECT_EQ(lastEntry.rdramCopy.size(), c.copied) << c.name;
    }
}

TEST_F(ScreenUpdate, AnInvisiblePicturePresentsOnlyWhenItsRegistersChange) {
    Lumo::VI blank = picture();
    blank.status = Lumo::VI::typeBlank;
    EXPECT_TRUE(update(blank));
    EXPECT_FALSE(update(blank));
    EXPECT_EQ(state.unchangedCount, 0u);  // invisible updates are not counted
    blank.hStart = 0x2EC;                 // visible type, zero start: still invisible
    blank.status = Lumo::VI::type16;
    EXPECT_TRUE(update(blank));
    EXPECT_TRUE(lastEntry.rdramCopy.empty());
}

// The framebuffer the VI shows is tracked: CPU writes are uploaded into its
// target once per change, and only an upload of written pixels presents.
TEST_F(ScreenUpdate, CpuWritesToATrackedFramebufferAreUploadedOnce) {
    framebuffers.get(fbAddress, 2, 320, 240);
    uint32_t uploads = 0;
    uint32_t recordType = Lumo::FramebufferOperation::typeWriteChanges;
    context.recordFramebufferChanges = [&](Lumo::Framebuffer&, Lumo::PresentEntry& e) {
        uploads++;
        Lumo::FramebufferOperation op;
        op.type = recordType;
        e.changes.push_back(op);
    };
    rdram[fbAddress + 8] = 1;
    update(picture());
    EXPECT_EQ(uploads, 1u);
    EXPECT_EQ(lastEntry.changes.size(), 1u);
    EXPECT_FALSE(update(picture()));
    EXPECT_EQ(uploads, 1u);

    // An upload that yields no written pixels is dropped and tried again.
    recordType = Lumo::FramebufferOperation::typeTileCopy;
    rdram[fbAddress + 8] = 2;
    update(picture());
    EXPECT_EQ(uploads, 2u);
    EXPECT_TRUE(lastEntry.changes.empty());
    update(picture());
    EXPECT_EQ(uploads, 3u);

    // Another width than the VI's: presented from the copy alone.
    framebuffers.get(fbAddress, 2, 640, 240);
    rdram[fbAddress + 8] = 3;
    update(picture());
    EXPECT_EQ(uploads, 3u);
}

// A present queue showing from RDRAM: it holds presenting early off.
class HoldingPresents : public Lumo::PresentHandOver {
public:
    Lumo::PresentEntry& current() override { return entry; }
    void publishPresent() override {}
    std::mutex& renderLock() override { return lock; }
    bool holdsEarlyPresent() override { return true; }
    Lumo::PresentEntry entry;
    std::mutex lock;
};

// With the presentation mode "Present Early", full sync presents the image
// a pair drew when a recent VI register set shows it; screen updates in
// between only follow the registers. A queue holding early presents off
// gets its pictures from the screen updates alone.
class EarlyPresent : public lumo_test::LumoTest {
protected:
    EarlyPresent() {
        Lumo::StateSetup setup = state.references;
        setup.enhancementConfig = &enhancement;
        state.setup(setup);
    }
    void drawFrame() {
        state.rdp->setColorImage(0, 2, 320, fbAddress);
        state.rdp->setScissor(0, 0, 0, 320 * 4, 240 * 4);
        state.rdp->setOtherMode(3u << 20, 0);
        state.rdp->setFillColor(0xF801F801);
        state.rdp->fillRect(0, 0, 40, 40);
        state.fullSync();
    }
    Lumo::EnhancementConfiguration enhancement;
};

TEST_F(EarlyPresent, FullSyncPresentsTheImageTheVideoInterfaceShows) {
    const struct {
        const char* name;
        Lumo::PresentationMode mode;
        uint32_t shownAddress;
        uint64_t presents;
        bool held = false;
    } cases[] = {
        {"another image on screen", Lumo::PresentationMode::PresentEarly, fbAddress + 0x40000, 0},
        {"present early", Lumo::PresentationMode::PresentEarly, fbAddress, 1},
        {"console", Lumo::PresentationMode::Console, fbAddress, 1},
        {"held off", Lumo::PresentationMode::PresentEarly, fbAddress, 1, true},
    };
    HoldingPresents holding;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        enhancement.presentationMode = static_cast<uint32_t>(c.mode);
        state.references.presentQueue = c.held ? &holding : nullptr;
        state.presentCounter = 0;
        state.viState = {};
        state.updateScreen(picture(c.shownAddress), false);
        const uint64_t fromUpdate = state.presentCounter;
        const bool early = c.mode == Lumo::PresentationMode::PresentEarly && !c.held;
        EXPECT_EQ(fromUpdate, early ? 0u : 1u);
        drawFrame();
        EXPECT_EQ(state.presentCounter, c.presents) << "after full sync";
    }
}

// The state hands its frames to whatever threads it was given at set-up: a
// present hand-over that records what it gets, and a bare workload ring.
class RecordingPresents : public Lumo::PresentHandOver {
public:
    Lumo::PresentEntry& current() override { return slots[cursor]; }
    void publishPresent() override {
        published.push_back(slots[cursor]);
        cursor = (cursor + 1) % 2;
    }
    std::mutex& renderLock() override { return lock; }

    Lumo::PresentEntry slots[2];
    uint32_t cursor = 0;
    std::vector<Lumo::PresentEntry> published;
    std::mutex lock;
};

class HandOver : public lumo_test::LumoTest {
protected:
    HandOver() {
        Lumo::StateSetup setup = state.references;
        setup.presentQueue = &presents;
        setup.workloadQueue = &workloads;
        state.setup(setup);
    }
    RecordingPresents presents;
    Lumo::FrameRing<Lumo::Workload> workloads{Lumo::FrameRing<Lumo::Workload>::ringSize - 1};
};

TEST_F(HandOver, ScreenUpdatesAndFullSyncsReachTheThreadsGivenAtSetUp) {
    state.updateScreen(picture(), false);
    ASSERT_EQ(presents.published.size(), 1u);
    EXPECT_EQ(presents.published[0].vi.registers.origin, fbAddress + 640);
    EXPECT_EQ(presents.cursor, 1u);
    // The same registers again: nothing new to show.
    state.updateScreen(picture(), false);
    EXPECT_EQ(presents.published.size(), 1u);

    state.rdp->setColorImage(0, 2, 320, fbAddress);
    state.rdp->setScissor(0, 0, 0, 320 * 4, 240 * 4);
    state.rdp->setOtherMode(3u << 20, 0);
    state.rdp->setFillColor(0xF801F801);
    state.rdp->fillRect(0, 0, 40, 40);
    state.fullSync();
    const Lumo::FrameRing<Lumo::Workload>::Cursors cursors = workloads.cursors();
    EXPECT_EQ(cursors.write, 1u);
    EXPECT_EQ(workloads.lastPublishedIndex(), 0u);
    EXPECT_FALSE(workloads.slots[0].fbPairs.empty());
}

}  // namespace

// A paused inspector whose window may resume the game while it is drawn.
class ResumingInspector : public Lumo::StateInspector {
public:
    bool paused() const override { return pause; }
    void stamp(Lumo::Workload&) const override {}
    Lumo::DebugView debugView() const override { return {}; }
    void drawGameEditor(Lumo::State&) override {
        frames++;
        if (resumeInWindow) pause = false;
        if (onDraw) onDraw();
    }
    bool pause = true;
    bool resumeInWindow = false;
    int frames = 0;
    std::function<void()> onDraw;  // the user's edits in the window
};

TEST_F(HandOver, AnUpdateResumedFromThePausedWindowFollowsTheGame) {
    Lumo::UserConfiguration user;
    user.developerMode = true;
    Lumo::StateSetup setup = state.references;
    setup.userConfig = &user;
    state.setup(setup);
    ResumingInspector inspector;
    state.inspector = &inspector;

    state.updateScreen(picture(), false);
    EXPECT_EQ(inspector.frames, 1);
    EXPECT_TRUE(presents.published.empty()) << "still paused: the registers wait";

    inspector.resumeInWindow = true;
    state.updateScreen(picture(), false);
    EXPECT_EQ(inspector.frames, 2);
    ASSERT_EQ(presents.published.size(), 1u);
    EXPECT_EQ(presents.published[0].vi.registers.origin, fbAddress + 640);
    EXPECT_FALSE(presents.published[0].paused);
    state.inspector = nullptr;
}

// On the GPU: the CPU's writes to the framebuffer on screen reach its render
// target through upload textures of the screen update's own, handed back
// once the upload ran; the framebuffer manager's pool belongs to the
// workload thread, which draws at the same time.
class ScreenUpdateOnGpu : public prism_test::GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        if (HasFatalFailure()) return;
        library = std::make_unique<Lumo::ShaderLibrary>(device.get());
        worker = std::make_unique<Lumo::RenderWorker>(device.get(), "Framebuffer Graphics",
                                                      prism::RenderCommandListType::DIRECT);
        state = std::make_unique<Lumo::State>(memory.rdram(), &miRegister, nullptr);
        Lumo::StateSetup setup;
        setup.device = device.get();
        setup.directWorker = worker.get();
        setup.shaderLibrary = library.get();
        state->setup(setup);
    }
    void TearDown() override {
        state.reset();
        worker.reset();
        library.reset();
        GpuTest::TearDown();
    }
    // The RGBA bytes of pixel (x, y) of the target.
    std::array<uint8_t, 4> targetPixel(Lumo::RenderTarget& target, uint32_t x, uint32_t y) {
        const std::vector<uint8_t> texels = readTexture(target.texture.get());
        const size_t at = (static_cast<size_t>(y) * target.texture->getDesc().width + x) * 4;
        return {texels[at], texels[at + 1], texels[at + 2], texels[at + 3]};
    }

    testkit::GuestMemory memory;
    uint32_t miRegister = 0;
    std::unique_ptr<Lumo::ShaderLibrary> library;
    std::unique_ptr<Lumo::RenderWorker> worker;
    std::unique_ptr<Lumo::State> state;
};

TEST_F(ScreenUpdateOnGpu, CpuWritesReachTheTargetThroughTheScreenUpdatesOwnTextures) {
    Lumo::Framebuffer& fb = state->framebufferManager.get(fbAddress, 2, 320, 240);
    fb.lastWriteType = Lumo::renderTargetUsageColor;
    Lumo::RenderTarget& target =
        state->renderTargetManager.get(Lumo::RenderTargetKey(fbAddress, 320, 2, Lumo::renderTargetUsageColor));
    worker->commandList->begin();
    target.resize(worker.get(), 320, 240);
    target.clearColor(worker.get());
    worker->executeAndWait();

    uint8_t* rdram = memory.rdram();
    dirura::mem_w16(rdram, 0x80000000u | (fbAddress + 2 * (2 * 320 + 3)), 0xF801);  // red at (3, 2)
    state->updateScreen(picture(), false);
    std::array<uint8_t, 4> red = targetPixel(target, 3, 2);
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[1], 10);
    EXPECT_EQ(targetPixel(target, 4, 2)[0], 0);

    // A later write uploads again, into the same texture.
    dirura::mem_w16(rdram, 0x80000000u | (fbAddress + 2 * (2 * 320 + 4)), 0x07C1);  // green at (4, 2)
    state->updateScreen(picture(), false);
    EXPECT_GT(targetPixel(target, 4, 2)[1], 200);

    EXPECT_TRUE(state->framebufferManager.texturePool.textures.empty());
    ASSERT_EQ(state->screenChangePool.textures.size(), 1u);
    EXPECT_FALSE(state->screenChangePool.textures.begin()->second.inUse);
}

// A new antialiasing sample count chosen in the window rebuilds what depends
// on it once the window's frame is over; other edits do not.
TEST_F(HandOver, ANewSampleCountFromTheWindowRunsTheMultisamplingUpdate) {
    using AA = Lumo::UserConfiguration::Antialiasing;
    Lumo::UserConfiguration user;
    user.developerMode = true;
    int updates = 0;
    int framesAtUpdate = -1;
    ResumingInspector inspector;
    Lumo::StateSetup setup = state.references;
    setup.userConfig = &user;
    setup.multisamplingUpdate = [&] {
        updates++;
        framesAtUpdate = inspector.frames;
    };
    state.setup(setup);
    state.inspector = &inspector;

    const struct {
        const char* name;
        AA chosen;
        int updates;
    } cases[] = {
        {"MSAA 4X", AA::MSAA4X, 1},
        {"the same again", AA::MSAA4X, 1},
        {"back to none", AA::None, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        inspector.onDraw = [&] { user.antialiasing = c.chosen; };
        framesAtUpdate = -1;
        const int before = updates;
        state.updateScreen(picture(), false);
        EXPECT_EQ(updates, c.updates);
        if (updates > before) {
            EXPECT_EQ(framesAtUpdate, inspector.frames) << "after the window was drawn";
        }
    }
    inspector.onDraw = [&] { user.threePointFiltering = !user.threePointFiltering; };
    state.updateScreen(picture(), false);
    EXPECT_EQ(updates, 2);
    state.inspector = nullptr;
}
