// The enemy module of game file 77: the approach with its Z-hold count, the
// long-range press in action state 12, close range from half power with its
// attack gate and sub-states (R on every fourth hit taken), the move choice
// with the long-range move, the choice state's triggers and parking, the
// spawns and the default kind action.
#include <deque>
#include <string>
#include <vector>

#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m77 = sym::enemy77;

constexpr uint32_t kStance = 0x00200000u;
constexpr uint32_t kStatusSet = 0x80000000u, kStatusHalf = 0x10000000u;
constexpr uint32_t kGuard = 0x312, kHitsTaken = 0x2FC, kKeepsNear = 0x396;

class Module77 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        main_state = m77::enemy_module_main_state;
    }
    void clear_input() {
        for (uint32_t o : {em::kInputHeld, em::kInputPressed, em::kInputStickX, em::kInputStickY}) put16(input + o, 0);
    }
    int16_t hold_count() const { return static_cast<int16_t>(get16(kSteer + em::kAiHoldCount)); }
};

using Module77Steering = Module77;

TEST_F(Module77Steering, ApproachHoldsZForTwentyFramesAfterTheOpponentWasFar) {
    angle = 0x400;
    distance(55.0f);
    steer();
    EXPECT_EQ(get16(input + em::kInputHeld), 0x2000u);
    EXPECT_EQ(stick_x(), stick_x_toward(0x400, 40.0f));
    EXPECT_EQ(hold_count(), 19);
    distance(40.0f);
    for (int frame = 1; frame <= 19; frame++) {
        clear_input();
        steer();
        EXPECT_EQ(get16(input + em::kInputHeld), 0x2000u) << frame;
        EXPECT_EQ(stick_y(), stick_y_toward(0x400, 40.0f)) << frame;
    }
    // The 20th frame: full tilt beyond 30, nothing held; the count goes on below zero.
    clear_input();
    steer();
    EXPECT_EQ(get16(input + em::kInputHeld), 0u);
    EXPECT_EQ(stick_x(), stick_x_toward(0x400, 80.0f));
    EXPECT_EQ(stick_y(), stick_y_toward(0x400, 80.0f));
    EXPECT_EQ(hold_count(), -1);
    put16(kSteer + em::kAiHoldCount, static_cast<uint16_t>(-5));
    distance(30.0f);  // not beyond 30: half tilt
    clear_input();
    steer();
    EXPECT_EQ(get16(input + em::kInputHeld), 0u);
    EXPECT_EQ(stick_y(), stick_y_toward(0x400, 40.0f));
    EXPECT_EQ(hold_count(), -6);
    distance(50.01f);  // far again
    steer();
    EXPECT_EQ(get16(input + em::kInputHeld), 0x2000u);
    EXPECT_EQ(hold_count(), 19);

    // A count that has run all the way down stays there: no wrap into a long hold.
    put16(kSteer + em::kAiHoldCount, static_cast<uint16_t>(INT16_MIN + 1));
    distance(40.0f);
    for (int16_t expected : {INT16_MIN, INT16_MIN}) {
        clear_input();
        steer();
        EXPECT_EQ(get16(input + em::kInputHeld), 0u);
        EXPECT_EQ(hold_count(), expected);
    }
}

TEST_F(Module77Steering, LongRangePressNeedsFullPowerStateTwelveFacingAndDistance) {
    struct Case {
        const char* what;
        int16_t power;
        uint8_t state;
        uint32_t faces;
        float dist;
        bool presses;
    };
    const Case cases[] = {
        {"all met", 100, 12, 1, 30.01f, true},     {"short of power", 99, 12, 1, 40.0f, false},
        {"other state", 100, 19, 1, 40.0f, false}, {"not facing", 100, 12, 0, 40.0f, false},
        {"exactly 30", 100, 12, 1, 30.0f, false},
    };
    for (const Case& c : cases) {
        reset();
        angle = 0x400;
        distance(c.dist);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put8(own + rec::kActionState, c.state);
        put8(kSteer + em::kAiMoveLatch, 1);
        put16(kSteer + em::kAiHoldCount, 3);
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.presses ? 0x8000u : 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.presses ? 0u : 2u) << c.what;
        EXPECT_EQ(stick_y() != 0, !c.presses) << c.what;
        EXPECT_EQ(hold_count(), c.presses ? 3 : 2) << c.what;
    }
}

