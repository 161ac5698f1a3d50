// The enemy module of game file 67: the gate with its second idle class, the
// engagement below 18 and up to 23 units, the answer to an attack, the close
// sub-states, the escape with its single emergency move, the approach with
// its weave, wall side-step and Z hold, the rotating move choice, the choice
// state's triggers and parking, the spawns and the kind.
#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m67 = sym::enemy67;

inline constexpr uint32_t kStance = 0x00200000u;
inline constexpr uint32_t kRotation = 0x92, kRotationPrevious = 0x93;

float table(uint32_t a, bool sine) {
    const double t = 2.0 * M_PI * static_cast<double>(a & 0x1FFF) / 8192.0;
    return static_cast<float>(sine ? std::sin(t) : std::cos(t));
}
// The x end of a probe of length d from the model (x = 10) along h.
uint32_t probe_end_x(uint32_t h, float d) { return game::f32_bits(10.0f + d * table(h, false)); }

class Module67 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m67::enemy_module_main_state;
        put8(kChoice + em::kAiReserve, 1);
    }
    void engaged(uint8_t sub, float d = 10.0f) {
        distance(d);
        ModuleChecks::engaged(sub);
    }
    void expect_stick(uint32_t a, float m, const std::string& what) {
        EXPECT_EQ(stick_x(), stick_x_toward(a, m)) << what;
        EXPECT_EQ(stick_y(), stick_y_toward(a, m)) << what;
    }
};

using Module67Steering = Module67;

TEST_F(Module67Steering, EachSideSteersItsOwnRecordAndLooksAheadFromItsModel) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        put32(other + rec::kFlags, 0);
        distance(25.0f);
        angle = 0x400;
        const uint32_t idle = a ? kInputB : kInputA;
        put16(idle + em::kInputStickX, 0x1234);
        steer();
        expect_stick(0x400, 80.0f, a ? "side A" : "side B");
        EXPECT_EQ(get16(idle + em::kInputStickX), 0x1234u);
        EXPECT_EQ(get16(kSteer + em::kAiHeading), 0u);  // spent on the stick
        ASSERT_EQ(probe_->count(), 1u);
        const auto& p = probe_->call();
        EXPECT_EQ(p.f12, 10.0f);
        EXPECT_EQ(p.f14, 2.0f);
        EXPECT_EQ(p.a[2], game::f32_bits(-4.0f));
        EXPECT_EQ(p.a[3], probe_end_x(0x400, 20.0f));
        EXPECT_EQ(p.stack[0], game::f32_bits(2.0f));
        EXPECT_EQ(p.stack[1], game::f32_bits(-4.0f + 20.0f * table(0x400, true)));
        ASSERT_EQ(wait_->count(), 1u);
        EXPECT_EQ(wait_->call().a[0], kSteer);
        EXPECT_EQ(wait_->call().a[1], own);
        EXPECT_EQ(wait_->call().a[2], input);
        EXPECT_EQ(wait_->call().a[3], 30u);
        EXPECT_EQ(wait_alt_->count(), 0u);
    }
}

