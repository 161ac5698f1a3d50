// The enemy module of game file 66: the zone with its hysteresis, the far
// walk with its Z hold, the long-range press, the close routine (the hit-count
// rhythm, the zone input, the weave away, the waits and the facing press), the
// move choice with its long-range move, the choice state's triggers and
// parking, the spawns and the kind.
#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m66 = sym::enemy66;

inline constexpr uint32_t kStance = 0x00200000u;
inline constexpr uint32_t kWaiting = 0x80000000u, kWaitingMenu = 0x10000000u;
inline constexpr uint32_t kTimesHit = 0x2FC, kStrikeCounter = 0x312;

class Module66 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m66::enemy_module_main_state;
    }
    // Engaged in the close routine at sub-state `sub`.
    void engaged(uint8_t sub, float d = 10.0f) {
        distance(d);
        ModuleChecks::engaged(sub);
    }
    void expect_stick(uint32_t a, float m, const std::string& what) {
        EXPECT_EQ(stick_x(), stick_x_toward(a, m)) << what;
        EXPECT_EQ(stick_y(), stick_y_toward(a, m)) << what;
    }
};

using Module66Steering = Module66;

TEST_F(Module66Steering, EachSideSteersItsOwnRecordThroughTheAltWait) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        put32(other + rec::kFlags, 0);
        distance(40.0f);
        angle = 0x400;
        const uint32_t idle = a ? kInputB : kInputA;
        put16(idle + em::kInputStickX, 0x1234);
        steer();
        expect_stick(0x400, 80.0f, a ? "side A" : "side B");
        EXPECT_EQ(stick_x(), -56);  // -56.57 truncated toward zero
        EXPECT_EQ(get16(idle + em::kInputStickX), 0x1234u);
        ASSERT_EQ(wait_alt_->count(), 1u);
        EXPECT_EQ(wait_alt_->call().a[0], kSteer);
        EXPECT_EQ(wait_alt_->call().a[1], own);
        EXPECT_EQ(wait_alt_->call().a[2], input);
        EXPECT_EQ(wait_alt_->call().a[3], 10u);
        EXPECT_EQ(wait_->count(), 0u);
        EXPECT_EQ(probe_->count(), 0u);  // this module walks without looking for walls
    }
}

TEST_F(Module66Steering, GateAndAltWaitStopTheSteering) {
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
        {"busy", 5, kStance | 0x00040000u, 0, 1, 1},
        {"waiting, counting", 5, kStance, 1, 1, 1},
        {"waiting, R pressed", 5, kStance, 2, 1, 1},
    };
    for (const Case& c : cases) {
        reset();
        engaged(2, 40.0f);  // beyond 25: any close frame would let go
        put8(sym::battle_phase, c.phase);
        put32(own + rec::kFlags, c.flags);
        put8(kSteer + em::kAiMoveLatch, 1);
        wait_alt_->returns(c.waiting);
        steer();
        EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;
        EXPECT_EQ(angle_->count(), 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.engaged_after ? 2u : 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(wait_alt_->count(), c.waiting ? 1u : 0u) << c.what;
    }
}

TEST_F(Module66Steering, ZoneEntersBelow20AndLeavesBeyond25) {
    struct Case {
        const char* what;
        float dist;
        uint8_t engaged, action_state;
        uint8_t engaged_after, sub_after;
        bool far_walk;
    };
    const Case cases[] = {
        {"exactly 20 is far", 20.0f, 0, 0, 0, 0, true},
        {"below 20 only arms", 19.99f, 0, 0, 1, 1, false},
        {"exactly 25 stays", 25.0f, 1, 0, 1, 1, false},
        {"beyond 25 lets go", 25.01f, 1, 0, 0, 0, false},
        {"long-range move walks at close range", 10.0f, 0, 12, 0, 0, true},
        {"long-range move while engaged", 10.0f, 1, 12, 1, 1, true},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        put8(kSteer + em::kAiEngaged, c.engaged);
        put8(kSteer + em::kAiSubstate, c.engaged);
        put8(own + rec::kActionState, c.action_state);
        put8(own + kTimesHit, 1);  // sub-state 1 would circle
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputStickX) != 0, c.far_walk) << c.what;  // angle 0: x is -80
        const bool circles = !c.far_walk && c.engaged && c.engaged_after;
        EXPECT_EQ(circle_->count(), circles ? 1u : 0u) << c.what;
    }
}

