// A paused inspector on the renderer state: screen updates render and show
// the last workload again with the inspector's values instead of following
// the game, and every stamped workload carries the view block.
#include <gtest/gtest.h>

#include "lumo/app/frame_ring.h"
#include "lumo/interpret/present_hand_over.h"
#include "lumo_fixture.h"

namespace {

class FakeInspector : public Lumo::StateInspector {
public:
    bool paused() const override { return pause; }
    void stamp(Lumo::Workload& w) const override {
        w.debugView = view;
        w.pausedWeight = 0.25f;
    }
    Lumo::DebugView debugView() const override { return view; }
    void drawGameEditor(Lumo::State&) override { frames++; }

    bool pause = false;
    Lumo::DebugView view;
    int frames = 0;
};

class RepeatingPresents : public Lumo::PresentHandOver {
public:
    Lumo::PresentEntry& current() override { return slots[cursor]; }
    void publishPresent() override {
        published++;
        cursor = (cursor + 1) % 4;
    }
    std::mutex& renderLock() override { return lock; }
    void waitForFrame(uint64_t workloadId, uint64_t presentId) override {
        waitedWorkload = workloadId;
        waitedPresent = presentId;
    }
    Lumo::PresentEntry* lastPublished() override { return &slots[(cursor + 3) % 4]; }
    void repeatLastPresent() override { repeats++; }

    Lumo::PresentEntry slots[4];
    uint32_t cursor = 0;
    int published = 0;
    int repeats = 0;
    uint64_t waitedWorkload = 0;
    uint64_t waitedPresent = 0;
    std::mutex lock;
};

Lumo::VI picture(uint32_t origin) {
    Lumo::VI vi;
    vi.status = Lumo::VI::type16;
    vi.width = 320;
    vi.origin = origin;
    vi.hStart = 0x6C << 16 | 0x2EC;
    vi.vStart = 0x25 << 16 | 0x1FF;
    vi.xScale = 0x200;
    vi.yScale = 0x400;
    return vi;
}

class PausedScreen : public lumo_test::LumoTest {
protected:
    PausedScreen() {
        Lumo::StateSetup setup = state.references;
        setup.presentQueue = &presents;
        setup.workloadQueue = &workloads;
        setup.userConfig = &user;
        state.setup(setup);
        state.inspector = &inspector;
        user.developerMode = true;
    }
    FakeInspector inspector;
    RepeatingPresents presents;
    Lumo::UserConfiguration user;
    Lumo::FrameRing<Lumo::Workload> workloads{Lumo::FrameRing<Lumo::Workload>::ringSize - 1};
};

TEST_F(PausedScreen, UpdatesRepeatTheLastFrameWithTheInspectorsView) {
    inspector.view.viewFramebuffer = 0;
    inspector.view.viewFramebufferAddress = 0x1234;
    state.updateScreen(picture(0x100000), false);
    ASSERT_EQ(presents.published, 1);
    // Running: the normal entry carries the view override too.
    EXPECT_TRUE(presents.slots[0].inspectorFlag);
    EXPECT_EQ(presents.slots[0].inspectorValue, 0x1234u);
    state.fullSync();
    EXPECT_EQ(workloads.slots[0].pausedWeight, 0.25f);
    EXPECT_EQ(workloads.slots[0].debugView.viewFramebufferAddress, 0x1234u);
    EXPECT_FALSE(workloads.slots[0].repeat);
    const uint64_t workloadId = workloads.slots[0].workloadId;
    const int framesBefore = inspector.frames;

    inspector.pause = true;
    inspector.view.viewFramebuffer = -1;
    const uint64_t presentsBefore = state.presentCounter;
    state.updateScreen(picture(0x200000), false);
    EXPECT_EQ(presents.published, 1);  // no new entry
    EXPECT_EQ(presents.repeats, 1);
    EXPECT_EQ(inspector.frames, framesBefore + 1);  // the window is drawn while paused
    EXPECT_EQ(presents.waitedWorkload, workloadId);
    EXPECT_EQ(presents.waitedPresent, presentsBefore);
    const Lumo::Workload& again = workloads.slots[0];
    EXPECT_TRUE(again.paused);
    EXPECT_TRUE(again.repeat);
    EXPECT_GT(again.workloadId, workloadId);
    const Lumo::PresentEntry& entry = presents.slots[0];
    EXPECT_TRUE(entry.paused);
    EXPECT_EQ(entry.workloadId, again.workloadId);
    EXPECT_EQ(entry.presentId, presentsBefore + 1);
    EXPECT_FALSE(entry.inspectorFlag);
    // The game's new registers were not taken while paused.
    EXPECT_EQ(entry.vi.registers.origin, 0x100000u);
    EXPECT_EQ(workloads.cursors().thread, workloads.lastPublishedIndex());
}

}  // namespace
