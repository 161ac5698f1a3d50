// The enemy module of game file 63: the far run with its re-armed Z hold, the
// gate with the second wait state, engagement, the attack answer, the
// close-range sub-states with the timed step and the hit-count opening, the
// move choice with its emergency moves, the choice state's triggers, and the
// kind's processes and kind action.
#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m63 = sym::enemy63;

constexpr uint32_t kS31 = 0x80000000u, kS28 = 0x10000000u;
constexpr uint32_t kStance = 0x00200000u;

class Module63 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m63::enemy_module_main_state;
        putd(m63::enemy_hold_rearm_distance, 25.0);
    }
    void near(uint8_t sub, float dist = 10.0f) {
        distance(dist);
        put8(kSteer + em::kAiEngaged, 1);
        put8(kSteer + em::kAiSubstate, sub);
    }
};

using Module63Steering = Module63;

TEST_F(Module63Steering, FarRunsAtTheOpponentAndWalksWithZAfterTheRearmDistance) {
    struct Case {
        const char* what;
        bool side_a;
        float dist;
        double rearm;
        int16_t hold, hold_after;
        bool held;
    };
    const Case cases[] = {
        {"beyond the re-arm distance", false, 30.0f, 25.0, 0, 29, true},
        {"side A beyond it", true, 30.0f, 25.0, -4, 29, true},
        {"at it: no re-arm", false, 25.0f, 25.0, 0, -1, false},
        {"compared in double precision", false, 25.0000019f, 25.000001, 0, 29, true},
        {"last hold frame", false, 16.0f, 25.0, 1, 0, true},
        {"count runs on below 0", false, 16.0f, 25.0, -1, -2, false},
    };
    for (const Case& c : cases) {
        reset();
        side(c.side_a);
        distance(c.dist);
        putd(m63::enemy_hold_rearm_distance, c.rearm);
        angle = 0x400;
        put16(kSteer + em::kAiHoldCount, static_cast<uint16_t>(c.hold));
        const uint32_t idle = c.side_a ? kInputB : kInputA;
        steer();
        const float m = c.held ? 40.0f : 80.0f;
        EXPECT_EQ(static_cast<int16_t>(get16(kSteer + em::kAiHoldCount)), c.hold_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputHeld), c.held ? 0x2000u : 0u) << c.what;
        EXPECT_EQ(stick_x(), stick_x_toward(0x400, m)) << c.what;
        EXPECT_EQ(stick_y(), stick_y_toward(0x400, m)) << c.what;
        EXPECT_EQ(get16(idle + em::kInputStickX), 0u) << c.what;
        ASSERT_EQ(wait_alt_->count(), 1u) << c.what;
        EXPECT_EQ(wait_alt_->call().a[0], kSteer);
        EXPECT_EQ(wait_alt_->call().a[1], own);
        EXPECT_EQ(wait_alt_->call().a[2], input);
        EXPECT_EQ(wait_alt_->call().a[3], 10u);
        EXPECT_EQ(wait_->count(), 0u);
    }
}

TEST_F(Module63Steering, FarTurnsTheLatchAndClearsAMoveStateOfTwo) {
    // Exactly 15 is far when not engaged.
    expect_close_range_left(15.0f);
}

TEST_F(Module63Steering, GateStopsTheSteering) {
    struct Case {
        const char* what;
        uint8_t phase;
        uint32_t flags;
        uint32_t waiting;
        uint8_t engaged_after;
        bool waited;
    };
    const Case cases[] = {
        {"phase 6", 6, kStance, 0, 1, false},
        {"phase 8 lets go", 8, kStance, 0, 0, false},
        {"pause keeps", 15, kStance, 0, 1, false},
        {"stance bits clear", 5, 0, 0, 1, false},
        {"class 1", 5, kStance | (1u << 25), 0, 1, false},
        {"busy", 5, kStance | 0x00040000u, 0, 1, false},
        {"second wait counting", 5, kStance, 1, 1, true},
        {"second wait pressed", 5, kStance, 2, 1, true},
    };
    for (const Case& c : cases) {
        reset();
        near(1);
        put8(sym::battle_phase, c.phase);
        put32(own + rec::kFlags, c.flags);
        wait_alt_->returns(c.waiting);
        steer();
        EXPECT_EQ(wait_alt_->count(), c.waited ? 1u : 0u) << c.what;
        EXPECT_EQ(timed_->count(), 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.engaged_after) << c.what;
    }
}