TEST_F(Module66Steering, FarWalkHoldsZForThirtyFramesAfterBeyond60) {
    struct Case {
        const char* what;
        float dist;
        int16_t hold_before;
        int16_t hold_after;
        bool half;
    };
    const Case cases[] = {
        {"beyond 60", 60.01f, 0, 29, true},
        {"exactly 60 runs the count on", 60.0f, 5, 4, true},
        {"last held frame", 40.0f, 1, 0, true},
        {"count at 0 walks at full tilt", 40.0f, 0, -1, false},
        {"count goes on below zero", 40.0f, -7, -8, false},
        {"count stops at the bottom of its range", 40.0f, -32768, -32768, false},
    };
    for (const Case& c : cases) {
        reset();
        angle = 0x400;
        distance(c.dist);
        put16(kSteer + em::kAiHoldCount, static_cast<uint16_t>(c.hold_before));
        steer();
        EXPECT_EQ(static_cast<int16_t>(get16(kSteer + em::kAiHoldCount)), c.hold_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputHeld), c.half ? 0x2000u : 0u) << c.what;
        expect_stick(0x400, c.half ? 40.0f : 80.0f, c.what);
    }
    // Below zero the hold comes back only after another frame beyond 60.
    reset();
    distance(40.0f);
    put16(kSteer + em::kAiHoldCount, static_cast<uint16_t>(-3));
    for (int i = 0; i < 3; i++) steer();
    EXPECT_EQ(get16(input + em::kInputHeld), 0u);
    distance(61.0f);
    steer();
    EXPECT_EQ(get16(input + em::kInputHeld), 0x2000u);
    EXPECT_EQ(get16(kSteer + em::kAiHoldCount), 29u);
}

TEST_F(Module66Steering, FarBranchFiresTheLongRangeMoveAndTurnsTheLatch) {
    struct Case {
        const char* what;
        int16_t power;
        uint8_t action_state;
        uint32_t faces;
        bool fires;
    };
    const Case cases[] = {
        {"fires", 100, 12, 1, true},
        {"too little power", 99, 12, 1, false},
        {"another move", 100, 0, 1, false},
        {"not facing", 100, 12, 0, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(30.0f);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put8(own + rec::kActionState, c.action_state);
        put8(kSteer + em::kAiMoveLatch, 1);
        put8(own + em::kStateByte, 0xF2);
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.fires ? 0x8000u : 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.fires ? 0u : 2u) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), 0xF0u) << c.what;
        EXPECT_EQ(get16(input + em::kInputStickX) != 0, !c.fires) << c.what;
        EXPECT_EQ(faces_->count(), (c.power >= 100 && c.action_state == 12) ? 1u : 0u) << c.what;
    }
    // A state byte of 1 or 3 is left alone.
    reset();
    distance(30.0f);
    put8(own + em::kStateByte, 0xF3);
    steer();
    EXPECT_EQ(get8(own + em::kStateByte), 0xF3u);
}

