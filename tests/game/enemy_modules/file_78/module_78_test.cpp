// The enemy module of game file 78: the walk along its own heading (Z held,
// wall and time turns, the far A with its rest), the attack sub-state, the
// move choice, the choice state's triggers and parking, the aimed spawn and
// the default kind action.
#include <string>

#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m78 = sym::enemy78;

constexpr uint32_t kStance = 0x00200000u;
constexpr uint32_t kStatusSet = 0x80000000u;
constexpr uint32_t kRest = 0x98, kWalkCount = 0xAC;
constexpr uint32_t kYawModel = 0x80301200;

class Module78 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m78::enemy_module_main_state;
        // The fighters' first display objects lead to a model holding the yaw.
        put32(kFighterA + 0x24, kObject + 0x40);
        put32(kFighterB + 0x24, kObject + 0x40);
        put32(kObject + 0x40 + 0x2C, kYawModel);
    }
    void yaw(uint16_t y) { put16(kYawModel + 0x12, y); }
    void attack(uint8_t armed) {
        put8(kSteer + em::kAiEngaged, 1);
        put8(kSteer + em::kAiSubstate, armed);
    }
    uint16_t heading() const { return get16(kSteer + em::kAiHeading); }
};

using Module78Steering = Module78;

TEST_F(Module78Steering, WalksAlongItsHeadingWithZHeldAndProbesFortyUnitsAhead) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        distance(50.0f);
        put16(kSteer + em::kAiHeading, 0x2400);  // kept unmasked: walks at 0x400
        put16(sym::camera_view_yaw, 0x2500);     // V = 0x300
        const uint32_t idle = a ? kInputB : kInputA;
        put16(idle + em::kInputStickX, 0x1234);
        steer();
        EXPECT_EQ(get16(input + em::kInputHeld), 0x2000u) << a;
        EXPECT_EQ(stick_x(), stick_x_toward(0x700, 40.0f)) << a;
        EXPECT_EQ(stick_y(), stick_y_toward(0x700, 40.0f)) << a;
        EXPECT_EQ(get16(input + em::kInputPressed), 0u) << a;
        EXPECT_EQ(get16(idle + em::kInputStickX), 0x1234u) << a;
        EXPECT_EQ(heading(), 0x2400u) << a;
        EXPECT_EQ(get16(kSteer + kWalkCount), 1u) << a;
        ASSERT_EQ(probe_->count(), 1u);
        const auto& p = probe_->call();
        EXPECT_EQ(p.f12, 10.0f);
        EXPECT_EQ(p.f14, 2.0f);
        EXPECT_EQ(p.a[2], game::f32_bits(-4.0f));
        EXPECT_EQ(p.a[3], game::f32_bits(10.0f + 40.0f * static_cast<float>(std::cos(M_PI / 4))));
        EXPECT_EQ(p.stack[0], game::f32_bits(2.0f));
        EXPECT_EQ(p.stack[1], game::f32_bits(-4.0f + 40.0f * static_cast<float>(std::sin(M_PI / 4))));
        EXPECT_EQ(angle_->count(), 0u);
    }
}

TEST_F(Module78Steering, TurnsAQuarterTurnOnAWallOrAfterSixtyOneFrames) {
    struct Case {
        const char* what;
        bool side_a;
        uint32_t blocked;
        uint16_t count, yaw, axis;
        uint16_t heading_after, count_after;
    };
    const Case cases[] = {
        {"open, 60 frames walked", false, 0, 60, 0, 0, 0x1000, 61},
        {"open, 61 frames walked: yaw below the axis", false, 0, 61, 0x0F00, 0, 0x0800, 0},
        {"half a turn off counts as above", false, 0, 61, 0, 0, 0x1800, 0},
        {"a wall, yaw below the axis", false, 1, 3, 0x0F00, 0, 0x0800, 0},
        {"a wall, yaw above the axis", false, 1, 3, 0x1100, 0, 0x1800, 0},
        {"a wall, yaw on the axis", false, 1, 3, 0x1000, 0, 0x1800, 0},
        {"side A uses the axis itself", true, 1, 3, 0x0F00, 0, 0x1800, 0},
        {"side A, yaw below the axis", true, 1, 3, 0x1F00, 0x0100, 0x0800, 0},
        {"a negative yaw", true, 1, 0, 0xFF00, 0, 0x0800, 0},
    };
    for (const Case& c : cases) {
        reset();
        side(c.side_a);
        distance(50.0f);
        put16(kSteer + em::kAiHeading, 0x1000);
        put16(kSteer + kWalkCount, c.count);
        put16(sym::battle_axis, c.axis);
        yaw(c.yaw);
        blocked = {c.blocked};
        steer();
        EXPECT_EQ(heading(), c.heading_after) << c.what;
        EXPECT_EQ(get16(kSteer + kWalkCount), c.count_after) << c.what;
        EXPECT_EQ(stick_x(), stick_x_toward(c.heading_after, 40.0f)) << c.what;
        EXPECT_EQ(stick_y(), stick_y_toward(c.heading_after, 40.0f)) << c.what;
    }
}

