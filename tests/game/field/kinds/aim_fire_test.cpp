// The aim-and-fire kind: noticing the player, the two ways of aiming and the
// loss of interest, the fan and spray volleys with their timing, the cool-down,
// gravity and landing, falling out of the field, hits and death, and the
// display step.
#include <cmath>
#include <deque>

#include "shot_fixture.h"
#include "sym/boot.h"
#include "sym/common.h"

namespace {

using shot_fixture::kList;
using shot_fixture::kMade;
using shot_fixture::kProcess;
constexpr uint32_t kObject0 = 0x80603000, kObject1 = 0x80603100, kSlot0 = 0x80604000, kSlot1 = 0x80604100;
constexpr uint32_t kPlayerObject = 0x80605000, kPlayerModel = 0x80605100, kStriker = 0x80607000;

using Log = std::vector<std::string>;
using Words = std::vector<uint32_t>;

// A made-up sine and cosine: distinct for every 13-bit angle.
float fake_sin(uint32_t a) { return static_cast<float>(a & 0x1FFF) / 8192.0f; }
float fake_cos(uint32_t a) { return 1.0f - fake_sin(a); }

class AimFireTest : public shot_fixture::ShotTest {
protected:
    void SetUp() override {
        ShotTest::SetUp();
        put32(kList, kObject0);
        put32(kList + 4, kObject1);
        put32(kObject0 + 0x30, kSlot0);
        put32(kObject1 + 0x30, kSlot1);
        put8(kObject0 + 0x22, 1);
        put8(kObject1 + 0x22, 1);
        put32(sym::game_state + 0xE0, kPlayerObject);
        put32(kPlayerObject + 0x2C, kPlayerModel);
        player(60.0f, 20.0f, -30.0f);
        putf(kProcess + 0x40, 0.0f);
        putf(kProcess + 0x44, 0.0f);
        putf(kProcess + 0x48, 0.0f);
        put8(kProcess + 0x90, 2);
        put8(kProcess + 0xB0, 3);
        put32(kProcess + 0x2C, 0x8801);
        put8(kProcess + 0xAC, 0x02);  // no gravity unless a test wants it
        for (uint32_t i = 0; i < 3; i++)
            put32(sym::field::field_aim_fire_fan_offsets + 4 * i, static_cast<uint32_t>(-0x100 + 0x100 * int32_t(i)));
        putd(sym::field::field_aim_fire_spray_reach, 3.3);
        putd(sym::field::field_aim_fire_ground_depth, 2.5);
        putd(sym::field::field_aim_fire_hard_landing, -3.0);
        putd(sym::field::field_aim_fire_gravity, 0.2);

        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = fake_sin(uint32_t(c->r4)); });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = fake_cos(uint32_t(c->r4)); });
        atan_ = &fake(sym::angle_atan2).does([this](uint8_t*, MipsContext* c) { c->r2 = int32_t(toward_); });
        within_ = &fake(sym::common::player_within_radius).does([this](uint8_t*, MipsContext* c) {
            log_.push_back("within");
            c->r2 = int32_t(game::bits_f32(uint32_t(c->r6)) == 250.0f ? notice_ : held_);
        });
        step_ = &logged(sym::field::angle_step_toward, "step", 0, [this] { return stepped_; });
        lerp_ = &logged(sym::field::angle_lerp_shortest, "lerp", 0, [this] { return stepped_; });
        facing_ = &logged(sym::field::angle_within, "facing", 0, [this] { return facing_on_; });
        random_ = &logged(sym::random_below, "random", 0, [this] { return draw_; });
        struck_ = &logged(sym::field::field_object_offset_point, "struck", 0, [this] { return striker_; });
        release_ = &logged(sym::field::field_release_listed_object, "release", 0, [] { return 1u; });
        register_ = &logged(sym::field::field_actor_register, "register", 0, [] { return 0u; });
        probe_->does([this](uint8_t*, MipsContext* c) {
            log_.push_back("probe");
            uint32_t v = wall_;
            if (!probes_.empty()) {
                v = probes_.front();
                probes_.pop_front();
            }
            c->r2 = int32_t(v);
        });
    }
    void player(float x, float y, float z) {
        putf(kPlayerModel + 0x04, x);
        putf(kPlayerModel + 0x08, y);
        putf(kPlayerModel + 0x0C, z);
    }
    void enter(uint32_t state, uint32_t t) {
        put8(kProcess + 0x90, uint8_t(state));
        put16(kProcess + 0x3C, uint16_t(t));
    }
    uint32_t frame() {
        log_.clear();
        args({kProcess, kList});
        run_at(sym::field::func_8020EB94_10D8C54);
        return v0();
    }
    uint32_t state() const { return get8(kProcess + 0x90); }
    uint32_t timer() const { return get16(kProcess + 0x3C); }
    bool shown(uint32_t object) const { return get8(object + 0x22) != 0; }

    uint32_t toward_ = 0x0800, stepped_ = 0x0820, notice_ = 0, held_ = 1, facing_on_ = 0, draw_ = 0, striker_ = 0;
    std::deque<uint32_t> probes_;
    testkit::Fake *atan_, *within_, *step_, *lerp_, *facing_, *random_, *struck_, *release_, *register_;
};

