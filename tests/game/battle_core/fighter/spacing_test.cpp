// The fighters' spacing: the placement relative to the other fighter (offset,
// clamp to the measured distance, the push of the other fighter when a wall
// blocks the own one) and the spacing step of normal and hold placement.
#include <gtest/gtest.h>

#include "pair_fixture.h"

namespace {

using namespace pair_test;
using game::bits_f32;
using game::f32_bits;

constexpr uint32_t kAngle = 0x0345;

class PlaceTest : public PairTest {
protected:
    void SetUp() override {
        PairTest::SetUp();
        fake_all({sym::angle_sin, sym::angle_cos, sym::collision_probe_excl1});
        // The other fighter stands at (10, 5, 20), the own one at (1, 2, 3).
        place(kB.model, 10.0f, 5.0f, 20.0f);
        place(kA.model, 1.0f, 2.0f, 3.0f);
    }
    void place(uint32_t model, float x, float y, float z) {
        putf(model + 0x04, x);
        putf(model + 0x08, y);
        putf(model + 0x0C, z);
    }
    void trig(float c, float s) {
        faked(sym::angle_cos).returns_f(c);
        faked(sym::angle_sin).returns_f(s);
    }
    // The fifth argument goes on the stack.
    void place_with(float u, float v, uint32_t flag) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, kA.process).a(1, kAngle).a(2, f32_bits(u)).a(3, f32_bits(v)).stack(4, flag);
        c.call(sym::battle_core::fighter_place_relative);
    }
    void expect_at(uint32_t model, float x, float y, float z) {
        EXPECT_EQ(getf(model + 0x04), x);
        EXPECT_EQ(getf(model + 0x08), y);
        EXPECT_EQ(getf(model + 0x0C), z);
    }
    const std::vector<std::pair<uint32_t, uint32_t>> kModels{{kA.model, kA.model + 0x10}, {kB.model, kB.model + 0x10}};
};

TEST_F(PlaceTest, OwnFighterGoesToTheOffsetAlongTheAngleFromTheOther) {
    trig(0.5f, 0.75f);
    const auto before = snapshot();
    place_with(2.0f, 4.0f, 0);
    // X = u c + (v s + x), Z = (z + v c) - u s; y is kept.
    expect_at(kA.model, 14.0f, 2.0f, 20.5f);
    expect_at(kB.model, 10.0f, 5.0f, 20.0f);
    expect_only_changed(before, {{kA.model + 0x04, kA.model + 0x08}, {kA.model + 0x0C, kA.model + 0x10}});
    EXPECT_EQ(faked(sym::angle_cos).call().a[0], kAngle);
    EXPECT_EQ(faked(sym::angle_sin).call().a[0], kAngle);
    // One probe from the own position to the target, at the own height.
    const auto& probe = faked(sym::collision_probe_excl1);
    ASSERT_EQ(probe.count(), 1u);
    EXPECT_EQ(probe.call().f12, 1.0f);
    EXPECT_EQ(probe.call().f14, 2.0f);
    EXPECT_EQ(bits_f32(probe.call().a[2]), 3.0f);
    EXPECT_EQ(bits_f32(probe.call().a[3]), 14.0f);
    EXPECT_EQ(bits_f32(probe.call().stack[0]), 2.0f);
    EXPECT_EQ(bits_f32(probe.call().stack[1]), 20.5f);
}

