// The take-over dispatcher: the exit on a cleared owner, the groups, the
// climb's start, approach and loop, the release, the traverse and the search
// for a climb's start spot.
#include <gtest/gtest.h>

#include "takeover_fixture.h"

namespace takeover_test {
namespace {

namespace c = sym::companion;

constexpr double kD1 = 12.5, kD2 = 20.25, kD3 = 31.75;

class DispatchTest : public TakeoverTest {
protected:
    void SetUp() override {
        TakeoverTest::SetUp();
        putd(c::climb_probe_height_1, kD1);
        putd(c::climb_probe_height_2, kD2);
        putd(c::climb_probe_height_3, kD3);
        put16(gs(0x04), 9);
        player_at(100.0f, 5.0f, 200.0f, 0);
        put16(kStatus, 0x00C3);
        put32(kProcess + 0x2C, 0x3E0);
        put8(gs(0x230), 1);
    }
    void spot(uint32_t table, int i, uint8_t scene, float x, float z) {
        put8(table + 12 * i, scene);
        putf(table + 12 * i + 4, x);
        putf(table + 12 * i + 8, z);
    }
    void end_spots(uint32_t table, int i) { put8(table + 12 * i, 0xFF); }
    uint32_t find(float x, float z, uint32_t selector) {
        ctx()->f12.fl = x;
        ctx()->f14.fl = z;
        args({0, 0, selector});
        run_at(c::takeover_spot_find);
        return v0();
    }
    // Sets the player's yaw so that the stick pushed up on screen points `rel`
    // away from its facing (the camera looks along yaw 0x800).
    void stick_at(uint32_t rel) {
        put16(gs(0x232), 0x800);
        put16(kModel + 0x12, static_cast<uint16_t>((0x2000 - rel) & 0x1FFF));
        stick(0, 60);
    }
    uint32_t climb_dir() const { return climb_->calls().back().a[3]; }
    uint32_t traverse_dir() const { return traverse_->calls().back().a[3]; }
};

TEST_F(DispatchTest, OwnerZeroEndsAnyTakeOverBeforeItsGroupRuns) {
    const uint8_t kinds[] = {0, 5, 10, 11, 12, 13, 25, 30, 42, 45, 200};
    put32(kOwner, 0);
    contact_ = true;
    attribute_ = 3;
    for (uint8_t k : kinds) {
        SCOPED_TRACE(int{k});
        kind(k);
        put16(kStatus, 0x00C3);
        put16(kAnimation + 0x18, 0x1234);
        put8(gs(0x230), 1);
        const size_t gotos = goto_->count();
        frame();
        EXPECT_EQ(kind(), 0);
        EXPECT_EQ(get16(kStatus), 0x0083);
        EXPECT_EQ(get16(kAnimation + 0x18), 0);
        EXPECT_EQ(get8(gs(0x230)), 0);
        ASSERT_EQ(goto_->count(), gotos + 1);
        EXPECT_EQ(goto_->calls().back().a[0], kProcess);
        EXPECT_EQ(went_to(), kFreeControl);
    }
    EXPECT_EQ(probe_->count(), 0u);
    EXPECT_EQ(climb_->count(), 0u);
    EXPECT_EQ(traverse_->count(), 0u);
    EXPECT_EQ(animate_->count(), 0u);  // the object-bound step never ran
    EXPECT_EQ(parts_->count(), 0u);
}

TEST_F(DispatchTest, GroupsTwoAndFiveUpIdleWhileTheObjectGroupRunsItsStep) {
    auto& bound = fake(c::func_8037C8F8_1305F08);
    for (uint8_t k : {20, 25, 29, 50, 77, 255}) {
        SCOPED_TRACE(int{k});
        kind(k);
        const auto before = snapshot({{sym::game_state, sym::game_state + 0x1000}, {0x80600000, 0x80600C00}});
        frame();
        expect_only_changed(before, {{gs(0x230), gs(0x231)}});
        EXPECT_EQ(kind(), k);
    }
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(bound.count(), 0u);

    kind(7);
    frame();
    ASSERT_EQ(bound.count(), 1u);
    EXPECT_EQ(bound.call().a[0], kProcess);
    EXPECT_EQ(bound.call().a[1], kList);
    EXPECT_EQ(bound.call().a[2], kAnimation);
    EXPECT_EQ(bound.call().a[3], 0u);
    EXPECT_EQ(goto_->count(), 0u);
}

TEST_F(DispatchTest, ReleaseGivesThePlayerBackAndKeepsTheOwner) {
    for (uint8_t k : {30, 39}) {
        SCOPED_TRACE(int{k});
        kind(k);
        put16(kStatus, 0x00C3);
        put16(kAnimation + 0x18, 5);
        put16(kCounter, 17);
        put32(kProcess + 0x2C, 0x360);
        velocity(1.0f, 2.0f, 3.0f);
        applied_.clear();
        frame();
        EXPECT_EQ(get16(kAnimation + 0x18), 0);
        EXPECT_EQ(get16(kStatus), 0x0083);
        EXPECT_EQ(vel(0), 0.0f);
        EXPECT_EQ(vel(1), 0.0f);
        EXPECT_EQ(vel(2), 0.0f);
        EXPECT_EQ(get32(kProcess + 0x2C), 0x3E0u);
        EXPECT_EQ(applied_, std::vector<uint32_t>{7});
        EXPECT_EQ(get16(kCounter), 0);
        EXPECT_EQ(kind(), 0);
        EXPECT_EQ(get32(kOwner), kOwnerProcess);
        EXPECT_EQ(went_to(), kFreeControl);
    }
}

TEST_F(DispatchTest, ClimbStartFacesTheSurfaceAndApproachesTheSpotOfItsTable) {
    // Kind 10 searches the second table, kind 11 the first.
    spot(c::spot_table_a, 0, 9, 110.0f, 190.0f);
    end_spots(c::spot_table_a, 1);
    spot(c::spot_table_b, 0, 9, 90.0f, 215.0f);
    end_spots(c::spot_table_b, 1);
    // The contact normal points along -x: the player faces +x (yaw 0x800).
    putf(gs(0xEE4), -1.0f);
    putf(gs(0xEE8), 0.0f);
    putf(gs(0xEEC), 0.0f);
    struct Case {
        uint8_t kind;
        float x, z;
    } cases[] = {{10, 90.0f, 215.0f}, {11, 110.0f, 190.0f}};
    contact_ = true;
    attribute_ = 3;
    for (const Case& k : cases) {
        SCOPED_TRACE(int{k.kind});
        kind(k.kind);
        velocity(1.0f, 2.0f, 3.0f);
        put32(kProcess + 0x2C, 0x3E0);
        const size_t probes = probe_->count();
        frame();
        ASSERT_EQ(probe_->count(), probes + 1);
        const auto& p = probe_->calls().back();
        EXPECT_EQ(p.f12, 100.0f);
        EXPECT_EQ(p.f14, static_cast<float>(5.0 + kD1));
        EXPECT_EQ(p.a[2], game::f32_bits(200.0f));
        EXPECT_EQ(p.a[3], game::f32_bits(100.0f));  // yaw 0: ahead is +z
        EXPECT_EQ(p.stack[0], game::f32_bits(static_cast<float>(5.0 + kD1)));
        EXPECT_EQ(p.stack[1], game::f32_bits(210.0f));

        EXPECT_EQ(get16(c::takeover_target_yaw), 0x800);
        EXPECT_EQ(getf(c::takeover_target_point), k.x);
        EXPECT_EQ(getf(c::takeover_target_point + 4), 5.0f);
        EXPECT_EQ(getf(c::takeover_target_point + 8), k.z);
        const auto& a = approach_->calls().back();
        EXPECT_EQ(a.f12, k.x);
        EXPECT_EQ(a.f14, 5.0f);
        EXPECT_EQ(a.a[2], game::f32_bits(k.z));
        EXPECT_EQ(a.a[3], game::f32_bits(3.0f));
        EXPECT_EQ(a.stack[0], 0x800u);

        EXPECT_EQ(kind(), 12);
        EXPECT_EQ(word54_->calls().back().a[0], 0u);
        EXPECT_EQ(vel(0), 0.0f);
        EXPECT_EQ(vel(1), 0.0f);
        EXPECT_EQ(vel(2), 0.0f);
        EXPECT_EQ(get32(kProcess + 0x2C), 0x3A0u);
    }
    EXPECT_EQ(climb_->count(), 0u);
    EXPECT_EQ(goto_->count(), 0u);
}

TEST_F(DispatchTest, ClimbApproachBlendsToStandingUntilArrived) {
    kind(12);
    contact_ = true;
    attribute_ = 3;
    arrived_ = 0;
    frame();
    EXPECT_EQ(kind(), 12);
    ASSERT_EQ(blend_->count(), 1u);
    const auto& b = blend_->call();
    EXPECT_EQ(b.a[0], kList);
    EXPECT_EQ(b.a[1], kAnimation);
    EXPECT_EQ(b.a[2], 0x1680041u);
    EXPECT_EQ(b.stack[1], 10u);
    arrived_ = 1;
    frame();
    EXPECT_EQ(kind(), 13);
    EXPECT_EQ(climb_->count(), 0u);

    // Without the wall ahead neither start nor approach runs: the climb leaves.
    for (uint8_t k : {10, 12}) {
        kind(k);
        contact_ = false;
        put32(kProcess + 0x54, 9);
        frame();
        EXPECT_EQ(kind(), k);
        EXPECT_EQ(climb_dir(), 3u);
        EXPECT_EQ(get32(kProcess + 0x54), 0u);
    }
    EXPECT_EQ(approach_->count(), 2u);
    EXPECT_EQ(applied_.size(), 0u);
}

TEST_F(DispatchTest, ClimbLoopDirectionFromTheWallAndTheStick) {
    struct Case {
        const char* name;
        std::vector<std::pair<bool, uint8_t>> probes;
        int16_t sy;
        uint32_t anim;
        uint32_t dir;
        std::vector<uint32_t> applied;
        uint32_t camera;  // 0: no camera mode set
        uint32_t stance;  // the stance word left (9 untouched)
    } cases[] = {
        {"wall, stick still", {{true, 3}, {true, 3}}, 0, 0x1680041, 0, {0}, 3, 0},
        {"wall, stick at 20 is not up", {{true, 3}, {true, 3}}, 20, 0x1680041, 0, {0}, 3, 0},
        {"wall, stick up, wall above", {{true, 3}, {true, 3}, {true, 3}}, 21, 0x168001F, 1, {0}, 4, 0},
        {"wall, stick up, no wall above", {{true, 3}, {true, 3}, {false, 0}}, 21, 0x1680041, 3, {}, 0, 9},
        {"wall ends at mid height", {{true, 3}, {true, 4}}, -40, 0x1680041, 3, {}, 0, 9},
        {"wall, stick down", {{true, 3}, {true, 3}}, -21, 0x1680041, 2, {0}, 3, 0},
        {"ledge", {{true, 4}}, 40, 0x1680041, 1, {0}, 2, 0},
        {"ladder, stick up", {{true, 10}}, 40, 0x168001F, 1, {1}, 4, 1},
        {"ladder, down, floor below", {{true, 10}, {true, 1}}, -40, 0x1680041, 3, {1}, 3, 1},
        {"ladder, down, no floor", {{true, 10}, {false, 0}}, -40, 0x1680041, 2, {1}, 3, 1},
        {"other surface", {{true, 7}}, 40, 0x1680041, 3, {}, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        kind(13);
        stick(0, k.sy);
        put32(kAnimation + 0x1C, k.anim);
        put32(kProcess + 0x54, 9);
        probes_.assign(k.probes.begin(), k.probes.end());
        applied_.clear();
        const size_t probes = probe_->count(), cameras = camera_->count();
        frame();
        EXPECT_EQ(probe_->count() - probes, k.probes.size());
        EXPECT_EQ(climb_dir(), k.dir);
        EXPECT_EQ(applied_, k.applied);
        if (k.camera != 0) {
            ASSERT_EQ(camera_->count(), cameras + 1);
            EXPECT_EQ(camera_->calls().back().a[0], k.camera);
        } else {
            EXPECT_EQ(camera_->count(), cameras);
        }
        EXPECT_EQ(get32(kProcess + 0x54), k.stance);
        EXPECT_EQ(kind(), 13);
    }
    const auto& step = climb_->calls().back();
    EXPECT_EQ(step.a[0], kProcess);
    EXPECT_EQ(step.a[1], kList);
    EXPECT_EQ(step.a[2], kAnimation);
}

TEST_F(DispatchTest, ClimbProbesReachAheadAtEachHeight) {
    kind(13);
    player_at(100.0f, 5.0f, 200.0f, 0x800);  // facing +x
    stick(0, 40);
    probes_.assign({{true, 3}, {true, 3}, {true, 3}});
    frame();
    ASSERT_EQ(probe_->count(), 3u);
    const double heights[] = {kD1, kD2, kD3};
    for (int i = 0; i < 3; i++) {
        const auto& p = probe_->call(i);
        const float y = static_cast<float>(5.0 + heights[i]);
        EXPECT_EQ(p.f14, y) << i;
        EXPECT_EQ(p.a[3], game::f32_bits(110.0f)) << i;
        EXPECT_EQ(p.stack[0], game::f32_bits(y)) << i;
        EXPECT_EQ(p.stack[1], game::f32_bits(200.0f)) << i;
    }
    // The ladder's look below goes 50 straight down.
    kind(13);
    stick(0, -40);
    probes_.assign({{true, 10}, {false, 0}});
    frame();
    const auto& down = probe_->calls().back();
    EXPECT_EQ(down.f12, 100.0f);
    EXPECT_EQ(down.f14, 5.0f);
    EXPECT_EQ(down.a[3], game::f32_bits(100.0f));
    EXPECT_EQ(down.stack[0], game::f32_bits(-45.0f));
    EXPECT_EQ(down.stack[1], game::f32_bits(200.0f));
}

TEST_F(DispatchTest, TraverseDirectionByTheStickRelativeToTheFacing) {
    struct Case {
        uint32_t rel;
        uint32_t dir;
    } cases[] = {{0, 1},      {0x3FF, 1},  {0x400, 0},  {0x800, 0},  {0xBFF, 0},  {0xC00, 2},
                 {0x1000, 2}, {0x13FF, 2}, {0x1400, 0}, {0x1BFF, 0}, {0x1C00, 1}, {0x1FFF, 1}};
    contact_ = true;
    attribute_ = 11;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rel);
        kind(42);
        stick_at(k.rel);
        applied_.clear();
        frame();
        EXPECT_EQ(traverse_dir(), k.dir);
        EXPECT_EQ(applied_, std::vector<uint32_t>{0});
        EXPECT_EQ(camera_->calls().back().a[0], 14u);
    }
    const auto& step = traverse_->calls().back();
    EXPECT_EQ(step.a[0], kProcess);
    EXPECT_EQ(step.a[1], kList);
    EXPECT_EQ(step.a[2], kAnimation);

