// The charge-and-fire kind: noticing the player, aiming and the dash with its
// trail, the launch and the rest, hits (with the byte hit points), the vanish,
// the push-out, the wall deflection and the bobbing display.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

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

constexpr uint32_t kProcess = 0x80600000, kList = 0x80600400;
constexpr uint32_t kObject0 = 0x80600100, kObject1 = 0x80600200, kSlot0 = 0x80600500, kSlot1 = 0x80600600;
constexpr uint32_t kStruck = 0x80602000, kMade = 0x80603000;
constexpr uint32_t kDashSound0 = 0x701, kLaunchSound0 = 0x801;
constexpr float kX = 100.0f, kY = 50.0f, kZ = -40.0f;

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

float guest_sin(uint32_t a) { return static_cast<float>(std::sin((a & 0x1FFF) * (M_PI / 4096.0))); }
float guest_cos(uint32_t a) { return static_cast<float>(std::cos((a & 0x1FFF) * (M_PI / 4096.0))); }
uint32_t guest_atan2(float x, float z) {
    const double a = std::atan2(static_cast<double>(x), static_cast<double>(z));
    return static_cast<uint32_t>(static_cast<int32_t>(std::lround(a * 4096.0 / M_PI))) & 0x1FFF;
}

class ChargeFireTest : public player_model_fixture::PlayerModelTest {
protected:
    std::deque<uint32_t> walls;  // answers of the probes in order; then 0
    uint32_t random_value = 682;
    testkit::Fake *probe, *within, *gate, *random, *sound, *effect, *spawn, *attach, *offset, *release, *registered,
        *assign;

    void SetUp() override {
        PlayerModelTest::SetUp();
        load_registered_functions();
        walls.clear();
        random_value = 682;
        put32(kList, kObject0);
        put32(kList + 4, kObject1);
        put32(kObject0 + 0x30, kSlot0);
        put32(kObject1 + 0x30, kSlot1);
        put8(kObject0 + 0x22, 1);
        put8(kObject1 + 0x22, 1);
        put_player();
        for (uint32_t i = 0; i < 3; i++) {
            put16(sym::field::field_charge_dash_sounds + 2 * i, kDashSound0 + i);
            put16(sym::field::field_charge_launch_sounds + 2 * i, kLaunchSound0 + i);
        }
        putd(sym::field::field_charge_dash_damp, 0.75);
        putd(sym::field::field_charge_shot_ahead, 3.5);
        putd(sym::field::field_charge_shot_height, 1.25);
        putd(sym::field::field_charge_mark_ahead, 2.0);
        putd(sym::field::field_charge_mark_height, 0.1);
        put8(kProcess + 0x90, 2);
        put8(kProcess + 0x91, 40);
        put8(kProcess + 0xB0, 3);
        putf(kProcess + 0x94, kX);
        putf(kProcess + 0x98, kY);
        putf(kProcess + 0x9C, kZ);
        player(kX + 200.0f, kY, kZ);

        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = guest_sin(c->r4); });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = guest_cos(c->r4); });
        fake(sym::angle_atan2).does([](uint8_t*, MipsContext* c) { c->r2 = guest_atan2(c->f12.fl, c->f14.fl); });
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        within = &fake(sym::common::player_within_radius).does([this](uint8_t*, MipsContext* c) {
            const float dx = getf(kPlayerModel + 4) - c->f12.fl, dz = getf(kPlayerModel + 0xC) - c->f14.fl;
            c->r2 = std::sqrt(dx * dx + dz * dz) <= bits_f32(static_cast<uint32_t>(c->r6)) ? 1 : 0;
        });
        probe = &fake(sym::collision_probe_excl5).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            uint32_t v = 0;
            if (!walls.empty()) {
                v = walls.front();
                walls.pop_front();
            }
            c->r2 = v;
        });
        gate = &fake(sym::state_flag_bc025).returns(0);
        random = &fake(sym::random_below).does([this](uint8_t*, MipsContext* c) { c->r2 = random_value; });
        sound = &fake(sym::field::field_play_positional_sound).records_stack(1);
        effect = &fake(sym::companion::field_spawn_effect).records_stack(3).returns(1);
        spawn = &fake(sym::field::field_spawn_object_at).records_stack(8).returns(kMade);
        attach = &fake(sym::field::field_attach_object);
        offset = &fake(sym::field::field_object_offset_point).returns(0);
        release = &fake(sym::field::field_release_listed_object).returns(1);
        registered = &fake(sym::field::field_actor_register);
        assign = &fake(sym::field::field_object_assign_serial);
        fake(sym::field::field_object_get_serial).returns(5);
    }

    uint32_t frame() {
        args({kProcess, kList});
        run_at(sym::field::func_80211E34_10DBEF4);
        return v0();
    }
    void enter(uint32_t s, uint32_t t = 0) {
        put8(kProcess + 0x90, s);
        put16(kProcess + 0x3C, t);
    }
    uint32_t state() const { return get8(kProcess + 0x90); }
    uint32_t timer() const { return get16(kProcess + 0x3C); }
    float vel(uint32_t i) const { return getf(kProcess + 0x40 + 4 * i); }
    void set_vel(float x, float y, float z) {
        putf(kProcess + 0x40, x);
        putf(kProcess + 0x44, y);
        putf(kProcess + 0x48, z);
    }
    std::vector<uint8_t> colour() const { return get_bytes(kSlot1 + 0x48, 3); }
    static uint32_t effect_kind(const testkit::FakeCall& c) { return c.stack[2]; }
};

