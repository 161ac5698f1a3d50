// The battle control process during the fight: the per-frame rules, the
// knock-out test, the pause, the start, hit frames and end of a linked action,
// the knock-out outside a link and the resume.
#include <algorithm>

#include "fight_fixture.h"

namespace {

using namespace fight_fixture;

constexpr uint32_t kStart = 0x1000;

class FightTest : public ControlTest {
protected:
    void press_start() { put16(sym::pad_record + 0x04, kStart); }
};

TEST_F(FightTest, FrameRunsEachRuleForSideAThenSideB) {
    put8(sym::battle_phase, 15);
    step(sym::battle::battle_control_frame);
    EXPECT_EQ(phase(), 5);
    const uint32_t rules[] = {
        sym::battle::combatant_compose_motion_rate, sym::battle::func_8022F850_10F9770,
        sym::battle::combatant_regen_power,         sym::battle::combatant_regen_stamina,
        sym::battle::combatant_update_pulse,        sym::battle::combatant_compose_offence,
        sym::battle::combatant_compose_defence,     sym::battle::combatant_tick_status_counter,
        sym::battle::combatant_tick_flag_timer,
    };
    std::vector<uint32_t> expected = {sym::battle::battle_geometry_update};
    for (const uint32_t r : rules) {
        expected.push_back(r);
        expected.push_back(r);
        ASSERT_EQ(count(r), 2u);
        EXPECT_EQ(fk(r).call(0).a[0], kA);
        EXPECT_EQ(fk(r).call(1).a[0], kB);
    }
    EXPECT_EQ(call_log(), expected);
    EXPECT_EQ(next_handler(), 0u);
}

// Side A takes precedence: with both gauges down at once, it is the one
// knocked out; the knock-out handler then plays the player's defeat.
TEST_F(FightTest, KnockOutOutsideALinkMarksSideAFirst) {
    struct Case {
        int16_t a, b;
        uint32_t out;
    };
    for (const Case& c : {Case{0, 50, kA}, Case{50, -3, kB}, Case{0, 0, kA}, Case{-1, 0, kA}}) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
        for (const uint32_t r : {kA, kB}) {
            put8(r + rec::kKnockOutMark, 0);
            put16(r + rec::kStatusCounter, 0);
        }
        put16(kA + rec::kHp, static_cast<uint16_t>(c.a));
        put16(kB + rec::kHp, static_cast<uint16_t>(c.b));
        put8(sym::battle_phase, 6);
        put8(kProcess + ctl::kEndFlag, 0);
        step(sym::battle::battle_control_frame);
        const uint32_t other = c.out == kA ? kB : kA;
        EXPECT_EQ(get8(c.out + rec::kKnockOutMark), 5);
        EXPECT_EQ(get16(c.out + rec::kStatusCounter), 0xFFFF);
        EXPECT_EQ(get8(other + rec::kKnockOutMark), 0);
        EXPECT_EQ(get16(other + rec::kStatusCounter), 0);
        EXPECT_EQ(get8(kProcess + ctl::kEndFlag), 1);
        EXPECT_EQ(phase(), 8);
        EXPECT_EQ(next_handler(), sym::battle::battle_control_knockout);
    }
}

TEST_F(FightTest, DoubleKnockOutOutsideALinkIsTheStoryDefeat) {
    put16(kA + rec::kHp, 0);
    put16(kB + rec::kHp, 0);
    put32(kProcess + ctl::kHudProcess, 0x1234);
    step(sym::battle::battle_control_frame);
    step(sym::battle::battle_control_knockout);
    EXPECT_EQ(count(sym::alarm_silence), 1u);
    EXPECT_EQ(count(sym::battle::battle_adjust_bonus), 1u);
    EXPECT_EQ(phase(), 11);
    EXPECT_EQ(children(), std::vector<uint32_t>{sym::field::battle_defeat_descriptor});
    EXPECT_EQ(get32(kProcess + ctl::kHudProcess), 0x1234u);  // the knock-out does not keep the child
    EXPECT_EQ(next_handler(), sym::battle::func_8021D034_10E6F54);
}

