// The reaction place, the wall shove and the steps toward the place.
#include <cmath>

#include "reaction_fixture.h"

namespace reaction_test {
namespace {

inline constexpr uint32_t kOut = 0x80341000;

class ReactionPlacementTest : public ReactionTest {
protected:
    void SetUp() override {
        ReactionTest::SetUp();
        putd(sym::battle_core::reaction_depth_4_6, 1.5);
        putd(sym::battle_core::reaction_depth_5, 2.5);
        putd(sym::battle_core::reaction_depth_other, 0.5);
        putd(sym::battle_core::reaction_step_jitter, 0.25);
        putf(kN + 0x54, 4.0f);  // the opponent's reach values
        putf(kN + 0x60, 6.0f);
        for (uint32_t i = 0; i < 16; i++) put8(sym::battle::battle_move_roles + i, 100 + i);
    }
    float out(uint32_t i) const { return getf(kOut + 4 * i); }
    // A fake of reaction_target_point that writes the given point.
    testkit::Fake& target_at(float x, float y, float z) {
        return fake(sym::battle_core::reaction_target_point).does([x, y, z](uint8_t* rdram, MipsContext* c) {
            const uint32_t a = static_cast<uint32_t>(c->r4);
            dirura::mem_wf32(rdram, a, x);
            dirura::mem_wf32(rdram, a + 4, y);
            dirura::mem_wf32(rdram, a + 8, z);
        });
    }
};

TEST_F(ReactionPlacementTest, OffsetWithTheDepthOfTheActionState) {
    struct Case {
        uint8_t state, move;
        uint32_t mirrored;
        float x, z;
    };
    // Rows: 65 (1, 2), 68 (3, 4), 71 (5, 6), 73 (7, 8), 66 (9, 10), 74 (11, 12).
    const Case cases[] = {
        {4, 66, 0, 9.0f, 10.0f - 2.5f},                                   // state 4: minus (reach 0x54 - D1)
        {6, 68, 0, 3.0f, 4.0f + 2.5f},                                    // state 6: plus
        {4, 65, 0, 1.0f, 2.0f},                                           // move 65 keeps the depth
        {6, 65, 0, 1.0f, 2.0f},         {5, 74, 0, 11.0f, 12.0f + 3.5f},  // state 5: plus (reach 0x60 - D2)
        {7, 71, 0, 5.0f, 6.0f - 5.5f},                                    // other states: minus (reach 0x60 - D3)
        {6, 68, 1, -3.0f, 6.5f},                                          // mirrored: x turned round
        {9, 50, 0, 1.0f, 2.0f},                                           // unlisted: move 65 in state 4
    };
    for (const Case& c : cases) {
        fresh();
        table({{65, 0, 1, 2, 0, 0},
               {68, 0, 3, 4, 0, 0},
               {71, 0, 5, 6, 0, 0},
               {73, 0, 7, 8, 0, 0},
               {66, 0, 9, 10, 0, 0},
               {74, 0, 11, 12, 0, 0}});
        fake(sym::angle_sin).returns_f(0.0f);
        fake(sym::angle_cos).returns_f(1.0f);
        auto& mirrored = fake(sym::battle_core::reaction_side_mirrored).returns(c.mirrored);
        yaw(kRootO, 0x1F00);
        state(R, c.state, c.move);
        run_with(sym::battle_core::reaction_place_offset, {kOut, kF, kList});
        EXPECT_EQ(out(0), c.x) << int(c.state) << " " << int(c.move);
        EXPECT_EQ(out(1), 0.0f);
        EXPECT_EQ(out(2), c.z) << int(c.state) << " " << int(c.move);
        ASSERT_EQ(mirrored.count(), 1u);
        EXPECT_EQ(mirrored.call().a[0], kF);
        EXPECT_EQ(mirrored.call().a[1], 0x1F00u);
    }
}

TEST_F(ReactionPlacementTest, OffsetTurnedIntoTheOpponentsFrame) {
    auto& sin = fake(sym::angle_sin).returns_f(1.0f);
    auto& cos = fake(sym::angle_cos).returns_f(0.0f);
    fake(sym::battle_core::reaction_side_mirrored).returns(0);
    yaw(kRootO, 0x0800);
    state(R, 6, 65);
    run_with(sym::battle_core::reaction_place_offset, {kOut, kF, kList});
    EXPECT_EQ(sin.call().a[0], 0x800u);
    EXPECT_EQ(cos.call().a[0], 0x800u);
    // (x c + z s, 0, z c - x s) with (x, z) = (1, 2).
    EXPECT_EQ(out(0), 2.0f);
    EXPECT_EQ(out(2), -1.0f);
}

class TargetPointTest : public ReactionPlacementTest {
protected:
    void SetUp() override {
        ReactionPlacementTest::SetUp();
        side = &fake(sym::battle::battle_side_flag_store);
        probe = &fake(sym::collision_probe_any).records_stack(2);
        position(kRootF, 1.0f, 2.0f, 3.0f);
        position(kRootO, 10.0f, 1.0f, 20.0f);
        putf(kM + 0x68, 0.5f);  // F's clearance: e = 2.0
    }
    // Contact on probe n (1-3), none for 0.
    void wall_on(uint32_t n) {
        probe->does([this, n](uint8_t*, MipsContext* c) { c->r2 = probe->count() == n ? 1 : 0; });
    }
    void target(float x, float z) {
        run_with(sym::battle_core::reaction_target_point, {kOut, kF, f32_bits(x), f32_bits(z)});
    }
    testkit::Fake *side = nullptr, *probe = nullptr;
};

TEST_F(TargetPointTest, ZeroOffsetIsTheFightersOwnPosition) {
    const auto before = snapshot();
    target(0.0f, 0.0f);
    EXPECT_EQ(out(0), 1.0f);
    EXPECT_EQ(out(1), 2.0f);
    EXPECT_EQ(out(2), 3.0f);
    EXPECT_EQ(probe->count(), 0u);
    EXPECT_EQ(side->count(), 0u);
    expect_only_changed(before, {{kOut, kOut + 12}});
}

TEST_F(TargetPointTest, NoWallLeavesTheOpponentAndClearsItsSideFlag) {
    const auto before = snapshot();
    target(3.0f, 4.0f);  // u = (0.6, 0.8)
    const float ux = 3.0f / 5.0f, uz = 4.0f / 5.0f;
    ASSERT_EQ(probe->count(), 3u);
    const float ends[3][2] = {{10.0f + 3.0f + ux * 2.0f, 20.0f + 4.0f + uz * 2.0f},
                              {10.0f + 3.0f + uz * 2.0f, 20.0f + 4.0f - ux * 2.0f},
                              {10.0f + 3.0f - uz * 2.0f, 20.0f + 4.0f + ux * 2.0f}};
    for (size_t i = 0; i < 3; i++) {
        const auto& p = probe->call(i);
        EXPECT_EQ(p.f12, 10.0f);
        EXPECT_EQ(p.f14, 1.0f);
        EXPECT_EQ(bits_f32(p.a[2]), 20.0f);
        EXPECT_EQ(bits_f32(p.a[3]), ends[i][0]) << i;
        EXPECT_EQ(bits_f32(p.stack[0]), 1.0f);
        EXPECT_EQ(bits_f32(p.stack[1]), ends[i][1]) << i;
    }
    ASSERT_EQ(side->count(), 2u);
    EXPECT_EQ(side->call(0).a[0], kF);
    EXPECT_EQ(side->call(0).a[1], 1u);
    EXPECT_EQ(side->call(1).a[0], kO);
    EXPECT_EQ(side->call(1).a[1], 0u);
    EXPECT_EQ(out(0), 13.0f);
    EXPECT_EQ(out(1), 1.0f);
    EXPECT_EQ(out(2), 24.0f);
    expect_only_changed(before, {{kOut, kOut + 12}});  // O's position written back unchanged
}

TEST_F(TargetPointTest, AWallShovesTheOpponentHalfAUnitAway) {
    const float ux = 0.6f, uz = 0.8f;
    struct Case {
        uint32_t wall;
        float ox, oz;  // O's new position
    };
    const Case cases[] = {
        {1, 10.0f - 0.5f * ux, 20.0f - 0.5f * uz},  // straight back along the offset
        {2, 10.0f - 0.5f * uz, 20.0f + 0.5f * ux},
        {3, 10.0f + 0.5f * uz, 20.0f - 0.5f * ux},
    };
    for (const Case& c : cases) {
        fresh();
        wall_on(c.wall);
        target(3.0f, 4.0f);
        EXPECT_EQ(probe->count(), c.wall);  // the probes after a contact are skipped
        EXPECT_EQ(getf(kRootO + 0x04), c.ox) << c.wall;
        EXPECT_EQ(getf(kRootO + 0x08), 1.0f);
        EXPECT_EQ(getf(kRootO + 0x0C), c.oz) << c.wall;
        ASSERT_EQ(side->count(), 2u);
        EXPECT_EQ(side->call(1).a[0], kO);
        EXPECT_EQ(side->call(1).a[1], 1u);
        EXPECT_EQ(out(0), c.ox + 3.0f);
        EXPECT_EQ(out(2), c.oz + 4.0f);
    }
}

TEST_F(ReactionPlacementTest, StepStateByOctantMirrorAndDistance) {
    struct Case {
        uint16_t relative;  // atan2 result minus F's yaw
        uint32_t stance;
        float distance;
        uint32_t index;
        uint32_t step_mode;
    };
    const Case cases[] = {
        {0x0000, 2, 5.0f, 0, 0},       {0x01FF, 2, 5.0f, 0, 0},  // rounded to the nearest eighth
        {0x0200, 2, 5.0f, 1, 0},       {0x0400, 2, 5.0f, 1, 0},
        {0xFE00, 2, 5.0f, 0, 0},  // -0x200
        {0xFDFF, 2, 5.0f, 7, 0},       {0x1000, 2, 5.0f, 4, 0},
        {0x0400, 3, 5.0f, 7, 0},        // mirrored: octant 1 becomes 7
        {0x0000, 3, 5.0f, 0, 0},        // and 0 stays 0
        {0x0C00, 3, 5.0f, 5, 0},        // 3 becomes 5
        {0x0400, 2, 10.0f, 1, 0},       // exactly 10.0: the near row
        {0x0400, 2, 10.000001f, 9, 2},  // beyond it: the far row and step mode 2
        {0x0400, 3, 12.0f, 15, 2},
    };
    for (const Case& c : cases) {
        fresh();
        auto& atan = fake(sym::angle_atan2).returns((0x0300u + c.relative) & 0x1FFF);
        yaw(kRootF, 0x0300);
        stance(R, c.stance);
        step_mode(R, 1);
        args({kF, kList, f32_bits(-1.5f), f32_bits(2.5f)});
        // The distance is the fifth argument, on the stack.
        put32(static_cast<uint32_t>(ctx()->r29) + 16, f32_bits(c.distance));
        run_at(sym::battle_core::step_state_for_offset);
        EXPECT_EQ(v0(), 100 + c.index) << std::hex << c.relative << " " << c.stance << " " << c.distance;
        EXPECT_EQ(step_mode(R), c.step_mode == 0 ? 1u : c.step_mode);
        ASSERT_EQ(atan.count(), 1u);
        EXPECT_EQ(atan.call().f12, -1.5f);
        EXPECT_EQ(atan.call().f14, 2.5f);
    }
}

class StepTest : public ReactionPlacementTest {
protected:
    void SetUp() override {
        ReactionPlacementTest::SetUp();
        state_for = &fake(sym::battle_core::step_state_for_offset).records_stack(1).returns(7);
        request = &fake(sym::battle::battle_actor_request_state).does([](uint8_t* rdram, MipsContext* c) {
            const uint32_t a = static_cast<uint32_t>(c->r4);
            dirura::mem_w32(rdram, a, 0x01900000 + static_cast<uint32_t>(c->r6));
            dirura::mem_w32(rdram, a + 4, 0x00000010);
            dirura::mem_wf32(rdram, a + 8, 1.0f);
        });
        set_parts = &fake(sym::model_set_parts_vec3_18);
        animate = &fake(sym::model_animate).returns(0);
        random = &fake(sym::random_below).returns(2);
        position(kRootF, 1.0f, 0.0f, 2.0f);
    }
    uint32_t update(float x, float z) {
        return run_with(sym::battle_core::fighter_step_update, {kF, kList, f32_bits(x), f32_bits(z)});
    }
    void expect_step_started(float dx, float dz, float d) {
        ASSERT_EQ(state_for->count(), 1u);
        const auto& s = state_for->call();
        EXPECT_EQ(s.a[0], kF);
        EXPECT_EQ(s.a[1], kList);
        EXPECT_EQ(bits_f32(s.a[2]), dx);
        EXPECT_EQ(bits_f32(s.a[3]), dz);
        EXPECT_EQ(bits_f32(s.stack[0]), d);
        ASSERT_EQ(request->count(), 1u);
        EXPECT_EQ(request->call().a[1], kF);
        EXPECT_EQ(request->call().a[2], 7u);
        ASSERT_EQ(set_parts->count(), 1u);
        EXPECT_EQ(set_parts->call().a[0], kList);
        EXPECT_EQ(set_parts->call().a[1], 0x01900007u);
        EXPECT_EQ(set_parts->call().a[2], 0x10u);
        EXPECT_EQ(set_parts->call().a[3], f32_bits(1.0f));
    }
    testkit::Fake *state_for = nullptr, *request = nullptr, *set_parts = nullptr, *animate = nullptr, *random = nullptr;
};

TEST_F(StepTest, StartStepsTowardTheTargetPoint) {
    auto& target = target_at(4.0f, 9.0f, 6.0f);
    run_with(sym::battle_core::fighter_step_start, {kF, kList, f32_bits(0.25f), f32_bits(-0.5f)});
    ASSERT_EQ(target.count(), 1u);
    EXPECT_EQ(target.call().a[1], kF);
    EXPECT_EQ(bits_f32(target.call().a[2]), 0.25f);
    EXPECT_EQ(bits_f32(target.call().a[3]), -0.5f);
    expect_step_started(3.0f, 4.0f, 5.0f);
}

TEST_F(StepTest, UpdateNudgesFarFightersAndSnapsNearOnes) {
    struct Case {
        float tx, tz;
        uint32_t random;
        uint32_t arrived;
        float fx, fz;  // F's position afterwards
    };
    const Case cases[] = {
        // d = 5: nudged by (r dx / d) x D4 with r = 4 - 2 = 2: 1 + (2 x 3 / 5) x 0.25.
        {4.0f, 6.0f, 4, 0, static_cast<float>(1.0f + (2.0f * 3.0f / 5.0f) * 0.25), 2.0f},
        // d = 5, r = 0 - 2.
        {4.0f, 6.0f, 0, 0, static_cast<float>(1.0f + (-2.0f * 3.0f / 5.0f) * 0.25), 2.0f},
        // Exactly 2.0: the nudge applies; with r = 0 the distance stays 2.0, no arrival.
        {3.0f, 2.0f, 2, 0, 1.0f, 2.0f},
        // Exactly 2.0, nudged 0.5 closer: arrival, snapped onto the place.
        {3.0f, 2.0f, 4, 1, 3.0f, 2.0f},
        // Below 2.0: no nudge, snapped.
        {2.5f, 3.0f, 4, 1, 2.5f, 3.0f},
    };
    for (const Case& c : cases) {
        fresh();
        target_at(c.tx, 7.0f, c.tz);
        random->returns(c.random);
        step_mode(R, 2);
        EXPECT_EQ(update(0.5f, 0.5f), c.arrived) << c.tx << " " << c.random;
        EXPECT_EQ(getf(kRootF + 0x04), c.fx) << c.tx << " " << c.random;
        EXPECT_EQ(getf(kRootF + 0x08), 0.0f);
        EXPECT_EQ(getf(kRootF + 0x0C), c.fz);
        EXPECT_EQ(step_mode(R), 1u);
        EXPECT_EQ(state_for->count(), 0u);  // the animation has not ended
        const float dx = c.tx - 1.0f, dz = c.tz - 2.0f;
        EXPECT_EQ(random->count(), std::sqrt(dx * dx + dz * dz) >= 2.0f ? 1u : 0u);
        if (random->count() != 0) {
            EXPECT_EQ(random->call().a[0], 5u);
        }
        ASSERT_EQ(animate->count(), 1u);
        EXPECT_EQ(animate->call().a[0], kList);
        EXPECT_EQ(animate->call().a[1], kM);
    }
}

TEST_F(StepTest, UpdateStartsTheNextStepWhenTheAnimationEnds) {
    target_at(4.0f, 0.0f, 6.0f);
    animate->returns(1);
    EXPECT_EQ(update(1.0f, 1.0f), 0u);
    expect_step_started(3.0f, 4.0f, 5.0f);  // the distance before the nudge
}

}  // namespace
}  // namespace reaction_test
