// The wander-and-fire field object: runs and turns, fires at a player in
// front of it and below, drops its carried part, and wobbles on each strike
// until the last hit point defeats it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/kit.h"
#include "player_model_fixture.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using game::bits_f32;
using game::f32_bits;

constexpr uint32_t kProcess = 0x80600000, kList = 0x80600200, kObjects = 0x80600400, kSlots = 0x80600800;
constexpr uint32_t kSpawned = 0x80610000, kStruck = 0x80620000;
constexpr uint32_t kTimer = 0x3C, kVel = 0x40, kState = 0x90, kTurnStep = 0x92, kPos = 0x94, kFacing = 0xA2;
constexpr uint32_t kFlags = 0xAC, kTurnLeft = 0xAE, kHp = 0xB0;
constexpr uint32_t kShown = 0x22, kAlpha = 0x4B, kScale = 0x18, kSlotPos = 0x04;
constexpr double kReach = 30.0;

float angle_sine(uint32_t a) { return static_cast<float>(std::sin((a & 0x1FFF) * (2.0 * M_PI / 8192.0))); }

class WanderFireTest : public player_model_fixture::PlayerModelTest {
protected:
    void SetUp() override {
        PlayerModelTest::SetUp();
        load_registered_functions();
        for (uint32_t i = 0; i < 4; i++) {
            const uint32_t object = kObjects + 0x40 * i, slot = kSlots + 0x80 * i;
            put32(kList + 4 * i, object);
            put32(object + 0x30, slot);
            put8(object + kShown, 1);
            put8(slot + kAlpha, 128);
            for (uint32_t k = 0; k < 3; k++) putf(slot + kScale + 4 * k, 1.0f);
        }
        put_player();
        player(0.0f, -500.0f, 500.0f);
        put8(kProcess + kState, 2);
        put16(kProcess + kTimer, 10);
        put8(kProcess + kHp, 3);
        putf(kProcess + kPos + 4, 50.0f);

        putd(sym::field::field_wander_fire_run_accel_x, 0.25);
        putd(sym::field::field_wander_fire_run_accel_z, 0.25);
        putd(sym::field::field_wander_fire_damping, 0.5);
        putd(sym::field::field_wander_fire_shrink_step, 0.125);
        putf(sym::field::field_wander_fire_vanish_scale, 0.0625f);
        putd(sym::field::field_wander_fire_shot_depth, 1.5);
        putf(sym::field::field_wander_fire_front_scale, 0.75f);
        putd(sym::field::field_wander_fire_speed_low, -2.0);
        putf(sym::field::field_wander_fire_low_vx, -2.0f);
        putd(sym::field::field_wander_fire_high_x, 2.0);
        putf(sym::field::field_wander_fire_high_vx, 2.0f);
        putf(sym::field::field_wander_fire_low_vz, -2.0f);
        putd(sym::field::field_wander_fire_high_z, 2.0);
        putf(sym::field::field_wander_fire_high_vz, 2.0f);
        putd(sym::field::field_wander_fire_reach, kReach);
        putf(sym::field::field_wander_fire_flash_size, 3.0f);
        for (uint32_t i = 0; i < 6; i++) putf(sym::field::field_wander_fire_wobble_front + 4 * i, 0.0f);

        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = angle_sine(static_cast<uint32_t>(c->r4));
        });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = angle_sine(static_cast<uint32_t>(c->r4) + 0x800);
        });
        fake(sym::angle_atan2).does([](uint8_t*, MipsContext* c) {
            const double a = std::atan2(static_cast<double>(c->f12.fl), static_cast<double>(c->f14.fl));
            c->r2 = static_cast<uint32_t>(std::lround(a * 8192.0 / (2.0 * M_PI))) & 0x1FFF;
        });
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        fake(sym::random_below).does([this](uint8_t*, MipsContext* c) {
            c->r2 = next_random_ < randoms_.size() ? randoms_[next_random_++] : 0;
        });
        probe_ = &fake(sym::collision_probe_any).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            c->r2 = probe_hits_ > 0 ? 1 : 0;
            if (probe_hits_ > 0) probe_hits_--;
        });
        fake(sym::common::player_within_radius).does([this](uint8_t*, MipsContext* c) {
            const float dx = getf(kPlayerModel + 4) - c->f12.fl, dz = getf(kPlayerModel + 12) - c->f14.fl;
            c->r2 = std::sqrt(dx * dx + dz * dz) <= bits_f32(static_cast<uint32_t>(c->r6)) ? 1 : 0;
        });
        fake(sym::field::angle_within).does([](uint8_t*, MipsContext* c) {
            const uint32_t d = (static_cast<uint32_t>(c->r4) - static_cast<uint32_t>(c->r5)) & 0x1FFF;
            c->r2 = std::min(d, 0x2000 - d) <= static_cast<uint32_t>(c->r6) ? 1 : 0;
        });
        battle_ = &fake(sym::battle_flag_get).returns(0);
        hold_ = &fake(sym::state_flag_bc025).returns(0);
        fake(sym::location_number_get).returns(57);
        spawn_ = &fake(sym::field::field_spawn_object_at).records_stack(8).returns(kSpawned);
        attach_ = &fake(sym::field::field_attach_object);
        sound_ = &fake(sym::field::field_play_positional_sound).records_stack(1);
        aim_ = &fake(sym::sound_play);
        flash_ = &fake(sym::spawn_positioned_process).records_stack(14);
        effect_ = &fake(sym::companion::field_spawn_effect).records_stack(3);
        register_ = &fake(sym::field::field_actor_register);
        struck_ = &fake(sym::field::field_object_offset_point).returns(0);
        release_ = &fake(sym::field::field_release_listed_object).returns(1);
    }

    void player(float x, float y, float z) {
        putf(kPlayerModel + 4, x);
        putf(kPlayerModel + 8, y);
        putf(kPlayerModel + 12, z);
    }
    void frame() {
        call(sym::field::func_80209698_10D3758, {kProcess, kList});
        ASSERT_EQ(v0(), 1u);
    }
    uint32_t state() const { return get8(kProcess + kState); }
    uint32_t object(uint32_t i) const { return kObjects + 0x40 * i; }
    uint32_t slot(uint32_t i) const { return kSlots + 0x80 * i; }
    std::vector<uint32_t> sounds() const {
        std::vector<uint32_t> ids;
        for (const auto& c : sound_->calls()) ids.push_back(c.stack.at(0));
        return ids;
    }

    std::vector<uint32_t> randoms_;
    size_t next_random_ = 0;
    int probe_hits_ = 0;
    testkit::Fake *probe_, *battle_, *hold_, *spawn_, *attach_, *sound_, *aim_, *flash_, *effect_, *register_;
    testkit::Fake *struck_, *release_;
};

