// The enemy module of game file 76: the long-range press, the half-tilt
// approach and the directional command away from the opponent, the close
// range held at full power with its attack gate and sub-states, the move
// choice with the long-range move, the choice state's triggers and parking,
// the spawns and the default kind action.
#include <string>

#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m76 = sym::enemy76;

constexpr uint32_t kStance = 0x00200000u;
constexpr uint32_t kStatusSet = 0x80000000u, kStatusHalf = 0x10000000u;
constexpr uint32_t kPressMark = 0x391, kGuard = 0x312;

class Module76 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        main_state = m76::enemy_module_main_state;
        atan2_ = &fake(sym::angle_atan2).returns(0);
    }
    void attacker(uint32_t cls, uint32_t field, int16_t guard) {
        put32(other + rec::kFlags, kStance | (cls << 25) | (field << 19));
        put16(other + kGuard, static_cast<uint16_t>(guard));
    }
    testkit::Fake* atan2_ = nullptr;
};

using Module76Steering = Module76;

TEST_F(Module76Steering, OpenRangePressesFromAfarApproachesOrCommandsAway) {
    enum Does { kPress, kApproach, kCommand, kNothing };
    struct Case {
        const char* what;
        float dist;
        int16_t power;
        uint8_t status_bits;
        Does does;
    };
    const Case cases[] = {
        {"far at full power", 31.0f, 100, 0x00, kPress},
        {"far, long-range attack forbidden", 31.0f, 100, 0x01, kApproach},
        {"just beyond 30, short of power", 30.01f, 99, 0x00, kApproach},
        {"near, short of power", 24.0f, 99, 0x00, kCommand},
        {"exactly 25, short of power", 25.0f, 99, 0x00, kNothing},
        {"between 25 and 30, short of power", 27.0f, 50, 0x00, kNothing},
        {"exactly 30, short of power", 30.0f, 50, 0x00, kNothing},
        {"between 25 and 30 at full power, not engaged", 27.0f, 100, 0x00, kApproach},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        angle = 0x400;
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put8(own + rec::kStatusBits, c.status_bits);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.does == kPress ? 0x8000u : 0u) << c.what;
        EXPECT_EQ(get16(input + em::kInputHeld), 0u) << c.what;
        EXPECT_EQ(stick_x(), c.does == kApproach ? stick_x_toward(0x400, 40.0f) : 0) << c.what;
        EXPECT_EQ(stick_y(), c.does == kApproach ? stick_y_toward(0x400, 40.0f) : 0) << c.what;
        EXPECT_EQ(get8(own + rec::kGestureState), c.does == kCommand ? 3u : 0u) << c.what;
        EXPECT_EQ(atan2_->count(), c.does == kCommand ? 1u : 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), 0u) << c.what;
        EXPECT_EQ(zone_->count() + circle_->count(), 0u) << c.what;
    }
}

TEST_F(Module76Steering, DirectionalCommandPointsAwayFromTheOpponentInStickAngles) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        distance(10.0f);
        angle = 0x400;                        // away from the opponent: 0x1400
        put16(sym::camera_view_yaw, 0x2500);  // V = 0x300
        put16(own + rec::kPower, 99);
        put8(own + rec::kGestureFrames, 7);
        atan2_->returns(0x100);
        steer();
        EXPECT_EQ(get8(own + rec::kGestureState), 3u) << a;
        EXPECT_EQ(get8(own + rec::kGestureFrames), 0u) << a;
        EXPECT_EQ(get16(own + rec::kGestureAngle), 0x1E00u) << a;  // (0x100 - 0x300) & 0x1FFF
        ASSERT_EQ(atan2_->count(), 1u);
        // The full-tilt stick divided by 20: 4 x cos and 4 x sin of the world heading, no view offset.
        EXPECT_FLOAT_EQ(atan2_->call().f12, static_cast<float>(4.0 * std::cos(1.25 * M_PI))) << a;
        EXPECT_FLOAT_EQ(atan2_->call().f14, static_cast<float>(4.0 * std::sin(1.25 * M_PI))) << a;
        EXPECT_EQ(get16(input + em::kInputStickX), 0u) << a;
        EXPECT_EQ(get16(input + em::kInputStickY), 0u) << a;
        EXPECT_EQ(get8(other + rec::kGestureState), 0u) << a;
    }
}