TEST_F(Module66Steering, AttackedAtCloseRangePressesAAtFullPower) {
    struct Case {
        const char* what;
        uint32_t other_flags;
        int16_t counter;
        int16_t power;
        bool attacked;
    };
    const Case cases[] = {
        {"bits 19-20 with counter 11", kStance | 0x00080000u, 11, 100, true},
        {"bits 19-20 with counter 10", kStance | 0x00100000u, 10, 100, false},
        {"bits 19-20 with a negative counter", kStance | 0x00100000u, -1, 100, false},
        {"bits 19-20 in class 1", kStance | 0x00080000u | (1u << 25), 0, 100, true},
        {"class 2 alone", kStance | (2u << 25), 0, 100, true},
        {"class 1 alone", kStance | (1u << 25), 0, 100, false},
        {"attacked with too little power", kStance | (2u << 25), 0, 99, true},
    };
    for (const Case& c : cases) {
        reset();
        engaged(4);
        put32(other + rec::kFlags, c.other_flags);
        put16(other + kStrikeCounter, static_cast<uint16_t>(c.counter));
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        steer();
        const bool press = c.attacked && c.power >= 100;
        EXPECT_EQ(get16(input + em::kInputPressed), press ? 0x8000u : 0u) << c.what;
        // Not attacked, sub-state 4 looks for the axis before its own press.
        EXPECT_EQ(faces_->count(), c.attacked ? 0u : 1u) << c.what;
    }
    // Beyond 25 the zone is left before the attack is looked at.
    reset();
    engaged(4, 26.0f);
    put32(other + rec::kFlags, kStance | (2u << 25));
    put16(own + rec::kPower, 100);
    steer();
    EXPECT_EQ(get16(input + em::kInputPressed), 0u);
    EXPECT_EQ(get8(kSteer + em::kAiEngaged), 0u);
}

TEST_F(Module66Steering, CloseRoutine) {
    struct Case {
        const char* what;
        uint8_t sub;
        uint32_t status;
        uint8_t hits;
        int16_t power;
        uint8_t state_byte, mark, latch;
        uint32_t faces;
        uint8_t sub_after, mark_after, latch_after;
        uint16_t pressed;
        size_t zone;
        uint32_t circle_mask;  // 0: no circle step
        uint8_t state_byte_after;
    };
    const Case cases[] = {
        {"1: waiting", 1, kWaiting, 1, 100, 0, 9, 0, 0, 3, 0, 0, 0, 0, 0, 0},
        {"1: hit rhythm, R", 1, 0, 1, 80, 0, 9, 0, 0, 4, 0, 0, 0x0010, 0, 0, 0},
        {"1: hit rhythm, side-step", 1, 0, 4, 79, 0, 9, 0, 0, 1, 9, 0, 0, 0, 7, 0},
        {"1: zoned move", 1, 0, 0, 71, 0, 9, 0, 0, 2, 9, 1, 0, 1, 0, 0},
        {"1: zoned move at 2 hits", 1, 0, 2, 300, 0, 9, 0, 0, 2, 9, 1, 0, 1, 0, 0},
        {"1: hit count taken mod 3", 1, 0, 255, 80, 0, 9, 0, 0, 2, 9, 1, 0, 1, 0, 0},
        {"2: waiting", 2, kWaiting, 0, 0, 2, 9, 1, 0, 3, 0, 1, 0, 0, 0, 2},
        {"2: move resolved", 2, 0, 0, 0, 2, 9, 1, 0, 4, 9, 1, 0, 0, 0, 2},
        {"2: move over", 2, 0, 0, 0, 0, 9, 1, 0, 1, 9, 1, 0, 0, 0, 0},
        {"2: move running", 2, 0, 0, 0, 3, 9, 1, 0, 2, 9, 1, 0, 0, 0, 3},
        {"3: counting", 3, kWaiting, 0, 0, 0, 20, 0, 0, 3, 21, 0, 0, 0, 0, 0},
        {"3: counted out", 3, kWaiting, 0, 0, 0, 21, 0, 0, 4, 0, 0, 0, 0, 0, 0},
        {"3: wait over", 3, 0, 0, 0, 0, 5, 0, 0, 1, 5, 0, 0, 0, 0, 0},
        {"3: still down", 3, 0x20000000u, 0, 0, 0, 5, 0, 0, 3, 5, 0, 0, 0, 0, 0},
        {"4: facing at full power", 4, 0, 0, 100, 0x07, 9, 1, 1, 4, 9, 0, 0x8000, 0, 0, 0x04},
        {"4: not facing", 4, 0, 0, 100, 0x07, 9, 1, 0, 4, 9, 1, 0, 0, 4, 0x07},
        {"4: too little power", 4, 0, 0, 99, 0x07, 9, 1, 1, 4, 9, 1, 0, 0, 4, 0x07},
        {"latch 2 jumps to 4", 1, 0, 0, 100, 0x07, 9, 2, 1, 4, 9, 0, 0x8000, 0, 0, 0x04},
        {"0 does nothing", 0, 0, 0, 100, 0, 9, 0, 1, 0, 9, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        engaged(c.sub);
        put32(own + rec::kFlags2, c.status);
        put8(own + kTimesHit, c.hits);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put8(own + em::kStateByte, c.state_byte);
        put8(kSteer + em::kAiMark, c.mark);
        put8(kSteer + em::kAiMoveLatch, c.latch);
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.mark_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.state_byte_after) << c.what;
        ASSERT_EQ(zone_->count(), c.zone) << c.what;
        if (c.zone) {
            EXPECT_EQ(zone_->call().a[0], input);
            EXPECT_EQ(zone_->call().a[1], own);
        }
        ASSERT_EQ(circle_->count(), c.circle_mask ? 1u : 0u) << c.what;
        if (c.circle_mask) {
            EXPECT_EQ(circle_->call().a[0], kSteer) << c.what;
            EXPECT_EQ(circle_->call().a[1], input) << c.what;
            EXPECT_EQ(circle_->call().a[2], c.circle_mask) << c.what;
        }
        EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;  // only the weave writes the stick
    }
}

