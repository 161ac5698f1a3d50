// The alert, leap and volley kind: it notices a player near, level and in
// sight, turns, then leaps beside the player and bursts or fires three
// volleys, cools down and rests; it keeps off the player, turns from walls and
// loses a hit point to each strike until it dies.
#include <gtest/gtest.h>

#include <algorithm>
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
constexpr uint32_t kTimer = 0x3C, kVel = 0x40, kState = 0x90, kBob = 0x92, kPos = 0x94, kPitch = 0xA0;
constexpr uint32_t kFacing = 0xA2, kRoll = 0xA4, kTurnRate = 0xA6, kFlags = 0xAC, kSerial = 0xAD, kHp = 0xB0;
constexpr uint32_t kShown = 0x22, kSlotPos = 0x04, kSlotRot = 0x10, kPrim = 0x48;
constexpr uint32_t kLeapSounds[3] = {0x701, 0x702, 0x703}, kVolleySounds[3] = {0x711, 0x712, 0x713};
constexpr float kX = 10.0f, kY = 50.0f, kZ = 20.0f;

float angle_sine(uint32_t a) { return static_cast<float>(std::sin((a & 0x1FFF) * (2.0 * M_PI / 8192.0))); }
float angle_cosine(uint32_t a) { return angle_sine(a + 0x800); }

