// The set-up states of the fixed-orientation sprites: what each member puts
// into its slot record and work area, the degrees-to-angle conversion, the
// texture variants of the model-table-1084 sprite, the homing sprite's
// distance, and the end with an empty display-object pool.
#include "sprite_setup_fixture.h"

namespace sprite_setup_test {
namespace {

class FixedOrientationSetup : public SpriteSetupTest {
protected:
    // Work area: +0x90.. = 1.5, -2.25, 3.0, 90.0, 45.5, -90.0, 0.5, 4.0.
    void fill_work() { work_floats(0x90, {1.5f, -2.25f, 3.0f, 90.0f, 45.5f, -90.0f, 0.5f, 4.0f}); }
};

constexpr std::array<uint16_t, 3> kTurned = {0x0800, 1035, 0xF800};
constexpr Rgba kWhite{255, 255, 255, 255}, kYellow{255, 255, 120, 255}, kRed{244, 0, 0, 255};
constexpr uint32_t kFamilyMaterial = ss::fx_variant_material_list | 0x40000000;

struct Member {
    const char* name;
    uint32_t handler, descriptor;
    uint32_t list;      // the sprite's display list; 0: model table 167, entry 0
    uint32_t texture;   // model table of the texture, entry 0
    uint32_t material;  // expected material word
    std::array<float, 3> position;
    std::array<uint16_t, 3> rotation;
    std::array<float, 3> scale;
    Rgba first, second;
    uint32_t next;
};

// Model table 882's factors are 0.5 (plain) and 0.25 (homing).
const Member kMembers[] = {
    {"733_hop",
     ss::fx_sprite_733_hop_setup,
     ss::fx_sprite_733_hop_object_descriptor,
     ss::fx_sprite_display_list,
     733,
     0,
     {1.5f, -2.25f, 3.0f},
     kTurned,
     {0.5f, 4.0f, 1.0f},
     kYellow,
     kRed,
     ss::fx_sprite_733_hop_update},
    {"1084",
     ss::fx_sprite_1084_setup,
     ss::fx_sprite_1084_object_descriptor,
     0,
     1084,
     kFamilyMaterial,
     {1.5f, -2.25f, 3.0f},
     kTurned,
     {0.5f, 4.0f, 1.0f},
     kWhite,
     kWhite,
     ss::func_801C9E80_11D44A0},
    {"733",
     ss::fx_sprite_733_setup,
     ss::fx_sprite_733_object_descriptor,
     0,
     733,
     kFamilyMaterial,
     {1.5f, -2.25f, 3.0f},
     kTurned,
     {0.5f, 4.0f, 1.0f},
     kYellow,
     kRed,
     ss::fx_sprite_733_update},
    {"882",
     ss::fx_sprite_882_setup,
     ss::fx_sprite_882_object_descriptor,
     ss::fx_sprite_display_list_b,
     882,
     0,
     {1.5f, -2.25f, 3.0f},
     {kTypeRot[0], kTypeRot[1], kTypeRot[2]},
     {45.0f, 22.75f, -45.0f},
     {255, 255, 255, 127},
     kWhite,
     ss::fx_sprite_882_update},
    {"882_homing",
     ss::fx_sprite_882_homing_setup,
     ss::fx_sprite_882_homing_object_descriptor,
     ss::fx_sprite_display_list_c,
     882,
     0,
     {1.5f, -2.25f, 3.0f},
     {kTypeRot[0], kTypeRot[1], kTypeRot[2]},
     {22.5f, 11.375f, -22.5f},
     {255, 255, 255, 127},
     kWhite,
     ss::fx_sprite_882_homing_update},
    {"1138",
     ss::fx_sprite_1138_setup,
     ss::fx_sprite_1138_object_descriptor,
     ss::fx_sprite_display_list,
     1138,
     0,
     {1.5f, -2.25f, 3.0f},
     kTurned,
     {0.5f, 4.0f, 1.0f},
     {255, 255, 255, 127},
     {255, 255, 255, 127},
     ss::fx_sprite_1138_update},
    // Its position one field higher, its scale from +0xA0 and +0xA4.
    {"733_flat",
     ss::fx_sprite_733_flat_setup,
     ss::fx_sprite_733_flat_object_descriptor,
     ss::fx_sprite_display_list,
     733,
     0,
     {-2.25f, 3.0f, 90.0f},
     {0, 0, 0},
     {45.5f, -90.0f, 1.0f},
     kYellow,
     kRed,
     ss::fx_sprite_733_flat_update},
};

TEST_F(FixedOrientationSetup, EveryMemberFillsItsSlotRecordAndGoesToItsFrameState) {
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.name);
        TearDown();
        SetUp();
        fill_work();
        putf(ss::fx_sprite_882_scale, 0.5f);
        putf(ss::fx_sprite_882_homing_scale, 0.25f);
        putf(ss::fx_sprite_733_hop_speed, 3.5f);
        putf(ss::fx_homing_divisor, 1.0f);
        turn(m.handler);

