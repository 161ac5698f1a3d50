// The load gate: one owner at a time, the per-frame latch, the group requests
// that wait for a quiet frame, and the release handler's releaser.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "game/kit.h"
#include "load_gate.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kProcA = 0x80230000;
constexpr uint32_t kProcB = 0x80230200;
constexpr uint32_t kRecordA = 0x80231000;
constexpr uint32_t kRecordB = 0x80231020;
constexpr uint32_t kModels = 0x80232000;
constexpr uint32_t kHandler = 0x80240000;  // any handler address the process keeps

class LoadGateTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        // Each file needs as many calls as `frames_` names for it (1 by default).
        staged_ = &fake(sym::resource_load_staged).does([this](uint8_t*, MipsContext* c) {
            const uint32_t file = static_cast<uint32_t>(c->r4);
            const uint32_t need = frames_.count(file) ? frames_[file] : 1;
            c->r2 = ++tries_[file] >= need ? 1 : 0;
        });
        spawn_group_ = &fake(sym::func_801266B8_101EE88);
    }

    void gs8(uint32_t off, uint8_t v) { put8(sym::game_state + off, v); }
    uint32_t gs8(uint32_t off) const { return get8(sym::game_state + off); }

    void put_model(uint32_t k, uint16_t first, uint16_t second) {
        const uint32_t rec = kModels + 0x10 * k;
        put32(sym::model_table - 4 + 4 * k, rec);
        put32(rec, rec + 8);
        put16(rec + 8, first);
        put16(rec + 10, second);
    }
    void put_process(uint32_t p, uint32_t record, uint16_t group, uint16_t model) {
        put32(p + 0x38, record);
        put16(record + 0x1E, group);
        put16(p + 0x36, model);
    }
    uint32_t gated(uint32_t p) { return call(sym::process_resource_load_gated, {p, kHandler}); }
    void latch() { call(sym::scene_load_gate_update); }

    std::vector<uint32_t> staged_files() const {
        std::vector<uint32_t> v;
        for (const auto& c : staged_->calls()) v.push_back(c.a[0]);
        return v;
    }

    std::map<uint32_t, uint32_t> frames_, tries_;
    testkit::Fake* staged_ = nullptr;
    testkit::Fake* spawn_group_ = nullptr;
};

TEST_F(LoadGateTest, LatchCarriesThisFramesMarksIntoTheNext) {
    struct Case {
        uint8_t pending, release;
        uint16_t mask;
        uint8_t pending_last, release_last;
        uint16_t mask_after;
    };
    const Case cases[] = {{0, 0, 5, 0, 0, 0}, {7, 0, 5, 1, 0, 0}, {0, 3, 5, 0, 1, 5}, {1, 1, 9, 1, 1, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.pending) << " " << int(c.release));
        gs8(0x181, c.pending);
        gs8(0x186, c.release);
        put16(sym::game_state + 0x184, c.mask);
        latch();
        EXPECT_EQ(gs8(0x182), c.pending_last);
        EXPECT_EQ(gs8(0x187), c.release_last);
        EXPECT_EQ(get16(sym::game_state + 0x184), c.mask_after);
        EXPECT_EQ(gs8(0x181), 0u);
        EXPECT_EQ(gs8(0x186), 0u);
    }
}