TEST_F(Module78Steering, AWalkOfSixtyOneFramesTurnsOnTheSixtySecondAndTheHeadingWraps) {
    distance(50.0f);
    put16(sym::battle_axis, 0x1100);  // side B: axis 0x100 on 13 bits, yaw 0 lies below it
    put16(kSteer + em::kAiHeading, 0x0400);
    for (int frame = 1; frame <= 61; frame++) {
        steer();
        ASSERT_EQ(heading(), 0x0400u) << frame;
    }
    steer();
    EXPECT_EQ(heading(), static_cast<uint16_t>(0x0400 - 0x800));  // kept as 0xFC00
    EXPECT_EQ(stick_x(), stick_x_toward(0x1C00, 40.0f));
    EXPECT_EQ(get16(kSteer + kWalkCount), 0u);
    steer();
    EXPECT_EQ(get16(kSteer + kWalkCount), 1u);
    EXPECT_EQ(probe_->count(), 63u);
    EXPECT_EQ(probe_->call(62).a[3], game::f32_bits(10.0f + 40.0f * static_cast<float>(std::cos(1.75 * M_PI))));
}

TEST_F(Module78Steering, PressesAWhenFacingTheAxisWithinFortyAtFullPowerThenRests) {
    struct Case {
        const char* what;
        uint32_t faces;
        int16_t power;
        uint16_t rest;
        float dist;
        bool presses;
        uint16_t rest_after;
    };
    const Case cases[] = {
        {"facing, full power, rested", 1, 100, 0, 39.9f, true, 100},
        {"the rest runs out this frame", 1, 100, 1, 30.0f, true, 100},
        {"still resting", 1, 100, 2, 30.0f, false, 1},
        {"exactly 40", 1, 100, 0, 40.0f, false, 0},
        {"short of power", 1, 99, 0, 30.0f, false, 0},
        {"not facing", 0, 100, 0, 30.0f, false, 0},
        {"facing within 20, resting: no attack, walks", 1, 100, 5, 19.0f, false, 4},
        {"not facing within 20", 0, 100, 0, 10.0f, false, 0},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        faces_->returns(c.faces);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put16(kSteer + kRest, c.rest);
        put8(own + em::kStateByte, 0xF2);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.presses ? 0x8000u : 0u) << c.what;
        EXPECT_EQ(get16(kSteer + kRest), c.rest_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputHeld), 0x2000u) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), 0xF0u) << c.what;  // a state of 2 is cleared on the walk
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), 0u) << c.what;
        EXPECT_EQ(faces_->count(), 2u) << c.what;  // once for the attack test, once for the press
    }
}

TEST_F(Module78Steering, GateStopsEverythingAndALaterPhaseEndsTheAttack) {
    struct Case {
        const char* what;
        uint8_t phase;
        uint32_t own_flags;
        bool resets;
    };
    const Case cases[] = {
        {"stance bits clear", 5, 0, false},
        {"class 1", 5, kStance | (1u << 25), false},
        {"busy", 5, kStance | 0x00020000u, false},
        {"phase 6", 6, kStance, false},
        {"phase 7", 7, kStance, true},
        {"phase 9", 9, kStance, true},
        {"phase 15", 15, kStance, false},
        {"stance bits clear in phase 8", 8, 0, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(10.0f);
        attack(1);
        put8(kSteer + em::kAiMoveLatch, 1);
        put16(own + rec::kPower, 100);
        put8(sym::battle_phase, c.phase);
        put32(own + rec::kFlags, c.own_flags);
        put32(other + rec::kFlags, kStance | (2u << 25));
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), 0u) << c.what;
        EXPECT_EQ(get16(input + em::kInputHeld), 0u) << c.what;
        EXPECT_EQ(stick_x(), 0) << c.what;
        EXPECT_EQ(stick_y(), 0) << c.what;
        EXPECT_EQ(probe_->count() + faces_->count(), 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.resets ? 0u : 1u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.resets ? 0u : 1u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 1u) << c.what;  // this module keeps no move latch
    }
}

