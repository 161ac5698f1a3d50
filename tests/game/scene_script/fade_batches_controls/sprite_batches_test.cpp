// The camera-facing sprite batches: the switch of the looping batch, the
// spawn routines and the list routines that call them per record, and the
// per-frame states of the looping, delayed and rising sprites (the images
// they bind frame by frame, when they show, their colour steps, their rise
// and their end).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../sink_strip_flicker/spawn_fixture.h"

namespace {

using namespace spawn_test;

constexpr uint32_t kCamera = 0x80630000, kCameraRecord = 0x80630100;
constexpr uint32_t kListData = 0x80680000;
constexpr uint32_t kAtan = 0x0ABC;  // what angle_atan2 answers

struct Kind {
    const char* name;
    uint32_t spawn, list, update, descriptor, model_table, images;
    uint32_t record_size;
};
const Kind kLoop{"loop8",
                 ss::scene_fx_loop8_spawn,
                 ss::scene_fx_loop8_spawn_list,
                 ss::fx_billboard_1139_update,
                 ss::scene_fx_loop8_descriptor,
                 1139,
                 ss::scene_fx_loop8_images,
                 28};
const Kind kDelay{"delay8",
                  ss::scene_fx_delay8_spawn,
                  ss::scene_fx_delay8_spawn_list,
                  ss::fx_billboard_1140_update,
                  ss::scene_fx_delay8_descriptor,
                  1140,
                  ss::scene_fx_delay8_images,
                  32};
const Kind kRise{"rise8",
                 ss::scene_fx_rise8_spawn,
                 ss::scene_fx_rise8_spawn_list,
                 ss::fx_billboard_1141_update,
                 ss::scene_fx_rise8_descriptor,
                 1141,
                 ss::scene_fx_rise8_images,
                 32};

class SpriteBatchTest : public SpawnTest {
protected:
    void SetUp() override {
        SpawnTest::SetUp();
        put32(sym::game_state + 0xE8, kCamera);
        put32(kCamera + 0x2C, kCameraRecord);
        atan_ = &fake(sym::angle_atan2).returns(kAtan);
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        // Image table entries 0x100 + i, so a bound entry names its image.
        for (const Kind* k : {&kLoop, &kDelay, &kRise})
            for (uint32_t i = 0; i < 8; i++) put32(k->images + 4 * i, 0x100 + i);
        putf(ss::scene_fx_rise8_speed_spread, 2.0f);
        putf(ss::scene_fx_rise8_speed_min, 0.5f);
        put32(ss::scene_fx_loop8_run, 1);
    }

    // A sprite process ready for its per-frame state.
    void sprite(uint16_t length, uint16_t delay = 0, float rise = 0.0f) {
        put16(kProcess + 0xB0, 0);
        put16(kProcess + 0xB2, length);
        put16(kProcess + 0xA8, 0);
        put16(kProcess + 0xAA, delay);
        putf(kProcess + 0xAC, rise);
        put8(kObject + 0x22, 0);
    }

    // One update; answers the image it bound, -1 when it bound none.
    int update(const Kind& k) {
        const size_t before = resolve_->count();
        turn(k.update);
        if (resolve_->count() == before) return -1;
        const auto& r = resolve_->calls().back();
        EXPECT_EQ(r.a[0], kProcess);
        EXPECT_EQ(r.a[1], kSlot + 0x40);
        EXPECT_EQ(r.a[2], k.model_table);
        return static_cast<int>(r.a[3]) - 0x100;
    }

    // Updates until the process is destroyed, at most `limit`; the image of each.
    std::vector<int> play(const Kind& k, size_t limit) {
        std::vector<int> images;
        while (destroy_->count() == 0 && images.size() < limit) images.push_back(update(k));
        return images;
    }

