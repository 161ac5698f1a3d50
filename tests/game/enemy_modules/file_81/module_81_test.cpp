// The enemy module of game file 81: the ranged shot between 25 and 40 with its
// rest, the far push in its clock window, close range with its attack answer
// and three-step combo, the move choice, the choice state's triggers, the
// spawns and its own kind action.
#include <string>

#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m81 = sym::enemy81;

constexpr uint32_t kStance = 0x00200000u;
constexpr uint32_t kKeepsNear = 0x396, kRest = 0x98;

class Module81 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m81::enemy_module_main_state;
    }
    uint16_t rest() const { return get16(kSteer + kRest); }
};

using Module81Steering = Module81;

TEST_F(Module81Steering, GateAndTheAltWaitStopTheSteering) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        distance(50.0f);
        angle = 0x400;
        steer();
        ASSERT_NO_FATAL_FAILURE(expect_alt_wait(10)) << a;
        EXPECT_EQ(wait_->count(), 0u);
        EXPECT_EQ(stick_x(), stick_x_toward(0x400, 80.0f)) << a;
        EXPECT_EQ(stick_y(), stick_y_toward(0x400, 80.0f)) << a;
        EXPECT_EQ(get16(input + em::kInputHeld), 0u) << a;
        EXPECT_EQ(get16((a ? kInputB : kInputA) + em::kInputStickX), 0u) << a;
    }
    struct Case {
        const char* what;
        uint8_t phase;
        uint32_t own_flags;
        uint32_t waiting;
    };
    const Case cases[] = {
        {"stance bits clear", 5, 0, 0},
        {"class 1", 5, kStance | (1u << 25), 0},
        {"busy", 5, kStance | 0x00040000u, 0},
        {"phase 6", 6, kStance, 0},
        {"phase 8", 8, kStance, 0},
        {"waiting", 5, kStance, 1},
    };
    for (const Case& c : cases) {
        reset();
        distance(50.0f);
        put16(kSteer + kRest, 5);
        put8(sym::battle_phase, c.phase);
        put32(own + rec::kFlags, c.own_flags);
        wait_alt_->returns(c.waiting);
        steer();
        EXPECT_EQ(wait_alt_->count(), c.waiting ? 1u : 0u) << c.what;
        EXPECT_EQ(angle_->count() + faces_->count(), 0u) << c.what;
        EXPECT_EQ(rest(), 5u) << c.what;
    }
}

TEST_F(Module81Steering, RangedShotNeedsStrictlyBetween25And40AndAnOpponentThatAllowsIt) {
    struct Case {
        const char* what;
        float dist;
        uint16_t rest;
        int16_t power;
        uint32_t faces;
        uint8_t keeps_near;
        bool shoots;
        uint16_t rest_after;
    };
    const Case cases[] = {
        {"between", 30.0f, 0, 100, 1, 0, true, 50},
        {"just above 25", 25.01f, 0, 100, 1, 0, true, 50},
        {"exactly 25", 25.0f, 0, 100, 1, 0, false, 0},
        {"exactly 40", 40.0f, 0, 100, 1, 0, false, 0},
        {"opponent forbids it", 30.0f, 0, 100, 1, 1, false, 0},
        {"resting", 30.0f, 3, 100, 1, 0, false, 2},
        {"not facing", 30.0f, 0, 100, 0, 0, false, 0},
        {"short of power", 30.0f, 0, 99, 1, 0, false, 0},
        {"below 25 while far", 22.0f, 0, 100, 1, 0, false, 0},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        angle = 0x400;
        put16(kSteer + kRest, c.rest);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        faces_->returns(c.faces);
        put8(other + kKeepsNear, c.keeps_near);
        put8(own + em::kStateByte, 0xF1);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.shoots ? 0x8000u : 0u) << c.what;
        EXPECT_EQ(rest(), c.rest_after) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.shoots ? 0xF0u : 0xF1u) << c.what;
        // A shot takes the frame: no push after it.
        EXPECT_EQ(stick_x(), c.shoots ? 0 : stick_x_toward(0x400, 80.0f)) << c.what;
        EXPECT_EQ(angle_->count(), c.shoots ? 0u : 1u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), 0u) << c.what;
    }
}