// Below 71 power outside the hit rhythm the fighter backs away on a weave;
// the camera offset goes into the weave's angle once.
TEST_F(Module66Steering, WeavesAwayOnLowPower) {
    struct Case {
        uint32_t clock;
        int32_t angle;
        uint16_t camera;
        uint32_t stick_angle;
    };
    const Case cases[] = {
        {0, 0x400, 0x800, 0x1400},    // no swing: straight away
        {16, 0x400, 0x800, 0x1800},   // sin 1: an eighth of a turn more
        {48, 0x400, 0x800, 0x1000},   // sin -1
        {80, 0x400, 0x800, 0x1800},   // the swing repeats every 64 frames
        {16, 0x1C00, 0x800, 0x1000},  // wraps past a whole turn
        {0, 0x400, 0x400, 0x1800},    // camera offset 0x400
    };
    for (const Case& c : cases) {
        reset();
        engaged(1);
        angle = c.angle;
        put16(own + rec::kPower, 70);
        put32(kSteer + em::kAiClock, c.clock);
        put16(sym::camera_view_yaw, c.camera);
        steer();
        const std::string what = "clock " + std::to_string(c.clock) + " angle " + std::to_string(c.angle);
        expect_stick(c.stick_angle, 40.0f, what);
        EXPECT_EQ(get16(input + em::kInputHeld), 0u) << what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), 1u) << what;
    }
    // The sum is truncated toward zero before the wrap: 0x1400 - 0.5 gives 0x13FF.
    reset();
    engaged(1);
    angle = 0x400;
    put16(own + rec::kPower, 0);
    sin_->does([](uint8_t*, MipsContext* c) { c->f0.fl = -0.5f / 1024.0f; });
    steer();
    EXPECT_EQ(stick_x(), stick_x_toward(0x13FF, 40.0f));
}

using Module66Choice = Module66;

