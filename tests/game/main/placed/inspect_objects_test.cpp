// Inspect objects: the set-up of each kind from a synthetic spawn record, the
// trigger sphere and the scene range override frame by frame.
#include <gtest/gtest.h>

#include "prop_fixture.h"

namespace {

constexpr uint32_t kRenderData = 0x80701230;
constexpr uint32_t kMeshAddress = 0x80702000;
constexpr uint32_t kRenderKind1Data = sym::material_table_kind1;

class InspectSetupTest : public prop_test::PropTest {
protected:
    void SetUp() override {
        PropTest::SetUp();
        pausable_ = &fake(sym::process_set_pausable);
        place_ = &fake(sym::object_place_from_spawn_record).does([this](uint8_t*, MipsContext*) {
            putf(kSlot + 0x04, -4.5f);
            putf(kSlot + 0x08, 1.0f);
            putf(kSlot + 0x0C, 8.0f);
            put16(kSlot + 0x12, 0x0400);
        });
        entry_ = &fake(sym::object_set_model_entry_of_kind);
        render_ = &fake(sym::func_8000C3B0_CFB0).returns(kRenderData);
        pointer_ = &fake(sym::resource_pointer).returns(kMeshAddress);
        put8(kObject + 0x22, 1);
        put_bytes(sym::game_state + 0xF32, {0xA1, 0xA2, 0xA3, 0xA4});
    }

    void build(uint32_t kind) {
        put8(kSpawn + 0x10, static_cast<uint8_t>(kind));
        run_handler(sym::func_801359C0_102E190);
    }

