// The pursuer's frame: trigger, idle choices, approach and fall, hits,
// destruction, the hurt wobble and the colour pulse.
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

class PursuerTest : public player_model_fixture::PlayerModelTest {
protected:
    static constexpr uint32_t kProcess = 0x80600000, kList = 0x80600400;
    static constexpr uint32_t kObject0 = 0x80600500, kObject1 = 0x80600600;
    static constexpr uint32_t kSlot0 = 0x80600700, kSlot1 = 0x80600800;
    static constexpr uint32_t kStruck = 0x80602000;

    static constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

    std::deque<uint32_t> probe_results;  // answers of the probes in order; then 1
    testkit::Fake* probe = nullptr;
    testkit::Fake* within = nullptr;
    testkit::Fake* sound = nullptr;
    testkit::Fake* effect = nullptr;
    testkit::Fake* damage = nullptr;
    testkit::Fake* offset = nullptr;
    testkit::Fake* release = nullptr;
    testkit::Fake* registered = nullptr;
    testkit::Fake* flag = nullptr;
    testkit::Fake* blocked = nullptr;
    testkit::Fake* random = nullptr;
    testkit::Fake* assign = nullptr;

    void SetUp() override {
        PlayerModelTest::SetUp();
        load_registered_functions();
        put32(kList, kObject0);
        put32(kList + 4, kObject1);
        put32(kObject0 + 0x30, kSlot0);
        put32(kObject1 + 0x30, kSlot1);
        put8(kObject0 + 0x22, 1);
        put8(kObject1 + 0x22, 1);
        put_player();
        put8(kProcess + 0x90, 2);
        put8(kProcess + 0x91, 5);
        put8(kProcess + 0xB0, 3);
        place(10.0f, 20.0f, 30.0f);
        player(50.0f, 20.0f, 30.0f);
        put16(kPlayerModel + 0x12, 0x0200);
        putd(sym::field::field_pursuer_probe_height, 2.0);
        putd(sym::field::field_pursuer_ground_depth, 5.0);
        putd(sym::field::field_pursuer_gravity, 0.25);
        putd(sym::field::field_pursuer_landing_depth, 1.0);
        putf(sym::field::field_pursuer_knock_back, 3.5f);
        putd(sym::field::field_pursuer_hit_ground_depth, 6.0);
        for (uint32_t i = 0; i < 3; i++) {
            putf(sym::field::field_pursuer_wobble_second + 4 * i, 100.0f);
            putf(sym::field::field_pursuer_wobble_first + 4 * i, 200.0f);
            put16(sym::field::field_pursuer_approach_sounds + 2 * i, 0x500 + i);
            put16(sym::field::field_chaser_burst_sounds + 2 * i, 0x600 + i);
        }
        auto sine = [](uint8_t*, MipsContext* ctx) {
            ctx->f0.fl = static_cast<float>(std::sin((ctx->r4 & 0x1FFF) * (2.0 * M_PI / 8192.0)));
        };
        auto cosine = [](uint8_t*, MipsContext* ctx) {
            ctx->f0.fl = static_cast<float>(std::cos((ctx->r4 & 0x1FFF) * (2.0 * M_PI / 8192.0)));
        };
        fake(sym::angle_sin).does(sine);
        fake(sym::angle_cos).does(cosine);
        fake(sym::angle_atan2).returns(0x800);
        // Steps all the way to the target.
        fake(sym::field::angle_step_toward).does([](uint8_t*, MipsContext* ctx) { ctx->r2 = ctx->r5 & 0x1FFF; });
        probe = &fake(sym::collision_probe_excl5).records_stack(2).does([this](uint8_t*, MipsContext* ctx) {
            uint32_t v = 1;
            if (!probe_results.empty()) {
                v = probe_results.front();
                probe_results.pop_front();
            }
            ctx->r2 = v;
        });
        within = &fake(sym::common::player_within_radius).returns(0);
        sound = &fake(sym::field::field_play_positional_sound).records_stack(1);
        effect = &fake(sym::companion::field_spawn_effect).records_stack(3);
        damage = &fake(sym::field::field_damage_on_contact).records_stack(4).returns(1);
        offset = &fake(sym::field::field_object_offset_point).returns(0);
        release = &fake(sym::field::field_release_listed_object).returns(1);
        registered = &fake(sym::field::field_actor_register);
        flag = &fake(sym::event_flag_test).returns(0);
        blocked = &fake(sym::state_flag_bc025).returns(0);
        random = &fake(sym::random_below).returns(4);
        fake(sym::location_number_get).returns(47);
        fake(sym::field::field_value_for_difficulty).returns_f(1.5f);
        assign = &fake(sym::field::field_object_assign_serial);
        fake(sym::field::field_object_get_serial).returns(7);
    }

