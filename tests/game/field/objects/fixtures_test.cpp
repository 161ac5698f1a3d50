// The fixtures' set-up with their collision model and the flag-switched
// object's choice of its bound model entry.
#include <gtest/gtest.h>

#include "object_kit_fixture.h"

namespace {

class FixturesTest : public object_kit_test::ObjectKitTest {
protected:
    static constexpr uint32_t kRecord = 0x80604000, kHeader = 0x80604100, kEntries = 0x80604200;
};

TEST_F(FixturesTest, FixtureTakesItsCollisionModelFromItsKindAndIdles) {
    constexpr uint16_t kKindId = 7;
    put16(kProcess + 0x36, kKindId);
    put32(kProcess + 0x2C, 0x1);
    put32(sym::model_table + 4 * (kKindId - 1), kRecord);
    put32(kRecord, kHeader);
    put32(kRecord + 4, kEntries);
    put16(kHeader, 0x0123);
    put32(kEntries, 0x11111111);
    put32(kEntries + 4, 0x00000450);
    auto& create = fake(sym::object_create);
    auto& list = fake(sym::process_list_objects);
    auto& place = fake(sym::object_place_from_spawn_record);
    auto& entry = fake(sym::object_set_model_entry_of_kind);
    auto& pointer = fake(sym::resource_pointer).returns(0x80700450);
    auto& go = fake(sym::process_goto);
    args({kProcess, 0});
    run_at(sym::field::field_fixture_start);

    ASSERT_EQ(create.count(), 1u);
    EXPECT_EQ(create.call().a[1], sym::spawn_slot_object_descriptor);
    EXPECT_EQ(list.count(), 1u);
    EXPECT_EQ(place.call().a[1], 0u);
    EXPECT_EQ(entry.call().a[1], 0u);
    EXPECT_EQ(entry.call().a[2], 0u);
    EXPECT_EQ(pointer.call().a[0], 0x0123u);
    EXPECT_EQ(pointer.call().a[1], 0x450u);
    EXPECT_EQ(get32(kProcess + 0x74), 0x80700450u);
    EXPECT_EQ(get32(kProcess + 0x2C), 0x801u);
    EXPECT_EQ(go.call().a[1], sym::field::field_empty_handler);
}

TEST_F(FixturesTest, FlagModelStartsWithTableEntryAndGoesToItsUpdate) {
    fake(sym::object_create);
    fake(sym::process_list_objects);
    auto& place = fake(sym::object_place_from_spawn_record);
    auto& entry = fake(sym::object_set_model_entry);
    auto& go = fake(sym::process_goto);
    args({kProcess, 0});
    run_at(sym::field::field_flag_model_start);
    EXPECT_EQ(place.count(), 1u);
    ASSERT_EQ(entry.count(), 1u);
    EXPECT_EQ(entry.call().a[1], 0u);
    EXPECT_EQ(entry.call().a[2], 134u);
    EXPECT_EQ(entry.call().a[3], 0u);
    EXPECT_EQ(go.call().a[1], sym::field::field_flag_model_update);
}

TEST_F(FixturesTest, FlagModelEntryFollowsTheStoryFlags) {
    // flags 5, 3, 6 set -> entry bound from table 120
    struct Case {
        bool f5, f3, f6;
        uint32_t entry;
    };
    const Case cases[] = {
        {false, false, false, 1}, {true, true, false, 1}, {true, false, false, 0}, {false, true, false, 0},
        {false, false, true, 0},  {true, true, true, 0},  {true, false, true, 0},  {false, true, true, 0},
    };
    for (const Case& c : cases) {
        fake(sym::event_flag_test).does([c](uint8_t*, MipsContext* ctx) {
            const uint32_t flag = static_cast<uint32_t>(ctx->r4);
            ctx->r2 = (flag == 5 && c.f5) || (flag == 3 && c.f3) || (flag == 6 && c.f6) ? 1 : 0;
        });
        auto& bind = fake(sym::model_bind_word40);
        args({kProcess, 0});
        run_at(sym::field::field_flag_model_update);
        ASSERT_EQ(bind.count(), 1u);
        EXPECT_EQ(bind.call().a[0], kProcess);
        EXPECT_EQ(bind.call().a[1], 120u);
        EXPECT_EQ(bind.call().a[2], c.entry) << c.f5 << c.f3 << c.f6;
    }
}

}  // namespace
