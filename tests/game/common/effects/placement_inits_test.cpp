// The placement inits: where each pattern puts the sprites, the order of the
// random draws, the camera heading's direction and what a failed build skips.
#include <gtest/gtest.h>

#include <cmath>

#include "effect_handler_fixture.h"

namespace {

using effect_handler_test::EffectHandlerTest;

class PlacementInitsTest : public EffectHandlerTest {
protected:
    void SetUp() override {
        EffectHandlerTest::SetUp();
        animated_ = &fake(sym::common::effect_build_objects_animated).does([this](uint8_t*, MipsContext* c) {
            EXPECT_EQ(get8(static_cast<uint32_t>(c->r5)), 0);
            c->r2 = fail_ ? 2 : 0;
            if (!fail_) make_objects();
        });
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
    }

    void heading(uint16_t h) { put16(sym::game_state + 0x232, h); }

    void expect_pos(uint32_t i, float x, float y, float z) {
        EXPECT_EQ(getf(slot(i) + 0x04), x) << i;
        EXPECT_EQ(getf(slot(i) + 0x08), y) << i;
        EXPECT_EQ(getf(slot(i) + 0x0C), z) << i;
    }

    std::vector<uint32_t> cos_angles() const {
        std::vector<uint32_t> out;
        for (const auto& c : cos_->calls()) out.push_back(c.a[0]);
        return out;
    }

