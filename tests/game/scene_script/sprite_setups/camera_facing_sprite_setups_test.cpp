// The set-up states of the camera-facing sprites: what each member puts into
// its slot record, the facing from the camera's eye and look-at point, the
// random and faded colours, and what an empty display-object pool does: every
// member ends its process.
#include <string>

#include "sprite_setup_fixture.h"

namespace sprite_setup_test {
namespace {

class CameraFacingSetup : public SpriteSetupTest {};

struct Member {
    const char* name;
    uint32_t handler, descriptor;
    uint32_t list;      // the sprite's display list; 0: entry 1 of model table 883
    uint32_t texture;   // model table of the texture (entry 0); 0: none
    uint32_t material;  // the expected material word
    std::array<float, 3> position, scale;
    uint32_t flags;
    Rgba first, second;
    uint8_t visible;
    unsigned randoms;  // values of scene_random_unit drawn
    uint32_t next;
};

// Work area: position 1.5, -2.25, 3.0; scale 2, 4, 8; opacity 0.5. The
// random values are 0.5, 0.25, 0.75; model table 883's sprite has the size 0.75.
const Member kMembers[] = {
    {"1139",
     ss::fx_billboard_1139_setup,
     ss::fx_billboard_1139_object_descriptor,
     ss::fx_sprite_display_list,
     1139,
     0,
     {1.5f, -2.25f, 3.0f},
     {1.0f, 2.0f, 4.0f},
     0x300,
     {255, 255, 255, 255},
     {127, 63, 191, 255},
     0,
     3,
     ss::fx_billboard_1139_update},
    {"1140",
     ss::fx_billboard_1140_setup,
     ss::fx_billboard_1140_object_descriptor,
     ss::fx_sprite_display_list,
     1140,
     0,
     {1.5f, -2.25f, 3.0f},
     {2.0f, 4.0f, 8.0f},
     0x300,
     {255, 255, 255, 255},
     {207, 40, 0, 255},
     0,
     2,
     ss::fx_billboard_1140_update},
    {"1141",
     ss::fx_billboard_1141_setup,
     ss::fx_billboard_1141_object_descriptor,
     ss::fx_sprite_display_list_b,
     1141,
     0,
     {1.5f, -2.25f, 3.0f},
     {2.0f, 4.0f, 8.0f},
     0x300,
     {255, 255, 255, 255},
     {240, 240, 0, 255},
     0,
     0,
     ss::fx_billboard_1141_update},
    {"733_cyan",
     ss::fx_billboard_733_cyan_setup,
     ss::fx_billboard_733_cyan_object_descriptor,
     ss::fx_sprite_display_list,
     733,
     0,
     {1.5f, -2.25f, 3.0f},
     {2.0f, 4.0f, 8.0f},
     0x313,
     {255, 255, 255, 127},
     {0, 255, 255, 255},
     1,
     0,
     ss::fx_billboard_733_cyan_update},
    {"733",
     ss::fx_billboard_733_setup,
     ss::fx_billboard_733_object_descriptor,
     ss::fx_sprite_display_list,
     733,
     0,
     {1.5f, -2.25f, 3.0f},
     {2.0f, 4.0f, 8.0f},
     0x313,
     {255, 255, 255, 127},
     {255, 255, 255, 255},
     1,
     0,
     ss::fx_billboard_733_update},
    {"1137",
     ss::fx_billboard_1137_setup,
     ss::fx_billboard_1137_object_descriptor,
     ss::fx_sprite_display_list_b,
     1137,
     0,
     {1.5f, -2.25f, 3.0f},
     {2.0f, 4.0f, 8.0f},
     0x313,
     {255, 255, 255, 127},
     {255, 255, 255, 255},
     1,
     0,
     ss::fx_billboard_1137_update},
    {"883",
     ss::fx_billboard_883_setup,
     ss::fx_billboard_883_object_descriptor,
     0,
     0,
     ss::fx_billboard_883_material_list | 0x40000000,
     {1.5f, 4.0f, -2.25f},
     {0.75f, 0.75f, 0.75f},
     0x313,
     {255, 255, 100, 127},
     {255, 70, 0, 255},
     1,
     0,
     ss::fx_billboard_883_update},
};

TEST_F(CameraFacingSetup, EveryMemberFillsItsSlotRecordAndGoesToItsFrameState) {
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.name);
        TearDown();
        SetUp();
        work_floats(0x90, {1.5f, -2.25f, 3.0f, 2.0f, 4.0f, 8.0f, 0.5f});
        putf(ss::fx_billboard_883_scale, 0.75f);
        randoms = {0.5f, 0.25f, 0.75f};
        atan_results = {0x0300, 0x0100};
        turn(m.handler);

        ASSERT_EQ(created, 1u);
        EXPECT_EQ(create_->call().a[0], kProcess);
        EXPECT_EQ(create_->call().a[1], m.descriptor);
        const uint32_t s = slot_at(0);
        if (m.list != 0) {
            EXPECT_EQ(get32(s + 0x28), m.list);
            EXPECT_EQ(get16(s + 0x00), 0u);
            EXPECT_EQ(get16(s + 0x2C), 0u);
            ASSERT_EQ(texture_->count(), 1u);
            EXPECT_EQ(texture_->call().a[1], s + 0x40);
            EXPECT_EQ(get32(s + 0x40), texture_of(m.texture, 0));
            EXPECT_EQ(model_->count(), 0u);
        } else {
            ASSERT_EQ(model_->count(), 1u);
            EXPECT_EQ(model_->call().a[1], 0u);
            EXPECT_EQ(get32(s + 0x28), model_list(883, 1));
            EXPECT_EQ(get32(s + 0x40), kTypeTexture);
            EXPECT_EQ(texture_->count(), 0u);
        }
        EXPECT_EQ(get32(s + 0x30), m.material);
        EXPECT_EQ(floats(s + 0x04), m.position);
        EXPECT_EQ(rotation(), (std::array<uint16_t, 3>{0x0100, 0x1300, kTypeRot[2]}));
        EXPECT_EQ(floats(s + 0x18), m.scale);
        EXPECT_EQ(get32(s + 0x24), m.flags);
        EXPECT_EQ(first_colour(), m.first);
        EXPECT_EQ(second_colour(), m.second);
        EXPECT_EQ(get8(object(0) + 0x22), m.visible);
        EXPECT_EQ(random_->count(), m.randoms);
        expect_goto(m.next);