TEST_F(Module77Steering, GateAndAltWaitCheckStopTheSteering) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        angle = 0x400;
        distance(40.0f);
        steer();
        ASSERT_EQ(wait_alt_->count(), 1u) << a;
        EXPECT_EQ(wait_alt_->call().a[0], kSteer);
        EXPECT_EQ(wait_alt_->call().a[1], own);
        EXPECT_EQ(wait_alt_->call().a[2], input);
        EXPECT_EQ(wait_alt_->call().a[3], 20u);
        EXPECT_EQ(stick_y(), stick_y_toward(0x400, 80.0f)) << a;
        EXPECT_EQ(get16((a ? kInputB : kInputA) + em::kInputStickY), 0u) << a;
    }
    struct Case {
        const char* what;
        uint8_t phase;
        uint32_t own_flags;
        uint32_t waiting;
    };
    const Case cases[] = {{"phase 7", 7, kStance, 0},
                          {"busy", 5, kStance | 0x00040000u, 0},
                          {"stance bits clear", 5, 0, 0},
                          {"stance wait counting", 5, kStance, 2}};
    for (const Case& c : cases) {
        reset();
        distance(40.0f);
        put8(sym::battle_phase, c.phase);
        put32(own + rec::kFlags, c.own_flags);
        wait_alt_->returns(c.waiting);
        steer();
        EXPECT_EQ(wait_alt_->count(), c.waiting ? 1u : 0u) << c.what;
        EXPECT_EQ(angle_->count(), 0u) << c.what;
        EXPECT_EQ(get16(kSteer + em::kAiHoldCount), 0u) << c.what;
    }
}

TEST_F(Module77Steering, CloseRangeFromHalfPowerBelow15AndLetGoBeyond20) {
    struct Case {
        float dist;
        uint8_t engaged;
        int16_t power;
        uint8_t engaged_after, sub_after;
        size_t circles;
        bool approach;
    };
    const Case cases[] = {
        {14.99f, 0, 51, 1, 1, 0, false},  // engages; nothing else this frame
        {15.0f, 0, 51, 0, 0, 0, true},    // not below 15
        {10.0f, 0, 50, 0, 0, 0, true},    // short of power
        {10.0f, 1, 50, 1, 1, 0, true},    // short of power while engaged: approach, engagement kept
        {20.0f, 1, 60, 1, 1, 1, false},   // exactly 20 stays: circles below 71 power
        {20.01f, 1, 60, 0, 0, 0, false},  // let go
    };
    for (const Case& c : cases) {
        reset();
        angle = 0x400;
        distance(c.dist);
        if (c.engaged) engaged(1);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.dist << " " << c.power;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.dist << " " << c.power;
        EXPECT_EQ(circle_->count(), c.circles) << c.dist << " " << c.power;
        EXPECT_EQ(stick_y() != 0, c.approach) << c.dist << " " << c.power;
    }
}

TEST_F(Module77Steering, AnAttackItCannotSitOutIsAnsweredWithAOnlyAtFullPower) {
    struct Case {
        const char* what;
        uint32_t cls, field;
        int16_t guard, power;
        uint16_t pressed;
        bool runs;
    };
    const Case cases[] = {
        {"no attack", 0, 0, 50, 60, 0, true},
        {"class 2 at full power", 2, 0, 0, 100, 0x8000, false},
        {"class 2 at 60", 2, 0, 0, 60, 0, false},
        {"attack with a short guard", 0, 1, 10, 60, 0, true},
        {"attack with a negative guard", 0, 2, -1, 60, 0, true},
        {"attack with a guard of 11", 0, 3, 11, 99, 0, false},
        {"attack with a guard of 11 at full power", 0, 1, 11, 100, 0x8000, false},
        {"class 1 attack with a short guard", 1, 1, 10, 60, 0, true},
    };
    for (const Case& c : cases) {
        reset();
        distance(10.0f);
        engaged(1);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put32(other + rec::kFlags, kStance | (c.cls << 25) | (c.field << 19));
        put16(other + kGuard, static_cast<uint16_t>(c.guard));
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(zone_->count() + circle_->count(), c.runs ? 1u : 0u) << c.what;
    }
}

