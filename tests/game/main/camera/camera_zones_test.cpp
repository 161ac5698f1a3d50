// Camera zones: the player test against a zone's cylinder, the watcher that
// records the first zone that fires, and the apply step that asks for its
// shot, uses up or re-arms one-shot zones and goes back to watching.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }
constexpr uint32_t kZoneArea = gs(0x254), kZonePart = gs(0x255), kZoneShotId = gs(0x256);
constexpr uint32_t kYawHold = gs(0x234), kCameraState = gs(0x2AC), kControlRequest = gs(0x18E);

class CameraZonesTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kProcess = 0x80300000, kTestParent = 0x80300200;
    static constexpr uint32_t kPlayer = 0x80301000, kPlayerModel = 0x80301100;
    static constexpr uint32_t kParts = 0x80400000, kZoneLists = 0x80410000, kZones = 0x80420000, kShots = 0x80440000;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(gs(0x40), kTestParent);
        put32(kTestParent + 0x24, 0x80300400);
        put8(gs(0xF5), 1);
        put32(gs(0xE0), kPlayer);
        put32(kPlayer + 0x2C, kPlayerModel);
        put_player(0, 0, 0);
        // Areas 1 to 5 with parts 1 to 8 each, all without zones yet.
        for (uint32_t a = 1; a <= 5; a++) {
            put32(sym::camera_zone_table + 4 * (a - 1), parts(a));
            for (uint32_t p = 1; p <= 8; p++) put32(parts(a) + 4 * (p - 1), zones(a, p));
        }
        sqrt_ = &fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        area_code_ = &fake(sym::current_area_code).does([this](uint8_t*, MipsContext* c) { c->r2 = area_code_v_; });
        set_shot_ = &fake(sym::camera_set_shot).records_stack(13).does([this](uint8_t*, MipsContext* c) {
            c->r2 = set_shot_v_;
        });
        goto_ = &fake(sym::process_goto).does([this](uint8_t*, MipsContext* c) {
            put32(static_cast<uint32_t>(c->r4) + 0x1C, static_cast<uint32_t>(c->r5));
        });
    }

    static uint32_t parts(uint32_t a) { return kParts + 0x40 * a; }
    static uint32_t zones(uint32_t a, uint32_t p) { return kZoneLists + 0x400 * a + 0x40 * p; }
    static uint32_t zone(uint32_t a, uint32_t p, uint32_t i) { return kZones + 0x2000 * a + 0x200 * p + 0x20 * i; }
    static uint32_t shot(uint32_t a, uint32_t p, uint32_t i) { return kShots + 0x4000 * a + 0x400 * p + 0x40 * i; }

    void put_player(float x, float y, float z) {
        putf(kPlayerModel + 0x04, x);
        putf(kPlayerModel + 0x08, y);
        putf(kPlayerModel + 0x0C, z);
    }

    // Zone i of (area, part): a cylinder at the origin of radius 10 and half
    // height 5, with its shot.
    uint32_t add_zone(uint32_t a, uint32_t p, uint32_t i, uint8_t kind, uint8_t shot_id, uint8_t camera_kind = 1) {
        const uint32_t z = zone(a, p, i), s = shot(a, p, i);
        put32(zones(a, p) + 4 * (i - 1), z);
        putf(z + 0x0C, 10.0f);
        putf(z + 0x10, 5.0f);
        put32(z + 0x14, s);
        put8(z + 0x18, kind);
        put8(s + 0x00, shot_id);
        put8(s + 0x01, camera_kind);
        put8(s + 0x02, 2);
        for (uint32_t w = 0; w < 10; w++) put32(s + 4 + 4 * w, 0x1000 + w);
        return z;
    }

    void in_area(uint32_t a, uint32_t p) { area_code_v_ = (a << 8) | p; }

    uint32_t cylinder(float x, float y, float z, float radius, float half) {
        ctx()->f12.fl = x;
        ctx()->f14.fl = y;
        args({0, 0, game::f32_bits(z), game::f32_bits(radius)});
        putf(static_cast<uint32_t>(ctx()->r29) + 0x10, half);
        run_at(sym::player_in_cylinder);
        return v0();
    }

    // One frame of the watcher process: whichever handler it has.
    void frame() {
        args({kProcess});
        run_at(get32(kProcess + 0x1C));
    }

    void expect_identity(uint32_t a, uint32_t p, uint32_t s) {
        EXPECT_EQ(get8(kZoneArea), a);
        EXPECT_EQ(get8(kZonePart), p);
        EXPECT_EQ(get8(kZoneShotId), s);
    }

    testkit::Fake *sqrt_ = nullptr, *area_code_ = nullptr, *set_shot_ = nullptr, *goto_ = nullptr;
    uint32_t area_code_v_ = 0, set_shot_v_ = 0;
};

