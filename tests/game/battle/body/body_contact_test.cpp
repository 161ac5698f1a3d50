// Fighter body contact: push weights by code, contact boxes and their
// ellipses, the contact test and the separation of two overlapping fighters.
#include "body_fixture.h"

namespace body_test {
namespace {

class BodyContactTest : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        putf(sym::battle::battle_contact_weight_45, 0.75f);
        putd(sym::battle::battle_contact_push_own_x, 1.5);
        putd(sym::battle::battle_contact_push_own_z, 1.5);
        putd(sym::battle::battle_contact_push_other_x, 1.5);
        putd(sym::battle::battle_contact_push_other_z, 1.5);
        putd(sym::battle::battle_contact_half_z_45, 0.25);
        body_box(kA, 5.0f, 5.0f);
        body_box(kB, 5.0f, 5.0f);
    }
    void codes(uint8_t a, uint8_t b) {
        put8(sym::combatant_a + cr::kBodyContactCode, a);
        put8(sym::combatant_b + cr::kBodyContactCode, b);
    }
    // Side A at (0, 0) after a step from (0, prev_z); side B at (0, 8).
    void standoff(float prev_z) {
        place(kA, 0.0f, 0.0f);
        place(kB, 0.0f, 8.0f);
        putf(kA.node + 0xA4, 0.0f);
        putf(kA.node + 0xAC, prev_z);
    }
    void separate() { call(sym::battle::battle_fighters_separate, {kA.process, kA.list}); }
    float radius(uint32_t box, uint32_t angle) {
        call(sym::battle::battle_contact_ellipse_radius, {box, angle});
        return ctx()->f0.fl;
    }
};

