// The field light object: the wait for the resource, the object's creation
// and set-up by the spawn flags, the model entry by the battle state, the
// turning light direction and the colour copy.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/kit.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using game::bits_f32;
using game::f32_bits;

constexpr uint32_t kProcess = 0x80240000, kSpawn = 0x80240100;
constexpr uint32_t kObject = 0x80241000, kSlot = 0x80241100;
constexpr uint32_t kKindRecord = 0x80242000, kHeader = 0x80242100, kEntries = 0x80242200;
constexpr uint32_t kObjects = sym::process_object_list;
constexpr uint32_t kKind = 3;
constexpr uint32_t kDataTable = 0x80500000;

class FieldLightTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        gate_ = &fake(sym::process_resource_load_gated).returns(1);
        fake(sym::process_set_pausable);
        create_ = &fake(sym::object_create).does([this](uint8_t*, MipsContext* c) {
            descriptor = get_bytes(static_cast<uint32_t>(c->r5), 16);
            c->r2 = static_cast<int32_t>(kObject);
        });
        fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            put32(kObjects, kObject);
            c->r2 = 1;
        });
        place_ = &fake(sym::object_place_from_spawn_record);
        entry_ = &fake(sym::object_set_model_entry_of_kind);
        resource_ = &fake(sym::resource_pointer).does([](uint8_t*, MipsContext* c) {
            c->r2 = static_cast<int32_t>(0x80600000 + ((c->r4 & 0xFFFF) << 12) + (c->r5 & 0xFFF));
        });
        fake(sym::func_8000C3B0_CFB0).returns(kDataTable);
        goto_ = &fake(sym::process_goto);
        battle_ = &fake(sym::battle_flag_get).returns(0);
        fake(sym::float_wrap_period).does([](uint8_t*, MipsContext* c) { c->f0.fl = c->f12.fl; });
        fake(sym::float_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sin(c->f12.fl); });
        fake(sym::float_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::cos(c->f12.fl); });
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });

        put16(kProcess + 0x36, kKind);
        put32(kProcess + 0x38, kSpawn);
        put32(sym::model_table + 4 * (kKind - 1), kKindRecord);
        put32(kKindRecord, kHeader);
        put32(kKindRecord + 4, kEntries);
        put16(kHeader, 0x2A);
        for (uint32_t i = 0; i < 8; i++) put32(kEntries + 4 * i, 0x100 + i);
        put8(kSpawn + 0x14, 2);
        put8(kSpawn + 0x15, 5);
        put8(kSpawn + 0x16, 7);
        put32(kObject + 0x30, kSlot);
        put32(kObjects, kObject);
        for (uint32_t k = 0; k < 16; k++) put8(sym::spawn_slot_object_descriptor + k, static_cast<uint8_t>(0xA0 + k));
        for (uint32_t k = 0; k < 4; k++) put8(gs(0xF32) + k, static_cast<uint8_t>(0x11 * (k + 1)));
    }
    static uint32_t gs(uint32_t off) { return sym::game_state + off; }
    static uint32_t entry(uint32_t i) { return 0x80600000 + (0x2A << 12) + 0x100 + i; }
    void init() { call(sym::field::field_light_init, {kProcess, kObjects}); }
    void update() { call(sym::field::field_light_update, {kProcess, kObjects}); }
    std::vector<uint8_t> direction() const { return {get8(gs(0xF24)), get8(gs(0xF26)), get8(gs(0xF28))}; }

    testkit::Fake *gate_ = nullptr, *create_ = nullptr, *place_ = nullptr, *entry_ = nullptr;
    testkit::Fake *resource_ = nullptr, *goto_ = nullptr, *battle_ = nullptr;
    std::vector<uint8_t> descriptor;
};

TEST_F(FieldLightTest, InitWaitsForTheResourceAndDoesNothingElse) {
    gate_->returns(0);
    const auto before = snapshot();
    init();
    expect_only_changed(before, {});
    EXPECT_EQ(call_log(), std::vector<uint32_t>{sym::process_resource_load_gated});
    EXPECT_EQ(gate_->call().a[0], kProcess);
    EXPECT_EQ(gate_->call().a[1], sym::process_release_deferred);
}

