// The enemy module of game file 59: the walk at the opponent with its hold and
// pause, the engagement band, the answers to an attacking opponent, the wait
// check and the charge after it, the close-range sub-states, the move choice,
// the choice state's triggers and the kind action it also serves for kinds
// the dispatcher does not know.
#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m59 = sym::enemy59;

class Module59 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m59::enemy_module_main_state;
    }
};

using Module59Steering = Module59;

TEST_F(Module59Steering, OpenRangeWalksAtTheOpponentWithItsHold) {
    struct Case {
        const char* what;
        float dist;
        int16_t count;
        float tilt;
        bool z;
        int16_t count_after;
    };
    const Case cases[] = {
        {"beyond 30: full tilt", 40.0f, 0, 80.0f, false, -1},
        {"exactly 30: half tilt", 30.0f, 0, 40.0f, false, -1},
        {"exactly 60 does not restart the hold", 60.0f, -7, 80.0f, false, -8},
        {"beyond 60: 30 frames of Z", 60.01f, -7, 40.0f, true, 29},
        {"the hold runs on nearer in", 20.0f, 1, 40.0f, true, 0},
        {"the count falls below zero", 40.0f, -200, 80.0f, false, -201},
        {"the count rests at its lowest value", 40.0f, INT16_MIN, 80.0f, false, INT16_MIN},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        angle = 0x400;
        put16(kSteer + em::kAiHoldCount, static_cast<uint16_t>(c.count));
        steer();
        EXPECT_EQ(stick_x(), stick_x_toward(0x400, c.tilt)) << c.what;
        EXPECT_EQ(stick_y(), stick_y_toward(0x400, c.tilt)) << c.what;
        EXPECT_EQ(get16(input + em::kInputHeld), c.z ? 0x2000u : 0u) << c.what;
        EXPECT_EQ(static_cast<int16_t>(get16(kSteer + em::kAiHoldCount)), c.count_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), 0u) << c.what;
        EXPECT_EQ(probe_->count(), 0u) << c.what;  // no wall probes in this module
    }
}

// Had the count wrapped from its lowest value to 32767, the fighter would hold
// Z at half tilt for over a thousand seconds.
TEST_F(Module59Steering, AnEndlessOpenRangeNeverTurnsIntoALongHold) {
    distance(40.0f);
    put16(kSteer + em::kAiHoldCount, static_cast<uint16_t>(INT16_MIN + 1));
    for (int i = 0; i < 3; i++) {
        steer();
        EXPECT_EQ(get16(input + em::kInputHeld), 0u);
        EXPECT_EQ(stick_x(), -80);
    }
}

TEST_F(Module59Steering, EachSideWritesItsOwnInputRecord) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        distance(40.0f);
        put16(sym::camera_view_yaw, 0x400);  // V = 0x400
        const uint32_t idle = a ? kInputB : kInputA;
        steer();
        EXPECT_EQ(stick_x(), stick_x_toward(0x400, 80.0f)) << a;
        EXPECT_EQ(stick_y(), stick_y_toward(0x400, 80.0f)) << a;
        EXPECT_EQ(get16(idle + em::kInputStickX), 0u) << a;
        EXPECT_EQ(angle_->call().a[0], kSteer);
    }
}

TEST_F(Module59Steering, PauseHoldsTheStickOnlyInOpenRange) {
    distance(40.0f);
    put16(kSteer + em::kAiAuxAngle, 2);
    put16(kSteer + em::kAiHoldCount, 5);
    steer();
    EXPECT_EQ(get16(kSteer + em::kAiAuxAngle), 1u);
    EXPECT_EQ(get16(input + em::kInputStickX), 0u);
    EXPECT_EQ(get16(kSteer + em::kAiHoldCount), 5u);
    steer();
    EXPECT_EQ(get16(kSteer + em::kAiAuxAngle), 0u);
    EXPECT_EQ(get16(input + em::kInputStickX), 0u);
    steer();
    EXPECT_EQ(get16(input + em::kInputHeld), 0x2000u);
    EXPECT_EQ(stick_x(), -40);
    // Engaged, the pause is left as it is.
    distance(10.0f);
    engaged(1);
    put16(kSteer + em::kAiAuxAngle, 50);
    steer();
    EXPECT_EQ(get16(kSteer + em::kAiAuxAngle), 50u);
    EXPECT_EQ(circle_->count(), 1u);
}

