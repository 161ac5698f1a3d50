// The enemy module of game file 79: the approach (Z-held walk beyond its
// approach distance, full tilt at full power), the step away short of power,
// the answers and the combo of close range, the special stance bits, the move
// choice cycle, the choice state's triggers, the spawns and the part-damage
// kind action.
#include <string>

#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m79 = sym::enemy79;

constexpr uint32_t kStance = 0x00200000u;
constexpr uint32_t kStatusSet = 0x80000000u, kStatusHalf = 0x10000000u;
constexpr uint32_t kTimer = 0x98, kGuard = 0x312, kStanceFlag = 0x390, kStanceGauge = 0x44;
constexpr uint32_t kSpecial = 0x18;
constexpr double kApproach = 30.0;

class Module79 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m79::enemy_module_main_state;
        putd(m79::enemy_approach_distance, kApproach);
        atan2_ = &fake(sym::angle_atan2).returns(0);
        by_damage_ = &fake(sym::battle::battle_kind_action_aim);
    }
    void putd(uint32_t a, double d) {
        uint64_t b;
        std::memcpy(&b, &d, 8);
        put32(a, static_cast<uint32_t>(b >> 32));
        put32(a + 4, static_cast<uint32_t>(b));
    }
    int16_t timer() const { return static_cast<int16_t>(get16(kSteer + kTimer)); }
    testkit::Fake *atan2_ = nullptr, *by_damage_ = nullptr;
};

using Module79Steering = Module79;

TEST_F(Module79Steering, GateAndTheAltWaitStopTheSteering) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        distance(40.0f);
        angle = 0x400;
        steer();
        ASSERT_NO_FATAL_FAILURE(expect_alt_wait(10)) << a;
        EXPECT_EQ(wait_->count(), 0u);
        EXPECT_EQ(get16(input + em::kInputHeld), 0x2000u) << a;
        EXPECT_EQ(get16((a ? kInputB : kInputA) + em::kInputHeld), 0u) << a;
    }
    struct Case {
        const char* what;
        uint8_t phase;
        uint32_t own_flags;
        uint32_t waiting;
        uint8_t latch_after;
    };
    const Case cases[] = {
        {"stance bits clear", 5, 0, 0, 1},
        {"class 1", 5, kStance | (1u << 25), 0, 1},
        {"busy", 5, kStance | 0x00010000u, 0, 1},
        {"phase 6", 6, kStance, 0, 1},
        {"phase 7 turns the move latch", 7, 0, 0, 2},
        {"alt wait counting", 5, kStance, 1, 1},
        {"alt wait pressing R", 5, kStance, 2, 1},
    };
    for (const Case& c : cases) {
        reset();
        distance(40.0f);
        put8(kSteer + em::kAiMoveLatch, 1);
        put8(sym::battle_phase, c.phase);
        put32(own + rec::kFlags, c.own_flags);
        wait_alt_->returns(c.waiting);
        steer();
        EXPECT_EQ(wait_alt_->count(), c.waiting ? 1u : 0u) << c.what;
        EXPECT_EQ(get16(input + em::kInputHeld), 0u) << c.what;
        EXPECT_EQ(angle_->count(), 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
    }
}

TEST_F(Module79Steering, SpecialStanceBitsAreClearedWhenBothAreSetAndOneAloneHoldsTheSteering) {
    struct Case {
        const char* what;
        uint8_t bits, flag;
        uint8_t bits_after;
        bool steers;
    };
    const Case cases[] = {
        {"both set, flag raised", 0x18, 1, 0x00, true}, {"both set, flag down", 0x18, 0, 0x00, true},
        {"one set, flag raised", 0x08, 1, 0x08, false}, {"the other set, flag raised", 0x10, 1, 0x10, false},
        {"one set, flag down", 0x10, 0, 0x10, true},    {"flag 2", 0x08, 2, 0x08, true},
    };
    for (const Case& c : cases) {
        reset();
        distance(40.0f);
        put32(own + rec::kFlags, kStance | 0x0000A0E0u | c.bits);
        put8(own + kStanceFlag, c.flag);
        steer();
        EXPECT_EQ(get32(own + rec::kFlags), kStance | 0x0000A0E0u | c.bits_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputHeld), c.steers ? 0x2000u : 0u) << c.what;
    }
}