TEST_F(Module78Steering, AttackStartsFacingWithinTwentyAndPressesAEveryFrame) {
    struct Case {
        const char* what;
        float dist;
        uint16_t rest;
        bool starts;
    };
    const Case cases[] = {
        {"within 20", 19.99f, 0, true},
        {"exactly 20", 20.0f, 0, false},
        {"resting", 10.0f, 1, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        faces_->returns(1);
        put16(own + rec::kPower, 100);
        put16(kSteer + kRest, c.rest);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.starts ? 1u : 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.starts ? 1u : 0u) << c.what;
        EXPECT_EQ(probe_->count(), c.starts ? 0u : 1u) << c.what;  // the first attack frame writes nothing
        EXPECT_EQ(get16(input + em::kInputHeld), c.starts ? 0u : 0x2000u) << c.what;
    }

    // The attack goes on whatever the distance, facing or power, A on every frame.
    reset();
    distance(19.0f);
    faces_->returns(1);
    put16(own + rec::kPower, 100);
    steer();
    faces_->returns(0);
    put16(own + rec::kPower, 10);
    distance(60.0f);
    for (int frame = 0; frame < 3; frame++) {
        clear_input();
        put8(own + em::kStateByte, 0xF3);
        put16(kSteer + kRest, 7);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), 0x8000u) << frame;
        EXPECT_EQ(get16(kSteer + kRest), 30u) << frame;
        EXPECT_EQ(get8(own + em::kStateByte), 0xF0u) << frame;
        EXPECT_EQ(stick_x(), 0) << frame;
        EXPECT_EQ(get16(input + em::kInputHeld), 0u) << frame;
    }
    EXPECT_EQ(probe_->count(), 0u);
}

TEST_F(Module78Steering, AttackAnswersAnAttackingOpponentOnlyAtFullPower) {
    struct Case {
        const char* what;
        float dist;
        uint32_t cls, field;
        uint8_t armed;
        int16_t power;
        uint16_t pressed;
        uint16_t rest_after;
    };
    const Case cases[] = {
        {"turned within 15, full power", 14.9f, 0, 1, 1, 100, 0x8000, 5},
        {"turned within 15, short of power", 14.9f, 0, 2, 1, 99, 0, 5},
        {"turned at 15: the armed press", 15.0f, 0, 3, 1, 99, 0x8000, 30},
        {"class 2 far off, full power", 40.0f, 2, 0, 1, 100, 0x8000, 5},
        {"class 2, short of power", 40.0f, 2, 0, 1, 50, 0, 5},
        {"nothing, not armed", 10.0f, 0, 0, 0, 100, 0, 5},
        {"nothing, armed", 10.0f, 0, 0, 1, 0, 0x8000, 30},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        attack(c.armed);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put16(kSteer + kRest, 5);
        put8(own + em::kStateByte, 0xF2);
        put32(other + rec::kFlags, kStance | (c.cls << 25) | (c.field << 19));
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(get16(kSteer + kRest), c.rest_after) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.rest_after == 30 ? 0xF0u : 0xF2u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), 1u) << c.what;
    }
}

using Module78Choice = Module78;

TEST_F(Module78Choice, ReactCountersKeepsDistanceOrAsksTheMoveChoice) {
    struct Case {
        const char* what;
        uint32_t field;
        float dist;
        uint8_t state, move;
        uint16_t flags_after;
        bool chooses;
        uint8_t count_after, previous_after;
        size_t random_moves;
    };
    const Case cases[] = {
        {"attacked far off", 1, 50.0f, 0x44, 0x33, 0x08, false, 4, 9, 1},
        {"far", 0, 20.01f, 19, 0, 0x105, false, 4, 9, 0},
        {"exactly 20", 0, 20.0f, 0, 6, 0x105, true, 5, 4, 0},
    };
    for (const Case& c : cases) {
        reset();
        choose_->does([this](uint8_t*, MipsContext*) { put8(own + rec::kMoveIndex, 6); });
        distance(c.dist);
        put32(other + rec::kFlags, kStance | (c.field << 19));
        put16(kChoice + em::kAiReactFlags, 0x105);
        put8(kChoice + em::kAiSubstate, 4);
        put8(kChoice + em::kAiSubstateAux, 9);
        put8(own + rec::kActionState, 0x44);
        put8(own + rec::kMoveIndex, 0x33);
        call(m78::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(get8(own + rec::kActionState), c.state) << c.what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), c.move) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), c.move) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiSubstate), c.count_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiSubstateAux), c.previous_after) << c.what;
        ASSERT_EQ(choose_->count(), c.chooses ? 1u : 0u) << c.what;
        if (c.chooses) {
            EXPECT_EQ(choose_->call().a[0], kChoice);
            EXPECT_EQ(choose_->call().a[1], own);
            EXPECT_EQ(choose_->call().a[2], 2u);
        }
        ASSERT_EQ(random_move_->count(), c.random_moves) << c.what;
        if (c.random_moves) {
            EXPECT_EQ(random_move_->call().a[0], own);
        }
    }
}