TEST_F(FightTest, FrameHandsARequestedLinkToTheLinkWait) {
    put8(sym::battle_phase, 6);
    press_start();
    step(sym::battle::battle_control_frame);
    EXPECT_EQ(next_handler(), sym::battle::battle_control_link_wait);
    EXPECT_TRUE(children().empty());
}

TEST_F(FightTest, StartPausesOnlyInStoryModesWithoutTheMenuFlag) {
    struct Case {
        uint16_t mode;
        uint32_t flag_1a;
        bool pauses;
    };
    for (const Case& c : {Case{4, 0, true}, Case{5, 0, true}, Case{4, 1, false}, Case{10, 0, false}, Case{11, 0, false},
                          Case{15, 0, false}}) {
        SCOPED_TRACE(c.mode);
        fk(sym::battle::battle_flag_1a_get).returns(c.flag_1a);
        mode(c.mode);
        put8(sym::battle_phase, 5);
        put8(kChild + 0x94, 0xEE);
        press_start();
        const size_t before = count(sym::process_create_child);
        step(sym::battle::battle_control_frame);
        EXPECT_EQ(count(sym::process_create_child) - before, c.pauses ? 1u : 0u);
        EXPECT_EQ(phase(), c.pauses ? 15 : 5);
        if (c.pauses) {
            EXPECT_EQ(fk(sym::process_create_child).calls().back().a[1], sym::battle_core::battle_pause_descriptor);
            EXPECT_EQ(get8(kChild + 0x94), 0);
            EXPECT_EQ(get32(kChild + 0xA4), kProcess);
            EXPECT_EQ(next_handler(), sym::battle::func_8021D8B8_10E77D8);
        }
    }
}

// Without a free process for the pause nothing is written and the fight goes on.
TEST_F(FightTest, PauseWithoutItsProcessIsNotOpened) {
    child = 0;
    put8(sym::battle_phase, 5);
    press_start();
    step(sym::battle::battle_control_frame);
    EXPECT_EQ(count(sym::process_create_child), 1u);
    EXPECT_EQ(phase(), 5);
    EXPECT_EQ(next_handler(), 0u);
    EXPECT_EQ(get8(0x94), 0);  // nothing written at the fields of a null child
    EXPECT_EQ(get32(0xA4), 0u);
}

class LinkWaitTest : public FightTest {
protected:
    void both_ready(uint32_t extra_b = 0) {
        put32(kA + rec::kFlags, rec::kFlagLinkReady);
        put32(kB + rec::kFlags, rec::kFlagLinkReady | extra_b);
    }
};

TEST_F(LinkWaitTest, WaitsUntilBothFightersAreReadyOrThePhaseReturnsToTheFight) {
    put8(sym::battle_phase, 6);
    put32(kA + rec::kFlags, rec::kFlagLinkReady);
    step(sym::battle::battle_control_link_wait);
    EXPECT_EQ(get8(sym::battle_link_active), 1);
    EXPECT_EQ(next_handler(), 0u);
    EXPECT_EQ(count(sym::battle::combatant_set_move_level), 0u);
    put8(sym::battle_phase, 5);
    step(sym::battle::battle_control_link_wait);
    EXPECT_EQ(next_handler(), sym::battle::battle_control_frame);
}

