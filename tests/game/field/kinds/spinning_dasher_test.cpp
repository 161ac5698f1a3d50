// The spinning dasher: settling and the dash cycle with its trail and aimed
// shot, the pause, the fall, wall bounces, strikes on its byte of hit points,
// contact damage, the spin's sound control and parking; then the burst
// sequence (charge, rise, volley, sweep) and the defeat fall and burst.
#include <algorithm>
#include <array>
#include <cmath>

#include "shot_fixture.h"
#include "sym/boot.h"

namespace {

using game::bits_f32;

constexpr uint32_t kProcess = 0x80600000, kList = 0x80601000, kBody = 0x80601100, kLayer = 0x80601200;
constexpr uint32_t kBodySlot = 0x80601300, kLayerSlot = 0x80601400;
constexpr uint32_t kPlayerObject = 0x80602000, kPlayerModel = 0x80602100;
constexpr uint32_t kMade = 0x80603000, kStriker = 0x80604000;

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

float sin13(uint32_t a) { return static_cast<float>(std::sin((a & 0x1FFF) * (2.0 * M_PI / 8192.0))); }
float cos13(uint32_t a) { return static_cast<float>(std::cos((a & 0x1FFF) * (2.0 * M_PI / 8192.0))); }
uint32_t atan13(float x, float z) {
    const double a = std::atan2(static_cast<double>(x), static_cast<double>(z));
    return static_cast<uint32_t>(static_cast<int32_t>(std::lround(a * 4096.0 / M_PI))) & 0x1FFF;
}

class DasherTest : public shot_fixture::LoggedTest {
protected:
    void SetUp() override {
        LoggedTest::SetUp();
        load_registered_functions();
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = sin13(static_cast<uint32_t>(c->r4)); });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = cos13(static_cast<uint32_t>(c->r4)); });
        fake(sym::angle_atan2).does([](uint8_t*, MipsContext* c) { c->r2 = atan13(c->f12.fl, c->f14.fl); });
        fake(sym::vec3_length).does([](uint8_t*, MipsContext* c) {
            const float z = bits_f32(static_cast<uint32_t>(c->r6));
            c->f0.fl = std::sqrt(c->f12.fl * c->f12.fl + c->f14.fl * c->f14.fl + z * z);
        });
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        fake(sym::location_number_get).does([this](uint8_t*, MipsContext* c) { c->r2 = scene_; });
        fake(sym::state_flag_bc025).does([this](uint8_t*, MipsContext* c) { c->r2 = gate_; });
        fake(sym::event_flag_test).does([this](uint8_t*, MipsContext* c) { c->r2 = parked_ ? 1 : 0; });
        fake_difficulty();
        probe_ = &fake(sym::collision_probe_excl5).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            // A look ahead stays level; every other probe goes down.
            const float end_y = bits_f32(get32(static_cast<uint32_t>(c->r29) + 0x10));
            c->r2 = c->f14.fl != end_y ? ground_ : wall_;
        });
        sounds_ = &fake(sym::sound_play).does([this](uint8_t*, MipsContext* c) {
            log_.push_back("play");
            played_.push_back(static_cast<uint32_t>(c->r4));
        });
        spawn_ = &logged(sym::field::field_spawn_object_at, "spawn", 8, [] { return kMade; });
        attach_ = &logged(sym::field::field_attach_object, "attach", 0, [] { return 0u; });
        damage_ = &logged(sym::field::field_damage_on_contact, "damage", 4, [this] { return touch_; });
        positional_ = &logged(sym::field::field_play_positional_sound, "sound", 1, [] { return 0u; });
        effect_ = &logged(sym::companion::field_spawn_effect, "effect", 3, [] { return 0u; });
        flash_ = &logged(sym::spawn_positioned_process, "flash", 14, [] { return 1u; });
        control_ = &logged(sym::sound_control_post, "control", 0, [] { return 0u; });
        distance_ = &logged(sym::field::field_sound_volume_by_distance, "distance", 1, [] { return 0u; });
        direction_ = &logged(sym::field::field_sound_pan_toward, "direction", 0, [] { return 0u; });
        strike_ = &logged(sym::field::field_object_offset_point, "strike", 0, [this] { return striker_; });
        release_ = &logged(sym::field::field_release_listed_object, "release", 0, [] { return 1u; });
        untrack_ = &logged(sym::tracked_point_remove, "untrack", 1, [] { return 1u; });
        bind_ = &logged(sym::object_bind_word44, "bind", 1, [] { return 0u; });
        register_ = &logged(sym::field::field_actor_register, "register", 0, [] { return 0u; });
        fake(sym::random_below).does([this](uint8_t*, MipsContext* c) {
            log_.push_back("random");
            c->r2 = draws_.at(drawn_++ % draws_.size());
        });

        put32(kList, kBody);
        put32(kList + 4, kLayer);
        put32(kBody + 0x30, kBodySlot);
        put32(kLayer + 0x30, kLayerSlot);
        put8(kBody + 0x22, 1);
        put32(gs(0xE0), kPlayerObject);
        put32(kPlayerObject + 0x2C, kPlayerModel);
        player_at(0.0f, 0.0f, 0.0f);
        putd(sym::field::field_dasher_ground_depth, 4.0);
        putd(sym::field::field_dasher_dash_accel, 0.5);
        putd(sym::field::field_dasher_dash_brake, 0.25);
        putd(sym::field::field_dasher_aim_speed_factor, 0.05);
        putf(sym::field::field_dasher_aim_rise, 1.75f);
        putd(sym::field::field_dasher_fall_gravity, 0.25);
        putd(sym::field::field_dasher_fall_depth, 5.0);
        putf(sym::field::field_dasher_hurt_flash_size, 0.625f);
        putf(sym::field::field_dasher_defeat_flash_size, 1.125f);
        dasher(2, 0);
        put8(kProcess + 0x91, 9);
        put8(kProcess + 0xB0, 3);
    }

    void dasher(uint32_t state, uint32_t t, float x = 10.0f, float y = 20.0f, float z = -30.0f) {
        put8(kProcess + 0x90, static_cast<uint8_t>(state));
        put16(kProcess + 0x3C, static_cast<uint16_t>(t));
        putf(kProcess + 0x94, x);
        putf(kProcess + 0x98, y);
        putf(kProcess + 0x9C, z);
    }
    void velocity(float vx, float vy, float vz) {
        putf(kProcess + 0x40, vx);
        putf(kProcess + 0x44, vy);
        putf(kProcess + 0x48, vz);
    }
    void player_at(float x, float y, float z) {
        putf(kPlayerModel + 4, x);
        putf(kPlayerModel + 8, y);
        putf(kPlayerModel + 12, z);
    }
    uint32_t frame() {
        log_.clear();
        args({kProcess, kList});
        run_at(sym::field::func_80213594_10DD654);
        return v0();
    }
    uint32_t state() const { return get8(kProcess + 0x90); }
    uint32_t timer() const { return get16(kProcess + 0x3C); }
    int16_t spin_speed() const { return static_cast<int16_t>(get16(kProcess + 0xA6)); }
    float vel(uint32_t i) const { return getf(kProcess + 0x40 + 4 * i); }
    // The spawns of one kind since the count `from`.
    std::vector<testkit::FakeCall> spawned(uint32_t kind, size_t from = 0) const {
        std::vector<testkit::FakeCall> out;
        for (size_t i = from; i < spawn_->count(); i++) {
            if (spawn_->call(i).stack.at(5) == kind) out.push_back(spawn_->call(i));
        }
        return out;
    }

    uint32_t gate_ = 0, ground_ = 1, wall_ = 0, touch_ = 0, striker_ = 0;
    int32_t scene_ = 45;
    bool parked_ = false;
    std::vector<uint32_t> played_;
    std::vector<int32_t> draws_{7, 3, 0, 9};
    size_t drawn_ = 0;
    testkit::Fake *probe_, *sounds_, *spawn_, *attach_, *damage_, *positional_, *effect_, *flash_, *control_;
    testkit::Fake *distance_, *direction_, *strike_, *release_, *untrack_, *bind_, *register_;
};