// The player is noticed within 250 and from 20 below to under 25 above.
TEST_F(AimFireTest, RestNoticesAPlayerNearAndLevel) {
    struct Case {
        uint32_t near;
        float py;
        uint32_t gate;
        uint32_t state;
    };
    const Case cases[] = {
        {1, 20.0f, 0, 4}, {1, 0.0f, 0, 4},  {1, 44.99f, 0, 4}, {1, 45.0f, 0, 2},
        {1, -0.5f, 0, 2}, {0, 20.0f, 0, 2}, {1, 20.0f, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.py);
        enter(2, 33);
        notice_ = c.near;
        gate_on_ = c.gate;
        player(60.0f, c.py, -30.0f);
        EXPECT_EQ(frame(), 1u);
        EXPECT_EQ(state(), c.state);
        EXPECT_EQ(timer(), c.state == 4 ? 0u : 34u);
    }
    EXPECT_EQ(within_->call().f12, 10.0f);
    EXPECT_EQ(within_->call().f14, -30.0f);
}

// The fan variant steps its heading by at most 45 toward the player; the
// 270-unit test comes after and wins.
TEST_F(AimFireTest, FanAimStepsThenFiresUnlessThePlayerIsGone) {
    struct Case {
        uint32_t facing, held, state;
    };
    for (const Case& c : {Case{1, 1, 9}, Case{0, 1, 4}, Case{1, 0, 2}, Case{0, 0, 2}}) {
        SCOPED_TRACE(c.facing * 10 + c.held);
        enter(4, 5);
        put16(kProcess + 0xA2, 0x1F00);
        facing_on_ = c.facing;
        held_ = c.held;
        frame();
        EXPECT_EQ(log_, (Log{"step", "facing", "within", "struck"}));
        EXPECT_EQ(state(), c.state);
        EXPECT_EQ(timer(), c.state == 4 ? 6u : 0u);
        EXPECT_EQ(get16(kProcess + 0xA2), 0x820u);
        const auto& s = step_->calls().back();
        EXPECT_EQ(s.a[0], 0x1F00u);
        EXPECT_EQ(s.a[1], 0x800u);
        EXPECT_EQ(s.a[2], 45u);
        EXPECT_EQ(facing_->calls().back().a[0], 0x820u);
        EXPECT_EQ(facing_->calls().back().a[2], 45u);
        EXPECT_EQ(within_->calls().back().a[2], game::f32_bits(270.0f));
    }
    EXPECT_EQ(atan_->call().f12, 50.0f);
    EXPECT_EQ(atan_->call().f14, 0.0f);
}