TEST_F(Module77Steering, CloseRangeSubStates) {
    struct Case {
        const char* what;
        uint8_t sub;
        bool status;
        uint8_t state, hits;
        int16_t power;
        uint8_t c;
        uint32_t faces;
        uint8_t latch, mark;
        uint8_t sub_after, mark_after, latch_after;
        size_t zones, circles;
        uint16_t pressed;
        uint8_t state_byte_after;
    };
    const Case cases[] = {
        {"1 stance", 1, true, 19, 5, 100, 0, 0, 0, 9, 3, 0, 0, 0, 0, 0, 0xF0},
        {"1 long-range state", 1, false, 19, 5, 100, 0, 0, 0, 9, 4, 9, 0, 0, 0, 0, 0xF0},
        {"1 hit count 5", 1, false, 0, 5, 100, 0, 0, 0, 9, 3, 0, 0, 0, 0, 0x0010, 0xF0},
        {"1 hit count 255", 1, false, 0, 255, 60, 0, 0, 0, 9, 1, 9, 0, 0, 1, 0, 0xF0},
        {"1 power 70", 1, false, 0, 2, 70, 0, 0, 0, 9, 1, 9, 0, 0, 1, 0, 0xF0},
        {"1 power 71", 1, false, 0, 4, 71, 0, 0, 0, 9, 2, 9, 1, 1, 0, 0, 0xF0},
        {"1 latch 2 stays", 1, false, 0, 0, 60, 0, 0, 2, 9, 1, 9, 2, 0, 1, 0, 0xF0},
        {"2 c 2", 2, false, 0, 0, 60, 2, 0, 1, 9, 4, 9, 1, 0, 0, 0, 0xF2},
        {"2 c 0", 2, false, 0, 0, 60, 0, 0, 1, 9, 1, 9, 1, 0, 0, 0, 0xF0},
        {"2 c 1", 2, false, 0, 0, 60, 1, 0, 1, 9, 2, 9, 1, 0, 0, 0, 0xF1},
        {"2 stance c 3", 2, true, 0, 0, 60, 3, 0, 1, 9, 3, 9, 1, 0, 0, 0, 0xF3},
        {"2 stance c 0", 2, true, 0, 0, 60, 0, 0, 1, 9, 1, 9, 1, 0, 0, 0, 0xF0},
        {"3 counting", 3, false, 0, 0, 60, 0, 0, 0, 9, 3, 10, 0, 0, 0, 0, 0xF0},
        {"3 eleventh frame", 3, false, 0, 0, 60, 0, 0, 0, 10, 4, 0, 0, 0, 0, 0, 0xF0},
        {"4 facing at full power", 4, false, 0, 0, 100, 2, 1, 1, 9, 4, 9, 0, 0, 0, 0x8000, 0xF0},
        {"4 facing short of power", 4, false, 0, 0, 99, 2, 1, 1, 9, 4, 9, 1, 0, 1, 0, 0xF2},
        {"4 not facing", 4, false, 0, 0, 100, 2, 0, 1, 9, 4, 9, 1, 0, 1, 0, 0xF2},
        {"0", 0, false, 0, 0, 100, 0, 1, 0, 9, 0, 9, 0, 0, 0, 0, 0xF0},
        {"5", 5, false, 0, 0, 100, 0, 1, 0, 9, 5, 9, 0, 0, 0, 0, 0xF0},
    };
    for (const Case& c : cases) {
        reset();
        distance(10.0f);
        engaged(c.sub);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put32(own + rec::kFlags2, c.status ? kStatusSet : 0);
        put8(own + rec::kActionState, c.state);
        put8(own + kHitsTaken, c.hits);
        put8(own + em::kStateByte, static_cast<uint8_t>(0xF0 | c.c));
        put8(kSteer + em::kAiMoveLatch, c.latch);
        put8(kSteer + em::kAiMark, c.mark);
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.mark_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(zone_->count(), c.zones) << c.what;
        EXPECT_EQ(circle_->count(), c.circles) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.state_byte_after) << c.what;
    }
}

