// Velocity toward a point with the stop on the target, velocity along the
// facing direction, the stored position, and ground snapping.
#include <gtest/gtest.h>

#include "motion_fixture.h"

namespace {

using motion_test::MotionTest;

class PointMotionTest : public MotionTest {
protected:
    uint32_t move(float x, float y, float z, float speed) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, kProcess).a(1, fb(x)).a(2, fb(y)).a(3, fb(z)).stack(4, fb(speed));
        return c.call(sym::process_move_toward_point).v0();
    }
    void vel_eq(float x, float y, float z) {
        EXPECT_EQ(getf(kProcess + 0x40), x);
        EXPECT_EQ(getf(kProcess + 0x44), y);
        EXPECT_EQ(getf(kProcess + 0x48), z);
    }
    // The caller's handler adding the velocity.
    void step() {
        for (uint32_t i = 0; i < 3; i++)
            putf(kModel + 4 + 4 * i, getf(kModel + 4 + 4 * i) + getf(kProcess + 0x40 + 4 * i));
    }
};

TEST_F(PointMotionTest, MoveTowardPointStopsOnTheTarget) {
    place(kModel, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(move(10.0f, 0.0f, 0.0f, 4.0f), 1u);
    vel_eq(4.0f, 0.0f, 0.0f);
    step();
    EXPECT_EQ(move(10.0f, 0.0f, 0.0f, 4.0f), 1u);
    step();
    EXPECT_EQ(getf(kModel + 4), 8.0f);
    EXPECT_EQ(move(10.0f, 0.0f, 0.0f, 4.0f), 0u) << "the next step would pass the target";
    pos_eq(kModel, 10.0f, 0.0f, 0.0f);
    vel_eq(0.0f, 0.0f, 0.0f);

    // Exactly one step away: still moving, lands on the target, then stops.
    place(kModel, 0.0f, 3.0f, 0.0f);
    EXPECT_EQ(move(0.0f, 3.0f, 5.0f, 5.0f), 1u);
    step();
    pos_eq(kModel, 0.0f, 3.0f, 5.0f);
    putf(kProcess + 0x48, 7.0f);
    EXPECT_EQ(move(0.0f, 3.0f, 5.0f, 5.0f), 0u);
    vel_eq(0.0f, 0.0f, 0.0f);
    pos_eq(kModel, 0.0f, 3.0f, 5.0f);

    // A speed of 0 stops without moving; a negative speed moves away.
    putf(kProcess + 0x40, 1.0f);
    EXPECT_EQ(move(50.0f, 3.0f, 5.0f, 0.0f), 0u);
    vel_eq(0.0f, 0.0f, 0.0f);
    pos_eq(kModel, 0.0f, 3.0f, 5.0f);
    EXPECT_EQ(move(0.0f, 3.0f, 6.0f, -2.0f), 1u);
    vel_eq(0.0f, 0.0f, -2.0f);
}

TEST_F(PointMotionTest, MoveOnTheGroundPlaneLeavesHeightAlone) {
    put32(kObject + 0x2C, 0);  // the slot record places the process
    place(kSlot, 0.0f, 7.0f, 0.0f);
    putf(kProcess + 0x44, -1.5f);
    game::GuestCall c(rdram(), ctx());
    c.a(0, kProcess).a(1, fb(3.0f)).a(2, fb(4.0f)).a(3, fb(10.0f)).call(sym::process_move_toward_point_xz);
    EXPECT_EQ(c.v0(), 0u);
    pos_eq(kSlot, 3.0f, 7.0f, 4.0f);
    vel_eq(0.0f, -1.5f, 0.0f);
    c.a(0, kProcess).a(1, fb(33.0f)).a(2, fb(44.0f)).a(3, fb(5.0f)).call(sym::process_move_toward_point_xz);
    EXPECT_EQ(c.v0(), 1u);
    vel_eq(3.0f, -1.5f, 4.0f);
}

TEST_F(PointMotionTest, ForwardVelocityFollowsTheYaw) {
    putf(kProcess + 0x44, 2.5f);
    for (uint16_t yaw : {0, 0x800, 0x1000, 0x1234}) {
        place(kModel, 0.0f, 0.0f, 0.0f, yaw);
        call(sym::process_set_forward_velocity, {kProcess, fb(3.0f)});
        EXPECT_EQ(getf(kProcess + 0x40), 3.0f * sin13(yaw)) << yaw;
        EXPECT_EQ(getf(kProcess + 0x48), 3.0f * cos13(yaw)) << yaw;
    }
    EXPECT_EQ(getf(kProcess + 0x44), 2.5f);
}

TEST_F(PointMotionTest, StoredPositionOnlyWithItsBit) {
    place(kModel, 1.0f, 2.0f, 3.0f);
    putf(kProcess + 0x78, -9.0f);
    call(sym::process_store_position, {kProcess});
    EXPECT_EQ(getf(kProcess + 0x78), -9.0f);
    put32(kProcess + 0x2C, 0x400);
    call(sym::process_store_position, {kProcess});
    EXPECT_EQ(getf(kProcess + 0x78), 1.0f);
    EXPECT_EQ(getf(kProcess + 0x7C), 2.0f);
    EXPECT_EQ(getf(kProcess + 0x80), 3.0f);
}

TEST_F(PointMotionTest, SnapToGroundSettlesOnTheContactPoint) {
    bool contact = true;
    auto& probe = fake(sym::collision_probe_any).records_stack(2).does([&](uint8_t* r, MipsContext* c) {
        c->r2 = contact ? 1 : 0;
        dirura::mem_wf32(r, sym::game_state + 0x374, contact ? 5.0f : 0.0f);
        dirura::mem_wf32(r, sym::game_state + 0x378, contact ? 88.5f : 0.0f);
        dirura::mem_wf32(r, sym::game_state + 0x37C, contact ? 6.0f : 0.0f);
    });
    place(kModel, 5.0f, 100.0f, 6.0f);
    EXPECT_EQ(call(sym::process_snap_to_ground, {kProcess}), 1u);
    ASSERT_EQ(probe.count(), 1u);
    EXPECT_EQ(probe.call().f12, 5.0f);
    EXPECT_EQ(probe.call().f14, 120.0f) << "20 above the old height";
    EXPECT_EQ(probe.call().a[2], fb(6.0f));
    EXPECT_EQ(probe.call().a[3], fb(5.0f));
    EXPECT_EQ(probe.call().stack[0], fb(80.0f)) << "to 20 below it";
    EXPECT_EQ(probe.call().stack[1], fb(6.0f));
    pos_eq(kModel, 5.0f, 88.5f, 6.0f);

    contact = false;
    EXPECT_EQ(call(sym::process_snap_to_ground, {kProcess}), 0u);
    pos_eq(kModel, 5.0f, 68.5f, 6.0f);
}

}  // namespace
