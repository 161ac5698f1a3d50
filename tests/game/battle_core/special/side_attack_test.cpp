// The side attack on a turned opponent: the guard's order, the fall-back to
// the stance when the opponent no longer offers its side, the walk with the
// side offset, the wind-up, the hit frame, the side hit by turned state and
// the opponent's fall.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../fighter/pair_fixture.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace {

namespace cb = game::combatant;
using dirura::bits_f32;
using dirura::f32_bits;
using pair_test::kA;
using pair_test::kB;
using pair_test::Side;

constexpr uint32_t kHitRequest = 0x07000007, kAfterRequest = 0x08000008;

class SideAttack : public pair_test::PairTest {
protected:
    void SetUp() override {
        PairTest::SetUp();
        fake_all({sym::process_goto, sym::battle::battle_fighter_fall, sym::battle::battle_fighter_link_join,
                  sym::battle::battle_side_flag_store, sym::battle::battle_actor_axis_turn_step,
                  sym::battle::battle_actor_turn_to_axis, sym::battle_core::fighter_step_start,
                  sym::battle_core::fighter_step_update, sym::model_blend_reset, sym::battle::battle_fill_state_request,
                  sym::model_animate_ex, sym::model_animate, sym::model_set_parts_vec3_18, sym::frame_count_scale,
                  sym::sound_play, sym::process_list_objects, sym::battle_core::fighter_start_down, sym::angle_sin,
                  sym::angle_cos});
        faked(sym::battle::battle_fill_state_request).does([](uint8_t* r, MipsContext* c) {
            const uint32_t a = static_cast<uint32_t>(c->r4);
            dirura::mem_w32(r, a, static_cast<uint32_t>(c->r6));
            dirura::mem_w32(r, a + 4, 0x00000002);
            dirura::mem_wf32(r, a + 8, 1.0f);
        });
        faked(sym::frame_count_scale).does([](uint8_t*, MipsContext* c) { c->r2 = c->r4 & 0xFFFF; });
        faked(sym::model_animate_ex).records_stack(2);
        // The request templates of the battle core's data.
        put32(sym::battle_core::side_attack_hit_request, kHitRequest);
        put32(sym::battle_core::side_attack_hit_request + 4, 0x00030000);
        putf(sym::battle_core::side_attack_hit_request + 8, 1.25f);
        put32(sym::battle_core::side_attack_after_request, kAfterRequest);
        put32(sym::battle_core::side_attack_after_request + 4, 0x00000004);
        putf(sym::battle_core::side_attack_after_request + 8, 0.75f);
        putf(sym::battle_core::side_attack_windup_speed, 1.75f);
        putf(kA.node + 0x24, 1.0f);
        turned(B, 2);
    }
    static constexpr uint32_t A = sym::combatant_a, B = sym::combatant_b;
    void turned(uint32_t record, uint32_t state) {
        put32(record + cb::kFlags, (get32(record + cb::kFlags) & ~cb::kFlagTurnedMask) | (state << 19));
    }
    uint32_t turned_of(uint32_t record) const { return (get32(record + cb::kFlags) & cb::kFlagTurnedMask) >> 19; }
    void yaw(const Side& s, uint16_t a) { put16(s.model + 0x12, a); }
    void run_handler(uint32_t handler, const Side& s = kA) {
        args({s.process, s.list});
        run_at(handler);
    }
    uint32_t sent_to(uint32_t process) { return last_handler(faked(sym::process_goto), process); }
    // Fakes the offset with a fixed vector.
    void fixed_offset() {
        fake_all({sym::battle_core::side_attack_offset});
        faked(sym::battle_core::side_attack_offset).does([](uint8_t* r, MipsContext* c) {
            const uint32_t a = static_cast<uint32_t>(c->r4);
            dirura::mem_wf32(r, a, 3.0f);
            dirura::mem_wf32(r, a + 4, 0.0f);
            dirura::mem_wf32(r, a + 8, -4.0f);
        });
    }
};

TEST_F(SideAttack, StartOnlyForATurnedOpponent) {
    for (uint32_t state : {0u, 1u, 3u}) {
        fresh();
        turned(B, state);
        run_handler(sym::battle_core::battle_core_close_r_action);
        EXPECT_EQ(sent_to(kA.process), state ? sym::battle_core::side_attack_settle : 0u) << state;
    }
}