    void place(float x, float y, float z) {
        putf(kProcess + 0x94, x);
        putf(kProcess + 0x98, y);
        putf(kProcess + 0x9C, z);
    }
    uint32_t frame() {
        args({kProcess, kList});
        run_at(sym::field::func_80210160_10DA220);
        return v0();
    }
    uint32_t state() const { return get8(kProcess + 0x90); }
    uint32_t timer() const { return get16(kProcess + 0x3C); }
    float vel(uint32_t i) const { return getf(kProcess + 0x40 + 4 * i); }
    static uint32_t kind(const testkit::FakeCall& c) { return c.stack[2]; }
};

// The player right at the object: the band is 15 below to just under 1 above.
TEST_F(PursuerTest, TriggerBandAroundTheObjectsHeight) {
    struct Case {
        float py;
        bool triggers;
    };
    for (const Case c : {Case{5.0f, true}, Case{20.9f, true}, Case{21.0f, false}, Case{4.9f, false}}) {
        SetUp();
        within->returns(1);
        put8(kProcess + 0x90, 5);
        player(10.0f, c.py, 30.0f);
        frame();
        EXPECT_EQ(state() == 8, c.triggers) << c.py;
    }
}

TEST_F(PursuerTest, TriggerRunsTwiceAtTimeZeroDamagesThePlayerAndHidesOnItsSixthFrame) {
    within->returns(1);
    put8(kProcess + 0x90, 4);
    put16(kProcess + 0x3C, 12);
    putf(kProcess + 0x40, 1.0f);
    player(10.0f, 20.0f, 30.0f);
    EXPECT_EQ(frame(), 1u);
    EXPECT_EQ(state(), 8u);
    EXPECT_EQ(timer(), 0u);
    EXPECT_EQ(vel(0), 0.0f);
    ASSERT_EQ(effect->count(), 2u);
    EXPECT_EQ(kind(effect->call(0)), 0u);
    ASSERT_EQ(sound->count(), 1u);
    EXPECT_EQ(sound->call(0).stack[0], 0x601u);  // serial 7: entry 1
    EXPECT_EQ(bits_f32(sound->call(0).a[3]), 400.0f);
    ASSERT_EQ(damage->count(), 1u);
    const auto& d = damage->call(0);
    EXPECT_EQ(d.f12, 10.0f);
    EXPECT_EQ(bits_f32(d.a[3]), 10.5f);
    EXPECT_EQ(d.stack[0], 0x1200u);  // opposite the player's facing
    EXPECT_EQ(bits_f32(d.stack[1]), 2.0f);
    EXPECT_EQ(bits_f32(d.stack[2]), 3.5f);
    EXPECT_EQ(d.stack[3], 90u);            // (40 + 20) * 1.5
    EXPECT_EQ(kind(effect->call(1)), 2u);  // the contact effect
    // The trigger check runs in states 2, 4 and 5 only: the next frame reads
    // t = 0 again and repeats the trigger.
    frame();
    EXPECT_EQ(damage->count(), 2u);
    for (int i = 0; i < 3; i++) frame();
    EXPECT_EQ(get8(kObject0 + 0x22), 1u);
    EXPECT_EQ(registered->count(), 0u);
    EXPECT_EQ(frame(), 1u);  // t = 4
    EXPECT_EQ(state(), 0u);
    EXPECT_EQ(get8(kObject0 + 0x22), 0u);
    EXPECT_EQ(get8(kObject1 + 0x22), 0u);
    EXPECT_EQ(registered->count(), 1u);
    EXPECT_EQ(damage->count(), 2u);
    // Dormant: nothing more runs.
    const size_t probes = probe->count();
    offset->returns(kStruck);
    EXPECT_EQ(frame(), 1u);
    EXPECT_EQ(offset->count(), 0u);
    EXPECT_EQ(probe->count(), probes);
}

