// The enemy module of game file 62: the steering gate with its wait on the
// record's second state, the far bursts and long-range presses, engaging and
// letting go, the close-range sub-states with the recovery by gauge, the move
// choice, the choice state's triggers and its busy rules, and the spawns.
#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m62 = sym::enemy62;

constexpr uint32_t kStance = 0x00200000u, kAttackBits = 0x00080000u, kBusyFlag = 0x00010000u;
constexpr uint32_t kS31 = 0x80000000u, kS28 = 0x10000000u;
constexpr uint16_t kSentinel = 0x1234;

// The three gauge fractions of the section's data differ, so that a test sees
// which one a rule reads: with a maximum of 500 the limits are 250, 300 and 350.
class Module62Test : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m62::enemy_module_main_state;
        putd(m62::long_press_gauge_fraction, 0.5);
        putd(m62::long_choice_gauge_fraction, 0.6);
        putd(m62::long_rechoice_gauge_fraction, 0.7);
        put16(other + rec::kHp, 200);  // below every limit
    }
};

using Module62Steering = Module62Test;

TEST_F(Module62Steering, FarStickIsWrittenOnlyInTheFirstTenFramesOfEach32) {
    for (uint32_t clock : {0u, 5u, 9u, 10u, 11u, 20u, 31u, 32u, 41u, 42u, 0x12345u, 0x1234Au}) {
        const bool written = (clock & 0x1F) < 10;
        reset();
        distance(40.0f);
        angle = 0x400;
        put32(kSteer + em::kAiClock, clock);
        put16(input + em::kInputStickX, kSentinel);
        put16(input + em::kInputStickY, kSentinel);
        steer();
        EXPECT_EQ(stick_x(), written ? stick_x_toward(0x400, 80.0f) : static_cast<int16_t>(kSentinel)) << clock;
        EXPECT_EQ(stick_y(), written ? stick_y_toward(0x400, 80.0f) : static_cast<int16_t>(kSentinel)) << clock;
        EXPECT_EQ(get16(input + em::kInputHeld), 0u) << clock;
        EXPECT_EQ(circle_->count(), 0u) << clock;
    }
}

TEST_F(Module62Steering, EachSideWritesItsOwnInputRecordAndWaitsOnItsOwnRecord) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        distance(40.0f);
        angle = 0x200;
        put16(sym::camera_view_yaw, 0x600);  // V = 0x200
        const uint32_t idle = a ? kInputB : kInputA;
        put16(idle + em::kInputStickX, kSentinel);
        steer();
        EXPECT_EQ(stick_x(), stick_x_toward(0x400, 80.0f)) << a;
        EXPECT_EQ(stick_y(), stick_y_toward(0x400, 80.0f)) << a;
        EXPECT_EQ(stick_x(), -56) << a;  // -56.57 truncated toward zero
        EXPECT_EQ(get16(idle + em::kInputStickX), kSentinel) << a;
        ASSERT_EQ(wait_alt_->count(), 1u) << a;
        EXPECT_EQ(wait_alt_->call().a[0], kSteer);
        EXPECT_EQ(wait_alt_->call().a[1], own);
        EXPECT_EQ(wait_alt_->call().a[2], input);
        EXPECT_EQ(wait_alt_->call().a[3], 10u);
        EXPECT_EQ(wait_->count(), 0u);
    }
}

TEST_F(Module62Steering, GateStopsTheSteering) {
    struct Case {
        const char* what;
        uint8_t phase;
        uint32_t flags;
        uint32_t waiting;
        uint8_t engaged_after, latch_after;
        bool waits;
    };
    const Case cases[] = {
        {"phase 6", 6, kStance, 0, 1, 1, false},          {"phase 8 lets go", 8, kStance, 0, 0, 1, false},
        {"pause keeps", 15, kStance, 0, 1, 1, false},     {"phase 7 turns the latch", 7, kStance, 0, 0, 2, false},
        {"stance bits clear", 7, 0, 0, 1, 2, false},      {"class 1", 5, kStance | (1u << 25), 0, 1, 1, false},
        {"busy", 5, kStance | kBusyFlag, 0, 1, 1, false}, {"waiting", 5, kStance, 1, 1, 1, true},
        {"pressing R", 5, kStance, 2, 1, 1, true},
    };
    for (const Case& c : cases) {
        reset();
        distance(40.0f);
        put8(sym::battle_phase, c.phase);
        put32(own + rec::kFlags, c.flags);
        engaged(2);
        put8(kSteer + em::kAiMoveLatch, 1);
        wait_alt_->returns(c.waiting);
        steer();
        EXPECT_EQ(wait_alt_->count(), c.waits ? 1u : 0u) << c.what;
        EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), 0u) << c.what;
        EXPECT_EQ(circle_->count(), 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.engaged_after ? 2u : 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
    }
}