class AlertLeapVolleyTest : public player_model_fixture::PlayerModelTest {
protected:
    void SetUp() override {
        PlayerModelTest::SetUp();
        load_registered_functions();
        for (uint32_t i = 0; i < 2; i++) {
            put32(kList + 4 * i, object(i));
            put32(object(i) + 0x30, slot(i));
            put8(object(i) + kShown, 1);
        }
        put_player();
        player(kX, kY, kZ + 500.0f);
        put8(kProcess + kState, 2);
        put8(kProcess + kHp, 3);
        put8(kProcess + 0x91, 9);
        putf(kProcess + kPos, kX);
        putf(kProcess + kPos + 4, kY);
        putf(kProcess + kPos + 8, kZ);
        put8(sym::field::field_object_serial_counter, 4);
        for (uint32_t i = 0; i < 3; i++) {
            put16(sym::field::field_charge_dash_sounds + 2 * i, kLeapSounds[i]);
            put16(sym::field::field_charge_launch_sounds + 2 * i, kVolleySounds[i]);
        }
        putd(sym::field::field_alert_turn_decay, 0.5);
        putd(sym::field::field_alert_turn_refresh, 10.0);
        putd(sym::field::field_alert_leap_damping, 0.5);
        putd(sym::field::field_alert_burst_move_reach, 4.0);
        putd(sym::field::field_alert_burst_move_height, 1.5);
        putd(sym::field::field_alert_burst_still_reach, 2.0);
        putd(sym::field::field_alert_burst_still_height, -0.5);
        putd(sym::field::field_alert_burst_low_move_reach, 3.0);
        putd(sym::field::field_alert_burst_low_speed, 7.0);
        putd(sym::field::field_alert_burst_low_still_reach, 1.0);
        putd(sym::field::field_alert_volley_move_reach, 5.0);
        putd(sym::field::field_alert_volley_move_height, 2.5);
        putd(sym::field::field_alert_volley_still_reach, 2.5);
        putd(sym::field::field_alert_volley_still_height, -1.0);

        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = angle_sine(c->r4); });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = angle_cosine(c->r4); });
        fake(sym::angle_atan2).does([](uint8_t*, MipsContext* c) {
            const double a = std::atan2(static_cast<double>(c->f12.fl), static_cast<double>(c->f14.fl));
            c->r2 = static_cast<uint32_t>(std::lround(a * 8192.0 / (2.0 * M_PI))) & 0x1FFF;
        });
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        random_ = &fake(sym::random_below).does([this](uint8_t*, MipsContext* c) {
            c->r2 = next_random_ < randoms_.size() ? randoms_[next_random_++] : 0;
        });
        probe_ = &fake(sym::collision_probe_any).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            c->r2 = contact_ ? 1 : 0;
        });
        fake(sym::common::player_within_radius).does([this](uint8_t*, MipsContext* c) {
            const float dx = getf(kPlayerModel + 4) - c->f12.fl, dz = getf(kPlayerModel + 12) - c->f14.fl;
            c->r2 = std::sqrt(dx * dx + dz * dz) <= bits_f32(static_cast<uint32_t>(c->r6)) ? 1 : 0;
        });
        fake(sym::field::angle_within).does([](uint8_t*, MipsContext* c) {
            const uint32_t d = (static_cast<uint32_t>(c->r4) - static_cast<uint32_t>(c->r5)) & 0x1FFF;
            c->r2 = std::min(d, 0x2000 - d) <= static_cast<uint32_t>(c->r6) ? 1 : 0;
        });
        lerp_ = &fake(sym::field::angle_lerp_shortest).does([](uint8_t*, MipsContext* c) {
            const int32_t a = static_cast<int32_t>(c->r4 & 0x1FFF), to = static_cast<int32_t>(c->r5 & 0x1FFF);
            const float f = bits_f32(static_cast<uint32_t>(c->r6));
            const int32_t d = (to - a) & 0x1FFF;
            const int32_t step = d < 0x1000 ? static_cast<int32_t>(d * f) : -static_cast<int32_t>((0x2000 - d) * f);
            c->r2 = (a + step) & 0x1FFF;
        });
        gate_ = &fake(sym::state_flag_bc025).returns(0);
        spawn_ = &fake(sym::field::field_spawn_object_at).records_stack(8).returns(kSpawned);
        attach_ = &fake(sym::field::field_attach_object);
        sound_ = &fake(sym::field::field_play_positional_sound).records_stack(1);
        effect_ = &fake(sym::companion::field_spawn_effect).records_stack(3).returns(1);
        register_ = &fake(sym::field::field_actor_register);
        struck_ = &fake(sym::field::field_object_offset_point).does([this](uint8_t*, MipsContext* c) {
            c->r2 = strike_ ? kStruck : 0;
        });
        release_ = &fake(sym::field::field_release_listed_object).returns(1);
    }

    static uint32_t object(uint32_t i) { return kObjects + 0x40 * i; }
    static uint32_t slot(uint32_t i) { return kSlots + 0x80 * i; }
    void enter(uint32_t state, uint32_t timer = 0) {
        put8(kProcess + kState, state);
        put16(kProcess + kTimer, timer);
    }
    uint32_t frame() { return call(sym::field::func_8020D5DC_10D769C, {kProcess, kList}); }
    void frames(int n) {
        for (int i = 0; i < n; i++) ASSERT_EQ(frame(), 1u) << i;
    }
    uint32_t state() const { return get8(kProcess + kState); }
    std::vector<uint8_t> colour() const { return get_bytes(slot(1) + kPrim, 3); }
    float vel(uint32_t i) const { return getf(kProcess + kVel + 4 * i); }
    std::vector<uint32_t> sounds() const {
        std::vector<uint32_t> ids;
        for (const auto& c : sound_->calls()) ids.push_back(c.stack.at(0));
        return ids;
    }

    std::vector<uint32_t> randoms_;
    size_t next_random_ = 0;
    bool contact_ = false, strike_ = false;
    testkit::Fake *random_, *probe_, *lerp_, *gate_, *spawn_, *attach_, *sound_, *effect_, *register_, *struck_;
    testkit::Fake* release_;
};

const std::vector<uint8_t> kRed = {0xFF, 0x00, 0x00}, kGreen = {0x00, 0xFF, 0x00}, kYellow = {0xFF, 0xFF, 0x00};

struct NoticeCase {
    const char* name;
    float dx, dy, dz;
    bool wall, gate, notices;
};