    testkit::Fake* animated_ = nullptr;
};

TEST_F(PlacementInitsTest, AFailedBuildPlacesNothing) {
    const uint32_t inits[] = {sym::common::effect_scatter_xz_init, sym::common::effect_camera_line_init,
                              sym::common::effect_vertical_ring_init, sym::common::effect_camera_ring_init,
                              sym::common::effect_spray_init};
    fail_ = true;
    for (uint32_t init : inits) {
        SCOPED_TRACE(init);
        effect_with(3, 10, 1.0f, 2.0f, 3.0f);
        const size_t before = goto_->count();
        call(init, {kEffect, kList});
        EXPECT_TRUE(draws_.empty());
        for (uint32_t i = 0; i < 3; i++) expect_pos(i, 1.0f, 2.0f, 3.0f);
        // Only the camera ring sends the effect to its end itself.
        if (init == sym::common::effect_camera_ring_init) {
            EXPECT_EQ(switched_to(before), sym::common::effect_end);
        } else {
            EXPECT_EQ(goto_->count(), before);
        }
    }
}

TEST_F(PlacementInitsTest, ScatterMovesEachSpriteOnTheGroundPlane) {
    effect_with(2, 10, 1.0f, 2.0f, 3.0f);
    script({0, 199, 100, 150});
    call(sym::common::effect_scatter_xz_init, {kEffect, kList});
    EXPECT_EQ(draws_, (std::vector<uint32_t>{200, 200, 200, 200}));
    expect_pos(0, -9.0f, 2.0f, static_cast<float>(3.0 + 9.9));
    expect_pos(1, 1.0f, 2.0f, 8.0f);
    EXPECT_EQ(switched_to(), sym::common::effect_fade_main);
}

TEST_F(PlacementInitsTest, CameraLineFollowsTheHeadingWithJitterAndRandomSize) {
    struct Case {
        uint16_t heading;
        uint32_t h;  // the angle handed to the angle services
        float x, z;  // where the sprite lands
    };
    // Along 0.5, jitter 0.25 on x, 0.5 on z, 0.75 on y.
    const Case cases[] = {{0x800, 0, 1.75f, 3.5f}, {0, 0x800, 1.25f, 4.0f}, {0xF800, 0x1000, 0.75f, 3.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        effect_with(1, 10, 1.0f, 2.0f, 3.0f);
        putf(slot(0) + 0x18, 1.5f);
        putf(slot(0) + 0x1C, 7.0f);
        putf(slot(0) + 0x20, 3.0f);
        heading(c.heading);
        draws_.clear();
        script({10, 5, 10, 15, 0});
        const size_t before = goto_->count(), cos_before = cos_->count();
        call(sym::common::effect_camera_line_init, {kEffect, kList});
        EXPECT_EQ(draws_, (std::vector<uint32_t>{20, 20, 20, 20, 8}));
        EXPECT_EQ(cos_->call(cos_before).a[0], c.h);
        expect_pos(0, c.x, 2.75f, c.z);
        for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(getf(slot(0) + 0x18 + 4 * k), 6.0f) << k;  // twice z
        EXPECT_EQ(switched_to(before), sym::common::effect_fade_main);
    }
    // A draw of 7 gives nine times the built size.
    effect_with(1, 10);
    script({0, 0, 0, 0, 7});
    call(sym::common::effect_camera_line_init, {kEffect, kList});
    EXPECT_EQ(getf(slot(0) + 0x18), 9.0f);
}

TEST_F(PlacementInitsTest, VerticalRingSpreadsTheSpritesOverAStandingCircle) {
    // Facing 0x800: the ring's horizontal axis is z.
    effect_with(4, 10, 1.0f, 2.0f, 3.0f);
    putf(kEffect + 0x88, 2.0f);
    put16(kEffect + 0x98, 0x800);
    script({0x800});
    call(sym::common::effect_vertical_ring_init, {kEffect, kList});
    EXPECT_EQ(draws_, (std::vector<uint32_t>{0x2000}));
    expect_pos(0, 1.0f, 4.0f, 3.0f);
    expect_pos(1, 1.0f, 2.0f, 1.0f);
    expect_pos(2, 1.0f, 0.0f, 3.0f);
    expect_pos(3, 1.0f, 2.0f, 5.0f);
    EXPECT_EQ(switched_to(), sym::common::effect_fade_main);

    // Three sprites a third of a turn apart from the start; radius 0 keeps
    // them all on the effect's position.
    effect_with(3, 10, 1.0f, 2.0f, 3.0f);
    putf(kEffect + 0x88, 0.0f);
    put16(kEffect + 0x98, 0x1000);
    script({0x1FFF});
    const size_t cos_before = cos_->count();
    call(sym::common::effect_vertical_ring_init, {kEffect, kList});
    const std::vector<uint32_t> all = cos_angles();
    const std::vector<uint32_t> angles(all.begin() + static_cast<long>(cos_before), all.end());
    EXPECT_EQ(angles, (std::vector<uint32_t>{0x1000, 0x1FFF, 0x1FFF + 2730, 0x1FFF + 5461}));
    for (uint32_t i = 0; i < 3; i++) expect_pos(i, 1.0f, 2.0f, 3.0f);
}

TEST_F(PlacementInitsTest, CameraRingStandsAcrossTheHeadingAheadOfItsPriority) {
    put8(kEffect + 0x97, 2);  // built as animated whatever the kind
    effect_with(4, 10, 1.0f, 2.0f, 3.0f);
    for (uint32_t i = 0; i < 4; i++) put32(object(i) + 0x24, 0x80000C00);
    heading(0x800);  // looking along +z: the ring's axis is x
    script({0});
    call(sym::common::effect_camera_ring_init, {kEffect, kList});
    EXPECT_EQ(create_->count(), 0u);
    ASSERT_EQ(animated_->count(), 1u);
    EXPECT_EQ(animated_->call().a[0], kEffect);
    EXPECT_EQ(draws_, (std::vector<uint32_t>{0x2000}));
    expect_pos(0, 2.0f, 2.0f, 3.0f);
    expect_pos(1, 1.0f, 3.0f, 3.0f);
    expect_pos(2, 0.0f, 2.0f, 3.0f);
    expect_pos(3, 1.0f, 1.0f, 3.0f);
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(get32(object(i) + 0x24), 0x80000BFFu) << i;
    EXPECT_EQ(switched_to(), sym::common::effect_fade_main);

    // Heading 0x400 turns the axis onto the line of sight.
    heading(0x400);
    const size_t cos_before = cos_->count();
    call(sym::common::effect_camera_ring_init, {kEffect, kList});
    EXPECT_EQ(cos_->call(cos_before).a[0], 0x400u);
}

TEST_F(PlacementInitsTest, SprayThrowsAlongTheOwnersDirectionWithItsOwnConstants) {
    putf(sym::common::effect_spray_fallback_length, 2.0f);
    putd(sym::common::effect_spray_base_speed, 1.0);
    putd(sym::common::effect_spray_spread, 50.0);
    effect_with(1, 10, 1.0f, 2.0f, 3.0f);
    putf(kOwner + 0x7C, 3.0f);
    putf(kOwner + 0x80, 0.0f);
    putf(kOwner + 0xA0, 4.0f);
    script({0, 100, 100, 100});  // speed 1.0, no spread
    call(sym::common::effect_spray_init, {kEffect, kList});
    EXPECT_EQ(draws_, (std::vector<uint32_t>{100, 200, 200, 200}));
    expect_pos(0, 1.6f, 2.0f, 3.8f);
    EXPECT_EQ(switched_to(), sym::common::effect_spray_main);

    // A still owner: the fallback length leaves only the spread.
    effect_with(1, 10, 1.0f, 2.0f, 3.0f);
    putf(kOwner + 0x7C, 0.0f);
    putf(kOwner + 0xA0, 0.0f);
    script({100, 0, 150, 100});  // speed 2.0, spread -2, +1, 0
    call(sym::common::effect_spray_init, {kEffect, kList});
    expect_pos(0, -3.0f, 4.0f, 3.0f);
}

}  // namespace
