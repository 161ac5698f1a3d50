// The sprite animators: the alpha courses of each fade (with the 8-bit wrap),
// the follow and tint steps, the streak's slowing rise, the colour cycle and
// the spark orb waiting for their story flags, the orb's grow, shrink and
// shedding, the whirl's shape and spin, and the widening flash.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/companion.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using dirura::f32_bits;
namespace co = sym::companion;

constexpr uint32_t kAreaPrim = sym::game_state + 0x204, kAreaEnv = sym::game_state + 0x208;

class EffectSpritesTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kEffect = 0x80310000, kList = sym::process_object_list;
    static constexpr uint32_t kObject = 0x80320000, kSlot = 0x80320100;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kList, kObject);
        put32(kObject + 0x30, kSlot);
        putf(kEffect + 0x94, 10.0f);
        putf(kEffect + 0x98, 20.0f);
        putf(kEffect + 0x9C, 30.0f);
        for (uint32_t o = 0; o < 0x134; o += 4) putf(co::effect_update_constants + o, 0.25f + o);
        for (uint32_t o : {0x3Cu, 0x84u, 0x8Cu, 0x9Cu, 0xA4u, 0xACu, 0xB4u, 0xBCu})
            putd(co::effect_update_constants + o, 0.1 * (o / 4));
        put_bytes(kAreaPrim, {11, 22, 33});
        put_bytes(kAreaEnv, {44, 55, 66});
        destroy_ = &fake(sym::process_destroy).does([this](uint8_t*, MipsContext*) { ended_at_ = updates_; });
        flag_ = &fake(sym::event_flag_test).does([this](uint8_t*, MipsContext* c) {
            c->r2 = flags_.count(static_cast<uint32_t>(c->r4)) ? 0x08 : 0;
        });
        random_ = &fake(sym::random_below).returns(0x400);
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = static_cast<float>(static_cast<uint32_t>(c->r4) & 0x1FFF) / 8192.0f;
        });
        cos_ = &fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = 1.0f - static_cast<float>(static_cast<uint32_t>(c->r4) & 0x1FFF) / 4096.0f;
        });
        spawn_ = &fake(co::field_spawn_effect).records_stack(3).returns(1);
    }

    void update(uint32_t fn) {
        updates_++;
        call(fn, {kEffect, kList});
    }
    // Updates until the effect ends (at most `limit` times); the alphas seen.
    std::vector<uint32_t> run(uint32_t fn, unsigned limit = 400) {
        std::vector<uint32_t> alphas;
        for (unsigned i = 0; i < limit && ended_at_ == 0; i++) {
            update(fn);
            alphas.push_back(get8(kSlot + 0x4B));
        }
        return alphas;
    }
    double constant(uint32_t offset) const { return getd(co::effect_update_constants + offset); }

    unsigned updates_ = 0, ended_at_ = 0;
    std::set<uint32_t> flags_;
    testkit::Fake *destroy_ = nullptr, *flag_ = nullptr, *random_ = nullptr, *cos_ = nullptr, *spawn_ = nullptr;
};

TEST_F(EffectSpritesTest, TintFlashFadesInToFullThenOutAndEnds) {
    const auto alphas = run(co::effect_update_tint_flash);
    EXPECT_EQ(std::vector<uint32_t>(alphas.begin(), alphas.begin() + 8),
              (std::vector<uint32_t>{32, 64, 96, 128, 160, 192, 255, 245}));
    EXPECT_EQ(ended_at_, 32u);  // 255 - 250 = 5
    EXPECT_EQ(destroy_->call().a[0], kEffect);
    // Follow and tint.
    EXPECT_EQ((std::vector<float>{getf(kSlot + 4), getf(kSlot + 8), getf(kSlot + 12)}),
              (std::vector<float>{10.0f, 20.0f, 30.0f}));
    EXPECT_EQ((std::vector<uint32_t>{get8(kSlot + 0x48), get8(kSlot + 0x4A), get8(kSlot + 0x4C), get8(kSlot + 0x4E)}),
              (std::vector<uint32_t>{11, 33, 44, 66}));
}

TEST_F(EffectSpritesTest, FadesWrapModuloTwoHundredFiftySix) {
    // From the 128 of an init function: full on the third update.
    put8(kSlot + 0x4B, 128);
    EXPECT_EQ(run(co::effect_update_tint_flash, 3), (std::vector<uint32_t>{160, 192, 255}));

    // A fade-in from 250 wraps to 26 and goes on.
    put16(kEffect + 0x3C, 0);
    put8(kSlot + 0x4B, 250);
    EXPECT_EQ(run(co::effect_update_tint_flash, 2), (std::vector<uint32_t>{26, 58}));

    // A fade-out from below its step wraps upward and fades again.
    put8(kSlot + 0x4B, 3);
    EXPECT_EQ(run(co::effect_update_fade_stretch, 1), (std::vector<uint32_t>{253}));
    EXPECT_EQ(ended_at_, 0u);
    put8(kSlot + 0x4B, 11);
    EXPECT_EQ(run(co::effect_update_fade_stretch, 3), (std::vector<uint32_t>{5}));
    EXPECT_EQ(destroy_->count(), 1u);
}

