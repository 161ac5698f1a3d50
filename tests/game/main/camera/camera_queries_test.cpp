// The control heading kept on the view or held, and the camera's queries.
#include "camera_shot_fixture.h"

namespace camera_shot_test {
namespace {

constexpr uint32_t kYawHold = gs(0x234), kStick = gs(0xA2);

class QueriesTest : public CameraShotTest {
protected:
    void SetUp() override {
        CameraShotTest::SetUp();
        putd(sym::camera_yaw_hold_distance, 0.5);
    }
    // The player moved from the reference point (0, 0) by `moved` along x.
    void track(float moved, int16_t sx, int16_t sy) {
        put3(kPlayerRec + 4, {moved, 0.0f, 0.0f});
        put16(kStick, static_cast<uint16_t>(sx));
        put16(kStick + 2, static_cast<uint16_t>(sy));
        game::GuestCall c(rdram(), ctx());
        c.f12(0.0f).f14(0.0f).call(sym::camera_track_yaw);
    }
    // Looking along -z (yaw 0x1800), from straight above (horizontal
    // distance 1) or from the side (20).
    void look_down() { set_view({0.0f, 50.0f, 1.0f}, {0.0f, 0.0f, 0.0f}); }
    void look_across() { set_view({0.0f, 0.0f, 20.0f}, {0.0f, 0.0f, 0.0f}); }
};

TEST_F(QueriesTest, HeadingFollowsAViewSeenFromTheSide) {
    put16(kControlYaw, 0x1234);
    look_across();
    track(5.0f, 80, 0);
    EXPECT_EQ(get16(kControlYaw), 0x1800);
    EXPECT_EQ(get8(kYawHold), 0);
}

TEST_F(QueriesTest, HeadingHeldWhileLookingDownWithTheStickPushedAndThePlayerMoving) {
    struct Case {
        float moved;
        int16_t sx, sy;
        bool held;
    };
    const Case cases[] = {
        {1.0f, 40, 0, true},  {1.0f, 24, -32, true},  // a stick of 40 either way
        {0.5f, 0, 40, true},  {1.0f, 39, 0, false},
        {0.4f, 40, 0, false}, {1.0f, -32768, -32768, false},  // the squares' sum wraps negative: no push
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.moved << " " << c.sx << " " << c.sy);
        put16(kControlYaw, 0x1234);
        put8(kYawHold, 0);
        look_down();
        track(c.moved, c.sx, c.sy);
        EXPECT_EQ(get16(kControlYaw), c.held ? 0x1234 : 0x1800);
        EXPECT_EQ(get8(kYawHold), c.held ? 30 : 0);
    }
}

TEST_F(QueriesTest, HoldOutlastsTheTiltUntilStickOrPlayerStops) {
    put16(kControlYaw, 0x1234);
    look_down();
    track(1.0f, 60, 0);
    look_across();
    track(1.0f, 60, 0);
    EXPECT_EQ(get16(kControlYaw), 0x1234);
    EXPECT_EQ(get8(kYawHold), 30);
    track(1.0f, 0, 0);
    EXPECT_EQ(get16(kControlYaw), 0x1800);
    EXPECT_EQ(get8(kYawHold), 0);
}

TEST_F(QueriesTest, CameraKindAndZoneCode) {
    for (auto [byte, kind] : {std::pair<uint8_t, uint32_t>{0xFF, 0xFFFFFFFF}, {5, 5}}) {
        put8(gs(0x29A), byte);
        EXPECT_EQ(call(sym::camera_kind_current_get), kind);
    }
    struct Case {
        uint8_t area, part, shot;
        uint32_t code;
    };
    const Case cases[] = {
        {0, 0, 0, 0}, {2, 8, 1, 0}, {2, 8, 2, 20802}, {3, 0, 0, 30000}, {255, 255, 255, 2575755},
    };
    for (const Case& c : cases) {
        put8(kZoneBytes, c.area);
        put8(kZoneBytes + 1, c.part);
        put8(kZoneBytes + 2, c.shot);
        EXPECT_EQ(call(sym::camera_zone_code), c.code);
    }
}

TEST_F(QueriesTest, FocusPointProbesBackTowardThePlayer) {
    auto& probe = fake(sym::collision_probe_any).records_stack(2);
    put3(gs(0x198), {10.0f, 99.0f, 4.0f});
    put3(kPlayerRec + 4, {10.0f, 5.5f, -6.0f});  // the player lies along -z from the focus point
    put3(gs(0x380), {1.0f, 2.0f, 3.0f});
    call(sym::focus_point_probe_back);
    ASSERT_EQ(probe.count(), 1u);
    const testkit::FakeCall& p = probe.call();
    EXPECT_EQ(p.f12, 10.0f);
    EXPECT_EQ(p.f14, 23.5f);
    EXPECT_EQ(game::bits_f32(p.a[2]), 4.0f);
    EXPECT_EQ(game::bits_f32(p.a[3]), 10.0f);
    EXPECT_EQ(game::bits_f32(p.stack[0]), 23.5f);
    EXPECT_EQ(game::bits_f32(p.stack[1]), -96.0f);
    expect_near3(get3(gs(0x334)), {1.0f, 2.0f, 3.0f}, 0.0f);
}

}  // namespace
}  // namespace camera_shot_test