TEST_F(Module67Steering, GateAndWaitStopTheSteering) {
    struct Case {
        const char* what;
        uint8_t phase;
        uint32_t flags;
        uint32_t waiting;
        uint8_t engaged_after, latch_after;
    };
    const Case cases[] = {
        {"phase 6", 6, kStance, 0, 1, 1},
        {"phase 8 lets go", 8, kStance, 0, 0, 1},
        {"pause keeps", 15, kStance, 0, 1, 1},
        {"phase 7 turns the latch", 7, kStance, 0, 0, 2},
        {"stance bits clear", 5, 0, 0, 1, 1},
        {"class 1", 5, kStance | (1u << 25), 0, 1, 1},
        {"class 4", 8, kStance | (4u << 25), 0, 1, 1},
        {"busy", 5, kStance | 0x00010000u, 0, 1, 1},
        {"waiting, counting", 5, kStance, 1, 1, 1},
        {"waiting, R pressed", 5, kStance, 2, 1, 1},
    };
    for (const Case& c : cases) {
        reset();
        engaged(2, 40.0f);
        put8(sym::battle_phase, c.phase);
        put32(own + rec::kFlags, c.flags);
        put8(kSteer + em::kAiMoveLatch, 1);
        wait_->returns(c.waiting);
        steer();
        EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;
        EXPECT_EQ(angle_->count(), 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.engaged_after ? 2u : 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(wait_->count(), c.waiting ? 1u : 0u) << c.what;
    }
    // Classes 3 and 5 steer.
    for (uint32_t cls : {3u, 5u}) {
        reset();
        distance(25.0f);
        put32(own + rec::kFlags, kStance | (cls << 25));
        steer();
        EXPECT_EQ(wait_->count(), 1u) << cls;
    }
}

TEST_F(Module67Steering, EngagesBelow18AndLetsGoBeyond23) {
    struct Case {
        const char* what;
        float dist;
        uint8_t engaged;
        int16_t hp;
        uint8_t reserve;
        uint8_t engaged_after, sub_after;
        bool walks;
    };
    const Case cases[] = {
        {"exactly 18 is far", 18.0f, 0, 500, 1, 0, 0, true},
        {"below 18 only arms", 17.99f, 0, 500, 1, 1, 1, false},
        {"exactly 23 stays", 23.0f, 1, 500, 1, 1, 1, false},
        {"beyond 23 lets go", 23.01f, 1, 500, 1, 0, 0, false},
        {"low gauge with the move left escapes", 10.0f, 1, 100, 1, 1, 1, true},
        {"low gauge, not yet engaged", 10.0f, 0, 100, 1, 0, 0, true},
        {"low gauge with the move spent", 10.0f, 1, 100, 0, 1, 1, false},
        {"gauge above a fifth", 10.0f, 1, 101, 1, 1, 1, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        put8(kSteer + em::kAiEngaged, c.engaged);
        put8(kSteer + em::kAiSubstate, c.engaged);
        put16(own + rec::kHp, static_cast<uint16_t>(c.hp));
        put8(kChoice + em::kAiReserve, c.reserve);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputStickX) != 0, c.walks) << c.what;  // angle 0: x is -80 or 80
        const bool circles = !c.walks && c.engaged && c.engaged_after;
        EXPECT_EQ(circle_->count(), circles ? 1u : 0u) << c.what;
    }
}

TEST_F(Module67Steering, AnAttackIsAnsweredBeforeTheDistanceIsLookedAt) {
    struct Case {
        const char* what;
        uint32_t other_flags;
        int16_t power;
        bool attacked;
    };
    const Case cases[] = {
        {"bit 19", kStance | 0x00080000u, 100, true},          {"bit 20", kStance | 0x00100000u, 100, true},
        {"class 2", kStance | (2u << 25), 100, true},          {"too little power", kStance | 0x00080000u, 99, true},
        {"class 1 is none", kStance | (1u << 25), 100, false}, {"class 3 is none", kStance | (3u << 25), 100, false},
    };
    for (const Case& c : cases) {
        reset();
        engaged(1, 23.5f);
        put32(other + rec::kFlags, c.other_flags);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), (c.attacked && c.power >= 100) ? 0x8000u : 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.attacked ? 1u : 0u) << c.what;
        EXPECT_EQ(zone_->count(), 0u) << c.what;
    }
}

