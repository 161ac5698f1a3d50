// The enemy module of game file 88: the gate with its wait check, the walk at
// the opponent (Z by the ground distance and the own stance, the tilt by the
// opponent's state index), the close band from 15 to 20 with its A-or-R answer
// to late attack bits, the four sub-states with the timed step; the move
// choice, the choice state's rows, the spawns and the modal kind action.
#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m88 = sym::enemy88;

constexpr uint32_t kRhythm = 0x9A;  // steering process s16
constexpr uint32_t kLateTime = 0x312;
constexpr uint32_t kBusy = 0x80000000u, kBusyHalf = 0x10000000u, kDown = 0x40000000u;
constexpr uint32_t kStance = 0x00200000u, kAttackBits = 0x00100000u;
constexpr uint32_t kClass1 = 1u << 25, kClass2 = 2u << 25;
constexpr uint32_t kBody = 0x80301800, kBodyHandler = 0x80226000;

class Module88 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m88::enemy_module_main_state;
        put16(own + rec::kPower, 100);
        for (uint32_t f : {kFighterA, kFighterB}) put32(f + 0x5C, kBody);
        put32(kBody + 0x1C, kBodyHandler);
        kind_find_->returns(30);
    }
    // Close range, engaged, in a sub-state.
    void engaged(uint8_t sub) {
        distance(10.0f);
        put8(kSteer + em::kAiEngaged, 1);
        put8(kSteer + em::kAiSubstate, sub);
    }
};

using Module88Steering = Module88;

TEST_F(Module88Steering, GateWaitsTenFramesForEachSide) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        distance(30.0f);
        putf(sym::battle_distance_xz, 30.0f);
        angle = 0x400;
        steer();
        ASSERT_EQ(kind_find_->count(), 1u) << a;
        EXPECT_EQ(kind_find_->call().a[0], kBodyHandler);
        ASSERT_NO_FATAL_FAILURE(expect_alt_wait(10)) << a;
        EXPECT_EQ(stick_x(), stick_x_toward(0x400, 80.0f)) << a;
        EXPECT_EQ(stick_y(), stick_y_toward(0x400, 80.0f)) << a;
        EXPECT_EQ(get16((a ? kInputB : kInputA) + em::kInputStickX), 0u) << a;
    }
    reset();
    distance(30.0f);
    wait_alt_->returns(1);
    steer();
    EXPECT_EQ(angle_->count(), 0u);
    reset();
    engaged(3);
    put8(sym::battle_phase, 7);
    put8(kSteer + em::kAiMoveLatch, 1);
    steer();
    EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u);
    EXPECT_EQ(get8(kSteer + em::kAiEngaged), 0u);
    EXPECT_EQ(get8(kSteer + em::kAiSubstate), 0u);
    EXPECT_EQ(wait_alt_->count(), 0u);
}

TEST_F(Module88Steering, WalkAtTheOpponent) {
    struct Case {
        const char* what;
        float ground;
        uint8_t stance_byte;  // own byte +0x32
        uint32_t state_index;
        float tilt;
        bool z;
    };
    const Case cases[] = {
        {"beyond 60 on the ground: Z", 60.01f, 0x00, 30, 40.0f, true},
        {"exactly 60", 60.0f, 0x00, 30, 80.0f, false},
        {"beyond 35 in stance 3: Z", 35.01f, 0x60, 30, 40.0f, true},
        {"stance 3 with low bits set", 35.01f, 0x7D, 30, 40.0f, true},
        {"exactly 35 in stance 3", 35.0f, 0x60, 30, 80.0f, false},
        {"beyond 35 in stance 2", 40.0f, 0x40, 30, 80.0f, false},
        {"beyond 35 in stance 7", 40.0f, 0xE0, 30, 80.0f, false},
        {"a slow opponent", 40.0f, 0x00, 20, 40.0f, false},
        {"a state index of 21", 40.0f, 0x00, 21, 80.0f, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.ground + 5.0f);
        putf(sym::battle_distance_xz, c.ground);
        angle = 0x400;
        put8(own + em::kStateByte, c.stance_byte);
        kind_find_->returns(c.state_index);
        steer();
        EXPECT_EQ(stick_x(), stick_x_toward(0x400, c.tilt)) << c.what;
        EXPECT_EQ(stick_y(), stick_y_toward(0x400, c.tilt)) << c.what;
        EXPECT_EQ(get16(input + em::kInputHeld), c.z ? em::kButtonZ : 0u) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), 0u) << c.what;
    }
    // The latch and a zone state of 2 are settled on the way.
    reset();
    distance(30.0f);
    put8(kSteer + em::kAiMoveLatch, 1);
    put8(own + em::kStateByte, 0x62);
    steer();
    EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u);
    EXPECT_EQ(get8(own + em::kStateByte), 0x60u);
}

