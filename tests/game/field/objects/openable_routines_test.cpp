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

// The ground and falling routines: a probe that finds the ground at `ground_`
// (attribute `attribute_`) when the segment reaches it, and bounds of +-1000.
class OpenableGroundTest : public OpenableRoutinesTest {
protected:
    void SetUp() override {
        OpenableRoutinesTest::SetUp();
        probe_ = fake_ground_probe();
        bounds_ = fake_field_bounds();
        putd(sym::field::field_openable_fall_gravity, 0.3);
        putd(sym::field::field_openable_fall_probe_depth, 5.0);
    }
    testkit::Fake *probe_, *bounds_;
};

TEST_F(OpenableGroundTest, OptionRoutinesAddTheirBit) {
    for (auto [routine, bit] : {std::pair{sym::field::field_openable_set_inert, 0x0001u},
                                std::pair{sym::field::field_openable_set_falling, 0x0008u}}) {
        put16(kProcess + 0xA8, 0x8002);
        call(routine, {kProcess});
        EXPECT_EQ(get16(kProcess + 0xA8), 0x8002 | bit);
    }
}

TEST_F(OpenableGroundTest, SnapToGroundProbesAThousandBelowAndTakesTheContactHeight) {
    putf(kProcess + 0x94, 50.0f);
    putf(kProcess + 0x44, -2.0f);
    call(sym::field::field_openable_snap_to_ground, {kProcess});  // no ground
    EXPECT_EQ(getf(kProcess + 0x94), 50.0f);
    const auto& p = probe_->call();
    EXPECT_EQ(p.f12, 10.0f);
    EXPECT_EQ(p.f14, 50.0f);
    EXPECT_EQ(std::vector<uint32_t>({p.a[2], p.a[3], p.stack[0], p.stack[1]}),
              std::vector<uint32_t>({f32_bits(-30.5f), f32_bits(10.0f), f32_bits(-950.0f), f32_bits(-30.5f)}));

    has_ground_ = true;
    ground_ = -949.5f;
    call(sym::field::field_openable_snap_to_ground, {kProcess});
    EXPECT_EQ(getf(kProcess + 0x94), -949.5f);
    EXPECT_EQ(getf(kProcess + 0x44), -2.0f);  // the speed is left alone
}

TEST_F(OpenableGroundTest, ModelFollowPutsTheFirstObjectOneAndAHalfAbove) {
    putf(kProcess + 0x94, 0.1f);
    put32(kProcess + 0x24, kPart0);
    call(sym::field::field_openable_model_follow, {kProcess});
    EXPECT_EQ(getf(kSlot0 + 0x04), 10.0f);
    EXPECT_EQ(getf(kSlot0 + 0x08), static_cast<float>(static_cast<double>(0.1f) + 1.5));
    EXPECT_EQ(getf(kSlot0 + 0x0C), -30.5f);

    put32(kProcess + 0x24, 0);
    const auto before = snapshot();
    call(sym::field::field_openable_model_follow, {kProcess});
    expect_only_changed(before, {{static_cast<uint32_t>(ctx()->r29) - 0x100, 0x200}});
}