    // The dead zone: a stick length of exactly 1.0 counts as none.
    stick_at(0);
    stick(0, 20);
    frame();
    EXPECT_EQ(traverse_dir(), 0u);
    stick(0, 21);
    frame();
    EXPECT_EQ(traverse_dir(), 1u);
    // Without the surface in reach the stick does not count.
    contact_ = false;
    stick(0, 60);
    frame();
    EXPECT_EQ(traverse_dir(), 0u);
    EXPECT_EQ(kind(), 42);
}

TEST_F(DispatchTest, TraverseProbeSpansTheFeet) {
    kind(45);
    player_at(100.0f, 5.0f, 200.0f, 0x800);  // facing +x
    attribute_ = 12;
    frame();
    const auto& p = probe_->calls().back();
    EXPECT_EQ(p.f12, 98.0f);
    EXPECT_EQ(p.f14, 5.0f);
    EXPECT_EQ(p.a[2], game::f32_bits(200.0f));
    EXPECT_EQ(p.a[3], game::f32_bits(106.0f));
    EXPECT_EQ(p.stack[0], game::f32_bits(13.0f));
    EXPECT_EQ(p.stack[1], game::f32_bits(200.0f));
}

TEST_F(DispatchTest, TraverseEndOfRail) {
    struct Case {
        const char* name;
        uint32_t anim;
        std::vector<std::pair<bool, uint8_t>> probes;
        uint32_t dir;
    } cases[] = {
        {"loop, rail end close ahead", 0x1680030, {{true, 18}, {true, 18}}, 3},
        {"loop, other surface close ahead", 0x1680030, {{true, 18}, {true, 11}}, 1},
        {"loop, nothing close ahead", 0x1680030, {{true, 18}, {false, 0}}, 1},
        {"own loop", 0x1680019, {{true, 18}}, 3},
        {"other animation", 0x1680041, {{true, 18}}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        kind(42);
        stick_at(0);
        put32(kAnimation + 0x1C, k.anim);
        put32(kProcess + 0x54, 9);
        probes_.assign(k.probes.begin(), k.probes.end());
        const size_t probes = probe_->count();
        frame();
        EXPECT_EQ(probe_->count() - probes, k.probes.size());
        EXPECT_EQ(traverse_dir(), k.dir);
        EXPECT_EQ(get32(kProcess + 0x54), 0u);
    }
    EXPECT_EQ(applied_.size(), 0u);
    EXPECT_EQ(camera_->count(), 0u);
    // The close probe reaches one unit ahead (facing +z here).
    const auto& close = probe_->call(1);
    EXPECT_EQ(close.a[3], game::f32_bits(100.0f));
    EXPECT_EQ(close.stack[1], game::f32_bits(201.0f));
}

TEST_F(DispatchTest, TraverseThatLosesItsSurfaceResetsThePlayer) {
    kind(45);
    put16(kCounter, 12);
    attribute_ = 3;
    stick_at(0);
    frame();
    ASSERT_EQ(reset_->count(), 1u);
    EXPECT_EQ(reset_->call().a[0], kProcess);
    EXPECT_EQ(get16(kCounter), 0);
    EXPECT_EQ(kind(), 0);
    EXPECT_EQ(get32(kOwner), 0u);
    EXPECT_EQ(camera_->calls().back().a[0], 1u);
    EXPECT_EQ(traverse_->count(), 0u);
    EXPECT_EQ(goto_->count(), 0u);
    // The next frame finds the owner cleared and gives free control back.
    frame();
    EXPECT_EQ(went_to(), kFreeControl);
    EXPECT_EQ(get16(kStatus) & 0x40, 0);
}

TEST_F(DispatchTest, SpotSearchTakesTheFirstSpotOfTheSceneWithinReach) {
    spot(c::spot_table_b, 0, 8, 0.0f, 0.0f);    // other scene
    spot(c::spot_table_b, 1, 9, 30.0f, 0.0f);   // exactly 30 away: too far
    spot(c::spot_table_b, 2, 9, 10.0f, 28.0f);  // within reach
    spot(c::spot_table_b, 3, 9, 1.0f, 1.0f);    // nearer, but later
    end_spots(c::spot_table_b, 4);
    spot(c::spot_table_a, 0, 9, 100.0f, 100.0f);
    end_spots(c::spot_table_a, 1);
    putf(c::takeover_target_point + 4, 77.0f);

    EXPECT_EQ(find(0.0f, 0.0f, 0x100), 1u);  // only the low byte selects
    EXPECT_EQ(getf(c::takeover_target_point), 10.0f);
    EXPECT_EQ(getf(c::takeover_target_point + 4), 77.0f);
    EXPECT_EQ(getf(c::takeover_target_point + 8), 28.0f);

    putf(c::takeover_target_point, -1.0f);
    EXPECT_EQ(find(0.0f, 0.0f, 1), 0u);  // the first table's spot is far away
    EXPECT_EQ(getf(c::takeover_target_point), -1.0f);
    EXPECT_EQ(find(95.0f, 110.0f, 1), 1u);
    EXPECT_EQ(getf(c::takeover_target_point), 100.0f);

    // Scene numbers above 254 never match; the end mark stops the search.
    put16(gs(0x04), 0x109);
    EXPECT_EQ(find(10.0f, 28.0f, 0), 0u);
    put16(gs(0x04), 0xFF);
    EXPECT_EQ(find(10.0f, 28.0f, 0), 0u);
}

TEST_F(DispatchTest, SpotSearchEndsOnATableWithoutItsEndMark) {
    // Every record of the scene but out of reach, no end mark anywhere.
    for (int i = 0; i < 256; i++) spot(c::spot_table_a, i, 9, 500.0f, 500.0f);
    const size_t roots = sqrt_->count();
    EXPECT_EQ(find(0.0f, 0.0f, 1), 0u);
    EXPECT_EQ(sqrt_->count() - roots, 256u);
}

}  // namespace
}  // namespace takeover_test
