// Special action 2: the template starts of kind 285 only (all 24 parts, the
// fighter's speed, stance 2), the entry with its loop release, the hold's
// waits, turn and Z release, the power move that wins over the release, and
// the release back to the stance.
#include <gtest/gtest.h>

#include "special_fixture.h"

namespace {

using namespace special_test;

constexpr uint32_t kSpeedBits = 0x3FC00000;  // 1.5

class HeldStanceTest : public SpecialTest {
protected:
    void SetUp() override {
        SpecialTest::SetUp();
        also_fake(
            {sym::model_set_parts_vec3_24, sym::model_flags_clear_0300, sym::battle::battle_fighter_stance_dispatch});
        if (fake_release_) also_fake({sym::battle_core::special_action2_release_start});
        put16(kA.process + 0x36, 285);
        put32(kA.record + cr::kMotionRate, kSpeedBits);
        put16(kA.record + cr::kPower, 31);
        put16(kB.record + cr::kHp, 100);
        put8(sym::battle_phase, 5);
        press(kA, 0, kZ);
        // The templates: id, frame and flags, a speed the start replaces.
        for (uint32_t i = 0; i < 3; i++) {
            const uint32_t t = sym::battle_core::special_action2_entry_request + 12 * i;
            put32(t, 0x01900300 + i);
            put32(t + 4, 0x00050001 + i);
            put32(t + 8, 0x3F800000);
        }
    }
    std::vector<uint32_t> parts_request() {
        const auto& c = faked(sym::model_set_parts_vec3_24).call();
        EXPECT_EQ(c.a[0], kA.list);
        return {c.a[1], c.a[2], c.a[3]};
    }
    bool fake_release_ = true;  // false: the release start itself runs
    size_t releases() { return calls_of(sym::battle_core::special_action2_release_start); }
};

TEST_F(HeldStanceTest, TemplateStartsOnlyForKind285) {
    fake_release_ = false;
    struct Case {
        uint32_t handler, template_index, next;
    };
    for (const Case& c :
         {Case{sym::battle_core::special_action2_start, 0, sym::battle_core::special_action2_enter},
          Case{sym::battle_core::special_action2_release_start, 2, sym::battle_core::special_action2_release}}) {
        for (uint16_t kind : {285, 284, 328}) {
            SCOPED_TRACE(testing::Message() << std::hex << c.handler << " " << std::dec << kind);
            fresh();
            put16(kA.process + 0x36, kind);
            put32(kA.record + cr::kFlags, 0x00200000);  // stance 1
            const auto before = snapshot({{0x80300000, 0x80301000}, {sym::combatant_a, sym::combatant_a + 0x800}});
            run(c.handler);
            if (kind != 285) {
                EXPECT_EQ(calls_of(sym::model_set_parts_vec3_24) + calls_of(sym::process_goto), 0u);
                expect_only_changed(before, {});
                continue;
            }
            EXPECT_EQ(parts_request(), (std::vector<uint32_t>{0x01900300 + c.template_index,
                                                              0x00050001 + c.template_index, kSpeedBits}));
            EXPECT_EQ(flag_field(kA.record, cr::kFlagStanceMask, cr::kFlagStanceShift), 2u);
            EXPECT_EQ(next_handler(), c.next);
        }
    }
}

TEST_F(HeldStanceTest, EntryPlaysOutIntoTheHold) {
    for (bool ends : {false, true}) {
        SCOPED_TRACE(ends);
        fresh();
        also_fake({sym::battle_core::battle_core_special_stance_kind285});
        animation_ends(ends);
        put8(kA.record + cr::kBodyContactCode, 7);
        run(sym::battle_core::special_action2_enter);
        EXPECT_EQ(get8(kA.record + cr::kSpecialStance), 2u);
        EXPECT_EQ(phase_of(kA.record), 1u);
        EXPECT_EQ(gait_of(kA.record), 1u);
        ASSERT_EQ(calls_of(sym::model_flags_clear_0300), 1u);
        EXPECT_EQ(faked(sym::model_flags_clear_0300).call().a[1], kA.node + 0x22);
        EXPECT_EQ(calls_of(sym::battle_core::battle_core_special_stance_kind285), ends ? 1u : 0u);
        EXPECT_EQ(get8(kA.record + cr::kBodyContactCode), 0u);
    }
}

TEST_F(HeldStanceTest, EntryGuardPassesTheAnimationFlagsToTheLinkedMode) {
    set_mode(kA.record, 5);
    run(sym::battle_core::special_action2_enter);
    ASSERT_EQ(calls_of(sym::battle::battle_fighter_link_join), 1u);
    EXPECT_EQ(faked(sym::battle::battle_fighter_link_join).call().a[1], kA.node + 0x22);
    EXPECT_EQ(get8(kA.record + cr::kSpecialStance), 0u);
}

TEST_F(HeldStanceTest, HoldStartSetsTheHoldOnAllParts) {
    put16(kA.process + 0x36, 17);  // no kind test here
    run(sym::battle_core::battle_core_special_stance_kind285);
    EXPECT_EQ(parts_request(), (std::vector<uint32_t>{0x01900301, 0x00050002, kSpeedBits}));
    EXPECT_EQ(get8(kA.record + cr::kSpecialStance), 2u);
    EXPECT_EQ(phase_of(kA.record), 2u);
    EXPECT_EQ(next_handler(), sym::battle_core::special_action2_hold);
}

TEST_F(HeldStanceTest, HoldWaitsWithoutTurningOrAnimating) {
    struct Case {
        const char* name;
        uint32_t phase;
        int16_t opponent_gauge;
        uint32_t own_flags;
        bool waits;
    };
    for (const Case& c :
         {Case{"open phase", 5, 100, 0, false}, Case{"other phase, opponent up", 3, 100, 0, true},
          Case{"frozen, opponent up", 15, 100, 0, true}, Case{"other phase, opponent down", 3, 0, 0, false},
          Case{"bit 31", 5, 100, 0x80000000u, true}, Case{"mode 1 of bits 25-28, opponent up", 5, 100, 1u << 25, true},
          Case{"mode 1 of bits 25-28, opponent down", 5, 0, 1u << 25, false},
          Case{"mode 2 of bits 25-28", 5, 100, 2u << 25, false}}) {
        SCOPED_TRACE(c.name);
        fresh();
        put8(sym::battle_phase, c.phase);
        put16(kB.record + cr::kHp, static_cast<uint16_t>(c.opponent_gauge));
        put32(kA.record + cr::kFlags, c.own_flags | (2u << 3));
        press(kA, 0x8000, 0);  // Z released and A pressed: something would happen
        put8(kA.record + cr::kBodyContactCode, 7);
        run(sym::battle_core::special_action2_hold);
        const size_t acted = calls_of(sym::battle::battle_actor_turn_to_axis) + calls_of(sym::model_animate) +
                             calls_of(sym::battle::battle_fighter_link_start) + releases();
        if (c.waits) {
            EXPECT_EQ(acted, 0u);
            EXPECT_EQ(phase_of(kA.record), 2u);
            EXPECT_EQ(get8(kA.record + cr::kBodyContactCode), 7u);
        } else {
            EXPECT_EQ(calls_of(sym::battle::battle_actor_turn_to_axis), 1u);
            EXPECT_EQ(calls_of(sym::model_animate), 1u);
            EXPECT_EQ(get8(kA.record + cr::kBodyContactCode), 0u);
        }
    }
}

TEST_F(HeldStanceTest, HoldGuardOrder) {
    // Down checks before the battle phase test; the linked mode after it.
    put8(sym::battle_phase, 3);
    put16(kA.record + cr::kHp, 0);
    run(sym::battle_core::special_action2_hold);
    EXPECT_EQ(calls_of(sym::battle::battle_fighter_fall), 1u);

    fresh();
    put8(sym::battle_phase, 3);
    set_mode(kA.record, 5);
    run(sym::battle_core::special_action2_hold);
    EXPECT_EQ(hand_overs(), 0u);
    put8(sym::battle_phase, 5);
    run(sym::battle_core::special_action2_hold);
    ASSERT_EQ(calls_of(sym::battle::battle_fighter_link_join), 1u);
    EXPECT_EQ(calls_of(sym::model_animate), 0u);
}

TEST_F(HeldStanceTest, ZAndAButtons) {
    struct Case {
        const char* name;
        uint16_t pressed, held;
        int16_t power;
        bool opponent_linked;
        bool power_move, release;
        uint32_t phase_after;
    };
    for (const Case& c :
         {Case{"Z held", 0, kZ, 31, false, false, false, 2}, Case{"Z released", 0, 0, 31, false, false, true, 3},
          Case{"A with Z held", kA_, kZ | kA_, 31, false, true, false, 2},
          Case{"A as Z is released", kA_, kA_, 31, false, true, false, 3},
          Case{"A with power 30, Z released", kA_, kA_, 30, false, false, true, 3},
          Case{"A while the opponent is linked", kA_, kZ | kA_, 31, true, false, false, 2}}) {
        SCOPED_TRACE(c.name);
        fresh();
        set_phase(kA.record, 2);
        press(kA, c.pressed, c.held);
        put16(kA.record + cr::kPower, static_cast<uint16_t>(c.power));
        if (c.opponent_linked) put32(kB.record + cr::kFlags, cr::kFlagLinkRunning);
        put8(kA.record + cr::kGestureState, 9);
        run(sym::battle_core::special_action2_hold);
        EXPECT_EQ(calls_of(sym::battle::battle_fighter_link_start), c.power_move ? 1u : 0u);
        EXPECT_EQ(get8(kA.record + cr::kGestureState), c.power_move ? 0u : 9u);
        EXPECT_EQ(releases(), c.release ? 1u : 0u);
        EXPECT_EQ(phase_of(kA.record), c.phase_after);
        if (c.release) {
            EXPECT_EQ(faked(sym::battle_core::special_action2_release_start).call().a[1], kA.list);
        }
    }
}

TEST_F(HeldStanceTest, ReleaseIsAskedForEveryFrameUntilItStarts) {
    press(kA, 0, 0);
    set_phase(kA.record, 3);
    for (int i = 0; i < 3; i++) run(sym::battle_core::special_action2_hold);
    EXPECT_EQ(releases(), 3u);
}

TEST_F(HeldStanceTest, ReleaseReturnsToTheStance) {
    for (bool ends : {false, true}) {
        SCOPED_TRACE(ends);
        fresh();
        put8(kA.record + cr::kSpecialStance, 2);
        set_phase(kA.record, 3);
        animation_ends(ends);
        put8(kA.record + cr::kBodyContactCode, 7);
        run(sym::battle_core::special_action2_release);
        EXPECT_EQ(get8(kA.record + cr::kSpecialStance), ends ? 0u : 2u);
        EXPECT_EQ(phase_of(kA.record), ends ? 0u : 1u);
        EXPECT_EQ(gait_of(kA.record), 1u);
        EXPECT_EQ(next_handler(), ends ? sym::battle::battle_fighter_stance_dispatch : 0u);
        EXPECT_EQ(get8(kA.record + cr::kBodyContactCode), 0u);
    }
    fresh();
    put8(sym::battle_phase, 15);
    run(sym::battle_core::special_action2_release);
    EXPECT_EQ(calls_of(sym::model_animate), 0u);
}

}  // namespace
