// The staged pillar: stacking, the bottom-up reveal with its ambient tint,
// the tremble's square, the wait on the owner and the two endings.
#include <gtest/gtest.h>

#include "behaviour_fixture.h"

namespace {

using behaviour_test::bits_f32;
using behaviour_test::f32_bits;

class PillarTest : public behaviour_test::BehaviourTest {
protected:
    static constexpr uint32_t kTopObject = 0x80250000, kModel = 0x80251000;
    static constexpr float kPosX = 10.0f, kPosZ = -20.0f, kScaleX = 4.0f;

    void SetUp() override {
        BehaviourTest::SetUp();
        sound_ = &fake(sym::sound_play);
        const uint8_t c1s[] = {10, 20, 30, 40}, c1e[] = {210, 220, 230, 240}, c2e[] = {100, 100, 100, 100};
        for (uint32_t i = 0; i < 4; i++) {
            put8(kEffect + 0x78 + i, c1s[i]);
            put8(kEffect + 0x7C + i, c1e[i]);
            put8(kEffect + 0x84 + i, c2e[i]);
        }
        putf(kEffect + 0x60, kScaleX);
        putf(kEffect + 0x6C, kPosX);
        putf(kEffect + 0x70, 5.0f);
        putf(kEffect + 0x74, kPosZ);
        put8(kEffect + 0x94, 3);
        put16(kEffect + 0x90, 40);
        make_objects();
        for (uint32_t i = 0; i < 3; i++) {
            putf(slot(i) + 0x04, kPosX);
            putf(slot(i) + 0x08, 5.0f);
            putf(slot(i) + 0x0C, kPosZ);
            put8(object(i) + 0x22, 1);
        }
        put32(kTop + 0x24, kTopObject);
        put32(kTopObject + 0x2C, kModel);
        put8(kTopObject + 0x22, 1);
        putd(sym::common::effect_pillar_sprite_shrink, 2.0);
        putd(sym::common::effect_pillar_model_squeeze, 0.5);
    }

    uint8_t ambient(uint32_t i) const { return get8(sym::common::effect_lights + i); }

    testkit::Fake* sound_ = nullptr;
};

TEST_F(PillarTest, InitStacksTheSpritesHiddenAndQuarterTurned) {
    call(sym::common::effect_pillar_init, {kEffect, kList});
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(get8(object(i) + 0x22), 0) << i;
        EXPECT_EQ(get16(slot(i) + 0x10), 0x800) << i;
        EXPECT_EQ(getf(slot(i) + 0x08), 5.0f + 3.0f * static_cast<float>(i + 1)) << i;
    }
    EXPECT_EQ(last_goto(), sym::common::effect_pillar_reveal_main);

    fail_ = true;
    putf(slot(0) + 0x08, 5.0f);
    call(sym::common::effect_pillar_init, {kEffect, kList});
    EXPECT_EQ(goto_->count(), 1u);
    EXPECT_EQ(getf(slot(0) + 0x08), 5.0f);
}

TEST_F(PillarTest, RevealShowsASpriteEveryTenFramesAndCountsItselfEndedAfterDurationPlusTwo) {
    call(sym::common::effect_pillar_init, {kEffect, kList});
    const uint8_t end1[] = {210, 220, 230, 240};
    for (uint16_t e = 0; e <= 41; e++) {
        SCOPED_TRACE(e);
        ASSERT_EQ(get16(kEffect + 0x92), e);
        call(sym::common::effect_pillar_reveal_main, {kEffect, kList});
        for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(get8(object(i) + 0x22), e >= 10 * i ? 1 : 0) << i;
        if (e == 10 || e == 20) {
            // The sprite at age 10 has its end colours and is 1.0 smaller.
            const uint32_t s = slot(e / 10 - 1);
            for (uint32_t k = 0; k < 4; k++) EXPECT_EQ(get8(s + 0x48 + k), end1[k]);
            for (uint32_t k = 0; k < 4; k++) EXPECT_EQ(get8(s + 0x4C + k), 100);
            for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(getf(s + 0x18 + 4 * k), kScaleX - 1.0f);
        }
        if (e == 29) {
            EXPECT_EQ(ambient(0), 50);
        }  // 29 / 30 of the way
        if (e == 30) {
            EXPECT_EQ(ambient(0), 48);
            EXPECT_EQ(ambient(1), 128);
            EXPECT_EQ(ambient(2), 160);
        }
        if (e == 15) {
            EXPECT_EQ(ambient(0), 88);
        }
        EXPECT_EQ(goto_->count(), e == 41 ? 2u : 1u);
    }
    EXPECT_EQ(last_goto(), sym::common::effect_pillar_wait_main);
    EXPECT_EQ(get16(kOwner + 0x4C), 1);
    // Trembling sprites keep their size; the draws all went to the tremble.
    for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(getf(slot(0) + 0x18 + 4 * k), kScaleX - 1.0f);
    EXPECT_EQ(random_->count(), 2u * ((41 - 10) + (41 - 20) + (41 - 30)));
    EXPECT_EQ(getf(slot(0) + 0x04), kPosX - 1.0f);  // every draw 0: pulled down to the limit
}