TEST_F(LoadGateTest, GateAdmitsOneOwnerAtATime) {
    put_model(20, 101, 102);
    put_model(21, 201, 0);
    frames_ = {{101, 2}, {102, 2}, {201, 1}};
    put_process(kProcA, kRecordA, 0x1, 20);
    put_process(kProcB, kRecordB, 0x2, 21);

    // A starts first in every frame; B waits until A has both files.
    struct Frame {
        uint32_t a, b;
    };
    const Frame frames[] = {{0, 0}, {0, 0}, {1, 1}};
    for (size_t f = 0; f < std::size(frames); f++) {
        SCOPED_TRACE(f);
        const uint32_t a = gated(kProcA);
        EXPECT_EQ(a, frames[f].a);
        EXPECT_EQ(gated(kProcB), frames[f].b);
        latch();
    }
    EXPECT_EQ(staged_files(), (std::vector<uint32_t>{101, 101, 102, 102, 201}));
    for (uint32_t p : {kProcA, kProcB}) {
        EXPECT_EQ(get32(p + 0x2C), 0x8000u);
        EXPECT_EQ(get32(p + 0x8C), kHandler);
    }
    EXPECT_EQ(get16(kProcA + 0x72), 1u);
    EXPECT_EQ(get16(kProcB + 0x72), 2u);
    EXPECT_EQ(get32(sym::game_state + 0x188), 0u);
}

TEST_F(LoadGateTest, OwnerKeepsTheGateAcrossFramesAgainstOtherCallers) {
    frames_ = {{300, 3}};
    EXPECT_EQ(call(sym::resource_load_gated, {0x1234, 300, 1}), 0u);
    EXPECT_EQ(get32(sym::game_state + 0x188), 0x1234u);
    EXPECT_EQ(get8(sym::staged_load_state + 0x5F), 0u);  // the destination choice is put back
    EXPECT_EQ(staged_->call().a[1], 0x3000u);
    latch();
    EXPECT_EQ(call(sym::resource_load_gated, {0x99, 301, 0}), 0u);  // turned away: not the owner
    EXPECT_EQ(call(sym::resource_load_gated, {0x1234, 300, 0}), 0u);
    EXPECT_EQ(call(sym::resource_load_gated, {0x1234, 300, 0}), 0u);  // a load already waited this frame
    latch();
    EXPECT_EQ(call(sym::resource_load_gated, {0x1234, 300, 0}), 1u);
    EXPECT_EQ(call(sym::resource_load_gated, {0x99, 301, 0}), 1u);  // the gate stays open after a finished load
    EXPECT_EQ(staged_files(), (std::vector<uint32_t>{300, 300, 300, 301}));
}

TEST_F(LoadGateTest, SharedLoadGoesToTheSharedBlockOnlyDuringTheAttempt) {
    uint32_t during = 0xFF;
    staged_->does([&](uint8_t* rdram, MipsContext* c) {
        during = dirura::mem_u8(rdram, sym::staged_load_state + 0x5F);
        c->r2 = 1;
    });
    EXPECT_EQ(call(sym::resource_load_gated, {1, 5, 0x101}), 1u);
    EXPECT_EQ(during, 1u);
    EXPECT_EQ(get8(sym::staged_load_state + 0x5F), 0u);
}

TEST_F(LoadGateTest, BusyStagedLoaderClosesTheGateWithoutAnOwner) {
    put32(sym::staged_load_state + 0x30, 0x3001);
    EXPECT_EQ(call(sym::resource_load_gated, {0x77, 5, 0}), 0u);
    EXPECT_EQ(gs8(0x181), 1u);
    EXPECT_EQ(get32(sym::game_state + 0x188), 0u);
    EXPECT_TRUE(staged_->calls().empty());
    latch();
    put32(sym::staged_load_state + 0x30, 0x3000);
    EXPECT_EQ(call(sym::resource_load_gated, {0x77, 5, 0}), 1u);
}

