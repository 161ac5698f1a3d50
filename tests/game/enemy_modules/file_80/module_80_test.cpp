// The enemy module of game file 80: the far walk paced by the fight clock and
// the far A beyond 40, close range with its attack answer and three-step
// combo, the move choice, the choice state's triggers and parking, the spawns
// and the default kind action.
#include <string>

#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m80 = sym::enemy80;

constexpr uint32_t kStance = 0x00200000u;

class Module80 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m80::enemy_module_main_state;
    }
};

using Module80Steering = Module80;

TEST_F(Module80Steering, GateAndTheWaitStopTheSteering) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        distance(30.0f);
        put32(kSteer + em::kAiClock, 200);
        angle = 0x400;
        steer();
        ASSERT_EQ(wait_->count(), 1u) << a;
        EXPECT_EQ(wait_->call().a[0], kSteer);
        EXPECT_EQ(wait_->call().a[1], own);
        EXPECT_EQ(wait_->call().a[2], input);
        EXPECT_EQ(wait_->call().a[3], 10u);
        EXPECT_EQ(wait_alt_->count(), 0u);
        EXPECT_EQ(stick_x(), stick_x_toward(0x400, 40.0f)) << a;
        EXPECT_EQ(get16((a ? kInputB : kInputA) + em::kInputStickX), 0u) << a;
    }
    struct Case {
        const char* what;
        uint8_t phase;
        uint32_t own_flags;
        uint32_t waiting;
        uint8_t latch_after, engaged_after;
    };
    const Case cases[] = {
        {"stance bits clear", 5, 0, 0, 1, 1},
        {"class 1", 5, kStance | (1u << 25), 0, 1, 1},
        {"busy", 5, kStance | 0x00030000u, 0, 1, 1},
        {"phase 6", 6, kStance, 0, 1, 1},
        {"phase 7", 7, kStance, 0, 2, 0},
        {"phase 15", 15, kStance, 0, 1, 1},
        {"waiting", 5, kStance, 1, 1, 1},
        {"R pressed by the wait", 5, kStance, 2, 1, 1},
    };
    for (const Case& c : cases) {
        reset();
        distance(20.0f);
        engaged(1);
        put16(own + rec::kPower, 100);
        put8(kSteer + em::kAiMoveLatch, 1);
        put8(sym::battle_phase, c.phase);
        put32(own + rec::kFlags, c.own_flags);
        wait_->returns(c.waiting);
        steer();
        EXPECT_EQ(wait_->count(), c.waiting ? 1u : 0u) << c.what;
        EXPECT_EQ(zone_->count() + circle_->count() + angle_->count(), 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.engaged_after) << c.what;
    }
}

TEST_F(Module80Steering, FarWalksByTheClockOrShootsBeyondForty) {
    enum Does { kWalk, kShoot, kNothing };
    struct Case {
        const char* what;
        float dist;
        uint32_t clock;
        int16_t power;
        uint32_t faces;
        Does does;
    };
    const Case cases[] = {
        {"clock byte 192", 50.0f, 192, 100, 1, kWalk},
        {"clock byte 255", 25.0f, 0x3FF, 0, 0, kWalk},
        {"clock byte 191, facing at full power beyond 40", 40.01f, 191, 100, 1, kShoot},
        {"clock byte 0 of a later round", 45.0f, 0x300, 100, 1, kShoot},
        {"exactly 40", 40.0f, 0, 100, 1, kNothing},
        {"short of power", 50.0f, 0, 99, 1, kNothing},
        {"not facing", 50.0f, 0, 100, 0, kNothing},
        {"exactly 25 is far", 25.0f, 0, 100, 1, kNothing},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        angle = 0x400;
        put32(kSteer + em::kAiClock, c.clock);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        faces_->returns(c.faces);
        put16(input + em::kInputHeld, 0x1234);
        put8(own + em::kStateByte, 0xF1);
        put8(kSteer + em::kAiMoveLatch, 1);
        steer();
        EXPECT_EQ(get16(input + em::kInputHeld), 0x1234u) << c.what;  // never Z
        EXPECT_EQ(stick_x(), c.does == kWalk ? stick_x_toward(0x400, 40.0f) : 0) << c.what;
        EXPECT_EQ(stick_y(), c.does == kWalk ? stick_y_toward(0x400, 40.0f) : 0) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.does == kShoot ? 0x8000u : 0u) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.does == kShoot ? 0xF0u : 0xF1u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), 0u) << c.what;
    }
}

TEST_F(Module80Steering, FarClearsAZoneStateOfTwoAndTheCameraTurnsTheStick) {
    for (uint8_t b : {2, 3}) {
        reset();
        distance(30.0f);
        angle = 0x400;
        put32(kSteer + em::kAiClock, 0xC0);
        put16(sym::camera_view_yaw, 0x2500);  // V = 0x300
        put8(own + em::kStateByte, static_cast<uint8_t>(0xF0 | b));
        steer();
        EXPECT_EQ(get8(own + em::kStateByte), b == 2 ? 0xF0u : 0xF3u);
        EXPECT_EQ(stick_x(), stick_x_toward(0x700, 40.0f));
        EXPECT_EQ(stick_y(), stick_y_toward(0x700, 40.0f));
    }
}