TEST_F(Module62Steering, LongRangePressesAtMostThreeTimesABattle) {
    struct Case {
        const char* what;
        float dist;
        int16_t other_hp, power, left;
        bool pressed;
    };
    const Case cases[] = {
        {"all met", 25.01f, 251, 100, 3, true},
        {"exactly 25", 25.0f, 251, 100, 3, false},
        {"gauge at the fraction", 40.0f, 250, 100, 3, false},
        {"power 99", 40.0f, 500, 99, 3, false},
        {"last press", 40.0f, 500, 100, 1, true},
        {"budget spent", 40.0f, 500, 100, 0, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        put16(other + rec::kHp, static_cast<uint16_t>(c.other_hp));
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put16(kSteer + em::kAiAuxAngle, static_cast<uint16_t>(c.left));
        put32(kSteer + em::kAiClock, 20);  // outside the burst: the press does not need it
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed ? 0x8000u : 0u) << c.what;
        EXPECT_EQ(get16(kSteer + em::kAiAuxAngle), static_cast<uint16_t>(c.left - (c.pressed ? 1 : 0))) << c.what;
        EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;
    }
    // From the spawn's budget: three presses, never a fourth.
    reset();
    call(m62::enemy_module_spawn, {kSteer});
    distance(40.0f);
    put16(other + rec::kHp, 500);
    put16(own + rec::kPower, 100);
    int presses = 0;
    for (int frame = 0; frame < 6; frame++) {
        put16(input + em::kInputPressed, 0);
        steer();
        presses += get16(input + em::kInputPressed) == 0x8000u;
    }
    EXPECT_EQ(presses, 3);
    EXPECT_EQ(get16(kSteer + em::kAiAuxAngle), 0u);
}

TEST_F(Module62Steering, EngagesBelow15AndLetsGoBeyond20) {
    struct Case {
        const char* what;
        float dist;
        uint8_t engaged, engaged_after, sub_after;
        size_t circles;
        bool far_stick;
        uint8_t state_byte_after;  // from 0xF6 (M = 2)
    };
    const Case cases[] = {
        {"exactly 15 is far", 15.0f, 0, 0, 0, 0, true, 0xF4},
        {"engaging runs sub-state 1 at once", 14.99f, 0, 1, 1, 1, false, 0xF6},
        {"exactly 20 stays near", 20.0f, 1, 1, 1, 1, false, 0xF6},
        {"beyond 20 lets go and clears M", 20.01f, 1, 0, 0, 0, false, 0xF4},
        {"beyond 20 from far range", 20.01f, 0, 0, 0, 0, true, 0xF4},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        put8(kSteer + em::kAiEngaged, c.engaged);
        put8(kSteer + em::kAiSubstate, c.engaged);
        put8(own + em::kStateByte, 0xF6);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(circle_->count(), c.circles) << c.what;
        EXPECT_EQ(get16(input + em::kInputStickX) != 0, c.far_stick) << c.what;  // angle 0: x is -80
        EXPECT_EQ(get8(own + em::kStateByte), c.state_byte_after) << c.what;
    }
    // Far range turns a latch of 1 into 2 and keeps an M of 1 or 3.
    for (uint8_t m : {1, 3}) {
        reset();
        distance(40.0f);
        put8(kSteer + em::kAiMoveLatch, 1);
        put8(own + em::kStateByte, static_cast<uint8_t>(0xF0 | m));
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u);
        EXPECT_EQ(get8(own + em::kStateByte), 0xF0u | m);
    }
}

