// The field lifts: set-up, the rest states' choice of a ride or an empty
// return, the ride's speed profile and the rider's turn, arrival, hold and
// the empty returns of both kinds.
#include <gtest/gtest.h>

#include "object_kit_fixture.h"

namespace {

using game::bits_f32;
using game::f32_bits;

class LiftsTest : public object_kit_test::ObjectKitTest {
protected:
    static constexpr uint32_t kObjects = 0x80605000, kObject0 = 0x80605100, kObject1 = 0x80605200;
    static constexpr uint32_t kSlot0 = 0x80605300, kSlot1 = 0x80605400, kLive = 0x80605500;
    static constexpr uint32_t kHeld = 0x80605600, kHeldObject = 0x80605700, kHeldSlot = 0x80605800;
    static constexpr uint32_t kRecord = 0x80606000, kHeader = 0x80606100, kEntries = 0x80606200;
    static constexpr uint32_t kBits = 0x3;  // the lift's bits in game_state +0x28
    static constexpr uint16_t kP = 100;     // speed parameter: max 5.0, step 0.1, min brake 1.0

    void SetUp() override {
        ObjectKitTest::SetUp();
        put32(kObjects, kObject0);
        put32(kObjects + 4, kObject1);
        put32(kObject0 + 0x30, kSlot0);
        put32(kObject1 + 0x30, kSlot1);
        put32(gs(0xDC), kLive);
        // Lower stop 1.0 (y 5 tenths), upper stop 20.5; bits 3, half width 2 (W 10.0),
        // heading offset 1; look: table 300, entry 4, companion, sound type 1.
        spawn(5, 20, kP, (kBits << 28) | (2u << 16) | 1u, (300u << 20) | (4u << 16) | (1u << 8) | 1u);
        go = &fake(sym::process_goto);
        sound = &fake(sym::sound_play);
        rumble = &fake(sym::rumble_timed);
    }

    void spawn(int16_t y, int16_t upper, uint16_t p, uint32_t shape, uint32_t look) {
        put16(kSpawn + 8, static_cast<uint16_t>(y));
        put32(kSpawn + 0x10, (static_cast<uint32_t>(static_cast<uint16_t>(upper)) << 16) | p);
        put32(kSpawn + 0x14, shape);
        put32(kSpawn + 0x18, look);
    }
    float lower() const { return static_cast<float>(static_cast<double>(static_cast<float>(5)) / 10.0 + 0.5); }
    void run_state(uint32_t state) {
        args({kProcess, kObjects});
        run_at(state);
    }
    uint32_t went() const { return go->count() == 0 ? 0 : go->call(go->count() - 1).a[1]; }
    // process_step_toward_point answering `result`, recording the target and speed.
    testkit::Fake& stepper(uint32_t result) { return fake(sym::process_move_toward_point).returns(result); }