TEST_F(Module66Choice, ReactCountersWaitsGoesLongOrDraws) {
    struct Case {
        const char* what;
        uint32_t other_flags, status;
        float dist;
        std::deque<uint32_t> draws;
        uint16_t flags_before;
        size_t picks, chooses;
        uint8_t state_after, move_after;
        uint32_t mode;
        uint16_t flags_after;
    };
    const Case cases[] = {
        {"attacked", kStance | 0x00100000u, kWaiting, 40.0f, {}, 0x0102, 1, 0, 0xEE, 0x33, 0, 0x0008},
        {"class 2 is no reason here", kStance | (2u << 25), 0, 40.0f, {}, 0, 0, 0, 12, 20, 0, 0},
        {"waiting", kStance, kWaiting, 40.0f, {1}, 0x0100, 0, 1, 2, 0x33, 1, 0x0102},
        {"beyond 25", kStance, 0, 25.01f, {}, 0x0100, 0, 0, 12, 20, 0, 0x0100},
        {"exactly 25 draws, 0: state 1", kStance, 0, 25.0f, {0, 1}, 0, 0, 1, 1, 0x33, 1, 0},
        {"draw 1: state 0", kStance, 0, 10.0f, {1, 0}, 0, 0, 1, 0, 0x33, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        put32(other + rec::kFlags, c.other_flags);
        put32(own + rec::kFlags2, c.status);
        distance(c.dist);
        draws = c.draws;
        put16(kChoice + em::kAiReactFlags, c.flags_before);
        put8(own + rec::kActionState, 0xEE);
        put8(own + rec::kMoveIndex, 0x33);
        call(m66::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(pick_->count(), c.picks) << c.what;
        if (c.picks) {
            EXPECT_EQ(pick_->call().a[0], own) << c.what;
        }
        ASSERT_EQ(choose_->count(), c.chooses) << c.what;
        if (c.chooses) {
            EXPECT_EQ(choose_->call().a[0], kChoice) << c.what;
            EXPECT_EQ(choose_->call().a[1], own) << c.what;
            EXPECT_EQ(choose_->call().a[2], c.mode) << c.what;
        }
        EXPECT_EQ(random_->count(), c.draws.size()) << c.what;
        for (size_t i = 0; i < random_->count(); i++) EXPECT_EQ(random_->call(i).a[0], 2u) << c.what;
        expect_chosen(c.state_after, c.move_after, c.what);
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
    }
}

TEST_F(Module66Choice, SpawnsStartTheirStates) {
    auto& react = fake(m66::enemy_module_react);
    put8(kChoice + em::kAiSubstate, 4);
    put8(kChoice + em::kAiSubstateAux, 3);
    put8(kChoice + em::kAiChoiceGate, 2);
    put16(kChoice + em::kAiReactFlags, 0x0102);
    call(m66::enemy_module_spawn_alt, {kChoice});
    EXPECT_EQ(get8(kChoice + em::kAiSubstate), 0u);
    EXPECT_EQ(get8(kChoice + em::kAiSubstateAux), 0u);
    EXPECT_EQ(get8(kChoice + em::kAiChoiceGate), 0u);
    EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 0x0102u);  // the flags are left
    EXPECT_EQ(clear_->count(), 0u);                          // no clearing of the action fields
    ASSERT_EQ(react.count(), 1u);
    EXPECT_EQ(react.call().a[0], kChoice);
    EXPECT_EQ(react.call().a[1], own);
    EXPECT_EQ(react.call().a[2], other);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], m66::enemy_module_alt_state);

    expect_steer_spawn(m66::enemy_module_spawn, m66::enemy_module_main_state);

    side(true);
    call(m66::enemy_module_spawn_alt, {kChoice});
    EXPECT_EQ(react.call(1).a[1], sym::combatant_a);
    EXPECT_EQ(react.call(1).a[2], sym::combatant_b);
}

TEST_F(Module66Choice, ChoiceStateWaitsHoldsAndParks) {
    expect_choice_frame(m66::enemy_module_alt_state, fake(m66::enemy_module_react));
}