TEST_F(Module88Steering, BandFrom15To20) {
    struct Case {
        const char* what;
        float dist;
        uint8_t engaged_before;
        uint8_t engaged_after, sub_after;
        bool open;
    };
    const Case cases[] = {
        {"exactly 15 walks", 15.0f, 0, 0, 0, true},
        {"below 15 engages", 14.99f, 0, 1, 1, false},
        {"exactly 20 stays", 20.0f, 1, 1, 3, false},  // sub-state 1 presses R
        {"beyond 20 lets go", 20.01f, 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        put8(kSteer + em::kAiEngaged, c.engaged_before);
        put8(kSteer + em::kAiSubstate, c.engaged_before);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(angle_->count(), c.open ? 1u : 0u) << c.what;
    }
}

TEST_F(Module88Steering, LateAttackBitsAreAnsweredWithAOrR) {
    struct Case {
        const char* what;
        uint32_t other_flags;
        int16_t late, power;
        uint16_t pressed;
        bool machine;
    };
    const Case cases[] = {
        {"late attack bits at full power", kAttackBits, 11, 100, em::kButtonA, false},
        {"late attack bits below full power", kAttackBits, 11, 99, em::kButtonR, false},
        {"attack bits of class 2", kAttackBits | kClass2, 0, 100, em::kButtonA, false},
        {"early attack bits", kAttackBits, 10, 100, em::kButtonR, true},  // sub-state 1's R
        {"class 2 without attack bits", kClass2, 50, 100, em::kButtonR, true},
        {"class 1 without attack bits", kClass1, 50, 100, em::kButtonR, true},
    };
    for (const Case& c : cases) {
        reset();
        engaged(1);
        put32(other + rec::kFlags, kStance | c.other_flags);
        put16(other + kLateTime, static_cast<uint16_t>(c.late));
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.machine ? 3u : 1u) << c.what;
    }
}

TEST_F(Module88Steering, SubStateOneOpensByItsRhythm) {
    struct Case {
        const char* what;
        uint32_t status;
        int16_t rhythm, power;
        uint8_t sub_after, latch_after, mark_after;
        uint16_t pressed;
        size_t zone, timed;
    };
    const Case cases[] = {
        {"busy: wait", kBusy, 0, 100, 3, 0, 0, 0, 0, 0},
        {"rhythm 0: R", 0, 0, 100, 3, 0, 9, em::kButtonR, 0, 0},
        {"rhythm -3: R", 0, -3, 100, 3, 0, 9, em::kButtonR, 0, 0},
        {"rhythm 1 from 70: zone", 0, 1, 70, 2, 1, 9, 0, 1, 0},
        {"rhythm -1 below 70: timed step", 0, -1, 69, 1, 0, 9, 0, 0, 1},
    };
    for (const Case& c : cases) {
        reset();
        engaged(1);
        put8(kSteer + em::kAiMark, 9);
        put32(own + rec::kFlags2, c.status);
        put16(kSteer + kRhythm, static_cast<uint16_t>(c.rhythm));
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.mark_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(zone_->count(), c.zone) << c.what;
        ASSERT_EQ(timed_->count(), c.timed) << c.what;
        if (c.timed) {
            EXPECT_EQ(timed_->call().a[0], kSteer);
            EXPECT_EQ(timed_->call().a[1], input);
            EXPECT_EQ(timed_->call().a[2], 7u);
        }
    }
}