    testkit::Fake* go = nullptr;
    testkit::Fake* sound = nullptr;
    testkit::Fake* rumble = nullptr;
};

TEST_F(LiftsTest, SetUpWaitsForThePlayerThenBuildsPlatformCollisionAndCompanion) {
    auto& create = fake(sym::object_create);
    fake(sym::process_list_objects);
    auto& placing = fake(sym::object_place_from_spawn_record);
    auto& entry = fake(sym::object_set_model_entry);
    auto& priority = fake(sym::object_set_priority);
    fake(sym::func_8000C3B0_CFB0).returns(0x80707000);
    auto& pointer = fake(sym::resource_pointer).returns(0x80708000);
    put32(gs(0xE0), 0);
    run_state(sym::field::field_lift_start);
    EXPECT_EQ(create.count(), 0u);
    EXPECT_EQ(go->count(), 0u);

    put32(gs(0xE0), kPlayerObject);
    constexpr uint16_t kKindId = 9;
    put16(kProcess + 0x36, kKindId);
    put32(sym::model_table + 4 * (kKindId - 1), kRecord);
    put32(kRecord, kHeader);
    put32(kRecord + 4, kEntries);
    put16(kHeader, 0x0456);
    put32(kEntries + 4 * 5, 0x00000880);  // entry E + 1
    put_bytes(gs(0xF32), {1, 2, 3, 4});
    fake(sym::object_create).does([this](uint8_t*, MipsContext* ctx) {
        // The companion's descriptor is a copy with its own priority word.
        const uint32_t d = static_cast<uint32_t>(ctx->r5);
        if (d != sym::spawn_slot_object_descriptor) {
            EXPECT_EQ(get32(d + 4), 0x80000000u | 0x400u);  // a priority word
            EXPECT_EQ(get32(d), get32(sym::spawn_slot_object_descriptor));
        }
    });
    put32(sym::spawn_slot_object_descriptor, 0x12345678);
    place(kPlayerModel, 0, 11.0f, 0);  // above the middle (10) -> starts at the top
    run_state(sym::field::field_lift_start);

    EXPECT_EQ(get32(kProcess + 0x2C) & 0xC20u, 0xC20u);
    EXPECT_EQ(static_cast<int16_t>(get16(kProcess + 0x90)), 10);  // trunc(|trunc(9.75)| + 1.0)
    EXPECT_EQ(getf(kSlot0 + 8), 20.5f);
    EXPECT_EQ(getf(kSlot1 + 8), 20.5f);
    EXPECT_EQ(pointer.call().a[0], 0x0456u);
    EXPECT_EQ(pointer.call().a[1], 0x880u);
    EXPECT_EQ(get32(kProcess + 0x74), 0x80708000u);
    EXPECT_EQ(priority.call().a[0], kObject0);
    EXPECT_EQ(priority.call().a[1], 0x80000C00u);
    EXPECT_EQ(get32(kSlot0 + 0x24), 19u);
    EXPECT_EQ(get32(kSlot0 + 0x30), 0x80707000u);
    EXPECT_EQ(get32(kSlot0 + 0x4C), 0x01020304u);
    EXPECT_EQ(get32(kSlot1 + 0x30), 0xC017B608u);
    EXPECT_EQ(get32(kSlot1 + 0x24) & 0x100u, 0x100u);
    EXPECT_EQ(get32(kSlot1 + 0x48), 0xFFFFFF40u);
    ASSERT_EQ(placing.count(), 2u);
    EXPECT_EQ(placing.call(1).a[1], 1u);
    ASSERT_EQ(entry.count(), 2u);
    EXPECT_EQ(entry.call(0).a[2], 300u);
    EXPECT_EQ(entry.call(0).a[3], 4u);
    EXPECT_EQ(entry.call(1).a[1], 1u);
    EXPECT_EQ(entry.call(1).a[3], 6u);
    EXPECT_EQ(went(), sym::field::field_lift_rest);
    EXPECT_EQ(getf(kProcess + 0xA0), 0.0f);

    // Player below the middle: the two-way lift starts at the bottom; the drop
    // lift always at the top and never with a companion.
    place(kPlayerModel, 0, 10.0f, 0);
    run_state(sym::field::field_lift_start);
    EXPECT_EQ(getf(kSlot0 + 8), 1.0f);
    putf(kSlot1 + 8, -1.0f);
    const size_t places = placing.count();
    run_state(sym::field::field_drop_lift_start);
    EXPECT_EQ(getf(kSlot0 + 8), 20.5f);
    EXPECT_EQ(getf(kSlot1 + 8), -1.0f);
    EXPECT_EQ(placing.count(), places + 1);
    EXPECT_EQ(went(), sym::field::field_drop_lift_rest);
}

TEST_F(LiftsTest, TwoWayRestStartsARideOrAnEmptyReturn) {
    struct Case {
        float y, player;
        bool contact;
        uint32_t sound_type, state, sound;
    };
    const uint32_t kNone = 0;
    const Case cases[] = {
        {1.0f, 0.0f, true, 1, sym::field::field_lift_ride_up, 376},
        {1.0f, 0.0f, true, 2, sym::field::field_lift_ride_up, 375},
        {1.0f, 0.0f, true, 0, sym::field::field_lift_ride_up, 506},
        {1.0f, 0.0f, false, 1, kNone, 0},
        {1.0f, 15.0f, false, 1, sym::field::field_lift_return_up, 0},
        {20.5f, 15.0f, true, 1, sym::field::field_lift_ride_down, 375},
        {20.5f, 15.0f, true, 2, sym::field::field_lift_ride_down, 376},
        {20.5f, 15.0f, true, 3, sym::field::field_lift_ride_down, 506},
        {20.5f, 15.0f, false, 1, kNone, 0},
        {20.5f, 0.0f, true, 1, sym::field::field_lift_return_down, 0},
        {10.0f, 0.0f, true, 1, kNone, 0},  // between the stops
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << " " << c.player << " " << c.contact << " " << c.sound_type);
        go = &fake(sym::process_goto);
        sound = &fake(sym::sound_play);
        rumble = &fake(sym::rumble_timed);
        spawn(5, 20, kP, (kBits << 28) | (2u << 16), (300u << 20) | c.sound_type);
        put16(kProcess + 0x90, 10);
        putf(kSlot0 + 8, c.y);
        place(kPlayerModel, 0, c.player, 0);
        put32(gs(0x24), c.contact ? kProcess : 0);
        put8(gs(0x28), 0xFF);
        run_state(sym::field::field_lift_rest);
        EXPECT_EQ(get8(gs(0x28)), 0xFCu);
        EXPECT_EQ(went(), c.state);
        EXPECT_EQ(sound->count(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound->call().a[0], c.sound);
            ASSERT_EQ(rumble->count(), 1u);
            EXPECT_EQ(rumble->call().a[1], 7u);
            EXPECT_EQ(rumble->call().a[2], 6u);
        }
    }
}