TEST_F(Module62Steering, AnAttackIsAnsweredWithAOnlyAtFullPower) {
    struct Case {
        uint32_t other_flags;
        int16_t power;
        uint16_t pressed;
        size_t circles;
    };
    const Case cases[] = {{kStance | kAttackBits, 100, 0x8000, 0},
                          {kStance | 0x00100000u, 99, 0, 0},
                          {kStance | (2u << 25), 100, 0x8000, 0},
                          {kStance | (3u << 25), 50, 0, 1}};  // class 3 is no attack: circling
    for (const Case& c : cases) {
        reset();
        distance(10.0f);
        engaged(1);
        put32(other + rec::kFlags, c.other_flags);
        put8(other + em::kOpponentStage, 0);  // the stage byte does not matter here
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << std::hex << c.other_flags;
        EXPECT_EQ(circle_->count(), c.circles) << std::hex << c.other_flags;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), 1u);
    }
}

TEST_F(Module62Steering, CloseRangeSubStates) {
    struct Case {
        const char* what;
        uint8_t sub, latch;
        uint32_t status;
        int16_t power;
        uint8_t m;
        uint32_t faces;
        uint8_t sub_after, latch_after, mark_after, engaged_after;
        size_t zones, circles;
        uint16_t pressed;
        uint8_t m_after;
    };
    const Case cases[] = {
        {"1 busy", 1, 0, kS31, 100, 0, 0, 3, 0, 0, 1, 0, 0, 0, 0},
        {"1 power 70 circles", 1, 0, 0, 70, 0, 0, 1, 0, 9, 1, 0, 1, 0, 0},
        {"1 power 71 zone", 1, 0, 0, 71, 0, 0, 2, 1, 9, 1, 1, 0, 0, 0},
        {"2 neither", 2, 1, 0, 0, 1, 0, 2, 1, 9, 1, 0, 0, 0, 1},
        {"2 busy", 2, 1, kS31, 0, 1, 0, 3, 1, 9, 1, 0, 0, 0, 1},
        {"2 busy, M 2", 2, 1, kS31, 0, 2, 0, 4, 1, 9, 1, 0, 0, 0, 2},
        {"2 busy, M 0", 2, 1, kS31, 0, 0, 0, 1, 1, 9, 1, 0, 0, 0, 0},
        {"2 M 3", 2, 1, 0, 0, 3, 0, 2, 1, 9, 1, 0, 0, 0, 3},
        {"3 not busy parks", 3, 1, 0, 0, 1, 0, 0, 1, 10, 1, 0, 0, 0, 1},
        {"4 strikes", 4, 0, 0, 100, 3, 1, 5, 0, 9, 1, 0, 0, 0x8000, 0},
        {"4 not facing", 4, 0, 0, 100, 3, 0, 4, 0, 9, 1, 0, 1, 0, 3},
        {"4 power 99", 4, 0, 0, 99, 3, 1, 4, 0, 9, 1, 0, 1, 0, 3},
        {"5 leaves", 5, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 0, 1},
        {"0 nothing", 0, 0, 0, 100, 1, 1, 0, 0, 9, 1, 0, 0, 0, 1},
        {"latch 2 resumes at 4", 1, 2, 0, 100, 1, 1, 5, 0, 9, 1, 0, 0, 0x8000, 0},
    };
    for (const Case& c : cases) {
        reset();
        distance(10.0f);
        engaged(c.sub);
        put8(kSteer + em::kAiMoveLatch, c.latch);
        put8(kSteer + em::kAiMark, 9);
        put32(own + rec::kFlags2, c.status);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put8(own + em::kStateByte, static_cast<uint8_t>(0xF0 | c.m));
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.mark_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(zone_->count(), c.zones) << c.what;
        EXPECT_EQ(circle_->count(), c.circles) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), 0xF0u | c.m_after) << c.what;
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

// Sub-state 3 counts busy frames; it strikes once the count passes 20 plus a
// tenth of the gauge's share, truncated.
TEST_F(Module62Steering, RecoveryLengthFollowsTheOwnGauge) {
    struct Case {
        int16_t hp, hp_max;
        int frame;  // the busy frame on which sub-state 4 comes
    };
    const Case cases[] = {{500, 500, 32}, {0, 500, 22}, {250, 500, 27}, {1, 3, 25}, {299, 300, 31}};
    for (const Case& c : cases) {
        reset();
        distance(10.0f);
        engaged(3);
        put32(own + rec::kFlags2, kS31);
        put16(own + rec::kHp, static_cast<uint16_t>(c.hp));
        put16(own + rec::kHpMax, static_cast<uint16_t>(c.hp_max));
        int frame = 0;
        while (get8(kSteer + em::kAiSubstate) == 3 && frame < 100) {
            steer();
            frame++;
        }
        EXPECT_EQ(frame, c.frame) << c.hp << "/" << c.hp_max;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), 4u);
        EXPECT_EQ(get8(kSteer + em::kAiMark), 0u);
    }
}