TEST_F(LinkWaitTest, LinkStartSetsTheFlagsAndPerLinkBytesOfBothRecords) {
    put8(sym::battle_acting_side, 1);  // side B acts; side A is the other record
    put8(sym::battle_phase, 6);
    put32(kA + rec::kFlags, rec::kFlagLinkReady | 0x00100000u | 0x5u);  // end-pose kind 2
    put32(kB + rec::kFlags, rec::kFlagLinkReady | 0x00080000u);
    put32(kA + rec::kMoveRow, 0);
    put32(kB + rec::kMoveRow, 0x80123450);
    for (const uint32_t r : {kA, kB}) {
        for (const uint32_t off : {rec::kContactActive, rec::kContactState, rec::kKnockOutMark, rec::kZoneMask,
                                   rec::kLinkCleared, rec::kResolvedHits, rec::kHitEvent, rec::kLinkEndMark}) {
            put8(r + off, 7);
        }
        for (uint32_t i = 0; i < 8; i++) put8(r + rec::kZoneCodes + i, 9);
        put16(r + rec::kDamageLeft, 33);
    }
    put8(kProcess + ctl::kLinkHitFrames, 4);
    put32(kProcess + ctl::kHudProcess, 0x80333333);
    put8(kProcess + 0x95, 1);

    step(sym::battle::battle_control_link_wait);

    EXPECT_EQ(get8(kProcess + ctl::kLinkBits), 2);
    EXPECT_EQ(get32(kA + rec::kMoveRow), sym::battle_move_table);
    EXPECT_EQ(get32(kB + rec::kMoveRow), 0x80123450u);
    EXPECT_EQ(get32(kB + rec::kFlags), 0x81080000u);
    EXPECT_EQ(get32(kA + rec::kFlags), 0x81100005u);
    for (const uint32_t r : {kA, kB}) {
        EXPECT_EQ(get8(r + rec::kExchangeMark), 1);
        for (const uint32_t off : {rec::kContactActive, rec::kContactState, rec::kKnockOutMark, rec::kZoneMask,
                                   rec::kLinkCleared, rec::kResolvedHits, rec::kHitEvent, rec::kLinkEndMark}) {
            EXPECT_EQ(get8(r + off), 0) << std::hex << off;
        }
        for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(get8(r + rec::kZoneCodes + i), 0);
        EXPECT_EQ(get16(r + rec::kDamageLeft), 0);
    }
    ASSERT_EQ(count(sym::battle::combatant_set_move_level), 1u);
    EXPECT_EQ(fk(sym::battle::combatant_set_move_level).call().a[0], kB);
    EXPECT_EQ(fk(sym::battle::combatant_set_move_level).call().a[1], kA);
    const auto& log = call_log();
    const auto bump = std::find(log.begin(), log.end(), sym::battle::battle_bump_hit_counters);
    ASSERT_LE(bump + 3, log.end());
    EXPECT_EQ(std::vector<uint32_t>(bump, bump + 3),
              (std::vector<uint32_t>{sym::battle::battle_bump_hit_counters, sym::battle::battle_link_follow_up,
                                     sym::battle::battle_set_pending_costs}));
    EXPECT_EQ(get8(kProcess + ctl::kLinkHitFrames), 0);
    EXPECT_EQ(get32(kProcess + ctl::kHudProcess), 0u);
    EXPECT_EQ(get8(kProcess + 0x95), 0);
    EXPECT_EQ(phase(), 7);
    EXPECT_EQ(next_handler(), sym::battle::battle_control_link_hits);
}

TEST_F(LinkWaitTest, JointActionAndSpecialCoreMoveMarkTheRecords) {
    struct Case {
        uint8_t state, move;
        bool joint, special;
    };
    for (const Case& c : {Case{11, 5, true, false}, Case{12, 29, false, false}, Case{12, 30, false, true},
                          Case{13, 40, false, false}}) {
        SCOPED_TRACE(testing::Message() << int(c.state) << " " << int(c.move));
        both_ready();
        put8(kA + rec::kActionState, c.state);
        put8(kA + rec::kMoveIndex, c.move);
        put8(kA + rec::kHitMark, 0);
        put8(kB + rec::kActionState, 3);
        put8(kB + rec::kMoveIndex, 44);
        const size_t marks = count(sym::battle_core::battle_records_mark_set);
        step(sym::battle::battle_control_link_wait);
        EXPECT_EQ(count(sym::battle_core::battle_records_mark_set) - marks, c.joint ? 1u : 0u);
        EXPECT_EQ(get8(kB + rec::kActionState), c.joint ? 20 : 3);
        EXPECT_EQ(get8(kB + rec::kMoveIndex), c.joint ? 3 : 44);
        EXPECT_EQ(get8(kA + rec::kHitMark), c.special ? 1 : 0);
        EXPECT_EQ(get8(kA + rec::kHitEvent), c.special ? 1 : 0);
    }
}