TEST_F(SideAttack, GuardFreezesFirstThenDownThenLinked) {
    enum What { kNothing, kFall, kLink };
    struct Case {
        uint8_t phase;
        int16_t gauge;
        uint32_t flags;
        What what;
    };
    const Case cases[] = {
        {15, 0, 0x60000000, kNothing},  // the freeze comes before the gauge
        {5, 0, 0, kFall},
        {5, 100, 0x20000000, kFall},
        {5, 100, 0x00050000, kLink},
    };
    const uint32_t handlers[] = {sym::battle_core::side_attack_settle, sym::battle_core::side_attack_approach,
                                 sym::battle_core::side_attack_windup, sym::battle_core::side_attack_strike};
    for (uint32_t h : handlers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << h << " phase " << std::dec << int{c.phase});
            fresh();
            fixed_offset();
            put8(sym::battle_phase, c.phase);
            put16(A + cb::kHp, static_cast<uint16_t>(c.gauge));
            put32(A + cb::kFlags, c.flags);
            run_handler(h);
            EXPECT_EQ(calls_of(sym::battle::battle_fighter_fall), c.what == kFall ? 1u : 0u);
            EXPECT_EQ(calls_of(sym::battle::battle_fighter_link_join), c.what == kLink ? 1u : 0u);
            if (c.what == kLink) EXPECT_EQ(faked(sym::battle::battle_fighter_link_join).call().a[0], kA.process);
            EXPECT_EQ(calls_of(sym::process_goto), 0u);
            EXPECT_EQ(calls_of(sym::model_animate) + calls_of(sym::model_animate_ex) +
                          calls_of(sym::battle::battle_actor_turn_to_axis),
                      0u);
            // The walk's handlers place the side every frame, frozen or not.
            const bool walks = h == sym::battle_core::side_attack_settle || h == sym::battle_core::side_attack_approach;
            EXPECT_EQ(calls_of(sym::battle_core::side_attack_offset), walks ? 1u : 0u);
        }
    }
}

TEST_F(SideAttack, OpponentNoLongerOfferingItsSideSendsBackToTheStance) {
    struct Case {
        uint32_t turned;
        int16_t gauge;
        uint32_t down;
        bool gone;
    };
    const Case cases[] = {{0, 100, 0, true}, {2, 0, 0, true}, {2, 100, 0x40000000, true}, {2, 100, 0, false}};
    const uint32_t handlers[] = {sym::battle_core::side_attack_settle, sym::battle_core::side_attack_approach,
                                 sym::battle_core::side_attack_windup};
    for (uint32_t h : handlers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << std::hex << h << " turned " << c.turned << " gauge " << std::dec << c.gauge);
            fresh();
            fixed_offset();
            put32(B + cb::kFlags, c.down);
            turned(B, c.turned);
            put16(B + cb::kHp, static_cast<uint16_t>(c.gauge));
            faked(sym::battle::battle_actor_axis_turn_step).returns(1);
            run_handler(h);
            EXPECT_EQ(sent_to(kA.process) == sym::battle::battle_fighter_stance_dispatch, c.gone);
            if (h == sym::battle_core::side_attack_windup) {
                EXPECT_EQ(calls_of(sym::model_blend_reset), c.gone ? 1u : 0u);
                EXPECT_EQ(calls_of(sym::model_animate_ex), c.gone ? 0u : 1u);
            }
            if (h == sym::battle_core::side_attack_approach)
                EXPECT_EQ(calls_of(sym::battle_core::fighter_step_update), c.gone ? 0u : 1u);
        }
    }
}

TEST_F(SideAttack, WalkToTheSidePlaceThenWindUp) {
    fixed_offset();
    faked(sym::battle::battle_actor_axis_turn_step).returns(0x20000);  // only the low 16 bits count
    run_handler(sym::battle_core::side_attack_settle);
    ASSERT_EQ(calls_of(sym::battle_core::fighter_step_start), 1u);
    const auto& s = faked(sym::battle_core::fighter_step_start).call();
    EXPECT_EQ(s.a[0], kA.process);
    EXPECT_EQ(s.a[1], kA.list);
    EXPECT_EQ(s.a[2], f32_bits(3.0f));
    EXPECT_EQ(s.a[3], f32_bits(-4.0f));
    EXPECT_EQ(sent_to(kA.process), sym::battle_core::side_attack_approach);

    fresh();
    fixed_offset();
    faked(sym::battle::battle_actor_axis_turn_step).returns(1);
    run_handler(sym::battle_core::side_attack_settle);
    EXPECT_EQ(calls_of(sym::battle_core::fighter_step_start), 0u);
    EXPECT_EQ(sent_to(kA.process), 0u);

    for (uint32_t arrived : {0u, 1u}) {
        fresh();
        fixed_offset();
        faked(sym::battle_core::fighter_step_update).returns(arrived);
        run_handler(sym::battle_core::side_attack_approach);
        EXPECT_EQ(
            calls_among({sym::battle::battle_actor_turn_to_axis, sym::battle_core::fighter_step_update}),
            (std::vector<uint32_t>{sym::battle::battle_actor_turn_to_axis, sym::battle_core::fighter_step_update}));
        EXPECT_EQ(faked(sym::battle_core::fighter_step_update).call().a[3], f32_bits(-4.0f));
        EXPECT_EQ(sent_to(kA.process), arrived ? sym::battle_core::side_attack_windup : 0u);
    }
}