TEST_F(LoadGateTest, ProcessLoadsWithoutGroupOrModel) {
    // A record without a group: ready at once, nothing loaded or marked.
    put_process(kProcA, kRecordA, 0, 20);
    EXPECT_EQ(gated(kProcA), 1u);
    EXPECT_EQ(get32(kProcA + 0x2C), 0u);
    EXPECT_EQ(get32(kProcA + 0x8C), 0u);
    // Model id 0: marked ready with its group, even with the gate closed.
    put_process(kProcB, kRecordB, 4, 0);
    gs8(0x181, 1);
    EXPECT_EQ(gated(kProcB), 1u);
    EXPECT_EQ(get32(kProcB + 0x2C), 0x8000u);
    EXPECT_EQ(get16(kProcB + 0x72), 4u);
    EXPECT_EQ(get32(kProcB + 0x8C), kHandler);
    // A model whose first file is 0 loads only its second.
    gs8(0x181, 0);
    put_model(30, 0, 330);
    EXPECT_EQ(call(sym::process_model_load_gated, {kProcA, kHandler, 0x10008, 30}), 1u);
    EXPECT_EQ(get16(kProcA + 0x36), 30u);
    EXPECT_EQ(get16(kProcA + 0x72), 8u);
    EXPECT_EQ(staged_files(), (std::vector<uint32_t>{330}));
    EXPECT_TRUE(spawn_group_->calls().empty());
}

TEST_F(LoadGateTest, GroupRequestsWaitForAQuietFrame) {
    put16(sym::game_state + 0x04, 143);
    EXPECT_EQ(call(sym::release_group_request, {0x6}), 1u);
    EXPECT_EQ(get16(sym::game_state + 0x184), 6u);
    // Refused in the frame of the release and the next; accepted from the second after.
    const uint32_t expected[] = {0, 0, 1};
    const uint16_t masks[] = {6, 6, 0};
    for (size_t f = 0; f < 3; f++) {
        SCOPED_TRACE(f);
        EXPECT_EQ(get16(sym::game_state + 0x184), masks[f]);
        EXPECT_EQ(call(sym::spawn_group_request, {0x3, 0x55 + static_cast<uint32_t>(f)}), expected[f]);
        EXPECT_EQ(get16(sym::game_state + 0x1114), 0x55u + f);
        latch();
    }
    ASSERT_EQ(spawn_group_->count(), 1u);
    EXPECT_EQ(spawn_group_->call().a[0], 143u);
    EXPECT_EQ(spawn_group_->call().a[1], 3u);
    // The accepted spawn closes the gate for this frame and the requests for the next.
    EXPECT_EQ(call(sym::load_busy_get), 1u);
    EXPECT_EQ(call(sym::release_group_request, {1}), 0u);
    latch();
    EXPECT_EQ(call(sym::load_busy_get), 0u);
    EXPECT_EQ(call(sym::release_group_request, {1}), 1u);
}

TEST_F(LoadGateTest, ReleaseHandlerLeavesAReleaserForTheModel) {
    auto& destroy = fake(sym::process_destroy);
    const uint32_t releaser = 0x80238000;
    auto& spawn = fake(sym::process_spawn).returns(releaser);
    for (uint32_t i = 0; i < 5; i++) put32(sym::releaser_descriptor + 4 * i, 0x11110000 + i);
    put16(kProcA + 0x36, 44);
    args({kProcA});
    run_at(sym::process_release_deferred);
    EXPECT_EQ(gs8(0x186), 1u);
    ASSERT_EQ(destroy.count(), 1u);
    EXPECT_EQ(destroy.call().a[0], kProcA);
    ASSERT_EQ(spawn.count(), 1u);
    EXPECT_EQ(spawn.call().a[0], kProcA);
    EXPECT_EQ(spawn.call().a[1], 0x11110000u);
    EXPECT_EQ(spawn.call().a[3], 0x11110002u);
    EXPECT_EQ(get16(releaser + 0x36), 44u);
    EXPECT_EQ(get16(releaser + 0x90), 5u);

    // Without a model, or without a releaser, the process just ends.
    for (uint32_t model : {0u, 45u}) {
        spawn.returns(0);
        put16(kProcB + 0x36, static_cast<uint16_t>(model));
        args({kProcB});
        run_at(sym::process_release_deferred);
    }
    EXPECT_EQ(destroy.count(), 3u);
    EXPECT_EQ(spawn.count(), 2u);
}

