// The player's airborne and landing step.
#include <gtest/gtest.h>

#include <algorithm>

#include "player_step_fixture.h"

namespace free_control_test {
namespace {

constexpr uint32_t kAir = sym::field::player_air_step;
constexpr uint32_t kFallFrames = sym::field::jump_fall_frames;
constexpr uint32_t kResting = sym::game_state + 0xEFC;
constexpr uint32_t kFloorType = sym::game_state + 0xEF6;

class AirStepTest : public PlayerStepTest {
protected:
    void SetUp() override {
        PlayerStepTest::SetUp();
        goto_ = &fake(sym::process_goto);
        location_ = &fake(sym::camera_zone_code);
        view_kind_ = &fake(sym::camera_kind_current_get);
        room_ = &fake(sym::common::player_has_clearance).returns(1);
        crouch_ = &fake(sym::field::func_801E95D4_10B3694).records_stack(1);
        state_code_ = &fake(sym::common::camera_mode_set);
        fake(sym::angle_atan2);
        animate_->does([this](uint8_t*, MipsContext*) { place(5.0f, 6.0f, 7.0f); });
        blend_request(sym::field::air_takeoff_blend_request, 5);
        blend_request(sym::field::field_offset_vector, 6);
        putd(sym::field::air_damping_factor, 0.75);
        putd(sym::field::air_step_ledge_height, 12.0);
        putd(sym::field::air_step_ledge_drop, 18.5);
        put32(kResting, 0x1234AB01);
        put16(kStatus, 0x0F0A);
        put32(kLive + 0x2C, 0x100);
        put32(kLive + 0x30, 0);
        velocity(2.0f, -4.0f, -6.0f);
        request(0x1680053, 3, 0x4, 1.0f);
    }
    void air(uint32_t result = 0) { run_step(kAir, result); }
    void land(uint16_t fall_frames, float level) {
        put16(kFallFrames, fall_frames);
        put32(kLive + 0x30, 0x4);
        this->level(level);
        air();
    }
    testkit::Fake* goto_ = nullptr;
    testkit::Fake* location_ = nullptr;
    testkit::Fake* view_kind_ = nullptr;
    testkit::Fake* room_ = nullptr;
    testkit::Fake* crouch_ = nullptr;
    testkit::Fake* state_code_ = nullptr;
};

TEST_F(AirStepTest, AnyOtherAnimationTurnsIntoTheFall) {
    request(0x1680041, 5, 0x100, 2.0f);
    air(1);
    ASSERT_EQ(apply_->count(), 1u);
    EXPECT_EQ(applied(), (Request{0x1680053, 0, 0, 1.0f}));
    ASSERT_EQ(live_word_->count(), 1u);
    EXPECT_EQ(live_word_->call().a[0], 0xAB0Du);
    EXPECT_EQ(vx(), 0.0f);
    EXPECT_EQ(vy(), -4.0f);
    EXPECT_EQ(vz(), 0.0f);
    EXPECT_EQ(get16(kFallFrames), 0u);
}

TEST_F(AirStepTest, FallingCountsAndDampsOnlyWhenAsked) {
    put16(kStatus, 0x0F02);
    put16(kFallFrames, 7);
    air();
    EXPECT_EQ(get16(kFallFrames), 8u);
    EXPECT_EQ(vx(), 2.0f) << "no damping without bit 0x8 of +0x30";
    EXPECT_EQ(probe_->count(), 0u) << "no ledge test without status bit 0x8";

    put32(kLive + 0x30, 0x8);
    air();
    EXPECT_EQ(get16(kFallFrames), 9u);
    EXPECT_EQ(vx(), 1.5f);
    EXPECT_EQ(vy(), -4.0f);
    EXPECT_EQ(vz(), -4.5f);
    EXPECT_EQ(apply_->count() + blend_->count(), 0u);
    EXPECT_EQ(current(), (Request{0x1680053, 3, 0x4, 1.0f}));
}

TEST_F(AirStepTest, TakeOffBlendsAtItsEndAndFlies) {
    request(0x168002A, 0, 0, 1.0f);
    put16(kStatus, 0x0F02);
    put32(kLive + 0x30, 0x8);
    air(0);
    EXPECT_EQ(blend_->count(), 0u);
    EXPECT_EQ(get16(kFallFrames), 1u);
    air(1);
    expect_blend(sym::field::air_takeoff_blend_request, 5);
    EXPECT_EQ(get16(kFallFrames), 2u);
    EXPECT_EQ(vx(), 1.125f);
}

// With status bit 0x8 the fall looks for a ledge with the air step's row:
// 6 ahead, the face probe at the air step's height.
TEST_F(AirStepTest, LedgeCatchFromTheFall) {
    put32(kLive + 0x30, 0x8);
    // No ledge: the fall damps on.
    probe_answers_ = {{0, 0}};
    air();
    ASSERT_EQ(probe_->count(), 1u);
    EXPECT_EQ(probed(0).x0, 13.0f);
    EXPECT_EQ(probed(0).y0, 42.0f);
    EXPECT_EQ(probed(0).y1, 36.0f);
    EXPECT_EQ(vx(), 1.5f);

    // Blocked by a climbable wall below the edge: nothing else this frame.
    SetUp();
    put32(kLive + 0x30, 0x8);
    probe_answers_ = {{1, 9}, {1, 0x22}};
    air();
    ASSERT_EQ(probe_->count(), 2u);
    EXPECT_EQ(probed(1).y0, 32.0f);
    EXPECT_EQ(vx(), 2.0f);
    EXPECT_EQ(apply_->count(), 0u);
    EXPECT_EQ(get16(kFallFrames), 1u);

    // Grabbed, with no wall to hang on: the fall again, the work bit set before
    // the request goes on and the live word after it.
    SetUp();
    put32(kLive + 0x30, 0x8);
    putf(gs(0x384), 40.0f);
    probe_answers_ = {{1, 8}, {0, 0}, {0, 0}, {0, 0}};
    bool work_before_apply = false;
    apply_->does([&](uint8_t*, MipsContext*) {
        if (current().id == 0x1680053) work_before_apply = (work() & 0x40) != 0 && live_word_->count() == 1;
    });
    air();
    EXPECT_EQ(probe_->count(), 4u);
    EXPECT_TRUE(work_before_apply);
    EXPECT_EQ(current(), (Request{0x1680053, 0, 0, 1.0f}));
    EXPECT_EQ(getf(kModel + 8), 21.5f);
    ASSERT_EQ(live_word_->count(), 2u);
    EXPECT_EQ(live_word_->call(1).a[0], 0xAB0Du);
    EXPECT_EQ(get16(kStatus) & 0x20E, 0x200u);
    EXPECT_EQ(vx(), 0.0f) << "a grab stops the player and is not damped";
}

// A fall of 20 counted frames lands hard, 19 by the stick.
TEST_F(AirStepTest, HardLandingFromTwentyFrames) {
    struct Case {
        uint16_t frames;
        float rate;
        uint32_t strength, length;
        float new_rate;
    };
    const Case cases[] = {
        {20, 1.0f, 3, 6, 3.0f},
        {20, 1.5f, 7, 8, 3.0f},
        {40, 2.0f, 7, 8, 6.0f},
        {20, 0.5f, 3, 6, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        SetUp();
        request(0x1680053, 3, 0x4, c.rate);
        land(c.frames, 16.0f);
        ASSERT_EQ(rumble_->count(), 1u);
        EXPECT_EQ(rumble_->call().a[0], 0u);
        EXPECT_EQ(rumble_->call().a[1], c.strength);
        EXPECT_EQ(rumble_->call().a[2], c.length);
        ASSERT_EQ(apply_->count(), 1u);
        EXPECT_EQ(applied(), (Request{0x1680052, 1, 0, c.new_rate}));
        EXPECT_EQ(vx() + vy() + vz(), 0.0f);
        EXPECT_EQ(vy(), 0.0f);
        EXPECT_EQ(get16(kStatus), 0x0F0Au) << "status kept";
        EXPECT_EQ(get16(kFallFrames), c.frames) << "not counted on the ground";
    }

    SetUp();
    land(19, 0.5f);
    EXPECT_EQ(rumble_->count(), 0u);
    EXPECT_EQ(applied(), (Request{0x1680051, 1, 0, 1.0f}));
}

TEST_F(AirStepTest, ShortFallLandsByTheStick) {
    struct Case {
        float level;
        uint32_t id, frame;
    };
    const Case cases[] = {
        {14.5f, 0x1680040, 8}, {14.0f, 0x168003F, 8}, {6.25f, 0x168003F, 8}, {6.0f, 0x168003E, 9}, {1.5f, 0x168003E, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        SetUp();
        request(0x1680053, 3, 0x4, 1.5f);
        land(19, c.level);
        ASSERT_EQ(apply_->count(), 1u);
        EXPECT_EQ(applied(), (Request{c.id, c.frame, 0, 1.5f}));
        EXPECT_EQ(get16(kStatus), 0x0F02u);
        EXPECT_EQ(vx(), 2.0f) << "moving on keeps the velocity";
        EXPECT_EQ(rumble_->count(), 0u);
    }
}

// Every landing but the slide ends alike: the request goes on from its first
// flags, the animation moves the model, the resting live word and the still bit.
TEST_F(AirStepTest, LandingFinish) {
    request(0x1680053, 3, 0x4, 2.0f);
    velocity(2.0f, -4.0f, -6.0f);
    land(3, 1.0f);
    EXPECT_EQ(applied(), (Request{0x1680051, 1, 0, 1.0f}));
    EXPECT_EQ(vx(), 0.0f);
    EXPECT_EQ(vy(), 0.0f);
    EXPECT_EQ(vz(), 0.0f);
    ASSERT_EQ(animate_->count(), 1u);
    EXPECT_EQ(getf(kModel + 4), 5.0f) << "the landing's animation step moves the model";
    ASSERT_EQ(live_word_->count(), 1u);
    EXPECT_EQ(live_word_->call().a[0], 0xAB01u);
    EXPECT_EQ(work(), 0x180u);
    const auto& log = call_log();
    EXPECT_LT(std::find(log.begin(), log.end(), sym::model_set_parts_vec3_18),
              std::find(log.begin(), log.end(), sym::model_animate));
}

TEST_F(AirStepTest, SlipperyFloorAlwaysStartsTheSlide) {
    put8(kFloorType, 24);
    put16(kModel + 0x12, 0x1234);
    land(60, 16.0f);
    ASSERT_EQ(apply_->count(), 1u);
    EXPECT_EQ(applied(), (Request{0x168002B, 2, 0, 1.0f}));
    EXPECT_EQ(get8(kLive + 0x3E), 0xAFu);
    EXPECT_EQ(get16(sym::field::landing_yaw), 0x1234u);
    ASSERT_EQ(rumble_->count(), 1u);
    EXPECT_EQ(rumble_->call().a[1], 3u);
    EXPECT_EQ(rumble_->call().a[2], 5u);
    ASSERT_EQ(live_word_->count(), 1u);
    EXPECT_EQ(live_word_->call().a[0], 1u);
    EXPECT_EQ(animate_->count(), 0u);
    EXPECT_EQ(vx() + vy() + vz(), 0.0f);
    EXPECT_EQ(vy(), 0.0f);
}

class LightLandingTest : public AirStepTest {
protected:
    void SetUp() override {
        AirStepTest::SetUp();
        request(0x1680051, 1, 0, 1.0f);
        put16(kStatus, 0x0F0A);
    }
    uint32_t went() const { return goto_->count() == 1 ? goto_->call().a[1] : 0; }
};

TEST_F(LightLandingTest, ButtonsAimOrChangeView) {
    struct Case {
        const char* name;
        uint16_t held;
        uint32_t location, view_kind, handler;
    };
    const Case cases[] = {
        {"R aims", 0x0010 | 0x0004, 0, 2, sym::field::player_aim_update},
        {"C-down, no location", 0x0004, 0, 0, sym::look_mode_down_start},
        {"C-down, view kind 2", 0x0004, 3, 2, sym::look_mode_down_start},
        {"C-down, neither", 0x0004, 3, 1, 0},
        {"C-left, both", 0x0002, 0, 2, sym::look_mode_left_start},
        {"C-left, view kind 1", 0x0002, 0, 1, 0},
        {"C-left, a location", 0x0002, 3, 2, 0},
        {"C-right, both", 0x0001, 0, 2, sym::look_mode_right_start},
        {"C-right, a location", 0x0001, 3, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        pad(c.held, 0);
        location_->returns(c.location);
        view_kind_->returns(c.view_kind);
        level(0.5f);
        air(0);
        EXPECT_EQ(went(), c.handler);
        if (c.handler != 0) {
            EXPECT_EQ(goto_->call().a[0], kLive);
            EXPECT_EQ(apply_->count() + blend_->count(), 0u);
        }
        EXPECT_EQ(get16(kStatus), 0x0D02u);
    }
}

TEST_F(LightLandingTest, ZCrouchesWhereTheFloorAllows) {
    struct Case {
        uint32_t hit, floor, room;
        bool crouches;
    };
    const Case cases[] = {
        {1, 5, 1, true}, {1, 17, 1, false}, {1, 40, 1, false}, {1, 5, 0, false}, {0, 5, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.floor);
        SetUp();
        pad(0x2000, 0);
        probe_answers_ = {{c.hit, static_cast<uint8_t>(c.floor)}};
        room_->returns(c.room);
        level(0.5f);
        air(1);
        ASSERT_EQ(probe_->count(), 1u);
        const Probe p = probed(0);
        EXPECT_EQ(p.x0, 10.0f);
        EXPECT_EQ(p.y0, 21.0f);
        EXPECT_EQ(p.x1, 10.0f);
        EXPECT_EQ(p.y1, 17.0f);
        EXPECT_EQ(p.z1, 30.0f);
        ASSERT_EQ(crouch_->count(), c.crouches ? 1u : 0u);
        if (c.crouches) {
            EXPECT_EQ(crouch_->call().a[3], 1u);
            EXPECT_EQ(crouch_->call().stack[0], 0u);
            EXPECT_EQ(blend_->count(), 0u);
        } else {
            expect_blend(sym::field::field_offset_vector, 10);
        }
    }
}

TEST_F(LightLandingTest, StickWalksOffElseTheRecovery) {
    for (auto [level, id] : {std::pair{15.0f, 0x1680040u}, {7.0f, 0x168003Fu}, {2.0f, 0x168003Eu}}) {
        SetUp();
        request(0x1680051, 1, 0x4, 2.0f);
        this->level(level);
        air(1);
        ASSERT_EQ(apply_->count(), 1u);
        EXPECT_EQ(applied(), (Request{id, 0, 0, 1.0f}));
        EXPECT_EQ(blend_->count(), 0u);
    }

    // Stick at rest: the recovery waits for the landing's end.
    SetUp();
    level(1.0f);
    air(0);
    EXPECT_EQ(blend_->count() + apply_->count(), 0u);
    EXPECT_EQ(get16(kStatus), 0x0D02u);
    EXPECT_EQ(vx(), 2.0f);
    air(1);
    expect_blend(sym::field::field_offset_vector, 10);
    EXPECT_EQ(work(), 0x180u);
    EXPECT_EQ(vx(), 0.0f);
    EXPECT_EQ(vy(), -4.0f);
    EXPECT_EQ(vz(), 0.0f);
}

TEST_F(AirStepTest, HardLandingRecoversAtItsEnd) {
    request(0x1680052, 1, 0, 3.0f);
    level(16.0f);
    pad(0x0010, 0);
    air(0);
    EXPECT_EQ(blend_->count() + goto_->count(), 0u);
    EXPECT_EQ(get16(kStatus), 0x0F02u);
    air(0x10001);
    expect_blend(sym::field::field_offset_vector, 10);
    EXPECT_EQ(work(), 0x180u);
    EXPECT_EQ(vx(), 0.0f);
    EXPECT_EQ(vz(), 0.0f);
}

}  // namespace
}  // namespace free_control_test