TEST_F(Module67Steering, CloseRangeSubStates) {
    struct Case {
        const char* what;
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
        {"1: circles below 71", 1, 70, 0, 0, 0, 1, 0, 0, 1, 0, 0},
        {"1: zoned move at 71", 1, 71, 0, 0, 0, 2, 1, 1, 0, 0, 0},
        {"2: resolved", 2, 0, 2, 0, 1, 3, 1, 0, 0, 0, 2},
        {"2: over", 2, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0},
        {"2: running", 2, 0, 1, 0, 1, 2, 1, 0, 0, 0, 1},
        {"2: running, 3", 2, 0, 3, 0, 1, 2, 1, 0, 0, 0, 3},
        {"3: facing at full power", 3, 100, 0, 1, 0, 4, 0, 0, 0, 0, 0},
        {"3: too little power", 3, 99, 0, 1, 0, 3, 0, 0, 1, 0, 0},
        {"3: not facing", 3, 100, 0, 0, 0, 3, 0, 0, 1, 0, 0},
        {"4: follow-up press", 4, 0, 0x07, 0, 3, 5, 0, 0, 0, 0x8000, 0x04},
        {"5: back to 1", 5, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0},
        {"0: nothing", 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"6: nothing", 6, 100, 0, 0, 0, 6, 0, 0, 0, 0, 0},
        {"latch 2 resumes at 3", 1, 0, 0, 1, 2, 3, 3, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        engaged(c.sub);
        put8(kSteer + em::kAiMoveLatch, c.latch);
        put8(kSteer + em::kAiMark, 9);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put8(own + em::kStateByte, c.state_byte);
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.sub_after == 4 ? 0u : 9u) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.state_byte_after) << c.what;
        ASSERT_EQ(zone_->count(), c.zone) << c.what;
        if (c.zone) {
            EXPECT_EQ(zone_->call().a[0], input);
            EXPECT_EQ(zone_->call().a[1], own);
        }
        ASSERT_EQ(circle_->count(), c.circle) << c.what;
        if (c.circle) {
            EXPECT_EQ(circle_->call().a[0], kSteer);
            EXPECT_EQ(circle_->call().a[1], input);
            EXPECT_EQ(circle_->call().a[2], 4u);
        }
        EXPECT_EQ(probe_->count(), 0u) << c.what;
    }
}

TEST_F(Module67Steering, EscapesAndFiresTheEmergencyMove) {
    struct Case {
        const char* what;
        uint8_t action_state;
        int16_t power;
        float dist;
        uint32_t back_blocked;
        bool press;
        size_t probes;
        float tilt;  // of the stick away from the opponent when not pressing
    };
    const Case cases[] = {
        {"30 away, clear behind", 11, 31, 30.0f, 0, false, 1, 80.0f},
        {"wall behind", 11, 31, 30.0f, 1, true, 1, 0},
        {"beyond 30", 11, 31, 30.01f, 0, true, 0, 0},
        {"too little power", 11, 30, 20.0f, 0, false, 0, 80.0f},
        {"too little power beyond 30 holds Z", 11, 30, 40.0f, 0, false, 0, 40.0f},
        {"not the emergency move", 0, 300, 40.0f, 1, false, 0, 40.0f},
    };
    for (const Case& c : cases) {
        reset();
        angle = 0x400;
        distance(c.dist);
        put16(own + rec::kHp, 100);
        put8(own + rec::kActionState, c.action_state);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put16(kSteer + em::kAiHoldCount, 5);
        put8(kSteer + em::kAiMoveLatch, 1);
        if (c.back_blocked) blocked.push_back(1);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.press ? 0x8000u : 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u) << c.what;
        ASSERT_EQ(probe_->count(), c.probes) << c.what;
        if (c.probes) {
            EXPECT_EQ(probe_->call().a[3], probe_end_x(0x1400, 20.0f)) << c.what;
        }
        if (c.press) {
            EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;
            EXPECT_EQ(get16(kSteer + em::kAiHoldCount), 5u) << c.what;
        } else {
            expect_stick(0x1400, c.tilt, c.what);
            EXPECT_EQ(get16(input + em::kInputHeld), c.tilt == 40.0f ? 0x2000u : 0u) << c.what;
            EXPECT_EQ(get16(kSteer + em::kAiHoldCount), c.tilt == 40.0f ? 19u : 0u) << c.what;
        }
    }
}

