// Spawn records: the first pass and the group pass over a scene's two lists,
// the spawned processes' fields, and placement at a record's position.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint16_t kScene = 57;
constexpr uint32_t kRecord = 0x80260000;
constexpr uint32_t kFirstList = 0x80261000;
constexpr uint32_t kFileBase = 0x80270000;
constexpr uint32_t kSecondOffset = 0x400;
constexpr uint32_t kDescriptors = 0x80262000;
constexpr uint32_t kSceneRoot = 0x80263000;
constexpr uint32_t kProcesses = 0x80280000;

struct Rec {
    uint16_t descriptor, model, layer;
    int16_t x, y, z, yaw;
    uint16_t variant, group;
};

class SpawnRecordsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(sym::scene_table + 4 * kScene, kRecord);
        put32(sym::game_state + 0x3C, kSceneRoot);
        for (uint32_t n = 1; n <= 3; n++) {
            put32(sym::spawn_descriptor_table - 4 + 4 * n, kDescriptors + 0x20 * n);
            for (uint32_t w = 0; w < 5; w++) put32(kDescriptors + 0x20 * n + 4 * w, n * 0x100 + w);
        }
        spawn_ = &fake(sym::process_spawn).does([this](uint8_t*, MipsContext* c) {
            c->r2 = fail_next_ ? 0 : kProcesses + 0x100 * next_++;
            fail_next_ = false;
        });
        address_ = &fake(sym::resource_address).returns(kFileBase);
        error_ = &fake(sym::error_stop);
    }

    void put_records(uint32_t at, const std::vector<Rec>& recs) {
        uint32_t a = at;
        for (const Rec& r : recs) {
            put16(a + 0x00, r.descriptor);
            put16(a + 0x02, r.model);
            put16(a + 0x04, r.layer);
            put16(a + 0x06, static_cast<uint16_t>(r.x));
            put16(a + 0x08, static_cast<uint16_t>(r.y));
            put16(a + 0x0A, static_cast<uint16_t>(r.z));
            put16(a + 0x0C, static_cast<uint16_t>(r.yaw));
            put16(a + 0x1C, r.variant);
            put16(a + 0x1E, r.group);
            a += 0x20;
        }
        put16(a, 0);
    }

    // Both lists: the first in cartridge data, the second inside resource file 321.
    void put_scene() {
        put32(kRecord + 0x00, kFirstList);
        put32(kRecord + 0x04, 0x7F000000 | kSecondOffset);  // only the low 24 bits are the offset
        put16(kRecord + 0x08, 321);
        put_records(kFirstList, {{1, 11, 2, 0, 0, 0, 0, 0x1, 0},
                                 {2, 12, 3, 0, 0, 0, 0, 0x1, 0x1},     // a group record
                                 {0xFFFF, 13, 2, 0, 0, 0, 0, 0x1, 0},  // placeholder
                                 {3, 14, 5, 0, 0, 0, 0, 0x6, 0},
                                 {1, 15, 2, 0, 0, 0, 0, 0, 0x1}});  // never: no variant
        put_records(kFileBase + kSecondOffset, {{2, 21, 4, 0, 0, 0, 0, 0x2, 0}, {3, 22, 4, 0, 0, 0, 0, 0x3, 0x3}});
    }

    std::vector<uint32_t> spawned_models() const {
        std::vector<uint32_t> v;
        for (uint32_t i = 0; i < next_; i++) v.push_back(get16(kProcesses + 0x100 * i + 0x36));
        return v;
    }

    testkit::Fake* spawn_ = nullptr;
    testkit::Fake* address_ = nullptr;
    testkit::Fake* error_ = nullptr;
    uint32_t next_ = 0;
    bool fail_next_ = false;
};

TEST_F(SpawnRecordsTest, FirstPassSpawnsRecordsWithoutGroupByVariantFlags) {
    put_scene();
    put16(sym::game_state + 0x104, 0x00FF);
    call(sym::func_801262D4_101EAA4, {0x10000 + kScene, 0x10002});
    EXPECT_EQ(spawned_models(), (std::vector<uint32_t>{14, 21}));
    EXPECT_EQ(address_->call().a[0], 321u);
    // The process of each record: parent, descriptor by value, layer; record, model and serial.
    const auto& first = spawn_->call(0);
    EXPECT_EQ(first.a[0], kSceneRoot);
    EXPECT_EQ(first.a[1], 0x300u);
    EXPECT_EQ(first.a[3], 0x302u);
    EXPECT_EQ(get32(kProcesses + 0x38), kFirstList + 3 * 0x20);
    EXPECT_EQ(get8(kProcesses + 0x35), 0xFFu);
    EXPECT_EQ(get8(kProcesses + 0x100 + 0x35), 0x00u);  // the serial is the counter's low byte
    EXPECT_EQ(get32(kProcesses + 0x100 + 0x38), kFileBase + kSecondOffset);
    EXPECT_EQ(get16(sym::game_state + 0x104), 0x0101u);
}

