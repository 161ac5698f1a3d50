// The single fade, the spinning ring and the ambient tint: their objects,
// their per-frame work and when they end.
#include <gtest/gtest.h>

#include <algorithm>

#include "effect_handler_fixture.h"

namespace {

class BasicEffectsTest : public effect_handler_test::EffectHandlerTest {
protected:
    static constexpr uint32_t kTop = 0x80228000;

    void SetUp() override {
        EffectHandlerTest::SetUp();
        put32(kOwner + 0x0C, kTop);
        for (uint32_t i = 0; i < 4; i++) {
            put8(kEffect + 0x78 + i, static_cast<uint8_t>(10 * i));        // colour 1 start
            put8(kEffect + 0x7C + i, static_cast<uint8_t>(200 + 10 * i));  // colour 1 end
        }
        animate_ = &fake(sym::model_sequence_step_all);
        reset_ = &fake(sym::common::effect_lights_reset);
    }

    testkit::Fake* animate_ = nullptr;
    testkit::Fake* reset_ = nullptr;
};

TEST_F(BasicEffectsTest, SingleFadeReachesItsEndColourAndEndsTheFrameAfter) {
    put8(kEffect + 0x94, 7);
    put16(kEffect + 0x90, 20);
    call(sym::common::effect_single_init, {kEffect, kList});
    EXPECT_EQ(get8(kEffect + 0x94), 1);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], sym::common::effect_fade_main);

    for (uint32_t frame = 1; frame <= 21; frame++) call(sym::common::effect_fade_main, {kEffect, kList});
    EXPECT_EQ(goto_->count(), 1u);
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(get8(slot(0) + 0x48 + i), 200 + 10 * i);  // t = 1.0 exactly
    EXPECT_EQ(frames_until_end(sym::common::effect_fade_main), 1u);
    EXPECT_EQ(get16(kEffect + 0x92), 22);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], object(0));
    EXPECT_EQ(animate_->count(), 0u);
}

TEST_F(BasicEffectsTest, AnimatedFadeWaitsForItsAnimation) {
    struct Case {
        uint8_t kind;
        uint16_t flags;
        uint32_t ended_at;  // the animation step that sets the end bit (0: never)
        uint32_t want;
    };
    const Case cases[] = {
        {17, 0, 9, 9},                 // single run ending after the duration keeps the effect alive
        {17, 0, 2, 5},                 // ended early: the duration still counts
        {5, 1, 0, 5},                  // repeating: the duration alone
        {16, 1, 0, 5}, {12, 0, 0, 5},  // not animated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        put8(kEffect + 0x97, c.kind);
        put8(kEffect + 0x94, 1);
        put16(kEffect + 0x90, 3);
        put16(kEffect + 0x92, 0);
        put32(kEffect + 0x30, 0);
        put32(kList, object(0));
        put32(object(0) + 0x30, slot(0));
        put16(slot(0) + 0x3E, c.flags);
        uint32_t steps = 0;
        animate_->does([&](uint8_t*, MipsContext* x) {
            EXPECT_EQ(static_cast<uint32_t>(x->r4), kEffect);
            if (++steps == c.ended_at) put32(kEffect + 0x30, 0x20);
        });
        EXPECT_EQ(frames_until_end(sym::common::effect_fade_main), c.want);
        EXPECT_EQ(steps, (c.kind == 5 || c.kind >= 13) ? c.want : 0u);
    }
}

TEST_F(BasicEffectsTest, OwnerEndRequestEndsEveryKindOnItsNextFrame) {
    const uint32_t handlers[] = {sym::common::effect_fade_main, sym::common::effect_ring_spin_main,
                                 sym::common::effect_tint_main};
    for (uint32_t handler : handlers) {
        SCOPED_TRACE(handler);
        put8(kEffect + 0x97, 17);
        put8(kEffect + 0x94, 2);
        put16(kEffect + 0x90, 50);
        put16(kEffect + 0x92, 0);
        put32(kEffect + 0x30, 0);
        for (uint32_t i = 0; i < 2; i++) {
            put32(kList + 4 * i, object(i));
            put32(object(i) + 0x30, slot(i));
        }
        put16(kOwner + 0x4C, 0x8003);
        const size_t destroyed = destroy_->count();
        EXPECT_EQ(frames_until_end(handler), 1u);
        EXPECT_EQ(destroy_->count(), destroyed + 2);
    }
    // Only the tint puts the lights back, before its objects go.
    ASSERT_EQ(reset_->count(), 1u);
    const auto& log = call_log();
    const auto reset_at = std::find(log.begin(), log.end(), sym::common::effect_lights_reset);
    const auto destroy_at = std::find(reset_at, log.end(), sym::object_destroy);
    EXPECT_NE(destroy_at, log.end());
}