TEST_F(Module76Steering, GateAndAltWaitCheckStopTheSteering) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        distance(40.0f);
        put16(own + rec::kPower, 100);
        steer();
        ASSERT_EQ(wait_alt_->count(), 1u) << a;
        EXPECT_EQ(wait_alt_->call().a[0], kSteer);
        EXPECT_EQ(wait_alt_->call().a[1], own);
        EXPECT_EQ(wait_alt_->call().a[2], input);
        EXPECT_EQ(wait_alt_->call().a[3], 10u);
        EXPECT_EQ(get16(input + em::kInputPressed), 0x8000u) << a;
        EXPECT_EQ(get16((a ? kInputB : kInputA) + em::kInputPressed), 0u) << a;
    }
    struct Case {
        const char* what;
        uint8_t phase;
        uint32_t own_flags;
        uint32_t waiting;
    };
    const Case cases[] = {{"phase 6", 6, kStance, 0},
                          {"busy", 5, kStance | 0x00010000u, 0},
                          {"class 1", 5, kStance | (1u << 25), 0},
                          {"stance wait counting", 5, kStance, 1}};
    for (const Case& c : cases) {
        reset();
        distance(40.0f);
        put16(own + rec::kPower, 100);
        put8(sym::battle_phase, c.phase);
        put32(own + rec::kFlags, c.own_flags);
        wait_alt_->returns(c.waiting);
        steer();
        EXPECT_EQ(wait_alt_->count(), c.waiting ? 1u : 0u) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), 0u) << c.what;
        EXPECT_EQ(angle_->count(), 0u) << c.what;
    }
}

TEST_F(Module76Steering, CloseRangeNeedsFullPowerAndEndsBeyond30) {
    struct Case {
        float dist;
        uint8_t engaged;
        int16_t power;
        uint8_t engaged_after, sub_after;
        size_t zones;
        bool approach, command;
    };
    const Case cases[] = {
        {24.99f, 0, 100, 1, 1, 0, false, false},  // engages; nothing else this frame
        {25.0f, 0, 100, 0, 0, 0, true, false},    // not below 25: the half-tilt approach
        {10.0f, 1, 99, 1, 1, 0, false, true},     // short of power: open range, engagement kept
        {30.0f, 1, 100, 1, 2, 1, false, false},   // exactly 30 stays: sub-state 1 enters the zone
        {30.01f, 1, 100, 0, 0, 0, false, false},  // let go
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        angle = 0x400;
        if (c.engaged) engaged(1);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.dist;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.dist;
        EXPECT_EQ(zone_->count(), c.zones) << c.dist;
        EXPECT_EQ(stick_y() != 0, c.approach) << c.dist;
        EXPECT_EQ(get8(own + rec::kGestureState), c.command ? 3u : 0u) << c.dist;
        EXPECT_EQ(get16(input + em::kInputPressed), 0u) << c.dist;
    }
}

