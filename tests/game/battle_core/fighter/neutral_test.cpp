// The neutral state between exchanges: the dispatcher's order of hand-overs
// (fall, battle phases, busy, take-over, action code, A, R, circle, stick),
// the stick's dead zone and facing, the stand with the end of a walk cycle,
// and the paired walk with its direction classes and the other fighter's step.
#include <gtest/gtest.h>

#include "pair_fixture.h"

namespace {

using namespace pair_test;
using namespace game::combatant;
using game::bits_f32;

constexpr uint32_t kStandId = 0x01900154;
constexpr uint32_t kRearLeaderStand = 0x019000C9, kRearFollowerStand = 0x019000CA;
constexpr uint32_t kWalkId = 0x01900084;
constexpr uint32_t kOtherId = 0x01900200;  // neither a walk nor a stand
constexpr uint32_t kOne = 0x3F800000;

class NeutralTest : public PairTest {
protected:
    void SetUp() override {
        PairTest::SetUp();
        fake_all({sym::battle::battle_fighter_fall, sym::battle::battle_fighter_end_pose,
                  sym::battle::battle_fighter_link_join, sym::battle::battle_fighter_link_start,
                  sym::battle::func_8022518C_10EF0AC, sym::battle::battle_side_flag_store,
                  sym::battle_core::fighter_disengage_start, sym::battle_core::fighter_circle_start,
                  sym::battle_core::fighter_keep_spacing, sym::battle_core::func_803711E8_132BEB8, sym::angle_atan2,
                  sym::model_animate, sym::model_animate_ex, sym::model_set_parts_vec3_18, sym::model_flags_set_0100,
                  sym::process_list_objects});
        // The game's default stand block: {0x01900154, frame 0, flags 0x0001, speed 1.0}.
        put32(sym::battle_core::fighter_stand_block, kStandId);
        put32(sym::battle_core::fighter_stand_block + 4, 0x00000001);
        put32(sym::battle_core::fighter_stand_block + 8, kOne);
    }
    // Fakes of the neutral state's own handlers, to see which one is entered.
    void fake_handlers() {
        fake_all({sym::battle_core::fighter_neutral_stick});
        fake_walk_and_stand();
    }
    void fake_walk_and_stand() {
        fake_all({sym::battle_core::func_8035E438_1319108, sym::battle_core::func_8035E89C_131956C});
    }
    void run(uint32_t handler, const Side& s, std::initializer_list<uint32_t> extra = {}) {
        if (extra.size() == 0) {
            call(handler, {s.process, s.list});
        } else {
            call(handler, {s.process, s.list, *extra.begin()});
        }
    }
    // The routine the fighter was handed to: the one faked hand-over called.
    std::vector<uint32_t> entered() const {
        return calls_among({sym::battle::battle_fighter_fall, sym::battle::battle_fighter_end_pose,
                            sym::battle::battle_fighter_link_join, sym::battle::battle_fighter_link_start,
                            sym::battle_core::fighter_disengage_start, sym::battle_core::fighter_circle_start,
                            sym::battle_core::fighter_neutral_stick, sym::battle_core::func_8035E438_1319108});
    }
    void press(const Side& s, uint16_t buttons) { put16(s.pad + 0x04, buttons); }
    void stick(const Side& s, int16_t x, int16_t y) {
        put16(s.pad + 0x06, static_cast<uint16_t>(x));
        put16(s.pad + 0x08, static_cast<uint16_t>(y));
    }
    void set_anim(const Side& s, uint32_t id) { put32(s.node + 0x1C, id); }
    void cycle_ends(bool ends) { faked(sym::model_animate).returns(ends ? 1 : 0); }
    // A fighter ready to attack: ready bit, attack gauge 31.
    void ready_to_attack(const Side& s) {
        put32(s.record + kFlags2, get32(s.record + kFlags2) | pair::kReady);
        put16(s.record + kPower, 31);
    }
    // The pair fields of both records, as one comparable value.
    struct PairFields {
        uint32_t role, step, activity;
        bool operator==(const PairFields& o) const {
            return role == o.role && step == o.step && activity == o.activity;
        }
    };
    PairFields fields_of(uint32_t record) const {
        return {field(record, pair::kRole), field(record, pair::kStep), field(record, pair::kActivity)};
    }
    void set_fields(uint32_t record, PairFields f) {
        set_field(record, pair::kRole, f.role);
        set_field(record, pair::kStep, f.step);
        set_field(record, pair::kActivity, f.activity);
    }
    std::vector<uint32_t> block_at(uint32_t a) const { return {get32(a), get32(a + 4), get32(a + 8)}; }
    std::vector<uint32_t> started(size_t i) {
        const auto& c = faked(sym::model_set_parts_vec3_18).call(i);
        return {c.a[1], c.a[2], c.a[3]};
    }
};

// ---- fighter_neutral_state ----

TEST_F(NeutralTest, AnOutOrFallingFighterFallsInAnyPhase) {
    fake_handlers();
    struct Case {
        int16_t hp;
        uint32_t fall;
        uint8_t phase;
    };
    for (const Case& c : {Case{0, 0, 5}, Case{-3, 0, 15}, Case{100, 1, 3}, Case{100, 2, 15}, Case{1, 3, 12}}) {
        SCOPED_TRACE(testing::Message() << c.hp << " " << c.fall << " " << int(c.phase));
        fake_handlers();
        fake_all({sym::battle::battle_fighter_fall, sym::battle::func_8022518C_10EF0AC});
        put16(kA.record + kHp, static_cast<uint16_t>(c.hp));
        put32(kA.record + kFlags, c.fall << 29);
        put8(sym::battle_phase, c.phase);
        run(sym::battle_core::fighter_neutral_state, kA);
        EXPECT_EQ(entered(), std::vector<uint32_t>{sym::battle::battle_fighter_fall});
        EXPECT_EQ(faked(sym::battle::battle_fighter_fall).call().a[0], kA.process);
        EXPECT_EQ(faked(sym::battle::battle_fighter_fall).call().a[1], kA.list);
        EXPECT_EQ(calls_of(sym::battle::func_8022518C_10EF0AC), 0u);
    }
}

TEST_F(NeutralTest, OtherPhasesResumeTheBattleFlowOrLeaveTheFighterStill) {
    for (uint32_t phase = 0; phase <= 20; phase++) {
        SCOPED_TRACE(phase);
        fake_handlers();
        fake_all({sym::battle::battle_fighter_end_pose, sym::model_animate});
        put8(sym::battle_phase, static_cast<uint8_t>(phase));
        put32(kA.record + kFlags2, 0x60000000);  // an exchange code the neutral state would clear
        const auto before = snapshot();
        run(sym::battle_core::fighter_neutral_state, kA);
        if ((phase >= 10 && phase <= 14) || phase >= 16) {
            EXPECT_EQ(entered(), std::vector<uint32_t>{sym::battle::battle_fighter_end_pose});
            expect_only_changed(before, {});
        } else if (phase == 5) {
            EXPECT_EQ(entered(), std::vector<uint32_t>{sym::battle_core::fighter_neutral_stick});
            EXPECT_EQ(field(kA.record, pair::kExchange), 0u);
        } else {
            EXPECT_TRUE(entered().empty());
            EXPECT_EQ(calls_of(sym::model_animate), 0u);
            expect_only_changed(before, {});
        }
    }
}

TEST_F(NeutralTest, ABusyFighterDoesNothing) {
    fake_handlers();
    put32(kA.record + kFlags, kFlagBit31);
    press(kA, 0x8010);
    const auto before = snapshot();
    run(sym::battle_core::fighter_neutral_state, kA);
    expect_only_changed(before, {});
    EXPECT_TRUE(call_log().empty());
}

TEST_F(NeutralTest, TheStickGestureIsFollowedOutsideRearModeAndResetInIt) {
    for (bool rear : {false, true}) {
        SCOPED_TRACE(rear);
        fake_handlers();
        fake_all({sym::battle::func_8022518C_10EF0AC});
        set_rear(kB.record, rear);
        set_field(kB.record, pair::kExchange, 1);
        put8(kB.record + kGestureState, 2);
        run(sym::battle_core::fighter_neutral_state, kB);
        EXPECT_EQ(field(kB.record, pair::kExchange), 0u);
        EXPECT_EQ(get8(kB.record + kGestureState), rear ? 0u : 2u);
        ASSERT_EQ(calls_of(sym::battle::func_8022518C_10EF0AC), rear ? 0u : 1u);
        if (!rear) {
            EXPECT_EQ(faked(sym::battle::func_8022518C_10EF0AC).call().a[0], kB.process);
            EXPECT_EQ(faked(sym::battle::func_8022518C_10EF0AC).call().a[1], kB.list);
        }
        EXPECT_EQ(entered(), std::vector<uint32_t>{sym::battle_core::fighter_neutral_stick});
    }
}

TEST_F(NeutralTest, TakeOverAndActionCodesComeBeforeTheButtons) {
    struct Case {
        uint32_t hand_over, action;
        uint32_t handler;
        uint32_t action_after;
        uint8_t gesture_after;
    };
    const Case cases[] = {
        {5, 0, sym::battle::battle_fighter_link_join, 0, 0},
        {5, 1, sym::battle::battle_fighter_link_join, 1, 0},
        {4, 1, sym::battle_core::func_8035E438_1319108, 1, 3},
        {0, 4, sym::battle_core::func_8035E438_1319108, 4, 3},
        {0, 2, sym::battle::battle_fighter_link_start, 0, 0},  // cleared; A then runs
        {0, 3, sym::battle::battle_fighter_link_start, 0, 0},
        {0, 5, sym::battle::battle_fighter_link_start, 5, 0},  // kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hand_over << " " << c.action);
        fake_handlers();
        fake_all({sym::battle::battle_fighter_link_join, sym::battle::battle_fighter_link_start});
        put32(kA.record + kFlags, (c.hand_over << 16) | (c.action << 25));
        put8(kA.record + kGestureState, 3);
        ready_to_attack(kA);
        press(kA, 0x8000);
        run(sym::battle_core::fighter_neutral_state, kA);
        EXPECT_EQ(entered(), std::vector<uint32_t>{c.handler});
        EXPECT_EQ(field(kA.record, pair::kActionCode), c.action_after);
        EXPECT_EQ(get8(kA.record + kGestureState), c.gesture_after);
    }
}

TEST_F(NeutralTest, AStartsTheCommandOnlyWhenEveryConditionHolds) {
    struct Case {
        const char* name;
        bool ready;
        uint32_t other_exchange;
        bool rear;
        uint32_t role;
        int16_t gauge, other_hp;
        bool starts;
    };
    const Case cases[] = {
        {"all hold", true, 0, false, 0, 31, 100, true},
        {"other out but negative", true, 0, false, 0, 500, -2, true},
        {"rear leader", true, 0, true, 1, 31, 100, true},
        {"not ready", false, 0, false, 0, 31, 100, false},
        {"other in an exchange", true, 2, false, 0, 31, 100, false},
        {"rear follower", true, 0, true, 2, 31, 100, false},
        {"gauge 30", true, 0, false, 0, 30, 100, false},
        {"other at 0", true, 0, false, 0, 31, 0, false},
        {"follower outside rear mode", true, 0, false, 2, 31, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake_handlers();
        fake_all({sym::battle::battle_fighter_link_start});
        put32(kA.record + kFlags2, c.ready ? pair::kReady : 0);
        set_rear(kA.record, c.rear);
        set_field(kA.record, pair::kRole, c.role);
        set_field(kB.record, pair::kExchange, c.other_exchange);
        put16(kA.record + kPower, static_cast<uint16_t>(c.gauge));
        put16(kB.record + kHp, static_cast<uint16_t>(c.other_hp));
        put8(kA.record + kGestureState, 1);
        press(kA, 0x8000);
        run(sym::battle_core::fighter_neutral_state, kA);
        if (c.starts) {
            EXPECT_EQ(entered(), std::vector<uint32_t>{sym::battle::battle_fighter_link_start});
            EXPECT_EQ(faked(sym::battle::battle_fighter_link_start).call().a[1], kA.list);
            EXPECT_EQ(get8(kA.record + kGestureState), 0u);
        } else {
            // Refused: the frame goes on to the stick.
            EXPECT_EQ(entered().back(), sym::battle_core::fighter_neutral_stick);
            EXPECT_EQ(entered().size(), 1u);
            EXPECT_EQ(get8(kA.record + kGestureState), c.rear ? 0u : 1u);  // rear mode resets the gesture
        }
    }
}

TEST_F(NeutralTest, RStartsADisengageOnBothRecordsUnlessRefused) {
    struct Case {
        const char* name;
        uint16_t buttons;
        bool attack_ready;
        uint32_t other_exchange;
        bool rear;
        uint32_t role;
        uint32_t handler;
    };
    const Case cases[] = {
        {"R", 0x0010, false, 0, false, 0, sym::battle_core::fighter_disengage_start},
        {"A refused then R", 0x8010, false, 0, false, 0, sym::battle_core::fighter_disengage_start},
        {"A wins over R", 0x8010, true, 0, false, 0, sym::battle::battle_fighter_link_start},
        {"rear follower", 0x0010, false, 0, true, 2, sym::battle_core::fighter_disengage_start},
        {"rear leader", 0x0010, false, 0, true, 1, sym::battle_core::fighter_neutral_stick},
        {"other in an exchange", 0x0010, false, 1, false, 0, sym::battle_core::fighter_neutral_stick},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake_handlers();
        fake_all({sym::battle_core::fighter_disengage_start, sym::battle::battle_fighter_link_start});
        put32(kB.record + kFlags, 0x00000003);
        put32(kA.record + kFlags, 0x00000001);
        put32(kA.record + kFlags2, 0);
        put32(kB.record + kFlags2, 0);
        put16(kB.record + kPower, 0);
        if (c.attack_ready) ready_to_attack(kB);
        set_rear(kB.record, c.rear);
        set_field(kB.record, pair::kRole, c.role);
        set_field(kA.record, pair::kExchange, c.other_exchange);
        put8(kB.record + kGestureState, 1);
        press(kB, c.buttons);
        run(sym::battle_core::fighter_neutral_state, kB);
        EXPECT_EQ(entered(), std::vector<uint32_t>{c.handler});
        if (c.handler == sym::battle_core::fighter_disengage_start) {
            for (uint32_t r : {kA.record, kB.record}) {
                EXPECT_EQ(field(r, pair::kExchange), 2u);
                EXPECT_EQ(field(r, pair::kActivity), 2u);
            }
            EXPECT_EQ(get32(kA.record + kFlags) & ~kFlagGaitMask, 0x00000001u);
            EXPECT_EQ(get8(kB.record + kGestureState), 0u);
        } else if (c.handler == sym::battle_core::fighter_neutral_stick) {
            EXPECT_EQ(field(kB.record, pair::kActivity), 0u);
            EXPECT_EQ(field(kB.record, pair::kExchange), 0u);  // cleared by the neutral state
            EXPECT_EQ(field(kA.record, pair::kExchange), c.other_exchange);
        }
    }
}

TEST_F(NeutralTest, ARequestedCircleStartsTheCircleElseTheStickDecides) {
    for (uint8_t gesture : {0, 2, 3, 4}) {
        SCOPED_TRACE(int(gesture));
        fake_handlers();
        fake_all({sym::battle_core::fighter_circle_start});
        put8(kA.record + kGestureState, gesture);
        run(sym::battle_core::fighter_neutral_state, kA);
        EXPECT_EQ(entered(), std::vector<uint32_t>{gesture == 3 ? sym::battle_core::fighter_circle_start
                                                                : sym::battle_core::fighter_neutral_stick});
    }
}

// ---- fighter_neutral_stick ----

TEST_F(NeutralTest, StickFacesTheAxisAndWalksOutsideTheRoundDeadZone) {
    struct Case {
        int16_t x, y;
        bool walks;
    };
    const Case cases[] = {
        {20, 0, false}, {21, 0, true}, {0, -21, true}, {-20, 0, false}, {14, 14, false}, {15, 15, true}, {0, 0, false},
    };
    put16(sym::battle_axis, 0x1F00);
    put16(sym::camera_view_yaw, 0x0100);  // view = 0x2700 & 0x1FFF = 0x0700
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        fake_walk_and_stand();
        fake_all({sym::angle_atan2, sym::battle::battle_side_flag_store});
        faked(sym::angle_atan2).returns(0x1E00);
        stick(kA, c.x, c.y);
        put16(kA.model + 0x12, 0x1234);
        run(sym::battle_core::fighter_neutral_stick, kA);
        EXPECT_EQ(get16(kA.model + 0x12), 0x1F00u);
        const auto& walk = faked(sym::battle_core::func_8035E89C_131956C);
        if (c.walks) {
            ASSERT_EQ(walk.count(), 1u);
            EXPECT_EQ(walk.call().a[0], kA.process);
            EXPECT_EQ(walk.call().a[1], kA.list);
            EXPECT_EQ(walk.call().a[2], 0x2500u);  // 0x1E00 + 0x0700, not masked
            EXPECT_EQ(faked(sym::angle_atan2).call().f12, static_cast<float>(-c.x / 20.0));
            EXPECT_EQ(faked(sym::angle_atan2).call().f14, static_cast<float>(c.y / 20.0));
            ASSERT_EQ(calls_of(sym::battle::battle_side_flag_store), 1u);
            EXPECT_EQ(faked(sym::battle::battle_side_flag_store).call().a[1], 1u);
            EXPECT_EQ(calls_of(sym::battle_core::func_8035E438_1319108), 0u);
        } else {
            EXPECT_EQ(walk.count(), 0u);
            EXPECT_EQ(calls_of(sym::battle_core::func_8035E438_1319108), 1u);
            EXPECT_EQ(calls_of(sym::battle::battle_side_flag_store), 0u);
        }
    }
}

TEST_F(NeutralTest, StickFacingOfEachSideAndTheRearFollowerWhoCannotWalk) {
    struct Case {
        Side s;
        bool rear;
        uint32_t role, yaw;
        bool walks;
    };
    const Case cases[] = {
        {kA, false, 0, 0x0F00, true}, {kB, false, 0, 0x1F00, true},  // against the axis
        {kB, true, 1, 0x1F00, true},                                 // the leader walks
        {kB, true, 2, 0x0F00, false},                                // the follower faces away and stands
        {kA, true, 0, 0x0F00, false},                                // no role in rear mode: no walk either
        {kA, true, 2, 0x1F00, false},
    };
    put16(sym::battle_axis, 0x0F00);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.s.process == kA.process ? "A" : "B") << c.rear << c.role);
        fake_walk_and_stand();
        set_rear(c.s.record, c.rear);
        set_field(c.s.record, pair::kRole, c.role);
        stick(c.s, 0, 80);
        run(sym::battle_core::fighter_neutral_stick, c.s);
        EXPECT_EQ(get16(c.s.model + 0x12), c.yaw);
        EXPECT_EQ(calls_of(sym::battle_core::func_8035E89C_131956C), c.walks ? 1u : 0u);
        EXPECT_EQ(calls_of(sym::battle_core::func_8035E438_1319108), c.walks ? 0u : 1u);
    }
}