TEST_F(Module63Steering, EngagesBelow15AndLetsGoBeyond20) {
    struct Case {
        float dist;
        uint8_t engaged, engaged_after, sub_after;
        size_t steps;
        bool far;
    };
    const Case cases[] = {
        {15.0f, 0, 0, 0, 0, true},  {14.99f, 0, 1, 1, 0, false},  // entering only latches
        {20.0f, 1, 1, 1, 1, false}, {20.01f, 1, 0, 0, 0, false},
        {30.0f, 1, 0, 0, 0, false},  // an engaged module lets go before it runs far
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        put8(kSteer + em::kAiEngaged, c.engaged);
        put8(kSteer + em::kAiSubstate, c.engaged);
        put8(own + em::kStateByte, 2);
        put8(kSteer + em::kAiMoveLatch, 3);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.dist;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.dist;
        EXPECT_EQ(timed_->count(), c.steps) << c.dist;
        EXPECT_EQ(angle_->count(), c.far ? 1u : 0u) << c.dist;
        EXPECT_EQ(get8(own + em::kStateByte), c.far ? 0u : 2u) << c.dist;  // letting go leaves it
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 3u) << c.dist;
    }
}

TEST_F(Module63Steering, AnAttackingOpponentIsAnsweredWithAAtFullPower) {
    struct Case {
        uint32_t other_flags;
        int16_t power;
        uint16_t pressed;
        size_t steps;
    };
    const Case cases[] = {{kStance | 0x00080000u, 100, 0x8000, 0},
                          {kStance | 0x00100000u, 99, 0, 0},
                          {kStance | (2u << 25), 100, 0x8000, 0},
                          {kStance | (3u << 25), 50, 0, 1}};  // class 3 is no attack
    for (const Case& c : cases) {
        reset();
        near(1);
        put32(other + rec::kFlags, c.other_flags);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << std::hex << c.other_flags;
        EXPECT_EQ(timed_->count(), c.steps) << std::hex << c.other_flags;
    }
}