TEST_F(Module88Steering, SubStatesTwoThreeAndFour) {
    struct Case {
        const char* what;
        uint8_t sub, mark;
        uint32_t status;
        uint8_t state_byte;
        int16_t power;
        uint32_t faces;
        uint8_t sub_after, mark_after, state_byte_after;
        uint16_t pressed;
        size_t timed;
    };
    const Case cases[] = {
        {"2: zone taken", 2, 9, 0, 2, 100, 0, 4, 9, 2, 0, 0},
        {"2: zone dropped", 2, 9, 0, 0, 100, 0, 1, 9, 0, 0, 0},
        {"2: zone state 1 steps", 2, 9, 0, 1, 100, 0, 2, 9, 1, 0, 1},
        {"2: zone state 3 steps", 2, 9, 0, 3, 100, 0, 2, 9, 3, 0, 1},
        {"2: busy waits", 2, 9, kBusy, 2, 100, 0, 3, 0, 2, 0, 0},
        {"3: counts while busy", 3, 30, kBusy, 0, 100, 0, 3, 31, 0, 0, 0},
        {"3: after 31 the follow-up", 3, 31, kBusy, 0, 100, 0, 4, 0, 0, 0, 0},
        {"3: down bits hold it", 3, 5, kDown, 0, 100, 0, 3, 5, 0, 0, 0},
        {"3: all clear", 3, 5, kBusyHalf, 0, 100, 0, 1, 5, 0, 0, 0},
        {"4: facing at full power", 4, 9, 0, 0xF6, 100, 1, 4, 9, 0xF4, em::kButtonA, 0},
        {"4: not facing", 4, 9, 0, 0xF6, 100, 0, 4, 9, 0xF6, 0, 1},
        {"4: below full power", 4, 9, 0, 0xF6, 99, 1, 4, 9, 0xF6, 0, 1},
    };
    for (const Case& c : cases) {
        reset();
        engaged(c.sub);
        put8(kSteer + em::kAiMark, c.mark);
        put8(kSteer + em::kAiMoveLatch, 1);
        put32(own + rec::kFlags2, c.status);
        put8(own + em::kStateByte, c.state_byte);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.mark_after) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.state_byte_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.pressed ? 0u : 1u) << c.what;
        EXPECT_EQ(timed_->count(), c.timed) << c.what;
    }
    // A latch of 2 (broken off) sends the opening to the follow-up.
    reset();
    engaged(1);
    put8(kSteer + em::kAiMoveLatch, 2);
    faces_->returns(1);
    steer();
    EXPECT_EQ(get16(input + em::kInputPressed), em::kButtonA);
    EXPECT_EQ(get8(kSteer + em::kAiSubstate), 4u);
}

using Module88Choice = Module88;

TEST_F(Module88Choice, ReactCountersWaitsOrChoosesWithVariant0) {
    struct Case {
        const char* what;
        uint32_t other_flags, status;
        std::deque<uint32_t> draws;
        uint8_t state;
        uint16_t flags_after;
        size_t pick, choose;
        uint32_t mode;
    };
    const Case cases[] = {
        {"attack bits: row entry", kAttackBits, kBusy, {}, 0x55, 0x40, 1, 0, 0},
        {"class 2 alone is no counter", kClass2, 0, {}, 0, 0x40, 0, 1, 0},
        {"busy", 0, kBusy, {1}, 2, 0x42, 0, 1, 1},
        {"free", 0, 0, {}, 0, 0x40, 0, 1, 0},
    };
    for (const Case& c : cases) {
        reset();
        put32(other + rec::kFlags, c.other_flags);
        put32(own + rec::kFlags2, c.status);
        put16(kChoice + em::kAiReactFlags, 0x40);
        put8(own + rec::kActionState, 0x55);
        put8(own + rec::kMoveIndex, 0x77);
        put16(own + rec::kHp, 1);  // no lunges in this module
        draws = c.draws;
        call(m88::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(get8(own + rec::kActionState), c.state) << c.what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), 0x77u) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), 0x77u) << c.what;
        EXPECT_EQ(random_->count(), c.draws.size()) << c.what;
        ASSERT_EQ(pick_->count(), c.pick) << c.what;
        if (c.pick) {
            EXPECT_EQ(pick_->call().a[0], own);
        }
        ASSERT_EQ(choose_->count(), c.choose) << c.what;
        if (c.choose) {
            EXPECT_EQ(choose_->call().a[0], kChoice);
            EXPECT_EQ(choose_->call().a[1], own);
            EXPECT_EQ(choose_->call().a[2], c.mode) << c.what;
        }
    }
}

TEST_F(Module88Choice, SpawnsStartTheirStates) {
    int sub = -1, aux = -1;
    auto& react = fake(m88::enemy_module_react).does([&](uint8_t*, MipsContext*) {
        sub = get8(kChoice + 0x92);
        aux = get8(kChoice + 0x93);
    });
    put8(kChoice + 0x92, 4);
    put8(kChoice + 0x93, 4);
    call(m88::enemy_module_spawn_alt, {kChoice});
    EXPECT_EQ(sub, 0);
    EXPECT_EQ(aux, 0);
    EXPECT_EQ(clear_->count(), 0u);
    ASSERT_EQ(react.count(), 1u);
    EXPECT_EQ(react.call().a[1], own);
    EXPECT_EQ(react.call().a[2], other);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], m88::enemy_module_alt_state);

    call(m88::enemy_module_spawn, {kSteer});
    ASSERT_EQ(clear_->count(), 1u);
    EXPECT_EQ(clear_->call().a[0], kSteer);
    EXPECT_EQ(goto_->call(1).a[1], m88::enemy_module_main_state);
}

