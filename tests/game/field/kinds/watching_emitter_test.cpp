// The watching emitter: its release rhythm and the released objects, the two
// watched zones, the aim, burst and rest cycle, its defeat, the objects that
// strike it and the gate. The grow-fade kind: growth, rise, fade timeline and
// the young contact damage by the amount it carries.
#include <cmath>
#include <functional>

#include "shot_fixture.h"
#include "sym/common.h"

namespace {

using shot_fixture::kList;
using shot_fixture::kMade;
using shot_fixture::kProcess;
constexpr uint32_t kObject = 0x80603000, kSlot = 0x80604000, kPlayer = 0x80605000, kModel = 0x80605100;
constexpr uint32_t kStriker = 0x80606000;
constexpr uint32_t kTimer = 0x3C, kState = 0x90, kStrength = 0x92, kFacing = 0xA2, kFlags = 0xAC, kParam = 0xA8;
constexpr uint32_t kHits = 0xB0;
constexpr float kSin = 0.6f, kCos = 0.8f;

using Log = std::vector<std::string>;
using Words = std::vector<uint32_t>;

class EmitterTest : public shot_fixture::ShotTest {
protected:
    void SetUp() override {
        ShotTest::SetUp();
        near_ = &logged(sym::common::player_within_radius, "near", 0, [this] { return near_on_; });
        offset_ = &logged(sym::field::field_object_offset_point, "offset", 0, [this] { return striker_; });
        release_ = &logged(sym::field::field_release_listed_object, "release", 0, [] { return 1u; });
        register_ = &logged(sym::field::field_actor_register, "register", 0, [] { return 0u; });
        play_ = &logged(sym::sound_play, "play", 0, [] { return 0u; });
        random_ = &logged(sym::random_below, "random", 0, [this] { return draw_; });
        atan_ = &fake(sym::angle_atan2).does([this](uint8_t*, MipsContext* c) {
            log_.push_back("atan");
            c->r2 = static_cast<int32_t>(target_());
        });
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = kSin; });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = kCos; });
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        put32(kList, kObject);
        put32(kObject + 0x30, kSlot);
        put8(kObject + 0x22, 1);
        put32(sym::game_state + 0xE0, kPlayer);
        put32(kPlayer + 0x2C, kModel);
        player(40.0f, 20.0f, -30.0f);
        put8(kProcess + kState, 2);
        put8(kProcess + kHits, 3);
        putd(sym::field::field_watcher_idle_speed, 0.75);
        putd(sym::field::field_watcher_burst_speed, 1.5);
        putd(sym::field::field_watcher_rise_divisor, 20.0);
        putd(sym::field::field_watcher_rise_base, 0.3);
        putd(sym::field::field_watcher_release_height, 1.25);
        for (uint32_t i = 0; i < 3; i++) {
            put16(sym::field::field_watcher_sighting_sounds + 2 * i, 0x501 + i);
            put16(sym::field::field_watcher_burst_end_sounds + 2 * i, 0x601 + i);
        }
        put8(sym::field::field_object_serial_counter, 4);  // serial 4: the second sound of each table
        made_ = kMade;
        scene_ = 34;
    }
    void player(float x, float y, float z) {
        putf(kModel + 0x04, x);
        putf(kModel + 0x08, y);
        putf(kModel + 0x0C, z);
    }
    uint32_t frame() {
        log_.clear();
        args({kProcess, kList});
        run_at(sym::field::func_8020CBC0_10D6C80);
        return v0();
    }
    // Runs frames until the state changes (at most `limit`); returns how many.
    uint32_t frames_until_state_changes(uint32_t limit) {
        const uint32_t from = get8(kProcess + kState);
        for (uint32_t n = 1; n <= limit; n++) {
            frame();
            if (get8(kProcess + kState) != from) return n;
        }
        return limit + 1;
    }
    void enter(uint32_t state, uint32_t timer) {
        put8(kProcess + kState, state);
        put16(kProcess + kTimer, timer);
    }

    uint32_t near_on_ = 0, striker_ = 0, draw_ = 7;
    std::function<uint32_t()> target_ = [] { return 0u; };
    testkit::Fake *near_, *offset_, *release_, *register_, *play_, *random_, *atan_;
};