TEST_F(PursuerTest, SilencedOrBlockedTriggerKeepsOnlyItsEffect) {
    within->returns(1);
    player(10.0f, 20.0f, 30.0f);
    flag->returns(1);
    blocked->returns(1);
    frame();
    EXPECT_EQ(state(), 8u);
    EXPECT_EQ(sound->count(), 0u);
    EXPECT_EQ(damage->count(), 0u);
    ASSERT_EQ(effect->count(), 1u);
    EXPECT_EQ(kind(effect->call(0)), 0u);
}

TEST_F(PursuerTest, IdleWaitsThenApproachesWithASerialAndSound) {
    put16(kProcess + 0x3C, 20);
    frame();
    EXPECT_EQ(state(), 2u);
    frame();  // t = 21
    EXPECT_EQ(state(), 4u);
    EXPECT_EQ(timer(), 4u);
    EXPECT_EQ(get16(kProcess + 0x92), 26u);
    EXPECT_EQ(random->call(0).a[0], 9u);
    EXPECT_EQ(random->call(1).a[0], 204u);
    EXPECT_EQ(assign->count(), 1u);
    ASSERT_EQ(sound->count(), 1u);
    EXPECT_EQ(sound->call(0).stack[0], 0x501u);
    // Silenced: the serial still advances, no sound.
    SetUp();
    flag->returns(1);
    put16(kProcess + 0x3C, 21);
    frame();
    EXPECT_EQ(state(), 4u);
    EXPECT_EQ(assign->count(), 1u);
    EXPECT_EQ(sound->count(), 0u);
}

// With the sight flag: the player must be within 100, in the height band and
// in plain view; otherwise the object wanders.
TEST_F(PursuerTest, SightFlagChoosesApproachOrWander) {
    struct Case {
        uint32_t within;
        float py;
        uint32_t sight_probe;
        uint32_t state;
    };
    for (const Case c : {Case{1, 20.0f, 0, 4}, Case{1, 39.9f, 0, 4}, Case{1, -20.0f, 0, 4}, Case{1, -20.1f, 0, 5},
                         Case{1, 40.0f, 0, 5}, Case{1, 20.0f, 1, 5}, Case{0, 20.0f, 0, 5}}) {
        SetUp();
        put8(kProcess + 0xAC, 1);
        put16(kProcess + 0x3C, 21);
        within->does([c](uint8_t*, MipsContext* ctx) {
            ctx->r2 = bits_f32(static_cast<uint32_t>(ctx->r6)) == 3.0f ? 0 : c.within;
        });
        player(50.0f, c.py, 60.0f);
        probe_results = {c.sight_probe};
        frame();
        EXPECT_EQ(state(), c.state) << c.within << " " << c.py << " " << c.sight_probe;
        if (c.state == 5) {
            EXPECT_EQ(static_cast<int16_t>(get16(kProcess + 0x92)), 4 - 136);
            EXPECT_EQ(timer(), 0u);
        } else {
            EXPECT_EQ(get16(kProcess + 0x92), 26u);
            const auto& sight = probe->call(0);
            EXPECT_EQ(sight.f14, 21.0f);
            EXPECT_EQ(bits_f32(sight.a[3]), 50.0f);
            EXPECT_EQ(bits_f32(sight.stack[1]), 60.0f);
        }
    }
}

TEST_F(PursuerTest, ApproachTurnsMovesStopsAtWallsAndFallsOffEdges) {
    put8(kProcess + 0x90, 4);
    put16(kProcess + 0x92, 100);
    probe_results = {0, 1};  // clear ahead, ground below
    frame();
    EXPECT_EQ(get16(kProcess + 0xA2), 0x800u);
    EXPECT_FLOAT_EQ(vel(0), 2.0f);
    EXPECT_NEAR(vel(2), 0.0f, 1e-6);
    const auto& ahead = probe->call(0);
    EXPECT_EQ(ahead.f14, 22.0f);
    EXPECT_FLOAT_EQ(bits_f32(ahead.a[3]), 14.0f);
    const auto& below = probe->call(1);
    EXPECT_EQ(below.f14, 20.5f);
    EXPECT_EQ(bits_f32(below.stack[0]), 15.0f);
    // A wall ahead stops it.
    probe_results = {1, 1};
    frame();
    EXPECT_EQ(vel(0), 0.0f);
    // No ground: fall, with the velocity halved.
    probe_results = {0, 0};
    frame();
    EXPECT_EQ(state(), 6u);
    EXPECT_FLOAT_EQ(vel(0), 1.0f);
    // The run ends on t = 19, and the ground is still probed that frame.
    SetUp();
    put8(kProcess + 0x90, 4);
    put16(kProcess + 0x3C, 19);
    probe_results = {0, 0};
    frame();
    EXPECT_EQ(state(), 6u);
    EXPECT_EQ(vel(0), 0.0f);
    // Bit 0x02: no ground probe.
    SetUp();
    put8(kProcess + 0x90, 4);
    put8(kProcess + 0xAC, 2);
    probe_results = {0};
    frame();
    EXPECT_EQ(probe->count(), 1u);
    EXPECT_EQ(state(), 4u);
}