TEST_F(PillarTest, TrembleStepsByTheDrawsAndStaysWithinOneOfTheAxis) {
    struct Case {
        float start, centre;
        uint32_t draw;
        float want;
    };
    const Case cases[] = {
        {10.0f, 10.0f, 59, static_cast<float>(29.0 / 100.0 + 10.0)},
        {10.0f, 10.0f, 0, static_cast<float>(-30.0 / 100.0 + 10.0)},
        {10.9f, 10.0f, 59, 11.0f},
        {9.2f, 10.0f, 0, 9.0f},
        {0.0f, 1.1f, 0, static_cast<float>(static_cast<double>(1.1f) - 1.0)},  // the limit in double precision
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        putf(slot(0) + 0x04, c.start);
        putf(slot(0) + 0x0C, -c.start);
        script_ = {c.draw, c.draw};
        call(sym::common::slot_jitter_xz_clamped, {slot(0), f32_bits(c.centre), f32_bits(-c.centre)});
        EXPECT_EQ(getf(slot(0) + 0x04), c.want);
    }
    // x takes the first draw, z the second.
    putf(slot(0) + 0x04, 0.0f);
    putf(slot(0) + 0x0C, 0.0f);
    script_ = {59, 0};
    call(sym::common::slot_jitter_xz_clamped, {slot(0), f32_bits(0.0f), f32_bits(0.0f)});
    EXPECT_EQ(getf(slot(0) + 0x04), 0.29f);
    EXPECT_EQ(getf(slot(0) + 0x0C), -0.3f);
    for (const auto& c : random_->calls()) EXPECT_EQ(c.a[0], 60u);

    // A long walk of draws never leaves the square of side 2.0.
    putf(slot(0) + 0x04, 3.3f);
    putf(slot(0) + 0x0C, -7.7f);
    uint32_t seed = 7;
    for (int n = 0; n < 300; n++) {
        seed = (seed * 23 + 2345) % 4535;
        script_ = {seed % 60, (seed / 60) % 60};
        call(sym::common::slot_jitter_xz_clamped, {slot(0), f32_bits(3.3f), f32_bits(-7.7f)});
        ASSERT_LE(static_cast<double>(getf(slot(0) + 0x04)), static_cast<double>(3.3f) + 1.0 + 1e-6);
        ASSERT_GE(static_cast<double>(getf(slot(0) + 0x04)), static_cast<double>(3.3f) - 1.0 - 1e-6);
        ASSERT_LE(static_cast<double>(getf(slot(0) + 0x0C)), static_cast<double>(-7.7f) + 1.0 + 1e-6);
        ASSERT_GE(static_cast<double>(getf(slot(0) + 0x0C)), static_cast<double>(-7.7f) - 1.0 - 1e-6);
    }
}

TEST_F(PillarTest, WaitReleasesOnThreeEndedChildrenIntoTheEndingParamChooses) {
    struct Case {
        uint16_t ended;
        float param;
        uint32_t sound;  // 0: none
        uint32_t next;   // 0: stays
    };
    const Case cases[] = {
        {2, 1.0f, 0, 0},
        {3, 1.0f, 270, sym::common::effect_pillar_collapse_main},
        {3, 0.0f, 271, sym::common::effect_pillar_fade_back_main},
        {7, 2.0f, 271, sym::common::effect_pillar_fade_back_main},
        {0x8001, 1.0f, 0, sym::common::effect_end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ended);
        put16(kOwner + 0x4C, c.ended);
        putf(kEffect + 0x88, c.param);
        put16(kEffect + 0x92, 44);
        const size_t gotos = goto_->count(), sounds = sound_->count(), draws = random_->count();
        call(sym::common::effect_pillar_wait_main, {kEffect, kList});
        EXPECT_EQ(random_->count(), draws + 6);  // every sprite trembles first
        EXPECT_EQ(goto_->count(), gotos + (c.next != 0 ? 1 : 0));
        if (c.next != 0) {
            EXPECT_EQ(last_goto(), c.next);
        }
        EXPECT_EQ(sound_->count(), sounds + (c.sound != 0 ? 1 : 0));
        if (c.sound != 0) {
            EXPECT_EQ(sound_->call(sounds).a[0], c.sound);
        }
        EXPECT_EQ(get16(kEffect + 0x92), c.sound != 0 ? 0 : 44);
    }
    EXPECT_EQ(finish_->count(), 1u);
}

