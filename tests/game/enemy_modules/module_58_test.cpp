// The enemy module of game file 58: the steering gate, approach with weave,
// wall sidestep and hold, retreat on a low gauge, the close-range sub-states,
// the move choice with its three emergency moves, the choice state's
// triggers and parking, the spawns and the kind action's three-step cycle.
#include "module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m58 = sym::enemy58;

using Module58Steering = ModuleChecks;

TEST_F(Module58Steering, EachSideWritesItsOwnInputRecordAndReadsItsOwnRecord) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        put32(other + rec::kFlags, 0);  // the other record's gate bits do not matter
        distance(40.0f);
        angle = 0x400;
        const uint32_t idle = a ? kInputB : kInputA;
        put16(idle + em::kInputStickX, 0x1234);
        steer();
        EXPECT_EQ(stick_x(), stick_x_toward(0x400, 80.0f)) << a;
        EXPECT_EQ(stick_y(), stick_y_toward(0x400, 80.0f)) << a;
        EXPECT_EQ(stick_x(), -56);  // -56.57 truncated toward zero
        EXPECT_EQ(get16(idle + em::kInputStickX), 0x1234u);
        // The wall probe starts at the own model and reaches 20 units ahead.
        ASSERT_EQ(probe_->count(), 1u);
        const auto& p = probe_->call();
        EXPECT_EQ(p.f12, 10.0f);
        EXPECT_EQ(p.f14, 2.0f);
        EXPECT_EQ(p.a[2], game::f32_bits(-4.0f));
        EXPECT_EQ(p.a[3], game::f32_bits(10.0f + 20.0f * static_cast<float>(std::cos(M_PI / 4))));
        EXPECT_EQ(p.stack[0], game::f32_bits(2.0f));
        EXPECT_EQ(get16(kSteer + em::kAiHeading), 0u);  // spent on the stick
        ASSERT_EQ(wait_->count(), 1u);
        EXPECT_EQ(wait_->call().a[1], own);
        EXPECT_EQ(wait_->call().a[2], input);
        EXPECT_EQ(wait_->call().a[3], 30u);
    }
}

TEST_F(Module58Steering, WeaveFollowsTheClocksLowByteAndTheCameraTurnsTheStick) {
    struct Case {
        uint32_t clock;
        uint16_t camera;
        uint32_t stick_heading;
    };
    // angle 0x400; sin(16 x 128) = 1 adds 1024; clock 64 wraps to no weave.
    const Case cases[] = {{0, 0x800, 0x400},  {16, 0x800, 0x800}, {0x110, 0x800, 0x800},
                          {64, 0x800, 0x400}, {48, 0x800, 0x000}, {0, 0x400, 0x800}};
    for (const Case& c : cases) {
        reset();
        distance(40.0f);
        angle = 0x400;
        put32(kSteer + em::kAiClock, c.clock);
        put16(sym::camera_view_yaw, c.camera);
        steer();
        EXPECT_EQ(stick_x(), stick_x_toward(c.stick_heading, 80.0f)) << c.clock << " " << c.camera;
        EXPECT_EQ(stick_y(), stick_y_toward(c.stick_heading, 80.0f)) << c.clock << " " << c.camera;
    }
}

TEST_F(Module58Steering, GateStopsTheSteering) {
    struct Case {
        const char* what;
        uint8_t phase;
        uint32_t flags;
        uint8_t engaged_after;
        uint8_t latch_after;
    };
    const uint32_t stance = 0x00200000u;
    const Case cases[] = {
        {"phase 6", 6, stance, 1, 1},
        {"phase 8 lets go", 8, stance, 0, 1},
        {"pause keeps", 15, stance, 1, 1},
        {"phase 7 resumes the latch", 7, stance, 0, 2},
        {"stance bits clear", 7, 0, 1, 2},
        {"class 1", 5, stance | (1u << 25), 1, 1},
        {"busy", 5, stance | 0x00010000u, 1, 1},
    };
    for (const Case& c : cases) {
        reset();
        distance(40.0f);
        put8(sym::battle_phase, c.phase);
        put32(own + rec::kFlags, c.flags);
        put8(kSteer + em::kAiEngaged, 1);
        put8(kSteer + em::kAiSubstate, 2);
        put8(kSteer + em::kAiMoveLatch, 1);
        steer();
        EXPECT_EQ(wait_->count(), 0u) << c.what;
        EXPECT_EQ(probe_->count(), 0u) << c.what;
        EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.engaged_after ? 2u : 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
    }
    // A record that is waiting is counted, not steered.
    for (uint32_t w : {1u, 2u}) {
        reset();
        distance(40.0f);
        wait_->returns(w);
        steer();
        EXPECT_EQ(probe_->count(), 0u);
        EXPECT_EQ(get16(input + em::kInputStickX), 0u);
    }
}