TEST_F(Module78Choice, ChoiceStateTriggers) {
    struct Case {
        const char* what;
        float dist;
        uint16_t flags;
        uint32_t status;
        uint32_t field;
        uint32_t mask_change;
        bool reacts;
        uint16_t flags_after;
    };
    const Case cases[] = {
        {"part mask changed", 19.0f, 0x02, 0, 0, 1, true, 0x02},
        {"attacked", 19.0f, 0x02, 0, 1, 0, true, 0x02},
        {"attacked, countered", 19.0f, 0x0A, 0, 1, 0, false, 0x0A},
        {"status set", 19.0f, 0x08, kStatusSet, 0, 0, true, 0x08},
        {"status set, bit 2 held", 19.0f, 0x02, kStatusSet, 0, 0, false, 0x02},
        {"far with no flags", 20.01f, 0, 0, 0, 0, true, 0x100},
        {"exactly 20: no latch", 20.0f, 0, 0, 0, 0, false, 0},
        {"far with a flag", 30.0f, 0x02, 0, 0, 0, false, 0x02},
        {"latched at 18", 18.0f, 0x102, 0, 0, 0, true, 0x02},
        {"latched beyond 18", 18.01f, 0x102, 0, 0, 0, false, 0x102},
        {"countered, attack over", 19.0f, 0x0A, 0, 0, 0, true, 0x02},
        {"countered, latched and far", 25.0f, 0x10A, 0, 0, 0, true, 0x102},
        {"nothing", 19.0f, 0, 0, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        reset();
        auto& react = fake(m78::enemy_module_react);
        distance(c.dist);
        put16(kChoice + em::kAiReactFlags, c.flags);
        put32(own + rec::kFlags2, c.status);
        put32(other + rec::kFlags, kStance | (c.field << 19));
        put8(kChoice + em::kAiMaskChanged, 7);
        mask_->returns(c.mask_change);
        call(m78::enemy_module_alt_state, {kChoice});
        expect_chose_again(react, c.reacts, c.what);
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiMaskChanged), c.mask_change ? 0u : 7u) << c.what;
        ASSERT_EQ(mask_->count(), 1u);
        EXPECT_EQ(mask_->call().a[0], kChoice);
        EXPECT_EQ(mask_->call().a[1], own);
    }
}

TEST_F(Module78Choice, ChoiceStateGateHoldsParksAndChoosesAfterASkippedTurn) {
    distance(30.0f);
    ASSERT_NO_FATAL_FAILURE(expect_choice_frame(m78::enemy_module_alt_state, fake(m78::enemy_module_react)));
    EXPECT_EQ(get8(kChoice + em::kAiChoiceGate), em::kGateHeld);  // parking leaves the gate alone
}

TEST_F(Module78Choice, SpawnsAimTheHeadingAndMakeTheFirstChoice) {
    auto& react = fake(m78::enemy_module_react);
    angle = 0x1234;
    put16(kSteer + em::kAiHeading, 0x777);
    call(m78::enemy_module_spawn, {kSteer});
    ASSERT_EQ(clear_->count(), 1u);
    EXPECT_EQ(clear_->call().a[0], kSteer);
    EXPECT_EQ(get16(kSteer + em::kAiHeading), 0x1234u);
    EXPECT_EQ(angle_->call().a[0], kSteer);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kSteer);
    EXPECT_EQ(goto_->call().a[1], m78::enemy_module_main_state);

    call(m78::enemy_module_spawn_alt, {kChoice});
    EXPECT_EQ(clear_->call(1).a[0], kChoice);
    ASSERT_EQ(react.count(), 1u);
    EXPECT_EQ(react.call().a[0], kChoice);
    EXPECT_EQ(react.call().a[1], own);
    EXPECT_EQ(react.call().a[2], other);
    ASSERT_EQ(goto_->count(), 2u);
    EXPECT_EQ(goto_->call(1).a[1], m78::enemy_module_alt_state);
}

TEST_F(Module78Choice, Kind245GetsThisModulesProcessesAndDefaultKindAction) {
    ASSERT_NO_FATAL_FAILURE(expect_kind_processes(245, m78::enemy_choice_descriptor, m78::enemy_steer_descriptor,
                                                  m78::enemy_module_spawn_alt, m78::enemy_module_spawn));

    constexpr uint32_t kQ = 0x80302000;
    put16(own + rec::kPower, 100);
    call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b});
    ASSERT_EQ(default_->count(), 1u);
    EXPECT_EQ(default_->call().a[0], kQ);
    EXPECT_EQ(default_->call().a[1], sym::combatant_b);
}

}  // namespace
