// The stack burst and the stream: which sprite shows in which frame, where
// it is, the bursts and the light tint, and when the effects end.
#include "sprite_effect_fixture.h"

namespace sprite_effect_test {
namespace {

class StackStreamTest : public SpriteEffectTest {
protected:
    void SetUp() override {
        SpriteEffectTest::SetUp();
        putd(sym::common::effect_stack_size_factor, 0.25);
        putf(sym::common::effect_stack_burst_scale, 1.75f);
        // Each burst is a child of the effect: its spawn counts it.
        spawn_ = &fake(sym::common::effect_spawn_at).records_stack(13).does([this](uint8_t*, MipsContext* c) {
            const uint32_t parent = static_cast<uint32_t>(c->r4);
            put16(parent + 0x4E, static_cast<uint16_t>(get16(parent + 0x4E) + 1));
            c->r2 = 0x80250000;
        });
        tint_ = &fake(sym::common::effect_ambient_tint);
    }

    testkit::Fake* spawn_ = nullptr;
    testkit::Fake* tint_ = nullptr;
};

TEST_F(StackStreamTest, StackBurstStacksItsHiddenSpritesAboveTheirBuiltPosition) {
    make_effect(3, 10);
    init(sym::common::effect_stack_burst_init);
    EXPECT_EQ(state(), sym::common::effect_stack_burst_main);
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_FALSE(shown(i)) << i;
        EXPECT_EQ(getf(slot(i) + 0x08), static_cast<float>(2.0f + (1.0 + 20.0 * i / 3))) << i;
        for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(getf(slot(i) + 0x18 + 4 * k), 0.5f) << i;
        EXPECT_EQ(getf(slot(i) + 0x04), 4.0f) << i;
    }
}

TEST_F(StackStreamTest, StackBurstSpritesTakeTurnsAndEachSpawnsABurstOnItsLastFrame) {
    struct Case {
        double factor;
        uint32_t last[3];  // the frame in which sprite i shows last and spawns its burst
    };
    // d = 10: the stagger is 5, 0, and 0xFFFF for a negative product (which
    // brings sprite i in i frames early).
    const Case cases[] = {{0.5, {10, 15, 20}}, {0.0, {10, 10, 10}}, {-0.5, {10, 9, 8}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        putd(sym::common::effect_stack_stagger_factor, c.factor);
        make_effect(3, 10);
        init(sym::common::effect_stack_burst_init);
        const size_t spawned_before = spawn_->count();
        std::vector<uint32_t> spawn_frames;
        for (uint32_t f = 0; f <= 22; f++) {
            frame();
            for (uint32_t i = 0; i < 3; i++) {
                const uint32_t first = c.last[i] >= 10 ? c.last[i] - 10 : 0;
                EXPECT_EQ(shown(i), f >= first && f <= c.last[i]) << "frame " << f << " sprite " << i;
            }
            while (spawn_frames.size() < spawn_->count() - spawned_before) spawn_frames.push_back(f);
        }
        std::vector<uint32_t> want(c.last, c.last + 3);
        std::sort(want.begin(), want.end());
        EXPECT_EQ(spawn_frames, want);
    }
}

TEST_F(StackStreamTest, StackBurstGrowsFadesAndSpawnsItsBurstAtTheSpritesHeight) {
    putd(sym::common::effect_stack_stagger_factor, 0.5);
    make_effect(2, 10);
    init(sym::common::effect_stack_burst_init);
    frame();
    EXPECT_EQ(scale(0), static_cast<float>(1.0 / 11.0) * 2.0f);
    EXPECT_EQ(getf(slot(0) + 0x20), scale(0));
    EXPECT_EQ(scale(1), 0.5f);  // not started: the size the init gave it
    for (uint32_t f = 1; f <= 10; f++) frame();
    EXPECT_EQ(scale(0), 2.0f);
    const uint8_t end[4] = {120, 130, 140, 220};
    for (uint32_t k = 0; k < 4; k++) EXPECT_EQ(get8(slot(0) + 0x48 + k), end[k]) << k;

    ASSERT_EQ(spawn_->count(), 1u);
    const testkit::FakeCall& burst = spawn_->call();
    EXPECT_EQ(burst.a[0], kEffect);
    EXPECT_EQ(burst.a[1], 6u);
    EXPECT_EQ(burst.a[2], f32_bits(1.0f));
    EXPECT_EQ(burst.a[3], f32_bits(3.0f));  // sprite 0's height
    const std::vector<uint32_t> stack = {f32_bits(-3.0f), 10, 20, 30, 128, 10, 20, 30, 0, 8, 24, f32_bits(1.75f), 9};
    EXPECT_EQ(burst.stack, stack);
}

TEST_F(StackStreamTest, StackBurstWaitsForItsBurstsUnlessTheOwnerStopsIt) {
    putd(sym::common::effect_stack_stagger_factor, 0.5);
    make_effect(3, 10);
    init(sym::common::effect_stack_burst_init);
    // The sprites' time is over once old > 5 * 3 + 10.
    for (uint32_t f = 0; f <= 30; f++) frame();
    EXPECT_EQ(state(), sym::common::effect_stack_burst_main);
    EXPECT_EQ(get16(kEffect + 0x4E), 3);
    put16(kEffect + 0x4C, 2);
    frame();
    EXPECT_FALSE(ended());
    put16(kEffect + 0x4C, 3);
    frame();
    EXPECT_TRUE(ended());
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[1], kList);

    // Without the bursts ever ending: the sprites' time alone is not enough.
    make_effect(3, 10);
    init(sym::common::effect_stack_burst_init);
    for (uint32_t f = 0; f < 27; f++) frame();
    EXPECT_FALSE(ended());
    // The owner's stop request ends it at once, bursts running or not.
    put16(kOwner + 0x4C, 0x8000);
    frame();
    EXPECT_TRUE(ended());

    make_effect(3, 10);
    init(sym::common::effect_stack_burst_init);
    frame();
    EXPECT_TRUE(ended());
    EXPECT_EQ(get16(kEffect + 0x92), 1);
}

TEST_F(StackStreamTest, StreamTintsInAndOutAndEndsInTheFrameThatFindsItsDuration) {
    make_effect(4, 60);
    init(sym::common::effect_stream_init);
    EXPECT_EQ(state(), sym::common::effect_stream_main);
    for (uint32_t i = 0; i < 4; i++) EXPECT_FALSE(shown(i)) << i;
    uint32_t frames = 0;
    while (!ended() && frames < 100) {
        frame();
        frames++;
    }
    EXPECT_EQ(frames, 61u);
    ASSERT_EQ(tint_->count(), 61u);
    for (uint32_t c = 0; c <= 60; c++) {
        const float want = c < 5 ? static_cast<float>(c) / 5.0f : c >= 55 ? static_cast<float>(60 - c) / 5.0f : 1.0f;
        const testkit::FakeCall& t = tint_->call(c);
        EXPECT_EQ(bits_f32(t.a[3]), want) << c;
        EXPECT_EQ(t.a[0], 10u);
        EXPECT_EQ(t.a[1], 20u);
        EXPECT_EQ(t.a[2], 30u);
    }
    EXPECT_EQ(reset_->count(), 0u);
    EXPECT_EQ(destroy_->count(), 1u);
}

TEST_F(StackStreamTest, StreamSpritesClimbInTurnAndDryUpFromTheBottom) {
    make_effect(4, 60);
    init(sym::common::effect_stream_init);
    uint32_t first_shown[4] = {99, 99, 99, 99}, hidden_again[4] = {99, 99, 99, 99};
    float y1[6] = {};
    for (uint32_t f = 0; f <= 60; f++) {
        frame();
        for (uint32_t i = 0; i < 4; i++) {
            if (shown(i) && first_shown[i] == 99) first_shown[i] = f;
            if (!shown(i) && first_shown[i] != 99 && hidden_again[i] == 99) hidden_again[i] = f;
        }
        if (f >= 3 && f < 9) y1[f - 3] = getf(slot(1) + 0x08);
        if (f == 3) {
            // Phase 0: the bottom, and t = 1/13.
            const float t = static_cast<float>(1.0 / 13.0);
            EXPECT_EQ(get8(slot(1) + 0x4B), static_cast<uint8_t>(220.0f * t));
        }
    }
    const uint32_t want_first[4] = {0, 3, 6, 9}, want_hidden[4] = {60, 51, 54, 57};
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_EQ(first_shown[i], want_first[i]) << i;
        EXPECT_EQ(hidden_again[i], want_hidden[i]) << i;
    }
    // Sprite 1 starts at the effect's height and climbs 20 / 12 a frame.
    float y = 5.0f;
    EXPECT_EQ(y1[0], y);
    for (uint32_t k = 1; k < 6; k++) {
        y = static_cast<float>(y + 20.0 / 12.0);
        EXPECT_EQ(y1[k], y) << k;
    }
    EXPECT_EQ(getf(slot(1) + 0x04), 4.0f);
}

TEST_F(StackStreamTest, StreamShorterThanOneCycleShowsNothing) {
    make_effect(4, 10);
    init(sym::common::effect_stream_init);
    for (uint32_t f = 0; f <= 10; f++) {
        frame();
        for (uint32_t i = 0; i < 4; i++) EXPECT_FALSE(shown(i)) << f << " " << i;
    }
    EXPECT_TRUE(ended());
    EXPECT_EQ(tint_->count(), 11u);
    EXPECT_EQ(getf(slot(0) + 0x08), 2.0f);
}

TEST_F(StackStreamTest, StreamStopsOnTheOwnersRequestKeepingItsTint) {
    make_effect(4, 60);
    init(sym::common::effect_stream_init);
    for (uint32_t f = 0; f < 8; f++) frame();
    put16(kOwner + 0x4C, 0x8001);
    frame();
    EXPECT_TRUE(ended());
    EXPECT_EQ(reset_->count(), 0u);
    EXPECT_EQ(bits_f32(tint_->call(tint_->count() - 1).a[3]), 1.0f);
}

}  // namespace
}  // namespace sprite_effect_test