TEST_F(Module58Steering, EngagesBelow15AndLetsGoBeyond20) {
    struct Case {
        float dist;
        uint8_t engaged, engaged_after, sub_after;
        bool low_gauge, open_range;
    };
    const Case cases[] = {
        {15.0f, 0, 0, 0, false, true},    // exactly 15 does not engage
        {14.99f, 0, 1, 1, false, false},  // engages: sub-state 1, nothing else this frame
        {20.0f, 1, 1, 1, false, false},   // exactly 20 stays engaged (circle step)
        {20.01f, 1, 0, 0, false, false},  // lets go
        {10.0f, 1, 1, 1, true, true},     // low gauge with moves left: open range (retreat)
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        put8(kSteer + em::kAiEngaged, c.engaged);
        put8(kSteer + em::kAiSubstate, c.engaged);
        if (c.low_gauge) put16(own + rec::kHp, 100);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.dist;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.dist;
        EXPECT_EQ(get16(input + em::kInputStickX) != 0, c.open_range) << c.dist;  // angle 0: x is -80 or 80
        EXPECT_EQ(circle_->count(), (!c.open_range && c.engaged && c.engaged_after) ? 1u : 0u) << c.dist;
    }
}

TEST_F(Module58Steering, CloseRangeSubStates) {
    struct Case {
        uint8_t sub;
        int16_t power;
        uint8_t state_byte;
        uint32_t faces;
        uint8_t latch;
        uint8_t sub_after, latch_after;
        size_t zone, circle;
        uint16_t pressed;
        uint8_t state_byte_after;
    };
    const Case cases[] = {
        {1, 70, 0, 0, 0, 1, 0, 0, 1, 0, 0},  {1, 71, 0, 0, 0, 2, 1, 1, 0, 0, 0},
        {2, 0, 2, 0, 1, 3, 1, 0, 0, 0, 2},   {2, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0},
        {2, 0, 1, 0, 1, 2, 1, 0, 0, 0, 1},   {2, 0, 3, 0, 1, 2, 1, 0, 0, 0, 3},
        {3, 100, 0, 1, 0, 4, 0, 0, 0, 0, 0}, {3, 99, 0, 1, 0, 3, 0, 0, 1, 0, 0},
        {3, 100, 0, 0, 0, 3, 0, 0, 1, 0, 0}, {4, 0, 0x07, 0, 3, 5, 0, 0, 0, 0x8000, 0x04},
        {5, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0},   {0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {1, 0, 0, 1, 2, 3, 3, 0, 1, 0, 0},  // a latch of 2 resumes at sub-state 3
    };
    for (const Case& c : cases) {
        reset();
        distance(10.0f);
        put8(kSteer + em::kAiEngaged, 1);
        put8(kSteer + em::kAiSubstate, c.sub);
        put8(kSteer + em::kAiMoveLatch, c.latch);
        put8(kSteer + em::kAiMark, 9);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put8(own + em::kStateByte, c.state_byte);
        faces_->returns(c.faces);
        steer();
        const std::string at = "sub " + std::to_string(c.sub) + " power " + std::to_string(c.power);
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << at;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << at;
        EXPECT_EQ(zone_->count(), c.zone) << at;
        EXPECT_EQ(circle_->count(), c.circle) << at;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << at;
        EXPECT_EQ(get8(own + em::kStateByte), c.state_byte_after) << at;
        if (c.sub_after == 4) {
            EXPECT_EQ(get8(kSteer + em::kAiMark), 0u);
        }
        if (c.zone) {
            EXPECT_EQ(zone_->call().a[0], input);
            EXPECT_EQ(zone_->call().a[1], own);
        }
        if (c.circle) {
            EXPECT_EQ(circle_->call().a[0], kSteer);
            EXPECT_EQ(circle_->call().a[1], input);
            EXPECT_EQ(circle_->call().a[2], 4u);
        }
        EXPECT_EQ(probe_->count(), 0u) << at;
    }
}

TEST_F(Module58Steering, HardAttackAtCloseRangePressesAOnlyAtFullPower) {
    struct Case {
        uint32_t other_flags;
        uint8_t stage;
        int16_t power;
        uint16_t pressed;
        size_t circle;
    };
    const uint32_t stance = 0x00200000u;
    const Case cases[] = {{stance | 0x00080000u, 5, 100, 0x8000, 0},
                          {stance | 0x00100000u, 7, 99, 0, 0},
                          {stance | (2u << 25), 5, 100, 0x8000, 0},
                          {stance | 0x00080000u, 4, 0, 0, 1},
                          {stance | (3u << 25), 5, 100, 0, 0}};
    for (const Case& c : cases) {
        reset();
        distance(10.0f);
        put8(kSteer + em::kAiEngaged, 1);
        put8(kSteer + em::kAiSubstate, 1);
        put32(other + rec::kFlags, c.other_flags);
        put8(other + em::kOpponentStage, c.stage);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << std::hex << c.other_flags;
        // Class 3 is no attack: power 100 leads to the zone input instead.
        EXPECT_EQ(circle_->count(), c.circle) << std::hex << c.other_flags;
    }
}

TEST_F(Module58Steering, RetreatsOnALowGaugeWhileEmergencyMovesAreLeft) {
    struct Case {
        const char* what;
        int16_t hp;
        uint8_t reserve;
        int16_t power;
        float dist;
        uint32_t back_blocked;
        bool press;
        size_t probes;
        uint32_t heading;  // stick heading when not pressing
    };
    const Case cases[] = {
        {"30 away, clear behind", 100, 1, 31, 30.0f, 0, false, 1, 0x1400},
        {"wall behind", 100, 1, 31, 30.0f, 1, true, 1, 0},
        {"beyond 30", 100, 3, 31, 30.01f, 0, true, 0, 0},
        {"too little power", 100, 1, 30, 40.0f, 0, false, 0, 0x1400},
        {"no moves left: approach", 100, 0, 31, 40.0f, 0, false, 1, 0x400},
        {"gauge above a fifth", 101, 1, 31, 40.0f, 0, false, 1, 0x400},
    };
    for (const Case& c : cases) {
        reset();
        angle = 0x400;
        distance(c.dist);
        put16(own + rec::kHp, static_cast<uint16_t>(c.hp));
        put8(kChoice + em::kAiReserve, c.reserve);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put16(kSteer + em::kAiHoldCount, 5);
        if (c.back_blocked) blocked.push_back(1);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.press ? 0x8000u : 0u) << c.what;
        EXPECT_EQ(probe_->count(), c.probes) << c.what;
        if (c.probes && c.heading == 0x1400) {
            const float ex = 10.0f + 20.0f * static_cast<float>(std::cos(1.25 * M_PI));
            EXPECT_EQ(probe_->call().a[3], game::f32_bits(ex)) << c.what;
        }
        if (!c.press) {
            EXPECT_EQ(stick_x(), stick_x_toward(c.heading, c.heading == 0x1400 ? 80.0f : 40.0f)) << c.what;
            EXPECT_EQ(stick_y(), stick_y_toward(c.heading, c.heading == 0x1400 ? 80.0f : 40.0f)) << c.what;
        } else {
            EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;
        }
    }
}