TEST_F(Module59Steering, GateAndAnOpponentHeldDownStopTheSteering) {
    struct Case {
        const char* what;
        uint8_t phase;
        uint32_t own_flags, other_status;
        bool steers;
    };
    const uint32_t stance = 0x00200000u;
    const Case cases[] = {
        {"opponent bit 29", 5, stance, 0x20000000u, false}, {"opponent bits 29 and 30", 5, stance, 0x60000000u, true},
        {"opponent bit 30", 5, stance, 0x40000000u, true},  {"busy", 5, stance | 0x00040000u, 0, false},
        {"class 1", 5, stance | (1u << 25), 0, false},      {"phase 6", 6, stance, 0, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(40.0f);
        put8(sym::battle_phase, c.phase);
        put32(own + rec::kFlags, c.own_flags);
        put32(other + rec::kFlags2, c.other_status);
        steer();
        EXPECT_EQ(get16(input + em::kInputStickX) != 0, c.steers) << c.what;
    }
}

TEST_F(Module59Steering, EngagesBelow18AndLetsGoBeyond25ExceptInACharge) {
    struct Case {
        const char* what;
        float dist;
        uint8_t engaged, sub;
        uint8_t engaged_after, sub_after;
        int16_t pause_after;
        size_t circles;
        bool open_range;
    };
    const Case cases[] = {
        {"exactly 18 is open range", 18.0f, 0, 0, 0, 0, 0, 0, true},
        {"engages", 17.99f, 0, 0, 1, 1, 0, 0, false},
        {"exactly 25 stays", 25.0f, 1, 1, 1, 1, 0, 1, false},
        {"beyond 25 lets go and pauses", 25.01f, 1, 1, 0, 0, 30, 0, false},
        {"a charge goes on beyond 25", 40.0f, 1, 4, 1, 4, 0, 0, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        put8(kSteer + em::kAiEngaged, c.engaged);
        put8(kSteer + em::kAiSubstate, c.sub);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get16(kSteer + em::kAiAuxAngle), static_cast<uint16_t>(c.pause_after)) << c.what;
        EXPECT_EQ(circle_->count(), c.circles) << c.what;
        // Engaging takes the whole frame: no wait check yet.
        EXPECT_EQ(wait_->count(), (c.engaged && !c.open_range) ? 1u : 0u) << c.what;
        if (c.sub == 4) {
            EXPECT_EQ(stick_x(), -80) << c.what;  // the charge at angle 0
        }
        if (c.open_range) {
            EXPECT_EQ(stick_x(), -40) << c.what;
        }
    }
}

TEST_F(Module59Steering, AnAttackingOpponentOnlyGetsAPressAtFullPower) {
    struct Case {
        const char* what;
        uint32_t other_flags;
        uint8_t stage;
        int16_t power;
        uint16_t pressed;
        bool answered;
    };
    const uint32_t stance = 0x00200000u;
    const Case cases[] = {
        {"bit 19 at stage 5", stance | 0x00080000u, 5, 100, 0x8000, true},
        {"bit 20 at stage 5, power 99", stance | 0x00100000u, 5, 99, 0, true},
        {"bit 19 at stage 4 is no attack", stance | 0x00080000u, 4, 100, 0, false},
        {"class 2 at any stage", stance | (2u << 25), 0, 100, 0x8000, true},
        {"class 3 is no attack", stance | (3u << 25), 9, 100, 0, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(10.0f);
        engaged(3);
        put32(other + rec::kFlags, c.other_flags);
        put8(other + em::kOpponentStage, c.stage);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(wait_->count(), c.answered ? 0u : 1u) << c.what;
        EXPECT_EQ(circle_->count(), c.answered ? 0u : 1u) << c.what;  // sub-state 3 not facing
    }
}

TEST_F(Module59Steering, FinishedWaitStartsTheCharge) {
    distance(20.0f);
    engaged(2);
    wait_->returns(1);
    steer();
    ASSERT_EQ(wait_->count(), 1u);
    EXPECT_EQ(wait_->call().a[0], kSteer);
    EXPECT_EQ(wait_->call().a[1], own);
    EXPECT_EQ(wait_->call().a[2], input);
    EXPECT_EQ(wait_->call().a[3], 60u);
    EXPECT_EQ(get8(kSteer + em::kAiSubstate), 2u);
    wait_->returns(2);
    steer();
    EXPECT_EQ(get8(kSteer + em::kAiSubstate), 4u);
    EXPECT_EQ(get16(input + em::kInputStickX), 0u);  // the charge starts next frame
    wait_->returns(0);
    distance(30.0f);  // beyond 25 the charge goes on
    angle = 0x1000;
    steer();
    EXPECT_EQ(stick_x(), stick_x_toward(0x1000, 80.0f));
    EXPECT_EQ(get8(kSteer + em::kAiEngaged), 1u);
}

TEST_F(Module59Steering, CloseRangeSubStates) {
    struct Case {
        const char* what;
        uint8_t sub, latch;
        int16_t power;
        uint8_t low_moves, state_byte;
        uint32_t faces;
        float dist;
        uint8_t sub_after, latch_after;
        size_t zones, circles;
        uint16_t pressed;
        uint8_t state_byte_after;
        int16_t pause_after;
    };
    const Case cases[] = {
        {"1: power 70 circles", 1, 0, 70, 8, 0, 0, 10.0f, 1, 0, 0, 1, 0, 0, 0},
        {"1: power 71 enters the zone", 1, 0, 71, 8, 0, 0, 10.0f, 2, 1, 1, 0, 0, 0, 0},
        {"1: power 51, few low moves", 1, 0, 51, 7, 0, 0, 10.0f, 2, 1, 1, 0, 0, 0, 0},
        {"1: power 50, few low moves", 1, 0, 50, 7, 0, 0, 10.0f, 1, 0, 0, 1, 0, 0, 0},
        {"2: state 2", 2, 1, 0, 8, 0xF2, 0, 10.0f, 3, 1, 0, 0, 0, 0xF2, 0},
        {"2: state 0", 2, 1, 0, 8, 0xF0, 0, 10.0f, 1, 1, 0, 0, 0, 0xF0, 0},
        {"2: state 1", 2, 1, 0, 8, 0xF1, 0, 10.0f, 2, 1, 0, 0, 0, 0xF1, 0},
        {"2: state 3", 2, 1, 0, 8, 0xF3, 0, 10.0f, 2, 1, 0, 0, 0, 0xF3, 0},
        {"3: full power facing presses", 3, 3, 100, 8, 0xF3, 1, 10.0f, 3, 0, 0, 0, 0x8000, 0xF0, 50},
        {"3: power 99 facing circles", 3, 3, 99, 8, 0xF3, 1, 10.0f, 3, 3, 0, 1, 0, 0xF3, 0},
        {"3: few low moves facing presses", 3, 3, 0, 7, 0x02, 1, 10.0f, 3, 0, 0, 0, 0x8000, 0x00, 50},
        {"3: full power not facing circles", 3, 3, 100, 8, 0, 0, 10.0f, 3, 3, 0, 1, 0, 0, 0},
        {"4: charge outside 12", 4, 0, 0, 8, 0, 0, 12.0f, 4, 0, 0, 0, 0, 0, 0},
        {"4: charge inside 12 presses", 4, 0, 0, 8, 0, 0, 11.99f, 4, 0, 0, 0, 0x8000, 0, 30},
        {"latch 2 resumes at 3", 1, 2, 0, 8, 0, 0, 10.0f, 3, 2, 0, 1, 0, 0, 0},
        {"0 does nothing", 0, 0, 100, 8, 0, 1, 10.0f, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        angle = 0x800;
        engaged(c.sub);
        put8(kSteer + em::kAiMoveLatch, c.latch);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put8(other + rec::kLearnedLow, c.low_moves);
        put8(own + em::kStateByte, c.state_byte);
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(zone_->count(), c.zones) << c.what;
        EXPECT_EQ(circle_->count(), c.circles) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.state_byte_after) << c.what;
        EXPECT_EQ(static_cast<int16_t>(get16(kSteer + em::kAiAuxAngle)), c.pause_after) << c.what;
        if (c.zones) {
            EXPECT_EQ(zone_->call().a[0], input);
            EXPECT_EQ(zone_->call().a[1], own);
        }
        if (c.circles) {
            EXPECT_EQ(circle_->call().a[0], kSteer);
            EXPECT_EQ(circle_->call().a[1], input);
            EXPECT_EQ(circle_->call().a[2], 4u);
        }
        if (c.sub == 4) {
            EXPECT_EQ(stick_x(), stick_x_toward(0x800, 80.0f)) << c.what;
            EXPECT_EQ(stick_y(), stick_y_toward(0x800, 80.0f)) << c.what;
        }
    }
}

using Module59Choice = Module59;

TEST_F(Module59Choice, ReactTakesARandomMoveAgainstAnAttackElseDraws) {
    struct Case {
        const char* what;
        uint32_t other_flags;
        uint8_t low_moves;
        uint32_t draw;
        size_t random_moves, chooses;
        uint16_t flags_after;
        uint8_t bytes_after;
    };
    const Case cases[] = {
        {"bit 19", 0x00080000u, 9, 0, 1, 0, 0x08, 0x55},
        {"bit 20", 0x00100000u, 9, 0, 1, 0, 0x08, 0x55},
        {"class 2 draws", 2u << 25, 7, 1, 0, 1, 0x44, 0x55},
        {"seasoned opponent clears the bytes", 0, 8, 0, 0, 1, 0x44, 0x00},
    };
    for (const Case& c : cases) {
        reset();
        choose_->does([this](uint8_t*, MipsContext*) { put8(own + rec::kMoveIndex, 6); });
        random_move_->does([this](uint8_t*, MipsContext*) {
            put8(own + rec::kActionState, 8);
            put8(own + rec::kMoveIndex, 12);
        });
        put8(own + rec::kActionState, 9);
        put16(kChoice + em::kAiReactFlags, 0x44);
        put8(kChoice + 0x92, 0x55);
        put8(kChoice + 0x93, 0x55);
        put32(other + rec::kFlags, c.other_flags);
        put8(other + rec::kLearnedLow, c.low_moves);
        draws = {c.draw};
        call(m59::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(random_move_->count(), c.random_moves) << c.what;
        EXPECT_EQ(choose_->count(), c.chooses) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + 0x92), c.bytes_after) << c.what;
        EXPECT_EQ(get8(kChoice + 0x93), c.bytes_after) << c.what;
        if (c.random_moves) {
            EXPECT_EQ(random_move_->call().a[0], own) << c.what;
            EXPECT_EQ(get8(kChoice + em::kAiLastState), 8u) << c.what;
            EXPECT_EQ(get8(kChoice + em::kAiLastMove), 12u) << c.what;
        } else {
            EXPECT_EQ(choose_->call().a[0], kChoice) << c.what;
            EXPECT_EQ(choose_->call().a[1], own) << c.what;
            EXPECT_EQ(choose_->call().a[2], c.draw) << c.what;
            EXPECT_EQ(random_->call().a[0], 2u) << c.what;
            EXPECT_EQ(get8(own + rec::kActionState), 0u) << c.what;
            EXPECT_EQ(get8(kChoice + em::kAiLastState), 0u) << c.what;
            EXPECT_EQ(get8(kChoice + em::kAiLastMove), 6u) << c.what;
        }
    }
}

TEST_F(Module59Choice, ChoiceStateTriggers) {
    struct Case {
        const char* what;
        uint32_t mask_change;
        uint32_t other_flags;
        uint16_t flags;
        size_t reacts;
        uint16_t flags_after;
        uint8_t mask_byte_after;
    };
    const Case cases[] = {
        {"part mask changed", 1, 0x00080000u, 0x08, 1, 0x08, 0},
        {"attack", 0, 0x00080000u, 0, 1, 0, 7},
        {"class 2 counts as an attack", 0, 2u << 25, 0, 1, 0, 7},
        {"answered already", 0, 0x00100000u, 0x08, 0, 0x08, 7},
        {"attack over: the mark goes", 0, 0, 0x0A, 0, 0x02, 7},
        {"class 2 with the mark: the mark goes", 0, 2u << 25, 0x08, 0, 0, 7},
        {"nothing", 0, 0, 0, 0, 0, 7},
    };
    for (const Case& c : cases) {
        reset();
        auto& react = fake(m59::enemy_module_react);
        mask_->returns(c.mask_change);
        put8(kChoice + em::kAiMaskChanged, 7);
        put32(other + rec::kFlags, c.other_flags);
        put16(kChoice + em::kAiReactFlags, c.flags);
        call(m59::enemy_module_alt_state, {kChoice});
        EXPECT_EQ(react.count(), c.reacts) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiMaskChanged), c.mask_byte_after) << c.what;
        EXPECT_EQ(mask_->call().a[1], own) << c.what;
        if (c.reacts) {
            EXPECT_EQ(react.call().a[0], kChoice) << c.what;
            EXPECT_EQ(react.call().a[1], own) << c.what;
            EXPECT_EQ(react.call().a[2], other) << c.what;
        }
    }
}