TEST_F(BasicEffectsTest, RingSpreadsItsObjectsOverOneTurn) {
    struct Case {
        uint8_t n;
        std::vector<uint16_t> angles;
    };
    const Case cases[] = {{4, {0, 0x800, 0x1000, 0x1800}}, {3, {0, 0xAAA, 0x1555}}, {1, {0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.n));
        put8(kEffect + 0x94, c.n);
        const size_t before = goto_->count();
        call(sym::common::effect_ring_init, {kEffect, kList});
        EXPECT_EQ(get8(kEffect + 0x94), c.n);
        for (uint32_t i = 0; i < c.n; i++) {
            for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(get16(slot(i) + 0x10 + 2 * k), c.angles[i]) << i;
        }
        ASSERT_EQ(goto_->count(), before + 1);
        EXPECT_EQ(goto_->call(before).a[1], sym::common::effect_ring_spin_main);
    }
}

TEST_F(BasicEffectsTest, RingObjectsSpinAtTheirOwnRatesWithinOneTurn) {
    putd(sym::common::effect_ring_spin_bias, 0.5);
    put8(kEffect + 0x94, 4);
    put16(kEffect + 0x90, 10);
    call(sym::common::effect_ring_init, {kEffect, kList});
    call(sym::common::effect_ring_spin_main, {kEffect, kList});
    // Steps (i - 2 - 0.5) * 16 = -40, -24, -8, +8; the first wraps below 0.
    const uint16_t want[] = {0x1FD8, 0x7E8, 0xFF8, 0x1808};
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_EQ(get16(slot(i) + 0x10), want[i]) << i;
        EXPECT_EQ(get16(slot(i) + 0x12), 0x800 * i) << i;  // only the x angle turns
    }
    // A fractional step is truncated every frame: 0x0FF8 - 4.25 gives 0x0FF3.
    putd(sym::common::effect_ring_spin_bias, 0.25 + 1.0 / 64.0);
    call(sym::common::effect_ring_spin_main, {kEffect, kList});
    EXPECT_EQ(get16(slot(2) + 0x10), 0xFF3);
}

TEST_F(BasicEffectsTest, TintFacesTheOwnersOwnerAndKeepsYawZeroWithoutOne) {
    const uint32_t top_object = 0x80260000, model = 0x80261000;
    put32(kTop + 0x24, top_object);
    put32(top_object + 0x2C, model);
    put16(model + 0x12, 0x1234);
    put8(kEffect + 0x94, 5);
    call(sym::common::effect_tint_init, {kEffect, kList});
    EXPECT_EQ(get8(kEffect + 0x94), 1);
    EXPECT_EQ(get16(slot(0) + 0x12), 0x1234);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], sym::common::effect_tint_main);

    struct Case {
        const char* missing;
        uint32_t at, value;
    };
    const Case cases[] = {{"model", top_object + 0x2C, 0},
                          {"object", kTop + 0x24, 0},
                          {"owner's owner", kOwner + 0x0C, 0},
                          {"owner", kEffect + 0x0C, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        put32(c.at, c.value);
        put16(slot(0) + 0x12, 0);
        call(sym::common::effect_tint_init, {kEffect, kList});
        EXPECT_EQ(get16(slot(0) + 0x12), 0);
        EXPECT_EQ(goto_->call(goto_->count() - 1).a[1], sym::common::effect_tint_main);
    }
}

TEST_F(BasicEffectsTest, InitsStopWhenTheObjectsCannotBeMade) {
    fail_ = true;
    for (uint32_t init :
         {sym::common::effect_single_init, sym::common::effect_ring_init, sym::common::effect_tint_init}) {
        put8(kEffect + 0x94, 3);
        put32(kList, 0);
        call(init, {kEffect, kList});
    }
    EXPECT_EQ(create_->count(), 3u);
    for (const auto& c : create_->calls()) EXPECT_EQ(c.a[0], kEffect);
    EXPECT_EQ(goto_->count(), 0u);
}

TEST_F(BasicEffectsTest, TintTintsTheAmbientWithTheFadedColour) {
    auto& tint = fake(sym::common::effect_ambient_tint_alpha);
    put8(kEffect + 0x94, 1);
    put16(kEffect + 0x90, 0);  // t = 1.0 on the first frame
    call(sym::common::effect_tint_init, {kEffect, kList});
    call(sym::common::effect_tint_main, {kEffect, kList});
    ASSERT_EQ(tint.count(), 1u);
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(tint.call().a[i] & 0xFF, 200 + 10 * i) << i;
    EXPECT_EQ(animate_->count(), 1u);
    EXPECT_EQ(reset_->count(), 0u);
    EXPECT_EQ(frames_until_end(sym::common::effect_tint_main), 1u);
    EXPECT_EQ(reset_->count(), 1u);
}

}  // namespace