using Module62Choice = Module62Test;

TEST_F(Module62Choice, ReactChoosesByBusyStateDistanceAndTheOpponentsGauge) {
    struct Case {
        const char* what;
        uint32_t other_flags, status;
        float dist;
        int16_t other_hp;
        uint32_t draw;
        uint8_t state_after, move_after;
        int mode;  // -1: no move choice
        size_t draws, picks;
        uint16_t flags_after;  // from 0x100
    };
    const Case cases[] = {
        {"busy beyond 25", kStance, kS31, 40.0f, 500, 0, 2, 6, 1, 0, 0, 0x102},
        {"long range, healthy", kStance, 0, 25.01f, 301, 0, 19, 2, -1, 0, 0, 0x100},
        {"gauge at the fraction", kStance, 0, 40.0f, 300, 1, 1, 6, 1, 1, 0, 0x100},
        {"exactly 25", kStance, 0, 25.0f, 500, 0, 1, 6, 0, 1, 0, 0x100},
        {"attack bits", kStance | kAttackBits, kS31, 40.0f, 500, 0, 7, 8, -1, 0, 1, 0x108},
        {"class 2", kStance | (2u << 25), 0, 40.0f, 500, 0, 7, 8, -1, 0, 1, 0x108},
    };
    for (const Case& c : cases) {
        reset();
        choose_->does([this](uint8_t*, MipsContext*) { put8(own + rec::kMoveIndex, 6); });
        put8(own + rec::kActionState, 7);
        put8(own + rec::kMoveIndex, 8);
        put32(other + rec::kFlags, c.other_flags);
        put32(own + rec::kFlags2, c.status);
        distance(c.dist);
        put16(other + rec::kHp, static_cast<uint16_t>(c.other_hp));
        put16(kChoice + em::kAiReactFlags, 0x100);
        draws = {c.draw};
        call(m62::enemy_module_react, {kChoice, own, other});
        expect_chosen(c.state_after, c.move_after, c.what);
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(random_->count(), c.draws) << c.what;
        if (c.draws) {
            EXPECT_EQ(random_->call().a[0], 2u) << c.what;
        }
        ASSERT_EQ(choose_->count(), c.mode < 0 ? 0u : 1u) << c.what;
        if (c.mode >= 0) {
            EXPECT_EQ(choose_->call().a[0], kChoice);
            EXPECT_EQ(choose_->call().a[1], own);
            EXPECT_EQ(choose_->call().a[2], static_cast<uint32_t>(c.mode)) << c.what;
        }
        ASSERT_EQ(pick_->count(), c.picks) << c.what;
        if (c.picks) {
            EXPECT_EQ(pick_->call().a[0], own);
        }
    }
}

TEST_F(Module62Choice, SpawnsStartTheirStates) {
    call(m62::enemy_module_spawn, {kSteer});
    ASSERT_EQ(clear_->count(), 1u);
    EXPECT_EQ(clear_->call().a[0], kSteer);
    EXPECT_EQ(get16(kSteer + em::kAiAuxAngle), 3u);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kSteer);
    EXPECT_EQ(goto_->call().a[1], m62::enemy_module_main_state);

    expect_choice_spawn(m62::enemy_module_spawn_alt, m62::enemy_module_react, m62::enemy_module_alt_state);
}

TEST_F(Module62Choice, ChoiceStateChoosesHoldsAndParks) {
    expect_choice_frame(m62::enemy_module_alt_state, fake(m62::enemy_module_react), true);
}