TEST_F(Module63Steering, CloseRangeSubStates) {
    struct Case {
        const char* what;
        uint8_t sub, hits;
        int16_t power;
        uint32_t status;
        uint8_t mark, latch;
        uint32_t faces;
        uint8_t sub_after, mark_after, latch_after;
        uint16_t pressed;
        size_t zone, steps, faces_calls;
    };
    const Case cases[] = {
        {"third hit, power 70", 1, 3, 70, 0, 9, 0, 0, 1, 9, 0, 0, 0, 1, 0},
        {"third hit, power 71: zone", 1, 3, 71, 0, 9, 0, 0, 4, 9, 1, 0, 1, 0, 0},
        {"no hits yet counts as third", 1, 0, 75, 0, 9, 0, 0, 4, 9, 1, 0, 1, 0, 0},
        {"fourth hit, power 75: step", 1, 4, 75, 0, 9, 0, 0, 1, 9, 0, 0, 0, 1, 0},
        {"fourth hit, power 80: R", 1, 4, 80, 0, 9, 0, 0, 4, 9, 0, 0x0010, 0, 0, 0},
        {"busy", 1, 4, 80, kS31, 9, 0, 0, 3, 0, 0, 0, 0, 0, 0},
        {"busy frames counted", 3, 0, 0, kS31, 30, 0, 0, 3, 31, 0, 0, 0, 0, 0},
        {"busy frames over", 3, 0, 0, kS31 | kS28, 31, 0, 0, 4, 0, 0, 0, 0, 0, 0},
        {"busy over", 3, 0, 0, 0x60000000u, 5, 0, 0, 1, 5, 0, 0, 0, 0, 0},
        {"strike", 4, 0, 100, 0, 9, 3, 1, 4, 9, 0, 0x8000, 0, 0, 1},
        {"not facing", 4, 0, 100, 0, 9, 3, 0, 4, 9, 3, 0, 0, 1, 1},
        {"not full power", 4, 0, 99, 0, 9, 3, 1, 4, 9, 3, 0, 0, 1, 0},
        {"a latch of 2 resumes striking", 1, 4, 80, 0, 9, 2, 0, 4, 9, 2, 0, 0, 1, 0},
        {"sub-state 0", 0, 0, 100, 0, 9, 0, 1, 0, 9, 0, 0, 0, 0, 0},
        {"sub-state 2 is none of this module's", 2, 0, 100, kS31, 9, 0, 1, 2, 9, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        near(c.sub);
        put8(own + rec::kLinksActing, c.hits);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put32(own + rec::kFlags2, c.status);
        put8(kSteer + em::kAiMark, c.mark);
        put8(kSteer + em::kAiMoveLatch, c.latch);
        put8(own + em::kStateByte, 0x07);
        put16(kSteer + em::kAiAuxAngle, 7);
        faces_->returns(c.faces);
        steer();
        const bool strike = c.pressed == 0x8000;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.mark_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(zone_->count(), c.zone) << c.what;
        EXPECT_EQ(timed_->count(), c.steps) << c.what;
        EXPECT_EQ(faces_->count(), c.faces_calls) << c.what;
        // A strike counts itself and clears the move state.
        EXPECT_EQ(get16(kSteer + em::kAiAuxAngle), strike ? 8u : 7u) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), strike ? 0x04u : 0x07u) << c.what;
        EXPECT_EQ(circle_->count(), 0u) << c.what;
        if (c.zone) {
            EXPECT_EQ(zone_->call().a[0], input);
            EXPECT_EQ(zone_->call().a[1], own);
        }
        if (c.steps) {
            EXPECT_EQ(timed_->call().a[0], kSteer);
            EXPECT_EQ(timed_->call().a[1], input);
            EXPECT_EQ(timed_->call().a[2], 7u);
        }
    }
}

using Module63Choice = Module63;

TEST_F(Module63Choice, ReactChoosesByGaugeAttackBusyAndDraws) {
    struct Case {
        const char* what;
        int16_t hp;
        uint8_t reserve;
        uint32_t other_flags, status;
        std::vector<uint32_t> draws;
        uint8_t state, move;
        uint16_t flags_after;
        uint8_t reserve_after;
        size_t picks;
        std::vector<uint32_t> modes;
    };
    const Case cases[] = {
        {"below a fifth: emergency", 99, 1, 0x00080000u, kS31, {}, 11, 1, 0x0120, 0, 0, {}},
        {"a fifth exactly is not low", 100, 1, 0, 0, {0}, 1, 6, 0x0100, 1, 0, {1}},
        {"no emergency left", 99, 0, 0, 0, {1, 1}, 0, 6, 0x0100, 0, 0, {1}},
        {"opponent turned: row entry", 500, 3, 0x00100000u, kS31, {}, 0xEE, 6, 0x0108, 3, 1, {}},
        {"class 2 alone is not answered", 500, 3, (2u << 25), 0, {1, 0}, 0, 6, 0x0100, 3, 0, {0}},
        {"busy", 500, 3, 0, kS31, {1}, 2, 6, 0x0102, 3, 0, {1}},
        {"draw 1: state 0", 500, 3, 0, 0, {1, 1}, 0, 6, 0x0100, 3, 0, {1}},
        {"draw 0: state 1", 500, 3, 0, 0, {0}, 1, 6, 0x0100, 3, 0, {1}},
    };
    for (const Case& c : cases) {
        reset();
        choose_->does([this](uint8_t*, MipsContext*) { put8(own + rec::kMoveIndex, 6); });
        put16(own + rec::kHp, static_cast<uint16_t>(c.hp));
        put8(kChoice + em::kAiReserve, c.reserve);
        put32(other + rec::kFlags, c.other_flags);
        put32(own + rec::kFlags2, c.status);
        put8(own + rec::kActionState, 0xEE);
        put8(own + rec::kMoveIndex, 6);
        put16(kChoice + em::kAiReactFlags, 0x0100);
        draws.assign(c.draws.begin(), c.draws.end());
        call(m63::enemy_module_react, {kChoice, own, other});
        expect_chosen(c.state, c.move, c.what);
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiReserve), c.reserve_after) << c.what;
        EXPECT_EQ(pick_->count(), c.picks) << c.what;
        if (c.picks) {
            EXPECT_EQ(pick_->call().a[0], own);
        }
        EXPECT_EQ(random_->count(), c.draws.size()) << c.what;
        expect_modes(c.modes, c.what);
        EXPECT_EQ(random_move_->count(), 0u);
    }
}

