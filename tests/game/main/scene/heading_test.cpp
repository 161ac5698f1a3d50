// Distance and heading questions, and the bounded turns, on a process's
// placement record and the player's model record.
#include <gtest/gtest.h>

#include "motion_fixture.h"

namespace {

using motion_test::MotionTest;

class HeadingTest : public MotionTest {};

TEST_F(HeadingTest, NearAndFarUseStrictComparisonsOnTheRightRecord) {
    put32(kObject + 0x2C, 0);  // no model record: the slot record places the process
    place(kSlot, 10.0f, 0.0f, 20.0f);
    place(kPlayer, 13.0f, 100.0f, 24.0f);  // 5 away on the ground, far above
    struct Case {
        uint32_t fn;
        float radius;
        uint32_t want;
    };
    for (const Case& c : {Case{sym::process_near_player, 5.0f, 0}, Case{sym::process_near_player, 5.01f, 1},
                          Case{sym::process_near_player, 0.0f, 0}, Case{sym::process_near_player_3d, 6.0f, 0},
                          Case{sym::process_near_player_3d, 101.0f, 1}}) {
        EXPECT_EQ(call(c.fn, {kProcess, fb(c.radius)}), c.want) << c.radius;
    }
    EXPECT_EQ(call(sym::process_far_from_point, {kProcess, fb(13.0f), fb(24.0f), fb(5.0f)}), 0u);
    EXPECT_EQ(call(sym::process_far_from_point, {kProcess, fb(13.0f), fb(24.0f), fb(4.99f)}), 1u);
}

TEST_F(HeadingTest, AngleToPlayerIsThirteenBitWithXFirst) {
    place(kModel, 0.0f, 0.0f, 0.0f);
    struct Case {
        float x, z;
        uint32_t angle;
    };
    // Forward is (sin yaw, cos yaw): +z is 0, +x a quarter turn, -z half a turn.
    for (const Case& c : {Case{0.0f, 10.0f, 0}, Case{10.0f, 0.0f, 0x800}, Case{0.0f, -10.0f, 0x1000},
                          Case{-10.0f, 0.0f, 0x1800}, Case{5.0f, 5.0f, 0x400}}) {
        place(kPlayer, c.x, 3.0f, c.z);
        EXPECT_EQ(call(sym::process_angle_to_player, {kProcess}), c.angle) << c.x << "," << c.z;
    }
}

TEST_F(HeadingTest, TurnTowardStepsAndReaches) {
    auto& atan = fake(sym::angle_atan2).returns(8000);
    place(kModel, 1.0f, 0.0f, 2.0f, 100);
    EXPECT_EQ(call(sym::process_turn_toward, {kProcess, fb(4.0f), fb(6.0f), 50}), 2u);
    EXPECT_EQ(get16(kModel + 0x12), 50);
    EXPECT_EQ(atan.call().f12, 3.0f);
    EXPECT_EQ(atan.call().f14, 4.0f);
    put16(kModel + 0x12, 100);
    EXPECT_EQ(call(sym::process_turn_toward, {kProcess, 0, 0, 300}), 0u);
    EXPECT_EQ(get16(kModel + 0x12), 8000);

    // |delta| equal to the step: a full step, then reached.
    put16(kModel + 0x12, 7900);
    EXPECT_EQ(call(sym::process_turn_toward, {kProcess, 0, 0, 100}), 1u);
    EXPECT_EQ(get16(kModel + 0x12), 8000);
    EXPECT_EQ(call(sym::process_turn_toward, {kProcess, 0, 0, 100}), 0u);
    // A step of 0 never reaches.
    EXPECT_EQ(call(sym::process_turn_toward, {kProcess, 0, 0, 0}), 1u);
    EXPECT_EQ(get16(kModel + 0x12), 8000);
    // Only the low 16 bits of the step count; turning down wraps into 0..0x1FFF.
    fake(sym::angle_atan2).returns(8100);
    put16(kModel + 0x12, 10);
    EXPECT_EQ(call(sym::process_turn_toward, {kProcess, 0, 0, 0xABCD0020}), 2u);
    EXPECT_EQ(get16(kModel + 0x12), 0x2000 - 22);
}

TEST_F(HeadingTest, TurnTowardPlayerAndOffset) {
    place(kModel, 0.0f, 0.0f, 0.0f, 0x700);
    place(kPlayer, 10.0f, 0.0f, 0.0f);  // a quarter turn away
    EXPECT_EQ(call(sym::process_turn_toward_player, {kProcess, 0x10}), 1u);
    EXPECT_EQ(get16(kModel + 0x12), 0x710);
    EXPECT_EQ(call(sym::process_turn_toward_player, {kProcess, 0x200}), 0u);
    EXPECT_EQ(get16(kModel + 0x12), 0x800);

    // The offset turns the target: 0x800 + 0x1900 wraps to 0x100.
    game::GuestCall c(rdram(), ctx());
    c.a(0, kProcess)
        .a(1, fb(10.0f))
        .a(2, fb(0.0f))
        .a(3, 0x40)
        .stack(4, 0xFFFF1900)
        .call(sym::process_turn_toward_offset);
    EXPECT_EQ(c.v0(), 2u);
    EXPECT_EQ(get16(kModel + 0x12), 0x7C0);
}

TEST_F(HeadingTest, TurnToAngleComparesLowBitsAndLeavesYawUnwrapped) {
    place(kModel, 0.0f, 0.0f, 0.0f, 8150);
    EXPECT_EQ(call(sym::process_turn_to_angle, {kProcess, 100, 100}), 0u);
    EXPECT_EQ(get16(kModel + 0x12), 8250);
    EXPECT_EQ(call(sym::process_turn_to_angle, {kProcess, 100, 100}), 0u);
    EXPECT_EQ(get16(kModel + 0x12), 8350);
    EXPECT_EQ(call(sym::process_turn_to_angle, {kProcess, 100, 100}), 1u);
    EXPECT_EQ(get16(kModel + 0x12), 100);
    put16(kModel + 0x12, 300);
    EXPECT_EQ(call(sym::process_turn_to_angle, {kProcess, 100, 50}), 0u);
    EXPECT_EQ(get16(kModel + 0x12), 250);
}

TEST_F(HeadingTest, PlayerStandsFacing) {
    // A at the origin, B 100 along -z: the far side of A from B is +z.
    auto facing = [&](float px, float pz, uint16_t yaw, float radius, uint32_t flag, float bz = -100.0f) {
        place(kPlayer, px, 0.0f, pz, yaw);
        game::GuestCall c(rdram(), ctx());
        c.f12(0.0f).f14(0.0f).a(2, fb(0.0f)).a(3, fb(0.0f));
        c.stack(4, fb(bz)).stack(5, fb(radius)).stack(6, flag);
        return c.call(sym::player_stands_facing).v0();
    };
    EXPECT_EQ(facing(0.0f, 10.0f, 0x1000, 20.0f, 0), 1u) << "beyond A, turned back toward B";
    EXPECT_EQ(facing(0.0f, 10.0f, 0x0000, 20.0f, 0), 0u) << "turned away from B";
    EXPECT_EQ(facing(0.0f, 10.0f, 0x0000, 20.0f, 1), 1u) << "the flag skips the facing test";
    EXPECT_EQ(facing(0.0f, 10.0f, 0x1000 + 1024, 20.0f, 0), 1u);
    EXPECT_EQ(facing(0.0f, 10.0f, 0x1000 + 1025, 20.0f, 0), 0u);
    EXPECT_EQ(facing(0.0f, 10.0f, 0x1000, 9.0f, 1), 0u) << "outside the radius";
    EXPECT_EQ(facing(0.0f, -150.0f, 0x1000, 200.0f, 1), 0u) << "beyond B, seen from B the other way";
    EXPECT_EQ(facing(9.0f, 5.0f, 0x1000, 20.0f, 1, -10.0f), 0u) << "more than 512 units aside of A seen from B";
    EXPECT_EQ(facing(5.0f, 5.0f, 0x1000, 20.0f, 1, -10.0f), 1u) << "within 512 units aside";
}

}  // namespace