TEST_F(Module88Choice, ChoiceStateRows) {
    struct Case {
        const char* what;
        uint8_t gate;
        uint8_t phase;
        uint32_t mask;
        uint32_t other_flags, status;
        uint16_t flags;
        bool react;
        uint16_t flags_after;
        uint8_t sub_after;  // the choice process's +0x92 (9 when +0x93 was copied)
        uint8_t gate_after;
    };
    const Case cases[] = {
        {"a skipped turn", 2, 5, 0, 0, 0, 0x10, true, 0x10, 5, 0},
        {"phase 6 holds", 0, 6, 0, 0, 0, 0x10, false, 0x10, 5, 1},
        {"a changed mask", 0, 5, 1, 0, 0, 0x10, true, 0x10, 5, 0},
        {"attack bits", 0, 5, 0, kAttackBits, kBusy, 0x02, true, 0x02, 5, 0},
        {"class 2", 0, 5, 0, kClass2, kBusy, 0x02, true, 0x02, 5, 0},
        {"busy without its flag", 0, 5, 0, 0, kBusy, 0x04, true, 0x04, 5, 0},
        {"busy with its flag", 0, 5, 0, 0, kBusy, 0x02, false, 0x02, 5, 0},
        {"second half without its flag", 0, 5, 0, 0, kBusy | kBusyHalf, 0x02, true, 0x02, 5, 0},
        {"second half with its flag", 0, 5, 0, 0, kBusy | kBusyHalf, 0x04, false, 0x04, 5, 0},
        {"busy over", 0, 5, 0, 0, 0, 0x06, true, 0, 9, 0},
        {"a row entry is not renewed", 0, 5, 0, 0, 0, 0x08, false, 0x08, 5, 0},
    };
    for (const Case& c : cases) {
        reset();
        auto& react = fake(m88::enemy_module_react);
        put8(kChoice + em::kAiChoiceGate, c.gate);
        put8(sym::battle_phase, c.phase);
        put8(kChoice + em::kAiMaskChanged, 7);
        mask_->returns(c.mask);
        put32(other + rec::kFlags, kStance | c.other_flags);
        put32(own + rec::kFlags2, c.status);
        put16(kChoice + em::kAiReactFlags, c.flags);
        put8(kChoice + 0x92, 5);
        put8(kChoice + 0x93, 9);
        call(m88::enemy_module_alt_state, {kChoice});
        expect_chose_again(react, c.react, c.what);
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + 0x92), c.sub_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiChoiceGate), c.gate_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiMaskChanged), c.mask ? 0u : 7u) << c.what;
    }
    // Phase 7 parks the choice state until the battle takes the choice.
    reset();
    expect_choice_frame(m88::enemy_module_alt_state, fake(m88::enemy_module_react));
}

TEST_F(Module88Choice, KindActionCyclesThroughItsThreeSteps) {
    constexpr uint32_t kQ = 0x80302000;
    put8(own + em::kKindActionStep, 0);
    put8(kQ + em::kKindActionResult, 7);
    call(m88::enemy_module_kind_action, {kQ, own});
    EXPECT_EQ(get8(kQ + em::kKindActionResult), 0u);
    EXPECT_EQ(default_->count(), 0u);
    call(m88::enemy_module_kind_action, {kQ, own});
    EXPECT_EQ(default_->count(), 1u);
    put16(own + rec::kPower, 99);
    put8(kQ + em::kKindActionResult, 7);
    call(m88::enemy_module_kind_action, {kQ, own});
    EXPECT_EQ(get8(kQ + em::kKindActionResult), 0u);
    EXPECT_EQ(get8(own + em::kKindActionStep), 0u);
    // Kind 324's creation and dispatch reach this module.
    ASSERT_NO_FATAL_FAILURE(expect_kind_processes(324, m88::enemy_choice_descriptor, m88::enemy_steer_descriptor,
                                                  m88::enemy_module_spawn_alt, m88::enemy_module_spawn));
    call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b});
    EXPECT_EQ(get8(own + em::kKindActionStep), 1u);
}

}  // namespace
