// Set-up of display-object records: an entry of the process's own model-table
// id, the captured slot transform, and the tinted fixed display list.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

class RecordSetupTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kProcess = 0x80300000;
    static constexpr uint32_t kObject = 0x80300200, kSlot = 0x80300400;
    static constexpr uint32_t kTableRecord = 0x80301000, kEntries = 0x80301100;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kProcess + 0x24, kObject);
        put32(kObject + 0x30, kSlot);
        put32(sym::process_object_list + 8, kObject);
    }
};

TEST_F(RecordSetupTest, EntryOfTheProcessKindGoesToTheListedObject) {
    auto& bind = fake(sym::object_set_model_entry);
    put16(kProcess + 0x36, 42);
    call(sym::object_set_model_entry_of_kind, {kProcess, 2, 5});
    ASSERT_EQ(bind.count(), 1u);
    EXPECT_EQ(bind.call().a[0], kProcess);
    EXPECT_EQ(bind.call().a[1], 2u);
    EXPECT_EQ(bind.call().a[2], 42u);
    EXPECT_EQ(bind.call().a[3], 5u);
}

TEST_F(RecordSetupTest, CaptureSlotTransform) {
    auto& pointer = fake(sym::resource_pointer).returns(0x80456780);
    put32(sym::model_table + 4 * 2, kTableRecord);  // id 3
    put32(kTableRecord, kTableRecord + 8);
    put32(kTableRecord + 4, kEntries);
    put16(kTableRecord + 8, 77);
    put16(kTableRecord + 10, 78);
    put32(kEntries + 4, 0x03001230);
    put32(kProcess + 0x2C, 0x1);
    auto place = [&](float x, int16_t rx) {
        putf(kSlot + 4, x);
        putf(kSlot + 8, 2.0f);
        putf(kSlot + 12, 3.0f);
        put16(kSlot + 0x10, static_cast<uint16_t>(rx));
        put16(kSlot + 0x12, 0x0456);
        put16(kSlot + 0x14, 0x1FFF);
    };
    place(1.0f, -5);
    call(sym::process_capture_slot_transform, {kProcess, 3, 1});
    EXPECT_EQ(get32(kProcess + 0x2C), 0x801u);
    EXPECT_EQ(pointer.call().a[0], 77u);
    EXPECT_EQ(pointer.call().a[1], 0x03001230u);
    EXPECT_EQ(get32(kProcess + 0x74), 0x80456780u);
    EXPECT_EQ(getf(kProcess + 0x78), 1.0f);
    EXPECT_EQ(getf(kProcess + 0x7C), 2.0f);
    EXPECT_EQ(getf(kProcess + 0x80), 3.0f);
    EXPECT_EQ(get16(kProcess + 0x84), 0xFFFB);
    EXPECT_EQ(get16(kProcess + 0x86), 0x0456);
    EXPECT_EQ(get16(kProcess + 0x88), 0x1FFF);
    EXPECT_EQ(getf(kSlot + 4), 1.0f) << "the slot record is left as it was";

    place(-9.0f, 7);
    call(sym::process_capture_slot_transform, {kProcess, 3, 1});
    EXPECT_EQ(getf(kProcess + 0x78), -9.0f);
    EXPECT_EQ(get16(kProcess + 0x84), 7);
}

TEST_F(RecordSetupTest, TintedDisplayListKeepsOtherDrawBits) {
    put32(kSlot + 0x24, 0x00010013);
    put32(kSlot + 0x30, 0);
    put_bytes(sym::game_state + 0xF32, {0x10, 0x20, 0x30, 0x40});
    put32(kSlot + 0x48, 0x01020304);
    call(sym::object_set_slot_dl_tint, {2});
    EXPECT_EQ(get32(kSlot + 0x24), 0x00010413u);
    EXPECT_NE(get32(kSlot + 0x30), 0u);
    EXPECT_EQ(get32(kSlot + 0x4C), 0x10203040u);
    EXPECT_EQ(get32(kSlot + 0x48), 0x01020304u);
}

}  // namespace