TEST_F(Module80Steering, CloseRangeIsEnteredBelow25AndLeftBeyond30) {
    struct Case {
        float dist;
        uint8_t engaged;
        uint8_t engaged_after, sub_after;
        size_t zones;
    };
    const Case cases[] = {
        {24.99f, 0, 1, 1, 0},  // first close frame: nothing else
        {25.0f, 0, 0, 0, 0},   // far
        {30.0f, 1, 1, 2, 1},   // stays: combo step 1 aims the zone
        {30.01f, 1, 0, 0, 0},  // lets go
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        if (c.engaged) engaged(1);
        put16(own + rec::kPower, 100);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.dist;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.dist;
        EXPECT_EQ(zone_->count(), c.zones) << c.dist;
        EXPECT_EQ(get16(input + em::kInputPressed), 0u) << c.dist;
        EXPECT_EQ(circle_->count(), 0u) << c.dist;
        EXPECT_EQ(faces_->count(), c.engaged || c.engaged_after ? 0u : 1u) << c.dist;  // only the far shot asks
    }
}

TEST_F(Module80Steering, CloseRangeAnswersAnAttackFromAGuardOf11) {
    const OpeningCase cases[] = {
        {"turned, guard 10", 0, 1, 10, 100, false, 0},
        {"turned, guard 11", 0, 2, 11, 100, true, 0x8000},
        {"turned, guard 11, short of power", 0, 3, 11, 99, true, 0},
        {"class 2", 2, 0, 0, 100, true, 0x8000},
        {"class 2, short of power", 2, 0, 0, 70, true, 0},
        {"guard 50 without the turn", 0, 0, 50, 100, false, 0},
    };
    check_opening_answers(cases);
}

TEST_F(Module80Steering, ComboSteps) {
    const ComboCase cases[] = {
        {"1: power 71 aims the zone", 1, 71, 1, 0, 0, 2, 1, 1, 0, 0, 0xF1},
        {"1: power 70 circles", 1, 70, 1, 0, 0, 1, 0, 0, 1, 0, 0xF1},
        {"2: zone state 2", 2, 100, 2, 0, 1, 3, 1, 0, 0, 0, 0xF2},
        {"2: zone state 0", 2, 100, 0, 0, 1, 1, 1, 0, 0, 0, 0xF0},
        {"2: zone state 1 waits", 2, 100, 1, 0, 1, 2, 1, 0, 0, 0, 0xF1},
        {"3: facing at full power", 3, 100, 2, 1, 1, 3, 0, 0, 0, 0x8000, 0xF0},
        {"3: facing short of power", 3, 99, 2, 1, 1, 3, 1, 0, 1, 0, 0xF2},
        {"3: not facing", 3, 100, 2, 0, 1, 3, 1, 0, 1, 0, 0xF2},
        {"a latch of 2 forces step 3", 1, 100, 2, 1, 2, 3, 0, 0, 0, 0x8000, 0xF0},
        {"a latch of 2 from step 2", 2, 100, 1, 0, 2, 3, 2, 0, 1, 0, 0xF1},
        {"0: nothing", 0, 100, 2, 1, 0, 0, 0, 0, 0, 0, 0xF2},
        {"4: nothing", 4, 100, 2, 1, 0, 4, 0, 0, 0, 0, 0xF2},
    };
    check_combo_steps(cases);
}

using Module80Choice = Module80;