// Waiting: the player within 60 on the x/z plane, from 18 below to under 3
// above, the gate clear and a clear line of sight start the aim.
TEST_F(ChargeFireTest, WaitNoticesThePlayerNearLevelAndInSight) {
    struct Case {
        float distance, dy;
        uint32_t gate, wall, state;
    };
    for (const Case c : {Case{59.0f, -17.0f, 0, 0, 4}, Case{61.0f, -17.0f, 0, 0, 2}, Case{59.0f, -18.5f, 0, 0, 2},
                         Case{59.0f, 3.0f, 0, 0, 2}, Case{59.0f, 2.9f, 0, 0, 4}, Case{59.0f, -18.0f, 0, 0, 4},
                         Case{30.0f, 0.0f, 1, 0, 2}, Case{30.0f, 0.0f, 0, 1, 2}}) {
        SetUp();
        gate->returns(c.gate);
        walls = {c.wall};
        set_vel(1.0f, 0.0f, 1.0f);
        player(kX, kY + c.dy, kZ + c.distance);
        EXPECT_EQ(frame(), 1u);
        EXPECT_EQ(state(), c.state) << c.distance << " " << c.dy << " " << c.gate << " " << c.wall;
        EXPECT_EQ(vel(0), 0.0f);
        EXPECT_EQ(vel(2), 0.0f);
        EXPECT_EQ(timer(), c.state == 4 ? 0u : 1u);
        EXPECT_EQ(colour(), c.state == 4 ? (std::vector<uint8_t>{0xFF, 0x40, 0x80}) : (std::vector<uint8_t>{0, 0, 0}));
        if (c.gate == 0 && c.distance < 60.0f && c.dy > -18.1f && c.dy < 3.0f) {
            // The line of sight runs level with the object to the player.
            const auto& sight = probe->call(0);
            EXPECT_EQ(sight.f12, kX);
            EXPECT_EQ(sight.f14, kY);
            EXPECT_EQ(bits_f32(sight.a[3]), kX);
            EXPECT_EQ(bits_f32(sight.stack[0]), kY);
            EXPECT_EQ(bits_f32(sight.stack[1]), kZ + c.distance);
        }
    }
}

// Aiming turns 0.4 of the shorter way each frame; the dash starts on the frame
// that brings the facing within 113 of the player's direction (the sixth from
// facing 0 toward 0x800), heading a ninth of the way to that frame's target.
TEST_F(ChargeFireTest, AimTurnsTowardThePlayerThenDashesAtATargetBesideThem) {
    enter(4);
    player(kX + 30.0f, kY, kZ);  // direction 0x800
    put16(kPlayerModel + 0x12, 0x400);
    const uint32_t facings[6] = {819, 1310, 1605, 1782, 1888, 1952};
    for (uint32_t i = 0; i < 5; i++) {
        frame();
        EXPECT_EQ(get16(kProcess + 0xA2), facings[i]);
        EXPECT_EQ(state(), 4u);
        EXPECT_EQ(vel(0), 0.0f);
    }
    random_value = 682 + 0x400;  // the target 40 units along 0x800 from the player
    frame();
    EXPECT_EQ(get16(kProcess + 0xA2), facings[5]);
    EXPECT_EQ(state(), 5u);
    EXPECT_EQ(timer(), 0u);
    ASSERT_EQ(random->count(), 6u);
    EXPECT_EQ(random->call(5).a[0], 1365u);
    const float tx = (kX + 30.0f) + 40.0f * guest_sin(0x800), tz = kZ + 40.0f * guest_cos(0x800);
    EXPECT_EQ(vel(0), (tx - kX) / 9.0f);
    EXPECT_EQ(vel(2), (tz - kZ) / 9.0f);
    EXPECT_EQ(assign->count(), 1u);
    ASSERT_EQ(sound->count(), 1u);
    EXPECT_EQ(sound->call(0).stack[0], kDashSound0 + 2);  // serial 5
    EXPECT_EQ(bits_f32(sound->call(0).a[3]), 400.0f);
    // The cone's edge: 188 short turns to 113 short and dashes, 189 to 114.
    for (const auto& [start, dashes] : {std::pair{0x800 - 188, true}, std::pair{0x800 - 189, false}}) {
        SetUp();
        enter(4);
        player(kX + 30.0f, kY, kZ);
        put16(kProcess + 0xA2, start);
        frame();
        EXPECT_EQ(state(), dashes ? 5u : 4u) << start;
    }
}