TEST_F(Module79Steering, ApproachWalksWithZBeyondItsDistanceAndFourteenFramesMore) {
    angle = 0x400;
    put8(kSteer + em::kAiMoveLatch, 1);
    put8(own + em::kStateByte, 0xF2);
    distance(30.01f);
    steer();
    EXPECT_EQ(get16(input + em::kInputHeld), 0x2000u);
    EXPECT_EQ(stick_x(), stick_x_toward(0x400, 40.0f));
    EXPECT_EQ(stick_y(), stick_y_toward(0x400, 40.0f));
    EXPECT_EQ(timer(), 14);
    EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u);
    EXPECT_EQ(get8(own + em::kStateByte), 0xF0u);
    distance(30.0f);  // not beyond: the timer runs down
    for (int frame = 1; frame <= 14; frame++) {
        clear_input();
        steer();
        ASSERT_EQ(get16(input + em::kInputHeld), 0x2000u) << frame;
        ASSERT_EQ(stick_y(), stick_y_toward(0x400, 40.0f)) << frame;
    }
    EXPECT_EQ(timer(), 0);
    // Short of full power the stick is left as it was.
    put16(own + rec::kPower, 99);
    clear_input();
    put16(input + em::kInputStickX, 0x1234);
    steer();
    EXPECT_EQ(get16(input + em::kInputStickX), 0x1234u);
    EXPECT_EQ(get16(input + em::kInputHeld), 0u);
    // At full power it pushes at full tilt without Z.
    put16(own + rec::kPower, 100);
    put16(sym::camera_view_yaw, 0x2500);  // V = 0x300
    steer();
    EXPECT_EQ(get16(input + em::kInputHeld), 0u);
    EXPECT_EQ(stick_x(), stick_x_toward(0x700, 80.0f));
    EXPECT_EQ(stick_y(), stick_y_toward(0x700, 80.0f));
    EXPECT_EQ(timer(), 0);
    EXPECT_EQ(get8(kSteer + em::kAiEngaged), 0u);
}

TEST_F(Module79Steering, ApproachDistanceIsReadFromTheModulesData) {
    for (double k : {20.0, 50.0}) {
        reset();
        putd(m79::enemy_approach_distance, k);
        distance(40.0f);
        put16(own + rec::kPower, 100);
        steer();
        EXPECT_EQ(get16(input + em::kInputHeld), k < 40.0 ? 0x2000u : 0u) << k;
        EXPECT_EQ(timer(), k < 40.0 ? 14 : 0) << k;
    }
}

TEST_F(Module79Steering, CloseRangeEntryStepAwayAndLettingGo) {
    struct Case {
        const char* what;
        float dist;
        uint8_t engaged;
        int16_t power;
        int16_t timer;
        uint8_t engaged_after;
        int16_t timer_after;
        bool steps;
        bool answers;
    };
    const Case cases[] = {
        {"engages below 15", 14.99f, 0, 50, 0, 1, 0, false, false},
        {"exactly 15 approaches", 15.0f, 0, 100, 0, 0, 0, false, false},
        {"short of power: steps away", 10.0f, 1, 99, 0, 1, 30, true, false},
        {"short of power beyond 20: steps away first", 25.0f, 1, 99, 0, 1, 30, true, false},
        {"short of power, resting: lets go beyond 20", 25.0f, 1, 99, 5, 0, 5, false, false},
        {"full power beyond 20: lets go", 20.01f, 1, 100, 0, 0, 0, false, false},
        {"full power at 20 stays and answers", 20.0f, 1, 100, 0, 1, 0, false, true},
        {"resting at 20 stays", 20.0f, 1, 99, 3, 1, 3, false, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        angle = 0x400;
        if (c.engaged) engaged(6);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put16(kSteer + kTimer, static_cast<uint16_t>(c.timer));
        put32(other + rec::kFlags, kStance | (2u << 25));  // an attack would be answered after these
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(timer(), c.timer_after) << c.what;
        EXPECT_EQ(get8(own + rec::kGestureState), c.steps ? 3u : 0u) << c.what;
        EXPECT_EQ(atan2_->count(), c.steps ? 1u : 0u) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.answers ? 0x8000u : 0u) << c.what;
        if (!c.engaged && c.engaged_after) {
            EXPECT_EQ(get8(kSteer + em::kAiSubstate), 1u) << c.what;
        }
    }
}