using Words = std::vector<uint32_t>;

TEST_F(DasherTest, SettlesUntilItsSeventySixthFrameThenDashesWithTheHum) {
    for (uint32_t t = 0; t < 75; t++) {
        ASSERT_EQ(frame(), 1u);
        ASSERT_EQ(state(), 2u) << t;
    }
    EXPECT_TRUE(played_.empty());
    EXPECT_EQ(timer(), 75u);
    EXPECT_EQ(frame(), 1u);  // t = 75
    EXPECT_EQ(state(), 4u);
    EXPECT_EQ(timer(), 0u);
    EXPECT_EQ(played_, Words{0x581});
    // The ground probe runs from last frame's height down the data's depth.
    const auto& probe = probe_->call(probe_->count() - 1);
    EXPECT_EQ(probe.f14, 20.0f);
    EXPECT_EQ(bits_f32(probe.stack.at(0)), 16.0f);

    // Without ground under it a settling object falls.
    dasher(2, 3);
    ground_ = 0;
    frame();
    EXPECT_EQ(state(), 6u);
    EXPECT_EQ(timer(), 0u);
}

TEST_F(DasherTest, ADashSpeedsUpCoastsBrakesAndLeavesTrailPairsOnEvenFrames) {
    scene_ = 39;
    dasher(4, 0);
    put16(kProcess + 0xA0, 0);  // heading +z
    put16(kProcess + 0xA6, 22);
    put16(kProcess + 0xA2, 0x100);
    std::vector<int16_t> speeds;
    for (uint32_t t = 0; t <= 60; t++) {
        frame();
        speeds.push_back(spin_speed());
        if (t == 19) EXPECT_EQ(vel(2), 10.0f);
        if (t == 59) EXPECT_EQ(vel(2), 5.0f);
    }
    EXPECT_EQ(speeds[0], 33);
    EXPECT_EQ(speeds[19], 242);
    EXPECT_EQ(speeds[39], 242);
    EXPECT_EQ(speeds[59], 22);
    EXPECT_EQ(speeds[60], 22);
    EXPECT_EQ(state(), 11u);
    EXPECT_EQ(get16(kProcess + 0x92), 1u);
    EXPECT_EQ(vel(0), 0.0f);
    EXPECT_EQ(vel(2), 0.0f);
    EXPECT_EQ(played_, Words{0x649});
    EXPECT_TRUE(spawned(0x22).empty());  // no aimed shot before scene 40

    const auto trail = spawned(0x10);
    ASSERT_EQ(trail.size(), 62u);
    EXPECT_EQ(attach_->count(), 62u);
    for (const auto& s : trail) EXPECT_EQ(s.stack.at(7), 60u);  // 20 * (39 / 10)
    // The pair stands 10.0 out on opposite sides of the spin angle, moving
    // outward.
    const auto& last = trail[60];
    const uint32_t a = get16(kProcess + 0xA2);
    EXPECT_EQ(bits_f32(last.a[3]), sin13(a - 22));
    EXPECT_NE(bits_f32(trail[61].a[3]), bits_f32(last.a[3]));
    EXPECT_FLOAT_EQ(trail[61].f12 - 10.0f, -(last.f12 - 10.0f));
}

