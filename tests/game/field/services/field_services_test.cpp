// The field services: angle steps the shorter way round, the bounding box,
// the persistent actor of a placed object, the object spawn and attach, the
// contact damage, the values by difficulty and the shots in flight.
#include <gtest/gtest.h>

#include <cmath>

#include "game/kit.h"
#include "math_fakes.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using game::bits_f32;
using game::f32_bits;

constexpr uint32_t kDifficulty = sym::game_state + 0x1D;
constexpr uint32_t kShotList = sym::game_state + 0x20C;
constexpr uint32_t kObject = 0x80600000, kRecord = 0x80601000, kShot = 0x80602000, kParams = 0x80603000;
constexpr uint32_t kNewProcess = 0x80604000, kDescriptorWords = 0x80605000;

class FieldServicesTest : public field_test::MathFakedTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        fake_angle_math();
        destroy_ = &fake(sym::process_destroy);
    }
    uint32_t angle_call(uint32_t routine, uint32_t a, uint32_t b, uint32_t third) {
        return call(routine, {a, b, third});
    }
    // A shot at (x, y, z) flying along (vx, vz) whose tail point is 3.0 behind (tx, tz).
    void put_shot(uint32_t shot, float x, float y, float z, float vx, float vz, float tx, float tz) {
        putf(shot + 0x90, x);
        putf(shot + 0x94, y);
        putf(shot + 0x98, z);
        putf(shot + 0x40, vx);
        putf(shot + 0x48, vz);
        putf(shot + 0xA4, tx);
        putf(shot + 0xAC, tz);
    }
    uint32_t find_hit(float x, float y, float z, float r) {
        game::GuestCall c(rdram(), ctx());
        return c.f12(x).f14(y).a(2, f32_bits(z)).a(3, f32_bits(r)).call(sym::field::field_shot_find_hit).v0();
    }
    testkit::Fake* destroy_;
};

TEST_F(FieldServicesTest, AnglesMoveTheShorterWayRound) {
    struct Case {
        uint32_t routine, a, b, third, expect;
    };
    const uint32_t lerp = sym::field::angle_lerp_shortest, step = sym::field::angle_step_toward;
    const uint32_t within = sym::field::angle_within;
    const Case cases[] = {
        {lerp, 0x1F00, 0x0100, f32_bits(0.5f), 0x0000},  // upward through 0
        {lerp, 0x0100, 0x1F00, f32_bits(0.5f), 0x0000},  // downward through 0
        {lerp, 0x0100, 0x0300, f32_bits(0.25f), 0x0180},
        {lerp, 0x1234, 0x0567, f32_bits(1.0f), 0x0567},
        {lerp, 0xFFFF3234, 0x0567, f32_bits(0.0f), 0x1234},  // only the low 13 bits count
        {lerp, 0x1000, 0x0000, f32_bits(0.5f), 0x1800},      // half a turn: upward when a >= b
        {lerp, 0x0000, 0x1000, f32_bits(0.5f), 0x1800},      // and downward when a < b
        {step, 0x1FF0, 0x0010, 0x40, 0x0030},                // past the target the other way round
        {step, 0x0030, 0x0010, 0x40, 0x0010},
        {step, 0x0100, 0x0120, 0x40, 0x0120},
        {step, 0x0100, 0x0140, 0x40, 0x0140},  // a difference equal to the step
        {step, 0x0300, 0x0100, 0x40, 0x02C0},
        {step, 0x0010, 0x1FF0, 0x40, 0x1FD0},
        {within, 0x1FF0, 0x0010, 0x20, 1},
        {within, 0x1FF0, 0x0010, 0x1F, 0},
        {within, 0x0010, 0x1FF0, 0x20, 1},
        {within, 0x0000, 0x1000, 0x1000, 1},
        {within, 0x0000, 0x1000, 0x0FFF, 0},
        {within, 0x0100, 0x0180, 0x80, 1},
        {within, 0x0100, 0x0181, 0x80, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.routine << " " << c.a << " " << c.b << " " << c.third);
        EXPECT_EQ(angle_call(c.routine, c.a, c.b, c.third), c.expect);
    }
}