TEST_F(Module79Steering, StepAwayAsksForTheStickAngleAwayFromTheOpponent) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        distance(10.0f);
        engaged(1);
        angle = 0x400;                        // away: 0x1400
        put16(sym::camera_view_yaw, 0x2500);  // V = 0x300
        put16(own + rec::kPower, 99);
        put8(own + rec::kGestureFrames, 7);
        atan2_->returns(0x100);
        steer();
        EXPECT_EQ(get8(own + rec::kGestureState), 3u) << a;
        EXPECT_EQ(get8(own + rec::kGestureFrames), 0u) << a;
        EXPECT_EQ(get16(own + rec::kGestureAngle), 0x1E00u) << a;  // (0x100 - 0x300) & 0x1FFF
        ASSERT_EQ(atan2_->count(), 1u);
        EXPECT_FLOAT_EQ(atan2_->call().f12, static_cast<float>(4.0 * std::cos(1.25 * M_PI))) << a;
        EXPECT_FLOAT_EQ(atan2_->call().f14, static_cast<float>(4.0 * std::sin(1.25 * M_PI))) << a;
        EXPECT_EQ(get8(other + rec::kGestureState), 0u) << a;
        EXPECT_EQ(stick_x(), 0) << a;
        EXPECT_EQ(zone_->count() + circle_->count(), 0u) << a;
    }
}

TEST_F(Module79Steering, CloseRangeAnswersAnAttackAndFollowsUpAfterChoosingState2) {
    struct Case {
        const char* what;
        uint32_t cls, field;
        int16_t guard;
        int16_t power;
        uint8_t previous;
        uint32_t faces;
        uint16_t pressed;
        bool combo;
    };
    const Case cases[] = {
        {"turned, guard 1", 0, 1, 1, 100, 0, 0, 0x8000, false},
        {"turned, guard -1", 0, 2, -1, 100, 0, 0, 0x8000, false},
        {"turned, guard 0: no answer", 0, 3, 0, 100, 0, 0, 0, true},
        {"class 2", 2, 0, 0, 100, 0, 0, 0x8000, false},
        {"class 2, short of power (resting)", 2, 0, 0, 99, 0, 0, 0, false},
        {"state 2 chosen, facing", 0, 0, 0, 100, 1, 1, 0x8000, false},
        {"state 2 chosen, not facing", 0, 0, 0, 100, 1, 0, 0, true},
        {"state 2 chosen, short of power", 0, 0, 0, 99, 1, 1, 0, true},
        {"other choice, facing", 0, 0, 0, 100, 2, 1, 0, true},
    };
    for (const Case& c : cases) {
        reset();
        distance(18.0f);
        engaged(3);  // combo step 3 only counts
        put16(kSteer + kTimer, 4);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put32(other + rec::kFlags, kStance | (c.cls << 25) | (c.field << 19));
        put16(other + kGuard, static_cast<uint16_t>(c.guard));
        put8(kChoice + em::kAiSubstateAux, c.previous);
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.combo ? 1u : 0u) << c.what;
        EXPECT_EQ(timer(), 4) << c.what;
    }
}