TEST_F(Module77Steering, RAfterAFifthHitThenElevenFramesToTheAttack) {
    distance(10.0f);
    engaged(1);
    put16(own + rec::kPower, 60);
    put8(own + kHitsTaken, 5);
    steer();
    EXPECT_EQ(get16(input + em::kInputPressed), 0x0010u);
    EXPECT_EQ(get8(kSteer + em::kAiSubstate), 3u);
    for (int frame = 1; frame <= 10; frame++) {
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), 3u) << frame;
    }
    steer();
    EXPECT_EQ(get8(kSteer + em::kAiSubstate), 4u);
    EXPECT_EQ(get8(kSteer + em::kAiMark), 0u);
    steer();  // short of power: circles in sub-state 4
    EXPECT_EQ(circle_->count(), 1u);
}

TEST_F(Module77Steering, OpenRangeTurnsTheLatchAndClearsAStanceOfTwo) {
    for (uint8_t c : {2, 3}) {
        reset();
        distance(40.0f);
        put8(kSteer + em::kAiMoveLatch, 1);
        put8(own + em::kStateByte, static_cast<uint8_t>(0xF0 | c));
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u);
        EXPECT_EQ(get8(own + em::kStateByte), c == 2 ? 0xF0u : 0xF3u);
    }
}

using Module77Choice = Module77;

TEST_F(Module77Choice, ReactTakesTheLongRangeMoveOrDrawsFromFive) {
    struct Case {
        const char* what;
        uint32_t field;
        bool status;
        float dist;
        uint16_t flags;
        std::deque<uint32_t> draws;
        uint8_t state, move;
        uint16_t flags_after;
        int mode;  // the choice's mode, -1: no choice
        std::vector<uint32_t> ranges;
        size_t random_moves;
    };
    const Case cases[] = {
        {"attacked", 1, false, 40.0f, 0x104, {}, 0x44, 0x33, 0x10C, -1, {}, 1},
        {"in a stance", 0, true, 40.0f, 0x100, {1}, 2, 6, 0x102, 1, {2}, 0},
        {"far", 0, false, 30.01f, 0x100, {}, 19, 1, 0x100, -1, {}, 0},
        {"near, draw 0", 0, false, 30.0f, 0, {0}, 0, 6, 0, 1, {5}, 0},
        {"near, draw 2", 0, false, 20.0f, 0, {2}, 0, 6, 0, 1, {5}, 0},
        {"near, draw 3", 0, false, 20.0f, 0, {3, 1}, 1, 6, 0, 1, {5, 2}, 0},
        {"near, draw 4", 0, false, 20.0f, 0, {4, 0}, 1, 6, 0, 0, {5, 2}, 0},
    };
    for (const Case& c : cases) {
        reset();
        choose_->does([this](uint8_t*, MipsContext*) { put8(own + rec::kMoveIndex, 6); });
        distance(c.dist);
        put32(other + rec::kFlags, kStance | (c.field << 19));
        put32(own + rec::kFlags2, c.status ? kStatusSet : 0);
        put16(kChoice + em::kAiReactFlags, c.flags);
        put8(own + rec::kActionState, 0x44);
        put8(own + rec::kMoveIndex, 0x33);
        draws = c.draws;
        call(m77::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(get8(own + rec::kActionState), c.state) << c.what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), c.move) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), c.move) << c.what;
        ASSERT_EQ(choose_->count(), c.mode < 0 ? 0u : 1u) << c.what;
        if (c.mode >= 0) {
            EXPECT_EQ(choose_->call().a[0], kChoice);
            EXPECT_EQ(choose_->call().a[1], own);
            EXPECT_EQ(choose_->call().a[2], static_cast<uint32_t>(c.mode)) << c.what;
        }
        ASSERT_EQ(random_->count(), c.ranges.size()) << c.what;
        for (size_t i = 0; i < c.ranges.size(); i++) EXPECT_EQ(random_->call(i).a[0], c.ranges[i]) << c.what;
        ASSERT_EQ(random_move_->count(), c.random_moves) << c.what;
        if (c.random_moves) {
            EXPECT_EQ(random_move_->call().a[0], own);
        }
    }
}