TEST_F(SideAttack, WindupBlendsTheStrikeAtItsSpeed) {
    for (uint32_t done : {0u, 1u}) {
        fresh();
        faked(sym::model_animate_ex).returns(done);
        run_handler(sym::battle_core::side_attack_windup);
        EXPECT_EQ(faked(sym::battle::battle_fill_state_request).call().a[2], 0x019001C0u);
        const auto& b = faked(sym::model_animate_ex).call();
        EXPECT_EQ(b.a[2], 0x019001C0u);
        EXPECT_EQ(b.a[3], 2u);  // the request's frame and flags kept
        EXPECT_EQ(b.stack[0], f32_bits(1.75f));
        EXPECT_EQ(b.stack[1], 5u);
        EXPECT_EQ(sent_to(kA.process), done ? sym::battle_core::side_attack_strike : 0u);
    }
}

TEST_F(SideAttack, StrikeHitsATurnedOpponentAtItsSeventhFrame) {
    struct Case {
        float speed;
        uint16_t frame;
        uint32_t turned;
        bool hit;
    };
    // At speed 1.5 the seventh frame is trunc(10.5) = 10.
    const Case cases[] = {{1.5f, 10, 2, true}, {1.5f, 7, 2, false}, {1.0f, 7, 1, true}, {1.0f, 7, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.frame << " " << c.turned);
        fresh();
        fake_all({sym::battle_core::side_attack_hit});
        putf(kA.node + 0x24, c.speed);
        put16(kA.node + 0x20, c.frame);
        turned(B, c.turned);
        run_handler(sym::battle_core::side_attack_strike);
        EXPECT_EQ(calls_of(sym::battle_core::side_attack_hit), c.hit ? 1u : 0u);
        EXPECT_EQ(calls_of(sym::model_animate), 1u);
        EXPECT_EQ(sent_to(kA.process), 0u);
    }
    faked(sym::model_animate).returns(1);
    run_handler(sym::battle_core::side_attack_strike);
    EXPECT_EQ(sent_to(kA.process), sym::battle::battle_fighter_stand);
}

TEST_F(SideAttack, OffsetIsBesideTheOpponentOnItsAxisSide) {
    putd(sym::battle_core::side_attack_reach_factor, 1.5);
    putd(sym::battle_core::side_attack_clearance_factor, 0.5);
    putf(kB.node + 0x68, 2.0f);
    putf(kA.node + 0x50, 7.0f);
    putf(kA.node + 0x60, 1.0f);
    faked(sym::angle_sin).returns_f(0.5f);
    faked(sym::angle_cos).returns_f(0.25f);
    const float d = 1.5f * 2.0f + 0.5f * 6.0f;  // 6.0
    struct Case {
        uint16_t axis, yaw;
        float sign;
    };
    // B's axis direction is the battle axis plus a half turn.
    for (const Case c :
         {Case{0, 0x0FFF, 1.0f}, Case{0, 0x1FFF, -1.0f}, Case{0x100, 0x0100, 1.0f}, Case{0x100, 0x00FF, -1.0f}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.axis << " " << c.yaw);
        put16(sym::battle_axis, c.axis);
        yaw(kB, c.yaw);
        args({0x80310000, kA.process});
        run_at(sym::battle_core::side_attack_offset);
        EXPECT_EQ(faked(sym::angle_sin).calls().back().a[0], c.yaw);
        EXPECT_EQ(getf(0x80310000), c.sign * d * 0.25f);
        EXPECT_EQ(getf(0x80310004), 0.0f);
        EXPECT_EQ(getf(0x80310008), -c.sign * d * 0.5f);
        EXPECT_EQ(faked(sym::battle::battle_side_flag_store).calls().back().a[1], 1u);
    }
}

