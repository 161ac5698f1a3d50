// The flicker sprite: the placement that pulls every flicker toward a centre,
// the spawn's work area, and cycles of four frames (images 0, 1, 2, 0 of its
// kind) until its count of cycles is done.
#include <gtest/gtest.h>

#include <vector>

#include "spawn_fixture.h"

namespace {

using namespace spawn_test;

class FlickerTest : public SpawnTest {
protected:
    void SetUp() override {
        SpawnTest::SetUp();
        // Distinct entries in the three image tables: 10 x kind + image.
        const uint32_t tables[] = {ss::scene_fx_flicker_images_0, ss::scene_fx_flicker_images_1,
                                   ss::scene_fx_flicker_images_2};
        for (uint32_t k = 0; k < 3; k++)
            for (uint32_t i = 0; i < 3; i++) put32(tables[k] + 4 * i, 10 * k + i);
        placement(0.0f, 0.0f, 1.0f);
    }

    void placement(float centre_x, float centre_z, float factor) {
        ctx()->f12.fl = centre_x;
        ctx()->f14.fl = centre_z;
        args({0, 0, bits(factor)});
        run_at(ss::scene_fx_flicker_placement_set);
    }

    // A spawn as the area scripts make it; words carry junk above the part read.
    uint32_t spawn_flicker(uint32_t kind, float x, float z, uint32_t cycles) {
        return spawn(ss::scene_fx_flicker_spawn,
                     {kind, bits(x), bits(6.5f), bits(z), 0xFFFF005A, 0x0001002D, 0x000200B4, bits(1.0f), bits(0.5f),
                      0x1FF, 0xFF, 0x178, 0xF4, 0x100, 0x7, 0xABCD1234, cycles});
    }