TEST_F(Module63Choice, SpawnsStartTheirStates) {
    uint32_t reserve_at_react = 0;
    auto& react = fake(m63::enemy_module_react).does([&](uint8_t*, MipsContext*) {
        reserve_at_react = get8(kChoice + em::kAiReserve);
    });
    put8(kChoice + em::kAiReserve, 0);
    put8(kChoice + em::kAiSubstate, 4);
    put8(kChoice + em::kAiSubstateAux, 5);
    put16(kChoice + em::kAiReactFlags, 0x28);
    call(m63::enemy_module_spawn_alt, {kChoice});
    EXPECT_EQ(reserve_at_react, 3u);
    EXPECT_EQ(get8(kChoice + em::kAiSubstate), 0u);
    EXPECT_EQ(get8(kChoice + em::kAiSubstateAux), 0u);
    EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 0x28u);  // the action fields are not cleared here
    EXPECT_EQ(clear_->count(), 0u);
    ASSERT_EQ(react.count(), 1u);
    EXPECT_EQ(react.call().a[0], kChoice);
    EXPECT_EQ(react.call().a[1], own);
    EXPECT_EQ(react.call().a[2], other);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kChoice);
    EXPECT_EQ(goto_->call().a[1], m63::enemy_module_alt_state);

    expect_steer_spawn(m63::enemy_module_spawn, m63::enemy_module_main_state);

    side(true);
    call(m63::enemy_module_spawn_alt, {kChoice});
    EXPECT_EQ(react.call(1).a[1], sym::combatant_a);
    EXPECT_EQ(react.call(1).a[2], sym::combatant_b);
}

TEST_F(Module63Choice, ChoiceStateWaitsHoldsAndParks) {
    expect_choice_frame(m63::enemy_module_alt_state, fake(m63::enemy_module_react));
}

