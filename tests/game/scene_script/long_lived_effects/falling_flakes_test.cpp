// Falling flakes: the spawn's work area, the fall through the field record
// (read every frame), the drift and its random draws, the fade below the
// floor and the return to the top of the field.
#include "effect_life_fixture.h"

namespace effect_life_test {
namespace {

class FallingFlake : public EffectLifeTest {
protected:
    void SetUp() override {
        EffectLifeTest::SetUp();
        // Origin (10, 20), a x b = 50 x 2, cell 4, scale 0.5, step 1.5.
        field({10.0f, 50.0f, 20.0f, 4.0f, 2.0f, 0.5f, 1.5f});
        putf(ss::scene_fx_flake_floor, -5.0f);
        putf(ss::scene_fx_flake_drift_x, 2.0f);
        putf(ss::scene_fx_flake_drift_z, -4.0f);
    }
    void field(std::initializer_list<float> values) {
        uint32_t at = ss::fx_scatter_record;
        for (float v : values) {
            putf(at, v);
            at += 4;
        }
    }
    // A flake at cells (x, z) and the height, through its set-up state.
    uint32_t flake(float x, float height, float z) {
        EXPECT_EQ(spawn(ss::scene_fx_flake_spawn, {0, 0, bits(z)}, x, height), 1u);
        const uint32_t p = child(children - 1);
        put32(p + kHandler, ss::fx_scatter_setup);
        frame(p);
        EXPECT_EQ(handler(p), ss::fx_scatter_update);
        return p;
    }
    float y(uint32_t p) const { return getf(slot_of(p) + 0x08); }
    uint8_t alpha(uint32_t p) const { return get8(slot_of(p) + 0x4B); }
};

TEST_F(FallingFlake, SpawnFillsTheWorkArea) {
    for (uint32_t i = 0; i < 9; i++) put32(child(0) + 0xA4 + 4 * i, 0xFFFFFFFF);
    EXPECT_EQ(spawn(ss::scene_fx_flake_spawn, {0, 0, bits(-0.25f)}, 1.5f, 30.0f), 1u);
    ASSERT_EQ(child_->count(), 1u);
    EXPECT_EQ(child_->call().a[0], kOwner);
    EXPECT_EQ(child_->call().a[1], ss::scene_fx_flake_descriptor);
    const uint32_t p = child(0);
    EXPECT_EQ(getf(p + 0x90), 1.5f);
    EXPECT_EQ(getf(p + 0x94), 30.0f);
    EXPECT_EQ(getf(p + 0x98), -0.25f);
    for (uint32_t off : {0xA4u, 0xA8u, 0xAAu}) EXPECT_EQ(get16(p + off), 0u) << off;
    EXPECT_EQ(getf(p + 0xAC), 0.0f);
    EXPECT_EQ(getf(p + 0xB0), 0.0f);

    pool_empty = true;
    const auto before = snapshot();
    EXPECT_EQ(spawn(ss::scene_fx_flake_spawn, {0, 0, 0}, 1.0f, 1.0f), 0u);
    expect_only_changed(before, {});
}

// Without a drift (random draws of 0.5 and below) a flake keeps its cells,
// faces the camera and falls by the step each frame; a change of the field
// record moves, rescales and re-speeds it in its next frame.
TEST_F(FallingFlake, FallsThroughTheFieldRecord) {
    const uint32_t p = flake(0.5f, 30.0f, -1.0f);
    randoms = {0.5f, 0.0f, 0.25f};
    for (int n = 1; n <= 3; n++) {
        frame(p);
        EXPECT_EQ(getf(slot_of(p) + 0x04), 12.0f);
        EXPECT_EQ(getf(slot_of(p) + 0x0C), 16.0f);
        EXPECT_EQ(y(p), 30.0f - 1.5f * static_cast<float>(n));
        expect_facing(slot_of(p));
    }
    field({-10.0f, 50.0f, 0.0f, 2.0f, 2.0f, 3.0f, 0.25f});
    randoms = {0.0f};
    frame(p);
    EXPECT_EQ(getf(slot_of(p) + 0x04), -9.0f);
    EXPECT_EQ(getf(slot_of(p) + 0x0C), -2.0f);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(getf(slot_of(p) + 0x18 + 4 * i), 3.0f);
    EXPECT_EQ(y(p), 25.25f);
    EXPECT_EQ(handler(p), ss::fx_scatter_update);
    EXPECT_TRUE(randoms.empty());
}

// A draw above 0.5 starts a drift: its length from the next draw (x 100,
// truncated), its steps from the two after (less 0.5, times the ranges). A
// drift of length n moves the flake's cells n + 1 frames; no new drift
// starts while one runs.
TEST_F(FallingFlake, DriftsForLengthPlusOneFrames) {
    struct Case {
        float length_draw;
        uint16_t length;
    };
    for (const Case& c : {Case{0.0f, 0}, Case{0.029f, 2}, Case{1.0f, 100}}) {
        SCOPED_TRACE(c.length);
        TearDown();
        SetUp();
        const uint32_t p = flake(0.0f, 1000.0f, 0.0f);
        randoms = {0.75f, c.length_draw, 1.0f, 0.25f};
        frame(p);
        EXPECT_EQ(get16(p + 0xAA), c.length);
        EXPECT_EQ(getf(p + 0xAC), 1.0f);  // (1.0 - 0.5) x 2
        EXPECT_EQ(getf(p + 0xB0), 1.0f);  // (0.25 - 0.5) x -4
        for (uint32_t n = 1; n <= c.length; n++) {
            randoms = {0.9f};  // would start a drift, but one runs
            frame(p);
        }
        EXPECT_EQ(get16(p + 0xA4), 0u);
        EXPECT_EQ(get16(p + 0xA8), c.length + 1u);
        const float cells = static_cast<float>(c.length + 1);
        EXPECT_EQ(getf(p + 0x90), cells);
        EXPECT_EQ(getf(p + 0x98), cells);
        randoms = {0.0f};
        frame(p);
        EXPECT_EQ(getf(p + 0x90), cells);
        EXPECT_EQ(getf(slot_of(p) + 0x04), 10.0f + 4.0f * cells);
        EXPECT_TRUE(randoms.empty());
    }
}

// Below the floor the flake fades: alpha 128, 120, ..., 8, 0 in 16 updates,
// and in the 17th it is back at the top (a x b) at alpha 128 and falls again.
// It draws no random number and does not fall while it fades.
TEST_F(FallingFlake, FadesBelowTheFloorAndStartsAgainAtTheTop) {
    const uint32_t p = flake(0.0f, -5.25f, 0.0f);
    frame(p);
    EXPECT_EQ(handler(p), ss::scene_fx_flake_fade);
    EXPECT_EQ(y(p), -5.25f);
    for (uint32_t n = 1; n <= 16; n++) {
        frame(p);
        EXPECT_EQ(alpha(p), 128u - 8u * n);
        EXPECT_EQ(handler(p), ss::scene_fx_flake_fade);
    }
    frame(p);
    EXPECT_EQ(alpha(p), 128u);
    EXPECT_EQ(y(p), 100.0f);
    EXPECT_EQ(handler(p), ss::fx_scatter_update);
    randoms = {0.0f};
    frame(p);
    EXPECT_EQ(y(p), 98.5f);
    EXPECT_FALSE(gone(p));
}

// With a fall step of 0 a flake above the floor never fades; at the floor
// height itself it keeps falling (only below it does it fade).
TEST_F(FallingFlake, NoStepNoFade) {
    field({10.0f, 50.0f, 20.0f, 4.0f, 2.0f, 0.5f, 0.0f});
    const uint32_t p = flake(0.0f, -5.0f, 0.0f);
    for (int n = 0; n < 20; n++) {
        randoms = {0.0f};
        frame(p);
    }
    EXPECT_EQ(handler(p), ss::fx_scatter_update);
    EXPECT_EQ(y(p), -5.0f);
}

}  // namespace
}  // namespace effect_life_test