        // The random values are drawn after the facing, the state moves on last.
        std::vector<uint32_t> order = {sym::object_create, sym::process_list_objects};
        order.push_back(m.list != 0 ? sym::model_table_resolve_entry : sym::object_set_model_entry);
        order.insert(order.end(), {sym::angle_atan2, sym::math_sqrtf, sym::angle_atan2});
        order.insert(order.end(), m.randoms, ss::scene_random_unit);
        order.push_back(sym::process_goto);
        EXPECT_EQ(calls(), order);
    }
}

// The sprite turns its face to the eye: its yaw is the view's heading plus
// half a turn, its pitch the view's elevation over the horizontal length.
TEST_F(CameraFacingSetup, FacingComesFromTheViewVectorMaskedTo13Bits) {
    struct Case {
        std::array<float, 3> eye, look;
        uint32_t heading, elevation;
        uint16_t yaw, pitch;
    };
    const Case cases[] = {
        {{1.0f, 2.0f, 3.0f}, {4.0f, -2.0f, 7.0f}, 0x0400, 0x1F00, 0x1400, 0x1F00},
        {{1.0f, 2.0f, 3.0f}, {4.0f, -2.0f, 7.0f}, 0x1F00, 0x2345, 0x0F00, 0x0345},
        {{5.0f, 5.0f, 5.0f}, {5.0f, 5.0f, 5.0f}, 0, 0, 0x1000, 0},  // look-at point on the eye
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        camera(c.eye, c.look);
        atan_results = {c.heading, c.elevation};
        turn(ss::fx_billboard_733_setup);
        const float dx = c.look[0] - c.eye[0], dy = c.look[1] - c.eye[1], dz = c.look[2] - c.eye[2];
        ASSERT_EQ(atan_->count(), 2u);
        EXPECT_EQ(atan_->call(0).f12, dx);
        EXPECT_EQ(atan_->call(0).f14, dz);
        ASSERT_EQ(sqrt_->count(), 1u);
        EXPECT_EQ(sqrt_->call().f12, dx * dx + dz * dz);
        EXPECT_EQ(atan_->call(1).f12, dy);
        EXPECT_EQ(atan_->call(1).f14, std::sqrt(dx * dx + dz * dz));
        EXPECT_EQ(get16(slot_at(0) + 0x12), c.yaw);
        EXPECT_EQ(get16(slot_at(0) + 0x10), c.pitch);
    }
}

// A negative opacity gives 0xFF, as every conversion of a negative value into an unsigned byte.
TEST_F(CameraFacingSetup, OpacityBecomesTheTruncatedAlpha) {
    const std::pair<float, uint8_t> cases[] = {{1.0f, 255},  {0.5f, 127},  {0.999f, 254},  {0.0f, 0},
                                               {-0.5f, 255}, {-1.0f, 255}, {-0.001f, 255}, {2.0f, 0xFE}};
    for (const uint32_t handler :
         {ss::fx_billboard_733_cyan_setup, ss::fx_billboard_733_setup, ss::fx_billboard_1137_setup}) {
        for (const auto& [opacity, alpha] : cases) {
            TearDown();
            SetUp();
            putf(kProcess + 0xA8, opacity);
            turn(handler);
            EXPECT_EQ(get8(slot_at(0) + 0x4B), alpha) << "opacity " << opacity;
        }
    }
}

TEST_F(CameraFacingSetup, RandomSecondColoursSpanTheirRanges) {
    struct Case {
        uint32_t handler;
        std::deque<float> draws;
        Rgba second;
    };
    const Case cases[] = {
        {ss::fx_billboard_1140_setup, {1.0f, 1.0f}, {255, 160, 0, 255}},
        {ss::fx_billboard_1140_setup, {0.0f, 0.0f}, {160, 0, 0, 255}},
        {ss::fx_billboard_1139_setup, {1.0f, 0.0f, 1.0f}, {255, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        randoms = c.draws;
        turn(c.handler);
        EXPECT_EQ(second_colour(), c.second);
        EXPECT_TRUE(randoms.empty());
    }
}

// Two sprites set up in one frame take six successive values, three each in R, G, B order.
TEST_F(CameraFacingSetup, TwoSpritesTakeSuccessiveRandomValues) {
    randoms = {0.5f, 0.25f, 0.75f, 1.0f, 0.125f, 0.0f};
    turn(ss::fx_billboard_1139_setup);
    const Rgba first = second_colour(0);
    put32(kProcess + kFirstObject, 0);  // a second process record in the same place
    turn(ss::fx_billboard_1139_setup);
    EXPECT_EQ(first, (Rgba{127, 63, 191, 255}));
    EXPECT_EQ(second_colour(1), (Rgba{255, 31, 0, 255}));
}

TEST_F(CameraFacingSetup, EmptyObjectPoolEndsTheSprite) {
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.name);
        TearDown();
        SetUp();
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