TEST_F(Module58Steering, BlockedApproachSidestepsAndHoldsZWhenFar) {
    struct Case {
        uint32_t side_blocked;
        float dist;
        uint32_t heading;
        bool hold;
    };
    const Case cases[] = {{0, 50.0f, 0xC00, false}, {1, 50.0f, 0x1C00, false}, {0, 50.01f, 0xC00, true}};
    for (const Case& c : cases) {
        reset();
        angle = 0x400;
        distance(c.dist);
        blocked = {1, c.side_blocked};
        steer();
        ASSERT_EQ(probe_->count(), 2u);
        EXPECT_EQ(probe_->call(1).a[3], game::f32_bits(10.0f + 60.0f * static_cast<float>(std::cos(0.75 * M_PI))));
        const float m = c.hold ? 40.0f : 80.0f;
        EXPECT_EQ(stick_x(), stick_x_toward(c.heading, m)) << c.dist;
        EXPECT_EQ(stick_y(), stick_y_toward(c.heading, m)) << c.dist;
        EXPECT_EQ(get16(input + em::kInputHeld), c.hold ? 0x2000u : 0u) << c.dist;
        EXPECT_EQ(get16(kSteer + em::kAiHoldCount), c.hold ? 19u : 0u) << c.dist;
    }
    // The hold runs on while the way is clear again.
    put16(kSteer + em::kAiHoldCount, 1);
    blocked.clear();
    put16(input + em::kInputHeld, 0);
    steer();
    EXPECT_EQ(get16(input + em::kInputHeld), 0x2000u);
    EXPECT_EQ(get16(kSteer + em::kAiHoldCount), 0u);
    steer();
    EXPECT_EQ(stick_y(), stick_y_toward(0x400, 80.0f));
}