TEST_F(EmitterTest, IdleEmitterReleasesHarmlessObjectsStraightAheadEveryFourthFrame) {
    std::vector<size_t> release_frames;
    for (uint32_t t = 0; t < 9; t++) {
        EXPECT_EQ(frame(), 1u);
        if (!spawn_->calls().empty() && spawn_->calls().size() > release_frames.size()) release_frames.push_back(t);
    }
    EXPECT_EQ(release_frames, (std::vector<size_t>{0, 4, 8}));
    EXPECT_EQ(get16(kProcess + kTimer), 9u);
    EXPECT_EQ(random_->count(), 0u);

    const auto& r = spawn_->call();
    EXPECT_EQ(r.f12, static_cast<float>(10.0 + 4.5 * kSin));
    EXPECT_EQ(r.f14, static_cast<float>(20.0 + 1.25));
    EXPECT_EQ(r.a[2], bits(static_cast<float>(-30.0 + 4.5 * kCos)));
    EXPECT_EQ(r.a[3], bits(0.75f * kSin));
    EXPECT_EQ(r.stack, (Words{bits(0.0f), bits(0.75f * kCos), 0x111, 0x1234, 0x333, 0x10, 0, 0}));
    EXPECT_EQ(attach_->count(), 3u);
    EXPECT_EQ(attach_->call().a[0], kMade);
    EXPECT_EQ(attach_->call().a[1], kProcess);

    // A release that makes nothing is not attached; the display follows.
    made_ = 0;
    put16(kProcess + kTimer, 12);
    put16(kProcess + kFacing, 0x0ABC);
    frame();
    EXPECT_EQ(spawn_->count(), 4u);
    EXPECT_EQ(attach_->count(), 3u);
    EXPECT_EQ(getf(kSlot + 0x04), 10.0f);
    EXPECT_EQ(getf(kSlot + 0x08), 20.0f);
    EXPECT_EQ(getf(kSlot + 0x0C), -30.0f);
    EXPECT_EQ(get_bytes(kSlot + 0x10, 6), (std::vector<uint8_t>{0, 0, 0x0A, 0xBC, 0, 0}));
}

TEST_F(EmitterTest, SeesThePlayerAroundItLevelAndInClearSight) {
    struct Case {
        uint32_t near;
        float py;
        uint32_t wall;
        bool seen;
    };
    const Case cases[] = {
        {1, 6.0f, 0, true},    // 14 below
        {1, 5.0f, 0, true},    // 15 below: the lowest seen
        {1, 4.9f, 0, false},   //
        {1, 29.99f, 0, true},  // just under 10 above
        {1, 30.0f, 0, false},  // 10 above
        {0, 20.0f, 0, false},  // out of the zone
        {1, 20.0f, 1, false},  // a wall between
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.py);
        enter(2, 1);  // an odd frame: no release
        put16(kProcess + kStrength, 0);
        near_on_ = c.near;
        wall_ = c.wall;
        player(40.0f, c.py, -50.0f);
        frame();
        EXPECT_EQ(get8(kProcess + kState), c.seen ? 4u : 2u);
        EXPECT_EQ(get16(kProcess + kTimer), c.seen ? 0u : 2u);
        EXPECT_EQ(get16(kProcess + kStrength), c.seen ? 50u : 0u);  // 10 * area 3 + 20
    }
    const auto& n = near_->call();
    EXPECT_EQ(n.f12, 10.0f);
    EXPECT_EQ(n.f14, -30.0f);
    EXPECT_EQ(n.a[2], bits(45.0f));
    const auto& p = probe_->call();
    EXPECT_EQ(p.f12, 10.0f);
    EXPECT_EQ(p.f14, 21.0f);
    EXPECT_EQ(p.a[2], bits(-30.0f));
    EXPECT_EQ(p.a[3], bits(40.0f));
    EXPECT_EQ(p.stack[0], bits(21.0f));
    EXPECT_EQ(p.stack[1], bits(-50.0f));
    // Each sighting takes a serial (4, 5, 6) and announces it with the sound
    // the serial picks.
    ASSERT_EQ(play_->count(), 3u);
    EXPECT_EQ((Words{play_->call(0).a[0], play_->call(1).a[0], play_->call(2).a[0]}), (Words{0x502, 0x503, 0x501}));
    EXPECT_EQ(get8(kProcess + 0xAD), 6u);
    EXPECT_EQ(get8(sym::field::field_object_serial_counter), 7u);
}

