// The set-up states of the sinking object, the looping effect and the
// three-variant effect: the display object, its drawing and texture, and the
// slot record filled from the spawn's work area.
#include <gtest/gtest.h>

#include "effect_fixture.h"

namespace {

using namespace effect_test;
namespace ss = sym::scene_script;

class SinkSetupTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        putf(kProcess + 0x90, 1.5f);
        putf(kProcess + 0x94, 30.0f);
        putf(kProcess + 0x98, -7.25f);
        putf(kProcess + 0x9C, 45.0f);
        putf(kProcess + 0xA0, 90.0f);
        putf(kProcess + 0xA4, 0.0f);
        putf(ss::fx_sink_scale, 0.75f);
    }
};

TEST_F(SinkSetupTest, ShowsModel729Entry8TurnedAndScaledEvenly) {
    put32(kObject + 0x30, kSlot);
    const auto before = snapshot();
    turn(ss::fx_sink_setup);
    ASSERT_EQ(create_->count(), 1u);
    EXPECT_EQ(create_->call().a[1], sym::script_library::fx_sink_object_descriptor);
    ASSERT_EQ(entry_->count(), 1u);
    EXPECT_EQ(entry_->call().a[0], kProcess);
    EXPECT_EQ(entry_->call().a[1], 0u);
    EXPECT_EQ(entry_->call().a[2], 729u);
    EXPECT_EQ(entry_->call().a[3], 8u);
    EXPECT_EQ(resolve_->count(), 0u);
    EXPECT_EQ(getf(kSlot + 0x04), 1.5f);
    EXPECT_EQ(getf(kSlot + 0x08), 30.0f);
    EXPECT_EQ(getf(kSlot + 0x0C), -7.25f);
    EXPECT_EQ(get16(kSlot + 0x10), 1024u);
    EXPECT_EQ(get16(kSlot + 0x12), 2048u);
    EXPECT_EQ(get16(kSlot + 0x14), 0u);
    for (uint32_t at : {0x18u, 0x1Cu, 0x20u}) EXPECT_EQ(getf(kSlot + at), 0.75f);
    // No colour, draw flag, material word or texture: what the object type
    // wrote stays.
    EXPECT_EQ(get32(kSlot + 0x24), kTypeFlags);
    EXPECT_EQ(get32(kSlot + 0x40), kTypeTexture);
    expect_only_changed(before, {{kSlot + 0x04, kSlot + 0x16},
                                 {kSlot + 0x18, kSlot + 0x24},
                                 {kSlot + 0x24, kSlot + 0x2C},  // the object type's own values
                                 {kSlot + 0x40, kSlot + 0x44},
                                 {kList, kList + 4}});
    expect_goto(ss::fx_sink_update);
}

TEST_F(SinkSetupTest, DegreesBecomeAngleWordsTruncatedTowardZero) {
    const struct {
        float degrees;
        uint16_t angle;
    } cases[] = {{45.0f, 1024}, {90.0f, 2048},   {0.0f, 0},     {-45.0f, 0xFC00},
                 {1.0f, 22},    {-1.0f, 0xFFEA}, {359.0f, 8169}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        putf(kProcess + 0x9C, c.degrees);
        putf(kProcess + 0xA0, c.degrees);
        putf(kProcess + 0xA4, c.degrees);
        turn(ss::fx_sink_setup);
        for (uint32_t at : {0x10u, 0x12u, 0x14u}) EXPECT_EQ(get16(kSlot + at), c.angle) << c.degrees;
    }
}

TEST_F(SinkSetupTest, NoDisplayObjectFreeEndsTheEffect) { expect_end_when_pool_empty(ss::fx_sink_setup); }

// The looping and three-variant effects share their work-area layout.
class SpriteSetupTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        putf(kProcess + 0x90, -2.0f);
        putf(kProcess + 0x94, 8.5f);
        putf(kProcess + 0x98, 64.0f);
        put16(kProcess + 0x9C, 180);  // about z
        put16(kProcess + 0x9E, 90);   // about x
        put16(kProcess + 0xAC, 45);   // yaw
        put_bytes(kProcess + 0xA0, {10, 20, 30, 16, 40, 50, 60, 24});
    }

    void expect_sprite_slot() {
        ASSERT_EQ(entry_->count(), 1u);
        EXPECT_EQ(entry_->call().a[0], kProcess);
        EXPECT_EQ(entry_->call().a[1], 0u);
        EXPECT_EQ(entry_->call().a[2], 167u);
        EXPECT_EQ(entry_->call().a[3], 0u);
        ASSERT_EQ(create_->count(), 1u);
        EXPECT_EQ(create_->call().a[1], sym::script_library::fx_sprite_object_descriptor);
        EXPECT_EQ(getf(kSlot + 0x04), -2.0f);
        EXPECT_EQ(getf(kSlot + 0x08), 8.5f);
        EXPECT_EQ(getf(kSlot + 0x0C), 64.0f);
        EXPECT_EQ(get16(kSlot + 0x10), 2048u);
        EXPECT_EQ(get16(kSlot + 0x12), 1024u);
        EXPECT_EQ(get16(kSlot + 0x14), 4096u);
        EXPECT_EQ(get32(kSlot + 0x48), 0x0A141EFFu);
        EXPECT_EQ(get32(kSlot + 0x4C), 0x28323CFFu);
        EXPECT_EQ(get32(kSlot + 0x24), kTypeFlags | 0x300u);
        // Scales in sixteenths, with no further factor.
        EXPECT_EQ(getf(kSlot + 0x18), 1.0f);
        EXPECT_EQ(getf(kSlot + 0x1C), 1.5f);
        EXPECT_EQ(getf(kSlot + 0x20), 1.0f);
    }
};

TEST_F(SpriteSetupTest, LoopingEffectTakesTexture733Entry20AndItsMaterialList) {
    put32(kProcess + 0xA8, 0x80345670);
    turn(ss::fx_loop_setup);
    expect_sprite_slot();
    ASSERT_EQ(resolve_->count(), 1u);
    expect_texture(733, 20);
    EXPECT_EQ(get32(kSlot + 0x30), 0xC0345670u);
    expect_goto(ss::fx_loop_update);
}

TEST_F(SpriteSetupTest, ThreeVariantTextureByVariantByte) {
    const struct {
        uint8_t variant;
        bool textured;
        uint32_t table, entry;
    } cases[] = {{0, true, 1084, 0}, {1, true, 1084, 3}, {2, true, 1085, 0}, {3, false, 0, 0}, {255, false, 0, 0}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        put8(kProcess + 0xA8, c.variant);
        put8(kProcess + 0xA9, 0);
        turn(ss::fx_variant_setup);
        SCOPED_TRACE(static_cast<int>(c.variant));
        expect_sprite_slot();
        if (c.textured) {
            ASSERT_EQ(resolve_->count(), 1u);
            expect_texture(c.table, c.entry);
        } else {
            // Keeps the texture word the object's creation gave it.
            EXPECT_EQ(resolve_->count(), 0u);
            EXPECT_EQ(get32(kSlot + 0x40), kTypeTexture);
        }
        EXPECT_EQ(get32(kSlot + 0x30), ss::fx_variant_material_list | 0x40000000u);
        expect_goto(ss::fx_variant_update);
    }
}

TEST_F(SpriteSetupTest, NoDisplayObjectFreeEndsTheEffect) {
    for (uint32_t setup : {ss::fx_loop_setup, ss::fx_variant_setup}) {
        TearDown();
        SetUp();
        SCOPED_TRACE(setup);
        expect_end_when_pool_empty(setup);
    }
}

}  // namespace