TEST_F(AlertLeapVolleyTest, ARestingObjectNoticesAPlayerNearLevelAndInSight) {
    const NoticeCase cases[] = {
        {"in reach and level", 0.0f, 0.0f, 30.0f, false, false, true},
        {"at the reach", 42.0f, 0.0f, 56.0f, false, false, true},
        {"beyond the reach", 42.0f, 0.0f, 56.1f, false, false, false},
        {"18.0 below", 0.0f, -18.0f, 30.0f, false, false, true},
        {"further below", 0.0f, -18.01f, 30.0f, false, false, false},
        {"just under 3.0 above", 0.0f, 2.99f, 30.0f, false, false, true},
        {"3.0 above", 0.0f, 3.0f, 30.0f, false, false, false},
        {"behind a wall", 0.0f, 0.0f, 30.0f, true, false, false},
        {"while objects are held", 0.0f, 0.0f, 30.0f, false, true, false},
    };
    for (const NoticeCase& c : cases) {
        SCOPED_TRACE(c.name);
        enter(2, 7);
        put_bytes(slot(1) + kPrim, {1, 2, 3});
        putf(kProcess + kVel, 1.0f);
        putf(kProcess + kVel + 8, 1.0f);
        player(kX + c.dx, kY + c.dy, kZ + c.dz);
        contact_ = c.wall;
        gate_->returns(c.gate ? 1 : 0);
        const size_t probes = probe_->count();
        ASSERT_EQ(frame(), 1u);
        EXPECT_EQ(state(), c.notices ? 4u : 2u);
        EXPECT_EQ(get16(kProcess + kTimer), c.notices ? 0u : 8u);
        EXPECT_EQ(colour(), c.notices ? kRed : std::vector<uint8_t>({1, 2, 3}));
        EXPECT_EQ(vel(0), 0.0f);
        EXPECT_EQ(vel(2), 0.0f);
        if (!c.notices && !c.wall) continue;
        // The sight line runs level at the object's height to the player.
        const auto& sight = probe_->calls().at(probes);
        EXPECT_EQ(sight.f14, kY);
        EXPECT_EQ(bits_f32(sight.a[3]), kX + c.dx);
        EXPECT_EQ(bits_f32(sight.stack.at(0)), kY);
        EXPECT_EQ(bits_f32(sight.stack.at(1)), kZ + c.dz);
    }
}

TEST_F(AlertLeapVolleyTest, OnlyTheVolleyVariantTurnsWhileResting) {
    put16(kProcess + kFacing, 0x100);
    put16(kProcess + kTurnRate, 100);
    frame();
    EXPECT_EQ(get16(kProcess + kFacing), 0x100u);
    EXPECT_EQ(get16(kProcess + kTurnRate), 100u);

    // The turn rate halves (truncated) and is redrawn once it falls below
    // the threshold.
    put8(kProcess + kFlags, 0x01);
    frame();
    EXPECT_EQ(get16(kProcess + kTurnRate), 50u);
    EXPECT_EQ(get16(kProcess + kFacing), 0x100u + 50u);
    put16(kProcess + kTurnRate, 15);
    randoms_ = {5};
    frame();
    ASSERT_EQ(random_->count(), 1u);
    EXPECT_EQ(random_->call().a[0], 910u);
    EXPECT_EQ(static_cast<int16_t>(get16(kProcess + kTurnRate)), -450);
    EXPECT_EQ(get16(kProcess + kFacing), (0x100u + 50u - 450u) & 0x1FFF);

    // No turning while objects are held.
    gate_->returns(1);
    frame();
    EXPECT_EQ(static_cast<int16_t>(get16(kProcess + kTurnRate)), -450);
    EXPECT_EQ(random_->count(), 1u);
}