TEST_F(DasherTest, TheDashEndsWithAnAimedShotFromSceneFortyOn) {
    struct Case {
        int32_t scene;
        float px;
        bool shot;
        float speed;
    };
    // The player 20 east: 20 * 0.05 = 1.0; 100 east: 5.0, held at 3.0.
    for (const Case c : {Case{39, 20.0f, false, 0}, Case{40, 20.0f, true, 1.0f}, Case{40, 100.0f, true, 3.0f}}) {
        SCOPED_TRACE(c.scene);
        scene_ = c.scene;
        dasher(4, 60, 0.0f, 20.0f, 0.0f);
        player_at(c.px, 0.0f, 0.0f);
        const size_t before = spawn_->count();
        frame();
        const auto shots = spawned(0x22, before);
        ASSERT_EQ(shots.size(), c.shot ? 1u : 0u);
        if (!c.shot) continue;
        EXPECT_FLOAT_EQ(bits_f32(shots[0].a[3]), c.speed);
        EXPECT_EQ(bits_f32(shots[0].stack.at(0)), 1.75f);
        EXPECT_NEAR(bits_f32(shots[0].stack.at(1)), 0.0f, 1e-6f);
        EXPECT_EQ(shots[0].stack.at(6), 0u);
        EXPECT_EQ(shots[0].stack.at(7), 100u);
        EXPECT_EQ(spawned(0x10, before).size(), 2u);  // the last trail pair, after the shot
        EXPECT_EQ(spawn_->call(before).stack.at(5), 0x22u);
    }
}