TEST_F(FieldServicesTest, TheBoxIsClosed) {
    struct Case {
        float x, y, z;
        uint32_t outside;
    };
    const Case cases[] = {
        {1000.0f, 0.0f, -1000.0f, 0}, {1000.5f, 0.0f, 0.0f, 1},  {0.0f, -1000.5f, 0.0f, 1},
        {0.0f, 0.0f, 1000.5f, 1},     {-1000.5f, 0.0f, 0.0f, 1}, {0.0f, 1000.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        game::GuestCall call(rdram(), ctx());
        call.f12(c.x).f14(c.y).a(2, f32_bits(c.z)).call(sym::field::position_outside_bounds);
        EXPECT_EQ(call.v0(), c.outside) << c.x << " " << c.y << " " << c.z;
    }
}

TEST_F(FieldServicesTest, ActorRegisteredOncePerFlagAndByDifficulty) {
    struct Case {
        const char* what;
        uint16_t flag16;
        uint8_t options, level, actor, difficulty;
        uint32_t flag_set;  // the flag reported as set already, 0 = none
        bool spawned;
        uint32_t kind, flag_written;
    };
    const Case cases[] = {
        {"flag set, keep option", 0x123, 0x08, 0, 5, 0, 0x123, false, 0, 0x123},
        {"flag set, no keep option", 0x123, 0x00, 0, 5, 0, 0x123, true, 0, 0x123},
        {"level 2 at difficulty 2", 0x123, 0x00, 2, 5, 2, 0, false, 0, 0x123},
        {"level 0 means 3", 0x123, 0x00, 0, 5, 2, 0, true, 0, 0x123},
        {"no actor", 0x123, 0x00, 0, 0, 0, 0, false, 0, 0x123},
        {"short flag, level 3", 0, 0x08, 0x42, 7, 2, 0x42, false, 3, 0x42},
        {"short flag unset", 0, 0x08, 0x42, 7, 2, 0, true, 3, 0x42},
        {"no flag at all", 0, 0x08, 0, 7, 2, 0, true, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        auto& test = fake(sym::event_flag_test).does([&c](uint8_t*, MipsContext* x) {
            x->r2 = c.flag_set != 0 && static_cast<uint32_t>(x->r4) == c.flag_set ? 1 : 0;
        });
        auto& spawn = fake(sym::actor_spawn_linked).records_stack(3).returns(0x18077);
        auto& mark = fake(sym::actor_link_mark_release);
        auto& set = fake(sym::event_flag_set);
        put8(kDifficulty, c.difficulty);
        put32(kObject + 0x38, kRecord);
        putf(kObject + 0x94, 1.5f);
        putf(kObject + 0x98, -2.0f);
        putf(kObject + 0x9C, 3.25f);
        put16(kObject + 0xA2, 0xF000);
        put8(kRecord + 0x11, c.options);
        put8(kRecord + 0x12, c.level);
        put8(kRecord + 0x13, c.actor);
        put16(kRecord + 0x18, c.flag16);
        call(sym::field::field_actor_register, {kObject});
        ASSERT_EQ(spawn.count(), c.spawned ? 1u : 0u);
        if (c.spawned) {
            const auto& s = spawn.call();
            EXPECT_EQ(s.f12, 1.5f);
            EXPECT_EQ(s.f14, -2.0f);
            EXPECT_EQ(bits_f32(s.a[2]), 3.25f);
            EXPECT_EQ(s.a[3], 0xFFFFF000u);
            EXPECT_EQ(s.stack[0], c.flag16);
            EXPECT_EQ(s.stack[1], c.actor);
            EXPECT_EQ(s.stack[2], c.kind);
            ASSERT_EQ(mark.count(), c.flag16 == 0 ? 1u : 0u);
            if (c.flag16 == 0) EXPECT_EQ(mark.call().a[0], 0x8077u);
        }
        if (c.flag_written == 0) {
            EXPECT_EQ(set.count(), 0u);
            EXPECT_EQ(test.count(), 0u);
        } else {
            ASSERT_EQ(set.count(), 1u);
            EXPECT_EQ(set.call().a[0], c.flag_written);
        }
    }
}

TEST_F(FieldServicesTest, ObjectWithoutRecordRegistersNothing) {
    auto& set = fake(sym::event_flag_set);
    call(sym::field::field_actor_register, {kObject});
    EXPECT_EQ(set.count(), 0u);
}

TEST_F(FieldServicesTest, SpawnedObjectTakesItsArgumentsAndAttachesToItsOwner) {
    for (uint32_t i = 0; i < 5; i++) put32(sym::field::field_object_descriptor + 4 * i, kDescriptorWords + i);
    put32(sym::game_state + 0x3C, 0x80609000);
    auto& spawn = fake(sym::process_spawn).records_stack(3).returns(kNewProcess);
    put16(kNewProcess + 0x3C, 0xFFFF);
    put16(kNewProcess + 0x92, 0xFFFF);
    put16(kNewProcess + 0xA6, 0xFFFF);
    game::GuestCall c(rdram(), ctx());
    c.f12(1.0f).f14(2.0f).a(2, f32_bits(3.0f)).a(3, f32_bits(-1.0f)).stackf(4, -2.0f).stackf(5, -3.0f);
    c.stack(6, 0xAAAA1111).stack(7, 0xBBBB0222).stack(8, 0xCCCC3333).stack(9, 0x1207).stack(10, 0x3405);
    c.stack(11, 0xDEADBEEF).call(sym::field::field_spawn_object_at);
    ASSERT_EQ(c.v0(), kNewProcess);
    ASSERT_EQ(spawn.count(), 1u);
    const auto& s = spawn.call();
    EXPECT_EQ(s.a[0], 0x80609000u);
    EXPECT_EQ(s.a[1], kDescriptorWords);
    EXPECT_EQ(s.a[3], kDescriptorWords + 2);
    EXPECT_EQ(s.stack, (std::vector<uint32_t>{kDescriptorWords + 3, kDescriptorWords + 4, 1}));
    EXPECT_EQ(get8(kNewProcess + 0x90), 2);
    EXPECT_EQ(get8(kNewProcess + 0x91), 7);
    EXPECT_EQ(getf(kNewProcess + 0x94), 1.0f);
    EXPECT_EQ(getf(kNewProcess + 0x98), 2.0f);
    EXPECT_EQ(getf(kNewProcess + 0x9C), 3.0f);
    EXPECT_EQ(getf(kNewProcess + 0x40), -1.0f);
    EXPECT_EQ(getf(kNewProcess + 0x44), -2.0f);
    EXPECT_EQ(getf(kNewProcess + 0x48), -3.0f);
    EXPECT_EQ(get16(kNewProcess + 0xA0), 0x1111);
    EXPECT_EQ(get16(kNewProcess + 0xA2), 0x0222);
    EXPECT_EQ(get16(kNewProcess + 0xA4), 0x3333);
    EXPECT_EQ(get16(kNewProcess + 0x3C), 0);
    EXPECT_EQ(get16(kNewProcess + 0x92), 0);
    EXPECT_EQ(get16(kNewProcess + 0xA6), 0);
    EXPECT_EQ(get8(kNewProcess + 0xAC), 5);
    EXPECT_EQ(get32(kNewProcess + 0xA8), 0xDEADBEEFu);

    put16(kObject + 0x72, 0x0456);
    put32(kNewProcess + 0x2C, 0x11);
    call(sym::field::field_attach_object, {kNewProcess, kObject});
    EXPECT_EQ(get32(kNewProcess + 0x2C), 0x8011u);
    EXPECT_EQ(get32(kNewProcess + 0x8C), sym::field::func_801FD0F0_10C71B0);
    EXPECT_EQ(get16(kNewProcess + 0x72), 0x0456);
}

TEST_F(FieldServicesTest, FailedSpawnWritesNothing) {
    fake(sym::process_spawn).returns(0);
    const auto before = snapshot();
    game::GuestCall c(rdram(), ctx());
    c.f12(1.0f).f14(2.0f).a(2, 0).a(3, 0).stack(11, 0).call(sym::field::field_spawn_object_at);
    EXPECT_EQ(c.v0(), 0u);
    expect_only_changed(before, {});
}

TEST_F(FieldServicesTest, ContactHurtsThePlayerAndCountsEvenWhenRefused) {
    for (uint32_t touching : {0u, 1u}) {
        SetUp();
        auto& touch = fake(sym::common::player_body_touch_bits).returns(touching);
        auto& damage = fake(sym::companion::field_damage_request).returns(0);
        game::GuestCall c(rdram(), ctx());
        c.f12(1.0f).f14(2.0f).a(2, f32_bits(3.0f)).a(3, f32_bits(4.0f));
        c.stack(4, 0x0001F800).stackf(5, 6.0f).stackf(6, 7.0f).stack(7, 0x0000FFFB);
        c.call(sym::field::field_damage_on_contact);
        EXPECT_EQ(c.v0(), touching);
        ASSERT_EQ(touch.count(), 1u);
        EXPECT_EQ(touch.call().f14, 2.0f);
        EXPECT_EQ(bits_f32(touch.call().a[3]), 4.0f);
        ASSERT_EQ(damage.count(), touching);
        if (touching) {
            const auto& d = damage.call();
            EXPECT_EQ(d.a[0], 0xFFFFF800u);
            EXPECT_EQ(bits_f32(d.a[1]), 6.0f);
            EXPECT_EQ(bits_f32(d.a[2]), 7.0f);
            EXPECT_EQ(d.a[3], 0xFFFFFFFBu);
        }
    }
}

TEST_F(FieldServicesTest, ValueByDifficulty) {
    for (uint32_t i = 0; i < 9; i++) putf(sym::field::field_difficulty_values + 4 * i, 10.0f + static_cast<float>(i));
    for (uint8_t d : {0, 1, 2}) {
        put8(kDifficulty, d);
        game::GuestCall c(rdram(), ctx());
        EXPECT_EQ(c.a(0, 0xFFFF0002).call(sym::field::field_value_for_difficulty).f0(), 16.0f + d);
    }
}

TEST_F(FieldServicesTest, ShotsAreFoundCloseAndFlyingTowardThePoint) {
    // Nothing in flight: no call at all.
    EXPECT_EQ(find_hit(0.0f, 0.0f, 0.0f, 5.0f), 0u);
    EXPECT_TRUE(call_log().empty());

    // A shot 17.0 short of the point along +z, flying toward it: exactly at
    // radius + 12 it passes; further away or flying off it does not.
    put_shot(kShot, 0.0f, 0.0f, -17.0f, 0.0f, 15.0f, 0.0f, -20.0f);
    put32(kShotList + 8, kShot);
    EXPECT_EQ(find_hit(0.0f, 0.0f, 0.0f, 5.0f), kShot);
    EXPECT_EQ(find_hit(0.0f, 0.0f, 0.0f, 4.9f), 0u);
    put_shot(kShot, 0.0f, 0.0f, -17.0f, 15.0f, 0.0f, -3.0f, -17.0f);  // across the line to the point
    EXPECT_EQ(find_hit(0.0f, 0.0f, 0.0f, 5.0f), 0u);

    // The object's hit point: the offset turned by its angle a quarter turn.
    put_shot(kShot, 10.0f, 1.0f, 0.0f, 15.0f, 0.0f, 7.0f, 0.0f);
    put8(kObject + 0x91, 3);
    put32(sym::field::field_variant_params + 12, kParams);
    putf(kParams + 0x04, 0.0f);
    putf(kParams + 0x08, 1.0f);
    putf(kParams + 0x0C, 20.0f);  // 20 ahead in its own frame
    putf(kParams + 0x10, 1.0f);
    putf(kObject + 0x94, 0.0f);
    putf(kObject + 0x98, 0.0f);
    putf(kObject + 0x9C, 0.0f);
    put16(kObject + 0xA2, 0x0800);  // facing +x: the hit point is (20, 1, 0)
    EXPECT_EQ(call(sym::field::field_object_offset_point, {kObject}), kShot);
    put16(kObject + 0xA2, 0x1800);  // facing -x: (-20, 1, 0), behind the shot
    EXPECT_EQ(call(sym::field::field_object_offset_point, {kObject}), 0u);
}

TEST_F(FieldServicesTest, ReleaseClearsTheShotsEntryAndDestroysIt) {
    put32(kShotList + 4, kShot);
    put32(kShotList + 12, kShot + 0x200);
    EXPECT_EQ(call(sym::field::field_release_listed_object, {kShot + 0x200}), 1u);
    EXPECT_EQ(get32(kShotList + 12), 0u);
    EXPECT_EQ(get32(kShotList + 4), kShot);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kShot + 0x200);
    EXPECT_EQ(call(sym::field::field_release_listed_object, {kShot + 0x400}), 0u);
    EXPECT_EQ(destroy_->count(), 1u);
}

}  // namespace