// START on the frame a link starts: the link start is written, then the pause
// replaces the handler and the phase.
TEST_F(LinkWaitTest, StartOnTheLinkStartFramePausesAfterTheStart) {
    both_ready();
    put8(sym::battle_phase, 6);
    press_start();
    fk(sym::battle::battle_message_phase).returns(1);
    step(sym::battle::battle_control_link_wait);
    EXPECT_EQ(count(sym::battle::combatant_set_move_level), 1u);
    EXPECT_EQ(children(), std::vector<uint32_t>{sym::battle_core::battle_pause_descriptor});
    EXPECT_EQ(get8(kChild + 0x94), 1);
    EXPECT_EQ(get32(kChild + 0xA4), kProcess);
    EXPECT_EQ(phase(), 15);
    EXPECT_EQ(next_handler(), sym::battle::func_8021D8B8_10E77D8);
}

TEST_F(LinkWaitTest, StartInTheLinkWaitNeedsTheMessagePhase) {
    put8(sym::battle_phase, 6);
    press_start();
    step(sym::battle::battle_control_link_wait);
    EXPECT_TRUE(children().empty());
    EXPECT_EQ(phase(), 6);
}

class LinkHitsTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        put8(sym::battle_phase, 7);
        busy();
    }
    void busy() { put32(kB + rec::kFlags, rec::kFlagLinkRunning); }
    void done() {
        put32(kA + rec::kFlags, 0);
        put32(kB + rec::kFlags, 0);
    }
    void acting_state(uint8_t s) { put8((get8(sym::battle_acting_side) ? kB : kA) + rec::kActionState, s); }
};

TEST_F(LinkHitsTest, HitCheckFollowsTheActingState) {
    const uint32_t zone = sym::battle::battle_hit_check_zone_list, move = sym::battle::battle_hit_check_move,
                   core = sym::battle::battle_hit_check_core_state, counter = sym::battle::battle_hit_check_counter;
    struct Case {
        uint8_t state;
        uint32_t check;  // 0: none
    };
    for (const Case& c :
         {Case{0, zone}, Case{1, zone}, Case{2, move}, Case{3, 0}, Case{4, move}, Case{7, move}, Case{8, zone},
          Case{9, zone}, Case{10, zone}, Case{11, 0}, Case{12, core}, Case{13, 0}, Case{15, counter}, Case{19, core}}) {
        SCOPED_TRACE(int(c.state));
        acting_state(c.state);
        const size_t before[] = {count(zone), count(move), count(core), count(counter),
                                 count(sym::battle::battle_hit_show_loss)};
        step(sym::battle::battle_control_link_hits);
        const uint32_t checks[] = {zone, move, core, counter};
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(count(checks[i]) - before[i], checks[i] == c.check ? 1u : 0u);
            if (checks[i] == c.check) {
                EXPECT_EQ(fk(checks[i]).calls().back().a[0], kProcess);
            }
        }
        EXPECT_EQ(count(sym::battle::battle_hit_show_loss) - before[4], c.check == zone ? 1u : 0u);
        // No hit this frame: nothing else happens.
        EXPECT_TRUE(children().empty());
        EXPECT_EQ(next_handler(), 0u);
    }
}

TEST_F(LinkHitsTest, HitFramesCountWithoutStatesNineAndTenAndWrap) {
    struct Case {
        uint8_t state, before, after;
    };
    for (const Case& c :
         {Case{2, 0, 1}, Case{8, 3, 4}, Case{9, 3, 3}, Case{10, 3, 3}, Case{12, 3, 4}, Case{15, 255, 0}}) {
        SCOPED_TRACE(int(c.state));
        acting_state(c.state);
        for (const uint32_t f : {sym::battle::battle_hit_check_zone_list, sym::battle::battle_hit_check_move,
                                 sym::battle::battle_hit_check_core_state, sym::battle::battle_hit_check_counter}) {
            fk(f).returns(0x44);
        }
        put8(kProcess + ctl::kLinkHitFrames, c.before);
        step(sym::battle::battle_control_link_hits);
        EXPECT_EQ(get8(kProcess + ctl::kLinkHitFrames), c.after);
        EXPECT_EQ(get32(kProcess + ctl::kHudProcess), 0x44u);
    }
}