TEST_F(CameraZonesTest, PlayerOnTheRadiusOrAtTheHalfHeightIsOutside) {
    struct Case {
        float x, y, z;
        uint32_t inside;
    };
    // Centre (100, 50, 200), radius 5, half height 2.
    const Case cases[] = {
        {103, 50, 204, 0},                        // distance exactly 5
        {103, 50, 203.9f, 1}, {100, 52, 200, 0},  // exactly the half height above
        {100, 48, 200, 0},                        // and below
        {100, 51.9f, 200, 1}, {100, 48.1f, 200, 1}, {100, 60, 200, 0},
    };
    for (const Case& c : cases) {
        put_player(c.x, c.y, c.z);
        EXPECT_EQ(cylinder(100, 50, 200, 5, 2), c.inside) << c.x << " " << c.y << " " << c.z;
    }

    // The circle has no height test.
    put_player(103, 500, 203.9f);
    ctx()->f12.fl = 100;
    ctx()->f14.fl = 200;
    args({0, 0, game::f32_bits(5.0f)});
    run_at(sym::player_in_circle);
    EXPECT_EQ(v0(), 1u);
    put_player(103, 500, 204);
    run_at(sym::player_in_circle);
    EXPECT_EQ(v0(), 0u);
}

TEST_F(CameraZonesTest, PlayerIsNotTestedWhileTestsAreOffOrThereIsNoPlayerObject) {
    put_player(0, 0, 0);
    ASSERT_EQ(cylinder(0, 0, 0, 5, 5), 1u);
    sqrt_->does([](uint8_t*, MipsContext*) { FAIL() << "player position read"; });

    put32(kTestParent + 0x24, 0);
    EXPECT_EQ(cylinder(0, 0, 0, 5, 5), 0u);
    put32(kTestParent + 0x24, 0x80300400);
    put8(gs(0xF5), 0);
    EXPECT_EQ(cylinder(0, 0, 0, 5, 5), 0u);
    put8(gs(0xF5), 1);
    // No player object: 0, with nothing read through the null pointer.
    put32(gs(0xE0), 0);
    EXPECT_EQ(cylinder(0, 0, 0, 5, 5), 0u);
    ctx()->f12.fl = 0;
    ctx()->f14.fl = 0;
    args({0, 0, game::f32_bits(5.0f)});
    run_at(sym::player_in_circle);
    EXPECT_EQ(v0(), 0u);
}

TEST_F(CameraZonesTest, NoZoneListMeansNoZone) {
    add_zone(1, 1, 1, 1, 7);
    // Area or part 0, beyond their lists, negative as 8-bit numbers, and a
    // part without zones.
    for (uint32_t code : {0x0000u, 0x0100u, 0x0001u, 0x0601u, 0x0109u, 0x8101u, 0x01F0u, 0x0102u}) {
        area_code_v_ = code;
        put32(kProcess + 0x1C, sym::camera_zone_watch);
        frame();
        EXPECT_EQ(goto_->count(), 0u) << std::hex << code;
    }
    EXPECT_EQ(sqrt_->count(), 0u);
    EXPECT_EQ(area_code_->count(), 16u);  // asked twice each frame
    expect_identity(0, 0, 0);
}

TEST_F(CameraZonesTest, FirstZoneThatFiresIsRecordedAndItsShotAskedFor) {
    in_area(2, 3);
    add_zone(2, 3, 1, 0, 5);  // the player is inside, but kind 0 never fires
    add_zone(2, 3, 2, 3, 6);
    const uint32_t live = add_zone(2, 3, 3, 1, 7);
    add_zone(2, 3, 4, 1, 8);
    put32(kProcess + 0x1C, sym::camera_zone_watch);
    put32(sym::current_camera_zone, 0);

    // A take-over of the player holds the tests off.
    put16(kControlRequest, 1);
    frame();
    EXPECT_EQ(sqrt_->count(), 0u);
    EXPECT_EQ(goto_->count(), 0u);
    put16(kControlRequest, 0);

    frame();
    EXPECT_EQ(sqrt_->count(), 3u);  // the zones after the one that fired are not tested
    EXPECT_EQ(get32(sym::current_camera_zone), live);
    expect_identity(2, 3, 7);
    ASSERT_EQ(get32(kProcess + 0x1C), sym::camera_zone_apply);

    set_shot_v_ = 0x102;  // held by another process: asked again next frame
    frame();
    frame();
    ASSERT_EQ(set_shot_->count(), 2u);
    EXPECT_EQ(get32(kProcess + 0x1C), sym::camera_zone_apply);
    EXPECT_EQ(get8(kYawHold), 0u);
    const testkit::FakeCall& c = set_shot_->call(1);
    EXPECT_EQ(c.a[0], sym::camera_zone_request_tag);
    EXPECT_EQ(c.a[1], 275u);
    EXPECT_EQ(c.a[2], kProcess);
    EXPECT_EQ(c.a[3], 1u);
    std::vector<uint32_t> stack{2};
    for (uint32_t w = 0; w < 10; w++) stack.push_back(0x1000 + w);
    stack.push_back(0xFFFFFFFF);
    stack.push_back(0xFFFFFFFF);
    EXPECT_EQ(c.stack, stack);

    set_shot_v_ = 0x100;  // only the low byte counts
    frame();
    EXPECT_EQ(get32(kProcess + 0x1C), sym::camera_zone_watch);
    EXPECT_EQ(get8(kYawHold), 30u);
    EXPECT_EQ(get8(kCameraState), 2u);
    expect_identity(2, 3, 7);

    // Standing in the zone applied last asks for nothing more.
    frame();
    frame();
    EXPECT_EQ(set_shot_->count(), 3u);
    EXPECT_EQ(get32(kProcess + 0x1C), sym::camera_zone_watch);
}