// ---- the stand ----

TEST_F(NeutralTest, StandLetsAWalkCycleRunOnWithTheFollowerKeepingItsSpacing) {
    for (uint32_t role : {0u, 1u, 2u}) {
        SCOPED_TRACE(role);
        fake_all({sym::battle_core::fighter_keep_spacing, sym::model_animate, sym::battle::battle_side_flag_store});
        set_anim(kA, kWalkId);
        set_fields(kA.record, {role, 3, 1});
        set_fields(kB.record, {3 - role, 3, 1});
        const auto before = snapshot();
        run(sym::battle_core::func_8035E438_1319108, kA);
        EXPECT_NE(get32(kA.record + kFlags2) & pair::kReady, 0u);
        expect_only_changed(before, {{kA.record + kFlags2, kA.record + kFlags2 + 1}});
        EXPECT_EQ(faked(sym::battle::battle_side_flag_store).call().a[1], 1u);
        EXPECT_EQ(faked(sym::model_animate).call().a[0], kA.list);
        EXPECT_EQ(faked(sym::model_animate).call().a[1], kA.node);
        const auto& keep = faked(sym::battle_core::fighter_keep_spacing);
        ASSERT_EQ(keep.count(), role == 2 ? 1u : 0u);
        if (role == 2) {
            EXPECT_EQ(keep.call().a[1], 1u);
        }
    }
}