TEST_F(Module59Choice, ChoiceStateChoosesHoldsAndParks) {
    expect_choice_frame(m59::enemy_module_alt_state, fake(m59::enemy_module_react));
}

TEST_F(Module59Choice, SpawnsStartTheirStates) {
    expect_choice_spawn(m59::enemy_module_spawn_alt, m59::enemy_module_react, m59::enemy_module_alt_state);
    expect_steer_spawn(m59::enemy_module_spawn, m59::enemy_module_main_state);
}

// Kind 81 and every kind the dispatcher does not know reach this module's kind
// action, which leaves the choice to the battle overlay's default.
TEST_F(Module59Choice, KindActionServesKind81AndUnknownKinds) {
    constexpr uint32_t kQ = 0x80302000;
    for (uint16_t kind : {81, 247, 248, 284, 999}) {
        reset();
        put16(kFighterB + 0x36, kind);
        put8(own + em::kKindActionStep, 2);
        put16(own + rec::kPower, 100);
        call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b});
        ASSERT_EQ(default_->count(), 1u) << kind;
        EXPECT_EQ(default_->call().a[0], kQ);
        EXPECT_EQ(default_->call().a[1], sym::combatant_b);
        EXPECT_EQ(get8(own + em::kKindActionStep), 2u) << kind;  // no step kept
    }
}

}  // namespace