TEST_F(Module81Steering, FarPushRunsInTheFirst63FramesOfEvery128AndTheRestOnlyOnFarFrames) {
    struct Case {
        uint32_t clock;
        bool pushes;
    };
    const Case cases[] = {{0, true}, {62, true}, {63, false}, {127, false}, {0x80 + 5, true}, {0x1BE, true}};
    for (const Case& c : cases) {
        reset();
        distance(45.0f);
        angle = 0x400;
        put16(sym::camera_view_yaw, 0x2500);  // V = 0x300
        put32(kSteer + em::kAiClock, c.clock);
        put16(kSteer + kRest, 1);
        steer();
        EXPECT_EQ(stick_x(), c.pushes ? stick_x_toward(0x700, 80.0f) : 0) << c.clock;
        EXPECT_EQ(stick_y(), c.pushes ? stick_y_toward(0x700, 80.0f) : 0) << c.clock;
        EXPECT_EQ(rest(), 0u) << c.clock;
        EXPECT_EQ(get16(input + em::kInputHeld), 0u) << c.clock;
    }

    // After a shot the rest counts down only on far frames.
    reset();
    put16(own + rec::kPower, 100);
    faces_->returns(1);
    distance(30.0f);
    steer();
    ASSERT_EQ(rest(), 50u);
    distance(10.0f);
    for (int frame = 0; frame < 5; frame++) steer();  // close frames
    EXPECT_EQ(rest(), 50u);
    put8(kSteer + em::kAiEngaged, 0);
    distance(30.0f);
    for (int frame = 1; frame <= 50; frame++) {
        clear_input();
        steer();
        ASSERT_EQ(get16(input + em::kInputPressed), 0u) << frame;
    }
    EXPECT_EQ(rest(), 0u);
    steer();
    EXPECT_EQ(get16(input + em::kInputPressed), 0x8000u);
    EXPECT_EQ(rest(), 50u);
}