// The first hit frame creates the hit effect; with side B acting below state 9
// the effect learns the side-B hit check. Later frames create none.
TEST_F(LinkHitsTest, FirstHitFrameCreatesTheHitEffect) {
    put8(sym::battle_acting_side, 1);
    acting_state(2);
    fk(sym::battle::battle_hit_check_move).returns(1);
    fk(sym::battle_core::player_learn_opponent_move).returns(1);
    step(sym::battle::battle_control_link_hits);
    step(sym::battle::battle_control_link_hits);
    EXPECT_EQ(children(), std::vector<uint32_t>{sym::battle_core::battle_hit_effect_descriptor});
    EXPECT_EQ(get8(kChild + 0x96), 1);
    EXPECT_EQ(count(sym::battle_core::player_learn_opponent_move), 1u);
}

TEST_F(LinkHitsTest, MissingHitEffectOrValueProcessIsNotWrittenThrough) {
    child = 0;
    put8(sym::battle_acting_side, 1);
    acting_state(2);
    put16(kA + rec::kDamageLeft, 1);
    fk(sym::battle::battle_hit_check_move).returns(1);
    fk(sym::battle_core::player_learn_opponent_move).returns(1);
    fk(sym::battle_core::func_80378020_1332CF0).returns(6);
    step(sym::battle::battle_control_link_hits);
    EXPECT_EQ(count(sym::process_create_child), 2u);
    EXPECT_EQ(get8(0x96), 0);  // nothing written at the fields of a null child
    EXPECT_EQ(get8(0xAC), 0);
    EXPECT_EQ(count(sym::battle::battle_tally_hit_mask), 1u);
}