TEST_F(WanderFireTest, ARunLastsItsCountdownPlusOneFramesOrEndsAtAWall) {
    randoms_ = {7, 1};
    put16(kProcess + kTimer, 3);
    for (int i = 0; i < 3; i++) {
        frame();
        ASSERT_EQ(state(), 2u) << i;
    }
    frame();
    EXPECT_EQ(state(), 4u);
    EXPECT_EQ(get16(kProcess + kTurnLeft), 12u);
    EXPECT_EQ(static_cast<int16_t>(get16(kProcess + kTurnStep)), -0x88);
    // The turn: 13 frames of -0x88, then a run of random_below(50) + 20.
    randoms_ = {9};
    next_random_ = 0;
    for (int i = 0; i < 13; i++) frame();
    EXPECT_EQ(state(), 2u);
    EXPECT_EQ(get16(kProcess + kFacing), (0x2000 - 13 * 0x88) & 0x1FFF);
    EXPECT_EQ(get16(kProcess + kTimer), 29u);

    // A wall ahead ends the next run on the frame it is found; the probe
    // looks 20.0 along the velocity.
    randoms_ = {0, 0};
    next_random_ = 0;
    put16(kProcess + kFacing, 0);
    putf(kProcess + kVel, 0.0f);
    putf(kProcess + kVel + 8, 0.0f);
    probe_hits_ = 1;
    const size_t before = probe_->calls().size();
    frame();
    EXPECT_EQ(state(), 4u);
    EXPECT_EQ(get16(kProcess + kTurnLeft), 5u);
    EXPECT_EQ(get16(kProcess + kTurnStep), 0x88u);
    const auto& run_probe = probe_->calls().at(before);
    EXPECT_FLOAT_EQ(bits_f32(run_probe.stack.at(1)), 20.0f);
}