TEST_F(Module63Choice, ChoiceStateTriggers) {
    struct Case {
        const char* what;
        int16_t hp;
        uint8_t reserve;
        uint16_t flags;
        uint32_t mask_change, other_flags, status;
        size_t reacts, masks;
        uint16_t flags_after;
    };
    const Case cases[] = {
        {"low gauge", 99, 1, 0, 1, 0, 0, 1, 0, 0},
        {"low gauge, emergency given", 99, 1, 0x20, 0, 0, 0, 0, 1, 0x20},
        {"low gauge, none left", 99, 0, 0, 0, 0, 0, 0, 1, 0},
        {"a fifth exactly", 100, 1, 0, 0, 0, 0, 0, 1, 0},
        {"part mask changed", 500, 1, 0, 1, 0, 0, 1, 1, 0},
        {"opponent turned", 500, 1, 0x08, 0, 0x00080000u, 0, 1, 1, 0x08},
        {"opponent in class 2", 500, 1, 0x08, 0, (2u << 25), 0, 1, 1, 0x08},
        {"busy, not chosen for", 500, 1, 0, 0, 0, kS31, 1, 1, 0},
        {"busy, chosen for", 500, 1, 0x02, 0, 0, kS31, 0, 1, 0x02},
        {"busy second half, not chosen for", 500, 1, 0x02, 0, 0, kS31 | kS28, 1, 1, 0x02},
        {"busy second half, chosen for", 500, 1, 0x04, 0, 0, kS31 | kS28, 0, 1, 0x04},
        {"busy, chosen for, after a counter", 500, 1, 0x0A, 0, 0, kS31, 1, 1, 0},
        {"busy over", 500, 1, 0x02, 0, 0, 0, 1, 1, 0},
        {"busy second half over", 500, 1, 0x124, 0, 0, kS28, 1, 1, 0},
        {"counter over", 500, 1, 0x108, 0, 0, 0, 1, 1, 0},
        {"nothing", 500, 1, 0x100, 0, 0, 0, 0, 1, 0x100},
    };
    for (const Case& c : cases) {
        reset();
        auto& react = fake(m63::enemy_module_react);
        put16(own + rec::kHp, static_cast<uint16_t>(c.hp));
        put8(kChoice + em::kAiReserve, c.reserve);
        put16(kChoice + em::kAiReactFlags, c.flags);
        put8(kChoice + em::kAiMaskChanged, 7);
        mask_->returns(c.mask_change);
        put32(other + rec::kFlags, c.other_flags);
        put32(own + rec::kFlags2, c.status);
        call(m63::enemy_module_alt_state, {kChoice});
        EXPECT_EQ(react.count(), c.reacts) << c.what;
        EXPECT_EQ(mask_->count(), c.masks) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiMaskChanged), c.masks && c.mask_change ? 0u : 7u) << c.what;
        if (c.masks) {
            EXPECT_EQ(mask_->call().a[0], kChoice);
            EXPECT_EQ(mask_->call().a[1], own);
        }
        if (c.reacts) {
            EXPECT_EQ(react.call().a[0], kChoice) << c.what;
            EXPECT_EQ(react.call().a[1], own) << c.what;
            EXPECT_EQ(react.call().a[2], other) << c.what;
        }
    }
}

using Module63KindAction = Module63;

// Kind 85 gets this module's two processes, and its kind action cycles
// nothing, the default, then the power test (result 2) in the record's step byte.
TEST_F(Module63KindAction, Kind85ProcessesAndThreeStepCycle) {
    expect_kind_processes(85, sym::enemy63::enemy_choice_descriptor, sym::enemy63::enemy_steer_descriptor,
                          sym::enemy63::enemy_module_spawn_alt, sym::enemy63::enemy_module_spawn);

    constexpr uint32_t kQ = 0x80302000;
    struct Case {
        uint8_t step;
        int16_t power;
        uint8_t step_after;
        size_t defaults;
        uint8_t result;
    };
    const Case cases[] = {
        {0, 100, 1, 0, 0}, {1, 100, 2, 1, 0xEE}, {2, 100, 0, 0, 2}, {2, 99, 0, 0, 0}, {3, 100, 3, 0, 0xEE}};
    for (const Case& c : cases) {
        reset();
        put16(kFighterB + 0x36, 85);
        put8(kQ + em::kKindActionResult, 0xEE);
        put8(sym::combatant_b + em::kKindActionStep, c.step);
        put16(sym::combatant_b + rec::kPower, static_cast<uint16_t>(c.power));
        call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b});
        EXPECT_EQ(get8(sym::combatant_b + em::kKindActionStep), c.step_after) << int(c.step);
        EXPECT_EQ(default_->count(), c.defaults) << int(c.step);
        EXPECT_EQ(get8(kQ + em::kKindActionResult), c.result) << int(c.step);
    }
}

}  // namespace