TEST_F(PillarTest, CollapseDrawsTheSpritesOntoTheAxisAndHidesTheSqueezedModel) {
    putf(kModel + 0x1C, 7.0f);
    putf(slot(1) + 0x08, 9.0f);
    EXPECT_EQ(frames_until_goto(sym::common::effect_pillar_collapse_main), 22u);
    EXPECT_EQ(last_goto(), sym::common::effect_end);
    EXPECT_EQ(get16(kEffect + 0x92), 22);
    const float s = static_cast<float>(1.0 - 21.0 / 20.0);
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(getf(slot(i) + 0x04), kPosX);
        EXPECT_EQ(getf(slot(i) + 0x0C), kPosZ);
        for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(getf(slot(i) + 0x18 + 4 * k), static_cast<float>(s * 2.0));
    }
    EXPECT_EQ(getf(slot(1) + 0x08), 9.0f);
    EXPECT_EQ(getf(kModel + 0x18), static_cast<float>(s * 0.5));
    EXPECT_EQ(getf(kModel + 0x20), static_cast<float>(s * 0.5));
    EXPECT_EQ(getf(kModel + 0x1C), 7.0f);
    EXPECT_EQ(get8(kTopObject + 0x22), 0);
    EXPECT_EQ(finish_->count(), 1u);

    // Halfway the model is squeezed to half its factor and still shown; a
    // stop request ends the collapse at once without counting the frame.
    put8(kTopObject + 0x22, 1);
    put16(kEffect + 0x92, 10);
    call(sym::common::effect_pillar_collapse_main, {kEffect, kList});
    EXPECT_EQ(getf(kModel + 0x18), 0.25f);
    EXPECT_EQ(get8(kTopObject + 0x22), 1);
    put16(kOwner + 0x4C, 0x8000);
    EXPECT_EQ(frames_until_goto(sym::common::effect_pillar_collapse_main), 1u);
    EXPECT_EQ(get16(kEffect + 0x92), 11);
    EXPECT_EQ(get8(kTopObject + 0x22), 0);
}

TEST_F(PillarTest, FadeBackRunsTheColoursBackAndLeavesTheAmbientOfItsLastFrame) {
    for (uint16_t e = 0; e <= 21; e++) {
        SCOPED_TRACE(e);
        const size_t gotos = goto_->count();
        call(sym::common::effect_pillar_fade_back_main, {kEffect, kList});
        EXPECT_EQ(goto_->count(), gotos + (e == 21 ? 1 : 0));
        EXPECT_EQ(get8(object(2) + 0x22), e >= 20 ? 0 : 1);
        if (e == 0) {
            EXPECT_EQ(get8(slot(0) + 0x48), 210);
            EXPECT_EQ(getf(slot(0) + 0x18), kScaleX - 1.0f);
            EXPECT_EQ(ambient(0), 48);
        }
        if (e == 20) {
            EXPECT_EQ(get8(slot(0) + 0x48), 10);
            EXPECT_EQ(getf(slot(0) + 0x1C), kScaleX);
            EXPECT_EQ(ambient(0), 128);
        }
    }
    EXPECT_EQ(last_goto(), sym::common::effect_end);
    EXPECT_EQ(ambient(0), 132);
    EXPECT_EQ(ambient(1), 128);
    EXPECT_EQ(ambient(2), 126);

    put16(kEffect + 0x92, 0);
    put16(kOwner + 0x4C, 0x8000);
    EXPECT_EQ(frames_until_goto(sym::common::effect_pillar_fade_back_main), 1u);
    EXPECT_EQ(finish_->count(), 2u);
}

TEST_F(PillarTest, StopRequestEndsTheRevealWithoutCountingIt) {
    put16(kOwner + 0x4C, 0x8000);
    put16(kEffect + 0x92, 5);
    EXPECT_EQ(frames_until_goto(sym::common::effect_pillar_reveal_main), 1u);
    EXPECT_EQ(last_goto(), sym::common::effect_end);
    EXPECT_EQ(get16(kOwner + 0x4C), 0x8000);
    EXPECT_EQ(get16(kEffect + 0x92), 5);
    ASSERT_EQ(finish_->count(), 1u);
    EXPECT_EQ(finish_->call().a[1], kList);
}

}  // namespace