TEST_F(OpenableGroundTest, FallStepFallsLandsAndStopsAtTheBounds) {
    struct Case {
        const char* what;
        float x, y, v;
        uint16_t options;
        bool ground;
        float ground_y;
        uint8_t attribute;
        float y_after, v_after;
        uint16_t options_after;
    };
    const float v1 = static_cast<float>(static_cast<double>(-1.0f) - 0.3);
    const Case cases[] = {
        {"not falling", 10.0f, 20.0f, -1.0f, 0x0002, true, 19.0f, 0, 20.0f, -1.0f, 0x0002},
        {"falling in the air", 10.0f, 20.0f, -1.0f, 0x0008, false, 0, 0, 19.0f, v1, 0x0008},
        {"lands on ground crossed this frame", 10.0f, 20.0f, -1.0f, 0x0008, true, 19.5f, 0, 19.5f, 0.0f, 0x0008},
        {"lands on ground below", 10.0f, 20.0f, -1.0f, 0x0008, true, 16.0f, 3, 16.0f, 0.0f, 0x0008},
        {"falls through attribute 22", 10.0f, 20.0f, -1.0f, 0x0008, true, 19.5f, 22, 19.0f, v1, 0x0008},
        {"falls out of the bounds", 10.0f, -999.5f, -1.0f, 0x0008, false, 0, 0, -1000.5f, 0.0f, 0x0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        putf(kProcess + 0x90, c.x);
        putf(kProcess + 0x94, c.y);
        putf(kProcess + 0x40, 0.5f);
        putf(kProcess + 0x44, c.v);
        put16(kProcess + 0xA8, c.options);
        has_ground_ = c.ground;
        ground_ = c.ground_y;
        attribute_ = c.attribute;
        call(sym::field::field_openable_fall_step, {kProcess});
        EXPECT_EQ(getf(kProcess + 0x94), c.y_after);
        EXPECT_EQ(getf(kProcess + 0x44), c.v_after);
        EXPECT_EQ(get16(kProcess + 0xA8), c.options_after);
        EXPECT_EQ(getf(kProcess + 0x40), 0.5f);
    }
    // The probe of a falling object: from 2 |v'| above the new height to D below it.
    has_ground_ = false;
    putf(kProcess + 0x94, 20.0f);
    putf(kProcess + 0x44, -1.0f);
    put16(kProcess + 0xA8, 0x0008);
    call(sym::field::field_openable_fall_step, {kProcess});
    const auto& p = probe_->calls().back();
    EXPECT_EQ(p.f14, static_cast<float>(19.0 - 2.0 * static_cast<double>(v1)));
    EXPECT_EQ(p.stack[0], f32_bits(14.0f));

    // Already outside: only the velocity is zeroed, the falling option stays.
    putf(kProcess + 0x90, 1200.0f);
    putf(kProcess + 0x40, 0.5f);
    putf(kProcess + 0x48, 0.25f);
    const size_t probes = probe_->count();
    call(sym::field::field_openable_fall_step, {kProcess});
    EXPECT_EQ(probe_->count(), probes);
    for (uint32_t at : {0x40u, 0x44u, 0x48u}) EXPECT_EQ(getf(kProcess + at), 0.0f);
    EXPECT_EQ(getf(kProcess + 0x94), 19.0f);
    EXPECT_EQ(get16(kProcess + 0xA8), 0x0008);
}

// The lift kind: parts 0 and 1 in the list, the model table's collision
// entries answered as distinct addresses, U = 0.75 and W = 0.5.
class OpenableLiftTest : public OpenableRoutinesTest {
protected:
    static constexpr uint32_t kData = 0x80A10000;
    static uint32_t collision(uint32_t entry) { return 0x80A20000 + 0x100 * 205 + entry; }

    void SetUp() override {
        OpenableRoutinesTest::SetUp();
        list_->returns(2);
        data_ = &fake(sym::func_8000C3B0_CFB0).returns(kData);
        fake(sym::model_table_entry_address).does([](uint8_t*, MipsContext* c) {
            c->r2 =
                static_cast<int32_t>(0x80A20000 + 0x100 * static_cast<uint32_t>(c->r4) + static_cast<uint32_t>(c->r5));
        });
        sound_ = &fake(sym::sound_play);
        putd(sym::field::field_openable_lift_rise_step, 0.75);
        putd(sym::field::field_openable_lift_fall_step, 0.5);
        putf(kProcess + 0x94, 1.0f);
        for (uint32_t b = 0; b < 4; b++) put8(gs(0xF32 + b), static_cast<uint8_t>(0xA0 + b));
    }
    // Runs the per-frame routine until the state leaves `state`; the number of frames.
    int run_until_not(uint32_t state) {
        int frames = 0;
        while (get8(kProcess + 0x9E) == state && frames < 100) {
            call(sym::field::field_openable_lift_update, {kProcess, kObjects});
            frames++;
        }
        return frames;
    }
    void expect_pose() {
        for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(get32(kProcess + 0x78 + 4 * i), get32(kProcess + 0x90 + 4 * i));
        EXPECT_EQ(get16(kProcess + 0x84), 0);
        EXPECT_EQ(get16(kProcess + 0x86), 0x1234);
        EXPECT_EQ(get16(kProcess + 0x88), 0);
    }
    testkit::Fake *data_, *sound_;
};

TEST_F(OpenableLiftTest, InitSetsUpBothPartsClosedOrOpen) {
    for (uint8_t flag_byte : {0x01, 0x0B}) {
        SCOPED_TRACE(static_cast<int>(flag_byte));
        put8(kEntry, flag_byte);
        put8(kProcess + 0x9E, 0);
        put32(kProcess + 0x2C, 0x10);
        put32(kSlot0 + 0x24, 0x8000);
        const size_t creates = create_->count(), entries = model_entry_->count();
        call(sym::field::field_openable_lift_init, {kProcess, kObjects});
        ASSERT_EQ(create_->count(), creates + 2);
        EXPECT_EQ(create_->calls().back().a[1], sym::spawn_slot_object_descriptor);
        ASSERT_EQ(model_entry_->count(), entries + 2);
        for (uint32_t i = 0; i < 2; i++) {
            const auto& m = model_entry_->calls()[entries + i];
            EXPECT_EQ(std::vector<uint32_t>({m.a[0], m.a[1], m.a[2], m.a[3]}),
                      std::vector<uint32_t>({kProcess, i, 205, 3 + i}));
            const uint32_t slot = i == 0 ? kSlot0 : kSlot1;
            EXPECT_EQ(get32(slot + 0x24), 19u | 0x400u);  // the kind word is written, not or-ed
            EXPECT_EQ(get32(slot + 0x30), kData);
            for (uint32_t at : {0x18u, 0x1Cu, 0x20u}) EXPECT_EQ(getf(slot + at), 1.0f);
            EXPECT_EQ(getf(slot + 0x04), 10.0f);
            EXPECT_EQ(getf(slot + 0x0C), -30.5f);
            EXPECT_EQ(get16(slot + 0x12), 0x1234);
            EXPECT_EQ(get_bytes(slot + 0x4C, 4), (std::vector<uint8_t>{0xA0, 0xA1, 0xA2, 0xA3}));
        }
        EXPECT_EQ(data_->calls().back().a[0], kPart1);
        const bool open = (flag_byte & 0x08) != 0;
        EXPECT_EQ(getf(kSlot0 + 0x08), 1.0f);
        EXPECT_EQ(getf(kSlot1 + 0x08), open ? 9.0f : 1.0f);
        EXPECT_EQ(get8(kProcess + 0x9E), open ? 2 : 0);
        EXPECT_EQ(get32(kProcess + 0x74), collision(open ? 6 : 5));
        EXPECT_EQ(get32(kProcess + 0x2C), 0x810u);
    }
    EXPECT_EQ(sound_->count(), 0u);
}

TEST_F(OpenableLiftTest, InitWithOnePartMadeSetsUpOnlyThatPart) {
    list_->returns(1);
    put8(kEntry, 0x09);
    call(sym::field::field_openable_lift_init, {kProcess, kObjects});
    EXPECT_EQ(model_entry_->count(), 1u);
    EXPECT_EQ(get32(kSlot0 + 0x24), 19u | 0x400u);
    EXPECT_EQ(get32(kSlot1 + 0x24), 0u);
    EXPECT_EQ(get32(kSlot1 + 0x08), 0u);
    EXPECT_EQ(get8(kProcess + 0x9E), 2);
    EXPECT_EQ(get32(kProcess + 0x74), collision(6));
}

TEST_F(OpenableLiftTest, BothStartEntriesClearTheTimer) {
    for (uint32_t routine : {sym::field::field_openable_clear_timer, sym::field::func_80202BE8_10CCCA8}) {
        put16(kProcess + 0xA2, 0x7777);
        call(routine, {kProcess});
        EXPECT_EQ(get16(kProcess + 0xA2), 0);
    }
}

TEST_F(OpenableLiftTest, OpensToEightAboveAndClosesBackToTheBase) {
    putf(kSlot1 + 0x08, 1.0f);
    put32(kProcess + 0x74, collision(5));
    for (uint32_t state : {0u, 2u}) {  // resting states do nothing but the pose
        put8(kProcess + 0x9E, static_cast<uint8_t>(state));
        put32(kProcess + 0x78, 0);
        call(sym::field::field_openable_lift_update, {kProcess, kObjects});
        EXPECT_EQ(getf(kSlot1 + 0x08), 1.0f);
        expect_pose();
    }

    // Opening: as field_openable_start_open leaves it.
    put8(kProcess + 0x9E, 1);
    put16(kProcess + 0xA2, 0);
    put8(kEntry, 0x0D);
    EXPECT_EQ(run_until_not(1), 11);
    EXPECT_EQ(getf(kSlot1 + 0x08), 9.25f);  // kept where it reached, above 9.0
    EXPECT_EQ(get8(kProcess + 0x9E), 2);
    EXPECT_EQ(get32(kProcess + 0x74), collision(6));
    EXPECT_EQ(get8(kEntry), 0x09);
    ASSERT_EQ(sound_->count(), 1u);
    EXPECT_EQ(sound_->call().a[0], 276u);
    expect_pose();

    // Closing: as field_openable_start_close leaves it.
    put8(kProcess + 0x9E, 3);
    put16(kProcess + 0xA2, 0);
    put8(kEntry, 0x05);
    EXPECT_EQ(run_until_not(3), 17);
    EXPECT_EQ(getf(kSlot1 + 0x08), 1.0f);
    EXPECT_EQ(get8(kProcess + 0x9E), 0);
    EXPECT_EQ(get32(kProcess + 0x74), collision(5));
    EXPECT_EQ(get8(kEntry), 0x01);
    ASSERT_EQ(sound_->count(), 2u);
    EXPECT_EQ(sound_->calls()[1].a[0], 277u);
    expect_pose();
    EXPECT_EQ(getf(kSlot0 + 0x08), 0.0f);  // the base never moves
}

}  // namespace