// The hit value handed to a child: side A's from the hit evaluation, side B's
// from the second evaluation only while the other record has damage left.
TEST_F(LinkHitsTest, HitValueComesFromTheActingSidesEvaluation) {
    struct Case {
        uint8_t side;
        uint16_t damage_left;
        uint32_t evaluate, second;
        uint8_t value;  // 0: no child
    };
    for (const Case& c : {Case{0, 0, 0x105, 9, 5}, Case{0, 0, 0, 9, 0}, Case{1, 0, 7, 9, 0}, Case{1, 2, 7, 9, 9},
                          Case{1, 2, 7, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << int(c.side) << " " << c.damage_left);
        put8(sym::battle_acting_side, c.side);
        const uint32_t acting = c.side ? kB : kA, other = c.side ? kA : kB;
        acting_state(15);
        put8(kProcess + ctl::kLinkHitFrames, 1);  // not the first hit frame
        put16(other + rec::kDamageLeft, c.damage_left);
        put8(kChild + 0xAC, 0);
        for (const uint32_t r : {kA, kB}) put8(r + rec::kZoneCodes + 7, 3);
        fk(sym::battle::battle_hit_check_counter).returns(1);
        fk(sym::battle_core::func_8037797C_133264C).returns(c.evaluate);
        fk(sym::battle_core::func_80378020_1332CF0).returns(c.second);
        const size_t kids = children().size();
        const size_t effects = count(sym::battle::combatant_start_status_effects);
        step(sym::battle::battle_control_link_hits);
        EXPECT_EQ(fk(sym::battle_core::func_8037797C_133264C).calls().back().a[0], acting);
        ASSERT_EQ(count(sym::battle::combatant_start_status_effects) - effects, 2u);
        EXPECT_EQ(fk(sym::battle::combatant_start_status_effects).call(effects).a[1], acting);
        EXPECT_EQ(fk(sym::battle::combatant_start_status_effects).call(effects + 1).a[1], other);
        EXPECT_EQ(children().size() - kids, c.value ? 1u : 0u);
        if (c.value) {
            EXPECT_EQ(children().back(), sym::battle_core::battle_hit_value_descriptor);
        }
        EXPECT_EQ(get8(kChild + 0xAC), c.value);
        for (const uint32_t r : {kA, kB}) EXPECT_EQ(get8(r + rec::kZoneCodes + 7), 0);
        EXPECT_EQ(next_handler(), 0u);
    }
}

// States 11 to 14 and 16 and above (but 15) stop after counting the frame.
TEST_F(LinkHitsTest, CoreStatesStopAfterTheHitFrame) {
    acting_state(12);
    put8(kProcess + ctl::kLinkHitFrames, 1);
    fk(sym::battle::battle_hit_check_core_state).returns(1);
    step(sym::battle::battle_control_link_hits);
    EXPECT_EQ(count(sym::battle::combatant_start_status_effects), 0u);
    EXPECT_EQ(count(sym::battle_core::func_8037797C_133264C), 0u);
    EXPECT_EQ(get8(kProcess + ctl::kLinkHitFrames), 2);
}

TEST_F(LinkHitsTest, LinkOverWithoutAHitResetsTheOtherRecord) {
    done();
    acting_state(3);
    put16(kB + rec::kFaceOffOrStaminaLossPercent, 40);
    put8(kB + rec::kExchangeMark, 0);
    put8(kA + rec::kContactState, 2);
    put8(kB + rec::kContactActive, 1);
    place_opponent(1.5f, -2.0f, 30.25f, -300);
    step(sym::battle::battle_control_link_hits);
    EXPECT_EQ(get16(kB + rec::kFaceOffOrStaminaLossPercent), 0);
    EXPECT_EQ(get8(kB + rec::kExchangeMark), 1);
    EXPECT_EQ(get8(kA + rec::kContactState), 0);
    EXPECT_EQ(get8(kB + rec::kContactActive), 0);
    EXPECT_EQ(children(), std::vector<uint32_t>{sym::battle_core::battle_hit_effect_descriptor});
    EXPECT_EQ(count(sym::battle::combatant_update_stamina_loss), 0u);
    EXPECT_EQ(getf(kProcess + 0xA0), 1.5f);
    EXPECT_EQ(getf(kProcess + 0xA4), -2.0f);
    EXPECT_EQ(getf(kProcess + 0xA8), 30.25f);
    EXPECT_EQ(static_cast<int16_t>(get16(kProcess + 0xAC)), -300);
    EXPECT_EQ(phase(), 8);
    EXPECT_EQ(next_handler(), sym::battle::battle_control_link_end);
}

TEST_F(LinkHitsTest, LinkOverAfterAHitCountsItAndSaturates) {
    struct Case {
        uint8_t state, hits_before, hits_after;
        bool counters, bookkeeping;
    };
    for (const Case& c : {Case{12, 3, 4, true, false}, Case{19, 255, 255, true, false}, Case{2, 0, 1, false, true},
                          Case{8, 0, 1, false, false}}) {
        SCOPED_TRACE(int(c.state));
        done();
        acting_state(c.state);
        put8(kA + rec::kHitMark, 0);
        put8(kA + rec::kHitsLanded, c.hits_before);
        put32(kProcess + ctl::kHudProcess, 1);
        const size_t counters = count(sym::battle_core::combatant_wear_resistance);
        const size_t books = count(sym::battle_core::move_proficiency_gain);
        const size_t losses = count(sym::battle::combatant_update_stamina_loss);
        step(sym::battle::battle_control_link_hits);
        EXPECT_EQ(get8(kA + rec::kHitsLanded), c.hits_after);
        ASSERT_EQ(count(sym::battle::combatant_update_stamina_loss) - losses, 1u);
        EXPECT_EQ(fk(sym::battle::combatant_update_stamina_loss).calls().back().a[0], kB);
        EXPECT_EQ(count(sym::battle_core::combatant_wear_resistance) - counters, c.counters ? 1u : 0u);
        EXPECT_EQ(count(sym::battle_core::move_proficiency_gain) - books, c.bookkeeping ? 1u : 0u);
        EXPECT_TRUE(children().empty());
    }
}

TEST_F(LinkHitsTest, StateNineWithItsEndMarkParksForTheLinkChild) {
    done();
    acting_state(9);
    put8(kA + rec::kLinkEndMark, 1);
    step(sym::battle::battle_control_link_hits);
    ASSERT_EQ(count(sym::battle_core::battle_link_child_spawn), 1u);
    EXPECT_EQ(fk(sym::battle_core::battle_link_child_spawn).call().a[0], kProcess);
    EXPECT_EQ(next_handler(), sym::battle::func_8021C928_10E6848);
    EXPECT_EQ(phase(), 7);
}

class LinkEndTest : public FightTest {
protected:
    void gauges(int16_t a, int16_t b) {
        put16(kA + rec::kHp, static_cast<uint16_t>(a));
        put16(kB + rec::kHp, static_cast<uint16_t>(b));
    }
};

TEST_F(LinkEndTest, OutcomeByModeAndGauges) {
    struct Case {
        uint16_t mode;
        int16_t a, b;
        uint32_t handler;
        uint8_t phase;
    };
    const uint32_t resume = sym::battle::battle_control_resume_delay;
    for (const Case& c : {
             Case{4, 50, 50, resume, 9},
             Case{4, 50, 0, sym::battle::battle_control_victory_wait, 10},
             Case{4, 0, 0, sym::battle::battle_control_victory_wait, 10},  // double knock-out in a link: victory
             Case{5, -5, 0, sym::battle::battle_control_victory_wait, 10},
             Case{4, 0, 50, sym::battle::func_8021D034_10E6F54, 11},
             Case{10, 50, 50, resume, 9},
             Case{10, 0, 50, sym::battle::battle_control_versus_result, 12},
             Case{11, 50, 0, sym::battle::battle_control_versus_result, 12},
             Case{15, 0, 0, sym::battle::battle_control_versus_exit, 8},
         }) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.a << " " << c.b);
        mode(c.mode);
        gauges(c.a, c.b);
        put8(sym::battle_phase, 8);
        put8(sym::battle_link_active, 1);
        put16(kProcess + ctl::kEndCounter, 77);
        put32(kProcess + ctl::kHudProcess, 0x99);
        const size_t jingles = count(sym::sound_play_channel);
        step(sym::battle::battle_control_link_end);
        EXPECT_EQ(next_handler(), c.handler);
        EXPECT_EQ(phase(), c.phase);
        EXPECT_EQ(get8(sym::battle_link_active), 0);
        EXPECT_EQ(count(sym::sound_play_channel) - jingles, c.phase == 12 ? 1u : 0u);
        if (c.phase == 12) {
            EXPECT_EQ(fk(sym::sound_play_channel).calls().back().a[0], 1735u);
        }
        if (c.phase == 10) {
            EXPECT_EQ(get16(kProcess + ctl::kEndCounter), 5);
        }
        if (c.phase == 11) {
            EXPECT_EQ(get32(kProcess + ctl::kHudProcess), kChild);  // the defeat child is kept
        }
        if (c.mode == 15) {
            EXPECT_EQ(get16(kProcess + ctl::kVersusChoice), 2);
        }
    }
}