TEST_F(Module67Steering, ApproachWeavesSideStepsWallsAndHoldsZBeyond30) {
    struct Case {
        const char* what;
        uint32_t clock;
        std::deque<uint32_t> blocked;
        float dist;
        int16_t hold_before;
        uint32_t heading;
        size_t probes;
        int16_t hold_after;
    };
    const Case cases[] = {
        {"no swing", 0, {}, 25.0f, 0, 0x400, 1, 0},
        {"swing +1/8", 16, {}, 25.0f, 0, 0x800, 1, 0},
        {"swing -1/8", 48, {}, 25.0f, 0, 0x000, 1, 0},
        {"the clock's low byte", 0x110, {}, 25.0f, 0, 0x800, 1, 0},
        {"wall ahead, + side clear", 0, {1, 0}, 25.0f, 0, 0xC00, 2, 0},
        {"wall ahead, + side blocked", 0, {1, 1}, 25.0f, 0, 0x1C00, 2, 0},
        {"beyond 30 holds", 0, {}, 30.01f, 0, 0x400, 1, 19},
        {"hold runs down", 0, {}, 30.0f, 5, 0x400, 1, 4},
        {"hold stays at 0", 0, {}, 30.0f, 0, 0x400, 1, 0},
    };
    for (const Case& c : cases) {
        reset();
        angle = 0x400;
        distance(c.dist);
        put32(kSteer + em::kAiClock, c.clock);
        put16(kSteer + em::kAiHoldCount, static_cast<uint16_t>(c.hold_before));
        blocked = c.blocked;
        steer();
        const bool half = c.hold_before > 0 || c.dist > 30.0f;
        expect_stick(c.heading, half ? 40.0f : 80.0f, c.what);
        EXPECT_EQ(get16(input + em::kInputHeld), half ? 0x2000u : 0u) << c.what;
        EXPECT_EQ(static_cast<int16_t>(get16(kSteer + em::kAiHoldCount)), c.hold_after) << c.what;
        ASSERT_EQ(probe_->count(), c.probes) << c.what;
        if (c.probes == 2) {
            EXPECT_EQ(probe_->call(1).a[3], probe_end_x(0xC00, 60.0f)) << c.what;
        }
    }
    // The camera turns the stick, not the heading.
    reset();
    distance(25.0f);
    angle = 0x400;
    put16(sym::camera_view_yaw, 0x400);  // V = 0x400
    steer();
    expect_stick(0x800, 80.0f, "camera");
    EXPECT_EQ(probe_->call().a[3], probe_end_x(0x400, 20.0f));
}

TEST_F(Module67Steering, FarBranchTurnsTheLatchAndClearsAStateByteOfTwo) { expect_close_range_left(25.0f); }

using Module67Choice = Module67;

TEST_F(Module67Choice, ReactSpendsItsEmergencyMoveThenCounters) {
    put16(own + rec::kHp, 100);  // exactly a fifth: low
    call(m67::enemy_module_react, {kChoice, own, other});
    EXPECT_EQ(get8(own + rec::kActionState), 11u);
    EXPECT_EQ(get8(own + rec::kMoveIndex), 1u);
    EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 0x20u);
    EXPECT_EQ(get8(kChoice + em::kAiReserve), 0u);
    EXPECT_EQ(get8(kChoice + em::kAiLastState), 11u);
    EXPECT_EQ(get8(kChoice + em::kAiLastMove), 1u);
    EXPECT_EQ(get8(kChoice + kRotation), 0u);
    EXPECT_EQ(random_->count(), 0u);
    // Spent: an attack (bits 19-20) is countered from the stat row.
    put32(other + rec::kFlags, kStance | 0x00100000u);
    pick_->does([this](uint8_t*, MipsContext*) { put8(own + rec::kMoveIndex, 9); });
    call(m67::enemy_module_react, {kChoice, own, other});
    ASSERT_EQ(pick_->count(), 1u);
    EXPECT_EQ(pick_->call().a[0], own);
    EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 0x08u);
    EXPECT_EQ(get8(kChoice + em::kAiLastMove), 9u);
    EXPECT_EQ(choose_->count(), 0u);
    // Class 2 alone is no reason for a counter here: the rotation chooses.
    put32(other + rec::kFlags, kStance | (2u << 25));
    call(m67::enemy_module_react, {kChoice, own, other});
    EXPECT_EQ(pick_->count(), 1u);
    EXPECT_EQ(choose_->count(), 1u);
    EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 0x08u);  // the rotation leaves the flags
}