TEST_F(NeutralTest, AWalkCycleEndingInTheStandClearsThePairAndStartsTheStand) {
    struct Case {
        const char* name;
        bool rear;
        uint32_t role, stance;
        std::vector<uint32_t> block;
        uint32_t role_after;
    };
    const Case cases[] = {
        {"plain", false, 1, 0, {kStandId, 0x00000001, kOne}, 0},
        {"mirrored", false, 2, 3, {kStandId, 0x00000011, kOne}, 0},
        {"rear leader", true, 1, 0, {kRearLeaderStand, 0x00000001, kOne}, 1},
        {"rear follower mirrored", true, 2, 3, {kRearFollowerStand, 0x00000011, kOne}, 2},
        {"rear without a role", true, 0, 0, {kRearFollowerStand, 0x00000001, kOne}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake_all({sym::battle_core::fighter_keep_spacing, sym::model_animate, sym::model_set_parts_vec3_18});
        cycle_ends(true);
        set_anim(kA, 0x019000A5);
        set_rear(kA.record, c.rear);
        set_stance(kA.record, c.stance);
        set_fields(kA.record, {c.role, 4, 1});
        set_fields(kB.record, {c.role == 1 ? 2u : 1u, 4, 1});
        run(sym::battle_core::func_8035E438_1319108, kA);
        EXPECT_TRUE(fields_of(kA.record) == (PairFields{c.role_after, 0, 0}));
        const uint32_t other_role = c.rear ? (c.role == 1 ? 2u : 1u) : 0u;
        EXPECT_TRUE(fields_of(kB.record) == (PairFields{other_role, 0, 0}));
        ASSERT_EQ(calls_of(sym::battle_core::fighter_keep_spacing), 1u);
        EXPECT_EQ(faked(sym::battle_core::fighter_keep_spacing).call().a[1], 0u);
        EXPECT_EQ(block_at(kA.node + 0x1C), c.block);
        ASSERT_EQ(calls_of(sym::model_set_parts_vec3_18), 1u);
        EXPECT_EQ(faked(sym::model_set_parts_vec3_18).call().a[0], kA.list);
        EXPECT_EQ(started(0), c.block);
    }
}

TEST_F(NeutralTest, StandPlaysOnWithASpacingStepAndClearsTheWalk) {
    struct Case {
        const char* name;
        Side s;
        uint16_t frame;
        bool rear;
        bool marks;
    };
    const Case cases[] = {
        {"side A at frame 3", kA, 3, false, true},
        {"side A at frame 2", kA, 2, false, false},
        {"side B at frame 3", kB, 3, false, false},
        {"rear mode at frame 3", kA, 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake_all({sym::battle_core::fighter_keep_spacing, sym::model_animate, sym::model_flags_set_0100,
                  sym::battle::battle_side_flag_store, sym::battle_core::func_803711E8_132BEB8});
        const Side& other = c.s.process == kA.process ? kB : kA;
        set_anim(c.s, c.rear ? kRearLeaderStand : kStandId);
        put16(c.s.node + 0x20, c.frame);
        set_rear(c.s.record, c.rear);
        set_fields(c.s.record, {1, 2, 1});
        set_fields(other.record, {2, 2, 1});
        run(sym::battle_core::func_8035E438_1319108, c.s);
        EXPECT_EQ(faked(sym::battle::battle_side_flag_store).call().a[1], 0u);
        EXPECT_EQ(calls_of(sym::model_animate), 1u);
        EXPECT_EQ(faked(sym::battle_core::fighter_keep_spacing).call().a[1], 0u);
        EXPECT_EQ(faked(sym::model_flags_set_0100).call().a[0], c.s.list);
        EXPECT_EQ(faked(sym::model_flags_set_0100).call().a[1], c.s.node + 0x22);
        EXPECT_TRUE(fields_of(c.s.record) == (PairFields{c.rear ? 1u : 0u, 0, 0}));
        EXPECT_TRUE(fields_of(other.record) == (PairFields{c.rear ? 2u : 0u, 0, 0}));
        const auto& mark = faked(sym::battle_core::func_803711E8_132BEB8);
        ASSERT_EQ(mark.count(), c.marks ? 1u : 0u);
        if (c.marks) {
            EXPECT_EQ(mark.call().a[0], c.s.process);
            EXPECT_EQ(mark.call().a[1], c.s.list);
            EXPECT_EQ(mark.call().a[2], 4u);
        }
        EXPECT_NE(get32(c.s.record + kFlags2) & pair::kReady, 0u);
    }
}

TEST_F(NeutralTest, AnyOtherAnimationBlendsIntoTheStandWithoutWritingTheModel) {
    struct Case {
        bool rear;
        uint32_t role, stance, id;
    };
    for (const Case& c :
         {Case{false, 0, 3, kStandId}, Case{true, 1, 0, kRearLeaderStand}, Case{true, 2, 3, kRearFollowerStand}}) {
        for (uint32_t handler : {sym::battle_core::func_8035E438_1319108, sym::battle_core::func_8035E89C_131956C}) {
            SCOPED_TRACE(testing::Message()
                         << c.rear << c.role << (handler == sym::battle_core::func_8035E438_1319108));
            fake_all({sym::model_animate_ex, sym::model_animate, sym::model_set_parts_vec3_18});
            set_anim(kB, kOtherId);
            put32(kB.node + 0x20, 0x00050000);
            set_rear(kB.record, c.rear);
            set_field(kB.record, pair::kRole, c.role);
            set_stance(kB.record, c.stance);
            const auto before = snapshot();
            run(handler, kB, {0x0400});
            expect_only_changed(before, {{kB.record + kFlags2, kB.record + kFlags2 + 1}});
            const auto& blend = faked(sym::model_animate_ex);
            ASSERT_EQ(blend.count(), 1u);
            EXPECT_EQ(blend.call().a[0], kB.list);
            EXPECT_EQ(blend.call().a[1], kB.node);
            EXPECT_EQ(blend.call().a[2], c.id);
            EXPECT_EQ(blend.call().a[3], 0x00000001u);  // flags as stored, even mirrored
            EXPECT_EQ(blend.call().stack[0], kOne);
            EXPECT_EQ(blend.call().stack[1], 10u);
            EXPECT_EQ(calls_of(sym::model_animate), 0u);
            EXPECT_EQ(calls_of(sym::model_set_parts_vec3_18), 0u);
        }
    }
}

// ---- the paired walk ----

TEST_F(NeutralTest, WalkDirectionClassesAndTheirSteps) {
    struct Case {
        Side s;
        uint32_t stance;
        bool rear;
        uint32_t d, own, other, cls;
    };
    const Case cases[] = {
        {kA, 0, false, 0x0000, 0x01900082, 0x01900083, 1},
        {kA, 0, false, 0x03FF, 0x01900082, 0x01900083, 1},
        {kA, 0, false, 0x0400, 0x01900088, 0x01900089, 4},
        {kA, 0, false, 0x0C00, 0x01900088, 0x01900089, 4},
        {kA, 0, false, 0x0C01, 0x01900084, 0x01900085, 2},
        {kA, 0, false, 0x13FF, 0x01900084, 0x01900085, 2},
        {kA, 0, false, 0x1400, 0x01900086, 0x01900087, 3},
        {kA, 0, false, 0x1C00, 0x01900086, 0x01900087, 3},
        {kA, 0, false, 0x1C01, 0x01900082, 0x01900083, 1},
        {kB, 0, false, 0x0400, 0x01900088, 0x01900089, 4},  // side B measures from the axis + a half turn
        // The mirrored stance swaps the sideways classes.
        {kA, 3, false, 0x0600, 0x01900086, 0x01900087, 3},
        {kA, 3, false, 0x1A00, 0x01900088, 0x01900089, 4},
        {kA, 3, false, 0x0000, 0x01900082, 0x01900083, 1},
        {kA, 3, false, 0x1000, 0x01900084, 0x01900085, 2},
        // Rear mode: ahead within a quarter turn either way, else back; the stance does not count.
        {kA, 0, true, 0x07FF, 0x019000A2, 0x019000A3, 1},
        {kA, 3, true, 0x0800, 0x019000A4, 0x019000A5, 2},
        {kA, 0, true, 0x1801, 0x019000A2, 0x019000A3, 1},
        {kA, 3, true, 0x1800, 0x019000A4, 0x019000A5, 2},
    };
    put16(sym::battle_axis, 0x1900);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "d " << c.d << " stance " << c.stance << " rear " << c.rear);
        fake_all({sym::battle_core::fighter_keep_spacing, sym::model_animate, sym::model_set_parts_vec3_18,
                  sym::process_list_objects, sym::battle_core::func_803711E8_132BEB8});
        cycle_ends(true);
        const Side& other = c.s.process == kA.process ? kB : kA;
        set_anim(c.s, 0x01900082);
        set_rear(c.s.record, c.rear);
        set_stance(c.s.record, c.stance);
        const uint32_t facing = c.s.process == kA.process ? 0x1900 : 0x2900;
        // The direction argument is an s16: a negative one wraps the same way.
        const uint32_t dir = facing + c.d - 0x4000;
        run(sym::battle_core::func_8035E89C_131956C, c.s, {dir});
        EXPECT_EQ(field(c.s.record, pair::kStep), c.cls);
        EXPECT_EQ(field(other.record, pair::kStep), c.cls);
        const uint32_t flags = c.stance == 3 ? 0x10 : 0;
        ASSERT_EQ(calls_of(sym::model_set_parts_vec3_18), 2u);
        EXPECT_EQ(started(0), (std::vector<uint32_t>{c.own, flags, kOne}));
        EXPECT_EQ(started(1), (std::vector<uint32_t>{c.other, flags, kOne}));
    }
}