    // The images bound in `frames` updates, as 10 x kind + image.
    std::vector<uint32_t> images(unsigned frames, uint32_t table) {
        std::vector<uint32_t> shown;
        for (unsigned i = 0; i < frames; i++) {
            const size_t before = resolve_->count();
            EXPECT_EQ(destroy_->count(), 0u) << "ended before update " << i + 1;
            turn(ss::fx_variant_update);
            EXPECT_EQ(resolve_->count(), before + 1);
            const auto& c = resolve_->call(before);
            EXPECT_EQ(c.a[0], kProcess);
            EXPECT_EQ(c.a[1], kSlot + 0x40);
            EXPECT_EQ(c.a[2], table);
            shown.push_back(c.a[3]);
        }
        return shown;
    }
};

TEST_F(FlickerTest, PlacementSetKeepsCentreAndFactor) {
    placement(10.0f, -20.0f, 0.8f);
    EXPECT_EQ(getf(ss::scene_fx_flicker_placement), 10.0f);
    EXPECT_EQ(getf(ss::scene_fx_flicker_placement + 4), -20.0f);
    EXPECT_EQ(getf(ss::scene_fx_flicker_placement + 8), 0.8f);
}

TEST_F(FlickerTest, SpawnPullsXAndZTowardTheCentre) {
    const struct {
        float factor, x, z;
    } cases[] = {{0.8f, 18.0f, 4.0f}, {1.0f, 20.0f, 0.0f}, {0.0f, 10.0f, 20.0f}, {-1.0f, 0.0f, 40.0f}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        SCOPED_TRACE(c.factor);
        placement(10.0f, 20.0f, c.factor);
        ASSERT_EQ(spawn_flicker(0, 20.0f, 0.0f, 1), 1u);
        EXPECT_EQ(getf(kProcess + 0x90), c.x);
        EXPECT_EQ(getf(kProcess + 0x94), 6.5f);  // y as given
        EXPECT_EQ(getf(kProcess + 0x98), c.z);
    }
}

TEST_F(FlickerTest, SpawnKeepsTheSpriteWorkArea) {
    for (uint32_t at = 0x90; at < 0xB4; at += 4) put32(kProcess + at, 0xEEEEEEEE);
    const auto before = snapshot();
    EXPECT_EQ(spawn_flicker(0x12345602, 1.0f, 2.0f, 0xFFFFFF03), 1u);
    expect_spawned_from(ss::scene_fx_flicker_descriptor);
    EXPECT_EQ(getf(kProcess + 0x90), 1.0f);
    EXPECT_EQ(getf(kProcess + 0x98), 2.0f);
    EXPECT_EQ(get16(kProcess + 0x9C), 180u);  // about z
    EXPECT_EQ(get16(kProcess + 0x9E), 90u);   // about x
    EXPECT_EQ(get16(kProcess + 0xAC), 45u);   // about y
    EXPECT_EQ(get_bytes(kProcess + 0xA0, 11), (std::vector<uint8_t>{255, 255, 120, 16, 244, 0, 7, 8, 2, 0, 3}));
    EXPECT_EQ(get16(kProcess + 0xB0), 0u);
    EXPECT_EQ(get16(kProcess + 0xB2), 0x1234u);
    expect_only_changed(
        before,
        {{kProcess + 0x90, kProcess + 0xAB}, {kProcess + 0xAC, kProcess + 0xAE}, {kProcess + 0xB0, kProcess + 0xB4}});
}

TEST_F(FlickerTest, NoFreeProcessAnswers0) {
    expect_refused_when_pool_empty(ss::scene_fx_flicker_spawn, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
}

// From the spawn through the set-up state to the last cycle: two cycles of
// images 0, 1, 2, 0, and the end in the eighth update.
TEST_F(FlickerTest, EachKindCyclesItsOwnImagesAndEndsAfterItsCycles) {
    const struct {
        uint32_t kind, table, first_table, first_entry;
    } kinds[] = {{0, 1084, 1084, 0}, {1, 1084, 1084, 3}, {2, 1085, 1085, 0}};
    for (const auto& k : kinds) {
        TearDown();
        SetUp();
        SCOPED_TRACE(k.kind);
        ASSERT_EQ(spawn_flicker(k.kind, 0.0f, 0.0f, 2), 1u);
        turn(ss::fx_variant_setup);
        // The set-up state's first image; the updates cycle the kind's table.
        expect_texture(k.first_table, k.first_entry);
        const uint32_t t = 10 * k.kind;
        EXPECT_EQ(images(8, k.table), (std::vector<uint32_t>{t, t + 1, t + 2, t, t, t + 1, t + 2, t}));
        ASSERT_EQ(destroy_->count(), 1u);
        EXPECT_EQ(destroy_->call().a[0], kProcess);
        EXPECT_EQ(get8(kProcess + 0xA9), 2u);
        EXPECT_EQ(get16(kProcess + 0xB0), 0u);
    }
}

TEST_F(FlickerTest, CycleCount0Or1EndsAfterTheFirstCycle) {
    for (uint32_t cycles : {0u, 1u}) {
        TearDown();
        SetUp();
        SCOPED_TRACE(cycles);
        ASSERT_EQ(spawn_flicker(0, 0.0f, 0.0f, cycles), 1u);
        EXPECT_EQ(images(4, 1084), (std::vector<uint32_t>{0, 1, 2, 0}));
        EXPECT_EQ(destroy_->count(), 1u);
    }
}

TEST_F(FlickerTest, AKindWithoutImagesDoesNothingAndStays) {
    for (uint32_t kind : {3u, 255u}) {
        TearDown();
        SetUp();
        SCOPED_TRACE(kind);
        ASSERT_EQ(spawn_flicker(kind, 0.0f, 0.0f, 1), 1u);
        const auto before = snapshot();
        const size_t calls = call_log().size();
        for (int i = 0; i < 12; i++) turn(ss::fx_variant_update);
        expect_only_changed(before, {});
        EXPECT_EQ(call_log().size(), calls);
    }
}

}  // namespace