TEST_F(DasherTest, ThePauseTurnsToThePlayerOrAfterFiveDashesStartsTheBurst) {
    player_at(10.0f, 0.0f, 0.0f);  // due +z of the object
    struct Case {
        uint32_t t, cycles, state, cycles_after;
        Words played;
    };
    for (const Case c : {Case{14, 4, 11, 4, {}}, Case{15, 4, 4, 4, {0x581}}, Case{15, 5, 9, 0, {}}}) {
        SCOPED_TRACE(c.cycles);
        played_.clear();
        dasher(11, c.t);
        put16(kProcess + 0x92, static_cast<uint16_t>(c.cycles));
        put16(kProcess + 0xA0, 0x123);
        frame();
        EXPECT_EQ(state(), c.state);
        EXPECT_EQ(get16(kProcess + 0x92), c.cycles_after);
        EXPECT_EQ(played_, c.played);
        EXPECT_EQ(get16(kProcess + 0xA0), c.state == 4 ? 0u : 0x123u);
    }
}

TEST_F(DasherTest, AFallLandsAboveTheContactAndOnlyAHardLandingThuds) {
    putf(gs(0x384), 7.0f);
    struct Case {
        float vy;  // before this frame's gravity of 0.25
        bool thud;
    };
    for (const Case c : {Case{-0.25f, false}, Case{-0.2500001f, true}}) {
        SCOPED_TRACE(c.vy);
        dasher(6, 9, 10.0f, 20.0f, -30.0f);
        velocity(0.0f, c.vy, 0.0f);
        const size_t sounds = positional_->count(), effects = effect_->count();
        frame();
        EXPECT_EQ(state(), 4u);
        EXPECT_EQ(timer(), 0u);
        EXPECT_EQ(getf(kProcess + 0x98), 10.0f);
        EXPECT_EQ(vel(1), 0.0f);
        EXPECT_EQ(get16(kProcess + 0xA0), atan13(-10.0f, 30.0f));  // toward the player
        ASSERT_EQ(positional_->count() - sounds, c.thud ? 1u : 0u);
        if (!c.thud) continue;
        EXPECT_EQ(positional_->call(sounds).stack.at(0), 0x1FEu);
        EXPECT_EQ(effect_->call(effects).f14, 18.0f);  // two below the falling height
        EXPECT_EQ(effect_->call(effects).stack.at(2), 0x1Fu);
    }
}

TEST_F(DasherTest, AWallMirrorsTheHorizontalMotionAndTurnsTheHeading) {
    struct Case {
        float vx, vz, nx, nz, out_vx, out_vz;
    };
    const Case cases[] = {
        {0.0f, 2.0f, 0.0f, -1.0f, 0.0f, -2.0f},  // head on: straight back
        {1.5f, 1.5f, -2.0f, 0.0f, -1.5f, 1.5f},  // glancing: x turns, z stays
        {1.5f, 1.5f, 0.0f, 0.0f, 1.5f, 1.5f},    // a flat contact has nothing to mirror at
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nx << "," << c.nz);
        dasher(1, 0);
        velocity(c.vx, 0.0f, c.vz);
        put16(kProcess + 0xA0, 0x777);
        putf(gs(0x35C), c.nx);
        putf(gs(0x364), c.nz);
        wall_ = 1;
        frame();
        EXPECT_FLOAT_EQ(vel(0), c.out_vx);
        EXPECT_FLOAT_EQ(vel(2), c.out_vz);
        EXPECT_EQ(get16(kProcess + 0xA0), c.nx == 0.0f && c.nz == 0.0f ? 0x777u : atan13(c.out_vx, c.out_vz));
        // The look ahead: 12 units along the motion, level.
        const auto& look = probe_->call(probe_->count() - 1);
        EXPECT_EQ(bits_f32(look.stack.at(0)), 20.0f);
    }
    // Standing still it looks for no wall.
    const size_t probes = probe_->count();
    dasher(1, 0);
    velocity(0.0f, 0.0f, 0.0f);
    frame();
    EXPECT_EQ(probe_->count(), probes);
}