TEST_F(BodyContactTest, WeightsByCode) {
    const float expected[] = {1.0f, 1.0f, 0.5f, 0.5f, 0.75f, 0.75f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (uint32_t code = 0; code < 10; code++) {
        call(sym::battle::battle_contact_weight, {code | 0x100});  // only the low byte counts
        EXPECT_EQ(ctx()->f0.fl, expected[code]) << code;
    }
}

TEST_F(BodyContactTest, EllipseRadiusAlongAnAngleAndDegenerateBoxes) {
    const uint32_t box = 0x80320000;
    putf(box + 8, 3.0f);
    putf(box + 12, -5.0f);
    EXPECT_NEAR(radius(box, 0), 5.0f, 1e-5);
    EXPECT_NEAR(radius(box, 0x800), 3.0f, 1e-5);
    EXPECT_NEAR(radius(box, 0xF800), 3.0f, 1e-5);  // a negative s16 angle
    putf(box + 8, 0.0f);
    putf(box + 12, 0.0f);
    EXPECT_EQ(radius(box, 0x400), 0.0f);
}

TEST_F(BodyContactTest, BoxFromCornersTurnsTheCentreAndScalesKind285) {
    const uint32_t box = 0x80320000;
    place(kA, 0.0f, 0.0f, 0x800);  // a quarter turn: the centre's z offset lies along +x
    putf(kA.node + actor::kNodeBox2, 4.0f);
    putf(kA.node + actor::kNodeBox2 + 8, 10.0f);
    putf(kA.node + actor::kNodeBox2 + 12, -2.0f);
    putf(kA.node + actor::kNodeBox2 + 20, 2.0f);
    call(sym::battle::battle_contact_box, {kA.process, box});
    EXPECT_FLOAT_EQ(getf(box + 8), 3.0f);
    EXPECT_FLOAT_EQ(getf(box + 12), 4.0f);
    EXPECT_NEAR(getf(box + 0), 6.0f, 1e-5);  // mx 1, mz 6: x = mx c + mz s
    EXPECT_NEAR(getf(box + 4), -1.0f, 1e-5);

    // Kind 285 in special stance 2 with bits 3-4 = 2 scales P.x, Q.x and P.z.
    putd(sym::battle::battle_contact_scale_285_x, 2.0);
    putd(sym::battle::battle_contact_scale_285_z, 0.5);
    put16(kA.process + actor::kFighterKind, 285);
    put8(sym::combatant_a + cr::kSpecialStance, 2);
    put32(sym::combatant_a + cr::kFlags, 2u << cr::kFlagSpecialStanceShift);
    call(sym::battle::battle_contact_box, {kA.process, box});
    EXPECT_FLOAT_EQ(getf(box + 8), 6.0f);   // (8 - -4) / 2
    EXPECT_FLOAT_EQ(getf(box + 12), 1.5f);  // (5 - 2) / 2
    put8(sym::combatant_a + cr::kSpecialStance, 1);
    call(sym::battle::battle_contact_box, {kA.process, box});
    EXPECT_FLOAT_EQ(getf(box + 8), 3.0f);
}

TEST_F(BodyContactTest, ContactTestWeighsTheRadii) {
    const uint32_t box_a = 0x80320000, box_b = 0x80320010;
    for (uint32_t b : {box_a, box_b}) {
        putf(b + 8, 5.0f);
        putf(b + 12, 5.0f);
    }
    struct Case {
        float bz, wa, wb;
        uint32_t contact;
    };
    for (const Case& c : {Case{0.0f, 0.0f, 0.0f, 1}, Case{10.0f, 1.0f, 1.0f, 1}, Case{10.5f, 1.0f, 1.0f, 0},
                          Case{7.5f, 1.0f, 0.5f, 1}, Case{7.6f, 1.0f, 0.5f, 0}}) {
        SCOPED_TRACE(c.bz);
        place(kA, 0.0f, 0.0f, 0x300);
        place(kB, 0.0f, c.bz, 0x1000);
        game::GuestCall gc(rdram(), ctx());
        gc.a(0, kA.model).a(1, kB.model).a(2, box_a).a(3, box_b).stackf(4, c.wa).stackf(5, c.wb);
        EXPECT_EQ(gc.call(sym::battle::battle_contact_test).v0(), c.contact);
    }
}

TEST_F(BodyContactTest, AYieldingFighterStepsBackAndIsEasedAway) {
    codes(0, 0);
    standoff(-5.0f);
    separate();
    EXPECT_FLOAT_EQ(z(kA), -5.0f);
    EXPECT_FLOAT_EQ(z(kB), 8.0f);
    ASSERT_EQ(side_flag_->count(), 1u);
    EXPECT_EQ(side_flag_->call().a[0], kA.process);
    EXPECT_EQ(probe_excl_->count(), 0u);

    // Still overlapping after the step back: eased along the line away from B.
    standoff(-1.0f);
    separate();
    ASSERT_EQ(probe_excl_->count(), 1u);
    EXPECT_FLOAT_EQ(z(kA), -5.5f);  // 8 + (-1 - 8) x 1.5
    EXPECT_EQ(side_flag_->count(), 3u);

    // A wall on the way keeps the fighter where the step back left it.
    probe_excl_->returns(1);
    standoff(-1.0f);
    separate();
    EXPECT_FLOAT_EQ(z(kA), -1.0f);
}

TEST_F(BodyContactTest, APusherMovesTheOtherFighterUnlessItIsBlocked) {
    codes(1, 0);
    probe_any_->returns(1);
    standoff(-5.0f);
    separate();
    EXPECT_FLOAT_EQ(z(kA), 0.0f);
    EXPECT_FLOAT_EQ(z(kB), 13.0f);
    ASSERT_EQ(probe_any_->count(), 1u);
    EXPECT_EQ(dirura::bits_f32(probe_any_->call().stack[1]), 13.0f);  // the segment's end z
    EXPECT_EQ(side_flag_->call().a[0], kB.process);

    probe_any_->returns(0);
    standoff(-5.0f);
    separate();
    EXPECT_FLOAT_EQ(z(kA), -5.0f);
    EXPECT_FLOAT_EQ(z(kB), 8.0f);
    EXPECT_EQ(side_flag_->call(1).a[0], kA.process);
}

TEST_F(BodyContactTest, AnOpponentOfCodeSevenOrMoreIsNeverPushedAndNeverPushes) {
    probe_any_->returns(1);
    for (uint8_t heavy : {7, 8, 255}) {
        SCOPED_TRACE(+heavy);
        for (uint8_t own : {0, 1, 5}) {
            codes(own, heavy);
            standoff(-5.0f);
            separate();
            EXPECT_FLOAT_EQ(z(kA), 0.0f);
            EXPECT_FLOAT_EQ(z(kB), 8.0f);
        }
        // The heavy fighter's own call against a pusher: the pusher stays put.
        codes(heavy, 1);
        standoff(-5.0f);
        separate();
        EXPECT_FLOAT_EQ(z(kB), 8.0f);
    }
    EXPECT_EQ(probe_any_->count(), 0u);
    // Code 6 takes no part at all.
    codes(6, 0);
    standoff(-5.0f);
    separate();
    EXPECT_FLOAT_EQ(z(kA), 0.0f);
}

TEST_F(BodyContactTest, CodesFourAndFiveNarrowTheBoxes) {
    // Own code 4 halves its depth (2.5); the other's code 4 scales by 0.25 (1.25):
    // 3.75 is short of 8, so there is no contact.
    codes(4, 4);
    standoff(-5.0f);
    separate();
    EXPECT_FLOAT_EQ(z(kA), 0.0f);
    codes(0, 0);
    separate();
    EXPECT_FLOAT_EQ(z(kA), -5.0f);
}

}  // namespace
}  // namespace body_test