TEST_F(Module66Choice, ChoiceStateTriggers) {
    struct Case {
        const char* what;
        uint32_t mask_change;
        uint32_t other_flags;
        uint16_t flags;
        float dist;
        uint32_t status;
        bool reacts;
        uint16_t flags_after;  // the react fake leaves the flags as it finds them
        uint8_t sub_after;     // +0x92 of the choice process; +0x93 holds 5
    };
    const Case cases[] = {
        {"part mask changed", 1, kStance, 0, 22.0f, 0, true, 0, 1},
        {"attacked", 0, kStance | 0x00080000u, 0x0002, 22.0f, 0, true, 0x0002, 1},
        {"class 2", 0, kStance | (2u << 25), 0, 22.0f, 0, true, 0, 1},
        {"after a counter", 0, kStance, 0x0108, 40.0f, 0, true, 0, 5},
        {"far", 0, kStance, 0, 25.01f, 0, true, 0x0100, 1},
        {"exactly 25 is not far", 0, kStance, 0, 25.0f, 0, false, 0, 1},
        {"far already", 0, kStance, 0x0100, 40.0f, 0, false, 0x0100, 1},
        {"near again", 0, kStance, 0x0102, 19.99f, kWaiting, true, 0x0002, 1},
        {"exactly 20 is not near", 0, kStance, 0x0100, 20.0f, 0, false, 0x0100, 1},
        {"waiting, not yet chosen", 0, kStance, 0, 22.0f, kWaiting, true, 0, 1},
        {"waiting, chosen", 0, kStance, 0x0002, 22.0f, kWaiting, false, 0x0002, 1},
        {"menu wait, not yet chosen", 0, kStance, 0x0002, 22.0f, kWaiting | kWaitingMenu, true, 0x0002, 1},
        {"menu wait, chosen", 0, kStance, 0x0004, 22.0f, kWaiting | kWaitingMenu, false, 0x0004, 1},
        {"wait over", 0, kStance, 0x0006, 22.0f, kWaitingMenu, true, 0, 5},
        {"nothing", 0, kStance, 0, 22.0f, kWaitingMenu, false, 0, 1},
    };
    for (const Case& c : cases) {
        reset();
        auto& react = fake(m66::enemy_module_react);
        mask_->returns(c.mask_change);
        put8(kChoice + em::kAiMaskChanged, 7);
        put32(other + rec::kFlags, c.other_flags);
        put16(kChoice + em::kAiReactFlags, c.flags);
        distance(c.dist);
        put32(own + rec::kFlags2, c.status);
        put8(kChoice + em::kAiSubstate, 1);
        put8(kChoice + em::kAiSubstateAux, 5);
        call(m66::enemy_module_alt_state, {kChoice});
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

// Far away the choice turns to the long-range move; the far branch then fires
// it even when the fighters have come close.
TEST_F(Module66Choice, LongRangeMoveFromChoiceToPress) {
    distance(30.0f);
    call(m66::enemy_module_spawn_alt, {kChoice});
    EXPECT_EQ(get8(own + rec::kActionState), 12u);
    EXPECT_EQ(get8(own + rec::kMoveIndex), 20u);
    distance(10.0f);
    put16(own + rec::kPower, 100);
    faces_->returns(1);
    steer();
    EXPECT_EQ(get16(input + em::kInputPressed), 0x8000u);
    EXPECT_EQ(get8(kSteer + em::kAiEngaged), 0u);
}

using Module66Kind = Module66;

// Kind 87 starts this module's two processes; its kind action is the
// three-step cycle: nothing, the default, then 2 at full power.
TEST_F(Module66Kind, Kind87StartsTheModuleAndCyclesItsKindAction) {
    expect_kind_processes(87, sym::enemy66::enemy_choice_descriptor, sym::enemy66::enemy_steer_descriptor,
                          sym::enemy66::enemy_module_spawn_alt, sym::enemy66::enemy_module_spawn);

    constexpr uint32_t kQ = 0x80302000;
    put16(own + rec::kPower, 100);
    const uint8_t results[] = {0, 0xEE, 2, 0};
    const size_t defaults[] = {0, 1, 1, 1};
    for (int i = 0; i < 4; i++) {
        put8(kQ + em::kKindActionResult, 0xEE);
        call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b});
        EXPECT_EQ(get8(kQ + em::kKindActionResult), results[i]) << i;
        EXPECT_EQ(default_->count(), defaults[i]) << i;
        EXPECT_EQ(get8(own + em::kKindActionStep), static_cast<uint32_t>((i + 1) % 3)) << i;
    }
}

}  // namespace