TEST_F(DasherTest, StrikesWearDownItsByteOfHitPoints) {
    striker_ = kStriker;
    struct Case {
        uint8_t hits, left;
        uint32_t state;
    };
    // A strike at 0 wraps to 255 and is survived like any other.
    for (const Case c : {Case{2, 1, 4}, Case{0, 255, 4}, Case{1, 0, 7}}) {
        SCOPED_TRACE(static_cast<int>(c.hits));
        played_.clear();
        dasher(4, 25);
        velocity(1.0f, 0.5f, 2.0f);
        put8(kProcess + 0xB0, c.hits);
        put8(kLayer + 0x22, 1);
        const size_t sounds = positional_->count(), effects = effect_->count(), released = release_->count();
        frame();
        EXPECT_EQ(get8(kProcess + 0xB0), c.left);
        EXPECT_EQ(state(), c.state);
        EXPECT_EQ(positional_->call(sounds).stack.at(0), 0x3A9u);
        EXPECT_EQ(effect_->call(effects).stack.at(2), 0x11u);
        ASSERT_EQ(release_->count(), released + 1);
        EXPECT_EQ(release_->call(released).a[0], kStriker);
        if (c.state != 7) {
            EXPECT_TRUE(played_.empty());
            continue;
        }
        EXPECT_EQ(timer(), 0u);
        EXPECT_EQ(vel(0), 0.0f);
        EXPECT_EQ(vel(1), 0.0f);
        EXPECT_EQ(vel(2), 0.0f);
        EXPECT_EQ(get8(kLayer + 0x22), 0u);
        ASSERT_EQ(untrack_->count(), 1u);
        EXPECT_EQ(untrack_->call().a[0], kBody);
        EXPECT_EQ(played_, (Words{0x649, 0x6C0}));
    }
    // The defeat states and the inert state take no strikes.
    for (uint32_t s : {7u, 8u, 0u}) {
        const size_t asked = strike_->count();
        dasher(s, 40);
        frame();
        EXPECT_EQ(strike_->count(), asked) << s;
    }
}

TEST_F(DasherTest, TouchingItHurtsBySceneAndDifficultyAndFlashesOverThePlayer) {
    scene_ = 57;
    k_ = 1.5f;
    dasher(1, 0);
    put16(kProcess + 0xA2, 0x345);
    player_at(4.0f, 5.0f, 6.0f);
    touch_ = 1;
    frame();
    ASSERT_EQ(damage_->count(), 1u);
    const auto& d = damage_->call();
    EXPECT_EQ(d.f12, 10.0f);
    EXPECT_EQ(d.f14, 20.0f);
    EXPECT_EQ(d.a[3], game::f32_bits(3.0f));
    EXPECT_EQ(d.stack, (Words{0x345, game::f32_bits(1.0f), game::f32_bits(1.0f), 112}));  // 15 * 5 * 1.5
    EXPECT_EQ(rows_.back(), 9u);
    ASSERT_EQ(flash_->count(), 1u);
    const auto& f = flash_->call();
    EXPECT_EQ(f.f12, 4.0f);
    EXPECT_EQ(f.f14, 14.0f);
    EXPECT_EQ(f.a[2], game::f32_bits(6.0f));
    EXPECT_EQ(f.stack, (Words{0, 0, 0, 255, 255, 255, 0, 0, 255, 210, 0xFFFFFFFA, game::f32_bits(0.625f), 22, 0}));

    touch_ = 0;
    frame();
    EXPECT_EQ(flash_->count(), 1u);
}

