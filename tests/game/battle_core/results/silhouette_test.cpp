// The silhouette effect's darkening of the target's parts and a fragment's
// random start.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "results_fixture.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace {

using results_test::ResultsTest;

constexpr uint32_t kTarget = 0x80600800;
constexpr uint32_t kTargetAnim = 0x80600A00;
constexpr uint32_t kPartArray = 0x80600B00;
constexpr uint32_t kModels = 0x80630000;  // model records, 0x100 apart
constexpr uint32_t kTagBit = 0x40000000;

class SilhouetteTest : public ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        sound_ = &fake(sym::sound_play);
        put32(sym::battle_core::silhouette_target, kTarget);
        put32(kTarget + 0x5C, kTargetAnim);
        put32(kTargetAnim + 0x04, kPartArray);
    }
    static uint32_t model(uint32_t i) { return kModels + 0x100 * i; }
    // The target's parts: the part words, a model record per listed object
    // with flag word 0x1 and colour (10, 20, 30, 40).
    void target_parts(const std::vector<int32_t>& words) {
        put16(kTargetAnim + 0x0C, static_cast<uint16_t>(words.size()));
        std::vector<uint32_t>& objects = lists_[kTarget];
        objects.clear();
        for (uint32_t i = 0; i < words.size(); i++) {
            put32(kPartArray + 4 * i, static_cast<uint32_t>(words[i]));
            put32(object(i) + 0x2C, model(i));
            put32(model(i) + 0x24, 0x1);
            for (uint32_t c = 0; c < 4; c++) put8(model(i) + 72 + c, static_cast<uint8_t>(10 * (c + 1)));
            objects.push_back(object(i));
        }
        put32(kTarget + 0x24, object(0));
    }
    bool darkened(uint32_t i) const {
        return get32(model(i) + 0x24) == 0x101 &&
               get32(model(i) + 0x30) == (sym::battle_core::silhouette_display_list | kTagBit) &&
               get8(model(i) + 72) == 0 && get8(model(i) + 73) == 0 && get8(model(i) + 74) == 0 &&
               get8(model(i) + 75) == 255;
    }
    bool untouched(uint32_t i) const {
        return get32(model(i) + 0x24) == 0x1 && get32(model(i) + 0x30) == 0 && get8(model(i) + 72) == 10 &&
               get8(model(i) + 75) == 40;
    }
    testkit::Fake* sound_ = nullptr;
};

TEST_F(SilhouetteTest, DarkensEveryPartButTheFirstAndThoseWithANegativeWord) {
    target_parts({0, 5, -1, 0});
    put16(kProcess + 0x90, 0x1234);
    handle(sym::battle_core::silhouette_effect_start);

    EXPECT_TRUE(untouched(0));
    EXPECT_TRUE(darkened(1));
    EXPECT_TRUE(untouched(2));
    EXPECT_TRUE(darkened(3));
    EXPECT_EQ(get32(sym::battle_core::silhouette_target_object), object(0));
    EXPECT_EQ(get16(kProcess + 0x90), 0u);
    EXPECT_EQ(get8(kProcess + 0x94), 4u);
    ASSERT_EQ(list_->count(), 1u);
    EXPECT_EQ(list_->call().a[0], kTarget);
    ASSERT_EQ(sound_->count(), 1u);
    EXPECT_EQ(sound_->call().a[0], 312u);
    EXPECT_EQ(goto_->call().a[0], kProcess);
    EXPECT_EQ(next_handler(), sym::battle_core::fragment_spawner);
}

TEST_F(SilhouetteTest, ASinglePartTargetKeepsItsColourButTheSoundStillPlays) {
    target_parts({0});
    handle(sym::battle_core::silhouette_effect_start);

    EXPECT_TRUE(untouched(0));
    EXPECT_EQ(get8(kProcess + 0x94), 1u);
    EXPECT_EQ(sound_->count(), 1u);
    EXPECT_EQ(next_handler(), sym::battle_core::fragment_spawner);
}

TEST_F(SilhouetteTest, AFragmentDrawsScaleSpinLifePickAndGreyInThatOrder) {
    // Random numbers by bound: scale 8, spin 0, life 10, pick 7, grey 5.
    const std::vector<uint32_t> drawn = {8, 0, 10, 7, 5};
    size_t next = 0;
    auto& random = fake(sym::random_below).does([&](uint8_t*, MipsContext* ctx) { ctx->r2 = drawn.at(next++); });
    auto& rgb = fake(sym::object_set_rgb);
    auto& rgb2 = fake(sym::object_set_rgb2);
    putd(sym::battle_core::fragment_drift_factor, 0.5);
    putd(sym::battle_core::fragment_scale_step, 0.0625);
    putd(sym::battle_core::fragment_life_factor, 0.25);
    // Own first object at (10, _, -2), the target's at (4, _, 6).
    put32(kProcess + 0x24, object(5));
    put32(object(5) + 0x2C, model(5));
    putf(model(5) + 0x04, 10.0f);
    putf(model(5) + 0x0C, -2.0f);
    put32(sym::battle_core::silhouette_target_object, object(6));
    put32(object(6) + 0x2C, model(6));
    putf(model(6) + 0x04, 4.0f);
    putf(model(6) + 0x0C, 6.0f);

    handle(sym::battle_core::fragment_start);

    ASSERT_EQ(random.count(), 5u);
    const uint32_t bounds[] = {80, 768, 60, 8, 60};
    for (size_t i = 0; i < 5; i++) EXPECT_EQ(random.call(i).a[0], bounds[i]) << i;
    EXPECT_EQ(get8(kProcess + 0x3E), 1u);
    EXPECT_EQ(getf(kProcess + 0x98), 1.5f);
    EXPECT_EQ(getf(kProcess + 0x44), 1.5f);
    EXPECT_EQ(get32(model(5) + 0x30), sym::battle_core::fragment_display_list | kTagBit);
    EXPECT_EQ(getf(kProcess + 0x40), 3.0f);
    EXPECT_EQ(getf(kProcess + 0x48), -4.0f);
    EXPECT_EQ(get16(kProcess + 0x90), 256u);
    EXPECT_EQ(get16(kProcess + 0x3C), 40u);
    EXPECT_EQ(getf(kProcess + 0x94), 10.0f);
    EXPECT_EQ(get8(kProcess + 0x92), 7u);
    ASSERT_EQ(rgb.count(), 1u);
    EXPECT_EQ(rgb.call().a[0], object(5));
    EXPECT_EQ(rgb.call().a[1] | rgb.call().a[2] | rgb.call().a[3], 0u);
    ASSERT_EQ(rgb2.count(), 1u);
    EXPECT_EQ(rgb2.call().a[0], object(5));
    EXPECT_EQ(rgb2.call().a[1], 145u);
    EXPECT_EQ(rgb2.call().a[2], 145u);
    EXPECT_EQ(rgb2.call().a[3], 145u);
    EXPECT_EQ(next_handler(), sym::battle_core::fragment_update);
}

}  // namespace