TEST_F(PursuerTest, WanderTurnsOnTheSpotFor17Frames) {
    put8(kProcess + 0x90, 5);
    put16(kProcess + 0x92, static_cast<uint16_t>(-100));
    put16(kProcess + 0xA2, 50);
    frame();
    EXPECT_EQ(get16(kProcess + 0xA2), 0x1FFFu - 49u);
    for (int i = 0; i < 15; i++) frame();
    EXPECT_EQ(state(), 5u);
    frame();
    EXPECT_EQ(state(), 2u);
}

TEST_F(PursuerTest, FallLowersSpeedStraightensAndLandsOnTheContactHeight) {
    put8(kProcess + 0x90, 6);
    put16(kProcess + 0xA4, 0x300);
    putf(kProcess + 0x44, -1.0f);
    putf(gs(0x384), 12.25f);
    probe_results = {0, 1};
    frame();
    EXPECT_EQ(getf(kProcess + 0x44), -1.25f);
    const auto& fall = probe->call(0);
    EXPECT_EQ(fall.f14, 21.25f);
    EXPECT_EQ(bits_f32(fall.stack[0]), 19.0f);
    EXPECT_EQ(state(), 6u);
    frame();
    EXPECT_EQ(state(), 2u);
    EXPECT_EQ(get16(kProcess + 0xA4), 0u);
    EXPECT_EQ(getf(kProcess + 0x98), 12.25f);
    EXPECT_EQ(getf(kProcess + 0x44), 0.0f);
    EXPECT_EQ(getf(kSlot0 + 0x08), 12.25f);  // shown at the new height
}

TEST_F(PursuerTest, HitsWearDownHitPointsAndTheLastDestroysIt) {
    struct Case {
        uint8_t points, left, state, flags;
        uint32_t ground;
    };
    // Hit points 0 wrap to 255; bit 0x02 with no ground below sends it to fall.
    for (const Case c : {Case{3, 2, 10, 0, 1}, Case{0, 255, 10, 0, 1}, Case{1, 0, 7, 0, 1}, Case{3, 2, 6, 2, 0},
                         Case{3, 2, 10, 2, 1}}) {
        SetUp();
        put8(kProcess + 0xB0, c.points);
        put8(kProcess + 0xAC, c.flags);
        putf(kProcess + 0x40, 1.0f);
        put16(kProcess + 0xA6, 40);
        offset->returns(kStruck);
        probe_results = {c.ground};
        EXPECT_EQ(frame(), 1u);
        EXPECT_EQ(get8(kProcess + 0xB0), c.left);
        EXPECT_EQ(state(), c.state);
        EXPECT_EQ(vel(0), 0.0f);
        ASSERT_EQ(release->count(), 1u);
        EXPECT_EQ(release->call(0).a[0], kStruck);
        if (c.state != 7) {
            EXPECT_EQ(sound->call(0).stack[0], 0x3A9u);
            EXPECT_EQ(kind(effect->call(0)), 0x10u);
            EXPECT_EQ(effect->call(0).f14, 21.0f);
            EXPECT_EQ(get16(kProcess + 0xA6), 0u);
            EXPECT_EQ(get8(kProcess + 0xAC), c.state == 6 ? 0u : c.flags);
        }
    }
}

