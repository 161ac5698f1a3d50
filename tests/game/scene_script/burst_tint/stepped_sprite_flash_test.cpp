// Stepped sprites and flashes: the spawns' work areas (and the flash's shared
// position), empty pools, the set-ups' slots, set-ups that wait for a free
// display object, the sprite's frame steps over its duration and the flash's
// four frames.
#include <gtest/gtest.h>

#include <vector>

#include "effect_fixture.h"

namespace {

using namespace effect_test;

constexpr uint32_t kMaterial = 0x801D0000;  // a material list of the engine data

class SteppedSpriteFlashTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        putf(ss::fx_sprite_168_frame_scale, 8.0f);
        for (uint32_t i = 0; i < 9; i++) put32(ss::fx_sprite_168_frame_table + 4 * i, 40 + i);
    }
    uint32_t sprite(uint32_t x, uint32_t y, uint32_t z, uint32_t duration) {
        return call(ss::fx_sprite_168_spawn, {x, y, z, 200, 201, 202, 67, kMaterial, duration});
    }
    uint32_t flash(float x, float y, float z, uint32_t extra = 9) {
        game::GuestCall c(rdram(), ctx());
        c.f12(x).f14(y).a(2, game::f32_bits(z)).a(3, 176).stack(4, 177).stack(5, 178).stack(6, 128);
        c.stack(7, kMaterial).stack(8, extra);
        return c.call(ss::fx_flash_spawn).v0();
    }
    // The newest process through its set-up run.
    uint32_t set_up(uint32_t setup, uint32_t next) {
        const uint32_t p = child(children - 1);
        put32(p + kHandler, setup);
        frame(p);
        EXPECT_EQ(handler(p), next);
        return p;
    }
};

TEST_F(SteppedSpriteFlashTest, SpawnsFillTheWorkAreaUnderTheChannel3Owner) {
    ASSERT_EQ(sprite(74, 12, 77, 360), 1u);
    const uint32_t s = child(0);
    EXPECT_EQ(child_->call(0).a[0], kOwner);
    EXPECT_EQ(child_->call(0).a[1], ss::fx_sprite_168_process_descriptor);
    EXPECT_EQ(get_bytes(s + 0x90, 3), (std::vector<uint8_t>{74, 12, 77}));
    EXPECT_EQ(get_bytes(s + 0x94, 4), (std::vector<uint8_t>{200, 201, 202, 67}));
    EXPECT_EQ(get32(s + 0x98), kMaterial);
    EXPECT_EQ(get16(s + 0x9C), 0u);
    EXPECT_EQ(get16(s + 0xA0), 360u);

    ASSERT_EQ(flash(3.5f, 15.0f, -6.0f), 1u);
    const uint32_t f = child(1);
    EXPECT_EQ(child_->call(1).a[0], kOwner);
    EXPECT_EQ(child_->call(1).a[1], ss::fx_flash_process_descriptor);
    EXPECT_EQ(getf(ss::fx_flash_position), 3.5f);
    EXPECT_EQ(getf(ss::fx_flash_position + 4), 15.0f);
    EXPECT_EQ(getf(ss::fx_flash_position + 8), -6.0f);
    EXPECT_EQ(get_bytes(f + 0x94, 4), (std::vector<uint8_t>{176, 177, 178, 128}));
    EXPECT_EQ(get32(f + 0x98), kMaterial);
    EXPECT_EQ(get16(f + 0x9C), 0u);
    EXPECT_EQ(get16(f + 0xA0), 9u);
}

TEST_F(SteppedSpriteFlashTest, AnEmptyPoolWritesNothing) {
    pool_empty = true;
    putf(ss::fx_flash_position, 1.0f);
    const auto before = snapshot();
    EXPECT_EQ(sprite(1, 2, 3, 10), 0u);
    EXPECT_EQ(flash(3.5f, 15.0f, -6.0f), 0u);
    expect_only_changed(before, {});
}