TEST_F(SideAttack, HitPlaysTheSideHitOfTheTurnedStateOnTheOpponent) {
    struct Case {
        uint32_t turned;
        uint16_t yaw;  // B's yaw; B's axis direction is 0x1000
        uint32_t id;
        uint32_t flags;
    };
    const Case cases[] = {
        {1, 0x0000, 0x019001C1, 0x00030000},   // axis - yaw = 0x1000: bit 12 set, not mirrored
        {2, 0x0001, 0x019001C2, 0x00030010},   // 0x0FFF: mirrored
        {3, 0x1800, 0x019001C3, 0x00030000},   // -0x800: bit 12 set in 32 bits
        {0, 0x0800, kHitRequest, 0x00030010},  // 0x800: the template's id, mirrored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turned);
        fresh();
        turned(B, c.turned);
        yaw(kB, c.yaw);
        args({kA.process});
        run_at(sym::battle_core::side_attack_hit);
        ASSERT_EQ(calls_of(sym::model_set_parts_vec3_18), 1u);
        const auto& s = faked(sym::model_set_parts_vec3_18).call();
        EXPECT_EQ(s.a[0], sym::process_object_list);
        EXPECT_EQ(s.a[1], c.id);
        EXPECT_EQ(s.a[2], c.flags);
        EXPECT_EQ(s.a[3], f32_bits(1.25f));
        EXPECT_EQ(faked(sym::model_blend_reset).call().a[1], kB.node);
        EXPECT_EQ(calls_among({sym::process_list_objects, sym::model_blend_reset, sym::model_set_parts_vec3_18,
                               sym::sound_play}),
                  (std::vector<uint32_t>{sym::process_list_objects, sym::model_blend_reset,
                                         sym::model_set_parts_vec3_18, sym::process_list_objects, sym::sound_play}));
        EXPECT_EQ(faked(sym::process_list_objects).call(0).a[0], kB.process);
        EXPECT_EQ(faked(sym::process_list_objects).call(1).a[0], kA.process);
        EXPECT_EQ(faked(sym::sound_play).call().a[0], 957u);
        EXPECT_EQ(sent_to(kB.process), sym::battle_core::side_attack_victim);
    }
}

TEST_F(SideAttack, VictimFallsTurnedOnAndGoesDown) {
    struct Case {
        uint32_t turned, next_turned, fall;
    };
    for (const Case c : {Case{1, 2, 0x0190001C}, Case{2, 1, 0x0190001B}, Case{3, 1, 0x0190001B}}) {
        SCOPED_TRACE(c.turned);
        fresh();
        turned(B, c.turned);
        yaw(kB, 0x1800);
        run_handler(sym::battle_core::side_attack_victim, kB);  // the side hit plays on
        EXPECT_EQ(get32(B + cb::kFlags) & 0x81000000u, 0x81000000u);
        EXPECT_EQ(calls_of(sym::battle_core::fighter_start_down), 0u);
        EXPECT_EQ(turned_of(B), c.turned);

        faked(sym::model_animate).returns(1);
        run_handler(sym::battle_core::side_attack_victim, kB);
        EXPECT_EQ(turned_of(B), c.next_turned);
        EXPECT_EQ(get16(kB.model + 0x12), 0x0800);
        const auto& s = faked(sym::model_set_parts_vec3_18).call();
        EXPECT_EQ(s.a[1], c.fall);
        EXPECT_EQ(s.a[2], 4u);
        EXPECT_EQ(s.a[3], f32_bits(0.75f));
        EXPECT_EQ(calls_among({sym::model_set_parts_vec3_18, sym::model_animate, sym::battle::battle_side_flag_store,
                               sym::battle_core::fighter_start_down})
                      .back(),
                  sym::battle_core::fighter_start_down);
        EXPECT_EQ(faked(sym::battle::battle_side_flag_store).calls().back().a[1], 0u);
        EXPECT_EQ(faked(sym::battle_core::fighter_start_down).call().a[0], kB.process);
    }
}

TEST_F(SideAttack, VictimLooksAtItsGaugeBeforeTheFreeze) {
    struct Case {
        uint8_t phase;
        int16_t gauge;
        uint32_t mode;
        uint32_t to;  // handler, or the mode-5 start
    };
    const Case cases[] = {
        {15, 0, 0, sym::battle::battle_fighter_down_wait},
        {15, 100, 5, 0},
        {5, 100, 5, sym::battle::battle_fighter_link_join},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.phase});
        fresh();
        put8(sym::battle_phase, c.phase);
        put16(B + cb::kHp, static_cast<uint16_t>(c.gauge));
        put32(B + cb::kFlags, (get32(B + cb::kFlags) & ~cb::kFlagModeMask) | (c.mode << 16));
        faked(sym::model_animate).returns(1);
        run_handler(sym::battle_core::side_attack_victim, kB);
        EXPECT_EQ(sent_to(kB.process), c.to == sym::battle::battle_fighter_down_wait ? c.to : 0u);
        EXPECT_EQ(calls_of(sym::battle::battle_fighter_link_join), c.to == sym::battle::battle_fighter_link_join);
        EXPECT_EQ(calls_of(sym::model_animate), 0u);
        EXPECT_EQ(calls_of(sym::battle_core::fighter_start_down), 0u);
    }
}

}  // namespace