TEST_F(Module79Steering, ComboSteps) {
    struct Case {
        const char* what;
        uint8_t sub;
        bool status;
        uint8_t state;
        uint8_t special;
        int16_t power;
        uint8_t c;
        uint32_t faces;
        uint8_t latch;
        uint8_t sub_after, latch_after, engaged_after;
        size_t zones, circles;
        uint16_t pressed;
        uint8_t state_byte_after, stance_flag_after;
    };
    const Case cases[] = {
        {"1: status set", 1, true, 0, 0, 100, 1, 0, 0, 3, 0, 1, 0, 0, 0, 0xF1, 0},
        {"1: state 2", 1, false, 2, 0, 100, 1, 0, 0, 3, 0, 1, 0, 0, 0, 0xF1, 0},
        {"1: full power, bits clear: special flag", 1, false, 0, 0, 100, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0xF1, 1},
        {"1: full power, a bit set: zone", 1, false, 0, 0x08, 100, 1, 0, 0, 2, 1, 1, 1, 0, 0, 0xF1, 0},
        {"1: power 70: zone", 1, false, 0, 0, 70, 1, 0, 0, 2, 1, 1, 1, 0, 0, 0xF1, 0},
        {"1: power 69: nothing", 1, false, 0, 0, 69, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0xF1, 0},
        {"2: status, zone bits 1", 2, true, 0, 0, 100, 1, 0, 1, 3, 1, 1, 0, 0, 0, 0xF1, 0},
        {"2: status, zone bits 2", 2, true, 0, 0, 100, 2, 0, 1, 4, 1, 1, 0, 0, 0, 0xF2, 0},
        {"2: status, zone bits 0", 2, true, 0, 0, 100, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0xF0, 0},
        {"2: zone bits 3 wait", 2, false, 0, 0, 100, 3, 0, 1, 2, 1, 1, 0, 0, 0, 0xF3, 0},
        {"4: facing at full power", 4, false, 0, 0, 100, 2, 1, 1, 4, 0, 1, 0, 0, 0x8000, 0xF0, 0},
        {"4: not facing", 4, false, 0, 0, 100, 2, 0, 1, 4, 1, 1, 0, 1, 0, 0xF2, 0},
        {"1 with latch 2 goes to 4", 1, false, 0, 0, 100, 2, 1, 2, 4, 0, 1, 0, 0, 0x8000, 0xF0, 0},
        {"5: nothing", 5, false, 0, 0, 100, 2, 1, 0, 5, 0, 1, 0, 0, 0, 0xF2, 0},
    };
    for (const Case& c : cases) {
        reset();
        distance(18.0f);
        engaged(c.sub);
        put16(kSteer + kTimer, 9);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put32(own + rec::kFlags2, c.status ? kStatusSet : 0);
        put8(own + rec::kActionState, c.state);
        put32(own + rec::kFlags, kStance | c.special);
        put8(own + em::kStateByte, static_cast<uint8_t>(0xF0 | c.c));
        put8(kSteer + em::kAiMoveLatch, c.latch);
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(zone_->count(), c.zones) << c.what;
        EXPECT_EQ(circle_->count(), c.circles) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.state_byte_after) << c.what;
        EXPECT_EQ(get8(own + kStanceFlag), c.stance_flag_after) << c.what;
        EXPECT_EQ(get16(own + kStanceGauge), c.stance_flag_after ? 50u : 0u) << c.what;
        EXPECT_EQ(timer(), c.pressed ? 0 : 9) << c.what;
        if (c.zones) {
            EXPECT_EQ(zone_->call().a[0], input);
            EXPECT_EQ(zone_->call().a[1], own);
        }
        if (c.circles) {
            EXPECT_EQ(circle_->call().a[0], kSteer);
            EXPECT_EQ(circle_->call().a[1], input);
            EXPECT_EQ(circle_->call().a[2], 4u);
        }
    }
}

TEST_F(Module79Steering, ComboStep3LeavesAfterTheTwentySecondFrame) {
    distance(18.0f);
    engaged(3);
    put16(own + rec::kPower, 100);
    for (int frame = 1; frame <= 21; frame++) {
        steer();
        ASSERT_EQ(get8(kSteer + em::kAiSubstate), 3u) << frame;
        ASSERT_EQ(get8(kSteer + em::kAiMark), static_cast<uint32_t>(frame)) << frame;
    }
    steer();
    EXPECT_EQ(get8(kSteer + em::kAiSubstate), 4u);
    EXPECT_EQ(get8(kSteer + em::kAiMark), 0u);
}

using Module79Choice = Module79;

