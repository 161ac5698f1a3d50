// Area props: the gate, the set-up of every kind from a synthetic spawn record,
// and the per-frame handlers frame by frame.
#include <gtest/gtest.h>

#include <vector>

#include "prop_fixture.h"
#include "sym/field.h"

namespace {

constexpr uint32_t kDataFlag = 0x40000000;
constexpr uint32_t kRenderKind1Data = sym::material_table_kind1;
constexpr uint32_t kRenderData = 0x80701230;  // what the render-kind lookup answers
constexpr uint32_t kMeshAddress = 0x80702000;
constexpr uint32_t kStoredPriority = 0x80000100;
constexpr uint32_t kInitialRender = 0x0A;

class AreaPropTest : public prop_test::PropTest {
protected:
    void SetUp() override {
        PropTest::SetUp();
        put32(sym::spawn_slot_object_descriptor + 4, kStoredPriority);
        put32(kSlot + 0x24, kInitialRender);
        pausable_ = &fake(sym::process_set_pausable);
        place_ = &fake(sym::object_place_from_spawn_record);
        entry_ = &fake(sym::object_set_model_entry_of_kind);
        render_ = &fake(sym::func_8000C3B0_CFB0).returns(kRenderData);
        pointer_ = &fake(sym::resource_pointer).returns(kMeshAddress);
        actor_ = &fake(sym::actor_start_by_kind).records_stack(1);
        // Spawn bytes: entry 7, alpha 0x80, colour 0x11 0x22 0x33, second
        // colour 0x44 0x55 0x66, and the scene colour.
        put_bytes(kSpawn + 0x10, {0, 7, 0x80, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
        put_bytes(sym::game_state + 0xF32, {0xA1, 0xA2, 0xA3, 0xA4});
    }

    void build(uint32_t kind) {
        put8(kSpawn + 0x10, static_cast<uint8_t>(kind));
        run_handler(sym::func_80133B00_102C2D0);
    }

    std::vector<uint8_t> colours() const { return get_bytes(kSlot + 0x48, 8); }

    testkit::Fake *pausable_ = nullptr, *place_ = nullptr, *entry_ = nullptr, *render_ = nullptr, *pointer_ = nullptr,
                  *actor_ = nullptr;
};

TEST_F(AreaPropTest, GateBuildsOnceTheResourceIsThere) {
    auto& gate = fake(sym::process_resource_load_gated).returns(0);
    run_handler(sym::area_prop_gate);
    EXPECT_EQ(goto_->count(), 0u);
    gate.returns(1);
    run_handler(sym::area_prop_gate);
    ASSERT_EQ(gate.count(), 2u);
    EXPECT_EQ(gate.call(1).a[0], kProcess);
    EXPECT_EQ(gate.call(1).a[1], sym::process_release_deferred);
    EXPECT_EQ(went_to(), sym::func_80133B00_102C2D0);
}

// Each kind's object: its priority (0: the stored descriptor), render word,
// render data, entry shown (-1: none) and next handler.
struct KindCase {
    uint32_t kind, priority, render, data;
    int entry;
    uint32_t next;
};

TEST_F(AreaPropTest, EveryKindIsBuiltAsItsRowSays) {
    const uint32_t empty = sym::func_80135320_102DAF0;
    const uint32_t r = kInitialRender;
    // symbol-scan: off (draw priorities, not addresses)
    const KindCase cases[] = {
        {0, 0x80000C00, r, kRenderKind1Data, 0x33, empty},
        {1, 0x80000B00, r, sym::prop_render_kind1 | kDataFlag, 7, empty},
        {2, 0x80000A00, r | 0x500, sym::prop_render_kind2 | kDataFlag, 7, empty},
        {3, 0x80000400, r | 0x500, sym::prop_render_kind3 | kDataFlag, 7, empty},
        {4, 0x80000A00, 19, sym::prop_render_kind4 | kDataFlag, 7, empty},
        {5, 0x80000C00, r, kRenderKind1Data, 7, sym::area_prop_spin},
        {7, 0x80000C00, r, kRenderKind1Data, 7, empty},
        {8, 0x80000C00, r, 0, -1, sym::area_prop_follow_point},
        {9, 0, r, 0, -1, sym::area_prop_flag_collision},
        {10, 0x80000400, r | 0x100, sym::prop_render_kind10 | kDataFlag, 7, sym::area_prop_spin},
        {11, 0, r, 0, -1, empty},
        {12, 0x80000A00, 19, sym::prop_render_kind12 | kDataFlag, 7, empty},
        {13, 0x80000A00, r | 0x500, sym::prop_render_kind13 | kDataFlag, 7, empty},
        {14, 0x80000C00, 19, kRenderData, 4, sym::area_prop_battle_spin},
        {16, 0x80000400, r | 0x300, sym::prop_render_two_colour | kDataFlag, 7, empty},
        {17, 0x80000400, r | 0x100, sym::prop_render_kind17 | kDataFlag, 7, empty},
        {18, 0x80000400, r | 0x100, sym::prop_render_kind18 | kDataFlag, 7, empty},
        {19, 0, r, 0, -1, sym::area_prop_battle_mesh},
        {20, 0x80000400, r | 0x100, sym::prop_render_kind20 | kDataFlag, 7, sym::area_prop_alpha_pulse},
        {21, 0x80000A00, r | 0x500, sym::prop_render_kind2 | kDataFlag, 7, sym::area_prop_alpha_pulse},
        {22, 0x80000400, r | 0x300, sym::prop_render_two_colour | kDataFlag, 7, sym::area_prop_height_cycle},
        {23, 0x80000500, r | 0x300, sym::prop_render_two_colour | kDataFlag, 7, sym::area_prop_alpha_pulse},
        {24, 0x80000600, r | 0x300, sym::prop_render_two_colour | kDataFlag, 7, sym::area_prop_yaw_turn},
        {25, 0x80000C00, r | 0x400, sym::tinted_slot_display_list, 7, empty},
    };
    // symbol-scan: on
    for (const KindCase& k : cases) {
        SCOPED_TRACE(k.kind);
        SetUp();
        build(k.kind);
        EXPECT_EQ(pausable_->count(), 1u);
        ASSERT_EQ(create_->count(), 1u);
        if (k.priority == 0) {
            EXPECT_EQ(create_->call().a[1], sym::spawn_slot_object_descriptor);
        } else {
            EXPECT_EQ(created_priority_, k.priority);
        }
        EXPECT_EQ(place_->count(), k.kind == 8 ? 0u : 1u);
        EXPECT_EQ(get32(kSlot + 0x24), k.render);
        EXPECT_EQ(get32(kSlot + 0x30), k.data);
        if (k.entry < 0) {
            EXPECT_EQ(entry_->count(), 0u);
        } else {
            ASSERT_EQ(entry_->count(), 1u);
            EXPECT_EQ(entry_->call().a[1], 0u);
            EXPECT_EQ(entry_->call().a[2], static_cast<uint32_t>(k.entry));
        }
        EXPECT_EQ(goto_->count(), 1u);
        EXPECT_EQ(went_to(), k.next);
    }
}

TEST_F(AreaPropTest, KindsWithoutAnObjectShowNothing) {
    for (uint32_t kind : {15u, 26u, 255u}) {
        SCOPED_TRACE(kind);
        SetUp();
        build(kind);
        EXPECT_EQ(pausable_->count(), 1u);
        EXPECT_EQ(create_->count(), 0u);
        EXPECT_EQ(went_to(), sym::func_80135320_102DAF0);
    }
}

TEST_F(AreaPropTest, ColoursByKind) {
    const std::vector<uint8_t> scene = {0xA1, 0xA2, 0xA3, 0xA4};
    struct Case {
        uint32_t kind;
        std::vector<uint8_t> rgba_second;  // +0x48..+0x4F
    };
    const Case cases[] = {
        {2, {0x11, 0x22, 0x33, 0x80, 0xA1, 0xA2, 0xA3, 0xA4}},  {4, {0, 0, 0, 0, 0xA1, 0xA2, 0xA3, 0xA4}},
        {16, {0x11, 0x22, 0x33, 0x80, 0x44, 0x55, 0x66, 0x5F}}, {17, {0, 0, 0, 0x80, 0, 0, 0, 0x5F}},
        {20, {0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0, 0x5F}},          {21, {0xFF, 0xFF, 0xFF, 0x80, 0xA1, 0xA2, 0xA3, 0xA4}},
        {23, {0x33, 0x44, 0x55, 0x80, 0x66, 0x77, 0x88, 0x5F}}, {1, {0, 0, 0, 0, 0, 0, 0, 0x5F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SetUp();
        // The slot's own fourth byte of the second colour stays where a kind
        // writes only three.
        put8(kSlot + 0x4F, 0x5F);
        build(c.kind);
        EXPECT_EQ(colours(), c.rgba_second);
    }
}

TEST_F(AreaPropTest, RenderKind19OnlyWhenAskedFor) {
    for (uint32_t kind : {5u, 7u}) {
        SCOPED_TRACE(kind);
        SetUp();
        put8(kSpawn + 0x12, 1);
        build(kind);
        EXPECT_EQ(get32(kSlot + 0x24), 19u);
        EXPECT_EQ(get32(kSlot + 0x30), kRenderData);
        ASSERT_EQ(render_->count(), 1u);
        EXPECT_EQ(render_->call().a[0], kObject);
        EXPECT_EQ(get32(kSlot + 0x4C), 0xA1A2A3A4u);
    }
    // Any other byte keeps the plain render data and no scene colour.
    SetUp();
    put8(kSpawn + 0x12, 2);
    build(5);
    EXPECT_EQ(render_->count(), 0u);
    EXPECT_EQ(get32(kSlot + 0x30), kRenderKind1Data);
    EXPECT_EQ(get32(kSlot + 0x4C), 0u);
}

TEST_F(AreaPropTest, SpinSpeedsAndScales) {
    put16(kSpawn + 0x14, static_cast<uint16_t>(-3));
    put16(kSpawn + 0x16, 0x2100);
    put16(kSpawn + 0x18, 5);
    build(5);
    EXPECT_EQ(get32(kProcess + 0x90), 0xFFFFFFFDu);
    EXPECT_EQ(get32(kProcess + 0x94), 0x2100u);
    EXPECT_EQ(get32(kProcess + 0x98), 5u);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(getf(kSlot + 0x18 + 4 * i), 1.0f);

    // Kind 10: signed bytes, and the priority word stored after creation.
    SetUp();
    put_bytes(kSpawn + 0x16, {0xFE, 0x7F, 0x01});
    build(10);
    EXPECT_EQ(get32(kProcess + 0x90), 0xFFFFFFFEu);
    EXPECT_EQ(get32(kProcess + 0x94), 0x7Fu);
    EXPECT_EQ(get32(kProcess + 0x98), 1u);
    // symbol-scan: off (a draw priority)
    EXPECT_EQ(created_priority_, 0x80000400u);
    // symbol-scan: on
    EXPECT_EQ(get32(kObject + 0x24), 0x80000600u);

    // Kind 7: hundredths, 0 meaning 1.0.
    for (auto [byte, scale] : {std::pair{0, 1.0f}, std::pair{150, 1.5f}, std::pair{33, 0.33f}}) {
        SetUp();
        put8(kSpawn + 0x13, static_cast<uint8_t>(byte));
        build(7);
        for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(getf(kSlot + 0x18 + 4 * i), scale) << byte;
    }
}

TEST_F(AreaPropTest, MarkedKindLastBuiltWins) {
    build(3);
    EXPECT_EQ(get32(sym::game_state + 0x1044), kProcess);
    put32(sym::game_state + 0x1044, 0x80399990);
    build(3);
    EXPECT_EQ(get32(sym::game_state + 0x1044), kProcess);
}

TEST_F(AreaPropTest, PointKindStandsOnItsPoint) {
    put8(kSpawn + 0x11, 4);
    put16(sym::game_state + 0x11E + 8, static_cast<uint16_t>(-12));
    put16(sym::game_state + 0x130 + 8, 30);
    put16(sym::game_state + 0x142 + 8, 700);
    putf(sym::area_prop_point_scale, 0.25f);
    build(8);
    EXPECT_EQ(get16(kSlot + 0x00), 115u);
    EXPECT_EQ(get32(kSlot + 0x28), 0x03000210u);
    EXPECT_EQ(getf(kSlot + 0x04), -12.0f);
    EXPECT_EQ(getf(kSlot + 0x08), 30.0f);
    EXPECT_EQ(getf(kSlot + 0x0C), 700.0f);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(getf(kSlot + 0x18 + 4 * i), 0.25f);

    // The handler follows the point as the table moves.
    put16(sym::game_state + 0x130 + 8, static_cast<uint16_t>(-5));
    run_handler(sym::area_prop_follow_point);
    EXPECT_EQ(getf(kSlot + 0x08), -5.0f);
    EXPECT_EQ(getf(kSlot + 0x04), -12.0f);
}

TEST_F(AreaPropTest, MeshKindsTakeTheirEntryAndPose) {
    constexpr uint32_t kRecord = 0x80320000, kHeader = 0x80320100, kEntries = 0x80320200;
    put16(kProcess + 0x36, 3);
    put32(sym::model_table + 8, kRecord);
    put32(kRecord, kHeader);
    put32(kRecord + 4, kEntries);
    put16(kHeader, 0x1234);
    put32(kEntries + 4 * 7, 0x06004560);
    place_->does([this](uint8_t*, MipsContext*) {
        putf(kSlot + 0x04, 1.5f);
        putf(kSlot + 0x08, -2.0f);
        putf(kSlot + 0x0C, 30.25f);
        put16(kSlot + 0x12, 0x1C00);
    });
    for (auto [kind, on] : {std::pair{9u, false}, std::pair{11u, true}, std::pair{19u, true}}) {
        SCOPED_TRACE(kind);
        put32(kProcess + 0x2C, 0x8000);
        build(kind);
        const auto& p = pointer_->calls().back();
        EXPECT_EQ(p.a[0], 0x1234u);
        EXPECT_EQ(p.a[1], 0x06004560u);
        EXPECT_EQ(get32(kProcess + 0x74), kMeshAddress);
        EXPECT_EQ(getf(kProcess + 0x78), 1.5f);
        EXPECT_EQ(getf(kProcess + 0x7C), -2.0f);
        EXPECT_EQ(getf(kProcess + 0x80), 30.25f);
        EXPECT_EQ(get_bytes(kProcess + 0x84, 6), (std::vector<uint8_t>{0, 0, 0x1C, 0x00, 0, 0}));
        EXPECT_EQ(get32(kProcess + 0x2C), on ? 0x8800u : 0x8000u);
    }
}

TEST_F(AreaPropTest, ActorKindBecomesAKindActor) {
    put16(kSpawn + 0x02, 0x2A);
    build(6);
    EXPECT_EQ(create_->count(), 0u);
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(get32(kProcess + 0x18), sym::actor_first_handler);
    EXPECT_EQ(get32(kProcess + 0x20), sym::actor_last_handler);
    EXPECT_EQ(get32(kProcess + 0x8C), sym::actor_release_deferred);
    ASSERT_EQ(actor_->count(), 1u);
    const auto& a = actor_->call();
    EXPECT_EQ(a.a[0], kProcess);
    EXPECT_EQ(a.a[1], 0x2Au);
    EXPECT_EQ(a.a[2], 2u);
    EXPECT_EQ(a.a[3], 4u);
    EXPECT_EQ(a.stack[0], sym::area_prop_actor_pose);
}

// The per-frame handlers.
class AreaPropFrameTest : public prop_test::PropTest {
protected:
    void SetUp() override {
        PropTest::SetUp();
        give_object();
    }
    void frame(uint32_t handler) { run_handler(handler); }
};

TEST_F(AreaPropFrameTest, SpinTakesSceneColourAndWrapsIn16Bits) {
    put_bytes(sym::game_state + 0xF32, {1, 2, 3, 4});
    put32(kProcess + 0x90, 0x2000);
    put32(kProcess + 0x94, 0xFFFFFFFF);
    put32(kProcess + 0x98, 0x12345);
    put16(kSlot + 0x10, 0xF000);
    put16(kSlot + 0x14, 0xFFFF);
    frame(sym::area_prop_spin);
    frame(sym::area_prop_spin);
    EXPECT_EQ(get16(kSlot + 0x10), 0x3000u);
    EXPECT_EQ(get16(kSlot + 0x12), 0xFFFEu);
    EXPECT_EQ(get16(kSlot + 0x14), static_cast<uint16_t>(0xFFFF + 2 * 0x2345));
    EXPECT_EQ(get32(kSlot + 0x4C), 0x01020304u);
}

TEST_F(AreaPropFrameTest, ActorPoseAnimatesThenHoldsTheSpawnRotations) {
    constexpr uint32_t kModel = 0x80310200;
    put32(kObject + 0x2C, kModel);
    put32(kProcess + 0x5C, 0x80330000);
    put16(kSpawn + 0x14, 0x0123);
    put16(kSpawn + 0x16, 0xFEDC);
    auto& animate = fake(sym::model_animate).does([this](uint8_t*, MipsContext*) {
        put16(kModel + 0x10, 0x777);
        put16(kModel + 0x12, 0x555);
    });
    frame(sym::area_prop_actor_pose);
    ASSERT_EQ(animate.count(), 1u);
    EXPECT_EQ(animate.call().a[0], kObjects);
    EXPECT_EQ(animate.call().a[1], 0x80330000u);
    EXPECT_EQ(get16(kModel + 0x10), 0x0123u);
    EXPECT_EQ(get16(kModel + 0x12), 0x555u);
    EXPECT_EQ(get16(kModel + 0x14), 0xFEDCu);
}

TEST_F(AreaPropFrameTest, FlagCollisionClearsTheWholeWord) {
    put16(kSpawn + 0x14, 321);
    auto& test = fake(sym::event_flag_test).returns(1);
    put32(kProcess + 0x2C, 0x8001);
    frame(sym::area_prop_flag_collision);
    EXPECT_EQ(test.call().a[0], 321u);
    EXPECT_EQ(get32(kProcess + 0x2C), 0x8801u);
    test.returns(0);
    frame(sym::area_prop_flag_collision);
    EXPECT_EQ(get32(kProcess + 0x2C), 0u);
}

TEST_F(AreaPropFrameTest, BattleSpinSoundsAtTheStartAndTheEnd) {
    auto& battle = fake(sym::battle_flag_get).returns(0);
    auto& sound = fake(sym::sound_play);
    auto& command = fake(sym::field::field_sound_command);
    put16(kSlot + 0x10, 2);
    frame(sym::area_prop_battle_spin);
    EXPECT_EQ(get16(kSlot + 0x10), 0xFFFEu);
    EXPECT_EQ(goto_->count(), 0u);
    battle.returns(1);
    frame(sym::area_prop_battle_spin);
    ASSERT_EQ(sound.count(), 1u);
    EXPECT_EQ(sound.call().a[0], 1716u);
    EXPECT_EQ(went_to(), sym::area_prop_battle_spin_resume);
    frame(sym::area_prop_battle_spin_resume);
    EXPECT_EQ(command.count(), 0u);
    battle.returns(0);
    frame(sym::area_prop_battle_spin_resume);
    EXPECT_EQ(get16(kSlot + 0x10), 0xFFF2u);
    ASSERT_EQ(command.count(), 1u);
    EXPECT_EQ(command.call().a[0], 505u);
    EXPECT_EQ(command.call().a[1], 3u);
    EXPECT_EQ(command.call().a[2], 0u);
    EXPECT_EQ(went_to(), sym::area_prop_battle_spin);
    EXPECT_EQ(sound.count(), 1u);
}

TEST_F(AreaPropFrameTest, BattleMeshByBattleState) {
    put16(kProcess + 0x36, 9);
    put8(kSpawn + 0x15, 2);
    put8(kSpawn + 0x16, 5);
    auto& battle = fake(sym::battle_flag_get);
    auto& address = fake(sym::model_table_entry_address).returns(kMeshAddress);
    struct Case {
        uint32_t battle, phase, entry;
    };
    for (const Case& c : {Case{0, 0, 2}, Case{1, 13, 5}, Case{1, 14, 2}, Case{2, 0, 2}}) {
        battle.returns(c.battle);
        put8(sym::game_state + 0x1031, static_cast<uint8_t>(c.phase));
        put32(kProcess + 0x74, 0);
        frame(sym::area_prop_battle_mesh);
        EXPECT_EQ(address.calls().back().a[0], 8u);
        EXPECT_EQ(address.calls().back().a[1], c.entry) << c.battle << " " << c.phase;
        EXPECT_EQ(get32(kProcess + 0x74), kMeshAddress);
    }
}

TEST_F(AreaPropFrameTest, AlphaPulseGoesBackAndForth) {
    // P = 3 from 10 to 90: n runs 0 1 2 3 2 1 0 1 ...
    put_bytes(kSpawn + 0x12, {10, 90, 3});
    const uint8_t expected[] = {30, 50, 70, 90, 70, 50, 30, 50};
    const int16_t counters[] = {1, 2, 3, 2, 1, 0, 1, 2};
    for (size_t i = 0; i < std::size(expected); i++) {
        frame(sym::area_prop_alpha_pulse);
        EXPECT_EQ(get8(kSlot + 0x4B), expected[i]) << i;
        EXPECT_EQ(static_cast<int16_t>(get16(kProcess + 0x5C)), counters[i]) << i;
    }
    // Falling alpha truncates toward zero: (10 - 200) * 1/3 + 200 = 136.67.
    SetUp();
    put16(kProcess + 0x5C, 0);
    put16(kProcess + 0x5E, 0);
    put_bytes(kSpawn + 0x12, {200, 10, 2});
    frame(sym::area_prop_alpha_pulse);
    EXPECT_EQ(get8(kSlot + 0x4B), 136u);

    // P = 0 holds the far alpha and flips the direction every frame.
    SetUp();
    put_bytes(kSpawn + 0x12, {10, 90, 0});
    for (uint16_t dir : {1, 0, 1}) {
        frame(sym::area_prop_alpha_pulse);
        EXPECT_EQ(get8(kSlot + 0x4B), 90u);
        EXPECT_EQ(get16(kProcess + 0x5C), 0u);
        EXPECT_EQ(get16(kProcess + 0x5E), dir);
    }
}

TEST_F(AreaPropFrameTest, HeightCycleRisesThenRestarts) {
    // Spawn height 2.5, target 10, P = 3: 2.5 + 7.5 * (n + 1) / 4.
    put16(kSpawn + 0x08, 25);
    put8(kSpawn + 0x19, 3);
    put8(kSpawn + 0x1B, 10);
    const float heights[] = {4.375f, 6.25f, 8.125f, 4.375f};
    for (size_t i = 0; i < std::size(heights); i++) {
        frame(sym::area_prop_height_cycle);
        EXPECT_EQ(getf(kSlot + 0x08), heights[i]) << i;
    }
    // P = 1 stays half way.
    put16(kProcess + 0x5C, 0);
    put8(kSpawn + 0x19, 1);
    for (int i = 0; i < 3; i++) {
        frame(sym::area_prop_height_cycle);
        EXPECT_EQ(getf(kSlot + 0x08), 6.25f);
        EXPECT_EQ(get16(kProcess + 0x5C), 0u);
    }
}

TEST_F(AreaPropFrameTest, YawTurnStepsByTheIntegerShare) {
    put16(kSlot + 0x12, 0x1F00);
    frame(sym::area_prop_yaw_turn);
    EXPECT_EQ(get16(kSlot + 0x12), 0x1F00u);
    put8(kSpawn + 0x19, 3);
    frame(sym::area_prop_yaw_turn);
    EXPECT_EQ(get16(kSlot + 0x12), (0x1F00u + 2730u) & 0x1FFFu);
    frame(sym::area_prop_yaw_turn);
    EXPECT_EQ(get16(kSlot + 0x12), (0x1F00u + 2 * 2730u) & 0x1FFFu);
}

}  // namespace