    testkit::Fake* atan_ = nullptr;
};

TEST_F(SpriteBatchTest, SpawnsFillTheWorkAreaUnderTheHost) {
    for (const Kind* k : {&kLoop, &kDelay, &kRise}) {
        TearDown();
        SetUp();
        SCOPED_TRACE(k->name);
        for (uint32_t at = 0x90; at < 0xB4; at += 4) put32(kProcess + at, 0xEEEEEEEE);
        call(ss::effect_random_seed_reset);
        const auto before = snapshot();
        EXPECT_EQ(spawn(k->spawn, {0, 0, bits(-3.5f), bits(2.0f), bits(4.0f), bits(0.25f), 0xFFFF0010, 0xABCD0020},
                        1.5f, -2.25f),
                  1u);
        expect_spawned_from(k->descriptor);
        EXPECT_EQ(getf(kProcess + 0x90), 1.5f);
        EXPECT_EQ(getf(kProcess + 0x94), -2.25f);
        EXPECT_EQ(getf(kProcess + 0x98), -3.5f);
        EXPECT_EQ(getf(kProcess + 0x9C), 2.0f);
        EXPECT_EQ(getf(kProcess + 0xA0), 4.0f);
        EXPECT_EQ(getf(kProcess + 0xA4), 0.25f);
        EXPECT_EQ(get16(kProcess + 0xB0), 0u);
        if (k == &kLoop) {
            EXPECT_EQ(get16(kProcess + 0xB2), 0x10u);  // period: the low half
            expect_only_changed(before, {{kProcess + 0x90, kProcess + 0xA8}, {kProcess + 0xB0, kProcess + 0xB4}});
            continue;
        }
        EXPECT_EQ(get16(kProcess + 0xA8), 0u);     // delay counter
        EXPECT_EQ(get16(kProcess + 0xAA), 0x10u);  // delay
        EXPECT_EQ(get16(kProcess + 0xB2), 0x20u);  // duration
        if (k == &kDelay) {
            expect_only_changed(before, {{kProcess + 0x90, kProcess + 0xAC}, {kProcess + 0xB0, kProcess + 0xB4}});
            continue;
        }
        // The first random unit after a restart is 93 / 255.
        EXPECT_EQ(getf(kProcess + 0xAC), 2.0f * (93.0f / 255.0f) + 0.5f);
        expect_only_changed(before,
                            {{kProcess + 0x90, kProcess + 0xB4}, {ss::effect_random_seed, ss::effect_random_seed + 4}});
    }
}

TEST_F(SpriteBatchTest, NoFreeProcessAnswers0AndDrawsNoRandomNumber) {
    for (const Kind* k : {&kLoop, &kDelay, &kRise}) {
        TearDown();
        SetUp();
        SCOPED_TRACE(k->name);
        expect_refused_when_pool_empty(k->spawn, {0, 0, 0, 0, 0, 0, 8, 8});
    }
}

TEST_F(SpriteBatchTest, ListsSpawnOncePerRecordWithTheRecordAsArguments) {
    for (const Kind* k : {&kLoop, &kDelay, &kRise}) {
        for (uint32_t count : {0u, 1u, 3u}) {
            TearDown();
            SetUp();
            SCOPED_TRACE(k->name);
            SCOPED_TRACE(count);
            const uint32_t words = k->record_size / 4;
            for (uint32_t i = 0; i < 4 * words; i++) put32(kListData + 4 * i, 0x3F800000 + i);
            // The spawner answers 0: the list goes on all the same.
            auto& spawner = fake(k->spawn).returns(0).records_stack(words - 4);
            args({count, kListData});
            run_at(k->list);
            ASSERT_EQ(spawner.count(), count);
            for (uint32_t r = 0; r < count; r++) {
                const auto& c = spawner.call(r);
                const uint32_t first = r * words;
                EXPECT_EQ(game::f32_bits(c.f12), 0x3F800000 + first);
                EXPECT_EQ(game::f32_bits(c.f14), 0x3F800000 + first + 1);
                EXPECT_EQ(c.a[2], 0x3F800000 + first + 2);
                EXPECT_EQ(c.a[3], 0x3F800000 + first + 3);
                for (uint32_t w = 4; w < words; w++) EXPECT_EQ(c.stack[w - 4], 0x3F800000 + first + w) << w;
            }
        }
    }
}

TEST_F(SpriteBatchTest, EnableRestartsTheRandomNumbersAndDisableStopsTheLoopingBatch) {
    put32(ss::scene_fx_loop8_run, 0);
    put32(ss::effect_random_seed, 0x12345678);
    call(ss::scene_fx_loop8_enable);
    EXPECT_EQ(get32(ss::scene_fx_loop8_run), 1u);
    EXPECT_EQ(get32(ss::effect_random_seed), 1u);
    call(ss::scene_fx_loop8_disable);
    EXPECT_EQ(get32(ss::scene_fx_loop8_run), 0u);
    EXPECT_EQ(get32(ss::effect_random_seed), 1u);
}

TEST_F(SpriteBatchTest, LoopingSpriteCyclesItsImagesOverItsPeriodUntilSwitchedOff) {
    const struct {
        uint16_t period;
        std::vector<int> images;
    } cases[] = {
        {8, {0, 1, 2, 3, 4, 5, 6, 7, 0, 1}},
        {16, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 0, 0}},
        {3, {0, 2, 5, 0, 2, 5}},
        {1, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        SCOPED_TRACE(c.period);
        sprite(c.period);
        EXPECT_EQ(play(kLoop, c.images.size()), c.images);
        EXPECT_EQ(destroy_->count(), 0u);
        EXPECT_LT(get16(kProcess + 0xB0), c.period);
    }
    // Switched off: the next update still shows its image, then ends the sprite.
    call(ss::scene_fx_loop8_disable);
    EXPECT_EQ(play(kLoop, 5), (std::vector<int>{0}));
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
}

TEST_F(SpriteBatchTest, LoopingSpriteSpawnedWhileOffShowsOnceAndEnds) {
    put32(ss::scene_fx_loop8_run, 0);
    sprite(8);
    EXPECT_EQ(play(kLoop, 5), (std::vector<int>{0}));
    EXPECT_EQ(get8(kObject + 0x22), 1u);
    EXPECT_EQ(destroy_->count(), 1u);
}

TEST_F(SpriteBatchTest, ShownSpritesFaceTheCameraEveryFrame) {
    for (const Kind* k : {&kLoop, &kDelay, &kRise}) {
        TearDown();
        SetUp();
        SCOPED_TRACE(k->name);
        sprite(8);
        put16(kSlot + 0x14, 0x0777);
        for (int frame = 0; frame < 2; frame++) {
            // Eye (1, 2, 3), look-at point moved each frame.
            const float lx = 4.0f + frame, lz = -1.0f - frame;
            putf(kCameraRecord + 0x30, 1.0f);
            putf(kCameraRecord + 0x34, 2.0f);
            putf(kCameraRecord + 0x38, 3.0f);
            putf(kCameraRecord + 0x3C, lx);
            putf(kCameraRecord + 0x40, 6.0f);
            putf(kCameraRecord + 0x44, lz);
            const size_t before = atan_->count();
            turn(k->update);
            ASSERT_EQ(atan_->count(), before + 2);
            const float dx = lx - 1.0f, dz = lz - 3.0f;
            EXPECT_EQ(atan_->call(before).f12, dx);
            EXPECT_EQ(atan_->call(before).f14, dz);
            EXPECT_EQ(atan_->call(before + 1).f12, 4.0f);
            EXPECT_EQ(atan_->call(before + 1).f14, std::sqrt(dx * dx + dz * dz));
            EXPECT_EQ(get16(kSlot + 0x12), (kAtan + 0x1000) & 0x1FFF);
            EXPECT_EQ(get16(kSlot + 0x10), kAtan);
            EXPECT_EQ(get16(kSlot + 0x14), 0x0777u);  // rotation about z stays
            EXPECT_EQ(get8(kObject + 0x22), 1u);
        }
    }
}

TEST_F(SpriteBatchTest, LoopingAndRisingSpritesStepTheirSecondColourAndItWraps) {
    const struct {
        const Kind* kind;
        bool steps;
    } cases[] = {{&kLoop, true}, {&kDelay, false}, {&kRise, true}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        SCOPED_TRACE(c.kind->name);
        sprite(8);
        put_bytes(kSlot + 0x4C, {254, 0, 127, 0x44});
        turn(c.kind->update);
        turn(c.kind->update);
        const std::vector<uint8_t> expected =
            c.steps ? std::vector<uint8_t>{0, 2, 129, 0x44} : std::vector<uint8_t>{254, 0, 127, 0x44};
        EXPECT_EQ(get_bytes(kSlot + 0x4C, 4), expected);
    }
}

TEST_F(SpriteBatchTest, DelayedSpritesWaitHiddenThenPlayTheirImagesOnceAndEnd) {
    const struct {
        const Kind* kind;
        uint16_t delay, duration;
        std::vector<int> images;  // -1: a hidden update
    } cases[] = {
        {&kDelay, 0, 16, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 0}},
        {&kDelay, 3, 8, {-1, -1, -1, 0, 1, 2, 3, 4, 5, 6, 7, 0}},
        {&kRise, 2, 4, {-1, -1, 0, 2, 4, 6, 0}},
        {&kRise, 0, 1, {0, 0}},
        {&kDelay, 0, 5, {0, 1, 3, 4, 6, 0}},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        SCOPED_TRACE(c.kind->name);
        SCOPED_TRACE(c.delay);
        sprite(c.duration, c.delay);
        std::vector<int> images;
        for (size_t i = 0; i < c.images.size(); i++) {
            EXPECT_EQ(destroy_->count(), 0u) << "ended before update " << i + 1;
            images.push_back(update(*c.kind));
            const bool shown = c.images[i] >= 0;
            EXPECT_EQ(get8(kObject + 0x22), shown ? 1u : 0u) << "update " << i + 1;
            if (!shown) {
                EXPECT_EQ(get16(kProcess + 0xB0), 0u) << "update " << i + 1;
                EXPECT_EQ(atan_->count(), 0u) << "update " << i + 1;
            }
        }
        EXPECT_EQ(images, c.images);
        ASSERT_EQ(destroy_->count(), 1u);
        EXPECT_EQ(destroy_->call().a[0], kProcess);
        EXPECT_EQ(get16(kProcess + 0xA8), c.images.size());  // the delay counter counted every update
    }
}