TEST_F(Module80Choice, ReactCountersKeepsDistanceOrTossesACoin) {
    struct Case {
        const char* what;
        uint32_t field;
        float dist;
        uint32_t coin;
        uint8_t state, move;
        uint16_t flags_after;
        bool chooses;
        uint8_t mark_after;
        size_t draws, random_moves;
    };
    const Case cases[] = {
        {"attacked far off", 1, 50.0f, 0, 0x44, 0x33, 0x08, false, 0, 0, 1},
        {"beyond 40", 0, 40.01f, 0, 19, 0, 0x105, false, 0, 0, 0},
        {"at 40", 0, 40.0f, 0, 19, 5, 0x105, false, 0, 0, 0},
        {"just beyond 25", 0, 25.01f, 0, 19, 5, 0x105, false, 0, 0, 0},
        {"at 25, coin 1: the move choice", 0, 25.0f, 1, 1, 6, 0x105, true, 1, 1, 0},
        {"coin 0: move 35", 0, 10.0f, 0, 1, 35, 0x105, false, 0, 1, 0},
    };
    for (const Case& c : cases) {
        reset();
        choose_->does([this](uint8_t*, MipsContext*) { put8(own + rec::kMoveIndex, 6); });
        distance(c.dist);
        put32(other + rec::kFlags, kStance | (c.field << 19));
        put16(kChoice + em::kAiReactFlags, 0x105);
        put8(kChoice + em::kAiSubstate, 7);
        put8(own + rec::kActionState, 0x44);
        put8(own + rec::kMoveIndex, 0x33);
        draws = {c.coin};
        call(m80::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(get8(own + rec::kActionState), c.state) << c.what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), c.move) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), c.move) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiSubstate), c.mark_after) << c.what;
        ASSERT_EQ(choose_->count(), c.chooses ? 1u : 0u) << c.what;
        if (c.chooses) {
            EXPECT_EQ(choose_->call().a[0], kChoice);
            EXPECT_EQ(choose_->call().a[1], own);
            EXPECT_EQ(choose_->call().a[2], 0u);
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

TEST_F(Module80Choice, ChoiceStateTriggers) {
    struct Case {
        const char* what;
        float dist;
        uint16_t flags;
        uint32_t field;
        uint32_t mask_change;
        bool reacts;
        uint16_t flags_after;
    };
    const Case cases[] = {
        {"part mask changed", 30.0f, 0, 0, 1, true, 0},     {"far with no flags", 25.01f, 0, 0, 0, true, 0x100},
        {"exactly 25: no latch", 25.0f, 0, 0, 0, false, 0}, {"far, attacked, no flags", 30.0f, 0, 1, 0, true, 0x100},
        {"latched at 20", 20.0f, 0x108, 1, 0, true, 0x08},  {"latched beyond 20", 20.01f, 0x100, 0, 0, false, 0x100},
        {"attacked", 22.0f, 0x100, 2, 0, true, 0x100},      {"attacked, countered", 22.0f, 0x108, 2, 0, false, 0x108},
        {"attack over", 22.0f, 0x108, 0, 0, true, 0x100},   {"nothing", 22.0f, 0x100, 0, 0, false, 0x100},
    };
    for (const Case& c : cases) {
        reset();
        auto& react = fake(m80::enemy_module_react);
        distance(c.dist);
        put16(kChoice + em::kAiReactFlags, c.flags);
        put32(other + rec::kFlags, kStance | (c.field << 19));
        put8(kChoice + em::kAiMaskChanged, 7);
        mask_->returns(c.mask_change);
        call(m80::enemy_module_alt_state, {kChoice});
        expect_chose_again(react, c.reacts, c.what);
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiMaskChanged), c.mask_change ? 0u : 7u) << c.what;
        ASSERT_EQ(mask_->count(), 1u);
        EXPECT_EQ(mask_->call().a[1], own);
    }
}

TEST_F(Module80Choice, SpawnsStartTheirStatesAndTheChoiceStateParks) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        auto& react = fake(m80::enemy_module_react);
        call(m80::enemy_module_spawn_alt, {kChoice});
        EXPECT_EQ(clear_->call().a[0], kChoice);
        ASSERT_EQ(react.count(), 1u);
        EXPECT_EQ(react.call().a[1], own);
        EXPECT_EQ(react.call().a[2], other);
        ASSERT_EQ(goto_->count(), 1u);
        EXPECT_EQ(goto_->call().a[1], m80::enemy_module_alt_state);

        call(m80::enemy_module_spawn, {kSteer});
        EXPECT_EQ(clear_->call(1).a[0], kSteer);
        EXPECT_EQ(goto_->call(1).a[1], m80::enemy_module_main_state);

        put8(sym::battle_phase, 7);
        call(m80::enemy_module_alt_state, {kChoice});
        EXPECT_EQ(get32(kChoice + em::kAiResumeHandler), m80::enemy_module_alt_state);
        ASSERT_EQ(goto_->count(), 3u);
        EXPECT_EQ(goto_->call(2).a[1], sym::battle::battle_apply_stored_action_handler);
        put8(sym::battle_phase, 6);
        call(m80::enemy_module_alt_state, {kChoice});
        EXPECT_EQ(get8(kChoice + em::kAiChoiceGate), 1u);
        put8(sym::battle_phase, 5);
        put8(kChoice + em::kAiChoiceGate, 2);
        call(m80::enemy_module_alt_state, {kChoice});
        EXPECT_EQ(get8(kChoice + em::kAiChoiceGate), 0u);
        EXPECT_EQ(react.count(), 2u);
        EXPECT_EQ(mask_->count(), 0u);
    }
}

TEST_F(Module80Choice, Kind250GetsThisModulesProcessesAndDefaultKindAction) {
    ASSERT_NO_FATAL_FAILURE(expect_kind_processes(250, m80::enemy_choice_descriptor, m80::enemy_steer_descriptor,
                                                  m80::enemy_module_spawn_alt, m80::enemy_module_spawn));

    constexpr uint32_t kQ = 0x80302000;
    put16(own + rec::kPower, 100);
    call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b});
    ASSERT_EQ(default_->count(), 1u);
    EXPECT_EQ(default_->call().a[0], kQ);
    EXPECT_EQ(default_->call().a[1], sym::combatant_b);
}

}  // namespace