TEST_F(LinkEndTest, ResumeClearsBit31AndTheEndFlag) {
    put32(kA + rec::kFlags, 0x80000011u);
    put32(kB + rec::kFlags, 0x80000022u);
    put8(kProcess + ctl::kEndFlag, 1);
    put16(kProcess + ctl::kEndCounter, 9);
    step(sym::battle::battle_control_link_end);
    EXPECT_EQ(get32(kA + rec::kFlags), 0x11u);
    EXPECT_EQ(get32(kB + rec::kFlags), 0x22u);
    EXPECT_EQ(get8(kProcess + ctl::kEndFlag), 0);
    EXPECT_EQ(get16(kProcess + ctl::kEndCounter), 0);
    // With a count of 0 the resume delay hands back on its first frame.
    step(sym::battle::battle_control_resume_delay);
    EXPECT_EQ(phase(), 5);
    EXPECT_EQ(next_handler(), sym::battle::battle_control_frame);
}

TEST_F(LinkEndTest, JointActionEndsInTheSpecialEndingOrTheFight) {
    struct Case {
        uint8_t move, mark;
        uint16_t endings_before, endings_after;
        bool special;
    };
    for (const Case& c : {Case{19, 1, 4, 5, true}, Case{19, 1, 0xFFFF, 0xFFFF, true}, Case{19, 0, 4, 4, false},
                          Case{18, 1, 4, 4, false}}) {
        SCOPED_TRACE(testing::Message() << int(c.move) << " " << int(c.mark));
        put8(sym::battle_acting_side, 1);
        put8(kB + rec::kActionState, 11);
        put8(kB + rec::kMoveIndex, c.move);
        put8(kB + rec::kHitMark, c.mark);
        put16(sym::player_attributes + 0x9A, c.endings_before);
        gauges(0, 0);  // gauges do not matter here
        const size_t clears = count(sym::battle_core::battle_records_mark_clear);
        const size_t stores = count(sym::battle::battle_store_player_record);
        step(sym::battle::battle_control_link_end);
        EXPECT_EQ(count(sym::battle_core::battle_records_mark_clear) - clears, 1u);
        EXPECT_EQ(fk(sym::battle_core::func_80379904_13345D4).calls().back().a[1], kB);
        EXPECT_EQ(count(sym::battle::battle_store_player_record) - stores, c.special ? 1u : 0u);
        EXPECT_EQ(get16(sym::player_attributes + 0x9A), c.endings_after);
        EXPECT_EQ(phase(), c.special ? 13 : 5);
        EXPECT_EQ(next_handler(),
                  c.special ? sym::battle::battle_control_special_end_wait : sym::battle::battle_control_frame);
        if (c.special) {
            EXPECT_EQ(get16(kProcess + ctl::kEndCounter), 5);
        }
    }
}