TEST_F(Module81Steering, CloseRangeIsEnteredBelow20AndLeftBeyond25) {
    struct Case {
        float dist;
        uint8_t engaged;
        uint8_t engaged_after, sub_after;
        size_t zones;
        bool pushes;
    };
    const Case cases[] = {
        {19.99f, 0, 1, 1, 0, false},
        {20.0f, 0, 0, 0, 0, true},
        {25.0f, 1, 1, 2, 1, false},
        {25.01f, 1, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        angle = 0x400;
        if (c.engaged) engaged(1);
        put16(own + rec::kPower, 70);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.dist;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.dist;
        EXPECT_EQ(zone_->count(), c.zones) << c.dist;
        EXPECT_EQ(stick_x() != 0, c.pushes) << c.dist;
        EXPECT_EQ(get16(input + em::kInputPressed), 0u) << c.dist;
    }
}

TEST_F(Module81Steering, CloseRangeAnswersAnAttackFromAGuardOf11) {
    const OpeningCase cases[] = {
        {"turned, guard 10", 0, 1, 10, 100, false, 0},
        {"turned, guard 11", 0, 1, 11, 100, true, 0x8000},
        {"turned, guard 11, short of power", 0, 2, 11, 99, true, 0},
        {"class 2", 2, 0, -3, 100, true, 0x8000},
        {"class 3 without the turn", 3, 0, 20, 100, false, 0},
    };
    check_opening_answers(cases);
}

TEST_F(Module81Steering, ComboSteps) {
    const ComboCase cases[] = {
        {"1: power 70 aims the zone", 1, 70, 1, 0, 0, 2, 1, 1, 0, 0, 0xF1},
        {"1: power 69 writes nothing", 1, 69, 1, 0, 0, 1, 0, 0, 0, 0, 0xF1},
        {"2: zone state 2", 2, 100, 2, 0, 1, 3, 1, 0, 0, 0, 0xF2},
        {"2: zone state 0", 2, 100, 0, 0, 1, 1, 1, 0, 0, 0, 0xF0},
        {"2: zone state 3 waits", 2, 100, 3, 0, 1, 2, 1, 0, 0, 0, 0xF3},
        {"3: facing at full power", 3, 100, 3, 1, 1, 3, 0, 0, 0, 0x8000, 0xF0},
        {"3: not facing", 3, 100, 3, 0, 1, 3, 1, 0, 1, 0, 0xF3},
        {"a latch of 2 forces step 3", 1, 69, 1, 0, 2, 3, 2, 0, 1, 0, 0xF1},
    };
    check_combo_steps(cases);
}

using Module81Choice = Module81;

TEST_F(Module81Choice, ReactKeepsDistanceUnlessForbiddenCountersOrTossesACoin) {
    struct Case {
        const char* what;
        float dist;
        uint8_t keeps_near;
        uint32_t field;
        uint32_t coin;
        uint8_t state, move;
        uint16_t flags_after;
        bool chooses;
        size_t draws, random_moves;
    };
    const Case cases[] = {
        {"far", 25.01f, 0, 1, 0, 19, 6, 0x101, false, 0, 0},
        {"far but forbidden, attacked", 50.0f, 1, 1, 0, 0x44, 0x33, 0x109, false, 0, 1},
        {"exactly 25, attacked", 25.0f, 0, 2, 0, 0x44, 0x33, 0x109, false, 0, 1},
        {"coin 0: the move choice", 10.0f, 0, 0, 0, 0, 7, 0x101, true, 1, 0},
        {"coin 1: move 35", 10.0f, 0, 0, 1, 1, 35, 0x101, false, 1, 0},
        {"far but forbidden, coin 1", 30.0f, 2, 0, 1, 1, 35, 0x101, false, 1, 0},
    };
    for (const Case& c : cases) {
        reset();
        choose_->does([this](uint8_t*, MipsContext*) { put8(own + rec::kMoveIndex, 7); });
        distance(c.dist);
        put8(other + kKeepsNear, c.keeps_near);
        put32(other + rec::kFlags, kStance | (c.field << 19));
        put16(kChoice + em::kAiReactFlags, 0x101);
        put8(own + rec::kActionState, 0x44);
        put8(own + rec::kMoveIndex, 0x33);
        draws = {c.coin};
        call(m81::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(get8(own + rec::kActionState), c.state) << c.what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), c.move) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), c.move) << c.what;
        ASSERT_EQ(choose_->count(), c.chooses ? 1u : 0u) << c.what;
        if (c.chooses) {
            EXPECT_EQ(choose_->call().a[0], kChoice);
            EXPECT_EQ(choose_->call().a[1], own);
            EXPECT_EQ(choose_->call().a[2], 1u);
        }
        ASSERT_EQ(random_->count(), c.draws) << c.what;
        if (c.draws) {
            EXPECT_EQ(random_->call().a[0], 2u);
        }
        EXPECT_EQ(random_move_->count(), c.random_moves) << c.what;
    }
}

TEST_F(Module81Choice, ChoiceStateTriggers) {
    struct Case {
        const char* what;
        float dist;
        uint16_t flags;
        uint8_t keeps_near;
        uint32_t field;
        uint32_t mask_change;
        bool reacts;
        uint16_t flags_after;
    };
    const Case cases[] = {
        {"part mask changed", 30.0f, 0, 0, 0, 1, true, 0},
        {"far with no flags", 25.01f, 0, 0, 0, 0, true, 0x100},
        {"far but forbidden", 50.0f, 0, 1, 0, 0, false, 0},
        {"exactly 25: no latch", 25.0f, 0, 0, 0, 0, false, 0},
        {"latched at 20", 20.0f, 0x100, 0, 0, 0, true, 0},
        {"latched beyond 20", 20.01f, 0x100, 0, 0, 0, false, 0x100},
        {"attacked", 22.0f, 0x100, 0, 1, 0, true, 0x100},
        {"attacked, countered", 22.0f, 0x108, 0, 3, 0, false, 0x108},
        {"attack over: chosen again, the counter flag dropped", 22.0f, 0x108, 0, 0, 0, true, 0x100},
        {"nothing", 22.0f, 0, 1, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        reset();
        auto& react = fake(m81::enemy_module_react);
        distance(c.dist);
        put16(kChoice + em::kAiReactFlags, c.flags);
        put8(other + kKeepsNear, c.keeps_near);
        put32(other + rec::kFlags, kStance | (c.field << 19));
        put8(kChoice + em::kAiMaskChanged, 7);
        mask_->returns(c.mask_change);
        call(m81::enemy_module_alt_state, {kChoice});
        expect_chose_again(react, c.reacts, c.what);
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiMaskChanged), c.mask_change ? 0u : 7u) << c.what;
    }
}