TEST_F(EmitterTest, AheadZoneEmitterBurstsAtOnceForThirtyFramesThenRests) {
    put8(kProcess + kFlags, 0x01);
    near_on_ = 1;
    enter(2, 6);  // an even frame: the sighting releases a damaging object at once
    frame();
    EXPECT_EQ(get8(kProcess + kState), 9u);
    EXPECT_EQ(atan_->count(), 0u);  // no aiming
    const auto& n = near_->call();
    EXPECT_EQ(n.f12, 10.0f + 35.0f * kSin);
    EXPECT_EQ(n.f14, -30.0f + 35.0f * kCos);
    EXPECT_EQ(n.a[2], bits(30.0f));
    EXPECT_EQ(probe_->call().f12, 10.0f + 5.0f * kSin);
    EXPECT_EQ(probe_->call().a[2], bits(-30.0f + 5.0f * kCos));
    ASSERT_EQ(spawn_->count(), 1u);
    const auto& r = spawn_->call();
    EXPECT_EQ(r.a[3], bits(1.5f * kSin));
    EXPECT_EQ(r.stack[0], bits(static_cast<float>(7 / 20.0 + 0.3)));
    EXPECT_EQ(r.stack[1], bits(1.5f * kCos));
    EXPECT_EQ(r.stack[7], 50u);
    EXPECT_EQ(random_->call().a[0], 35u);

    EXPECT_EQ(frames_until_state_changes(40), 31u);  // t = 0..30
    EXPECT_EQ(get8(kProcess + kState), 15u);
    EXPECT_EQ(get16(kProcess + kStrength), 0u);
    EXPECT_EQ(spawn_->count(), 1u + 15u);  // even t = 0..28 damaging; t = 30 idle rhythm, not due
    EXPECT_EQ(play_->count(), 2u);
    EXPECT_EQ(play_->call(1).a[0], 0x602u);
    EXPECT_EQ(frames_until_state_changes(80), 76u);  // t = 0..75
    EXPECT_EQ(get8(kProcess + kState), 2u);
    EXPECT_EQ(get16(kProcess + kTimer), 0u);
}

TEST_F(EmitterTest, AimingEmitterFiresWhenLinedUpFromThirtyOrAtNinetyAnyway) {
    // The player lies straight ahead: lined up from the start, fires at t = 30.
    target_ = [this] { return static_cast<uint32_t>(get16(kProcess + kFacing)); };
    enter(4, 0);
    put16(kProcess + kStrength, 50);
    EXPECT_EQ(frames_until_state_changes(100), 31u);
    EXPECT_EQ(get8(kProcess + kState), 9u);
    EXPECT_EQ(get16(kProcess + kTimer), 15u);
    EXPECT_EQ(frames_until_state_changes(40), 16u);  // the burst: t = 15..30
    EXPECT_EQ(get8(kProcess + kState), 15u);

    // A player who keeps out of line: fires at t = 90.
    target_ = [this] { return (get16(kProcess + kFacing) + 0x800u) & 0x1FFF; };
    enter(4, 0);
    EXPECT_EQ(frames_until_state_changes(100), 91u);
    EXPECT_EQ(get8(kProcess + kState), 9u);

    // Each aim frame turns by at most 0x44 toward the player.
    target_ = [] { return 0x1300u; };
    enter(4, 1);
    put16(kProcess + kFacing, 0x1234);
    frame();
    EXPECT_EQ(get16(kProcess + kFacing), 0x1278u);
    EXPECT_EQ(atan_->calls().back().f12, 30.0f);  // toward the player: (40 - 10, -30 - -30)
    EXPECT_EQ(atan_->calls().back().f14, 0.0f);
    EXPECT_EQ(get16(kSlot + 0x12), 0x1278u);
}

TEST_F(EmitterTest, DefeatedEmitterFlashesThenHidesRegistersAndGoesInert) {
    enter(7, 0);
    striker_ = kStriker;
    frame();
    EXPECT_EQ(log_, (Log{"sound", "effect", "gate", "spawn", "attach"}));
    EXPECT_EQ(sound_->call().stack[0], 0x116u);
    EXPECT_EQ(effect_->call().f14, 20.0f);
    EXPECT_EQ(effect_->call().stack[2], 0x12u);
    for (int i = 0; i < 3; i++) frame();
    EXPECT_EQ(get8(kObject + 0x22), 1u);
    frame();  // t = 4
    EXPECT_EQ(get8(kObject + 0x22), 0u);
    EXPECT_EQ(get8(kProcess + kState), 0u);
    ASSERT_EQ(register_->count(), 1u);
    EXPECT_EQ(register_->call().a[0], kProcess);
    EXPECT_EQ(offset_->count(), 0u);  // strikers pass a defeated emitter

    putf(kSlot + 0x04, -1.0f);
    EXPECT_EQ(frame(), 1u);
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(get16(kProcess + kTimer), 6u);
    EXPECT_EQ(getf(kSlot + 0x04), -1.0f);
}