TEST_F(Module79Choice, ReactCountersAnswersItsStatusOrCyclesItsActionStates) {
    struct Case {
        const char* what;
        uint32_t field;
        bool status;
        uint8_t cycle;
        uint32_t draw;
        uint8_t state;
        uint16_t flags_after;
        int variant;  // -1: no move choice
        uint8_t cycle_after, previous_after;
        size_t draws, random_moves;
    };
    const Case cases[] = {
        {"attacked", 1, true, 1, 0, 0x44, 0x10D, -1, 1, 9, 0, 1},
        {"status set", 0, true, 1, 1, 2, 0x107, 1, 1, 9, 1, 0},
        {"cycle 0", 0, false, 0, 0, 1, 0x105, 1, 1, 0, 0, 0},
        {"cycle 1", 0, false, 1, 0, 2, 0x105, 0, 2, 1, 1, 0},
        {"cycle 2", 0, false, 2, 0, 1, 0x105, 1, 3, 2, 0, 0},
        {"cycle 3", 0, false, 3, 0, 1, 0x105, 1, 0, 3, 0, 0},
        {"cycle 4: no choice", 0, false, 4, 0, 0x44, 0x105, -1, 4, 9, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        distance(10.0f);
        put32(other + rec::kFlags, kStance | (c.field << 19));
        put32(own + rec::kFlags2, c.status ? kStatusSet : 0);
        put16(kChoice + em::kAiReactFlags, 0x105);
        put8(kChoice + em::kAiSubstate, c.cycle);
        put8(kChoice + em::kAiSubstateAux, 9);
        put8(own + rec::kActionState, 0x44);
        put8(own + rec::kMoveIndex, 0x33);
        draws = {c.draw};
        call(m79::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(get8(own + rec::kActionState), c.state) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), 0x33u) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiSubstate), c.cycle_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiSubstateAux), c.previous_after) << c.what;
        ASSERT_EQ(choose_->count(), c.variant < 0 ? 0u : 1u) << c.what;
        if (c.variant >= 0) {
            EXPECT_EQ(choose_->call().a[0], kChoice);
            EXPECT_EQ(choose_->call().a[1], own);
            EXPECT_EQ(choose_->call().a[2], static_cast<uint32_t>(c.variant)) << c.what;
        }
        ASSERT_EQ(random_->count(), c.draws) << c.what;
        if (c.draws) {
            EXPECT_EQ(random_->call().a[0], 2u);
        }
        EXPECT_EQ(random_move_->count(), c.random_moves) << c.what;
    }
}

TEST_F(Module79Choice, ChoiceStateTriggers) {
    struct Case {
        const char* what;
        uint16_t flags;
        uint32_t status, other_status;
        uint32_t field;
        uint8_t special;
        uint32_t mask_change;
        bool reacts;
        uint16_t flags_after;
        size_t masks;
    };
    const uint32_t half = kStatusSet | kStatusHalf;
    const Case cases[] = {
        {"special bits both set", 0x0E, 0, 0, 0, 0x18, 0, true, 0x0E, 0},
        {"part mask changed", 0x0E, 0, 0, 0, 0, 1, true, 0x0E, 1},
        {"attacked", 0x06, 0, 0, 1, 0, 0, true, 0x06, 1},
        {"attacked, countered", 0x0E, 0, 0, 1, 0, 0, false, 0x0E, 1},
        {"status", 0x0C, kStatusSet, 0, 0, 0, 0, true, 0x0C, 1},
        {"status, answered: flags reset", 0x02, kStatusSet, 0, 0, 0, 0, true, 0, 1},
        {"status, answered, opponent's status set", 0x02, kStatusSet, kStatusSet, 0, 0, 0, false, 0x02, 1},
        {"half status", 0x0A, half, 0, 0, 0, 0, true, 0x0A, 1},
        {"half status, answered: flags reset", 0x04, half, 0, 0, 0, 0, true, 0, 1},
        {"half status, answered, attacked", 0x0C, half, 0, 2, 0, 0, false, 0x0C, 1},
        {"half alone: flags reset", 0x04, kStatusHalf, 0, 0, 0, 0, true, 0, 1},
        {"flags left over: reset", 0x08, 0, 0, 0, 0, 0, true, 0, 1},
        {"flags left over, opponent's status set", 0x08, 0, kStatusSet, 0, 0, 0, false, 0x08, 1},
        {"no flags", 0, 0, 0, 0, 0, 0, false, 0, 1},
        {"one special bit", 0x08, 0, 0, 0, 0x10, 0, true, 0, 1},
    };
    for (const Case& c : cases) {
        reset();
        auto& react = fake(m79::enemy_module_react);
        distance(10.0f);
        put16(kChoice + em::kAiReactFlags, c.flags);
        put32(own + rec::kFlags2, c.status);
        put32(other + rec::kFlags2, c.other_status);
        put32(own + rec::kFlags, kStance | c.special);
        put32(other + rec::kFlags, kStance | (c.field << 19));
        put8(kChoice + em::kAiMaskChanged, 7);
        mask_->returns(c.mask_change);
        call(m79::enemy_module_alt_state, {kChoice});
        expect_chose_again(react, c.reacts, c.what);
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiMaskChanged), c.mask_change ? 0u : 7u) << c.what;
        EXPECT_EQ(mask_->count(), c.masks) << c.what;
    }
}