TEST_F(Module62Choice, ChoiceStateTriggers) {
    struct Case {
        const char* what;
        uint32_t mask_change, other_flags;
        uint16_t flags;
        float dist;
        int16_t other_hp;
        uint32_t status;
        bool reacts;
        uint16_t flags_after;
        uint8_t sub_after;  // choice +0x92, from 4 with +0x93 at 6
    };
    const Case cases[] = {
        {"part mask changed", 1, kStance, 0, 10.0f, 200, 0, true, 0x00, 4},
        {"attack: a fresh row move each frame", 0, kStance | kAttackBits, 0x08, 10.0f, 200, 0, true, 0x08, 4},
        {"attack over after a counter", 0, kStance, 0x0A, 10.0f, 200, 0, true, 0x02, 4},
        {"far, healthy opponent", 0, kStance, 0, 25.01f, 351, 0, true, 0x100, 4},
        {"far, gauge at the fraction", 0, kStance, 0, 40.0f, 350, 0, false, 0x00, 4},
        {"far, flags already set", 0, kStance, 0x100, 40.0f, 500, 0, false, 0x100, 4},
        {"back within 25", 0, kStance, 0x100, 25.0f, 500, 0, true, 0x00, 4},
        {"back within 25 keeps 2", 0, kStance, 0x102, 20.0f, 500, 0, true, 0x02, 4},
        {"far with 0x102 loses both", 0, kStance, 0x102, 30.0f, 500, 0, true, 0x00, 6},
        {"busy ended after 4", 0, kStance, 0x04, 10.0f, 200, 0, true, 0x00, 6},
        {"busy ended clears bits above 7", 0, kStance, 0x2F6, 10.0f, 200, 0, true, 0xF0, 6},
        {"busy: first choice", 0, kStance, 0x00, 10.0f, 200, kS31, true, 0x00, 4},
        {"busy: chosen already", 0, kStance, 0x02, 10.0f, 200, kS31, false, 0x02, 4},
        {"second busy state: first choice", 0, kStance, 0x02, 10.0f, 200, kS31 | kS28, true, 0x02, 4},
        {"second busy state: chosen already", 0, kStance, 0x04, 10.0f, 200, kS31 | kS28, false, 0x04, 4},
        {"nothing", 0, kStance, 0x00, 10.0f, 200, 0, false, 0x00, 4},
    };
    for (const Case& c : cases) {
        reset();
        auto& react = fake(m62::enemy_module_react);
        put8(kChoice + em::kAiMaskChanged, 7);
        put8(kChoice + em::kAiSubstate, 4);
        put8(kChoice + em::kAiSubstateAux, 6);
        mask_->returns(c.mask_change);
        put32(other + rec::kFlags, c.other_flags);
        put16(kChoice + em::kAiReactFlags, c.flags);
        distance(c.dist);
        put16(other + rec::kHp, static_cast<uint16_t>(c.other_hp));
        put32(own + rec::kFlags2, c.status);
        call(m62::enemy_module_alt_state, {kChoice});
        EXPECT_EQ(react.count(), c.reacts ? 1u : 0u) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiMaskChanged), c.mask_change ? 0u : 7u) << c.what;
        ASSERT_EQ(mask_->count(), 1u) << c.what;
        EXPECT_EQ(mask_->call().a[0], kChoice);
        EXPECT_EQ(mask_->call().a[1], own);
        if (c.reacts) {
            EXPECT_EQ(react.call().a[0], kChoice) << c.what;
            EXPECT_EQ(react.call().a[1], own) << c.what;
            EXPECT_EQ(react.call().a[2], other) << c.what;
        }
    }
}

using Module62Kind = Module62Test;

// Kind 84 gets this module's two processes and its three-step kind action.
TEST_F(Module62Kind, Kind84StartsTheModulesProcessesAndCyclesItsKindAction) {
    expect_kind_processes(84, sym::enemy62::enemy_choice_descriptor, sym::enemy62::enemy_steer_descriptor,
                          sym::enemy62::enemy_module_spawn_alt, sym::enemy62::enemy_module_spawn);

    constexpr uint32_t kQ = 0x80302000;
    put16(own + rec::kPower, 100);
    put8(kQ + em::kKindActionResult, 0xEE);
    const uint8_t results[] = {0, 0xEE, 2, 0};
    const uint8_t steps[] = {1, 2, 0, 1};
    for (int i = 0; i < 4; i++) {
        if (i == 1) put8(kQ + em::kKindActionResult, 0xEE);
        call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b});
        EXPECT_EQ(get8(kQ + em::kKindActionResult), results[i]) << i;
        EXPECT_EQ(get8(own + em::kKindActionStep), steps[i]) << i;
    }
    EXPECT_EQ(default_->count(), 1u);
}

}  // namespace