TEST_F(DasherTest, TheSpinTurnsTheBodyAndDrivesTheHumControls) {
    struct Case {
        int16_t w;
        int32_t value;
    };
    for (const Case c : {Case{22, -273}, Case{368, 765}, Case{369, 768}, Case{1000, 768}}) {
        SCOPED_TRACE(c.w);
        dasher(1, 0);
        put16(kProcess + 0xA6, static_cast<uint16_t>(c.w));
        put16(kProcess + 0xA2, 0x1FF0);
        frame();
        const uint32_t a = (0x1FF0 + c.w) & 0x1FFF;
        EXPECT_EQ(get16(kProcess + 0xA2), a);
        const auto& ctl = control_->call(control_->count() - 1);
        EXPECT_EQ(ctl.a[0], 0x581u);
        EXPECT_EQ(ctl.a[1], 0u);
        EXPECT_EQ(static_cast<int32_t>(ctl.a[2]), c.value);
        EXPECT_EQ(get16(kBodySlot + 0x12), a);
        EXPECT_EQ(getf(kBodySlot + 0x04), 10.0f);
        EXPECT_EQ(getf(kBodySlot + 0x0C), -30.0f);
    }
    EXPECT_EQ(distance_->call().a[3], game::f32_bits(300.0f));
    EXPECT_EQ(distance_->call().stack.at(0), 0x581u);
    EXPECT_EQ(direction_->call().a[3], 0x581u);
}

TEST_F(DasherTest, ParkingHoldsItInStateTwoBelowTheFieldExceptWhenDefeated) {
    parked_ = true;
    dasher(4, 33);
    put16(kProcess + 0x92, 3);
    put16(kProcess + 0xA6, 99);
    velocity(1.0f, 2.0f, 3.0f);
    put8(kLayer + 0x22, 1);
    EXPECT_EQ(frame(), 1u);
    EXPECT_EQ(state(), 2u);
    EXPECT_EQ(timer(), 0u);
    EXPECT_EQ(get16(kProcess + 0x92), 0u);
    EXPECT_EQ(spin_speed(), 0);
    EXPECT_EQ(vel(0), 0.0f);
    EXPECT_EQ(vel(2), 0.0f);
    EXPECT_EQ(getf(kProcess + 0x98), -127.0f);
    EXPECT_EQ(get8(kLayer + 0x22), 0u);
    EXPECT_EQ(control_->count(), 0u);  // neither acts nor updates its display
    EXPECT_EQ(damage_->count(), 0u);

    dasher(7, 0);
    ground_ = 0;
    frame();
    EXPECT_EQ(state(), 7u);
    EXPECT_EQ(damage_->count(), 1u);

    // While the field is paused nothing runs but the timer.
    parked_ = false;
    gate_ = 1;
    dasher(4, 5);
    frame();
    EXPECT_EQ(timer(), 6u);
    EXPECT_EQ(spawn_->count(), 0u);
}

TEST_F(DasherTest, TheChargeStopsTheSpinLobsOneObjectAndRises) {
    putd(sym::field::field_dasher_rise_damp, 0.5);
    putd(sym::field::field_dasher_rise_end, 1.0);
    dasher(9, 0);
    put16(kProcess + 0xA6, 22);
    for (uint32_t t = 0; t < 90; t++) frame();
    EXPECT_EQ(spin_speed(), 0);
    const auto lob = spawned(0x1C);
    ASSERT_EQ(lob.size(), 1u);
    EXPECT_EQ(bits_f32(lob[0].stack.at(0)), 10.0f);
    EXPECT_EQ(state(), 9u);
    frame();  // t = 90
    EXPECT_EQ(state(), 5u);
    EXPECT_EQ(vel(1), 6.0f);
    EXPECT_EQ(positional_->call(positional_->count() - 1).stack.at(0), 0x582u);

    // 6 -> 3 -> 1.5 -> 0.75, below 1.0: the volley with the hum.
    frame();
    frame();
    EXPECT_EQ(state(), 5u);
    frame();
    EXPECT_EQ(state(), 15u);
    EXPECT_EQ(vel(1), 0.0f);
    EXPECT_EQ(played_.back(), 0x581u);
}