TEST_F(NeutralTest, AWalkCycleEndStartsTheNextStepOnBothFighters) {
    for (bool rear : {false, true}) {
        SCOPED_TRACE(rear);
        fake_all({sym::battle_core::fighter_keep_spacing, sym::model_animate, sym::model_set_parts_vec3_18,
                  sym::process_list_objects, sym::battle_core::func_803711E8_132BEB8});
        cycle_ends(true);
        set_anim(kB, 0x01900086);
        set_rear(kB.record, rear);
        set_stance(kB.record, 3);  // the walking fighter's stance mirrors both steps
        set_stance(kA.record, 0);  // the other fighter's own stance does not count
        set_fields(kB.record, {2, 3, 1});
        set_fields(kA.record, {1, 3, 1});
        put16(sym::battle_axis, 0);
        run(sym::battle_core::func_8035E89C_131956C, kB, {0x1000});  // straight ahead for side B
        const uint32_t own_id = rear ? 0x019000A2 : 0x01900082, other_id = own_id + 1;
        EXPECT_TRUE(fields_of(kB.record) == (PairFields{rear ? 2u : 1u, 1, 1}));
        EXPECT_TRUE(fields_of(kA.record) == (PairFields{rear ? 1u : 2u, 1, 1}));
        EXPECT_NE(get32(kB.record + kFlags2) & pair::kReady, 0u);
        EXPECT_EQ(block_at(kB.node + 0x1C), (std::vector<uint32_t>{own_id, 0x10, kOne}));
        EXPECT_EQ(block_at(kA.node + 0x1C), (std::vector<uint32_t>{other_id, 0x10, kOne}));
        // Spacing, the point child, the own step, then the other's step on its listed parts.
        EXPECT_EQ(
            calls_among({sym::battle_core::fighter_keep_spacing, sym::battle_core::func_803711E8_132BEB8,
                         sym::model_set_parts_vec3_18, sym::process_list_objects}),
            (std::vector<uint32_t>{sym::battle_core::fighter_keep_spacing, sym::battle_core::func_803711E8_132BEB8,
                                   sym::model_set_parts_vec3_18, sym::process_list_objects,
                                   sym::model_set_parts_vec3_18, sym::process_list_objects}));
        EXPECT_EQ(faked(sym::battle_core::fighter_keep_spacing).call().a[1], 0u);
        EXPECT_EQ(faked(sym::battle_core::func_803711E8_132BEB8).call().a[2], 3u);
        EXPECT_EQ(faked(sym::model_set_parts_vec3_18).call(0).a[0], kB.list);
        EXPECT_EQ(faked(sym::model_set_parts_vec3_18).call(1).a[0], sym::process_object_list);
        EXPECT_EQ(faked(sym::process_list_objects).call(0).a[0], kA.process);
        EXPECT_EQ(faked(sym::process_list_objects).call(1).a[0], kB.process);
    }
}