TEST_F(CameraZonesTest, ZoneAppliedLastHidesALaterDifferentZone) {
    in_area(1, 1);
    add_zone(1, 1, 1, 1, 4);
    add_zone(1, 1, 2, 1, 9);
    put8(kZoneArea, 1);
    put8(kZonePart, 1);
    put8(kZoneShotId, 4);
    put32(kProcess + 0x1C, sym::camera_zone_watch);
    frame();
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(sqrt_->count(), 1u);
    // Out of the first zone, the second one fires.
    put32(zone(1, 1, 1), game::f32_bits(100.0f));
    frame();
    expect_identity(1, 1, 9);
}

TEST_F(CameraZonesTest, OneShotZoneFiresOnce) {
    in_area(1, 2);
    const uint32_t once = add_zone(1, 2, 1, 2, 3);
    put32(kProcess + 0x1C, sym::camera_zone_watch);
    frame();
    frame();
    EXPECT_EQ(get8(once + 0x19), 1u);
    EXPECT_EQ(set_shot_->count(), 1u);

    // Out and in again, with the identity forgotten: it stays used.
    put8(kZoneArea, 0);
    put_player(50, 0, 0);
    frame();
    put_player(0, 0, 0);
    frame();
    frame();
    EXPECT_EQ(set_shot_->count(), 1u);
    EXPECT_EQ(get32(kProcess + 0x1C), sym::camera_zone_watch);
}

TEST_F(CameraZonesTest, OneShotZoneOfCameraKindTwoLetsTheZoneAroundItApplyAgain) {
    in_area(1, 1);
    add_zone(1, 1, 1, 2, 3, 2);  // one-shot, camera kind 2
    add_zone(1, 1, 2, 1, 8);     // the zone around it
    put32(kProcess + 0x1C, sym::camera_zone_watch);
    frame();
    frame();
    expect_identity(0, 0, 0);
    frame();
    expect_identity(1, 1, 8);
    frame();
    EXPECT_EQ(set_shot_->count(), 2u);
    EXPECT_EQ(set_shot_->call(1).a[3], 1u);
}

TEST_F(CameraZonesTest, FixedAdjustmentsOfParticularShots) {
    struct Case {
        uint32_t area, part, shot_id;
        uint32_t rearm_area, rearm_part, rearm_zone;
    };
    const Case cases[] = {{3, 1, 1, 3, 1, 2}, {4, 1, 3, 4, 1, 4}, {4, 8, 3, 4, 8, 4}, {5, 1, 1, 5, 1, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.area * 100 + k.part * 10 + k.shot_id);
        const uint32_t used = add_zone(k.rearm_area, k.rearm_part, k.rearm_zone, 2, 99);
        put8(used + 0x19, 1);
        const uint32_t applied = add_zone(k.area, k.part, 1, 1, static_cast<uint8_t>(k.shot_id));
        put32(sym::current_camera_zone, applied);
        put8(kZoneArea, k.area);
        put8(kZonePart, k.part);
        put8(kZoneShotId, k.shot_id);
        args({kProcess});
        run_at(sym::camera_zone_apply);
        EXPECT_EQ(get8(used + 0x19), 0u);
    }
    // A used zone stays used after any other shot.
    const uint32_t used = add_zone(3, 1, 2, 2, 99);
    put8(used + 0x19, 1);
    put8(kZoneShotId, 2);
    put8(kZoneArea, 3);
    put8(kZonePart, 1);
    args({kProcess});
    run_at(sym::camera_zone_apply);
    EXPECT_EQ(get8(used + 0x19), 1u);

    // Area 4, part 8, shot 1 puts the player's x into the shot's eye and
    // look-at x before asking.
    const uint32_t follows = add_zone(4, 8, 1, 1, 1);
    put32(sym::current_camera_zone, follows);
    put8(kZoneArea, 4);
    put8(kZonePart, 8);
    put8(kZoneShotId, 1);
    put_player(-12.5f, 3, 4);
    args({kProcess});
    run_at(sym::camera_zone_apply);
    EXPECT_EQ(getf(shot(4, 8, 1) + 0x08), -12.5f);
    EXPECT_EQ(getf(shot(4, 8, 1) + 0x18), -12.5f);
    const std::vector<uint32_t>& st = set_shot_->calls().back().stack;
    EXPECT_EQ(st[2], game::f32_bits(-12.5f));  // eye x, the seventh argument
    EXPECT_EQ(st[6], game::f32_bits(-12.5f));  // look-at x, the eleventh
}

}  // namespace