// A dash leaves a trail object every frame for 16 frames, slows from t = 6 on,
// and ends in the launch, or back in the wait with spawn flag 0x40.
TEST_F(ChargeFireTest, DashLeavesATrailSlowsAndEndsInLaunchOrWait) {
    for (const uint8_t flags : {0x00, 0x40}) {
        SetUp();
        enter(5);
        put8(kProcess + 0xAC, flags);
        put16(kProcess + 0xA0, 0x10);
        put16(kProcess + 0xA2, 0x800);
        put16(kProcess + 0xA4, 0x30);
        player(kX + 200.0f, kY, kZ);
        spawn->does([this](uint8_t*, MipsContext* c) { c->r2 = spawn->count() == 4 ? 0 : kMade; });
        for (uint32_t t = 0; t < 15; t++) {
            set_vel(2.0f, 0.0f, 0.0f);
            frame();
            ASSERT_EQ(state(), 5u) << t;
            EXPECT_EQ(vel(0), t >= 6 ? static_cast<float>(2.0 * 0.75) : 2.0f) << t;
        }
        putf(kProcess + 0x40, 2.0f);
        frame();  // t = 15
        EXPECT_EQ(state(), flags != 0 ? 2u : 9u);
        EXPECT_EQ(timer(), 0u);
        EXPECT_EQ(vel(0), flags != 0 ? static_cast<float>(2.0 * 0.75) : 0.0f);
        ASSERT_EQ(spawn->count(), 16u);
        EXPECT_EQ(attach->count(), 15u);  // the fourth spawn found no room
        const auto& trail = spawn->call(0);
        EXPECT_EQ(trail.f12, kX);
        EXPECT_EQ(trail.f14, kY);
        EXPECT_EQ(bits_f32(trail.a[2]), kZ);
        EXPECT_EQ(bits_f32(trail.a[3]), 0.0f);
        EXPECT_EQ(trail.stack, (std::vector<uint32_t>{0, 0, 0x10, 0x800, 0x30, 18, 0, 1}));
        EXPECT_EQ(attach->call(0).a[0], kMade);
        EXPECT_EQ(attach->call(0).a[1], kProcess);
    }
}

// The launch comes on t = 9 only: a shot of kind 19 ahead along the facing,
// with its companion of kind 21, and the launch sound by serial; at t = 45
// the object rests, and 60 frames later waits again.
TEST_F(ChargeFireTest, LaunchFiresOnceThenRestsAndWaits) {
    enter(9);
    put16(kProcess + 0xA0, 0x200);
    put16(kProcess + 0xA2, 0x400);
    put16(kProcess + 0xA4, 0x30);
    for (uint32_t t = 0; t < 45; t++) {
        frame();
        ASSERT_EQ(state(), 9u) << t;
        EXPECT_EQ(spawn->count(), t >= 9 ? 2u : 0u) << t;
    }
    const double sa = guest_sin(0x400), ca = guest_cos(0x400), sp = guest_sin(0x200);
    const auto& shot = spawn->call(0);
    EXPECT_EQ(shot.f12, static_cast<float>(kX + sa * 3.5));
    EXPECT_EQ(shot.f14, static_cast<float>(kY + 1.25));
    EXPECT_EQ(bits_f32(shot.a[2]), static_cast<float>(kZ + ca * 3.5));
    EXPECT_EQ(bits_f32(shot.a[3]), static_cast<float>(3.0 * sa));
    EXPECT_EQ(bits_f32(shot.stack[0]), static_cast<float>(-3.0 * sp));
    EXPECT_EQ(bits_f32(shot.stack[1]), static_cast<float>(3.0 * ca));
    EXPECT_EQ(std::vector<uint32_t>(shot.stack.begin() + 2, shot.stack.end()),
              (std::vector<uint32_t>{0x200, 0x400, 0x30, 19, 0, 0}));
    const auto& mark = spawn->call(1);
    EXPECT_EQ(mark.f12, static_cast<float>(kX + sa * 2.0));
    EXPECT_EQ(mark.f14, static_cast<float>(kY + 0.1));
    EXPECT_EQ(bits_f32(mark.a[3]), 0.0f);
    EXPECT_EQ(mark.stack[5], 21u);
    EXPECT_EQ(attach->count(), 2u);
    ASSERT_EQ(sound->count(), 1u);
    EXPECT_EQ(sound->call(0).stack[0], kLaunchSound0 + 2);
    frame();  // t = 45
    EXPECT_EQ(state(), 11u);
    EXPECT_EQ(colour(), (std::vector<uint8_t>{0x80, 0x80, 0xFF}));
    for (uint32_t t = 0; t < 60; t++) {
        set_vel(1.0f, 0.0f, 1.0f);
        frame();
        ASSERT_EQ(state(), 11u) << t;
        EXPECT_EQ(vel(0), 0.0f);
    }
    frame();
    EXPECT_EQ(state(), 2u);
    EXPECT_EQ(spawn->count(), 2u);
}

