// The rising flipbook and the cycling sprite from their spawn on: the work
// areas, the images over the duration or period, the rise, the facing, the
// once flag, the stop word, and the ends (a length of 0 ends at once).
#include "effect_life_fixture.h"

namespace effect_life_test {
namespace {

class RisingFlipbook : public EffectLifeTest {
protected:
    void SetUp() override {
        EffectLifeTest::SetUp();
        fill_images(ss::scene_fx_rise20_images, 20);
        putf(ss::fx_sprite_733_hop_speed, 3.5f);
    }
    // A flipbook of the given duration at height 10, through its set-up state.
    uint32_t placed(uint32_t duration) {
        EXPECT_EQ(spawn(ss::scene_fx_quad_spawn, {0, 0, bits(-6.0f), bits(2.0f), bits(0.75f), duration}, 4.0f, 10.0f),
                  1u);
        const uint32_t p = child(0);
        put32(p + kHandler, ss::fx_sprite_733_hop_setup);
        frame(p);
        EXPECT_EQ(handler(p), ss::fx_sprite_733_hop_update);
        return p;
    }
};

TEST_F(RisingFlipbook, QuadSpawnFillsTheLayoutWithoutRotation) {
    for (uint32_t i = 0; i < 3; i++) putf(child(0) + 0x9C + 4 * i, 77.0f);
    EXPECT_EQ(spawn(ss::scene_fx_quad_spawn, {0, 0, bits(-6.0f), bits(2.0f), bits(0.75f), 0x10014}, 4.0f, 10.0f), 1u);
    ASSERT_EQ(child_->count(), 1u);
    EXPECT_EQ(child_->call().a[0], kOwner);
    EXPECT_EQ(child_->call().a[1], ss::scene_fx_quad_descriptor);
    const uint32_t p = child(0);
    const float expected[] = {4.0f, 10.0f, -6.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.75f};
    for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(getf(p + 0x90 + 4 * i), expected[i]) << i;
    EXPECT_EQ(get16(p + 0xB0), 0u);
    EXPECT_EQ(get16(p + 0xB2), 0x14u);  // the low half of the word

    pool_empty = true;
    const auto before = snapshot();
    EXPECT_EQ(spawn(ss::scene_fx_quad_spawn, {0, 0, bits(1.0f), bits(1.0f), bits(1.0f), 20}, 1.0f, 1.0f), 0u);
    expect_only_changed(before, {});
}

// Duration 20: images 0 to 19 in order, the 20th update ends it; the height
// after n updates has changed by n x u - 0.25 x n x (n - 1) for the start
// speed u. The orientation stays as spawned.
TEST_F(RisingFlipbook, PlaysItsTwentyImagesOnceWhileRisingAndFalling) {
    const uint32_t p = placed(20);
    const uint32_t s = slot_of(p);
    const uint16_t rot[3] = {get16(s + 0x10), get16(s + 0x12), get16(s + 0x14)};
    const size_t set_up_textures = texture_->count();
    for (uint32_t n = 1; n <= 20; n++) {
        ASSERT_FALSE(gone(p)) << n;
        frame(p);
        const float nf = static_cast<float>(n);
        EXPECT_EQ(getf(s + 0x08), 10.0f + nf * 3.5f - 0.25f * nf * (nf - 1.0f)) << n;
    }
    EXPECT_TRUE(gone(p));
    EXPECT_EQ(destroyed.size(), 1u);
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < 20; i++) expected.push_back(i);
    EXPECT_EQ(frames_shown(733, set_up_textures), expected);
    EXPECT_EQ(get16(s + 0x10), rot[0]);
    EXPECT_EQ(get16(s + 0x12), rot[1]);
    EXPECT_EQ(get16(s + 0x14), rot[2]);
    EXPECT_EQ(atan_->count(), 0u);
}

// The twenty images spread over other durations: image truncate(20 t / T).
TEST_F(RisingFlipbook, ImagesSpreadOverTheDuration) {
    struct Case {
        uint32_t duration;
        std::vector<uint32_t> images;
    };
    const Case cases[] = {
        {10, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18}},
        {3, {0, 6, 13}},
        {1, {0}},
        {40, {0,  0,  1,  1,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,  7,  7,  8,  8,  9,  9,
              10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 17, 17, 18, 18, 19, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        TearDown();
        SetUp();
        const uint32_t p = placed(c.duration);
        const size_t set_up = texture_->count();
        for (uint32_t n = 0; n < c.duration; n++) {
            ASSERT_FALSE(gone(p));
            frame(p);
        }
        EXPECT_TRUE(gone(p));
        EXPECT_EQ(frames_shown(733, set_up), c.images);
    }
}

// A duration of 0 ends the flipbook in its first update, without an image or a move.
TEST_F(RisingFlipbook, DurationZeroEndsAtOnce) {
    const uint32_t p = placed(0);
    const size_t set_up = texture_->count();
    const float y = getf(slot_of(p) + 0x08);
    frame(p);
    EXPECT_TRUE(gone(p));
    EXPECT_EQ(texture_->count(), set_up);
    EXPECT_EQ(getf(slot_of(p) + 0x08), y);
}

class CyclingSprite : public EffectLifeTest {
protected:
    void SetUp() override {
        EffectLifeTest::SetUp();
        fill_images(ss::scene_fx_cycler_images, 20);
        put32(ss::scene_fx_cycler_stop, 0);
    }
    // A cycling sprite with the given once flag and period, through its set-up state.
    uint32_t placed(uint32_t once, uint32_t period) {
        EXPECT_EQ(spawn(ss::scene_fx_cycler_spawn,
                        {once, bits(1.0f), bits(2.0f), bits(3.0f), bits(0.5f), bits(1.5f), period}),
                  1u);
        const uint32_t p = child(0);
        put32(p + kHandler, ss::fx_sprite_733_flat_setup);
        frame(p);
        EXPECT_EQ(handler(p), ss::fx_sprite_733_flat_update);
        set_up_textures = texture_->count();
        return p;
    }
    std::vector<uint32_t> shown() const { return frames_shown(733, set_up_textures); }
    void stop(uint32_t word) { call(ss::scene_fx_cycler_stop_set, {word}); }
    size_t set_up_textures = 0;
};

TEST_F(CyclingSprite, SpawnFillsTheLayout) {
    EXPECT_EQ(spawn(ss::scene_fx_cycler_spawn,
                    {0x20001, bits(1.0f), bits(2.0f), bits(3.0f), bits(0.5f), bits(1.5f), 0x3000A}),
              1u);
    ASSERT_EQ(child_->count(), 1u);
    EXPECT_EQ(child_->call().a[0], kOwner);
    EXPECT_EQ(child_->call().a[1], ss::scene_fx_cycler_descriptor);
    const uint32_t p = child(0);
    EXPECT_EQ(get16(p + 0x90), 1u);
    const float expected[] = {1.0f, 2.0f, 3.0f, 0.5f, 1.5f};
    for (uint32_t i = 0; i < 5; i++) EXPECT_EQ(getf(p + 0x94 + 4 * i), expected[i]) << i;
    EXPECT_EQ(get16(p + 0xA8), 0u);
    EXPECT_EQ(get16(p + 0xAA), 10u);

    pool_empty = true;
    const auto before = snapshot();
    EXPECT_EQ(spawn(ss::scene_fx_cycler_spawn, {0, 0, 0, 0, 0, 0, 10}), 0u);
    expect_only_changed(before, {});
}

// Once flag 0, period 10: images 0, 2, ..., 18 and again, facing the camera
// every frame, until the stop word is set; then it ends at its next update.
TEST_F(CyclingSprite, RepeatsItsPeriodUntilTheStopWord) {
    const uint32_t p = placed(0, 10);
    for (uint32_t n = 0; n < 25; n++) {
        put16(slot_of(p) + 0x10, 0);
        put16(slot_of(p) + 0x12, 0);
        frame(p);
        expect_facing(slot_of(p));
    }
    EXPECT_FALSE(gone(p));
    EXPECT_EQ(shown(), (std::vector<uint32_t>{0, 2, 4,  6,  8,  10, 12, 14, 16, 18, 0, 2, 4,
                                              6, 8, 10, 12, 14, 16, 18, 0,  2,  4,  6, 8}));
    EXPECT_EQ(get16(p + 0xA8), 5u);
    stop(1);
    EXPECT_EQ(get32(ss::scene_fx_cycler_stop), 1u);
    frame(p);
    EXPECT_EQ(destroyed, (std::vector<uint32_t>{p}));
}

// With the stop word already set a new sprite runs exactly one update; with
// the once flag set it ends after one period, and the stop word set in the
// frame of its last update does not end it a second time.
TEST_F(CyclingSprite, StopWordAndOnceFlagEndItOnce) {
    struct Case {
        uint32_t once, period;
        bool stop_before;
        uint32_t updates;
    };
    const Case cases[] = {{0, 10, true, 1}, {1, 10, true, 1}, {1, 4, false, 4}, {1, 1, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.once << " " << c.period << " " << c.stop_before);
        TearDown();
        SetUp();
        if (c.stop_before) stop(7);
        const uint32_t p = placed(c.once, c.period);
        uint32_t updates = 0;
        while (!gone(p) && updates < 50) {
            if (updates + 1 == c.period) stop(1);  // set before the period's last update
            frame(p);
            ++updates;
        }
        EXPECT_EQ(updates, c.updates);
        EXPECT_EQ(destroyed, (std::vector<uint32_t>{p}));
    }
}

// A period of 0 ends the sprite in its first update, without an image.
TEST_F(CyclingSprite, PeriodZeroEndsAtOnce) {
    const uint32_t p = placed(0, 0);
    frame(p);
    EXPECT_EQ(destroyed, (std::vector<uint32_t>{p}));
    EXPECT_TRUE(shown().empty());
}

}  // namespace
}  // namespace effect_life_test