TEST_F(AlertLeapVolleyTest, AnAlertedObjectActsOnlyOnceItFacesThePlayer) {
    player(kX, kY, kZ + 30.0f);  // straight ahead at heading 0
    put16(kPlayerModel + 0x12, 0x800);
    enter(4);
    put16(kProcess + kFacing, 0x1000);
    frame();
    EXPECT_EQ(state(), 4u);
    EXPECT_EQ(bits_f32(lerp_->call(0).a[2]), 0.3f);
    EXPECT_EQ(get16(kProcess + kFacing), (0x1000u - static_cast<uint32_t>(0x1000 * 0.3f)) & 0x1FFF);

    // Facing within 113: the leaping variant heads for a point 40.0 beside
    // the player, drawn round the player's yaw, to arrive in nine frames.
    put16(kProcess + kFacing, 0x1FFF - 112);
    randoms_ = {682 + 0x100};
    frame();
    EXPECT_EQ(random_->calls().back().a[0], 1365u);
    EXPECT_EQ(state(), 5u);
    EXPECT_EQ(get16(kProcess + kTimer), 0u);
    const float aim_x = kX + 40.0f * angle_sine(0x900), aim_z = (kZ + 30.0f) + 40.0f * angle_cosine(0x900);
    EXPECT_EQ(vel(0), (aim_x - kX) / 9.0f);
    EXPECT_EQ(vel(2), (aim_z - kZ) / 9.0f);
    EXPECT_EQ(get8(kProcess + kSerial), 4u);
    EXPECT_EQ(sounds(), std::vector<uint32_t>({kLeapSounds[1]}));

    // The volley variant turns faster and goes to its volleys standing.
    put8(kProcess + kFlags, 0x01);
    enter(4);
    put16(kProcess + kFacing, 0);
    put16(kProcess + kTurnRate, 77);
    frame();
    EXPECT_EQ(bits_f32(lerp_->calls().back().a[2]), 0.5f);
    EXPECT_EQ(state(), 15u);
    EXPECT_EQ(get16(kProcess + kTurnRate), 0u);
    EXPECT_EQ(vel(0), 0.0f);
    EXPECT_EQ(vel(2), 0.0f);
    EXPECT_EQ(sounds().size(), 1u);
}

TEST_F(AlertLeapVolleyTest, TheLeapTrailsSlowsAndEndsInABurstThenCoolsDown) {
    enter(5);
    putf(kProcess + kVel, 8.0f);
    put16(kProcess + kPitch, 0x11);
    put16(kProcess + kRoll, 0x33);
    put16(kProcess + kFacing, 0);
    player(kX, kY, kZ + 300.0f);
    frames(9);
    // Every frame leaves a trail object at the position, with the angles,
    // attached; the speed halves from t = 6 on.
    ASSERT_EQ(spawn_->count(), 9u);
    EXPECT_EQ(attach_->count(), 9u);
    for (const auto& s : spawn_->calls()) {
        EXPECT_EQ(s.f12, kX);
        EXPECT_EQ(bits_f32(s.a[3]), 0.0f);
        EXPECT_EQ(s.stack, std::vector<uint32_t>({0, 0, 0x11, 0, 0x33, 18, 0, 1}));
    }
    EXPECT_EQ(vel(0), 1.0f);
    EXPECT_EQ(state(), 5u);
    frame();  // t = 9
    EXPECT_EQ(state(), 9u);
    EXPECT_EQ(vel(0), 0.0f);
    EXPECT_EQ(spawn_->count(), 10u);

    // The burst comes at t = 9 of its state, with the sound of the serial
    // the leap drew; green at t = 30 and rest at t = 45 of the cool-down.
    put8(kProcess + kSerial, 5);
    frames(9);
    EXPECT_EQ(spawn_->count(), 10u);
    frame();
    EXPECT_EQ(spawn_->count(), 12u);
    EXPECT_EQ(sounds(), std::vector<uint32_t>({kVolleySounds[2]}));
    EXPECT_EQ(get8(sym::field::field_object_serial_counter), 4u);
    frames(20);
    EXPECT_EQ(state(), 9u);
    frame();
    EXPECT_EQ(state(), 11u);
    EXPECT_EQ(colour(), kGreen);
    frames(45);
    EXPECT_EQ(state(), 11u);
    frame();
    EXPECT_EQ(state(), 2u);
}