TEST_F(PursuerTest, DestroyedPlaysOnceAndEndsOnItsFifthFrame) {
    put8(kProcess + 0x90, 7);
    offset->returns(kStruck);
    for (int i = 0; i < 4; i++) EXPECT_EQ(frame(), 1u);
    EXPECT_EQ(sound->count(), 1u);
    EXPECT_EQ(sound->call(0).stack[0], 0x116u);
    EXPECT_EQ(kind(effect->call(0)), 0x12u);
    EXPECT_EQ(offset->count(), 0u);  // no hits while destroyed
    put32(kSlot0 + 0x04, 0);
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(state(), 0u);
    EXPECT_EQ(get8(kObject1 + 0x22), 0u);
    EXPECT_EQ(registered->count(), 1u);
    EXPECT_EQ(get32(kSlot0 + 0x04), 0u);  // the display step did not run
}

TEST_F(PursuerTest, HurtWobblesFor19FramesThenIdles) {
    put8(kProcess + 0x90, 10);
    put16(kProcess + 0xA2, 0x100);
    put16(kProcess + 0xA4, 0x10);
    frame();
    // p = 0x1C7: w = 3 sin(0xE3); rotation y of object 1 = 0x100 + 100 sin(2p).
    const float w = 3.0f * static_cast<float>(std::sin(0xE3 * (2.0 * M_PI / 8192.0)));
    EXPECT_EQ(getf(kSlot1 + 0x08), 20.0f + w);
    EXPECT_EQ(getf(kSlot0 + 0x08), 20.0f + w);
    const float s2 = static_cast<float>(std::sin(((2 * 0x1C7) & 0x1FFF) * (2.0 * M_PI / 8192.0)));
    EXPECT_EQ(get16(kSlot1 + 0x12), static_cast<uint32_t>(static_cast<int32_t>(256.0f + 100.0f * s2)));
    EXPECT_EQ(get16(kSlot0 + 0x12), static_cast<uint32_t>(static_cast<int32_t>(256.0f + 200.0f * s2)));
    const float s4 = static_cast<float>(std::sin(((4 * 0x1C7) & 0x1FFF) * (2.0 * M_PI / 8192.0)));
    EXPECT_EQ(get16(kSlot0 + 0x10), static_cast<uint32_t>(static_cast<int32_t>(200.0f * s4)) & 0x1FFF);
    // The pulse does not run while hurt.
    EXPECT_EQ(get8(kSlot1 + 0x4C), 0u);
    for (int i = 0; i < 17; i++) frame();
    EXPECT_EQ(state(), 10u);
    frame();
    EXPECT_EQ(state(), 2u);
    EXPECT_EQ(get16(kProcess + 0xA6), 5u);  // random 4, then the pulse of the idle frame
    EXPECT_EQ(random->call(0).a[0], 163u);
}

TEST_F(PursuerTest, ColourPulseAndDisplay) {
    put16(kProcess + 0xA6, 0x1000 / 120 + 1);  // 120 p past a half turn: sine just below 0
    put16(kProcess + 0xA2, 0x345);
    put16(kProcess + 0xA4, 0x12);
    frame();
    const float s = static_cast<float>(std::sin(((120 * 35) & 0x1FFF) * (2.0 * M_PI / 8192.0)));
    EXPECT_EQ(get8(kSlot1 + 0x4C), static_cast<uint8_t>(static_cast<int32_t>(16.0f * s + 48.0f)));
    EXPECT_EQ(get8(kSlot1 + 0x4D), static_cast<uint8_t>(static_cast<int32_t>(32.0f * s + 96.0f)));
    EXPECT_EQ(get8(kSlot1 + 0x4E), static_cast<uint8_t>(static_cast<int32_t>(63.0f * s + 192.0f)));
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(get8(kSlot1 + 0x48 + i), static_cast<uint8_t>(static_cast<int32_t>(63.0f * s + 192.0f)));
    }
    EXPECT_EQ(get8(kSlot0 + 0x4C), 0u);
    EXPECT_EQ(get16(kProcess + 0xA6), 36u);
    for (uint32_t slot : {kSlot0, kSlot1}) {
        EXPECT_EQ(getf(slot + 0x04), 10.0f);
        EXPECT_EQ(getf(slot + 0x0C), 30.0f);
        EXPECT_EQ(get16(slot + 0x10), 0u);
        EXPECT_EQ(get16(slot + 0x12), 0x345u);
        EXPECT_EQ(get16(slot + 0x14), 0x12u);
    }
}

}  // namespace