TEST_F(Module79Choice, ChoiceStateSkipsInTheSpecialStanceAndParksInPhase7) {
    struct Case {
        const char* what;
        uint8_t flag, special, phase, gate;
        uint8_t gate_after;
        size_t reacts, gotos;
    };
    const Case cases[] = {
        {"special stance: skipped turn waits", 1, 0x08, 5, 2, 2, 0, 0},
        {"special stance: phase 7 waits", 1, 0x10, 7, 0, 0, 0, 0},
        {"flag without bits: skipped turn", 1, 0, 5, 2, 0, 1, 0},
        {"phase 6 holds", 0, 0, 6, 0, 1, 0, 0},
        {"phase 7 parks", 0, 0x08, 7, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        reset();
        auto& react = fake(m79::enemy_module_react);
        put8(own + kStanceFlag, c.flag);
        put32(own + rec::kFlags, kStance | c.special);
        put8(sym::battle_phase, c.phase);
        put8(kChoice + em::kAiChoiceGate, c.gate);
        call(m79::enemy_module_alt_state, {kChoice});
        EXPECT_EQ(get8(kChoice + em::kAiChoiceGate), c.gate_after) << c.what;
        EXPECT_EQ(react.count(), c.reacts) << c.what;
        ASSERT_EQ(goto_->count(), c.gotos) << c.what;
        if (c.gotos) {
            EXPECT_EQ(goto_->call().a[1], sym::battle::battle_apply_stored_action_handler);
            EXPECT_EQ(get32(kChoice + em::kAiResumeHandler), m79::enemy_module_alt_state);
        }
    }
}

TEST_F(Module79Choice, SpawnAltRestartsTheCycleOnlyAndChoosesAtOnce) {
    put8(kChoice + em::kAiSubstate, 3);
    put8(kChoice + em::kAiSubstateAux, 2);
    put16(kChoice + em::kAiReactFlags, 0x06);
    distance(10.0f);
    call(m79::enemy_module_spawn_alt, {kChoice});
    EXPECT_EQ(clear_->count(), 0u);
    EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 0x06u);  // the other fields are kept
    // The first choice of the cycle: action state 1.
    EXPECT_EQ(get8(own + rec::kActionState), 1u);
    EXPECT_EQ(get8(kChoice + em::kAiSubstate), 1u);
    EXPECT_EQ(get8(kChoice + em::kAiSubstateAux), 0u);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kChoice);
    EXPECT_EQ(goto_->call().a[1], m79::enemy_module_alt_state);

    // The cycle goes on 2, 1, 1 and starts over; action state 2 marks the previous value 1.
    const uint8_t states[] = {2, 1, 1, 1, 2};
    const uint8_t previous[] = {1, 2, 3, 0, 1};
    for (int i = 0; i < 5; i++) {
        call(m79::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(get8(own + rec::kActionState), states[i]) << i;
        EXPECT_EQ(get8(kChoice + em::kAiSubstateAux), previous[i]) << i;
    }

    call(m79::enemy_module_spawn, {kSteer});
    EXPECT_EQ(clear_->call().a[0], kSteer);
    EXPECT_EQ(goto_->call(1).a[1], m79::enemy_module_main_state);
}

TEST_F(Module79Choice, Kind249TakesTheKindActionByPartDamage) {
    ASSERT_NO_FATAL_FAILURE(expect_kind_processes(249, m79::enemy_choice_descriptor, m79::enemy_steer_descriptor,
                                                  m79::enemy_module_spawn_alt, m79::enemy_module_spawn));

    constexpr uint32_t kQ = 0x80302000;
    for (uint32_t r : {sym::combatant_a, sym::combatant_b}) {
        reset();
        put16(kFighterA + 0x36, 249);
        put16(kFighterB + 0x36, 249);
        put16(r + rec::kPower, 100);
        call(sym::battle::func_8022ABD8_10F4AF8, {kQ, r});
        ASSERT_EQ(by_damage_->count(), 1u);
        EXPECT_EQ(by_damage_->call().a[0], kQ);
        EXPECT_EQ(by_damage_->call().a[1], r);
        EXPECT_EQ(default_->count(), 0u);
        EXPECT_EQ(get8(kQ + em::kKindActionResult), 0u);
    }
}

}  // namespace