TEST_F(LinkEndTest, DefeatInASavedSeriesGoesToTheDefeatSave) {
    put8(kSeries + ctl::kSeriesMode, 2);
    put8(kSeries + ctl::kSeriesFlag, 1);
    gauges(0, 10);
    step(sym::battle::battle_control_link_end);
    EXPECT_EQ(phase(), 11);
    EXPECT_EQ(count(sym::battle::battle_adjust_bonus), 1u);
    EXPECT_TRUE(children().empty());
    EXPECT_EQ(next_handler(), sym::battle::battle_control_defeat_save_start);
}

TEST_F(FightTest, KnockOutWaitsForSideBsGaugeThenRecordsTheVictory) {
    place_opponent(4.0f, 5.0f, 6.0f, 0x123);
    put16(kB + rec::kHp, 1);
    put8(sym::battle_phase, 8);
    step(sym::battle::battle_control_knockout);
    EXPECT_EQ(next_handler(), 0u);
    EXPECT_EQ(phase(), 8);
    put16(kB + rec::kHp, 0);
    step(sym::battle::battle_control_knockout);
    EXPECT_EQ(getf(kProcess + 0xA0), 4.0f);
    EXPECT_EQ(getf(kProcess + 0xA8), 6.0f);
    EXPECT_EQ(get16(kProcess + 0xAC), 0x123);
    EXPECT_EQ(get16(kProcess + ctl::kEndCounter), 5);
    EXPECT_EQ(phase(), 10);
    EXPECT_EQ(next_handler(), sym::battle::battle_control_victory_wait);
    // In a versus mode any knock-out goes to the versus result.
    mode(11);
    put16(kA + rec::kHp, 0);
    step(sym::battle::battle_control_knockout);
    EXPECT_EQ(phase(), 12);
    EXPECT_EQ(next_handler(), sym::battle::battle_control_versus_result);
}

TEST_F(FightTest, ResumeDelayCountsDownBeforeTheFight) {
    put16(kProcess + ctl::kEndCounter, 2);
    put8(sym::battle_phase, 9);
    step(sym::battle::battle_control_resume_delay);
    step(sym::battle::battle_control_resume_delay);
    EXPECT_EQ(next_handler(), 0u);
    step(sym::battle::battle_control_resume_delay);
    EXPECT_EQ(phase(), 5);
    EXPECT_EQ(next_handler(), sym::battle::battle_control_frame);
}

}  // namespace