struct BurstCase {
    const char* name;
    uint16_t status;
    float move_y, move_ahead, still_y, still_ahead, speed, pitch_add;
};

TEST_F(AlertLeapVolleyTest, TheBurstGeometryFollowsThePlayersHeightBand) {
    const BurstCase cases[] = {
        {"level band", 0, kY + 1.5f, 4.0f, kY - 0.5f, 2.0f, 5.0f, 0},
        {"lower band", 0x100, kY - 6.0f, 3.0f, kY - 6.0f, 1.0f, 7.0f, 0xE3},
    };
    for (const BurstCase& c : cases) {
        SCOPED_TRACE(c.name);
        put16(sym::player_status_flags, c.status);
        enter(9, 9);
        put16(kProcess + kFacing, 0);
        put16(kProcess + kPitch, 0x700);
        put16(kProcess + kRoll, 0x33);
        const size_t before = spawn_->count();
        frame();
        ASSERT_EQ(spawn_->count(), before + 2);
        const uint32_t pitch = 0x700 + static_cast<uint32_t>(c.pitch_add);
        const auto& moving = spawn_->call(before);
        EXPECT_EQ(moving.f12, kX);
        EXPECT_EQ(moving.f14, c.move_y);
        EXPECT_EQ(bits_f32(moving.a[2]), kZ + c.move_ahead);
        EXPECT_EQ(bits_f32(moving.a[3]), 0.0f);
        EXPECT_EQ(bits_f32(moving.stack[0]), static_cast<float>(-5.0 * angle_sine(pitch)));
        EXPECT_EQ(bits_f32(moving.stack[1]), c.speed);
        EXPECT_EQ(std::vector<uint32_t>(moving.stack.begin() + 2, moving.stack.end()),
                  std::vector<uint32_t>({pitch, 0, 0x33, 19, 0, 0}));
        const auto& still = spawn_->call(before + 1);
        EXPECT_EQ(still.f14, c.still_y);
        EXPECT_EQ(bits_f32(still.a[2]), kZ + c.still_ahead);
        EXPECT_EQ(still.stack, std::vector<uint32_t>({0, 0, pitch, 0, 0x33, 21, 0, 0}));
    }
}

TEST_F(AlertLeapVolleyTest, ThreeVolleysLeaveSixFramesApartEachWithANewSerial) {
    put8(kProcess + kFlags, 0x01);
    enter(15);
    put16(kProcess + kFacing, 0);
    put16(kProcess + kPitch, 0x800);
    player(kX, kY, kZ + 300.0f);
    frames(18);
    ASSERT_EQ(spawn_->count(), 6u);
    for (size_t i = 0; i < 6; i += 2) {
        const auto& moving = spawn_->call(i);
        EXPECT_EQ(moving.f14, kY + 2.5f);
        EXPECT_EQ(bits_f32(moving.a[2]), kZ + 5.0f);
        EXPECT_EQ(bits_f32(moving.stack[0]), -6.0f);
        EXPECT_EQ(bits_f32(moving.stack[1]), 6.0f);
        EXPECT_EQ(moving.stack[5], 19u);
        const auto& still = spawn_->call(i + 1);
        EXPECT_EQ(still.f14, kY - 1.0f);
        EXPECT_EQ(bits_f32(still.a[2]), kZ + 2.5f);
        EXPECT_EQ(still.stack[5], 21u);
    }
    EXPECT_EQ(sounds(), std::vector<uint32_t>({kVolleySounds[1], kVolleySounds[2], kVolleySounds[0]}));
    // It turns on frames 0 to 3 of each six.
    EXPECT_EQ(lerp_->count(), 12u);
    EXPECT_EQ(state(), 15u);
    frame();  // t = 18
    EXPECT_EQ(state(), 11u);
    EXPECT_EQ(colour(), kYellow);
    EXPECT_EQ(lerp_->count(), 13u);
}

struct StrikeCase {
    const char* name;
    uint8_t state, hp;
    uint8_t next_state, hp_left;
    bool checked;
};