TEST_F(Module67Choice, ReactRotatesActionStatesZeroAndOne) {
    choose_->does([this](uint8_t*, MipsContext* c) { put8(own + rec::kMoveIndex, 40 + c->r6); });
    draws = {1, 0, 1, 1, 0};
    const uint8_t states[] = {0, 1, 0, 1, 0};
    for (int i = 0; i < 5; i++) {
        put8(own + rec::kActionState, 0xEE);
        call(m67::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(get8(own + rec::kActionState), states[i]) << i;
        EXPECT_EQ(get8(kChoice + kRotationPrevious), static_cast<uint32_t>(i % 4)) << i;
        EXPECT_EQ(get8(kChoice + kRotation), static_cast<uint32_t>((i + 1) % 4)) << i;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), states[i]) << i;
    }
    ASSERT_EQ(choose_->count(), 5u);
    const uint32_t modes[] = {1, 0, 1, 1, 0};
    for (size_t i = 0; i < 5; i++) {
        EXPECT_EQ(choose_->call(i).a[0], kChoice);
        EXPECT_EQ(choose_->call(i).a[1], own);
        EXPECT_EQ(choose_->call(i).a[2], modes[i]);
        EXPECT_EQ(random_->call(i).a[0], 2u);
    }
    EXPECT_EQ(get8(kChoice + em::kAiLastMove), 40u);
    // An index beyond 3 makes no choice; only the copies happen.
    put8(kChoice + kRotation, 4);
    put8(own + rec::kActionState, 7);
    put8(own + rec::kMoveIndex, 8);
    call(m67::enemy_module_react, {kChoice, own, other});
    EXPECT_EQ(choose_->count(), 5u);
    EXPECT_EQ(random_->count(), 5u);
    EXPECT_EQ(get8(kChoice + kRotation), 4u);
    EXPECT_EQ(get8(kChoice + kRotationPrevious), 0u);
    EXPECT_EQ(get8(kChoice + em::kAiLastState), 7u);
    EXPECT_EQ(get8(kChoice + em::kAiLastMove), 8u);
}

TEST_F(Module67Choice, SpawnsStartTheirStates) {
    uint32_t reserve_at_react = 0, flags_at_react = 0xFFFF;
    auto& react = fake(m67::enemy_module_react).does([&](uint8_t*, MipsContext*) {
        reserve_at_react = get8(kChoice + em::kAiReserve);
        flags_at_react = get16(kChoice + em::kAiReactFlags);
    });
    put8(kChoice + em::kAiReserve, 0);
    put8(kChoice + kRotation, 3);
    put8(kChoice + kRotationPrevious, 2);
    put16(kChoice + em::kAiReactFlags, 0x28);
    call(m67::enemy_module_spawn_alt, {kChoice});
    EXPECT_EQ(reserve_at_react, 1u);
    EXPECT_EQ(flags_at_react, 0u);
    EXPECT_EQ(get8(kChoice + kRotation), 0u);
    EXPECT_EQ(get8(kChoice + kRotationPrevious), 0u);
    EXPECT_EQ(clear_->count(), 0u);
    ASSERT_EQ(react.count(), 1u);
    EXPECT_EQ(react.call().a[0], kChoice);
    EXPECT_EQ(react.call().a[1], own);
    EXPECT_EQ(react.call().a[2], other);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kChoice);
    EXPECT_EQ(goto_->call().a[1], m67::enemy_module_alt_state);

    expect_steer_spawn(m67::enemy_module_spawn, m67::enemy_module_main_state);

    side(true);
    call(m67::enemy_module_spawn_alt, {kChoice});
    EXPECT_EQ(react.call(1).a[1], sym::combatant_a);
    EXPECT_EQ(react.call(1).a[2], sym::combatant_b);
}

TEST_F(Module67Choice, ChoiceStateWaitsHoldsAndParks) {
    expect_choice_frame(m67::enemy_module_alt_state, fake(m67::enemy_module_react), true);
}