    testkit::Fake *pausable_ = nullptr, *place_ = nullptr, *entry_ = nullptr, *render_ = nullptr, *pointer_ = nullptr;
};

TEST_F(InspectSetupTest, GateBuildsOnceTheResourceIsThere) {
    auto& gate = fake(sym::process_resource_load_gated).returns(0);
    run_handler(sym::inspect_object_gate);
    EXPECT_EQ(goto_->count(), 0u);
    gate.returns(1);
    run_handler(sym::inspect_object_gate);
    EXPECT_EQ(gate.call(1).a[1], sym::process_release_deferred);
    EXPECT_EQ(went_to(), sym::func_801359C0_102E190);
}

TEST_F(InspectSetupTest, TriggerSphereIsAHiddenMarkerScaledBySize) {
    put16(kSpawn + 0x12, 3);
    build(0);
    EXPECT_EQ(create_->call().a[1], sym::spawn_slot_object_descriptor);
    EXPECT_EQ(get16(kSlot + 0x00), 115u);
    EXPECT_EQ(get32(kSlot + 0x28), 0x03000210u);
    EXPECT_EQ(get16(kProcess + 0x90), 3u);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(getf(kSlot + 0x18 + 4 * i), 3.0f);
    EXPECT_EQ(get32(kSlot + 0x30), kRenderKind1Data);
    EXPECT_EQ(place_->count(), 1u);
    EXPECT_EQ(get8(kObject + 0x22), 0u);
    EXPECT_EQ(pausable_->count(), 0u);
    EXPECT_EQ(went_to(), sym::trigger_sphere_wait);
}

TEST_F(InspectSetupTest, TerminalsShowEntryTwoAndCollideWithEntryThree) {
    constexpr uint32_t kRecord = 0x80320000, kHeader = 0x80320100, kEntries = 0x80320200;
    for (auto [kind, next] : {std::pair{1u, sym::access_terminal_wait}, std::pair{3u, sym::access_terminal_b_wait}}) {
        SCOPED_TRACE(kind);
        SetUp();
        put32(sym::model_table + 4 * 4, kRecord);
        put32(kRecord, kHeader);
        put32(kRecord + 4, kEntries);
        put16(kHeader, 0x0456);
        put32(kEntries + 4 * 3, 0x06001230);
        put16(kProcess + 0x36, 5);
        put32(kProcess + 0x2C, 0x8000);
        put32(kSlot + 0x24, 0x0A);
        build(kind);
        ASSERT_EQ(entry_->count(), 1u);
        EXPECT_EQ(entry_->call().a[1], 0u);
        EXPECT_EQ(entry_->call().a[2], 2u);
        EXPECT_EQ(get32(kSlot + 0x24), 19u);
        EXPECT_EQ(render_->call().a[0], kObject);
        EXPECT_EQ(get32(kSlot + 0x30), kRenderData);
        EXPECT_EQ(get32(kSlot + 0x4C), 0xA1A2A3A4u);
        EXPECT_EQ(get32(kProcess + 0x2C), 0x8C00u);
        ASSERT_EQ(pointer_->count(), 1u);
        EXPECT_EQ(pointer_->call().a[0], 0x0456u);
        EXPECT_EQ(pointer_->call().a[1], 0x06001230u);
        EXPECT_EQ(get32(kProcess + 0x74), kMeshAddress);
        // The mesh stands where the object was placed.
        EXPECT_EQ(getf(kProcess + 0x78), -4.5f);
        EXPECT_EQ(getf(kProcess + 0x7C), 1.0f);
        EXPECT_EQ(getf(kProcess + 0x80), 8.0f);
        EXPECT_EQ(get_bytes(kProcess + 0x84, 6), (std::vector<uint8_t>{0, 0, 0x04, 0x00, 0, 0}));
        EXPECT_EQ(get8(kObject + 0x22), 1u);
        EXPECT_EQ(went_to(), next);
    }
}

TEST_F(InspectSetupTest, MessagePointOverrideAndUnknownKinds) {
    build(2);
    EXPECT_EQ(get16(kSlot + 0x00), 115u);
    EXPECT_EQ(get32(kSlot + 0x28), 0x03000210u);
    EXPECT_EQ(place_->count(), 1u);
    EXPECT_EQ(get8(kObject + 0x22), 0u);
    EXPECT_EQ(entry_->count(), 0u);
    EXPECT_EQ(went_to(), sym::message_point_wait);

    SetUp();
    build(4);
    EXPECT_EQ(create_->count(), 0u);
    EXPECT_EQ(get32(kProcess + 0x8C), sym::scene_range_override_release);
    EXPECT_EQ(went_to(), sym::scene_range_override_apply);

    for (uint32_t kind : {5u, 200u}) {
        SetUp();
        build(kind);
        EXPECT_EQ(create_->count(), 0u);
        EXPECT_EQ(get32(kProcess + 0x8C), 0u);
        EXPECT_EQ(went_to(), sym::func_80135DD8_102E5A8) << kind;
    }
}

class TriggerSphereTest : public prop_test::PropTest {
protected:
    void SetUp() override {
        PropTest::SetUp();
        within_ = &fake(sym::process_near_player_3d).returns(0);
        set_ = &fake(sym::event_flag_set);
        put16(kProcess + 0x90, 4);
        put16(kSpawn + 0x14, 612);
    }
    testkit::Fake *within_ = nullptr, *set_ = nullptr;
};

TEST_F(TriggerSphereTest, FiresOnceWhenThePlayerComesNear) {
    run_handler(sym::trigger_sphere_wait);
    ASSERT_EQ(within_->count(), 1u);
    EXPECT_EQ(within_->call().a[0], kProcess);
    EXPECT_EQ(within_->call().a[1], game::f32_bits(40.0f));
    EXPECT_EQ(set_->count(), 0u);
    EXPECT_EQ(goto_->count(), 0u);

    within_->returns(1);
    run_handler(sym::trigger_sphere_wait);
    ASSERT_EQ(set_->count(), 1u);
    EXPECT_EQ(set_->call().a[0], 612u);
    EXPECT_EQ(went_to(), sym::func_80135E54_102E624);

    // The resting handler neither tests nor sets anything.
    run_handler(sym::func_80135E54_102E624);
    EXPECT_EQ(within_->count(), 2u);
    EXPECT_EQ(set_->count(), 1u);
}

class RangeOverrideTest : public prop_test::PropTest {
protected:
    static constexpr uint32_t kRange = sym::game_state + 0x29C;