TEST_F(EffectSpritesTest, FadeStretchFollowsAndStretchesAlongZ) {
    putf(kSlot + 0x18, 2.0f);
    putf(kSlot + 0x20, 3.0f);
    put8(kSlot + 0x4B, 200);
    update(co::effect_update_fade_stretch);
    update(co::effect_update_fade_stretch);
    EXPECT_EQ(getf(kSlot + 0x18), 2.0f);
    const float once = static_cast<float>(3.0 + constant(0x3C));
    EXPECT_EQ(getf(kSlot + 0x20), static_cast<float>(static_cast<double>(once) + constant(0x3C)));
    EXPECT_EQ(get8(kSlot + 0x4B), 188u);
    EXPECT_EQ(getf(kSlot + 0x08), 20.0f);
    EXPECT_EQ(get8(kSlot + 0x48), 0u);  // no tint
}

TEST_F(EffectSpritesTest, StreakSlowsItsRiseAndItsHeightFollowsTheSpeed) {
    putf(kEffect + 0x44, 2.0f);
    update(co::effect_update_streak);
    const float vy = static_cast<float>(constant(0x84) * 2.0);
    EXPECT_EQ(getf(kEffect + 0x44), vy);
    EXPECT_EQ(getf(kSlot + 0x1C), static_cast<float>(static_cast<double>(vy) * constant(0x8C)));
    EXPECT_EQ(getf(kSlot + 0x04), 10.0f);
    EXPECT_EQ(get8(kSlot + 0x48), 0u);  // no tint
    EXPECT_EQ(get8(kSlot + 0x4B), 32u);
    const auto alphas = run(co::effect_update_streak);
    EXPECT_EQ(alphas[5], 255u);
    EXPECT_EQ(ended_at_, 32u);
}

TEST_F(EffectSpritesTest, ColourCycleRunsThreeCosinesAndWaitsForItsFlag) {
    put16(kEffect + 0x3C, 3);
    update(co::effect_update_color_cycle);
    EXPECT_EQ(get16(kEffect + 0x3C), 4u);
    ASSERT_EQ(cos_->count(), 3u);
    const uint32_t angles[3] = {300, 360, 420};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(cos_->call(i).a[0], angles[i]);
        const float c = 1.0f - static_cast<float>(angles[i]) / 4096.0f;
        EXPECT_EQ(get8(kSlot + 0x4C + i), static_cast<uint32_t>(static_cast<int>(c * 127.0f + 128.0f)));
    }
    // Angles are taken modulo a turn; the position and primitive colour stay.
    put16(kEffect + 0x3C, 82);
    update(co::effect_update_color_cycle);
    EXPECT_EQ(cos_->call(3).a[0], (100u * 82) & 0x1FFF);
    EXPECT_EQ(getf(kSlot + 0x04), 0.0f);
    EXPECT_EQ(get8(kSlot + 0x48), 0u);

    // In by 8 to full (16 + 8 frames from 16), then held until flag 315.
    const auto alphas = run(co::effect_update_color_cycle, 60);
    EXPECT_EQ(alphas[28], 255u);
    EXPECT_EQ(alphas.back(), 255u);
    EXPECT_EQ(get8(kEffect + 0xA8), 1u);
    flags_.insert(315);
    run(co::effect_update_color_cycle, 3);
    EXPECT_EQ(get8(kSlot + 0x4B), 249u);
    // Clearing the flag stops the fade.
    flags_.clear();
    run(co::effect_update_color_cycle, 5);
    EXPECT_EQ(get8(kSlot + 0x4B), 249u);
    flags_.insert(315);
    const unsigned before = updates_;
    run(co::effect_update_color_cycle);
    EXPECT_EQ(updates_ - before, 124u);  // 249 down to 1
}

TEST_F(EffectSpritesTest, SparkOrbGrowsShrinksOnceSwitchesItsListAndHolds) {
    struct Case {
        uint16_t preset;
        unsigned grow_frames;
    };
    for (const Case& c : {Case{0, 1}, Case{3, 4}}) {
        SCOPED_TRACE(c.preset);
        for (uint32_t axis = 0; axis < 3; axis++) putf(kSlot + 0x18 + 4 * axis, 1.0f);
        put16(kEffect + 0x3C, c.preset);
        put8(kEffect + 0xA8, 0);
        put32(kSlot + 0x30, 0);
        float expect = 1.0f;
        for (unsigned i = 0; i < c.grow_frames; i++) {
            update(co::effect_update_spark_orb);
            expect = static_cast<float>(static_cast<double>(expect) + constant(0x9C));
        }
        EXPECT_EQ(get8(kEffect + 0xA8), 1u);
        EXPECT_EQ(get16(kEffect + 0x3C), 0xFFFFu);
        EXPECT_EQ(getf(kSlot + 0x1C), expect);
        update(co::effect_update_spark_orb);
        expect = static_cast<float>(static_cast<double>(expect) - constant(0xA4));
        EXPECT_EQ(get8(kEffect + 0xA8), 2u);
        EXPECT_EQ(get32(kSlot + 0x30), sym::effect_pink_anim_dl | 0x40000000u);
        for (int i = 0; i < 3; i++) update(co::effect_update_spark_orb);
        EXPECT_EQ(getf(kSlot + 0x20), expect);  // held
    }
    EXPECT_EQ(ended_at_, 0u);
}

