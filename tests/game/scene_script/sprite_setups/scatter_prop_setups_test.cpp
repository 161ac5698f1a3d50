// The set-up states of the scattered objects, the scene prop, the overlay
// image and the three-part group.
#include "sprite_setup_fixture.h"

namespace sprite_setup_test {
namespace {

namespace lib = sym::script_library;

class ScatterPropSetup : public SpriteSetupTest {};

// Centre x 10, z 20, spread 4: the offsets 0.5 and -0.5 place the object at
// x 12 and z 18; its height is its own.
TEST_F(ScatterPropSetup, ScatteredObjectSitsAroundTheCentre) {
    const uint32_t rec = ss::fx_scatter_record;
    putf(rec + 0x00, 10.0f);
    putf(rec + 0x04, 99.0f);
    putf(rec + 0x08, 20.0f);
    putf(rec + 0x0C, 4.0f);
    putf(rec + 0x14, 0.625f);
    work_floats(0x90, {0.5f, 7.25f, -0.5f});
    turn(ss::fx_scatter_setup);

    ASSERT_EQ(created, 1u);
    EXPECT_EQ(create_->call().a[1], lib::fx_sprite_object_descriptor);
    const uint32_t s = slot_at(0);
    ASSERT_EQ(model_->count(), 1u);
    EXPECT_EQ(get32(s + 0x28), model_list(167, 0));
    ASSERT_EQ(texture_->count(), 1u);
    EXPECT_EQ(texture_->call().a[1], s + 0x40);
    EXPECT_EQ(get32(s + 0x40), texture_of(168, 0));
    EXPECT_EQ(floats(s + 0x04), (std::array<float, 3>{12.0f, 7.25f, 18.0f}));
    EXPECT_EQ(rotation(), (std::array<uint16_t, 3>{kTypeRot[0], 0, kTypeRot[2]}));
    EXPECT_EQ(first_colour(), (Rgba{255, 255, 255, 128}));
    EXPECT_EQ(second_colour(), (Rgba{kTypeColour[0], kTypeColour[1], kTypeColour[2], kTypeColour[3]}));
    EXPECT_EQ(get32(s + 0x24), 0x100u);
    EXPECT_EQ(floats(s + 0x18), (std::array<float, 3>{0.625f, 0.625f, 0.625f}));
    EXPECT_EQ(get32(s + 0x30), ss::fx_scatter_material_list | 0x40000000);
    expect_goto(ss::fx_scatter_update);
}

// Without a display object the scattered object ends its own process.
TEST_F(ScatterPropSetup, ScatteredObjectWithoutDisplayObjectEndsItsProcess) {
    free_objects = 0;
    const auto before = snapshot();
    turn(ss::fx_scatter_setup);
    expect_only_changed(before, {});
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(calls(), (std::vector<uint32_t>{sym::object_create, sym::process_destroy}));
}

// The prop stays in its set-up state, trying each frame, until an object exists.
TEST_F(ScatterPropSetup, PropRetriesUntilItsObjectExists) {
    free_objects = 0;
    turn(ss::scene_prop_setup);
    turn(ss::scene_prop_setup);
    EXPECT_EQ(create_->count(), 2u);
    EXPECT_EQ(goto_->count(), 0u);
    free_objects = 1;
    turn(ss::scene_prop_setup);
    EXPECT_EQ(create_->count(), 3u);
    EXPECT_EQ(create_->call(2).a[1], ss::scene_prop_object_descriptor);
    EXPECT_EQ(created, 1u);
    expect_goto(ss::scene_prop_wait);
    EXPECT_EQ(destroy_->count(), 0u);
}

TEST_F(ScatterPropSetup, OverlayImageMaterialFollowsMemoryAndResolution) {
    struct Case {
        uint32_t expanded, hires, material;
        size_t hires_asked;
    };
    const Case cases[] = {
        {0, 1, ss::scene_overlay_image_material_list, 0},
        {1, 0, ss::scene_overlay_image_material_list_lores, 1},
        {1, 1, ss::scene_overlay_image_material_list_hires, 1},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        expanded_->returns(c.expanded);
        hires_->returns(c.hires);
        turn(ss::scene_overlay_image_setup);
        EXPECT_EQ(create_->call().a[1], ss::scene_overlay_image_object_descriptor);
        EXPECT_EQ(get32(slot_at(0) + 0x30), c.material | 0x40000000);
        EXPECT_EQ(hires_->count(), c.hires_asked);
        expect_goto(ss::scene_overlay_image_update);
    }
}

TEST_F(ScatterPropSetup, OverlayImageRetriesWhenNoObjectIsFree) {
    expect_retry_when_pool_empty(ss::scene_overlay_image_setup, ss::scene_overlay_image_update);
    EXPECT_EQ(expanded_->count(), 1u);  // asked only on the turn that had an object
}

class ThreePartSetup : public SpriteSetupTest {
protected:
    // An area overlay wrote the transform records before the group started.
    void scribble_transforms() {
        for (uint32_t i = 0; i < 27; i++) putf(ss::fx_three_part_transforms + 4 * i, 5.0f + static_cast<float>(i));
    }
    void expect_group_ready() {
        ASSERT_EQ(created, 3u);
        EXPECT_EQ(list_->count(), 1u);
        const uint32_t entries[3] = {0, 0, 1};
        ASSERT_EQ(model_->count(), 3u);
        for (uint32_t i = 0; i < 3; i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(model_->call(i).a[1], i);
            const uint32_t s = slot_at(i);
            EXPECT_EQ(get32(s + 0x28), model_list(1095, entries[i]));
            EXPECT_EQ(floats(s + 0x04), (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
            EXPECT_EQ(rotation(i), (std::array<uint16_t, 3>{0, 0, 0}));
            EXPECT_EQ(first_colour(i), i == 2 ? (Rgba{72, 8, 0, 127}) : (Rgba{48, 0, 0, 127}));
            EXPECT_EQ(second_colour(i), (Rgba{255, 80, 8, 127}));
            EXPECT_EQ(get32(s + 0x24), kTypeFlags | 0x300);
            EXPECT_EQ(floats(s + 0x18), (std::array<float, 3>{1.0f, 1.0f, 1.0f}));
            EXPECT_EQ(get32(s + 0x30), ss::fx_three_part_material_list | 0x40000000);
            const uint32_t rec = ss::fx_three_part_transforms + 36 * i;
            EXPECT_EQ(floats(rec + 0x00), (std::array<float, 3>{1.0f, 1.0f, 1.0f}));
            EXPECT_EQ(floats(rec + 0x0C), (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
            EXPECT_EQ(floats(rec + 0x18), (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
        }
        expect_goto(ss::fx_three_part_update);
    }
};

TEST_F(ThreePartSetup, ThreeDarkRedPartsWithIdentityTransforms) {
    scribble_transforms();
    turn(ss::fx_three_part_setup);
    ASSERT_EQ(create_->count(), 3u);
    EXPECT_EQ(create_->call(0).a[1], ss::fx_three_part_object_descriptor);
    EXPECT_EQ(create_->call(1).a[1], ss::fx_three_part_object_descriptor);
    EXPECT_EQ(create_->call(2).a[1], ss::fx_three_part_object_descriptor_2);
    expect_group_ready();
}

// The pool runs dry after the first part: the group ends at once (its
// process goes with the part it had), nothing is written through the object
// list and the transform records stay as they were.
TEST_F(ThreePartSetup, EmptyPoolMidGroupEndsTheGroup) {
    for (unsigned free : {0u, 1u, 2u}) {
        SCOPED_TRACE(free);
        TearDown();
        SetUp();
        scribble_transforms();
        free_objects = free;
        const auto before = snapshot();
        turn(ss::fx_three_part_setup);
        // Only the fixture's object pool and the process's chain word changed.
        expect_only_changed(
            before,
            {{kObjects, kObjects + 0x40 * free}, {kSlots, kSlots + 0x80 * free}, {kProcess + 0x24, kProcess + 0x28}});
        EXPECT_EQ(create_->count(), free + 1);
        EXPECT_EQ(list_->count(), 0u);
        EXPECT_EQ(model_->count(), 0u);
        EXPECT_EQ(goto_->count(), 0u);
        ASSERT_EQ(destroy_->count(), 1u);
        EXPECT_EQ(destroy_->call().a[0], kProcess);
    }
}

}  // namespace
}  // namespace sprite_setup_test