TEST_F(Module58Steering, OpenRangeTurnsTheLatchAndClearsAStateByteOfTwo) { expect_close_range_left(40.0f); }

using Module58Choice = ModuleChecks;

TEST_F(Module58Choice, ReactSpendsEmergencyMovesThenCountersThenDraws) {
    choose_->does([this](uint8_t*, MipsContext*) { put8(own + rec::kMoveIndex, 6); });
    // Low gauge with moves left: action 11, move 1.
    put16(own + rec::kHp, 100);
    put8(kChoice + em::kAiReserve, 1);
    call(m58::enemy_module_react, {kChoice, own, other});
    EXPECT_EQ(get8(own + rec::kActionState), 11u);
    EXPECT_EQ(get8(own + rec::kMoveIndex), 1u);
    EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 0x20u);
    EXPECT_EQ(get8(kChoice + em::kAiReserve), 0u);
    EXPECT_EQ(get8(kChoice + em::kAiLastState), 11u);
    EXPECT_EQ(get8(kChoice + em::kAiLastMove), 1u);
    // None left: a hard attack is countered from the stat row.
    put32(other + rec::kFlags, 0x00080000u);
    put8(other + em::kOpponentStage, 5);
    call(m58::enemy_module_react, {kChoice, own, other});
    ASSERT_EQ(pick_->count(), 1u);
    EXPECT_EQ(pick_->call().a[0], own);
    EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 0x08u);
    EXPECT_EQ(random_->count(), 0u);
    // Otherwise a draw: 0 gives state 0 and a second draw as the mode, 1 gives state 1, mode 0.
    put8(other + em::kOpponentStage, 4);
    draws = {0, 1, 1};
    call(m58::enemy_module_react, {kChoice, own, other});
    call(m58::enemy_module_react, {kChoice, own, other});
    ASSERT_EQ(random_->count(), 3u);
    for (size_t i = 0; i < 3; i++) EXPECT_EQ(random_->call(i).a[0], 2u);
    ASSERT_EQ(choose_->count(), 2u);
    EXPECT_EQ(choose_->call(0).a[0], kChoice);
    EXPECT_EQ(choose_->call(0).a[1], own);
    EXPECT_EQ(choose_->call(0).a[2], 1u);
    EXPECT_EQ(choose_->call(1).a[2], 0u);
    EXPECT_EQ(get8(own + rec::kActionState), 1u);
    EXPECT_EQ(get8(kChoice + em::kAiLastState), 1u);
    EXPECT_EQ(get8(kChoice + em::kAiLastMove), 6u);
    EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 0x08u);  // a draw leaves the flags
}

TEST_F(Module58Choice, SpawnsStartTheirStates) {
    uint32_t reserve_at_react = 0;
    auto& react = fake(m58::enemy_module_react).does([&](uint8_t*, MipsContext*) {
        reserve_at_react = get8(kChoice + em::kAiReserve);
    });
    put8(kChoice + em::kAiReserve, 0);
    call(m58::enemy_module_spawn_alt, {kChoice});
    EXPECT_EQ(reserve_at_react, 3u);
    ASSERT_EQ(react.count(), 1u);
    EXPECT_EQ(react.call().a[0], kChoice);
    EXPECT_EQ(react.call().a[1], own);
    EXPECT_EQ(react.call().a[2], other);
    EXPECT_EQ(clear_->call().a[0], kChoice);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], m58::enemy_module_alt_state);

    expect_steer_spawn(m58::enemy_module_spawn, m58::enemy_module_main_state);
    // Side A's choice process reacts for combatant_a.
    side(true);
    call(m58::enemy_module_spawn_alt, {kChoice});
    EXPECT_EQ(react.call(1).a[1], sym::combatant_a);
}

TEST_F(Module58Choice, ChoiceStateWaitsHoldsAndParks) {
    expect_choice_frame(m58::enemy_module_alt_state, fake(m58::enemy_module_react), true);
}