TEST_F(WanderFireTest, TheStationaryVariantNeverMovesNorProbesAndAlternatesItsTurn) {
    put8(kProcess + kFlags, 0x01);
    put16(kProcess + kTimer, 0);
    put16(kProcess + kTurnStep, 0xFF78);
    randoms_ = {3, 1};
    frame();
    EXPECT_EQ(state(), 4u);
    EXPECT_EQ(get16(kProcess + kTurnLeft), 15u);
    EXPECT_EQ(get16(kProcess + kTurnStep), 0x88u);
    for (int i = 0; i < 16; i++) frame();
    EXPECT_EQ(state(), 2u);
    EXPECT_EQ(get16(kProcess + kFacing), 0x880u);
    EXPECT_EQ(get16(kProcess + kTimer), 43u);
    for (int i = 0; i < 44; i++) frame();
    EXPECT_EQ(state(), 4u);
    EXPECT_EQ(static_cast<int16_t>(get16(kProcess + kTurnStep)), -0x88);
    EXPECT_TRUE(probe_->calls().empty());
    EXPECT_EQ(getf(kProcess + kVel), 0.0f);
    EXPECT_EQ(getf(kProcess + kVel + 8), 0.0f);
}

struct FireCase {
    const char* name;
    uint16_t facing;
    float below, distance;
    uint16_t status;
    uint8_t flags;
    bool fires;
};

TEST_F(WanderFireTest, TheFireTestTakesAPlayerInFrontNearEnoughAndBelow) {
    const FireCase cases[] = {
        {"edge of the cone", 0xCC, 1.0f, 30.0f, 0, 0, true},
        {"outside the cone", 0xCD, 1.0f, 30.0f, 0, 0, false},
        {"other side of the cone", 0x2000 - 0xCC, 1.0f, 30.0f, 0, 0, true},
        {"beyond reach", 0, 1.0f, 30.01f, 0, 0, false},
        {"less than 1.0 below", 0, 0.99f, 10.0f, 0, 0, false},
        {"25.0 below", 0, 25.0f, 10.0f, 0, 0, true},
        {"past 25.0 below", 0, 25.01f, 10.0f, 0, 0, false},
        {"15.0 below in the lower band", 0, 15.0f, 10.0f, 0x0100, 0, true},
        {"past 15.0 below in the lower band", 0, 15.01f, 10.0f, 0x0100, 0, false},
        {"damage request pending", 0, 1.0f, 10.0f, 0x1000, 0, false},
        {"may not fire", 0, 1.0f, 10.0f, 0, 0x40, false},
    };
    for (const FireCase& c : cases) {
        SCOPED_TRACE(c.name);
        put8(kProcess + kState, 4);
        put16(kProcess + kTurnStep, 0);
        put16(kProcess + kTurnLeft, 5);
        put16(kProcess + kFacing, c.facing);
        put16(sym::player_status_flags, c.status);
        put8(kProcess + kFlags, c.flags);
        player(0.0f, 50.0f - c.below, c.distance);
        const size_t aims = aim_->calls().size();
        frame();
        EXPECT_EQ(state(), c.fires ? 9u : 4u);
        EXPECT_EQ(aim_->calls().size(), aims + (c.fires ? 1 : 0));
        if (c.fires) {
            EXPECT_EQ(aim_->calls().back().a[0], 0x3CCu);
            EXPECT_EQ(get16(kProcess + kTimer), 0u);
        }
    }
}

