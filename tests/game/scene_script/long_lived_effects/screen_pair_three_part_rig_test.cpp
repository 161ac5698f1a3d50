// The screen pair and the three-part rig: the alive and visible words, the
// rig's transforms copied into its three objects (degrees as 13-bit angles),
// and the transform interpolation.
#include <array>

#include "effect_life_fixture.h"

namespace effect_life_test {
namespace {

constexpr uint32_t kProcess = 0x80670000, kObject = 0x80671000, kSlot = 0x80672000;
constexpr uint32_t object_at(uint32_t k) { return kObject + 0x40 * k; }
constexpr uint32_t slot_at(uint32_t k) { return kSlot + 0x80 * k; }

class ScreenPairRig : public EffectLifeTest {
protected:
    void SetUp() override {
        EffectLifeTest::SetUp();
        for (uint32_t k = 0; k < 3; k++) {
            put32(object_at(k) + 0x30, slot_at(k));
            put8(object_at(k) + 0x22, 1);
        }
        // The rig's process lists its three objects.
        fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            EXPECT_EQ(static_cast<uint32_t>(c->r4), kProcess);
            for (uint32_t k = 0; k < 3; k++) put32(kList + 4 * k, object_at(k));
            c->r2 = 3;
        });
    }
    // One update of a state whose process lists its objects at kList.
    void update(uint32_t state) {
        put32(kList, object_at(0));
        call(state, {kProcess, kList});
    }
    void transform(uint32_t k, std::array<float, 9> values) {
        for (uint32_t i = 0; i < 9; i++) putf(ss::fx_three_part_transforms + 36 * k + 4 * i, values[i]);
    }
    std::array<float, 9> record(uint32_t at) const {
        std::array<float, 9> out{};
        for (uint32_t i = 0; i < 9; i++) out[i] = getf(at + 4 * i);
        return out;
    }
};

// Screen A ends in the first update after the alive word is cleared; screen
// B shows or hides its object by the visible word every update, also in the
// update that ends it.
TEST_F(ScreenPairRig, ScreensFollowTheAliveAndVisibleWords) {
    put32(ss::scene_fx_screen_pair_alive, 1);
    put32(ss::scene_fx_screen_pair_visible, 0x100);
    update(ss::scene_prop_wait);
    update(ss::scene_overlay_image_update);
    EXPECT_EQ(get8(object_at(0) + 0x22), 1u);
    put32(ss::scene_fx_screen_pair_visible, 0);
    update(ss::scene_overlay_image_update);
    EXPECT_EQ(get8(object_at(0) + 0x22), 0u);
    EXPECT_TRUE(destroyed.empty());

    put32(ss::scene_fx_screen_pair_alive, 0);
    put32(ss::scene_fx_screen_pair_visible, 1);
    update(ss::scene_prop_wait);
    update(ss::scene_overlay_image_update);
    EXPECT_EQ(get8(object_at(0) + 0x22), 1u);
    EXPECT_EQ(destroyed, (std::vector<uint32_t>{kProcess, kProcess}));
}