TEST_F(SpriteBatchTest, RisingSpriteClimbsByItsRiseOnlyWhileShown) {
    sprite(4, 2, 1.25f);
    putf(kSlot + 0x08, 10.0f);
    const std::vector<float> heights = {10.0f, 10.0f, 11.25f, 12.5f, 13.75f, 15.0f, 16.25f};
    for (size_t i = 0; i < heights.size(); i++) {
        turn(kRise.update);
        EXPECT_EQ(getf(kSlot + 0x08), heights[i]) << "update " << i + 1;
    }
    EXPECT_EQ(destroy_->count(), 1u);
}

TEST_F(SpriteBatchTest, RiseSpeedsRepeatAfterTheSeedRestart) {
    std::vector<float> first, second;
    for (std::vector<float>* speeds : {&first, &second}) {
        put32(ss::effect_random_seed, 0xDEADBEEF);
        call(ss::scene_fx_seed_reset_a);
        for (int i = 0; i < 4; i++) {
            spawn(kRise.spawn, {0, 0, 0, 0, 0, 0, 0, 8});
            speeds->push_back(getf(kProcess + 0xAC));
        }
    }
    EXPECT_EQ(first, second);
    // 2.0 x n / 255 + 0.5 for the top bytes 93, 224, 47 and 166 of the first steps.
    EXPECT_EQ(first, (std::vector<float>{2.0f * (93.0f / 255.0f) + 0.5f, 2.0f * (224.0f / 255.0f) + 0.5f,
                                         2.0f * (47.0f / 255.0f) + 0.5f, 2.0f * (166.0f / 255.0f) + 0.5f}));
}

TEST_F(SpriteBatchTest, AZeroPeriodOrDurationEndsTheSpriteAtOnce) {
    for (const Kind* k : {&kLoop, &kDelay, &kRise}) {
        TearDown();
        SetUp();
        SCOPED_TRACE(k->name);
        sprite(0);
        const auto before = snapshot();
        turn(k->update);
        expect_only_changed(before, {});
        ASSERT_EQ(destroy_->count(), 1u);
        EXPECT_EQ(destroy_->call().a[0], kProcess);
        EXPECT_EQ(resolve_->count(), 0u);
    }
}

TEST_F(SpriteBatchTest, TheDelayCounterWrapsAndTheSpriteWaitsAgain) {
    sprite(8, 65534);
    put16(kProcess + 0xA8, 65534);
    EXPECT_EQ(play(kDelay, 1), (std::vector<int>{0}));  // 65535 passes the delay
    EXPECT_EQ(get16(kProcess + 0xB0), 1u);
    EXPECT_EQ(play(kDelay, 1), (std::vector<int>{-1}));  // wrapped to 0: waiting again
    EXPECT_EQ(get16(kProcess + 0xA8), 0u);
    EXPECT_EQ(get16(kProcess + 0xB0), 1u);
}

}  // namespace