TEST_F(Module81Choice, CounterFlagIsToggledAfterTheReactThatFollowsTheAttack) {
    // The module's own react chooses first (move 35 on a coin of 1), then the toggle clears the flag.
    distance(22.0f);
    put16(kChoice + em::kAiReactFlags, 0x08);
    draws = {1};
    call(m81::enemy_module_alt_state, {kChoice});
    EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 0u);
    EXPECT_EQ(get8(own + rec::kMoveIndex), 35u);
}

TEST_F(Module81Choice, SpawnsStartTheirStatesAndTheChoiceStateParks) {
    auto& react = fake(m81::enemy_module_react);
    put8(kChoice + em::kAiSubstate, 4);
    put8(kChoice + em::kAiSubstateAux, 3);
    put16(kChoice + em::kAiReactFlags, 0x100);
    call(m81::enemy_module_spawn_alt, {kChoice});
    EXPECT_EQ(clear_->count(), 0u);
    EXPECT_EQ(get8(kChoice + em::kAiSubstate), 0u);
    EXPECT_EQ(get8(kChoice + em::kAiSubstateAux), 0u);
    EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 0x100u);
    ASSERT_EQ(react.count(), 1u);
    EXPECT_EQ(react.call().a[1], own);
    EXPECT_EQ(react.call().a[2], other);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], m81::enemy_module_alt_state);

    call(m81::enemy_module_spawn, {kSteer});
    EXPECT_EQ(clear_->call().a[0], kSteer);
    EXPECT_EQ(goto_->call(1).a[1], m81::enemy_module_main_state);

    put8(sym::battle_phase, 7);
    call(m81::enemy_module_alt_state, {kChoice});
    EXPECT_EQ(get32(kChoice + em::kAiResumeHandler), m81::enemy_module_alt_state);
    ASSERT_EQ(goto_->count(), 3u);
    EXPECT_EQ(goto_->call(2).a[1], sym::battle::battle_apply_stored_action_handler);
}

TEST_F(Module81Choice, KindActionAnswers2AtFullPowerAndTheDefaultBelow) {
    ASSERT_NO_FATAL_FAILURE(expect_kind_processes(251, m81::enemy_choice_descriptor, m81::enemy_steer_descriptor,
                                                  m81::enemy_module_spawn_alt, m81::enemy_module_spawn));

    constexpr uint32_t kQ = 0x80302000;
    struct Case {
        int16_t power;
        bool by_default;
    };
    const Case cases[] = {{100, false}, {250, false}, {99, true}, {-5, true}};
    for (const Case& c : cases) {
        reset();
        put16(kFighterB + 0x36, 251);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put8(own + rec::kMoveIndex, 0x33);
        put8(kQ + em::kKindActionResult, 0x77);
        call(sym::battle::func_8022ABD8_10F4AF8, {kQ, own});
        ASSERT_EQ(default_->count(), c.by_default ? 1u : 0u) << c.power;
        if (c.by_default) {
            EXPECT_EQ(default_->call().a[0], kQ);
            EXPECT_EQ(default_->call().a[1], own);
            EXPECT_EQ(get8(kQ + em::kKindActionResult), 0x77u) << c.power;  // the default's own answer
        } else {
            EXPECT_EQ(get8(kQ + em::kKindActionResult), 2u) << c.power;
        }
        EXPECT_EQ(get8(own + rec::kMoveIndex), 0x33u) << c.power;
    }
}

}  // namespace