TEST_F(SpawnRecordsTest, SpawnLayersAndDescriptorWordsOnTheStack) {
    put_scene();
    spawn_->records_stack(3);
    call(sym::func_801262D4_101EAA4, {kScene, 0x1});
    ASSERT_EQ(spawn_->count(), 1u);
    EXPECT_EQ(spawn_->call().a[1], 0x100u);
    EXPECT_EQ(spawn_->call().stack.at(0), 0x103u);
    EXPECT_EQ(spawn_->call().stack.at(1), 0x104u);
    EXPECT_EQ(spawn_->call().stack.at(2), 2u);
}

TEST_F(SpawnRecordsTest, GroupPassSpawnsTheGroupsRecordsBySceneFlags) {
    put_scene();
    put16(sym::game_state + 0x02, 0x1);
    call(sym::func_801266B8_101EE88, {kScene, 0x1});
    EXPECT_EQ(spawned_models(), (std::vector<uint32_t>{12, 22}));
    put16(sym::game_state + 0x02, 0x4);
    call(sym::func_801266B8_101EE88, {kScene, 0x3});
    EXPECT_EQ(spawned_models().size(), 2u);
}

TEST_F(SpawnRecordsTest, FailedSpawnIsReportedAndTheWalkGoesOn) {
    put_records(kFirstList, {{1, 11, 2, 0, 0, 0, 0, 0x1, 0}, {2, 12, 2, 0, 0, 0, 0, 0x1, 0}});
    put16(sym::game_state + 0x104, 7);
    fail_next_ = true;
    call(sym::spawn_records_run, {kFirstList, 0x1});
    ASSERT_EQ(error_->count(), 1u);
    EXPECT_EQ(error_->call().a[0], 1u);
    EXPECT_EQ(spawned_models(), (std::vector<uint32_t>{12}));
    EXPECT_EQ(get8(kProcesses + 0x35), 7u);
    EXPECT_EQ(get16(sym::game_state + 0x104), 8u);
}

TEST_F(SpawnRecordsTest, SceneWithoutListsSpawnsNothing) {
    call(sym::func_801262D4_101EAA4, {kScene, 0xFFFF});
    call(sym::func_801262D4_101EAA4, {kScene + 1, 0xFFFF});  // no scene record at all
    EXPECT_EQ(spawn_->count(), 0u);
    EXPECT_EQ(address_->count(), 0u);
}

TEST_F(SpawnRecordsTest, ObjectsArePlacedAtTheirRecordsPosition) {
    const uint32_t p = 0x80290000, rec = 0x80290100;
    const uint32_t with_model = 0x80291000, model = 0x80291100;
    const uint32_t slot_only = 0x80292000, slot = 0x80292100;
    put_records(rec, {{1, 0, 0, -15, 0, 25, -0x800, 0, 0}});
    put32(p + 0x38, rec);
    put32(with_model + 0x2C, model);
    put32(with_model + 0x30, 0x80293000);
    put32(slot_only + 0x30, slot);
    put32(sym::process_object_list + 4 * 2, with_model);
    put32(sym::process_object_list + 4 * 3, slot_only);
    for (uint32_t i : {2u, 3u}) {
        call(sym::object_place_from_spawn_record, {p, i});
        const uint32_t target = i == 2 ? model : slot;
        EXPECT_EQ(getf(target + 0x04), -1.5f);
        EXPECT_EQ(getf(target + 0x08), 0.0f);
        EXPECT_EQ(getf(target + 0x0C), 2.5f);
        EXPECT_EQ(get16(target + 0x12), 0xF800u);
    }
    // Tenths divided in double precision: 1/10 is not 1 * 0.1f.
    put16(rec + 0x06, 1);
    put16(rec + 0x08, 3);
    call(sym::object_place_from_spawn_record, {p, 2});
    EXPECT_EQ(getf(model + 0x04), static_cast<float>(1.0 / 10.0));
    EXPECT_EQ(getf(model + 0x08), static_cast<float>(3.0 / 10.0));
    EXPECT_EQ(get32(0x80293000 + 0x04), 0u);  // the slot record of an object with a model stays

    game::GuestCall c(rdram(), ctx());
    c.a(0, 0).a(1, 3).a(2, game::f32_bits(4.5f)).a(3, game::f32_bits(-6.0f)).stackf(4, 7.25f).stack(5, 0x1234);
    c.call(sym::object_place_at);
    EXPECT_EQ(getf(slot + 0x04), 4.5f);
    EXPECT_EQ(getf(slot + 0x08), -6.0f);
    EXPECT_EQ(getf(slot + 0x0C), 7.25f);
    EXPECT_EQ(get16(slot + 0x12), 0x1234u);
}

}  // namespace