TEST_F(WanderFireTest, FiringLaunchesTheShotAndTheFrontPartFadesBackIn) {
    put8(kProcess + kState, 9);
    put16(kProcess + kTimer, 0);
    put16(kProcess + kFacing, 0x800);  // facing +x
    putf(kProcess + kPos, 10.0f);
    for (uint32_t t = 0; t < 2; t++) frame();
    EXPECT_FLOAT_EQ(getf(slot(2) + kScale), 0.75f);
    EXPECT_TRUE(spawn_->calls().empty());
    frame();  // t = 2: vanishes and fires
    EXPECT_EQ(get8(object(2) + kShown), 0u);
    EXPECT_EQ(get8(slot(2) + kAlpha), 0u);
    EXPECT_FLOAT_EQ(getf(slot(2) + kScale + 4), 0.0625f);
    ASSERT_EQ(spawn_->calls().size(), 2u);
    const auto& shot = spawn_->calls()[0];
    EXPECT_FLOAT_EQ(shot.f12, 16.0f);
    EXPECT_FLOAT_EQ(bits_f32(shot.a[3]), 4.5f);
    EXPECT_EQ(shot.stack.at(5), 2u);
    EXPECT_FLOAT_EQ(spawn_->calls()[1].f12, 12.0f);
    EXPECT_EQ(spawn_->calls()[1].stack.at(5), 4u);
    EXPECT_EQ(attach_->calls().size(), 2u);
    EXPECT_EQ(sounds(), std::vector<uint32_t>{0x3CD});
    for (uint32_t t = 3; t < 15; t++) frame();
    EXPECT_EQ(get8(object(2) + kShown), 0u);
    frame();  // t = 15
    EXPECT_EQ(get8(object(2) + kShown), 1u);
    EXPECT_EQ(get8(slot(2) + kAlpha), 4u);
    randoms_ = {6};
    for (uint32_t t = 16; t < 45; t++) frame();
    EXPECT_EQ(state(), 9u);
    frame();  // t = 45
    EXPECT_EQ(state(), 2u);
    EXPECT_EQ(get8(slot(2) + kAlpha), 128u);
    EXPECT_EQ(get16(kProcess + kTimer), 26u);
}

TEST_F(WanderFireTest, WhileTheStateFlagHoldsFiringSpawnsNothingButStillEnds) {
    hold_->returns(1);
    put8(kProcess + kState, 9);
    put16(kProcess + kTimer, 0);
    put16(kProcess + kTurnLeft, 3);
    for (int i = 0; i < 46; i++) frame();
    EXPECT_TRUE(spawn_->calls().empty());
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(state(), 4u);  // the interrupted turn goes on
}