// Each object takes position, rotation (degrees x 2048 / 90, truncated, as
// an s16: 90 gives 2048, -45 gives -1024, past a turn it wraps) and scale
// from its transform.
TEST_F(ScreenPairRig, RigPlacesItsObjectsFromTheTransforms) {
    put32(ss::scene_rig_alive, 1);
    put32(ss::scene_rig_visible, 1);
    transform(0, {1.0f, 2.0f, 3.0f, 90.0f, -45.0f, 0.0f, 4.0f, 5.0f, 6.0f});
    transform(1, {0.5f, 0.5f, 0.5f, 450.0f, 45.5f, -0.04f, -1.0f, 0.0f, 1.0f});
    transform(2, {2.0f, 3.0f, 4.0f, 720.0f, -720.0f, 1000.0f, 7.0f, 8.0f, 9.0f});
    update(ss::fx_three_part_update);
    struct Expected {
        std::array<float, 3> position;
        std::array<uint16_t, 3> rotation;
        std::array<float, 3> scale;
    };
    const Expected expected[3] = {
        {{4.0f, 5.0f, 6.0f}, {2048, 0xFC00, 0}, {1.0f, 2.0f, 3.0f}},
        {{-1.0f, 0.0f, 1.0f}, {10240, 1035, 0}, {0.5f, 0.5f, 0.5f}},
        {{7.0f, 8.0f, 9.0f}, {16384, 0xC000, 22755}, {2.0f, 3.0f, 4.0f}},
    };
    for (uint32_t k = 0; k < 3; k++) {
        SCOPED_TRACE(k);
        const uint32_t s = slot_at(k);
        EXPECT_EQ((std::array<float, 3>{getf(s + 0x04), getf(s + 0x08), getf(s + 0x0C)}), expected[k].position);
        EXPECT_EQ((std::array<uint16_t, 3>{get16(s + 0x10), get16(s + 0x12), get16(s + 0x14)}), expected[k].rotation);
        EXPECT_EQ((std::array<float, 3>{getf(s + 0x18), getf(s + 0x1C), getf(s + 0x20)}), expected[k].scale);
        EXPECT_EQ(get8(object_at(k) + 0x22), 1u);
    }
    EXPECT_TRUE(destroyed.empty());
}

// Clearing the visible word hides all three objects in the next update
// without ending the rig; clearing the alive word ends it.
TEST_F(ScreenPairRig, RigHidesByItsVisibleWordAndEndsByItsAliveWord) {
    put32(ss::scene_rig_alive, 1);
    put32(ss::scene_rig_visible, 0);
    update(ss::fx_three_part_update);
    for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(get8(object_at(k) + 0x22), 0u) << k;
    EXPECT_TRUE(destroyed.empty());
    put32(ss::scene_rig_visible, 2);
    update(ss::fx_three_part_update);
    for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(get8(object_at(k) + 0x22), 1u) << k;
    put32(ss::scene_rig_alive, 0);
    update(ss::fx_three_part_update);
    EXPECT_EQ(destroyed, (std::vector<uint32_t>{kProcess}));
}

// t = 0 copies the first record, t = 1 the second, t = 0.5 the midpoint of
// every field, the degrees included (350 to 10 passes through 180).
TEST_F(ScreenPairRig, TransformInterpolationMovesEveryFloat) {
    constexpr uint32_t kFrom = 0x80680000, kTo = 0x80680100, kOut = ss::fx_three_part_transforms + 36;
    const std::array<float, 9> from = {1.0f, 2.0f, -4.0f, 350.0f, 0.0f, 90.0f, 10.0f, -20.0f, 0.0f};
    const std::array<float, 9> to = {3.0f, 2.0f, 4.0f, 10.0f, 360.0f, -90.0f, 30.0f, 20.0f, 1.0f};
    for (uint32_t i = 0; i < 9; i++) {
        putf(kFrom + 4 * i, from[i]);
        putf(kTo + 4 * i, to[i]);
    }
    const std::pair<float, std::array<float, 9>> cases[] = {
        {0.0f, from},
        {1.0f, to},
        {0.5f, {2.0f, 2.0f, 0.0f, 180.0f, 180.0f, 0.0f, 20.0f, 0.0f, 0.5f}},
        {0.25f, {1.5f, 2.0f, -2.0f, 265.0f, 90.0f, 45.0f, 15.0f, -10.0f, 0.25f}},
    };
    for (const auto& [t, expected] : cases) {
        SCOPED_TRACE(t);
        const auto before = snapshot();
        call(ss::scene_rig_transform_lerp, {kOut, kFrom, kTo, bits(t)});
        EXPECT_EQ(record(kOut), expected);
        expect_only_changed(before, {{kOut, kOut + 36}});
    }
}

}  // namespace
}  // namespace effect_life_test