// The lower stop y / 10.0 + 0.5 is compared in f64 with the platform's f32
// height: a stop that f32 cannot hold exactly never matches, so such a lift
// never leaves its lower stop.
TEST_F(LiftsTest, InexactLowerStopNeverMatchesInTheRestStates) {
    struct Case {
        int16_t tenths;
        bool matches;
    };
    const Case cases[] = {{5, true}, {10, true}, {-15, true}, {3, false}, {12, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tenths);
        const float stop = static_cast<float>(static_cast<double>(static_cast<float>(c.tenths)) / 10.0 + 0.5);
        go = &fake(sym::process_goto);
        spawn(c.tenths, 20, kP, kBits << 28, 300u << 20);
        put16(kProcess + 0x90, 10);
        putf(kSlot0 + 8, stop);
        place(kPlayerModel, 0, -5.0f, 0);
        put32(gs(0x24), kProcess);
        run_state(sym::field::field_lift_rest);
        EXPECT_EQ(went(), c.matches ? sym::field::field_lift_ride_up : 0u);
        go = &fake(sym::process_goto);
        run_state(sym::field::field_drop_lift_rest);
        EXPECT_EQ(went(), c.matches ? sym::field::field_drop_lift_return_up : 0u);
    }
}

TEST_F(LiftsTest, RideSpeedProfileAcceleratesCruisesAndBrakes) {
    // P 100: maximum 5.0, steps of 0.1, braking down to 1.0. Riding up from 1.0 to 20.5.
    struct Case {
        float y, v, b;
        float v_after, b_after;
    };
    const auto f = [](double d) { return static_cast<float>(d); };
    const Case cases[] = {
        {1.0f, 0.0f, 0.0f, f(0.0 + 0.1), 0.0f},               // accelerating
        {5.0f, 5.0f, 0.0f, 5.0f, f(4.0 - 5.0)},               // reaches the maximum: B = travelled - 5
        {1.5f, 4.95f, 0.0f, f(4.95f + 0.1), 0.0f},            // still below the maximum
        {12.0f, 5.0f, 7.0f, 5.0f, 7.0f},                      // B below the remaining 8.5: cruise
        {15.0f, 5.0f, 7.0f, f(5.0 - 0.1), 7.0f},              // B above the remaining 5.5: brake
        {19.0f, 1.05f, 7.0f, f(1.05f - 0.1), 7.0f},           // last braking step
        {19.5f, f(1.05f - 0.1), 7.0f, f(1.05f - 0.1), 7.0f},  // at most 1.0: no more braking
        {3.0f, 5.0f, f(2.0 - 5.0), 5.0f, f(2.0 - 5.0)},       // negative B: cruise to the end
    };
    auto& step = stepper(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        putf(kSlot0 + 8, c.y);
        putf(kProcess + 0xA0, c.v);
        putf(kProcess + 0xA4, c.b);
        run_state(sym::field::field_lift_ride_up);
        EXPECT_EQ(getf(kProcess + 0xA0), c.v_after);
        EXPECT_EQ(getf(kProcess + 0xA4), c.b_after);
        EXPECT_EQ(bits_f32(step.call(step.count() - 1).stack.at(0)), c.v_after);
        EXPECT_EQ(bits_f32(step.call(step.count() - 1).a[2]), 20.5f);
    }
    EXPECT_EQ(go->count(), 0u);
}

