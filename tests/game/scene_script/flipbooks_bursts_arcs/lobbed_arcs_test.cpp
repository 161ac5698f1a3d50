// Lobbed arcs: the arc routines' speed, fall and heights, a flight time of 0,
// the lob's spawn routine, its flight frame by frame to the end point, and
// the burst of 30 lobs toward shifted end points.
#include <gtest/gtest.h>

#include <vector>

#include "flipbook_fixture.h"

namespace flipbook_test {
namespace {

class LobTest : public FlipbookTest {
protected:
    float height_at(int32_t t) {
        call(ss::scene_arc_height_at, {static_cast<uint32_t>(t)});
        return ctx()->f0.fl;
    }
    void arc_set(float h, int32_t flight) {
        ctx()->f12.fl = h;
        args({0, static_cast<uint32_t>(flight)});
        run_at(ss::scene_arc_set);
    }
    uint32_t lob_spawn(float sx, float sz, float ex, float ez, float sy, float h, uint32_t flight) {
        return call_f(ss::scene_fx_lob_spawn, sx, sz, {0, 0, bits(ex), bits(ez), bits(sy), bits(h), flight});
    }
};

// h = 40 over T = 20: v = 8, g = 0.8; height 0 at the start, 40 half way, 0
// at the landing and below the start after it.
TEST_F(LobTest, ArcSetGivesSpeedAndFallOfItsPeakAndFlight) {
    arc_set(40.0f, 20);
    EXPECT_EQ(getf(ss::scene_arc_speed), 8.0f);
    EXPECT_EQ(getf(ss::scene_arc_gravity), 0.8f);
    const std::pair<int32_t, float> heights[] = {{0, 0.0f}, {10, 40.0f}, {20, 0.0f}, {5, 30.0f}};
    for (const auto& [t, h] : heights) EXPECT_EQ(height_at(t), h) << t;
    EXPECT_LT(height_at(21), 0.0f);
    EXPECT_LT(height_at(40), height_at(21));
}

// A flight time of 0 would divide by zero: the last arc stays as it was.
TEST_F(LobTest, ArcSetWithFlight0KeepsTheLastArc) {
    arc_set(40.0f, 20);
    const auto before = snapshot();
    arc_set(12.0f, 0);
    expect_only_changed(before, {});
    EXPECT_EQ(height_at(10), 40.0f);
}

TEST_F(LobTest, SpawnKeepsTheEndsAndTheArcUnderTheHost) {
    const uint32_t p = child(0);
    put16(p + 0xB0, 0xEEEE);
    const auto before = snapshot();
    EXPECT_EQ(lob_spawn(1.5f, -2.0f, 100.0f, 50.0f, 5.0f, 40.0f, 0xABCD0014), 1u);
    ASSERT_EQ(child_->count(), 1u);
    EXPECT_EQ(child_->call().a[0], kOwner);
    EXPECT_EQ(child_->call().a[1], ss::scene_fx_lob_descriptor);
    const float expected[7] = {1.5f, -2.0f, 100.0f, 50.0f, 5.0f, 8.0f, 0.8f};
    for (uint32_t i = 0; i < 7; i++) EXPECT_EQ(getf(p + 0x90 + 4 * i), expected[i]) << i;
    EXPECT_EQ(get16(p + 0xB0), 0u);
    EXPECT_EQ(get16(p + 0xB2), 20u);
    expect_only_changed(before, {{p + 0x90, p + 0xAC}, {p + 0xB0, p + 0xB4}});
}

TEST_F(LobTest, SpawnWithTheProcessPoolEmptyAnswers0AndWritesNothing) {
    pool_empty = true;
    const auto before = snapshot();
    EXPECT_EQ(lob_spawn(0.0f, 0.0f, 100.0f, 0.0f, 0.0f, 40.0f, 20), 0u);
    expect_only_changed(before, {});
}

// From the spawn through the set-up: the lob flies T + 1 frames, half way at
// t = T / 2 and on the end point at its start height in the last frame; a
// peak of 0 flies straight at the start height.
TEST_F(LobTest, LobFliesToTheEndPointAndLandsInItsLastFrame) {
    struct Case {
        float peak, start_y;
        float mid_y;  // at t = 10
    };
    const Case cases[] = {{40.0f, 5.0f, 45.0f}, {0.0f, 5.0f, 5.0f}, {-10.0f, 0.0f, -10.0f}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        SCOPED_TRACE(c.peak);
        ASSERT_EQ(lob_spawn(0.0f, 10.0f, 100.0f, -30.0f, c.start_y, c.peak, 20), 1u);
        const uint32_t p = set_up(child(0), ss::fx_billboard_883_setup);
        ASSERT_EQ(handler(p), ss::fx_billboard_883_update);
        const uint32_t slot = slot_of(p);
        EXPECT_EQ(getf(slot + 0x04), 0.0f);
        EXPECT_EQ(getf(slot + 0x08), c.start_y);
        EXPECT_EQ(getf(slot + 0x0C), 10.0f);
        for (uint32_t t = 0; t <= 20; t++) {
            ASSERT_TRUE(destroyed.empty()) << "ended before frame " << t;
            frame(p);
            if (c.peak == 0.0f) {
                EXPECT_EQ(getf(slot + 0x08), c.start_y) << t;
            }
            if (t == 10) {
                EXPECT_EQ(getf(slot + 0x04), 50.0f);
                EXPECT_EQ(getf(slot + 0x08), c.mid_y);
                EXPECT_EQ(getf(slot + 0x0C), -10.0f);
            }
            EXPECT_EQ(get16(p + 0xB0), t + 1);
        }
        EXPECT_EQ(getf(slot + 0x04), 100.0f);
        EXPECT_EQ(getf(slot + 0x08), c.start_y);
        EXPECT_EQ(getf(slot + 0x0C), -30.0f);
        EXPECT_EQ(destroyed, std::vector<uint32_t>{p});
    }
}

// Every frame turns the lob to the camera, yaw and pitch.
TEST_F(LobTest, LobFacesTheCameraEveryFrame) {
    ASSERT_EQ(lob_spawn(0.0f, 0.0f, 100.0f, 0.0f, 0.0f, 40.0f, 20), 1u);
    const uint32_t p = set_up(child(0), ss::fx_billboard_883_setup);
    const uint32_t slot = slot_of(p);
    angles = {0x0300, 0x1100};
    frame(p);
    EXPECT_EQ(get16(slot + 0x12), 0x1300u);
    EXPECT_EQ(get16(slot + 0x10), 0x1100u);
}

// A flight time of 0 would divide by zero: the spawn keeps v and g at 0 and
// the lob ends in its first frame without moving.
TEST_F(LobTest, LobWithFlight0EndsInItsFirstFrame) {
    ASSERT_EQ(lob_spawn(1.0f, 2.0f, 100.0f, 0.0f, 3.0f, 40.0f, 0), 1u);
    const uint32_t p = child(0);
    EXPECT_EQ(getf(p + 0xA4), 0.0f);
    EXPECT_EQ(getf(p + 0xA8), 0.0f);
    set_up(p, ss::fx_billboard_883_setup);
    const auto before = snapshot();
    frame(p);
    EXPECT_EQ(destroyed, std::vector<uint32_t>{p});
    expect_only_changed(before, {{kList, kList + 4}});
}

// 30 lobs: per lob the x shift, the z shift and the peak's share are drawn in
// this order; end point + (r - 0.5) x spread, peak = largest x r.
TEST_F(LobTest, BurstThrowsThirtyLobsTowardShiftedEndPoints) {
    fake_randoms();
    auto& spawner = fake(ss::scene_fx_lob_spawn).records_stack(3).returns(1);
    for (int i = 0; i < 30; i++) randoms.insert(randoms.end(), {0.0f, 1.0f, 0.5f});
    randoms[3] = 0.75f;
    randoms[5] = 0.25f;
    call_f(ss::scene_fx_lob_burst, 1.0f, 2.0f,
           {0, 0, bits(100.0f), bits(50.0f), bits(3.0f), bits(40.0f), bits(8.0f), 20});
    ASSERT_EQ(spawner.count(), 30u);
    EXPECT_TRUE(randoms.empty());
    const struct { float ex, ez, peak; } expected[] = {{96.0f, 54.0f, 20.0f}, {102.0f, 54.0f, 10.0f}};
    for (size_t i = 0; i < 2; i++) {
        const auto& c = spawner.call(i);
        EXPECT_EQ(c.f12, 1.0f);
        EXPECT_EQ(c.f14, 2.0f);
        EXPECT_EQ(game::bits_f32(c.a[2]), expected[i].ex);
        EXPECT_EQ(game::bits_f32(c.a[3]), expected[i].ez);
        EXPECT_EQ(game::bits_f32(c.stack[0]), 3.0f);
        EXPECT_EQ(game::bits_f32(c.stack[1]), expected[i].peak);
        EXPECT_EQ(c.stack[2], 20u);
    }
}

// Lobs refused for want of a process are not tried again.
TEST_F(LobTest, BurstGoesOnPastRefusedLobs) {
    fake_randoms();
    pool_empty = true;
    call_f(ss::scene_fx_lob_burst, 1.0f, 2.0f,
           {0, 0, bits(100.0f), bits(50.0f), bits(3.0f), bits(40.0f), bits(8.0f), 20});
    EXPECT_EQ(child_->count(), 30u);
    EXPECT_EQ(children, 0u);
}

}  // namespace
}  // namespace flipbook_test
