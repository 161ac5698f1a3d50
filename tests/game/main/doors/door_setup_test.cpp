// Door set-up: fields from the spawn record, the door list slot, the leaves
// with or without models, the collision mesh, the arrival and start hooks, and
// the release of the slot.
#include <gtest/gtest.h>

#include "door_fixture.h"

namespace door_test {
namespace {

constexpr uint32_t kArriveHook = 0x80300000, kStartHook = 0x80300100;

class DoorSetupTest : public DoorTest {
protected:
    void SetUp() override {
        DoorTest::SetUp();
        gated_ = &fake(sym::process_resource_load_gated).returns(1);
        flag2_ = &fake(sym::process_set_flag2);
        create_ = &fake(sym::object_create).does([this](uint8_t* r, MipsContext* c) {
            descriptors_.push_back(dirura::mem_u32(r, static_cast<uint32_t>(c->r5) + 4));
            c->r2 = 0;
        });
        list_ = &fake(sym::process_list_objects);
        place_ = &fake(sym::object_place_from_spawn_record);
        model_ = &fake(sym::object_set_model_entry);
        pausable_ = &fake(sym::process_set_pausable);
        mesh_ = &fake(sym::model_table_entry_address).does([](uint8_t*, MipsContext* c) {
            c->r2 = sext32(0x80500000u + 0x100u * static_cast<uint32_t>(c->r4) + static_cast<uint32_t>(c->r5));
        });
        arrive_ = &fake(kArriveHook);
        start_ = &fake(kStartHook);
        put_row(5, 20, 2.0f);
        // Three leaves: model 9 entries 1, 2 (kept away from the spawn
        // position) and 3.
        const uint16_t list[] = {9, 1, 9, 0x8002, 9, 3, 0xFFFF, 0};
        for (uint32_t i = 0; i < 8; i++) put16(kLeafList + 2 * i, list[i]);
        put_bytes(kSpawn + 0x10, {kKind, 0x00, 2, 7, 11, 12, 0x00, 0x2A, 0x01, 0x02, 0x03, 0x04});
        put8(gs(0x3A6), 99);
        put_bytes(gs(0xF32), {0x10, 0x20, 0x30, 0x40});
        put_leaf(0, 1.5f, 2.5f, 3.5f, 0x123);
        put16(slot(0) + 0x10, 0x11);
        put16(slot(0) + 0x14, 0x33);
        put32(slot(0) + 0x24, 0x1);
        put_hook(sym::door_hook_arrive, 2, kArriveHook);
        put_hook(sym::door_hook_start, 5, kStartHook);
    }

    testkit::Fake *gated_, *flag2_, *create_, *list_, *place_, *model_, *pausable_, *mesh_, *arrive_, *start_;
    std::vector<uint32_t> descriptors_;
};

TEST_F(DoorSetupTest, SetsTheDoorUpFromItsSpawnRecordAndWaitsForThePlayer) {
    put32(gs(0x3BC), 0x80999000);  // slot 0 is taken
    run_door(sym::door_init);

    EXPECT_EQ(gated_->call().a[1], sym::door_unload);
    EXPECT_EQ(flag2_->count(), 1u);
    EXPECT_EQ(get8(kDoor + 0x90), kKind);
    EXPECT_EQ(get8(kDoor + 0x91), 0);
    EXPECT_EQ(get8(kDoor + 0xA4), 11);
    EXPECT_EQ(get8(kDoor + 0xA5), 12);
    EXPECT_EQ(get16(kDoor + 0x9E), 0x2A);
    EXPECT_EQ(get16(kDoor + 0xA0), 0x0102);
    EXPECT_EQ(get16(kDoor + 0xA2), 0x0304);
    EXPECT_EQ(get8(kDoor + 0xA6), 7);
    EXPECT_EQ(get8(kDoor + 0x9C), 1);
    EXPECT_EQ(get32(gs(0x3C0)), kDoor);
    EXPECT_EQ(get16(gs(0x3B8)), 30);

    // One leaf per list entry, each from the leaf descriptor with the leaves'
    // priority; the entry with bit 15 keeps its position.
    EXPECT_EQ(descriptors_, (std::vector<uint32_t>{0x80000C00, 0x80000C00, 0x80000C00}));
    ASSERT_EQ(place_->count(), 2u);
    EXPECT_EQ(place_->call(0).a[1], 0u);
    EXPECT_EQ(place_->call(1).a[1], 2u);
    ASSERT_EQ(model_->count(), 3u);
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(model_->call(i).a[1], i);
        EXPECT_EQ(model_->call(i).a[2], 9u);
        EXPECT_EQ(model_->call(i).a[3], i + 1);
        EXPECT_EQ(get32(slot(i) + 0x30), 0xC017AF38u);
        EXPECT_EQ(get32(slot(i) + 0x4C), 0x10203040u);
    }
    EXPECT_EQ(get32(slot(0) + 0x24), 0x401u);