TEST_F(AlertLeapVolleyTest, EachStrikeCostsAHitPointUntilTheLastKillsIt) {
    const StrikeCase cases[] = {
        {"during the leap", 5, 3, 4, 2, true},
        {"the last hit", 9, 1, 7, 0, true},
        {"a hit at 0 wraps and survives", 11, 0, 4, 0xFF, true},
        {"an action-less state", 3, 2, 4, 1, true},
        {"dying", 7, 1, 7, 1, false},
        {"inert", 0, 1, 0, 1, false},
    };
    strike_ = true;
    for (const StrikeCase& c : cases) {
        SCOPED_TRACE(c.name);
        enter(c.state, 1);
        put8(kProcess + kHp, c.hp);
        putf(kProcess + kVel, 2.0f);
        putf(kProcess + kVel + 8, 3.0f);
        put_bytes(slot(1) + kPrim, {1, 2, 3});
        const size_t asked = struck_->count(), effects = effect_->count(), hits = sound_->count();
        ASSERT_EQ(frame(), 1u);
        EXPECT_EQ(struck_->count(), asked + (c.checked ? 1 : 0));
        EXPECT_EQ(state(), c.next_state);
        EXPECT_EQ(get8(kProcess + kHp), c.hp_left);
        if (!c.checked) continue;
        EXPECT_EQ(get16(kProcess + kTimer), 0u);
        EXPECT_EQ(vel(0), 0.0f);
        EXPECT_EQ(vel(2), 0.0f);
        EXPECT_EQ(release_->calls().back().a[0], kStruck);
        const bool survives = c.next_state == 4;
        EXPECT_EQ(colour(), survives ? kRed : std::vector<uint8_t>({1, 2, 3}));
        ASSERT_EQ(effect_->count(), effects + (survives ? 1 : 0));
        ASSERT_EQ(sound_->count(), hits + (survives ? 1 : 0));
        if (!survives) continue;
        EXPECT_EQ(sound_->calls().back().stack[0], 0x3A9u);
        const auto& e = effect_->calls().back();
        EXPECT_EQ(e.f14, kY + 2.0f);
        EXPECT_EQ(e.stack[2], 16u);
    }
}

TEST_F(AlertLeapVolleyTest, ADyingObjectHidesOnItsFifthFrameAndEnds) {
    enter(7);
    put16(kProcess + kBob, 0x40);
    frames(4);
    EXPECT_EQ(sounds(), std::vector<uint32_t>({0x116u}));
    ASSERT_EQ(effect_->count(), 1u);
    EXPECT_EQ(effect_->call().f12, kX);
    EXPECT_EQ(effect_->call().stack[2], 18u);
    EXPECT_EQ(get8(object(0) + kShown), 1u);
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(state(), 0u);
    EXPECT_EQ(get8(object(0) + kShown), 0u);
    EXPECT_EQ(get8(object(1) + kShown), 0u);
    ASSERT_EQ(register_->count(), 1u);
    EXPECT_EQ(register_->call().a[0], kProcess);
    const uint32_t bob = get16(kProcess + kBob);

    // Inert: kept, but neither displayed, pushed, probed nor struck.
    const auto before = snapshot({{kSlots, kSlots + 0x100}});
    putf(kProcess + kVel, 1.0f);
    strike_ = true;
    player(kX, kY, kZ + 1.0f);
    const size_t probes = probe_->count();
    EXPECT_EQ(frame(), 1u);
    expect_only_changed(before, {});
    EXPECT_EQ(get16(kProcess + kBob), bob);
    EXPECT_EQ(probe_->count(), probes);
    EXPECT_EQ(struck_->count(), 0u);
    EXPECT_EQ(vel(0), 1.0f);
}