        ASSERT_EQ(created, 1u);
        EXPECT_EQ(create_->call().a[1], m.descriptor);
        const uint32_t s = slot_at(0);
        if (m.list != 0) {
            EXPECT_EQ(get32(s + 0x28), m.list);
            EXPECT_EQ(get16(s + 0x00), 0u);
            EXPECT_EQ(get16(s + 0x2C), 0u);
            EXPECT_EQ(model_->count(), 0u);
        } else {
            ASSERT_EQ(model_->count(), 1u);
            EXPECT_EQ(model_->call().a[1], 0u);
            EXPECT_EQ(get32(s + 0x28), model_list(167, 0));
        }
        ASSERT_EQ(texture_->count(), 1u);
        EXPECT_EQ(texture_->call().a[1], s + 0x40);
        EXPECT_EQ(get32(s + 0x40), texture_of(m.texture, 0));
        EXPECT_EQ(get32(s + 0x30), m.material);
        EXPECT_EQ(floats(s + 0x04), m.position);
        EXPECT_EQ(rotation(), m.rotation);
        EXPECT_EQ(floats(s + 0x18), m.scale);
        EXPECT_EQ(get32(s + 0x24), kTypeFlags | 0x300);
        EXPECT_EQ(first_colour(), m.first);
        EXPECT_EQ(second_colour(), m.second);
        expect_goto(m.next);
        EXPECT_EQ(calls().back(), sym::process_goto);
    }
}

// The hopping sprite's position x and y become its upward speed and its
// acceleration, after the position went into the slot record.
TEST_F(FixedOrientationSetup, HopGetsItsFirstSpeedAndGravity) {
    fill_work();
    putf(ss::fx_sprite_733_hop_speed, 3.5f);
    turn(ss::fx_sprite_733_hop_setup);
    EXPECT_EQ(getf(kProcess + 0x90), 3.5f);
    EXPECT_EQ(getf(kProcess + 0x94), -0.5f);
    EXPECT_EQ(getf(kProcess + 0x98), 3.0f);
    EXPECT_EQ(floats(slot_at(0) + 0x04), (std::array<float, 3>{1.5f, -2.25f, 3.0f}));
}

// Degrees × 2048 / 90, truncated toward zero; the low 16 bits are stored.
TEST_F(FixedOrientationSetup, DegreesBecomeTruncatedAngleWords) {
    const std::pair<float, uint16_t> cases[] = {{90.0f, 0x0800}, {45.5f, 1035},    {-90.0f, 0xF800},
                                                {-0.04f, 0},     {-45.5f, 0xFBF5}, {360.0f, 0x2000}};
    for (const auto& [degrees, angle] : cases) {
        TearDown();
        SetUp();
        work_floats(0x9C, {degrees, degrees, degrees});
        turn(ss::fx_sprite_1138_setup);
        EXPECT_EQ(rotation(), (std::array<uint16_t, 3>{angle, angle, angle})) << degrees << " degrees";
    }
}

// Variant 0 takes texture entry 0, variant 1 entry 3; any other variant keeps
// the object type's texture and still completes the set-up.
TEST_F(FixedOrientationSetup, Sprite1084TextureFollowsItsVariant) {
    const std::pair<uint8_t, int> cases[] = {{0, 0}, {1, 3}, {2, -1}, {255, -1}};
    for (const auto& [variant, entry] : cases) {
        TearDown();
        SetUp();
        fill_work();
        put8(kProcess + 0xB2, variant);
        turn(ss::fx_sprite_1084_setup);
        if (entry < 0) {
            EXPECT_EQ(texture_->count(), 0u);
            EXPECT_EQ(get32(slot_at(0) + 0x40), kTypeTexture);
        } else {
            ASSERT_EQ(texture_->count(), 1u);
            EXPECT_EQ(get32(slot_at(0) + 0x40), texture_of(1084, static_cast<uint32_t>(entry)));
        }
        EXPECT_EQ(get32(slot_at(0) + 0x30), kFamilyMaterial);
        EXPECT_EQ(rotation(), kTurned);
        EXPECT_EQ(first_colour(), kWhite);
        expect_goto(ss::func_801C9E80_11D44A0);
    }
}