TEST_F(Module76Steering, BelowTwentyFiveAnAttackItCannotSitOutIsAnsweredWithA) {
    struct Case {
        const char* what;
        float dist;
        uint32_t cls, field;
        int16_t guard;
        bool answers;
    };
    const Case cases[] = {
        {"no attack", 20.0f, 0, 0, 50, false},
        {"class 2", 20.0f, 2, 0, 0, true},
        {"attack with a short guard", 20.0f, 0, 1, 10, false},
        {"attack with a negative guard", 20.0f, 0, 3, -1, false},
        {"attack with a guard of 11", 20.0f, 0, 2, 11, true},
        {"attack by class 1", 20.0f, 1, 1, 10, true},
        {"class 1 without attack", 20.0f, 1, 0, 50, false},
        {"attack between 25 and 30", 27.0f, 0, 1, 11, false},
        {"class 2 between 25 and 30", 27.0f, 2, 0, 0, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        engaged(1);
        put16(own + rec::kPower, 100);
        attacker(c.cls, c.field, c.guard);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.answers ? 0x8000u : 0u) << c.what;
        EXPECT_EQ(zone_->count(), c.answers ? 0u : 1u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.answers ? 1u : 2u) << c.what;
    }
}

TEST_F(Module76Steering, CloseRangeSubStates) {
    struct Case {
        uint8_t sub;
        bool status;
        uint8_t c;
        uint32_t faces;
        uint8_t latch, mark;
        uint8_t sub_after, mark_after, latch_after;
        size_t zones, circles;
        uint16_t pressed;
        uint8_t press_mark, state_byte_after;
    };
    const Case cases[] = {
        {1, false, 0, 0, 0, 9, 2, 9, 1, 1, 0, 0, 0, 0xF0},       // zone input
        {1, true, 0, 0, 0, 9, 3, 0, 0, 0, 0, 0, 0, 0xF0},        // stance: count from 0
        {2, false, 2, 0, 1, 9, 4, 9, 1, 0, 0, 0, 0, 0xF2},       // c 2: attack
        {2, false, 0, 0, 1, 9, 1, 9, 1, 0, 0, 0, 0, 0xF0},       // c 0: again
        {2, false, 1, 0, 1, 9, 2, 9, 1, 0, 0, 0, 0, 0xF1},       // wait
        {2, true, 3, 0, 1, 9, 3, 0, 1, 0, 0, 0, 0, 0xF3},        // stance
        {2, true, 0, 0, 1, 9, 1, 0, 1, 0, 0, 0, 0, 0xF0},        // stance, but c 0
        {2, true, 2, 0, 1, 9, 4, 0, 1, 0, 0, 0, 0, 0xF2},        // stance, but c 2
        {3, true, 0, 0, 0, 30, 3, 31, 0, 0, 0, 0, 0, 0xF0},      // 31st stance frame
        {3, true, 0, 0, 0, 31, 4, 0, 0, 0, 0, 0, 0, 0xF0},       // 32nd: attack
        {3, false, 0, 0, 0, 5, 1, 5, 0, 0, 0, 0, 0, 0xF0},       // stance over
        {4, false, 2, 1, 1, 9, 4, 9, 0, 0, 0, 0x8000, 1, 0xF0},  // facing: A, mark the record
        {4, false, 2, 0, 1, 9, 4, 9, 1, 0, 1, 0, 0, 0xF2},       // not facing: circle
        {1, false, 0, 0, 2, 9, 4, 9, 2, 0, 1, 0, 0, 0xF0},       // a latch of 2 goes to 4
        {0, false, 0, 1, 0, 9, 0, 9, 0, 0, 0, 0, 0, 0xF0},      {6, false, 0, 1, 0, 9, 6, 9, 0, 0, 0, 0, 0, 0xF0},
    };
    for (const Case& c : cases) {
        reset();
        distance(20.0f);
        engaged(c.sub);
        put16(own + rec::kPower, 100);
        put32(own + rec::kFlags2, c.status ? kStatusSet : 0);
        put8(own + em::kStateByte, static_cast<uint8_t>(0xF0 | c.c));
        put8(kSteer + em::kAiMoveLatch, c.latch);
        put8(kSteer + em::kAiMark, c.mark);
        faces_->returns(c.faces);
        steer();
        const std::string at = "sub " + std::to_string(c.sub) + " status " + std::to_string(c.status) + " c " +
                               std::to_string(c.c) + " mark " + std::to_string(c.mark);
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << at;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.mark_after) << at;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << at;
        EXPECT_EQ(zone_->count(), c.zones) << at;
        EXPECT_EQ(circle_->count(), c.circles) << at;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << at;
        EXPECT_EQ(get8(own + kPressMark), c.press_mark) << at;
        EXPECT_EQ(get8(own + em::kStateByte), c.state_byte_after) << at;
        if (c.zones) {
            EXPECT_EQ(zone_->call().a[0], input);
            EXPECT_EQ(zone_->call().a[1], own);
        }
        if (c.circles) {
            EXPECT_EQ(circle_->call().a[1], input);
            EXPECT_EQ(circle_->call().a[2], 4u);
        }
    }
}