TEST_F(Module77Choice, ChoiceStateTriggers) {
    struct Case {
        const char* what;
        float dist;
        uint16_t flags;
        uint32_t status;
        uint32_t field;
        uint8_t keeps_near;
        uint32_t mask_change;
        bool reacts;
        uint16_t flags_after;
        uint8_t byte92_after;
    };
    const uint32_t half = kStatusSet | kStatusHalf;
    const Case cases[] = {
        {"part mask changed", 20.0f, 0, 0, 0, 0, 1, true, 0, 1},
        {"attacked", 20.0f, 0x02, 0, 1, 0, 0, true, 0x02, 1},
        {"attacked, countered", 40.0f, 0x08, 0, 1, 0, 0, false, 0x08, 1},
        {"stance", 20.0f, 0x04, kStatusSet, 0, 0, 0, true, 0x04, 1},
        {"stance, chosen", 20.0f, 0x02, kStatusSet, 0, 0, 0, false, 0x02, 1},
        {"half stance", 20.0f, 0x02, half, 0, 0, 0, true, 0x02, 1},
        {"half stance, chosen", 20.0f, 0x04, half, 0, 0, 0, false, 0x04, 1},
        {"far, no flags", 30.01f, 0, 0, 0, 0, 0, true, 0x100, 1},
        {"far, the other keeps near", 40.0f, 0, 0, 0, 3, 0, false, 0, 1},
        {"far, a counter given", 40.0f, 0x08, 0, 0, 0, 0, true, 0, 1},
        {"far move taken, at 25", 25.0f, 0x104, 0, 0, 0, 0, true, 0x04, 1},
        {"far move taken, beyond 25", 25.01f, 0x100, 0, 0, 0, 0, false, 0x100, 1},
        {"stance over", 20.0f, 0x02, kStatusHalf, 0, 0, 0, true, 0, 5},
        {"half stance over", 20.0f, 0x0C, 0, 0, 0, 0, true, 0, 5},
        {"counter over", 26.0f, 0x108, 0, 0, 0, 0, true, 0x100, 1},
        {"nothing", 20.0f, 0, 0, 0, 0, 0, false, 0, 1},
    };
    for (const Case& c : cases) {
        auto& react = prepare_choice_row(m77::enemy_module_react, c.dist, c.flags, c.status, c.field, c.mask_change);
        put8(other + kKeepsNear, c.keeps_near);
        put8(kChoice + 0x92, 1);
        put8(kChoice + 0x93, 5);
        call(m77::enemy_module_alt_state, {kChoice});
        ASSERT_NO_FATAL_FAILURE(expect_choice_row(react, c.what, c.reacts, c.flags_after, c.mask_change));
        EXPECT_EQ(get8(kChoice + 0x92), c.byte92_after) << c.what;
    }
}

TEST_F(Module77Choice, LongRangeMoveIsChosenFarAndDroppedWithin25) {
    distance(35.0f);
    call(m77::enemy_module_alt_state, {kChoice});
    EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 0x100u);
    EXPECT_EQ(get8(own + rec::kActionState), 19u);
    EXPECT_EQ(get8(own + rec::kMoveIndex), 1u);
    distance(26.0f);
    call(m77::enemy_module_alt_state, {kChoice});
    EXPECT_EQ(random_->count(), 0u);  // chosen already
    distance(25.0f);
    draws = {0};
    call(m77::enemy_module_alt_state, {kChoice});
    EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 0u);
    EXPECT_EQ(get8(own + rec::kActionState), 0u);
    ASSERT_EQ(choose_->count(), 1u);
    EXPECT_EQ(choose_->call().a[2], 1u);
}

TEST_F(Module77Choice, HalfStanceChoosesEveryFrame) {
    expect_half_state_chooses_every_frame(m77::enemy_module_alt_state);
}

TEST_F(Module77Choice, SpawnsStartTheirStatesAndParkingKeepsTheResumeWord) {
    auto& react = fake(m77::enemy_module_react);
    ASSERT_NO_FATAL_FAILURE(expect_spawns(true, m77::enemy_module_spawn_alt, react, m77::enemy_module_alt_state, true,
                                          m77::enemy_module_spawn, m77::enemy_module_main_state));
    reset();
    ASSERT_NO_FATAL_FAILURE(expect_choice_frame(m77::enemy_module_alt_state, fake(m77::enemy_module_react)));
}

TEST_F(Module77Choice, Kind244GetsThisModulesProcessesAndDefaultKindAction) {
    ASSERT_NO_FATAL_FAILURE(expect_kind_processes(244, m77::enemy_choice_descriptor, m77::enemy_steer_descriptor,
                                                  m77::enemy_module_spawn_alt, m77::enemy_module_spawn));
    ASSERT_NO_FATAL_FAILURE(expect_default_kind_action());
}

}  // namespace