TEST_F(SteppedSpriteFlashTest, SetupsFillTheSlot) {
    const struct {
        bool is_flash;
        uint32_t drawing, texture, yaw;
        float x, y, z;
        std::vector<uint8_t> colour;
    } cases[] = {
        {false, 167, 168, 0, 255.0f, 255.0f, 255.0f, {200, 201, 202, 67}},
        {true, 169, 170, 0x1000, 3.5f, 15.0f, -6.0f, {176, 177, 178, 128}},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        const uint32_t p = c.is_flash
                               ? (flash(3.5f, 15.0f, -6.0f), set_up(ss::fx_flash_setup, ss::fx_flash_update))
                               : (sprite(255, 255, 255, 10), set_up(ss::fx_sprite_168_setup, ss::fx_sprite_168_update));
        ASSERT_EQ(object_->count(), 1u);
        EXPECT_EQ(object_->call().a[1], lib::fx_sprite_object_descriptor);
        const uint32_t s = slot_of(p);
        ASSERT_EQ(model_->count(), 1u);
        EXPECT_EQ(model_->call().a[0], p);
        EXPECT_EQ(model_->call().a[1], 0u);
        EXPECT_EQ(model_->call().a[2], c.drawing);
        EXPECT_EQ(model_->call().a[3], 0u);
        ASSERT_EQ(texture_->count(), 1u);
        EXPECT_EQ(texture_->call().a[1], s + 0x40);
        EXPECT_EQ(textures()[0], (std::pair<uint32_t, uint32_t>{c.texture, 0}));
        EXPECT_EQ(getf(s + 0x04), c.x);
        EXPECT_EQ(getf(s + 0x08), c.y);
        EXPECT_EQ(getf(s + 0x0C), c.z);
        EXPECT_EQ(get16(s + 0x12), c.yaw);
        EXPECT_EQ(get16(s + 0x10), 0u);
        EXPECT_EQ(get16(s + 0x14), 0u);
        EXPECT_EQ(get_bytes(s + 0x48, 4), c.colour);
        EXPECT_EQ(get32(s + 0x24), 0x100u | kSlotFlagsPreset);
        EXPECT_EQ(getf(s + 0x18), 1.0f);
        EXPECT_EQ(getf(s + 0x1C), 1.0f);
        EXPECT_EQ(getf(s + 0x20), 1.0f);
        EXPECT_EQ(get32(s + 0x30), kMaterial | 0x40000000u);
    }
}

TEST_F(SteppedSpriteFlashTest, SetupsWithoutAFreeDisplayObjectWriteNothingAndTryAgain) {
    for (bool is_flash : {false, true}) {
        TearDown();
        SetUp();
        const uint32_t setup = is_flash ? ss::fx_flash_setup : ss::fx_sprite_168_setup;
        ASSERT_EQ(is_flash ? flash(1.0f, 2.0f, 3.0f) : sprite(1, 2, 3, 10), 1u);
        const uint32_t p = child(0);
        put32(p + kHandler, setup);
        objects_free = false;
        const auto before = snapshot();
        frame(p);
        frame(p);
        expect_only_changed(before, {});
        EXPECT_EQ(handler(p), setup);
        objects_free = true;
        frame(p);
        EXPECT_NE(handler(p), setup);
        EXPECT_EQ(getf(slot_of(p) + 0x20), 1.0f);
    }
}

TEST_F(SteppedSpriteFlashTest, TheSpriteStepsThroughItsFramesAndEndsWhenItsCounterReachesTheDuration) {
    // K = 8: entry trunc(8 × c / d) for c = 0 .. d.
    std::vector<uint32_t> for360;
    for (uint32_t k = 0; k < 8; k++) for360.insert(for360.end(), 45, 40 + k);
    for360.push_back(48);
    const struct {
        uint32_t duration;
        std::vector<uint32_t> shown;
    } cases[] = {
        {360, for360}, {3, {40, 42, 45, 48}}, {0, {48}},  // no time to step: the last entry, once
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        sprite(1, 2, 3, c.duration);
        const uint32_t p = set_up(ss::fx_sprite_168_setup, ss::fx_sprite_168_update);
        std::vector<uint32_t> shown;
        for (uint32_t run = 0; run < 1000 && !gone(p); run++) {
            frame(p);
            shown.push_back(textures().back().second);
            EXPECT_EQ(textures().back().first, 168u);
            EXPECT_EQ(texture_->calls().back().a[1], slot_of(p) + 0x40);
        }
        EXPECT_EQ(shown, c.shown) << "duration " << c.duration;
        EXPECT_EQ(destroyed.size(), 1u);
    }
}

TEST_F(SteppedSpriteFlashTest, AFlashLastsFourFramesAtTheLastSpawnedPosition) {
    for (uint32_t extra : {0u, 9u, 1000u}) {
        TearDown();
        SetUp();
        ASSERT_EQ(flash(1.0f, 2.0f, 3.0f, extra), 1u);
        ASSERT_EQ(flash(-4.0f, 5.0f, -6.0f, extra), 1u);
        // Both set up after the second spawn: both at its position.
        for (uint32_t i : {0u, 1u}) {
            const uint32_t p = child(i);
            put32(p + kHandler, ss::fx_flash_setup);
            frame(p);
            EXPECT_EQ(getf(slot_of(p) + 0x04), -4.0f);
            EXPECT_EQ(getf(slot_of(p) + 0x0C), -6.0f);
        }
        const uint32_t p = child(0);
        int runs = 0;
        while (!gone(p) && runs < 100) {
            frame(p);
            runs++;
            EXPECT_EQ(textures().back(), (std::pair<uint32_t, uint32_t>{170, 0}));
        }
        EXPECT_EQ(runs, 4) << "extra " << extra;
    }
}

}  // namespace