TEST_F(LiftsTest, RideCarriesTheRiderAndArrivesAtTheStop) {
    putf(kSlot0 + 4, 3.0f);
    putf(kSlot0 + 0xC, -4.0f);
    putf(kSlot0 + 8, 10.0f);
    putf(kProcess + 0xA0, 0.5f);
    putf(kProcess + 0xA4, 0.0f);
    auto& step = stepper(1);
    run_state(sym::field::field_lift_ride_down);
    const float v = static_cast<float>(0.5 + 0.1);
    EXPECT_EQ(bits_f32(step.call().a[1]), 3.0f);
    EXPECT_EQ(bits_f32(step.call().a[2]), lower());
    EXPECT_EQ(bits_f32(step.call().a[3]), -4.0f);
    EXPECT_EQ(getf(kPlayerModel + 8), static_cast<float>(static_cast<double>(10.0f - v) + 1.0));
    EXPECT_EQ(getf(kSlot1 + 8), 10.0f);  // companion follows
    EXPECT_EQ(go->count(), 0u);

    stepper(0);
    run_state(sym::field::field_lift_ride_down);
    EXPECT_EQ(getf(kSlot0 + 8), lower());
    EXPECT_EQ(getf(kPlayerModel + 8), lower() + 1.0f);
    EXPECT_EQ(went(), sym::field::field_lift_arrive);

    stepper(0);
    run_state(sym::field::field_drop_lift_ride_down);
    EXPECT_EQ(went(), sym::field::field_drop_lift_arrive);
    stepper(0);
    run_state(sym::field::field_lift_ride_up);
    EXPECT_EQ(getf(kSlot0 + 8), 20.5f);
    EXPECT_EQ(getf(kPlayerModel + 8), 21.5f);
}

TEST_F(LiftsTest, RiderTurnsTowardTheLiftHeading) {
    // Heading offset 1: H = platform yaw - 256.
    struct Case {
        uint16_t platform_yaw, player_yaw, yaw_after;
        uint8_t turning;
    };
    const Case cases[] = {
        {0x0500, 0x0400, 0x0400, 0},  // aligned
        {0x0500, 0x03D1, 0x0400, 0},  // within 0x30: snapped
        {0x0500, 0x03D0, 0x0410, 1},  // 0x30 away: a full step
        {0x0000, 0x1F20, 0xFF00, 0},  // snapped to H without masking
        {0x0500, 0x0300, 0x0340, 1},  // turns up
        {0x0500, 0x0500, 0x04C0, 1},  // turns down
        {0x0140, 0x1FF0, 0x0030, 1},  // up across zero, masked
        {0x00C0, 0x0010, 0x1FD0, 1},  // down across zero, masked
        {0x1100, 0x0000, 0x1FC0, 1},  // half a turn away counts as negative
    };
    stepper(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player_yaw);
        put16(kSlot0 + 0x12, c.platform_yaw);
        put16(kPlayerModel + 0x12, c.player_yaw);
        put8(sym::field::field_lift_turning, 0xAA);
        putf(kSlot0 + 8, 5.0f);
        run_state(sym::field::field_lift_ride_up);
        EXPECT_EQ(get16(kPlayerModel + 0x12), c.yaw_after);
        EXPECT_EQ(get8(sym::field::field_lift_turning), c.turning);
    }
}

TEST_F(LiftsTest, HoldKeepsTheLiftWhileThePlayerIsOnThePlatform) {
    putf(kSlot0 + 4, 100.0f);
    putf(kSlot0 + 0xC, 50.0f);
    struct Case {
        float x, z;
        bool inside;
    };
    const Case cases[] = {{100.0f, 50.0f, true}, {109.9f, 40.1f, true},  {110.0f, 50.0f, false},
                          {90.0f, 50.0f, false}, {100.0f, 60.0f, false}, {100.0f, 40.0f, false}};
    for (uint32_t state : {sym::field::field_lift_hold, sym::field::field_drop_lift_hold}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.x);
            go = &fake(sym::process_goto);
            place(kPlayerModel, c.x, 0, c.z);
            put32(gs(0x24), kProcess);
            put8(gs(0x28), 0x10);
            putf(kProcess + 0xA0, 2.0f);
            putf(kProcess + 0xA4, 3.0f);
            run_state(state);
            EXPECT_EQ(get32(gs(0x24)), 0u);
            EXPECT_EQ(get8(gs(0x28)), c.inside ? 0x13u : 0x10u);
            EXPECT_EQ(getf(kProcess + 0xA0), c.inside ? 2.0f : 0.0f);
            EXPECT_EQ(getf(kProcess + 0xA4), c.inside ? 3.0f : 0.0f);
            const uint32_t rest =
                state == sym::field::field_lift_hold ? sym::field::field_lift_rest : sym::field::field_drop_lift_rest;
            EXPECT_EQ(went(), c.inside ? 0u : rest);
        }
    }
}