    EXPECT_EQ(pausable_->count(), 1u);
    EXPECT_EQ(get32(kDoor + 0x2C) & 0x800, 0x800u);
    EXPECT_EQ(getf(kDoor + 0x78), 1.5f);
    EXPECT_EQ(getf(kDoor + 0x7C), 2.5f);
    EXPECT_EQ(getf(kDoor + 0x80), 3.5f);
    EXPECT_EQ(get16(kDoor + 0x84), 0x11);
    EXPECT_EQ(get16(kDoor + 0x86), 0x123);
    EXPECT_EQ(get16(kDoor + 0x88), 0x33);
    EXPECT_EQ(get32(kDoor + 0x74), 0x80500000u + 0x700 + 4);
    EXPECT_EQ(arrive_->count(), 0u);
    EXPECT_EQ(start_->count(), 0u);
    EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::door_wait_player});
}

TEST_F(DoorSetupTest, PlainPassagesShowNoLeafModels) {
    for (uint16_t type : {0, 34}) {
        SCOPED_TRACE(type);
        put_row(type, 20, 2.0f);
        for (uint32_t i = 0; i < 3; i++) put8(object(i) + 0x22, 1);
        put32(gs(0x3BC), 0);
        run_door(sym::door_init);
        for (uint32_t i = 0; i < 3; i++) {
            EXPECT_EQ(get8(object(i) + 0x22), 0);
            EXPECT_EQ(get32(slot(i) + 0x30), sym::door_leaf_plain_display);
        }
        EXPECT_EQ(model_->count(), 0u);
    }
}

TEST_F(DoorSetupTest, WaitsForItsResourceBeforeAnythingElse) {
    gated_->returns(0);
    const auto before = snapshot();
    run_door(sym::door_init);
    EXPECT_EQ(call_log(), std::vector<uint32_t>{sym::process_resource_load_gated});
    expect_only_changed(before, {});
}

TEST_F(DoorSetupTest, FlagsChooseTheMeshAndTheStartAndArrivalHooksRun) {
    struct Case {
        uint8_t flags, arrival_id;
        uint32_t mesh_entry, arrivals, starts, next;
    };
    const Case cases[] = {
        {0x02, 99, 5, 0, 0, sym::door_wait_player},
        {0x00, 11, 4, 1, 0, sym::door_wait_player},
        {0x10, 99, 4, 0, 1, sym::door_sequence},
        {0x12, 11, 5, 1, 1, sym::door_sequence},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.flags) << " " << int(c.arrival_id));
        put32(gs(0x3BC), 0);
        put8(kSpawn + 0x11, c.flags);
        put8(gs(0x3A6), c.arrival_id);
        const size_t arrivals = arrive_->count(), starts = start_->count(), gos = goto_->count();
        run_door(sym::door_init);
        EXPECT_EQ(get32(kDoor + 0x74), 0x80500700u + c.mesh_entry);
        EXPECT_EQ(arrive_->count() - arrivals, c.arrivals);
        EXPECT_EQ(start_->count() - starts, c.starts);
        if (c.starts) {
            EXPECT_EQ(start_->calls().back().a[0], kDoor);
            EXPECT_EQ(start_->calls().back().a[1], kLeaves);
        }
        ASSERT_EQ(goto_->count(), gos + 1);
        EXPECT_EQ(goto_->calls().back().a[1], c.next);
    }
    // With both, the arrival hook runs before the start hook.
    const auto& log = call_log();
    size_t last_arrive = 0, last_start = 0;
    for (size_t i = 0; i < log.size(); i++) {
        if (log[i] == kArriveHook) last_arrive = i;
        if (log[i] == kStartHook) last_start = i;
    }
    EXPECT_LT(last_arrive, last_start);
}

TEST_F(DoorSetupTest, TheThirtyFirstDoorIsUnlistedAndItsReleaseKeepsSlotZero) {
    for (uint32_t i = 0; i < 30; i++) put32(gs(0x3BC) + 4 * i, 0x80900000 + 0x100 * i);
    put8(kDoor + 0x9C, 5);
    run_door(sym::door_init);
    EXPECT_EQ(get8(kDoor + 0x9C), 0);
    EXPECT_EQ(get32(gs(0x3BC)), 0x80900000u);

    auto& release = fake(sym::process_release_deferred);
    put32(kDoor + 0x2C, 0x8800);
    run_door(sym::door_unload);
    EXPECT_EQ(get32(gs(0x3BC)), 0x80900000u);
    EXPECT_EQ(get32(kDoor + 0x2C), 0x800u);
    EXPECT_EQ(goto_->calls().back().a[1], sym::process_release_deferred);
    EXPECT_EQ(release.count(), 0u);
}

TEST_F(DoorSetupTest, ReleaseFreesTheDoorsSlot) {
    put32(gs(0x3BC) + 4 * 3, kDoor);
    put32(gs(0x3BC) + 4 * 4, 0x80901000);
    put8(kDoor + 0x9C, 3);
    put32(kDoor + 0x2C, 0x8000);
    run_door(sym::door_unload);
    EXPECT_EQ(get32(gs(0x3BC) + 4 * 3), 0u);
    EXPECT_EQ(get32(gs(0x3BC) + 4 * 4), 0x80901000u);
    EXPECT_EQ(get32(kDoor + 0x2C), 0u);
    EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::process_release_deferred});
}

TEST_F(DoorSetupTest, WaitsUntilThePlayerIsReady) {
    auto& ready = fake(sym::common::live_is_ready);
    run_door(sym::door_wait_player);
    EXPECT_TRUE(gotos().empty());
    ready.returns(1);
    run_door(sym::door_wait_player);
    EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::door_idle});
}

}  // namespace
}  // namespace door_test