TEST_F(PlaceTest, ClampKeepsTheOffsetWithinHalfAUnitOfTheMeasuredDistance) {
    // With cos 1 and sin 0 the target is (x + u, z + v): the used offset shows.
    trig(1.0f, 0.0f);
    place(kB.model, 0.0f, 0.0f, 0.0f);
    struct Case {
        uint32_t flag;
        float distance, u, v;
    };
    // The offset (3, 4) is 5 long.
    const Case cases[] = {
        {1, 4.0f, static_cast<float>(3.0 * 4.5 / 5.0), static_cast<float>(4.0 * 4.5 / 5.0)},  // too long
        {1, 6.0f, static_cast<float>(3.0 * 5.5 / 5.0), static_cast<float>(4.0 * 5.5 / 5.0)},  // too short
        {1, 4.5f, 3.0f, 4.0f},                                                                // exactly R + 0.5: kept
        {1, 5.5f, 3.0f, 4.0f},                                                                // exactly R - 0.5: kept
        {0, 1.0f, 3.0f, 4.0f},                                                                // no clamp
        {0x100, 1.0f, 3.0f, 4.0f},  // only the low byte of the flag counts
        {0x1FF, 40.0f, static_cast<float>(3.0 * 39.5 / 5.0), static_cast<float>(4.0 * 39.5 / 5.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << c.flag << " R " << c.distance);
        putf(sym::battle_distance, c.distance);
        place(kA.model, 1.0f, 2.0f, 3.0f);
        place_with(3.0f, 4.0f, c.flag);
        expect_at(kA.model, c.u, 2.0f, c.v);
    }
}

TEST_F(PlaceTest, BlockedOwnFighterPushesTheOtherToTheSameOffsetFromIt) {
    trig(1.0f, 0.0f);
    faked(sym::collision_probe_excl1).returns(1).does([](uint8_t* rdram, MipsContext* ctx) {
        // Only the first probe (from the own fighter) meets a wall.
        game::Guest g(rdram, ctx);
        g.ret(g.f12() == 1.0f ? 1 : 0);
    });
    const auto before = snapshot();
    place_with(2.0f, 4.0f, 0);
    // Target (12, 24): offset (2, 4) from the other; it goes to (1 - 2, 3 - 4).
    expect_at(kA.model, 1.0f, 2.0f, 3.0f);
    expect_at(kB.model, -1.0f, 5.0f, -1.0f);
    expect_only_changed(before, {{kB.model + 0x04, kB.model + 0x08}, {kB.model + 0x0C, kB.model + 0x10}});
    const auto& probe = faked(sym::collision_probe_excl1);
    ASSERT_EQ(probe.count(), 2u);
    EXPECT_EQ(probe.call(1).f12, 10.0f);
    EXPECT_EQ(probe.call(1).f14, 5.0f);
    EXPECT_EQ(bits_f32(probe.call(1).a[2]), 20.0f);
    EXPECT_EQ(bits_f32(probe.call(1).a[3]), -1.0f);
    EXPECT_EQ(bits_f32(probe.call(1).stack[0]), 5.0f);  // the other's height
    EXPECT_EQ(bits_f32(probe.call(1).stack[1]), -1.0f);
}

TEST_F(PlaceTest, WhenBothWaysAreBlockedNothingMoves) {
    trig(1.0f, 0.0f);
    faked(sym::collision_probe_excl1).returns(1);
    const auto before = snapshot();
    place_with(2.0f, 4.0f, 1);
    expect_only_changed(before, {});
    EXPECT_EQ(calls_of(sym::collision_probe_excl1), 2u);
}

class KeepSpacingTest : public PairTest {
protected:
    void SetUp() override {
        PairTest::SetUp();
        // Body sizes: 10 + 20 (own) + 30 + 21 (other) = 81, a distance of 3.
        for (const Side& s : {kA, kB}) {
            putf(s.node + 0x58, s.process == kA.process ? 10.0f : 21.0f);
            putf(s.node + 0x5C, s.process == kA.process ? 20.0f : 30.0f);
        }
        putd(sym::battle_core::fighter_spacing_factor, 4.25);
        put16(sym::battle_axis, 0x1800);
    }
    // Fresh fakes of the callees; the placement itself stays real unless asked.
    void fake_callees(bool place = true) {
        fake_all({sym::angle_atan2, sym::battle::battle_actor_turn_to_axis});
        if (place) fake_all({sym::battle_core::fighter_place_relative});
    }
    const testkit::FakeCall& placed() { return faked(sym::battle_core::fighter_place_relative).call(); }
};

TEST_F(KeepSpacingTest, NormalPlacementTurnsBothToTheAxisAndPlacesOnIt) {
    struct Case {
        Side own, other;
        uint32_t angle;
    };
    // Side A is placed at the axis's back from side B (a half turn, wrapped),
    // side B along the axis from side A.
    for (const Case& c : {Case{kA, kB, 0x0800}, Case{kB, kA, 0x1800}}) {
        SCOPED_TRACE(c.angle);
        fake_callees();
        const auto before = snapshot();
        call(sym::battle_core::fighter_keep_spacing, {c.own.process, 0x301});
        expect_only_changed(before, {});
        const auto& turn = faked(sym::battle::battle_actor_turn_to_axis);
        ASSERT_EQ(turn.count(), 2u);
        EXPECT_EQ(turn.call(0).a[0], c.own.process);
        EXPECT_EQ(turn.call(1).a[0], c.other.process);
        EXPECT_EQ(turn.call(0).a[1], 0u);
        EXPECT_EQ(turn.call(1).a[1], 0u);
        ASSERT_EQ(calls_of(sym::battle_core::fighter_place_relative), 1u);
        EXPECT_EQ(placed().a[0], c.own.process);
        EXPECT_EQ(placed().a[1], c.angle);
        EXPECT_EQ(bits_f32(placed().a[2]), 0.0f);
        EXPECT_EQ(bits_f32(placed().a[3]), static_cast<float>(3.0 * 4.25));
        EXPECT_EQ(placed().stack[0], 1u);  // the flag's low byte
        EXPECT_EQ(calls_of(sym::angle_atan2), 0u);
    }
}

TEST_F(KeepSpacingTest, HoldPlacementGivesBothFightersOneYawAndPlacesBesideTheBack) {
    struct Case {
        uint32_t stance, role, axis, atan;
        float u;
        uint32_t yaw;
    };
    const Case cases[] = {
        {0, 0, 0x1800, 0x0123, -0.5f, 0x06DD},  // A = 0x0800
        {3, 2, 0x1800, 0x0123, 0.5f, 0x06DD},   // the mirrored stance stands on the other side
        {1, 0, 0x1100, 0x0200, -0.5f, 0xFF00},  // A = 0x0100: a negative yaw
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stance " << c.stance << " role " << c.role);
        fake_callees();
        faked(sym::angle_atan2).returns(c.atan);
        put16(sym::battle_axis, static_cast<uint16_t>(c.axis));
        set_rear(kA.record, true);
        set_field(kA.record, pair::kRole, c.role);
        set_stance(kA.record, c.stance);
        put16(kA.model + 0x12, 0x1111);
        put16(kB.model + 0x12, 0x2222);
        call(sym::battle_core::fighter_keep_spacing, {kA.process, 0});
        EXPECT_EQ(get16(kA.model + 0x12), c.yaw);
        EXPECT_EQ(get16(kB.model + 0x12), c.yaw);
        const auto& atan = faked(sym::angle_atan2).call();
        EXPECT_EQ(atan.f12, c.u);
        EXPECT_EQ(atan.f14, static_cast<float>(3.0 * 5.5));
        EXPECT_EQ(calls_of(sym::battle::battle_actor_turn_to_axis), 0u);
        ASSERT_EQ(calls_of(sym::battle_core::fighter_place_relative), 1u);
        EXPECT_EQ(placed().a[1], static_cast<uint32_t>(static_cast<int16_t>(c.yaw)));
        EXPECT_EQ(bits_f32(placed().a[2]), c.u);
        EXPECT_EQ(bits_f32(placed().a[3]), static_cast<float>(3.0 * 5.5));
        EXPECT_EQ(placed().stack[0], 0u);
    }
}

TEST_F(KeepSpacingTest, SuspendedHoldPlacementNeitherMovesNorTurns) {
    fake_callees();
    set_rear(kB.record, true);
    set_field(kB.record, pair::kRole, 1);
    const auto before = snapshot();
    call(sym::battle_core::fighter_keep_spacing, {kB.process, 1});
    expect_only_changed(before, {});
    EXPECT_TRUE(call_log().empty());
}

TEST_F(KeepSpacingTest, BlockedHoldPlacementStillTurnsBothFighters) {
    // The real placement, with walls both ways: the yaws are written anyway.
    fake_callees(false);
    fake_all({sym::angle_sin, sym::angle_cos, sym::collision_probe_excl1});
    faked(sym::collision_probe_excl1).returns(1);
    faked(sym::angle_atan2).returns(0x0100);
    set_rear(kA.record, true);
    const auto before = snapshot();
    call(sym::battle_core::fighter_keep_spacing, {kA.process, 1});
    expect_only_changed(before, {{kA.model + 0x12, kA.model + 0x14}, {kB.model + 0x12, kB.model + 0x14}});
    EXPECT_EQ(get16(kA.model + 0x12), 0x0700u);
    EXPECT_EQ(get16(kB.model + 0x12), 0x0700u);
    EXPECT_EQ(calls_of(sym::collision_probe_excl1), 2u);
}

}  // namespace