TEST_F(WanderFireTest, HitsWobbleItAndTheLastOneDefeatsIt) {
    put8(kProcess + kHp, 2);
    put8(kProcess + kFlags, 0x40);
    struck_->returns(kStruck);
    frame();
    EXPECT_EQ(state(), 10u);
    EXPECT_EQ(get8(kProcess + kHp), 1u);
    EXPECT_EQ(get8(object(2) + kShown), 0u);
    EXPECT_EQ(sounds(), std::vector<uint32_t>{0x3A9});
    ASSERT_EQ(effect_->calls().size(), 1u);
    EXPECT_EQ(effect_->calls()[0].stack.at(2), 16u);
    ASSERT_EQ(release_->calls().size(), 1u);
    EXPECT_EQ(release_->calls()[0].a[0], kStruck);
    struck_->returns(0);
    for (int i = 0; i < 19; i++) frame();
    EXPECT_EQ(state(), 3u);
    EXPECT_EQ(get8(object(2) + kShown), 1u);
    EXPECT_EQ(get8(kProcess + kFlags), 0u);
    EXPECT_FLOAT_EQ(getf(slot(2) + kScale + 8), 0.75f);

    struck_->returns(kStruck);
    frame();
    EXPECT_EQ(state(), 7u);
    EXPECT_EQ(get8(kProcess + kHp), 0u);
    EXPECT_EQ(sounds().size(), 1u);  // no hit sound for the last point
    struck_->returns(kStruck);       // striking objects pass through from now on
    frame();
    EXPECT_EQ(sounds(), (std::vector<uint32_t>{0x3A9, 0x116}));
    EXPECT_EQ(effect_->calls().back().stack.at(2), 18u);
    for (int i = 0; i < 3; i++) frame();
    EXPECT_EQ(state(), 7u);
    EXPECT_TRUE(register_->calls().empty());
    frame();
    EXPECT_EQ(state(), 0u);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(get8(object(i) + kShown), 0u) << i;
    ASSERT_EQ(register_->calls().size(), 1u);
    EXPECT_EQ(register_->calls()[0].a[0], kProcess);
    EXPECT_EQ(release_->calls().size(), 2u);
    const size_t log = call_log().size();
    frame();
    EXPECT_EQ(call_log().size(), log);
}

TEST_F(WanderFireTest, AHitWithNoPointsLeftWrapsAndWobbles) {
    put8(kProcess + kHp, 0);
    struck_->returns(kStruck);
    frame();
    EXPECT_EQ(get8(kProcess + kHp), 255u);
    EXPECT_EQ(state(), 10u);
}

TEST_F(WanderFireTest, TheCarriedPartDropsOnceAsAnObjectWithTheAreaParameter) {
    put8(kProcess + kFlags, 0x20);
    put16(kProcess + kFacing, 0);
    player(0.0f, 40.0f, 6.0f);
    frame();
    EXPECT_EQ(get8(kProcess + kFlags), 0u);
    EXPECT_EQ(get8(object(3) + kShown), 0u);
    ASSERT_EQ(spawn_->calls().size(), 1u);
    const auto& part = spawn_->calls()[0];
    EXPECT_EQ(part.stack.at(5), 0x21u);
    EXPECT_EQ(part.stack.at(7), 120u);
    ASSERT_EQ(flash_->calls().size(), 1u);
    EXPECT_EQ(flash_->calls()[0].stack.at(10), static_cast<uint32_t>(-6));
    EXPECT_FLOAT_EQ(bits_f32(flash_->calls()[0].stack.at(11)), 3.0f);
    frame();
    EXPECT_EQ(spawn_->calls().size(), 1u);
}

TEST_F(WanderFireTest, ANearPlayerRightUnderItPushesItAsideAndAWallTurnsItsMotion) {
    put8(kProcess + kState, 1);
    player(0.0f, 48.0f, 4.0f);
    frame();
    // 4.0 from the player, 0x2D further round the circle.
    EXPECT_FLOAT_EQ(getf(kProcess + kVel), static_cast<float>(4.0 * angle_sine(0x1000 + 0x2D)));
    EXPECT_FLOAT_EQ(getf(kProcess + kVel + 8), static_cast<float>(4.0 + 4.0 * angle_sine(0x1800 + 0x2D)));

    player(0.0f, -500.0f, 500.0f);
    putf(kProcess + kVel, 0.5f);
    putf(kProcess + kVel + 8, 0.0f);
    putf(sym::game_state + 0x35C, 0.0f);
    putf(sym::game_state + 0x364, -1.0f);
    probe_hits_ = 1;
    const size_t before = probe_->calls().size();
    frame();
    ASSERT_EQ(probe_->calls().size(), before + 1);
    EXPECT_FLOAT_EQ(bits_f32(probe_->calls()[before].a[3]), 4.0f);  // looks at least 4.0 ahead
    EXPECT_NEAR(getf(kProcess + kVel), 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(getf(kProcess + kVel + 8), -1.0f);
}

}  // namespace