// Its opacity factor gives the alpha, then becomes the distance to the target
// over the divisor.
TEST_F(FixedOrientationSetup, HomingSpriteStoresItsDistanceOverTheDivisor) {
    struct Case {
        std::array<float, 3> target;
        float divisor, stored;
    };
    const Case cases[] = {
        {{4.5f, 1.75f, 15.0f}, 2.0f, 6.5f},    // 3, 4, 12 away: 13 units
        {{4.5f, 1.75f, 15.0f}, -2.0f, -6.5f},  // the divisor's sign is kept
        {{1.5f, -2.25f, 3.0f}, 2.0f, 0.0f},    // at the target
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        fill_work();
        for (uint32_t i = 0; i < 3; i++) putf(ss::fx_homing_target + 4 * i, c.target[i]);
        putf(ss::fx_homing_divisor, c.divisor);
        turn(ss::fx_sprite_882_homing_setup);
        EXPECT_EQ(getf(kProcess + 0xA8), c.stored);
        EXPECT_EQ(get8(slot_at(0) + 0x4B), 127u);  // from the opacity 0.5 it held before
        ASSERT_EQ(sqrt_->count(), 1u);
        const float dx = 1.5f - c.target[0], dy = -2.25f - c.target[1], dz = 3.0f - c.target[2];
        EXPECT_EQ(sqrt_->call().f12, dx * dx + dy * dy + dz * dz);
        expect_goto(ss::fx_sprite_882_homing_update);
    }
}

// A divisor of 0 (a radial burst of spread 0) would divide by zero: the
// sprite ends at once, before it makes its object, and writes nothing.
TEST_F(FixedOrientationSetup, HomingSpriteWithoutADivisorEndsAtOnce) {
    for (const std::array<float, 3> target : {std::array<float, 3>{4.5f, 1.75f, 15.0f}, {1.5f, -2.25f, 3.0f}}) {
        TearDown();
        SetUp();
        fill_work();
        for (uint32_t i = 0; i < 3; i++) putf(ss::fx_homing_target + 4 * i, target[i]);
        putf(ss::fx_homing_divisor, 0.0f);
        const auto before = snapshot();
        turn(ss::fx_sprite_882_homing_setup);
        expect_only_changed(before, {});
        EXPECT_EQ(calls(), std::vector<uint32_t>{sym::process_destroy});
        EXPECT_EQ(destroy_->call().a[0], kProcess);
    }
}

// The model-table-882 sprites' alpha: the opacity factor times 255, 0xFF for a negative one.
TEST_F(FixedOrientationSetup, OpacityBecomesTheAlphaOrFFWhenNegative) {
    const std::pair<float, uint8_t> cases[] = {{1.0f, 255}, {0.5f, 127}, {0.0f, 0}, {-0.5f, 255}, {-0.001f, 255}};
    for (const uint32_t handler : {ss::fx_sprite_882_setup, ss::fx_sprite_882_homing_setup}) {
        for (const auto& [opacity, alpha] : cases) {
            TearDown();
            SetUp();
            putf(ss::fx_homing_divisor, 1.0f);
            putf(kProcess + 0xA8, opacity);
            turn(handler);
            EXPECT_EQ(get8(slot_at(0) + 0x4B), alpha) << "opacity " << opacity;
        }
    }
}

// With no display object free nothing is written and the sprite ends its process.
TEST_F(FixedOrientationSetup, EmptyObjectPoolEndsTheSprite) {
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.name);
        TearDown();
        SetUp();
        fill_work();
        putf(ss::fx_homing_divisor, 1.0f);
        free_objects = 0;
        const auto before = snapshot();
        turn(m.handler);
        expect_only_changed(before, {});
        EXPECT_EQ(goto_->count(), 0u);
        ASSERT_EQ(destroy_->count(), 1u);
        EXPECT_EQ(destroy_->call().a[0], kProcess);
        EXPECT_EQ(calls(), (std::vector<uint32_t>{sym::object_create, sym::process_destroy}));
    }
}

}  // namespace
}  // namespace sprite_setup_test