TEST_F(DasherTest, TheVolleyThrowsRingsAndDropShotsThenShowsTheLayer) {
    putd(sym::field::field_dasher_ring_drop, 2.0);
    struct Case {
        int32_t scene;
        size_t drops;
    };
    for (const Case c : {Case{39, 1}, Case{40, 3}}) {
        SCOPED_TRACE(c.scene);
        scene_ = c.scene;
        dasher(15, 0);
        put16(kProcess + 0xA6, 0);
        put16(kProcess + 0xA4, 0x55);
        put8(kLayer + 0x22, 0);
        const size_t before = spawn_->count();
        std::vector<int16_t> speeds;
        for (uint32_t t = 0; t < 95; t++) {
            frame();
            speeds.push_back(spin_speed());
        }
        EXPECT_EQ(speeds[20], 462);
        EXPECT_EQ(speeds[74], 462);
        EXPECT_EQ(speeds[75], 440);
        EXPECT_EQ(speeds[94], 440);
        EXPECT_EQ(spawned(0x17, before).size(), c.drops);
        const auto thrown = spawned(0x13, before), standing = spawned(0x15, before);
        ASSERT_EQ(thrown.size(), 8u);
        ASSERT_EQ(standing.size(), 8u);
        EXPECT_EQ(bits_f32(thrown[0].stack.at(0)), static_cast<float>(-static_cast<double>(sin13(0x1C7)) * 2.0));
        EXPECT_EQ(thrown[0].stack.at(2), 0x1C7u);
        EXPECT_EQ(thrown[0].stack.at(4), 0x55u);
        EXPECT_EQ((thrown[1].stack.at(3) - thrown[0].stack.at(3)) & 0x1FFF, 0x800u);
        EXPECT_EQ(standing[0].a[3], 0u);
        EXPECT_EQ(standing[0].f12, thrown[0].f12);
        EXPECT_EQ(state(), 15u);
        played_.clear();
        frame();  // t = 95
        EXPECT_EQ(state(), 16u);
        EXPECT_EQ(played_, Words{0x5D1});
        EXPECT_EQ(get8(kLayer + 0x22), 1u);
    }
}

TEST_F(DasherTest, TheSweepFadesTheLayerInAndOutChasesThePlayerAndHurtsBelow) {
    putd(sym::field::field_dasher_sweep_accel, 0.5);
    putd(sym::field::field_dasher_sweep_low, -1.0);
    putd(sym::field::field_dasher_sweep_high, 0.75);
    putf(sym::field::field_dasher_sweep_low_x, -0.75f);
    putf(sym::field::field_dasher_sweep_high_x, 0.75f);
    putf(sym::field::field_dasher_sweep_low_z, -0.5f);
    putf(sym::field::field_dasher_sweep_high_z, 0.5f);
    player_at(10.0f, 0.0f, 100.0f);  // due +z
    dasher(16, 0);
    velocity(0.25f, 0.0f, 0.5f);
    put8(kLayer + 0x22, 1);
    put8(kLayerSlot + 0x4B, 0);
    put8(kLayerSlot + 0x4C, 0x66);
    put8(kLayerSlot + 0x4D, 0x05);
    std::vector<uint32_t> alpha;
    std::vector<size_t> hurts;
    for (uint32_t t = 0; t < 210; t++) {
        const size_t d = damage_->count();
        frame();
        alpha.push_back(get8(kLayerSlot + 0x4B));
        hurts.push_back(damage_->count() - d);
    }
    EXPECT_EQ(alpha[0], 10u);
    EXPECT_EQ(alpha[19], 200u);
    EXPECT_EQ(alpha[149], 200u);
    EXPECT_EQ(alpha[150], 190u);
    EXPECT_EQ(alpha[168], 10u);
    EXPECT_EQ(alpha[209], 10u);
    // Held at the upper bound in z, x at its own.
    EXPECT_EQ(vel(2), 0.5f);
    EXPECT_EQ(vel(0), 0.25f);
    EXPECT_EQ(get8(kLayerSlot + 0x4C), static_cast<uint8_t>(0x66 + 4 * 210));
    EXPECT_EQ(get8(kLayerSlot + 0x4D), static_cast<uint8_t>(0x05 - 12 * 210));
    EXPECT_EQ(bind_->count(), 210u);
    EXPECT_EQ(bind_->call().a[1], 0xD9u);
    EXPECT_EQ(bind_->call().a[2], 2u);
    EXPECT_EQ(bind_->call().a[3], 1u);
    EXPECT_EQ(bind_->call().stack.at(0), 0u);
    // Without contact: the centre test, plus both tests below from t = 30 to 149.
    EXPECT_EQ(hurts[29], 1u);
    EXPECT_EQ(hurts[30], 3u);
    EXPECT_EQ(hurts[149], 3u);
    EXPECT_EQ(hurts[150], 1u);
    EXPECT_EQ(std::count(played_.begin(), played_.end(), 0x6C0u), 1);
    // Ground effects below every fourth frame of the hurting span.
    size_t ground = 0;
    for (const auto& e : effect_->calls()) ground += e.stack.at(2) == 0x20 ? 1 : 0;
    EXPECT_EQ(ground, 30u);

    // The sweep's end: the fall, the layer hidden, the motion kept.
    frame();
    EXPECT_EQ(state(), 6u);
    EXPECT_EQ(get8(kLayer + 0x22), 0u);
    EXPECT_EQ(vel(1), 0.0f);
    EXPECT_EQ(vel(2), 0.5f);

    // A contact at y - 8.0 is the only test below; the amount is 25 * 4 + 10.
    scene_ = 40;
    k_ = 1.0f;
    dasher(16, 40);
    touch_ = 1;
    const size_t d = damage_->count();
    frame();
    ASSERT_EQ(damage_->count() - d, 2u);  // below, then the centre
    EXPECT_EQ(damage_->call(d).f14, 12.0f);
    EXPECT_EQ(damage_->call(d).a[3], game::f32_bits(5.0f));
    EXPECT_EQ(damage_->call(d).stack.at(3), 110u);
    EXPECT_EQ(damage_->call(d + 1).stack.at(3), 60u);
}