TEST_F(Module76Steering, OpenRangeTurnsTheLatchAndClearsAStanceOfTwo) {
    for (uint8_t c : {2, 3}) {
        reset();
        distance(27.0f);
        put8(kSteer + em::kAiMoveLatch, 1);
        put8(own + em::kStateByte, static_cast<uint8_t>(0xF0 | c));
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u);
        EXPECT_EQ(get8(own + em::kStateByte), c == 2 ? 0xF0u : 0xF3u);
    }
}

using Module76Choice = Module76;

TEST_F(Module76Choice, ReactTakesTheLongRangeMoveOrARandomOne) {
    struct Case {
        const char* what;
        uint32_t field;
        bool status;
        float dist;
        uint8_t status_bits;
        uint16_t flags;
        uint32_t draw;
        uint8_t state, move;
        uint16_t flags_after;
        int mode;  // the choice's mode, -1: no choice
        size_t draws, random_moves;
    };
    const Case cases[] = {
        {"attacked", 1, false, 40.0f, 0, 0x104, 0, 0x44, 0x33, 0x08, -1, 0, 1},
        {"in a stance", 0, true, 40.0f, 0, 0x100, 1, 2, 6, 0x02, 1, 1, 0},
        {"far", 0, false, 30.01f, 0, 0x04, 0, 11, 30, 0x104, -1, 0, 0},
        {"far, long range forbidden", 0, false, 31.0f, 1, 0, 0, 0, 6, 0, 1, 1, 0},
        {"at 30", 0, false, 30.0f, 0, 0, 1, 1, 6, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        reset();
        choose_->does([this](uint8_t*, MipsContext*) { put8(own + rec::kMoveIndex, 6); });
        distance(c.dist);
        put32(other + rec::kFlags, kStance | (c.field << 19));
        put32(own + rec::kFlags2, c.status ? kStatusSet : 0);
        put8(own + rec::kStatusBits, c.status_bits);
        put16(kChoice + em::kAiReactFlags, c.flags);
        put8(own + rec::kActionState, 0x44);
        put8(own + rec::kMoveIndex, 0x33);
        draws = {c.draw};
        call(m76::enemy_module_react, {kChoice, own, other});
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
        ASSERT_EQ(random_->count(), c.draws) << c.what;
        if (c.draws) {
            EXPECT_EQ(random_->call().a[0], 2u);
        }
        ASSERT_EQ(random_move_->count(), c.random_moves) << c.what;
        if (c.random_moves) {
            EXPECT_EQ(random_move_->call().a[0], own);
        }
    }
}

TEST_F(Module76Choice, ChoiceStateTriggers) {
    struct Case {
        const char* what;
        float dist;
        uint16_t flags;
        uint8_t status_bits;
        uint32_t status;
        uint32_t field;
        uint32_t mask_change;
        bool reacts;
        uint16_t flags_after;
    };
    const uint32_t half = kStatusSet | kStatusHalf;
    const Case cases[] = {
        {"part mask changed", 20.0f, 0, 0, 0, 0, 1, true, 0},
        {"far without the long-range move", 31.0f, 0, 0, 0, 0, 0, true, 0},
        {"far with it", 31.0f, 0x100, 0, 0, 0, 0, false, 0x100},
        {"far, forbidden", 31.0f, 0, 1, 0, 0, 0, false, 0},
        {"far, forbidden, attacked", 31.0f, 0, 1, 0, 1, 0, true, 0},
        {"nearer than 30 after the long-range move", 29.0f, 0x108, 0, 0, 0, 0, true, 0},
        {"exactly 30 keeps it", 30.0f, 0x100, 0, 0, 0, 0, false, 0x100},
        {"attacked", 20.0f, 0, 0, 0, 2, 0, true, 0},
        {"attacked, countered", 20.0f, 0x08, 0, 0, 2, 0, false, 0x08},
        {"stance", 20.0f, 0x04, 0, kStatusSet, 0, 0, true, 0x04},
        {"stance, chosen", 20.0f, 0x02, 0, kStatusSet, 0, 0, false, 0x02},
        {"half stance", 20.0f, 0x02, 0, half, 0, 0, true, 0x02},
        {"half stance, chosen", 20.0f, 0x04, 0, half, 0, 0, false, 0x04},
        {"attack over", 20.0f, 0x0A, 0, kStatusSet, 0, 0, true, 0},
        {"stance over", 20.0f, 0x02, 0, 0, 0, 0, true, 0},
        {"half stance over", 20.0f, 0x04, 0, kStatusHalf, 0, 0, true, 0},
        {"nothing", 20.0f, 0, 0, kStatusHalf, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        auto& react = prepare_choice_row(m76::enemy_module_react, c.dist, c.flags, c.status, c.field, c.mask_change);
        put8(own + rec::kStatusBits, c.status_bits);
        call(m76::enemy_module_alt_state, {kChoice});
        ASSERT_NO_FATAL_FAILURE(expect_choice_row(react, c.what, c.reacts, c.flags_after, c.mask_change));
    }
}

TEST_F(Module76Choice, LongRangeMoveIsDroppedOnceTheOpponentComesWithin30) {
    distance(35.0f);
    call(m76::enemy_module_alt_state, {kChoice});
    EXPECT_EQ(get8(own + rec::kActionState), 11u);
    EXPECT_EQ(get8(own + rec::kMoveIndex), 30u);
    EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 0x100u);
    call(m76::enemy_module_alt_state, {kChoice});
    EXPECT_EQ(choose_->count() + random_->count(), 0u);  // chosen already
    distance(29.0f);
    draws = {1};
    call(m76::enemy_module_alt_state, {kChoice});
    EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 0u);
    EXPECT_EQ(get8(own + rec::kActionState), 1u);
    ASSERT_EQ(choose_->count(), 1u);
    EXPECT_EQ(choose_->call().a[2], 1u);
}

TEST_F(Module76Choice, HalfStanceChoosesEveryFrame) {
    expect_half_state_chooses_every_frame(m76::enemy_module_alt_state);
}

TEST_F(Module76Choice, SpawnsStartTheirStatesAndParkingKeepsTheResumeWord) {
    auto& react = fake(m76::enemy_module_react);
    ASSERT_NO_FATAL_FAILURE(expect_spawns(false, m76::enemy_module_spawn_alt, react, m76::enemy_module_alt_state, true,
                                          m76::enemy_module_spawn, m76::enemy_module_main_state));
    reset();
    ASSERT_NO_FATAL_FAILURE(expect_choice_frame(m76::enemy_module_alt_state, fake(m76::enemy_module_react)));
}

TEST_F(Module76Choice, Kind243GetsThisModulesProcessesAndDefaultKindAction) {
    ASSERT_NO_FATAL_FAILURE(expect_kind_processes(243, m76::enemy_choice_descriptor, m76::enemy_steer_descriptor,
                                                  m76::enemy_module_spawn_alt, m76::enemy_module_spawn));
    ASSERT_NO_FATAL_FAILURE(expect_default_kind_action());
}

}  // namespace