TEST_F(LoadGateTest, ActorReleaseFreesTheKindSlotFirst) {
    fake(sym::process_destroy);
    fake(sym::actor_slot_release);
    auto& spawn = fake(sym::process_spawn).returns(0x80238000);
    put16(kProcA + 0x36, 7);
    args({kProcA});
    run_at(sym::actor_release_deferred);
    EXPECT_EQ(call_log(), (std::vector<uint32_t>{sym::actor_slot_release, sym::process_destroy, sym::process_spawn}));
    EXPECT_EQ(spawn.call().a[0], kProcA);
    EXPECT_EQ(gs8(0x186), 1u);
    EXPECT_EQ(get16(0x80238000 + 0x90), 5u);
}

TEST_F(LoadGateTest, ReleaserFreesBothFilesOnItsSixthRun) {
    auto& destroy = fake(sym::process_destroy);
    auto& release = fake(sym::resource_release).returns(1);
    put_model(3, 0, 0x51);  // first file none: only the second is freed
    const uint32_t r = 0x80238000;
    put16(r + 0x36, 3);
    put16(r + 0x90, 5);
    for (int run_no = 1; run_no <= 6; run_no++) {
        gs8(0x186, 0);
        args({r});
        run(game::main::resource_releaser_step);
        EXPECT_EQ(gs8(0x186), 1u) << "every run marks a release";
        EXPECT_EQ(destroy.count(), run_no == 6 ? 1u : 0u) << run_no;
    }
    ASSERT_EQ(release.count(), 1u);
    EXPECT_EQ(release.call().a[0], 0x51u);
    EXPECT_EQ(destroy.call().a[0], r);
}

TEST_F(LoadGateTest, ResetOpensTheGateAndReleaseBusyReadsLastFramesMark) {
    for (uint32_t off = 0x181; off < 0x18C; off++) gs8(off, 0xA5);
    run(game::main::load_gate_reset);
    for (uint32_t off : {0x181u, 0x182u, 0x184u, 0x185u, 0x186u, 0x187u, 0x188u, 0x189u, 0x18Au, 0x18Bu}) {
        EXPECT_EQ(gs8(off), 0u) << std::hex << off;
    }
    EXPECT_EQ(gs8(0x183), 0xA5u) << "not a gate byte";
    ASSERT_EQ(call(sym::release_group_request, {4}), 1u);
    run(game::main::release_busy_get);
    EXPECT_EQ(static_cast<uint32_t>(ctx()->r2), 1u);
}

TEST_F(LoadGateTest, ReleasersRunTheReleaserStepAtTheirDescriptorsHandler) {
    fake(sym::process_destroy);
    auto& release = fake(sym::resource_release).returns(1);
    const uint32_t releaser = 0x80238000;
    fake(sym::process_spawn).returns(releaser);
    const uint32_t handler = 0x80126F40;  // whatever the cartridge's descriptor names
    put32(sym::releaser_descriptor + 0x0C, handler);
    put_model(9, 0x31, 0x32);
    put16(kProcA + 0x36, 9);
    args({kProcA});
    run_at(sym::process_release_deferred);

    put16(releaser + 0x90, 0);  // its last frame
    args({releaser});
    run_at(handler);
    ASSERT_EQ(release.count(), 2u);
    EXPECT_EQ(release.calls()[0].a[0], 0x31u);
    EXPECT_EQ(release.calls()[1].a[0], 0x32u);

    // A routine that already answers at that address keeps it.
    auto& other = fake(sym::encounter_start);
    fake(sym::actor_slot_release);
    put32(sym::releaser_descriptor + 0x0C, sym::encounter_start);
    args({kProcB});
    put16(kProcB + 0x36, 9);
    run_at(sym::actor_release_deferred);
    args({releaser});
    run_at(sym::encounter_start);
    EXPECT_EQ(other.count(), 1u);
    EXPECT_EQ(release.count(), 2u);
}

}  // namespace