TEST_F(EffectSpritesTest, SparkOrbShedsAnEffectEveryCycleAndFadesOnceItsFlagIsSet) {
    put8(kEffect + 0xA8, 2);
    put8(kSlot + 0x4B, 170);
    const size_t draws = random_->count();
    for (int i = 0; i < 33; i++) update(co::effect_update_spark_orb);
    EXPECT_EQ(get8(kSlot + 0x4B), 180u);  // clamped back every frame
    ASSERT_EQ(spawn_->count(), 3u);       // ticks 0, 16 and 32
    EXPECT_EQ(random_->count() - draws, 3u);
    EXPECT_EQ(random_->call(draws).a[0], 0x2000u);
    const auto& s = spawn_->call();
    const double sine = 0x400 / 8192.0f, cosine = 1.0f - 0x400 / 4096.0f;
    EXPECT_EQ(s.f12, static_cast<float>(10.0 + (sine + sine)));
    EXPECT_EQ(s.f14, 20.0f);
    EXPECT_EQ(s.a[2], f32_bits(static_cast<float>(30.0 + (cosine + cosine))));
    EXPECT_EQ(s.a[3], 0u);
    EXPECT_EQ(s.stack, (std::vector<uint32_t>{f32_bits(getf(co::effect_update_constants + 0x94)), 0, 5}));

    flags_.insert(305);
    const auto alphas = run(co::effect_update_spark_orb);
    EXPECT_EQ(alphas.front(), 178u);
    EXPECT_EQ(alphas.size(), 90u);  // 180 down to 0
}

TEST_F(EffectSpritesTest, WhirlNarrowsGrowsSpinsAndFades) {
    putf(kSlot + 0x18, 9.0f);
    update(co::effect_update_whirl);
    EXPECT_EQ(getf(kSlot + 0x18), static_cast<float>(1.5 / 6.0));
    EXPECT_EQ(getf(kSlot + 0x1C), static_cast<float>(constant(0xB4)));
    EXPECT_EQ(get16(kSlot + 0x12), 20u);
    update(co::effect_update_whirl);
    EXPECT_EQ(getf(kSlot + 0x18), static_cast<float>(1.5 / 12.0));
    EXPECT_EQ(getf(kSlot + 0x20), getf(kSlot + 0x18));
    EXPECT_EQ(getf(kSlot + 0x1C), static_cast<float>(1.0 * constant(0xAC) + constant(0xB4)));
    EXPECT_EQ(get16(kSlot + 0x12), 60u);
    EXPECT_EQ(get8(kSlot + 0x48), 11u);  // tinted

    // The other direction, wrapping through zero.
    put16(kEffect + 0x3C, 0);
    put16(kSlot + 0x12, 10);
    put8(kEffect + 0xA8, 1);
    update(co::effect_update_whirl);
    EXPECT_EQ(get16(kSlot + 0x12), 0x1FF6u);

    // From alpha 0: 128 at n = 8, held to n = 46, gone at n = 78.
    put16(kEffect + 0x3C, 0);
    put8(kSlot + 0x4B, 0);
    const auto alphas = run(co::effect_update_whirl);
    EXPECT_EQ(alphas[7], 128u);
    EXPECT_EQ(alphas[45], 128u);
    EXPECT_EQ(alphas[46], 124u);
    EXPECT_EQ(alphas.size(), 78u);
}

TEST_F(EffectSpritesTest, WideningFlashWidensAndFades) {
    putf(kSlot + 0x18, 1.0f);
    const auto alphas = run(co::effect_update_widening_flash);
    EXPECT_EQ(alphas, (std::vector<uint32_t>{60, 120, 180, 240, 240, 208, 176, 144, 112, 80, 48, 16}));
    float width = 1.0f;
    for (int i = 0; i < 12; i++) width = static_cast<float>(static_cast<double>(width) + constant(0xBC));
    EXPECT_EQ(getf(kSlot + 0x18), width);
    EXPECT_EQ(getf(kSlot + 0x20), width);
    EXPECT_EQ(get8(kSlot + 0x4E), 66u);
}

}  // namespace