TEST_F(EmitterTest, StrikingObjectsVanishAndLeaveTheEmitterUnharmed) {
    striker_ = kStriker;
    for (uint32_t state : {2u, 4u, 9u, 15u}) {
        SCOPED_TRACE(state);
        enter(state, 1);
        putf(kProcess + 0x40, 1.5f);
        putf(kProcess + 0x48, 2.0f);
        target_ = [this] { return static_cast<uint32_t>(get16(kProcess + kFacing)); };
        frame();
        EXPECT_EQ(getf(kProcess + 0x40), 0.0f);
        EXPECT_EQ(getf(kProcess + 0x44), -0.25f);
        EXPECT_EQ(getf(kProcess + 0x48), 0.0f);
        EXPECT_EQ(sound_->calls().back().stack[0], 0x3AAu);
        EXPECT_EQ(effect_->calls().back().f14, 22.0f);
        EXPECT_EQ(effect_->calls().back().stack[2], 0x21u);
        EXPECT_EQ(release_->calls().back().a[0], kStriker);
        EXPECT_EQ(get8(kProcess + kHits), 3u);
    }
}

TEST_F(EmitterTest, GateStopsWatchingAndReleasesButNotStrikes) {
    gate_on_ = 1;
    near_on_ = 1;
    striker_ = kStriker;
    enter(2, 0);
    frame();
    EXPECT_EQ(log_, (Log{"gate", "gate", "offset", "sound", "effect", "release"}));
    EXPECT_EQ(get8(kProcess + kState), 2u);
}

class GrowFadeTest : public EmitterTest {
protected:
    void SetUp() override {
        EmitterTest::SetUp();
        putd(sym::field::field_grow_fade_growth, 0.1);
        putd(sym::field::field_grow_fade_rise_step, -0.125);
        putf(sym::field::field_grow_fade_knock_back, 2.25f);
        put32(kProcess + kParam, 50);
        put8(kSlot + 0x4B, 0);
        target_ = [] { return 0x0A00u; };
    }
    uint32_t frame() {
        log_.clear();
        args({kProcess, kList});
        run_at(sym::field::field_grow_fade_damage);
        return v0();
    }
};

TEST_F(GrowFadeTest, FadesInHoldsAndEndsOnTheFrameWhoseTIs34HurtingOnlyWhileYoung) {
    touch_ = 1;
    k_ = 1.5f;
    std::vector<uint32_t> alpha;
    uint32_t calls = 0;
    while (frame() == 1 && calls < 100) {
        alpha.push_back(get8(kSlot + 0x4B));
        calls++;
    }
    EXPECT_EQ(calls, 34u);  // t = 0..33 kept; the call with t = 34 ends it
    EXPECT_EQ((std::vector<uint32_t>(alpha.begin(), alpha.begin() + 5)), (Words{0x30, 0x60, 0x90, 0xC0, 0xC0}));
    EXPECT_EQ(alpha[19], 0xC0u);
    EXPECT_EQ(alpha[20], 0xB4u);
    EXPECT_EQ(alpha[33], 0x18u);

    ASSERT_EQ(damage_->count(), 20u);  // t = 0..19
    const auto& d = damage_->call();
    EXPECT_EQ(d.f12, 10.0f);
    EXPECT_EQ(d.a[3], bits(0.2f));
    EXPECT_EQ(d.stack, (Words{0x0A00, bits(1.5f), bits(2.25f), 75}));  // 50 * 1.5
    EXPECT_EQ(atan_->call().f12, 1.5f);
    EXPECT_EQ(atan_->call().f14, 2.0f);
    EXPECT_EQ(rows_.front(), 7u);
    EXPECT_EQ(effect_->count(), 20u);
    EXPECT_EQ(effect_->call().stack[2], 2u);
}

TEST_F(GrowFadeTest, GrowsWithItsSpeedStepsItsRiseAndFollowsItsPosition) {
    putf(kSlot + 0x18, 1.0f);
    putf(kSlot + 0x1C, 2.0f);
    putf(kSlot + 0x20, 3.0f);
    EXPECT_EQ(frame(), 1u);
    const float g = static_cast<float>(2.5 * 0.1);  // speed sqrt(1.5^2 + 2^2)
    EXPECT_EQ(getf(kSlot + 0x18), 1.0f + g);
    EXPECT_EQ(getf(kSlot + 0x1C), 2.0f + g);
    EXPECT_EQ(getf(kSlot + 0x20), 3.0f + g);
    EXPECT_EQ(getf(kProcess + 0x44), static_cast<float>(-0.25 - 0.125));
    EXPECT_EQ(getf(kSlot + 0x04), 10.0f);
    EXPECT_EQ(getf(kSlot + 0x0C), -30.0f);
    EXPECT_EQ(damage_->count(), 1u);
    EXPECT_EQ(effect_->count(), 0u);  // no contact reported

    // Carrying nothing, it never hurts.
    put32(kProcess + kParam, 0);
    put16(kProcess + kTimer, 0);
    for (int i = 0; i < 20; i++) frame();
    EXPECT_EQ(damage_->count(), 1u);
}

}  // namespace