// The spray variant turns by a fifth and fires only along a free line to the
// player, probed from in front of it with the new heading.
TEST_F(AimFireTest, SprayAimProbesTheLineToThePlayer) {
    put8(kProcess + 0xAC, 0x03);
    struct Case {
        uint32_t facing, wall, held, state;
        Log log;
    };
    const Case cases[] = {
        {1, 0, 1, 15, {"lerp", "facing", "probe", "within", "struck"}},
        {1, 1, 1, 2, {"lerp", "facing", "probe", "within", "struck"}},
        {0, 0, 1, 4, {"lerp", "facing", "within", "struck"}},
        {1, 0, 0, 2, {"lerp", "facing", "probe", "within", "struck"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        enter(4, 5);
        facing_on_ = c.facing;
        wall_ = c.wall;
        held_ = c.held;
        frame();
        EXPECT_EQ(log_, c.log);
        EXPECT_EQ(state(), c.state);
        EXPECT_EQ(lerp_->calls().back().a[2], game::f32_bits(0.2f));
    }
    const auto& p = probe_->call();
    const double s = fake_sin(0x820), co = fake_cos(0x820);
    EXPECT_EQ(p.f12, static_cast<float>(10.0 + s));
    EXPECT_EQ(p.f14, 25.0f);
    EXPECT_EQ(p.a[2], bits(static_cast<float>(-30.0 + co)));
    EXPECT_EQ(p.a[3], bits(60.0f));
    EXPECT_EQ(p.stack, (Words{bits(20.5f), bits(-30.0f)}));
}

// Shots leave at t = 0, 4 and 8; the third in the frame that starts the
// cool-down.
TEST_F(AimFireTest, FanFiresThreeLobbedShotsFromBehind) {
    put16(kProcess + 0xA2, 0x0400);
    enter(9, 0);
    std::vector<uint32_t> shots_at;
    for (uint32_t t = 0; t <= 8; t++) {
        frame();
        if (spawn_->count() > shots_at.size()) shots_at.push_back(t);
    }
    EXPECT_EQ(shots_at, (Words{0, 4, 8}));
    EXPECT_EQ(state(), 11u);
    EXPECT_EQ(timer(), 0u);
    ASSERT_EQ(attach_->count(), 3u);
    EXPECT_EQ(attach_->call(2).a[0], kMade);
    EXPECT_EQ(attach_->call(2).a[1], kProcess);
    const double sa = fake_sin(0x400), ca = fake_cos(0x400);
    for (uint32_t k = 0; k < 3; k++) {
        SCOPED_TRACE(k);
        const auto& s = spawn_->call(k);
        const uint32_t b = 0x300 + 0x100 * k;
        EXPECT_EQ(s.f12, static_cast<float>(10.0 - 6.5 * sa));
        EXPECT_EQ(s.f14, 32.0f);
        EXPECT_EQ(s.a[2], bits(static_cast<float>(-30.0 - 6.5 * ca)));
        EXPECT_EQ(s.a[3], bits(static_cast<float>(0.5 * fake_sin(b))));
        EXPECT_EQ(s.stack, (Words{bits(3.5f), bits(static_cast<float>(0.5 * fake_cos(b))), 0, 0, 0, 23, 0, 0}));
    }
    // A missing shot is not attached; the offset wraps within a turn.
    made_ = 0;
    put16(kProcess + 0xA2, 0x0080);
    enter(9, 0);
    frame();
    EXPECT_EQ(attach_->count(), 3u);
    EXPECT_EQ(spawn_->calls().back().a[3], bits(static_cast<float>(0.5 * fake_sin(0x1F80))));
}

TEST_F(AimFireTest, SprayFiresThreeFlatShotsInRandomDirections) {
    put8(kProcess + 0xAC, 0x03);
    put16(kProcess + 0xA2, 0x0400);
    enter(15, 0);
    draw_ = 100;
    for (uint32_t t = 0; t <= 8; t++) frame();
    EXPECT_EQ(spawn_->count(), 3u);
    EXPECT_EQ(random_->count(), 3u);
    EXPECT_EQ(random_->call().a[0], 1365u);
    EXPECT_EQ(state(), 11u);
    const double sa = fake_sin(0x400), ca = fake_cos(0x400);
    const uint32_t b = 0x400 + 100 - 682;
    const auto& s = spawn_->call(2);
    EXPECT_EQ(s.f12, static_cast<float>(10.0 + 3.3 * sa));
    EXPECT_EQ(s.f14, 32.0f);
    EXPECT_EQ(s.a[2], bits(static_cast<float>(-30.0 + 3.3 * ca)));
    EXPECT_EQ(s.a[3], bits(fake_sin(b)));
    EXPECT_EQ(s.stack, (Words{bits(0.0f), bits(fake_cos(b)), 0, 0, 0, 23, 1, 0}));
}

TEST_F(AimFireTest, CoolDownRestsAfterNinetyFramesAndOtherStatesOnlyRunTheTail) {
    enter(11, 89);
    frame();
    EXPECT_EQ(state(), 11u);
    frame();
    EXPECT_EQ(state(), 2u);
    EXPECT_EQ(timer(), 0u);
    for (uint32_t s : {3u, 5u, 16u, 200u}) {
        SCOPED_TRACE(s);
        enter(s, 1);
        EXPECT_EQ(frame(), 1u);
        EXPECT_EQ(log_, (Log{"struck"}));
        EXPECT_EQ(state(), s);
        EXPECT_EQ(timer(), 2u);
    }
}

// Gravity: the probe reaches from last frame's height to below the object;
// no footing (no contact, or surface 0x16) speeds the fall up to -4.0, other
// contact lands it on the contact height, loudly when it came down fast.
TEST_F(AimFireTest, GravityFallsAndLands) {
    put8(kProcess + 0xAC, 0x00);
    struct Case {
        uint32_t contact, surface;
        float vy;
        float vy_after, y_after;
        bool loud;
    };
    const Case cases[] = {
        {0, 0, -1.0f, -1.2f, 20.0f, false},   {1, 0x16, -1.0f, -1.2f, 20.0f, false},
        {0, 0, -4.0f, -4.0f, 20.0f, false},   {0, 0, -3.9f, static_cast<float>(-3.9f - 0.2), 20.0f, false},
        {1, 0x15, -1.0f, 0.0f, 18.5f, false}, {1, 0x15, -3.0f, 0.0f, 18.5f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vy);
        putf(kProcess + 0x98, 20.0f);
        putf(kProcess + 0x44, c.vy);
        put8(sym::game_state + 0x35A, uint8_t(c.surface));
        putf(sym::game_state + 0x384, 18.5f);
        wall_ = c.contact;
        const size_t sounds = sound_->count();
        EXPECT_EQ(frame(), 1u);
        EXPECT_EQ(getf(kProcess + 0x44), c.vy_after);
        EXPECT_EQ(getf(kProcess + 0x98), c.y_after);
        EXPECT_EQ(getf(kProcess + 0x7C), c.y_after);
        const auto& p = probe_->calls().back();
        EXPECT_EQ(p.f14, 20.0f - c.vy);
        EXPECT_EQ(p.stack.at(0), bits(17.5f));
        EXPECT_EQ(sound_->count() - sounds, c.loud ? 1u : 0u);
    }
    EXPECT_EQ(sound_->calls().back().stack.at(0), 0x1FEu);
    EXPECT_EQ(sound_->calls().back().f14, 20.0f);
    EXPECT_EQ(effect_->calls().back().f14, 20.0f);
    EXPECT_EQ(effect_->calls().back().stack.at(2), 31u);
}

TEST_F(AimFireTest, FallingOutOfTheFieldEndsWithoutRegistering) {
    put8(kProcess + 0xAC, 0x00);
    putf(kProcess + 0x98, -1000.5f);
    enter(11, 0);
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(log_, (Log{"probe"}));
    EXPECT_EQ(state(), 0u);
    EXPECT_FALSE(shown(kObject0));
    EXPECT_FALSE(shown(kObject1));
    EXPECT_EQ(get32(kProcess + 0x2C), 0x8001u);
    EXPECT_EQ(getf(kSlot0 + 0x08), 0.0f);  // no display step
    // Exactly at the floor it stays; with gravity off it is never tested.
    putf(kProcess + 0x98, -1000.0f);
    enter(2, 0);
    EXPECT_EQ(frame(), 1u);
    put8(kProcess + 0xAC, 0x02);
    putf(kProcess + 0x98, -1200.0f);
    EXPECT_EQ(frame(), 1u);
    EXPECT_EQ(state(), 2u);
}

// Each strike costs a hit point (a byte: 0 wraps to 255, a survived hit);
// the last one starts the dying state. State and velocity are otherwise kept.
TEST_F(AimFireTest, StrikesCostHitPoints) {
    struct Case {
        uint8_t hp, left;
        uint32_t state;
    };
    for (const Case& c : {Case{3, 2, 11}, Case{1, 0, 7}, Case{0, 255, 11}}) {
        SCOPED_TRACE(c.hp);
        enter(11, 3);
        putf(kProcess + 0x44, -1.5f);
        put8(kProcess + 0xB0, c.hp);
        striker_ = kStriker;
        const size_t effects = effect_->count();
        frame();
        EXPECT_EQ(get8(kProcess + 0xB0), c.left);
        EXPECT_EQ(state(), c.state);
        EXPECT_EQ(timer(), c.state == 7 ? 0u : 4u);
        EXPECT_EQ(getf(kProcess + 0x44), -1.5f);
        EXPECT_EQ(release_->calls().back().a[0], kStriker);
        if (c.state == 7) {
            EXPECT_EQ(log_, (Log{"struck", "release"}));
            continue;
        }
        EXPECT_EQ(log_, (Log{"struck", "sound", "effect", "release"}));
        EXPECT_EQ(sound_->calls().back().stack.at(0), 0x3A9u);
        ASSERT_EQ(effect_->count(), effects + 1);
        EXPECT_EQ(effect_->calls().back().f14, 27.5f);
        EXPECT_EQ(effect_->calls().back().stack.at(2), 17u);
    }
    // The dying and the removed take no hits.
    for (uint32_t s : {7u, 0u}) {
        enter(s, 1);
        frame();
        EXPECT_EQ(log_, Log{});
    }
}

TEST_F(AimFireTest, DyingShowsItsEndThenHidesAndRegistersAtFrameEight) {
    put8(kProcess + 0xAC, 0x00);
    enter(7, 0);
    EXPECT_EQ(frame(), 1u);
    EXPECT_EQ(log_, (Log{"sound", "effect"}));
    EXPECT_EQ(sound_->call().stack.at(0), 0x116u);
    EXPECT_EQ(effect_->call().f14, 27.5f);
    EXPECT_EQ(effect_->call().stack, (Words{bits(0.0f), bits(0.0f), 19}));
    for (uint32_t t = 1; t < 8; t++) EXPECT_EQ(frame(), 1u);
    EXPECT_TRUE(shown(kObject0));
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(log_, (Log{"register"}));
    EXPECT_EQ(register_->call().a[0], kProcess);
    EXPECT_EQ(state(), 0u);
    EXPECT_FALSE(shown(kObject0));
    EXPECT_FALSE(shown(kObject1));
    EXPECT_EQ(get32(kProcess + 0x2C), 0x8001u);
    // Removed: only the display step runs.
    putf(kProcess + 0x94, 12.0f);
    EXPECT_EQ(frame(), 1u);
    EXPECT_EQ(log_, Log{});
    EXPECT_EQ(getf(kSlot0 + 0x04), 12.0f);
}

TEST_F(AimFireTest, DisplayPlacesBaseAndHeadAndCopiesThePosition) {
    put16(kSlot0 + 0x10, 0x0111);
    put16(kSlot0 + 0x12, 0x0222);
    put16(kSlot1 + 0x10, 0x0333);
    put16(kSlot1 + 0x14, 0x0444);
    put16(kProcess + 0xA2, 0x1ABC);
    putf(kProcess + 0x98, 20.1f);
    EXPECT_EQ(frame(), 1u);
    EXPECT_EQ(getf(kSlot1 + 0x04), 10.0f);
    EXPECT_EQ(getf(kSlot1 + 0x08), 20.1f + 6.0f);
    EXPECT_EQ(getf(kSlot1 + 0x0C), -30.0f);
    EXPECT_EQ(get_bytes(kSlot1 + 0x10, 6), (std::vector<uint8_t>{0, 0, 0x1A, 0xBC, 0, 0}));
    EXPECT_EQ(getf(kSlot0 + 0x04), 10.0f);
    EXPECT_EQ(getf(kSlot0 + 0x08), 20.1f);
    EXPECT_EQ(getf(kSlot0 + 0x0C), -30.0f);
    EXPECT_EQ(get_bytes(kSlot0 + 0x10, 4), (std::vector<uint8_t>{0x01, 0x11, 0x02, 0x22}));
    EXPECT_EQ(getf(kProcess + 0x78), 10.0f);
    EXPECT_EQ(getf(kProcess + 0x7C), 20.1f);
    EXPECT_EQ(getf(kProcess + 0x80), -30.0f);
}

}  // namespace