TEST_F(DasherTest, TheDefeatFallsLandsAndBurstsThenEndsTheObject) {
    putd(sym::field::field_dasher_defeat_gravity, 0.5);
    putd(sym::field::field_dasher_defeat_depth, 3.0);
    putf(gs(0x384), 4.0f);
    dasher(7, 0);
    ground_ = 0;
    frame();
    EXPECT_EQ(vel(1), -0.5f);
    ground_ = 1;
    frame();
    EXPECT_EQ(state(), 8u);
    EXPECT_EQ(getf(kProcess + 0x98), 7.0f);
    EXPECT_EQ(effect_->call(effect_->count() - 1).f14, 5.0f);
    EXPECT_EQ(effect_->call(effect_->count() - 1).stack.at(2), 0x1Fu);
    EXPECT_EQ(played_, (Words{0x117, 0x649}));

    std::vector<float> column;
    std::vector<std::array<float, 3>> scatter;
    for (uint32_t t = 0; t < 22; t++) {
        const size_t e = effect_->count();
        ASSERT_EQ(frame(), 1u);
        for (size_t i = e; i < effect_->count(); i++) {
            const auto& c = effect_->call(i);
            if (c.stack.at(2) == 0x14) column.push_back(c.f14);
            if (c.stack.at(2) == 0x12) scatter.push_back({c.f12, c.f14, bits_f32(c.a[2])});
        }
        if (t == 0) {
            ASSERT_EQ(flash_->count(), 1u);
            EXPECT_EQ(flash_->call().stack,
                      (Words{0, 0, 0, 255, 255, 255, 255, 0xA4, 0, 0xB4, 0xFFFFFFFC, game::f32_bits(1.125f), 4, 0}));
        }
        EXPECT_EQ(get8(kBody + 0x22), t >= 18 ? 0u : 1u) << t;
    }
    EXPECT_EQ(column, (std::vector<float>{5.0f, 8.0f, 11.0f, 14.0f, 17.0f, 20.0f, 23.0f, 26.0f}));
    // Draws 7, 3, 0: (x + 2, y + 3, z - 5), then 9, 7, 3 and 0, 9, 7.
    ASSERT_EQ(scatter.size(), 3u);
    using P = std::array<float, 3>;
    EXPECT_EQ(scatter[0], (P{12.0f, 10.0f, -35.0f}));
    EXPECT_EQ(scatter[1], (P{14.0f, 14.0f, -32.0f}));
    EXPECT_EQ(scatter[2], (P{5.0f, 16.0f, -28.0f}));
    EXPECT_EQ(register_->count(), 0u);

    const size_t hurts = damage_->count();
    EXPECT_EQ(frame(), 0u);  // t = 22
    EXPECT_EQ(state(), 0u);
    EXPECT_EQ(register_->count(), 1u);
    EXPECT_EQ(register_->call().a[0], kProcess);
    EXPECT_EQ(damage_->count(), hurts);  // no common steps on the last frame
}

}  // namespace