// Hit points are a byte: 0 wraps to 255 and counts as a survived hit. A
// survived hit cuts a dash or a launch short and sends the object to aim.
TEST_F(ChargeFireTest, HitsWearDownTheByteHitPoints) {
    struct Case {
        uint8_t state, points, left, after;
    };
    for (const Case c : {Case{5, 3, 2, 4}, Case{9, 0, 255, 4}, Case{2, 1, 0, 7}, Case{11, 2, 1, 4}}) {
        SetUp();
        enter(c.state, 3);
        put8(kProcess + 0xB0, c.points);
        set_vel(1.0f, 0.0f, 1.0f);
        offset->returns(kStruck);
        EXPECT_EQ(frame(), 1u);
        EXPECT_EQ(get8(kProcess + 0xB0), c.left);
        EXPECT_EQ(state(), c.after);
        EXPECT_EQ(timer(), 0u);
        EXPECT_EQ(vel(0), 0.0f);
        EXPECT_EQ(vel(2), 0.0f);
        ASSERT_EQ(release->count(), 1u);
        EXPECT_EQ(release->call(0).a[0], kStruck);
        if (c.after == 4) {
            ASSERT_EQ(sound->count(), 1u);
            EXPECT_EQ(sound->call(0).stack[0], 0x3A9u);
            ASSERT_EQ(effect->count(), 1u);
            EXPECT_EQ(effect_kind(effect->call(0)), 16u);
            EXPECT_EQ(effect->call(0).f14, kY + 2.0f);
            EXPECT_EQ(colour(), (std::vector<uint8_t>{0xFF, 0x00, 0x00}));
        } else {
            EXPECT_EQ(sound->count(), 0u);
            EXPECT_EQ(effect->count(), 0u);
        }
    }
    // A hit before t = 9 of the launch: nothing is launched (the aim that
    // follows may start a dash, whose trail is of kind 18).
    SetUp();
    enter(9, 5);
    offset->returns(kStruck);
    frame();
    offset->returns(0);
    for (int i = 0; i < 10; i++) frame();
    for (const auto& c : spawn->calls()) EXPECT_EQ(c.stack[5], 18u);
}

// Vanishing: no hits are taken, the sound and effect come at t = 0, and at
// t = 4 both display objects hide, the defeat is recorded and the object ends.
TEST_F(ChargeFireTest, VanishEndsTheObjectOnItsFifthFrame) {
    enter(7);
    set_vel(1.0f, 0.0f, 1.0f);
    offset->returns(kStruck);
    for (int i = 0; i < 4; i++) EXPECT_EQ(frame(), 1u);
    EXPECT_EQ(offset->count(), 0u);
    EXPECT_EQ(vel(0), 0.0f);
    ASSERT_EQ(sound->count(), 1u);
    EXPECT_EQ(sound->call(0).stack[0], 0x116u);
    ASSERT_EQ(effect->count(), 1u);
    EXPECT_EQ(effect_kind(effect->call(0)), 18u);
    EXPECT_EQ(effect->call(0).f14, kY);
    EXPECT_EQ(registered->count(), 0u);
    putf(kSlot0 + 0x04, -1.0f);
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(state(), 0u);
    EXPECT_EQ(get8(kObject0 + 0x22), 0u);
    EXPECT_EQ(get8(kObject1 + 0x22), 0u);
    ASSERT_EQ(registered->count(), 1u);
    EXPECT_EQ(registered->call(0).a[0], kProcess);
    EXPECT_EQ(getf(kSlot0 + 0x04), -1.0f);  // no display step on the last frame
    // Inert: every frame returns 1 and does nothing but count.
    const auto before = snapshot({{0x80600000, 0x80604000}});
    const size_t calls = call_log().size();
    EXPECT_EQ(frame(), 1u);
    EXPECT_EQ(call_log().size(), calls);
    expect_only_changed(before, {{kProcess + 0x3C, kProcess + 0x3E}});
}

