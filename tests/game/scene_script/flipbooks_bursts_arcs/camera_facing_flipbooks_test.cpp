// Camera-facing flipbooks: the three spawn routines, the images the cycling
// and the once-playing kinds bind frame by frame, the frame in which each
// ends, a duration of 0, and the facing renewed in every frame.
#include <gtest/gtest.h>

#include <vector>

#include "flipbook_fixture.h"

namespace flipbook_test {
namespace {

class FlipbookKinds : public FlipbookTest {
protected:
    void SetUp() override {
        FlipbookTest::SetUp();
        // Each kind's frame table names its images by distinct entries.
        fill_images(ss::scene_fx_cycle20a_images, 20, 1000);
        fill_images(ss::scene_fx_cycle20b_images, 20, 2000);
        fill_images(ss::scene_fx_play8_images, 8, 3000);
        fill_images(ss::scene_fx_play12_images, 12, 4000);
    }
    void fill_images(uint32_t table, uint32_t n, uint32_t first) {
        for (uint32_t i = 0; i < n; i++) put32(table + 4 * i, first + i);
    }

    // Runs frames until the process is destroyed (at most `limit`); the
    // texture entries bound, in order.
    std::vector<uint32_t> play(uint32_t p, uint32_t table, unsigned limit, unsigned& frames) {
        frames = 0;
        while (!gone(p) && frames < limit) {
            frame(p);
            frames++;
        }
        std::vector<uint32_t> entries;
        for (const auto& [t, entry] : textures()) {
            EXPECT_EQ(t, table);
            entries.push_back(entry);
        }
        return entries;
    }
};

struct Spawner {
    uint32_t routine, descriptor;
};
const Spawner kSpawners[] = {
    {ss::scene_fx_billboard_spawn_1, ss::scene_fx_billboard_descriptor_1},
    {ss::scene_fx_billboard_spawn_2, ss::scene_fx_billboard_descriptor_2},
    {ss::scene_fx_billboard_spawn_3, ss::scene_fx_billboard_descriptor_3},
};

TEST_F(FlipbookKinds, SpawnersFillTheWorkAreaUnderTheHost) {
    for (const Spawner& s : kSpawners) {
        TearDown();
        SetUp();
        const uint32_t p = child(0);
        put16(p + 0xB0, 0xEEEE);
        const auto before = snapshot();
        EXPECT_EQ(call_f(s.routine, 1.5f, -2.25f,
                         {0, 0, bits(3.0f), bits(2.0f), bits(4.0f), bits(-8.0f), bits(0.5f), 0xABCD002D}),
                  1u);
        ASSERT_EQ(child_->count(), 1u);
        EXPECT_EQ(child_->call().a[0], kOwner);
        EXPECT_EQ(child_->call().a[1], s.descriptor);
        const float expected[7] = {1.5f, -2.25f, 3.0f, 2.0f, 4.0f, -8.0f, 0.5f};
        for (uint32_t i = 0; i < 7; i++) EXPECT_EQ(getf(p + 0x90 + 4 * i), expected[i]) << i;
        EXPECT_EQ(get16(p + 0xB0), 0u);
        EXPECT_EQ(get16(p + 0xB2), 45u);  // the low half of its word
        expect_only_changed(before, {{p + 0x90, p + 0xAC}, {p + 0xB0, p + 0xB4}});
    }
}

TEST_F(FlipbookKinds, SpawnersWithTheProcessPoolEmptyAnswer0AndWriteNothing) {
    for (const Spawner& s : kSpawners) {
        TearDown();
        SetUp();
        pool_empty = true;
        const auto before = snapshot();
        EXPECT_EQ(call_f(s.routine, 1.5f, 2.0f, {0, 0, bits(3.0f), bits(1.0f), bits(1.0f), bits(1.0f), bits(1.0f), 10}),
                  0u);
        expect_only_changed(before, {});
    }
}

// Image counter mod 20 of model table 733, the counter taken before its
// step; the process ends once the counter passes the duration, so a duration
// of T gives T + 1 frames (a duration of 0 one frame with image 0).
TEST_F(FlipbookKinds, CyclingKindsRepeatTwentyImagesUntilTheCounterPassesTheDuration) {
    struct Case {
        uint32_t update, first_entry;
        uint16_t duration;
        std::vector<uint32_t> images;
    };
    std::vector<uint32_t> forty_six;
    for (uint32_t i = 0; i < 46; i++) forty_six.push_back(i % 20);
    const Case cases[] = {
        {ss::fx_billboard_733_cyan_update, 1000, 45, forty_six},
        {ss::fx_billboard_733_update, 2000, 45, forty_six},
        {ss::fx_billboard_733_update, 2000, 0, {0}},
        {ss::fx_billboard_733_cyan_update, 1000, 2, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        SCOPED_TRACE(c.duration);
        const uint32_t p = running(c.update);
        put16(p + 0xB2, c.duration);
        unsigned frames = 0;
        const auto entries = play(p, 733, 100, frames);
        ASSERT_EQ(entries.size(), c.images.size());
        for (size_t i = 0; i < entries.size(); i++) EXPECT_EQ(entries[i], c.first_entry + c.images[i]) << i;
        EXPECT_EQ(frames, c.images.size());
        EXPECT_EQ(destroyed, std::vector<uint32_t>{p});
        EXPECT_EQ(get16(p + 0xB0), c.images.size());
        for (const auto& call : texture_->calls()) EXPECT_EQ(call.a[1], slot_of(p) + 0x40);
    }
}

// Image trunc(N x counter / duration) of the kind's N images; the process
// ends in the frame whose step reaches the duration (T frames).
TEST_F(FlipbookKinds, PlayingKindsSpreadTheirImagesOnceOverTheDuration) {
    struct Case {
        uint32_t update, table, first_entry;
        uint16_t duration;
        std::vector<uint32_t> images;
    };
    const Case cases[] = {
        {ss::fx_billboard_1137_update, 1137, 3000, 16, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7}},
        {ss::fx_billboard_1137_update, 1137, 3000, 3, {0, 2, 5}},
        {ss::fx_billboard_1137_update, 1137, 3000, 1, {0}},
        {ss::fx_sprite_1138_update, 1138, 4000, 24, {0, 0, 1, 1, 2, 2, 3, 3, 4,  4,  5,  5,
                                                     6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11}},
        {ss::fx_sprite_1138_update, 1138, 4000, 5, {0, 2, 4, 7, 9}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        SCOPED_TRACE(c.duration);
        const uint32_t p = running(c.update);
        put16(p + 0xB2, c.duration);
        unsigned frames = 0;
        const auto entries = play(p, c.table, 100, frames);
        ASSERT_EQ(entries.size(), c.images.size());
        for (size_t i = 0; i < entries.size(); i++) EXPECT_EQ(entries[i], c.first_entry + c.images[i]) << i;
        EXPECT_EQ(frames, c.duration);
        EXPECT_EQ(destroyed, std::vector<uint32_t>{p});
    }
}

// A duration of 0 would divide 0 by 0 for the image: the effect ends in its
// first frame, binding nothing and writing nothing.
TEST_F(FlipbookKinds, PlayingKindsWithDuration0EndAtOnce) {
    for (const uint32_t update : {ss::fx_billboard_1137_update, ss::fx_sprite_1138_update}) {
        TearDown();
        SetUp();
        const uint32_t p = running(update);
        const auto before = snapshot();
        frame(p);
        EXPECT_EQ(destroyed, std::vector<uint32_t>{p});
        EXPECT_EQ(texture_->count(), 0u);
        EXPECT_EQ(atan_->count(), 0u);
        expect_only_changed(before, {{kList, kList + 4}});
    }
}

// Every frame turns the quad back toward the eye: yaw = heading + half a
// turn, pitch = elevation, both 13 bits; rotation z stays.
TEST_F(FlipbookKinds, EveryFrameFacesTheCamera) {
    for (const uint32_t update : {ss::fx_billboard_733_cyan_update, ss::fx_billboard_733_update,
                                  ss::fx_billboard_1137_update, ss::fx_sprite_1138_update}) {
        TearDown();
        SetUp();
        camera(1.0f, 2.0f, 3.0f, 4.0f, 6.0f, 15.0f);  // looking along 3, 4, 12
        const uint32_t p = running(update);
        put16(p + 0xB2, 10);
        const uint32_t slot = slot_of(p);
        put16(slot + 0x14, 0x4321);
        angles = {0x1800, 0x0123, 0x0400, 0x1FFF};
        frame(p);
        EXPECT_EQ(get16(slot + 0x12), 0x0800u);
        EXPECT_EQ(get16(slot + 0x10), 0x0123u);
        frame(p);
        EXPECT_EQ(get16(slot + 0x12), 0x1400u);
        EXPECT_EQ(get16(slot + 0x10), 0x1FFFu);
        EXPECT_EQ(get16(slot + 0x14), 0x4321u);
        ASSERT_EQ(atan_->count(), 4u);
        EXPECT_EQ(atan_->call(0).f12, 3.0f);
        EXPECT_EQ(atan_->call(0).f14, 12.0f);
        EXPECT_EQ(atan_->call(1).f12, 4.0f);
        EXPECT_EQ(atan_->call(1).f14, std::sqrt(153.0f));
    }
}

// From the spawn routine through the set-up to the last frame: the opacity
// passed on the stack becomes the alpha (0xFF for a negative one), and the
// per-frame state takes over from the set-up.
TEST_F(FlipbookKinds, SpawnedFlipbookSetsUpAndRunsItsFrames) {
    const std::pair<float, uint8_t> cases[] = {{0.5f, 127}, {1.0f, 255}, {-0.25f, 255}};
    for (const auto& [opacity, alpha] : cases) {
        TearDown();
        SetUp();
        ASSERT_EQ(call_f(ss::scene_fx_billboard_spawn_2, 1.0f, 2.0f,
                         {0, 0, bits(3.0f), bits(1.0f), bits(1.0f), bits(1.0f), bits(opacity), 2}),
                  1u);
        const uint32_t p = set_up(child(0), ss::fx_billboard_733_setup);
        EXPECT_EQ(handler(p), ss::fx_billboard_733_update);
        EXPECT_EQ(get8(slot_of(p) + 0x4B), alpha) << opacity;
        for (int i = 0; i < 3; i++) frame(p);
        EXPECT_EQ(destroyed, std::vector<uint32_t>{p});
    }
}

}  // namespace
}  // namespace flipbook_test