TEST_F(LiftsTest, ArrivalSoundsExceptTheDropLiftAtTheTopDuringProgress13) {
    struct Case {
        uint32_t state;
        uint16_t progress;
        float y;
        bool sounds;
        uint32_t next;
    };
    const Case cases[] = {
        {sym::field::field_lift_arrive, 13, 20.5f, true, sym::field::field_lift_hold},
        {sym::field::field_drop_lift_arrive, 12, 20.5f, true, sym::field::field_drop_lift_hold},
        {sym::field::field_drop_lift_arrive, 13, 20.5f, false, sym::field::field_drop_lift_hold},
        {sym::field::field_drop_lift_arrive, 13, 1.0f, true, sym::field::field_drop_lift_hold},
    };
    for (const Case& c : cases) {
        sound = &fake(sym::sound_play);
        rumble = &fake(sym::rumble_timed);
        put16(gs(0x04), c.progress);
        putf(kSlot0 + 8, c.y);
        run_state(c.state);
        EXPECT_EQ(sound->count(), c.sounds ? 1u : 0u);
        EXPECT_EQ(rumble->count(), c.sounds ? 1u : 0u);
        if (c.sounds) {
            EXPECT_EQ(sound->call().a[0], 508u);
        }
        EXPECT_EQ(went(), c.next);
    }
}

TEST_F(LiftsTest, TwoWayReturnsEmptyAtSpeedP) {
    putf(kSlot0 + 8, 7.0f);
    auto& step = stepper(1);
    run_state(sym::field::field_lift_return_up);
    EXPECT_EQ(bits_f32(step.call().stack.at(0)), 100.0f);
    EXPECT_EQ(bits_f32(step.call().a[2]), 20.5f);
    EXPECT_EQ(go->count(), 0u);
    putf(kSlot0 + 8, 8.0f);
    stepper(0);
    run_state(sym::field::field_lift_return_down);
    EXPECT_EQ(getf(kSlot0 + 8), lower());
    EXPECT_EQ(getf(kSlot1 + 8), lower());
    EXPECT_EQ(get16(kPlayerModel + 0x12), 0u);
    EXPECT_EQ(went(), sym::field::field_lift_rest);
}

TEST_F(LiftsTest, DropLiftRestsRidesDownAndReturnsUpWithTheProfile) {
    // At the bottom: the return starts at once (silent during progress 13).
    for (uint16_t progress : {12, 13}) {
        sound = &fake(sym::sound_play);
        go = &fake(sym::process_goto);
        put16(gs(0x04), progress);
        putf(kSlot0 + 8, 1.0f);
        put8(gs(0x28), 0xFF);
        run_state(sym::field::field_drop_lift_rest);
        EXPECT_EQ(get8(gs(0x28)), 0xFCu);
        EXPECT_EQ(sound->count(), progress == 13 ? 0u : 1u);
        EXPECT_EQ(went(), sym::field::field_drop_lift_return_up);
    }
    // At the top: a ride down only on contact.
    go = &fake(sym::process_goto);
    putf(kSlot0 + 8, 20.5f);
    put32(gs(0x24), 0);
    run_state(sym::field::field_drop_lift_rest);
    EXPECT_EQ(go->count(), 0u);
    put32(gs(0x24), kProcess);
    sound = &fake(sym::sound_play);
    run_state(sym::field::field_drop_lift_rest);
    EXPECT_EQ(sound->call().a[0], 506u);
    EXPECT_EQ(rumble->count(), 1u);
    EXPECT_EQ(went(), sym::field::field_drop_lift_ride_down);

    // The return accelerates like a ride and leaves the player alone.
    putf(kSlot0 + 8, 1.0f);
    putf(kProcess + 0xA0, 0.0f);
    putf(kProcess + 0xA4, 0.0f);
    place(kPlayerModel, 0, 3.0f, 0, 0x0123);
    auto& step = stepper(1);
    run_state(sym::field::field_drop_lift_return_up);
    EXPECT_EQ(getf(kProcess + 0xA0), static_cast<float>(0.1));
    EXPECT_EQ(bits_f32(step.call().stack.at(0)), static_cast<float>(0.1));
    EXPECT_EQ(getf(kPlayerModel + 8), 3.0f);
    EXPECT_EQ(get16(kPlayerModel + 0x12), 0x0123u);
    stepper(0);
    run_state(sym::field::field_drop_lift_return_up);
    EXPECT_EQ(getf(kSlot0 + 8), 20.5f);
    EXPECT_EQ(went(), sym::field::field_drop_lift_arrive);
}

TEST_F(LiftsTest, CompanionFollowSetsTheHeldProcessToThePlayerHeight) {
    place(kPlayerModel, 0, 6.25f, 0);
    put32(kLive + 0x64, 0);
    call(sym::field::field_player_companion_follow);
    put32(kLive + 0x64, kHeld);
    put32(kHeld + 0x24, kHeldObject);
    put32(kHeldObject + 0x30, kHeldSlot);
    call(sym::field::field_player_companion_follow);
    EXPECT_EQ(getf(kHeldSlot + 8), 6.25f);
}

}  // namespace