// The player standing in the band against the object sets the velocity to
// bring it 8 units from the player, turned by 0x16; a wall ahead replaces that
// by 3.0 along the contact direction.
TEST_F(ChargeFireTest, PlayerPushesTheObjectAndWallsDeflectIt) {
    struct Case {
        float dy;
        bool pushed;
    };
    for (const Case c : {Case{-20.0f, true}, Case{4.0f, true}, Case{-20.5f, false}, Case{4.5f, false}}) {
        SetUp();
        enter(3);
        set_vel(0.0f, 0.0f, 0.0f);
        player(kX - 3.0f, kY + c.dy, kZ - 4.0f);
        frame();
        if (!c.pushed) {
            EXPECT_EQ(vel(0), 0.0f) << c.dy;
            EXPECT_EQ(probe->count(), 0u) << c.dy;
            continue;
        }
        const uint32_t a = (guest_atan2(3.0f, 4.0f) + 0x16) & 0x1FFF;
        const float px = kX - 3.0f, pz = kZ - 4.0f;
        EXPECT_EQ(vel(0), static_cast<float>((px + 8.0 * guest_sin(a)) - kX)) << c.dy;
        EXPECT_EQ(vel(2), static_cast<float>((pz + 8.0 * guest_cos(a)) - kZ)) << c.dy;
        // The wall probe reaches 6 units along the (short) velocity.
        ASSERT_EQ(probe->count(), 1u);
        const uint32_t h = guest_atan2(vel(0), vel(2));
        EXPECT_EQ(bits_f32(probe->call(0).a[3]), kX + 6.0f * guest_sin(h));
        EXPECT_EQ(bits_f32(probe->call(0).stack[1]), kZ + 6.0f * guest_cos(h));
    }
    // A wall ahead: 3.0 along the contact direction the probe leaves.
    SetUp();
    enter(3);
    set_vel(8.0f, 0.0f, 6.0f);
    putf(gs(0x35C), -1.0f);
    putf(gs(0x364), 0.0f);
    walls = {1};
    frame();
    EXPECT_EQ(bits_f32(probe->call(0).a[3]), kX + 10.0f * guest_sin(guest_atan2(8.0f, 6.0f)));
    EXPECT_EQ(vel(0), static_cast<float>(3.0 * guest_sin(0x1800)));
    EXPECT_EQ(vel(2), static_cast<float>(3.0 * guest_cos(0x1800)));
    // With velocity x and +0x44 both 0.0 there is no wall test.
    SetUp();
    enter(3);
    set_vel(0.0f, 0.0f, 5.0f);
    walls = {1};
    frame();
    EXPECT_EQ(probe->count(), 0u);
    EXPECT_EQ(vel(2), 5.0f);
}

// The body bobs around the position, the second object follows it, both face
// the facing; the bob phase advances 0x155 a frame.
TEST_F(ChargeFireTest, DisplayBobsTheBodyAndTheSecondObjectFollows) {
    enter(3);
    put16(kProcess + 0x92, 0x1F00);
    put16(kProcess + 0xA2, 0x345);
    put16(kSlot0 + 0x10, 7);
    frame();
    const float by = static_cast<float>(kY + 0.5 * guest_sin(0x1F00));
    for (const uint32_t s : {kSlot0, kSlot1}) {
        EXPECT_EQ(getf(s + 0x04), kX);
        EXPECT_EQ(getf(s + 0x08), by);
        EXPECT_EQ(getf(s + 0x0C), kZ);
        EXPECT_EQ(get16(s + 0x10), 0u);
        EXPECT_EQ(get16(s + 0x12), 0x345u);
        EXPECT_EQ(get16(s + 0x14), 0u);
    }
    EXPECT_EQ(get16(kProcess + 0x92), (0x1F00u + 0x155u) & 0x1FFFu);
}

}  // namespace