TEST_F(NeutralTest, WalkCycleRunningOnlyKeepsTheFollowersSpacing) {
    for (uint32_t role : {1u, 2u}) {
        SCOPED_TRACE(role);
        fake_all({sym::battle_core::fighter_keep_spacing, sym::model_animate, sym::model_set_parts_vec3_18});
        set_anim(kA, 0x019000A3);
        set_fields(kA.record, {role, 2, 1});
        const auto before = snapshot();
        run(sym::battle_core::func_8035E89C_131956C, kA, {0x0123});
        expect_only_changed(before, {{kA.record + kFlags2, kA.record + kFlags2 + 1}});
        EXPECT_EQ(calls_of(sym::model_set_parts_vec3_18), 0u);
        const auto& keep = faked(sym::battle_core::fighter_keep_spacing);
        ASSERT_EQ(keep.count(), role == 2 ? 1u : 0u);
        if (role == 2) {
            EXPECT_EQ(keep.call().a[1], 1u);
        }
    }
}

TEST_F(NeutralTest, WalkFromAStandStartsBothStepsWithoutTouchingRolesOrDirection) {
    fake_all({sym::battle_core::fighter_keep_spacing, sym::model_animate, sym::model_set_parts_vec3_18,
              sym::process_list_objects, sym::battle_core::func_803711E8_132BEB8});
    set_anim(kA, kStandId);
    set_fields(kA.record, {0, 0, 0});
    set_fields(kB.record, {0, 0, 0});
    put16(sym::battle_axis, 0x0100);
    run(sym::battle_core::func_8035E89C_131956C, kA, {0x0100 + 0x1000});
    EXPECT_TRUE(fields_of(kA.record) == (PairFields{0, 0, 1}));
    EXPECT_TRUE(fields_of(kB.record) == (PairFields{0, 0, 1}));
    EXPECT_EQ(calls_of(sym::model_animate), 0u);
    EXPECT_EQ(calls_of(sym::battle_core::fighter_keep_spacing), 0u);
    EXPECT_EQ(calls_of(sym::battle_core::func_803711E8_132BEB8), 0u);
    ASSERT_EQ(calls_of(sym::model_set_parts_vec3_18), 2u);
    EXPECT_EQ(started(0), (std::vector<uint32_t>{0x01900084, 0, kOne}));
    EXPECT_EQ(started(1), (std::vector<uint32_t>{0x01900085, 0, kOne}));
}

}  // namespace