TEST_F(Module67Choice, ChoiceStateTriggers) {
    struct Case {
        const char* what;
        int16_t hp;
        uint8_t reserve;
        uint16_t flags;
        uint32_t mask_change;
        uint32_t other_flags;
        size_t reacts, masks;
        uint16_t flags_after;  // the react fake adds 0x20
    };
    const Case cases[] = {
        {"gauge below a fifth", 99, 1, 0, 1, 0, 1, 0, 0x20},
        {"exactly a fifth is not low here", 100, 1, 0, 0, 0, 0, 1, 0x00},
        {"emergency move given", 99, 1, 0x20, 0, 0, 0, 1, 0x20},
        {"emergency move spent", 99, 0, 0, 0, 0, 0, 1, 0x00},
        {"part mask changed", 500, 1, 0, 1, 0, 1, 1, 0x20},
        {"attacked, bit 19", 500, 1, 0, 0, 0x00080000u, 1, 1, 0x20},
        {"attacked, class 2", 500, 1, 0, 0, 2u << 25, 1, 1, 0x20},
        {"attack over after a counter", 500, 1, 0x08, 0, 0, 1, 1, 0x20},  // 0x28 from the react, flipped
        {"nothing", 500, 1, 0, 0, 1u << 25, 0, 1, 0x00},
    };
    for (const Case& c : cases) {
        reset();
        auto& react = fake(m67::enemy_module_react).does([this](uint8_t*, MipsContext*) {
            put16(kChoice + em::kAiReactFlags, static_cast<uint16_t>(get16(kChoice + em::kAiReactFlags) | 0x20));
        });
        put16(own + rec::kHp, static_cast<uint16_t>(c.hp));
        put8(kChoice + em::kAiReserve, c.reserve);
        put16(kChoice + em::kAiReactFlags, c.flags);
        put8(kChoice + em::kAiMaskChanged, 7);
        mask_->returns(c.mask_change);
        put32(other + rec::kFlags, kStance | c.other_flags);
        call(m67::enemy_module_alt_state, {kChoice});
        EXPECT_EQ(react.count(), c.reacts) << c.what;
        EXPECT_EQ(mask_->count(), c.masks) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiMaskChanged), c.masks && c.mask_change ? 0u : 7u) << c.what;
        if (c.masks) {
            EXPECT_EQ(mask_->call().a[0], kChoice) << c.what;
            EXPECT_EQ(mask_->call().a[1], own) << c.what;
        }
        if (c.reacts) {
            EXPECT_EQ(react.call().a[0], kChoice) << c.what;
            EXPECT_EQ(react.call().a[1], own) << c.what;
            EXPECT_EQ(react.call().a[2], other) << c.what;
        }
    }
}

using Module67Kind = Module67;

// Kind 88 starts this module's two processes; its kind action is the
// three-step cycle: the default twice, then the power action at full power.
TEST_F(Module67Kind, Kind88StartsTheModuleAndCyclesItsKindAction) {
    expect_kind_processes(88, sym::enemy67::enemy_choice_descriptor, sym::enemy67::enemy_steer_descriptor,
                          sym::enemy67::enemy_module_spawn_alt, sym::enemy67::enemy_module_spawn);

    constexpr uint32_t kQ = 0x80302000;
    const uint8_t results[] = {0xEE, 0xEE, 1, 0xEE};
    const size_t defaults[] = {1, 2, 2, 3};
    put16(own + rec::kPower, 100);
    for (int i = 0; i < 4; i++) {
        put8(kQ + em::kKindActionResult, 0xEE);
        call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b});
        EXPECT_EQ(get8(kQ + em::kKindActionResult), results[i]) << i;
        EXPECT_EQ(default_->count(), defaults[i]) << i;
        EXPECT_EQ(get8(own + em::kKindActionStep), static_cast<uint32_t>((i + 1) % 3)) << i;
    }
    // Below full power the third step takes the default too.
    put16(own + rec::kPower, 99);
    put8(own + em::kKindActionStep, 2);
    call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b});
    EXPECT_EQ(default_->count(), 4u);
    EXPECT_EQ(get8(own + em::kKindActionStep), 0u);
}

}  // namespace
