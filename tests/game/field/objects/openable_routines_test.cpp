// The openable objects' variant model routines, their option, ground and
// falling routines and the lift kind.
#include <gtest/gtest.h>

#include <vector>

#include "object_kit_fixture.h"

namespace {

using game::bits_f32;
using game::f32_bits;

constexpr uint32_t kObjects = 0x80604000, kEntry = 0x80605000;
constexpr uint32_t kPart0 = 0x80606000, kPart1 = 0x80606100, kSlot0 = 0x80606800, kSlot1 = 0x80606900;

class OpenableRoutinesTest : public object_kit_test::ObjectKitTest {
protected:
    void SetUp() override {
        ObjectKitTest::SetUp();
        create_ = &fake(sym::object_create).returns(kPart0);
        list_ = &fake(sym::process_list_objects);
        model_entry_ = &fake(sym::object_set_model_entry);
        put32(kObjects, kPart0);
        put32(kObjects + 4, kPart1);
        put32(kPart0 + 0x30, kSlot0);
        put32(kPart1 + 0x30, kSlot1);
        putf(kProcess + 0x90, 10.0f);
        putf(kProcess + 0x94, 0.1f);
        putf(kProcess + 0x98, -30.5f);
        put16(kProcess + 0x9C, 0x1234);
        put32(kProcess + 0xA4, kEntry);
    }
    testkit::Fake *create_, *list_, *model_entry_;
};

TEST_F(OpenableRoutinesTest, VariantModelsPlaceTheFirstListedObjectWithTheirEntryAndScale) {
    struct Case {
        uint32_t routine, table, entry, scale_index;
    };
    const Case cases[] = {
        {sym::field::field_openable_variant_model_01, 527, 0, 0},
        {sym::field::field_openable_variant_model_14, 530, 2, 13},
        {sym::field::field_openable_variant_model_20, 532, 0, 19},
        {sym::field::field_openable_variant_model_21, 533, 0, 20},
        {sym::field::field_openable_variant_model_29, 533, 4, 28},
        {sym::field::field_openable_variant_model_38, 539, 0, 37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        putf(sym::field::field_openable_variant_scales + 4 * c.scale_index, 1.25f + c.scale_index);
        const size_t before = model_entry_->count();
        call(c.routine, {kProcess, kObjects});
        EXPECT_EQ(create_->calls().back().a[0], kProcess);
        EXPECT_EQ(create_->calls().back().a[1], sym::spawn_slot_object_descriptor);
        EXPECT_EQ(list_->calls().back().a[0], kProcess);
        ASSERT_EQ(model_entry_->count(), before + 1);
        const auto& m = model_entry_->calls().back();
        EXPECT_EQ(std::vector<uint32_t>({m.a[0], m.a[1], m.a[2], m.a[3]}),
                  std::vector<uint32_t>({kProcess, 0, c.table, c.entry}));
        EXPECT_EQ(get32(kSlot0 + 0x30), sym::material_table_kind20);
        for (uint32_t at : {0x18u, 0x1Cu, 0x20u}) EXPECT_EQ(getf(kSlot0 + at), 1.25f + c.scale_index);
        EXPECT_EQ(getf(kSlot0 + 0x04), 10.0f);
        EXPECT_EQ(getf(kSlot0 + 0x08), 2.0f + 0.1f);  // the f32 sum
        EXPECT_EQ(getf(kSlot0 + 0x0C), -30.5f);
        EXPECT_EQ(get16(kSlot0 + 0x12), 0x1234);
        EXPECT_EQ(get32(kSlot1 + 0x30), 0u);  // only list entry 0 is configured
    }
}

TEST_F(OpenableRoutinesTest, VariantModelMakesNothingWhenInertOrWithoutAnObject) {
    put16(kProcess + 0xA8, 0x0001);
    const auto before = snapshot();
    call(sym::field::field_openable_variant_model_05, {kProcess, kObjects});
    EXPECT_EQ(create_->count(), 0u);
    expect_only_changed(before, {{static_cast<uint32_t>(ctx()->r29) - 0x100, 0x200}});

    put16(kProcess + 0xA8, 0x0002);
    create_->returns(0);
    call(sym::field::field_openable_variant_model_05, {kProcess, kObjects});
    EXPECT_EQ(create_->count(), 1u);
    EXPECT_EQ(list_->count(), 0u);
    EXPECT_EQ(model_entry_->count(), 0u);
    EXPECT_EQ(get32(kSlot0 + 0x30), 0u);
}

}  // namespace