TEST_F(FieldLightTest, InitCreatesPlacesAndKeepsThePoseOfTheObject) {
    putf(kSlot + 0x04, 1.5f);
    putf(kSlot + 0x08, -2.5f);
    putf(kSlot + 0x0C, 3.5f);
    put16(kSlot + 0x12, 0x0ABC);
    put16(kProcess + 0x84, 9);
    put16(kProcess + 0x88, 9);
    put32(kProcess + 0x2C, 0x3);
    init();
    EXPECT_EQ(call_log(),
              (std::vector<uint32_t>{sym::process_resource_load_gated, sym::process_set_pausable, sym::object_create,
                                     sym::process_list_objects, sym::object_place_from_spawn_record,
                                     sym::object_set_model_entry_of_kind, sym::resource_pointer, sym::process_goto}));
    EXPECT_EQ(descriptor, (std::vector<uint8_t>{0xA0, 0xA1, 0xA2, 0xA3, 0x80, 0x00, 0x0C, 0x00, 0xA8, 0xA9, 0xAA, 0xAB,
                                                0xAC, 0xAD, 0xAE, 0xAF}));
    EXPECT_EQ(create_->call().a[0], kProcess);
    EXPECT_EQ(place_->call().a[1], 0u);
    EXPECT_EQ((std::vector<uint32_t>{entry_->call().a[0], entry_->call().a[1], entry_->call().a[2]}),
              (std::vector<uint32_t>{kProcess, 0, 7}));
    for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(getf(kSlot + 0x18 + 4 * k), 1.0f);
    EXPECT_EQ(get32(kProcess + 0x2C), 0x803u);
    EXPECT_EQ(get32(kProcess + 0x74), entry(2));
    EXPECT_EQ((std::vector<float>{getf(kProcess + 0x78), getf(kProcess + 0x7C), getf(kProcess + 0x80)}),
              (std::vector<float>{1.5f, -2.5f, 3.5f}));
    EXPECT_EQ((std::vector<uint16_t>{get16(kProcess + 0x84), get16(kProcess + 0x86), get16(kProcess + 0x88)}),
              (std::vector<uint16_t>{0, 0x0ABC, 0}));
    EXPECT_EQ(get32(kSlot + 0x30), sym::material_table_kind1);
    EXPECT_EQ(goto_->call().a[1], sym::field::field_light_update);
}

TEST_F(FieldLightTest, InitFlagsTakeTheColourAndClearTheObjectsByte) {
    const struct {
        uint32_t flags;
        bool colour, clear;
    } cases[] = {{0x000, false, false}, {0x001, true, false}, {0x002, false, true}, {0x203, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        put32(kSpawn + 0x10, c.flags);
        put32(kSlot + 0x24, 5);
        put32(kSlot + 0x4C, 0);
        put8(kObject + 0x22, 0x77);
        init();
        EXPECT_EQ(get32(kSlot + 0x24), c.colour ? 19u : 5u);
        EXPECT_EQ(get32(kSlot + 0x30), c.colour ? kDataTable : sym::material_table_kind1);
        EXPECT_EQ(get32(kSlot + 0x4C), c.colour ? 0x11223344u : 0u);
        EXPECT_EQ(get8(kObject + 0x22), c.clear ? 0 : 0x77);
    }
}

TEST_F(FieldLightTest, UpdateTakesTheBattleEntryOnlyInABattleOutsidePhase14) {
    const struct {
        uint32_t battle;
        uint8_t phase, battle_index;
        uint32_t want;
    } cases[] = {{0, 3, 5, 2}, {1, 3, 5, 5}, {1, 14, 5, 2}, {1, 3, 0, 2}, {2, 3, 5, 2}};
    for (const auto& c : cases) {
        battle_->returns(c.battle);
        put8(sym::battle_phase, c.phase);
        put8(kSpawn + 0x15, c.battle_index);
        update();
        EXPECT_EQ(get32(kProcess + 0x74), entry(c.want)) << c.battle << " " << int{c.phase};
    }
}

TEST_F(FieldLightTest, UpdateTurnsTheSharedDirection) {
    put32(kSpawn + 0x10, 0x200);
    putd(sym::field::field_light_angle_step, 0.0);
    putf(kProcess + 0x90, 0.0f);
    update();
    // a = 40, b = 80, n = sqrt(9600) = 97.98: 81, 40 and 40.
    EXPECT_EQ(direction(), (std::vector<uint8_t>{81, 40, 40}));

    // A quarter turn on: a = 80, b = 40.
    putd(sym::field::field_light_angle_step, 1.5707963267948966);
    update();
    EXPECT_EQ(getf(kProcess + 0x90), static_cast<float>(1.5707963267948966));
    EXPECT_EQ(direction(), (std::vector<uint8_t>{40, 81, 40}));

    // The angle advances in double precision; the direction never goes negative.
    putd(sym::field::field_light_angle_step, 0.1);
    for (int i = 0; i < 70; i++) {
        const float before = getf(kProcess + 0x90);
        update();
        ASSERT_EQ(getf(kProcess + 0x90), static_cast<float>(static_cast<double>(before) + 0.1));
        for (uint8_t v : direction()) ASSERT_LE(v, 100) << i;
    }
}

TEST_F(FieldLightTest, UpdateCopiesTheColourOnlyWithFlag1AndLeavesTheDirectionWithoutFlag200) {
    put8(gs(0xF24), 7);
    put32(kSpawn + 0x10, 0x001);
    update();
    EXPECT_EQ(get32(kSlot + 0x4C), 0x11223344u);
    EXPECT_EQ(get8(gs(0xF24)), 7);
    put32(kSlot + 0x4C, 0);
    put32(kSpawn + 0x10, 0x002);
    update();
    EXPECT_EQ(get32(kSlot + 0x4C), 0u);
}

}  // namespace