TEST_F(Module58Choice, ChoiceStateTriggers) {
    struct Case {
        const char* what;
        int16_t hp;
        uint8_t reserve;
        uint16_t flags;
        uint32_t mask_change;
        uint32_t other_flags;
        uint8_t stage;
        size_t reacts, masks;
        uint16_t flags_after;
    };
    const Case cases[] = {
        {"low gauge", 100, 1, 0, 1, 0, 0, 1, 0, 0x20},
        {"low gauge given already", 100, 1, 0x20, 0, 0, 0, 0, 1, 0x20},
        {"no moves left", 100, 0, 0, 0, 0, 0, 0, 1, 0x00},
        {"part mask changed", 500, 1, 0, 1, 0, 0, 1, 1, 0x20},
        {"hard attack", 500, 1, 0, 0, 0x00100000u, 5, 1, 1, 0x20},
        {"attack over after a counter", 500, 1, 0x08, 0, 0, 0, 1, 1, 0x20},  // 0x28 from the react, flipped
        {"counter while still attacked", 500, 1, 0x08, 0, 0x00080000u, 4, 0, 1, 0x08},
        {"nothing", 500, 1, 0, 0, 0, 0, 0, 1, 0x00},
    };
    for (const Case& c : cases) {
        reset();
        auto& react = fake(m58::enemy_module_react).does([this](uint8_t*, MipsContext*) {
            put16(kChoice + em::kAiReactFlags, static_cast<uint16_t>(get16(kChoice + em::kAiReactFlags) | 0x20));
        });
        put16(own + rec::kHp, static_cast<uint16_t>(c.hp));
        put8(kChoice + em::kAiReserve, c.reserve);
        put16(kChoice + em::kAiReactFlags, c.flags);
        put8(kChoice + em::kAiMaskChanged, 7);
        mask_->returns(c.mask_change);
        put32(other + rec::kFlags, c.other_flags);
        put8(other + em::kOpponentStage, c.stage);
        call(m58::enemy_module_alt_state, {kChoice});
        EXPECT_EQ(react.count(), c.reacts) << c.what;
        EXPECT_EQ(mask_->count(), c.masks) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiMaskChanged), c.masks && c.mask_change ? 0u : 7u) << c.what;
        if (c.reacts) {
            EXPECT_EQ(react.call().a[1], own) << c.what;
            EXPECT_EQ(react.call().a[2], other) << c.what;
        }
    }
}

using Module58KindAction = ModuleChecks;

// The step byte cycles default, default, power (result 1) or default.
TEST_F(Module58KindAction, ThreeStepCycle) {
    constexpr uint32_t kQ = 0x80302000;
    struct Case {
        uint8_t step;
        int16_t power;
        uint8_t step_after;
        size_t defaults;
        uint8_t result;
    };
    const Case cases[] = {{0, 100, 1, 1, 0xEE}, {1, 100, 2, 1, 0xEE}, {2, 100, 0, 0, 1},
                          {2, 99, 0, 1, 0xEE},  {3, 100, 3, 0, 0xEE}, {200, 100, 200, 0, 0xEE}};
    for (const Case& c : cases) {
        reset();
        put8(kQ + em::kKindActionResult, 0xEE);
        put8(own + em::kKindActionStep, c.step);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        call(m58::enemy_module_kind_action, {kQ, own});
        EXPECT_EQ(get8(own + em::kKindActionStep), c.step_after) << int(c.step);
        EXPECT_EQ(default_->count(), c.defaults) << int(c.step);
        EXPECT_EQ(get8(kQ + em::kKindActionResult), c.result) << int(c.step);
        if (c.defaults) {
            EXPECT_EQ(default_->call().a[0], kQ);
            EXPECT_EQ(default_->call().a[1], own);
        }
    }
}

// Kind 80 gets the module's choice process under the fighter, the steering
// process under it, and the battle overlay's third process.
TEST_F(Module58KindAction, Kind80StartsThreeProcesses) {
    expect_kind_processes(80, sym::enemy58::enemy_choice_descriptor, sym::enemy58::enemy_steer_descriptor,
                          sym::enemy58::enemy_module_spawn_alt, sym::enemy58::enemy_module_spawn,
                          sym::battle::battle_kind80_extra_descriptor);
    // Its kind action is this module's.
    put8(own + em::kKindActionStep, 0);
    call(sym::battle::func_8022ABD8_10F4AF8, {0x80302000, sym::combatant_b});
    EXPECT_EQ(get8(sym::combatant_b + em::kKindActionStep), 1u);
    EXPECT_EQ(default_->count(), 1u);
}

}  // namespace