TEST_F(AlertLeapVolleyTest, APlayerRightAtTheObjectPutsItOnTheCircleRoundThePlayer) {
    struct Case {
        const char* name;
        float dy;
        bool pushed;
    };
    const Case cases[] = {{"level", 0.0f, true},
                          {"20.0 below", -20.0f, true},
                          {"further below", -20.5f, false},
                          {"4.0 above", 4.0f, true},
                          {"further above", 4.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enter(3);
        putf(kProcess + kVel, 0.0f);
        putf(kProcess + kVel + 8, 0.0f);
        const float px = kX - 3.0f, pz = kZ;  // the object lies along +x from the player
        player(px, kY + c.dy, pz);
        frame();
        if (!c.pushed) {
            EXPECT_EQ(vel(0), 0.0f);
            continue;
        }
        const uint32_t b = 0x800 + 0x16;
        EXPECT_EQ(vel(0), static_cast<float>(px + 8.0 * angle_sine(b) - kX));
        EXPECT_EQ(vel(2), static_cast<float>(pz + 8.0 * angle_cosine(b) - kZ));
    }
}

TEST_F(AlertLeapVolleyTest, AWallAheadTurnsTheMotionIntoAStepAlongTheContact) {
    struct Case {
        const char* name;
        uint8_t state;
        float vx, vy, vz;
        bool probed;
        float look_x, look_z;
    };
    const Case cases[] = {
        {"no sideways nor vertical speed", 3, 0.0f, 0.0f, 5.0f, false, 0, 0},
        {"vertical speed alone looks 6.0 ahead", 3, 0.0f, 0.5f, 0.0f, true, kX, kZ + 6.0f},
        {"slow motion looks 6.0 ahead", 20, 2.0f, 0.0f, 0.0f, true, kX + 6.0f, kZ},
        {"fast motion looks its own length ahead", 3, 6.0f, 0.0f, 8.0f, true, kX + 10.0f * angle_sine(0x347),
         kZ + 10.0f * angle_cosine(0x347)},
    };
    putf(sym::game_state + 0x35C, -1.0f);
    putf(sym::game_state + 0x364, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enter(c.state);
        putf(kProcess + kVel, c.vx);
        putf(kProcess + kVel + 4, c.vy);
        putf(kProcess + kVel + 8, c.vz);
        contact_ = true;
        const size_t probes = probe_->count();
        ASSERT_EQ(frame(), 1u);
        ASSERT_EQ(probe_->count(), probes + (c.probed ? 1 : 0));
        if (!c.probed) {
            EXPECT_EQ(vel(2), c.vz);
            continue;
        }
        const auto& look = probe_->calls().back();
        EXPECT_EQ(look.f12, kX);
        EXPECT_FLOAT_EQ(bits_f32(look.a[3]), c.look_x);
        EXPECT_EQ(bits_f32(look.stack[0]), kY);
        EXPECT_FLOAT_EQ(bits_f32(look.stack[1]), c.look_z);
        EXPECT_EQ(vel(0), static_cast<float>(3.0 * angle_sine(0x1800)));
        EXPECT_EQ(vel(2), static_cast<float>(3.0 * angle_cosine(0x1800)));
    }
}

TEST_F(AlertLeapVolleyTest, BothDisplayObjectsStandAtTheBobbingPosition) {
    enter(11);
    put16(kProcess + kFacing, 0x345);
    put16(kProcess + kBob, 0x1F00);
    put16(slot(0) + kSlotRot, 0x77);
    put16(slot(1) + kSlotRot + 4, 0x77);
    frame();
    const float y = static_cast<float>(kY + 0.5 * angle_sine(0x1F00));
    for (uint32_t i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(getf(slot(i) + kSlotPos), kX);
        EXPECT_EQ(getf(slot(i) + kSlotPos + 4), y);
        EXPECT_EQ(getf(slot(i) + kSlotPos + 8), kZ);
        EXPECT_EQ(get_bytes(slot(i) + kSlotRot, 6), std::vector<uint8_t>({0, 0, 0x03, 0x45, 0, 0}));
    }
    EXPECT_EQ(get16(kProcess + kBob), 0x55u);
}

}  // namespace