    void SetUp() override {
        PropTest::SetUp();
        passage_ = &fake(sym::state_flag_bc025).returns(0);
        destroy_ = &fake(sym::process_destroy);
        putf(sym::game_state + 0x2A4, 300.0f);
        putf(sym::game_state + 0x2A8, 900.0f);
        put8(sym::game_state + 0xF48, 0x40);
        put8(sym::game_state + 0xF35, 0x40);
        put8(kSpawn + 0x11, 0x99);
        put32(kSpawn + 0x14, 1200);
        put32(kSpawn + 0x18, 4000);
    }

    void expect_override() {
        EXPECT_EQ(getf(kRange), 1200.0f);
        EXPECT_EQ(getf(kRange + 4), 4000.0f);
        EXPECT_EQ(get8(sym::game_state + 0xF35), 0x99u);
    }
    void expect_defaults() {
        EXPECT_EQ(getf(kRange), 300.0f);
        EXPECT_EQ(getf(kRange + 4), 900.0f);
        EXPECT_EQ(get8(sym::game_state + 0xF35), 0x40u);
    }
    testkit::Fake *passage_ = nullptr, *destroy_ = nullptr;
};

TEST_F(RangeOverrideTest, AppliesEveryFrameUntilSettledThenHolds) {
    run_handler(sym::scene_range_override_apply);
    expect_override();
    EXPECT_EQ(goto_->count(), 0u);

    // A scene change in between is overwritten on the next frame.
    putf(kRange, 50.0f);
    run_handler(sym::scene_range_override_apply);
    expect_override();

    put16(sym::game_state + 0x110, 1);
    run_handler(sym::scene_range_override_apply);
    EXPECT_EQ(went_to(), sym::scene_range_override_watch);

    // Watching leaves a later change alone.
    putf(kRange, 50.0f);
    run_handler(sym::scene_range_override_watch);
    EXPECT_EQ(getf(kRange), 50.0f);
}

TEST_F(RangeOverrideTest, DoorPassageRestoresTheSceneValues) {
    passage_->returns(1);
    for (uint32_t handler : {sym::scene_range_override_apply, sym::scene_range_override_watch}) {
        run_handler(sym::scene_range_override_apply);
        put8(sym::game_state + 0xF35, 0x12);
        putf(kRange, 5.0f);
        run_handler(handler);
        expect_defaults();
    }
    put16(sym::game_state + 0x110, 1);
    run_handler(sym::scene_range_override_apply);
    EXPECT_EQ(goto_->count(), 0u);
}

TEST_F(RangeOverrideTest, WordsConvertAsUnsigned) {
    // The signed conversion rounds first: 0x80000081 gives 2^31, where a
    // direct unsigned conversion would give 2^31 + 256.
    struct Case {
        uint32_t word;
        float value;
    };
    for (const Case& c : {Case{0xFFFFFFFF, 4294967296.0f}, Case{0x80000081, 2147483648.0f},
                          Case{0x7FFFFFFF, 2147483648.0f}, Case{0, 0.0f}}) {
        put32(kSpawn + 0x14, c.word);
        put32(kSpawn + 0x18, c.word);
        run_handler(sym::scene_range_override_apply);
        EXPECT_EQ(getf(kRange), c.value) << std::hex << c.word;
        EXPECT_EQ(getf(kRange + 4), c.value) << std::hex << c.word;
    }
}

TEST_F(RangeOverrideTest, ReleaseRestoresAndDestroys) {
    run_handler(sym::scene_range_override_apply);
    call(sym::scene_range_override_release, {kProcess});
    expect_defaults();
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
}

}  // namespace
