// The enemy module of game file 93: the gate and its wait check, the close-in
// of state 0, the run and the side step of its positioning with the B frames,
// the zone choice counted by its strikes, the strike state with its step aim,
// strike rules and follow-ups, the move choice with its three emergency
// actions, and the choice state's rules.
#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m93 = sym::enemy93;

constexpr uint32_t kCoolDown = 0x90, kState = 0x92, kStickAngle = 0x96, kRunFrames = 0x98, kStrikes = 0x9A;
constexpr uint32_t kStatusSet = 0x80000000u, kHalf = 0x10000000u, kStep1 = 0x04000000u, kStep2 = 0x08000000u;
constexpr uint32_t kStance = 0x00200000u;
constexpr uint32_t kButtonB = 0x4000;

class Module93 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m93::enemy_module_main_state;
        below_ = &fake(sym::random_below).does([this](uint8_t*, MipsContext* c) {
            c->r2 = 0;
            if (!sixes.empty()) {
                c->r2 = sixes.front();
                sixes.pop_front();
            }
        });
        atan2_ = &fake(sym::angle_atan2).returns(0x1234);
        put16(own + rec::kPower, 150);
    }
    void ground(float d) { putf(sym::battle_distance_xz, d); }
    void state(uint8_t s, uint8_t cool = 0) {
        put8(kSteer + kState, s);
        put8(kSteer + kCoolDown, cool);
    }
    std::deque<uint32_t> sixes;
    testkit::Fake *below_ = nullptr, *atan2_ = nullptr;
};

using Module93Steering = Module93;
using Module93Strike = Module93;
using Module93Choice = Module93;

TEST_F(Module93Steering, GateAndWaitCheckStopTheFrame) {
    struct Case {
        const char* what;
        uint32_t flags;
        uint32_t wait;
        bool runs;
    };
    const Case cases[] = {
        {"steers", kStance, 0, true},
        {"bits 21-22 clear", 0, 0, false},
        {"class 1", kStance | (1u << 25), 0, false},
        {"busy", kStance | 0x00020000u, 0, false},
        {"waiting", kStance, 1, false},
    };
    for (const Case& c : cases) {
        reset();
        ground(40.0f);
        put32(own + rec::kFlags, c.flags);
        wait_alt_->returns(c.wait);
        steer();
        EXPECT_EQ(angle_->count(), c.runs ? 1u : 0u) << c.what;
    }
    reset();
    ground(40.0f);
    steer();
    ASSERT_EQ(wait_alt_->count(), 1u);
    EXPECT_EQ(wait_alt_->call().a[1], own);
    EXPECT_EQ(wait_alt_->call().a[2], input);
    EXPECT_EQ(wait_alt_->call().a[3], 10u);
    EXPECT_EQ(wait_->count(), 0u);
    // Late phases clear the state.
    reset();
    state(3);
    put8(sym::battle_phase, 8);
    steer();
    EXPECT_EQ(get8(kSteer + kState), 0u);
}

TEST_F(Module93Steering, StateZeroClosesInBelow20WithPower70) {
    struct Case {
        const char* what;
        float dist;
        int16_t power;
        uint32_t other_flags;
        int16_t other_312;
        bool close_in, press_a, tail;
    };
    const Case cases[] = {
        {"power 70 below 20", 19.99f, 70, kStance, 0, true, false, true},
        {"power 69 positions", 10.0f, 69, kStance, 0, false, false, true},
        {"exactly 20 positions", 20.0f, 150, kStance, 0, false, false, true},
        {"opening held 11 at full power", 10.0f, 100, kStance | 0x00080000u, 11, false, true, false},
        {"opening of class 2 short of power", 10.0f, 99, kStance | (2u << 25), 0, false, false, false},
        {"attack bits held 10 are no opening", 10.0f, 100, kStance | 0x00100000u, 10, true, false, true},
    };
    for (const Case& c : cases) {
        reset();
        angle = 0x200;
        ground(c.dist);
        state(0, 9);
        put8(kSteer + em::kAiMoveLatch, 1);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put32(other + rec::kFlags, c.other_flags);
        put16(other + rec::kLyingCounter, static_cast<uint16_t>(c.other_312));
        put16(rec::kFrameCounter, 3);
        put8(own + em::kStateByte, 0x06);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u) << c.what;
        EXPECT_EQ(get8(kSteer + kState), c.close_in ? 1u : 0u) << c.what;
        EXPECT_EQ(get8(kSteer + kCoolDown), c.close_in ? 0u : 9u) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.press_a ? em::kButtonA : 0u) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.tail ? 0x04u : 0x06u) << c.what;
        if (c.close_in) expect_stick(0x200, 80.0f, c.what);
    }
}

TEST_F(Module93Steering, PositioningRunsInBeyond30) {
    for (int16_t run : {0, 5}) {
        reset();
        angle = 0x300;
        ground(30.01f);
        put16(own + rec::kPower, 50);
        put16(kSteer + kRunFrames, static_cast<uint16_t>(run));
        steer();
        EXPECT_EQ(get16(input + em::kInputHeld), run == 0 ? em::kButtonZ : 0u);
        expect_stick(0x300, run == 0 ? 40.0f : 80.0f, "run");
        EXPECT_EQ(get16(kSteer + kRunFrames), run == 0 ? 0u : 4u);
        EXPECT_EQ(probe_->count(), 0u);
    }
}

TEST_F(Module93Steering, PositioningSideStepsWithin30) {
    struct Case {
        const char* what;
        float dist;
        int16_t power;
        uint16_t frame;
        uint32_t blocked;
        int32_t step;  // the side step from the angle to the opponent; 99 when no push
        bool b_press;
    };
    const Case cases[] = {
        {"exactly 30 side-steps", 30.0f, 50, 0x003, 0, -0x800, false},
        {"every tenth frame straight", 25.0f, 50, 0x00A, 0, 0, false},
        {"every tenth frame at 14 steps", 14.0f, 50, 0x00A, 0, -0x800, false},
        {"full power straight", 25.0f, 100, 0x003, 0, 0, false},
        {"bit 0x100 turns the other way", 25.0f, 50, 0x103, 0, 0x800, false},
        {"frame 0xF0 pushes", 25.0f, 50, 0x0F0, 0, 0, false},
        {"frame 0xF1 presses B", 25.0f, 50, 0x0F1, 0, 99, true},
        {"frame 0xFF presses B", 25.0f, 50, 0x1FF, 0, 99, true},
        {"a wall keeps the last angle", 25.0f, 50, 0x003, 1, 0x555, false},
    };
    for (const Case& c : cases) {
        reset();
        put16(sym::camera_view_yaw, 0x700);  // V = 0x100
        angle = 0x300;
        ground(c.dist);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put16(rec::kFrameCounter, c.frame);
        put16(kSteer + kStickAngle, c.blocked ? 0x555 - 0x100 : 0);
        if (c.blocked) blocked = {1};
        steer();
        EXPECT_EQ(get16(kSteer + kRunFrames), 20u) << c.what;
        ASSERT_EQ(probe_->count(), 1u) << c.what;
        const int32_t probe_angle = c.blocked ? -0x800 + 0x300 : 0x300 + (c.step == 99 ? 0 : c.step);
        if (!c.blocked && c.step != 99) {
            EXPECT_EQ(probe_->call().a[3], game::f32_bits(10.0f + 20.0f * table_cos(probe_angle))) << c.what;
        }
        EXPECT_EQ(get16(input + em::kInputPressed), c.b_press ? kButtonB : 0u) << c.what;
        if (c.b_press) {
            EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;
        } else if (c.blocked) {
            expect_stick(0x555 - 0x100, 80.0f, c.what);
        } else {
            expect_stick((0x300 + c.step + 0x100) & 0x1FFF, 80.0f, c.what);
            EXPECT_EQ(get16(kSteer + kStickAngle), static_cast<uint32_t>((0x300 + c.step + 0x100) & 0x1FFF)) << c.what;
        }
    }
}

TEST_F(Module93Steering, ZoneChoiceCountsStrikesNotHitsTaken) {
    struct Case {
        const char* what;
        uint32_t status;
        int16_t strikes;
        uint8_t hits_taken, latch, action;
        uint8_t state_after, cool_after;
        uint32_t pressed;
        bool zone;
    };
    const Case cases[] = {
        {"status set", kStatusSet, 2, 0, 0, 0, 3, 20, 0, false},
        {"strikes 2 press R", 0, 2, 0, 0, 0, 3, 20, em::kButtonR, false},
        {"strikes 5 press R", 0, 5, 0, 0, 0, 3, 20, em::kButtonR, false},
        {"hits taken 2 do not", 0, 0, 2, 0, 0, 2, 7, 0, true},
        {"latch 2", 0, 1, 0, 2, 0, 3, 7, 0, false},
        {"action state 2", 0, 1, 0, 0, 2, 3, 7, 0, false},
        {"zone input", 0, 3, 0, 0, 1, 2, 7, 0, true},
    };
    for (const Case& c : cases) {
        reset();
        ground(10.0f);
        state(1, 7);
        put32(own + rec::kFlags2, c.status);
        put16(kSteer + kStrikes, static_cast<uint16_t>(c.strikes));
        put8(own + rec::kLinksActing, c.hits_taken);
        put8(kSteer + em::kAiMoveLatch, c.latch);
        put8(own + rec::kActionState, c.action);
        steer();
        EXPECT_EQ(get8(kSteer + kState), c.state_after) << c.what;
        EXPECT_EQ(get8(kSteer + kCoolDown), c.cool_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(zone_->count(), c.zone ? 1u : 0u) << c.what;
        if (c.zone) {
            EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 1u) << c.what;
        }
    }
}

TEST_F(Module93Steering, WaitReadyFollowsTheStateBits) {
    struct Case {
        uint32_t status;
        uint8_t bits, state_after;
        bool push;
    };
    const Case cases[] = {{0, 1, 2, false}, {0, 0, 1, false}, {0, 2, 3, true}, {kStatusSet, 1, 3, false}};
    for (const Case& c : cases) {
        reset();
        angle = 0x100;
        ground(10.0f);
        state(2);
        put32(own + rec::kFlags2, c.status);
        put8(own + em::kStateByte, c.bits);
        steer();
        EXPECT_EQ(get8(kSteer + kState), c.state_after) << int(c.bits);
        EXPECT_EQ(angle_->count(), c.push ? 1u : 0u) << int(c.bits);
        if (c.push) expect_stick(0x100, 80.0f, "ready");
    }
}

TEST_F(Module93Strike, LeavesBeyond25AndAimsAStepOnRequest) {
    ground(25.01f);
    state(3, 5);
    steer();
    EXPECT_EQ(get8(kSteer + kState), 0u);
    EXPECT_EQ(get8(kSteer + kCoolDown), 5u);

    reset();
    ground(25.0f);
    state(3, 5);
    angle = 0x7C00;  // plus a quarter turn: 0x8400, negative as a 16-bit angle
    put32(own + rec::kFlags2, kStatusSet | kStep1);
    put8(own + rec::kGestureFrames, 9);
    steer();
    EXPECT_EQ(get8(kSteer + kState), 3u);
    EXPECT_EQ(get8(own + rec::kGestureState), 3u);
    EXPECT_EQ(get8(own + rec::kGestureFrames), 0u);
    EXPECT_EQ(get16(own + rec::kGestureAngle), 0x1234u);
    ASSERT_EQ(atan2_->count(), 1u);
    const float x = static_cast<float>(static_cast<double>(80.0f * table_cos(0x400)) / 20.0);
    const float z = static_cast<float>(static_cast<double>(80.0f * table_sin(0x400)) / 20.0);
    EXPECT_EQ(atan2_->call().f12, x);
    EXPECT_EQ(atan2_->call().f14, z);
    EXPECT_EQ(sin_->call().a[0], 0xFFFF8400u);
    EXPECT_EQ(get8(kSteer + kCoolDown), 5u);  // returns before the count-down
    EXPECT_EQ(get16(input + em::kInputPressed), 0u);
    EXPECT_EQ(faces_->count(), 0u);
}

TEST_F(Module93Strike, StrikeRulesByStatusPowerAndCoolDown) {
    struct Case {
        const char* what;
        uint32_t status;
        uint32_t faces;
        int16_t power, power_max;
        uint8_t cool, action;
        bool hit;
    };
    const Case cases[] = {
        {"free, facing, full, cooled", 0, 1, 100, 300, 0, 0, true},
        {"free, not facing", 0, 0, 150, 300, 0, 0, false},
        {"free, 99 power", 0, 1, 99, 300, 0, 0, false},
        {"free, cooling", 0, 1, 150, 300, 3, 0, false},
        {"free, finishing below its maximum", 0, 1, 150, 300, 0, 10, false},
        {"free, finishing at its maximum", 0, 1, 300, 300, 0, 10, true},
        {"status, not facing, full, cooled", kStatusSet, 0, 100, 300, 0, 0, true},
        {"status, cooling", kStatusSet, 1, 100, 300, 2, 0, false},
        {"status, short of power even finishing", kStatusSet, 1, 99, 99, 0, 10, false},
        {"half status, finishing at its maximum", kStatusSet | kHalf, 1, 120, 120, 0, 10, true},
        {"half status, not finishing", kStatusSet | kHalf, 1, 120, 120, 0, 0, false},
    };
    for (const Case& c : cases) {
        reset();
        ground(15.0f);
        state(3, c.cool);
        put32(own + rec::kFlags2, c.status);
        faces_->returns(c.faces);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put16(own + rec::kPowerMax, static_cast<uint16_t>(c.power_max));
        put8(own + rec::kActionState, c.action);
        put8(own + em::kStateByte, 0x06);
        put8(kSteer + em::kAiMoveLatch, 2);
        put16(kSteer + kStrikes, 4);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.hit ? em::kButtonA : 0u) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.hit ? 0x04u : 0x06u) << c.what;
        EXPECT_EQ(get8(own + rec::kSettleCleared1), c.hit ? 1u : 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.hit ? 0u : 2u) << c.what;
        EXPECT_EQ(get16(kSteer + kStrikes), c.hit ? 5u : 4u) << c.what;
        EXPECT_EQ(get8(kSteer + kCoolDown), c.cool == 0 ? 0u : c.cool - 1u) << c.what;
        EXPECT_EQ(get8(kSteer + kState), 3u) << c.what;
    }
}

TEST_F(Module93Strike, FollowUpsPressAOrRByTheHalfStatus) {
    struct Case {
        const char* what;
        uint32_t status;
        uint8_t cool;
        uint32_t pressed;
        uint16_t strikes;
    };
    const Case cases[] = {
        {"step 1 presses A", kStatusSet | kHalf | kStep1, 0, em::kButtonA, 1},
        {"step 2 presses R", kStatusSet | kHalf | kStep2, 0, em::kButtonR, 0},
        {"step 1 while cooling", kStatusSet | kHalf | kStep1, 2, 0, 0},
        {"step 2 while cooling", kStatusSet | kHalf | kStep2, 2, 0, 0},
        {"step 3 nothing", kStatusSet | kHalf | kStep1 | kStep2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        ground(15.0f);
        state(3, c.cool);
        put32(own + rec::kFlags2, c.status);
        faces_->returns(1);
        put8(kSteer + em::kAiMoveLatch, 2);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(get16(kSteer + kStrikes), c.strikes) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.strikes ? 0u : 2u) << c.what;
        EXPECT_EQ(get8(own + rec::kSettleCleared1), 0u) << c.what;
    }
}

TEST_F(Module93Choice, ReactRulesAndTheDrawTable) {
    struct Case {
        const char* what;
        int16_t hp, hp_max;
        uint8_t reserve;
        uint32_t other_flags, status;
        int16_t other_hp;
        uint32_t six;
        uint8_t state, move;
        int32_t variant;  // -1: no move choice
        uint8_t step;
        uint16_t flags;
        uint8_t reserve_after;
    };
    const Case cases[] = {
        {"low gauge", 0, 9, 3, kStance, 0, 500, 0, 11, 1, -1, 0xEE, 0x20, 2},
        {"gauge at a fifth", 1, 9, 3, kStance, 0, 500, 4, 10, 0, -1, 2, 0, 3},
        {"low gauge, no reserve", 0, 9, 0, kStance, 0, 500, 4, 10, 0, -1, 2, 0, 0},
        {"attack bits", 500, 500, 3, kStance | 0x00080000u, kStatusSet, 500, 0, 0x77, 0x77, -1, 0xEE, 0x08, 3},
        {"status, weak opponent", 500, 500, 3, kStance, kStatusSet, 99, 0, 2, 0x77, 2, 0xEE, 0x02, 3},
        {"status, strong opponent", 500, 500, 3, kStance, kStatusSet, 100, 0, 2, 0x77, 1, 0xEE, 0x02, 3},
        {"draw 0", 500, 500, 3, kStance, 0, 500, 0, 0, 0x77, 1, 0, 0, 3},
        {"draw 1", 500, 500, 3, kStance, 0, 500, 1, 0, 0x77, 1, 0, 0, 3},
        {"draw 3", 500, 500, 3, kStance, 0, 500, 3, 1, 0x77, 1, 1, 0, 3},
        {"draw 4", 500, 500, 3, kStance, 0, 500, 4, 10, 0, -1, 2, 0, 3},
        {"draw 5", 500, 500, 3, kStance, 0, 500, 5, 2, 0x77, 1, 3, 0, 3},
    };
    for (const Case& c : cases) {
        reset();
        put16(own + rec::kHp, static_cast<uint16_t>(c.hp));
        put16(own + rec::kHpMax, static_cast<uint16_t>(c.hp_max));
        put8(kChoice + em::kAiReserve, c.reserve);
        put32(other + rec::kFlags, c.other_flags);
        put32(own + rec::kFlags2, c.status);
        put16(other + rec::kHp, static_cast<uint16_t>(c.other_hp));
        put8(own + rec::kActionState, 0x77);
        put8(own + rec::kMoveIndex, 0x77);
        put8(kChoice + em::kAiSubstate, 0xEE);
        sixes = {c.six};
        draws = {1};
        call(m93::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(get8(own + rec::kActionState), c.state) << c.what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), c.move) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), c.move) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiSubstate), c.step) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiReserve), c.reserve_after) << c.what;
        EXPECT_EQ(pick_->count(), c.flags == 0x08 ? 1u : 0u) << c.what;
        if (c.variant < 0) {
            EXPECT_EQ(choose_->count(), 0u) << c.what;
        } else {
            ASSERT_EQ(choose_->count(), 1u) << c.what;
            EXPECT_EQ(choose_->call().a[0], kChoice) << c.what;
            EXPECT_EQ(choose_->call().a[1], own) << c.what;
            EXPECT_EQ(choose_->call().a[2], static_cast<uint32_t>(c.variant)) << c.what;
        }
    }
    ASSERT_EQ(below_->count(), 1u);
    EXPECT_EQ(below_->call().a[0], 6u);
}

TEST_F(Module93Choice, SpawnAltSetsThreeEmergenciesAndChooses) {
    put8(kChoice + em::kAiSubstate, 5);
    put8(kChoice + em::kAiSubstateAux, 5);
    put8(kChoice + em::kAiReserve, 0);
    sixes = {4};
    call(m93::enemy_module_spawn_alt, {kChoice});
    EXPECT_EQ(get8(kChoice + em::kAiSubstate), 2u);  // set again by the choice
    EXPECT_EQ(get8(kChoice + em::kAiSubstateAux), 0u);
    EXPECT_EQ(get8(kChoice + em::kAiReserve), 3u);
    EXPECT_EQ(get8(own + rec::kActionState), 10u);
    EXPECT_EQ(clear_->count(), 0u);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], m93::enemy_module_alt_state);
}

TEST_F(Module93Choice, AltStateRules) {
    struct Case {
        const char* what;
        int16_t hp;
        uint16_t flags;
        uint32_t mask, other_flags, status;
        bool reacts;
        uint16_t flags_after;
    };
    const Case cases[] = {
        {"low gauge", 99, 0, 0, kStance, 0, true, 0x20},
        {"low gauge answered", 99, 0x20, 0, kStance, 0, false, 0x20},
        {"mask changed", 500, 0, 1, kStance, 0, true, 0},
        {"attack bits", 500, 0, 0, kStance | 0x00100000u, 0, true, 0x08},
        {"class 2", 500, 0, 0, kStance | (2u << 25), 0, true, 0},
        {"row move done", 500, 0x08, 0, kStance, 0, true, 0},
        {"status without bit 2", 500, 0x04, 0, kStance, kStatusSet, true, 0x06},
        {"status with bit 2", 500, 0x02, 0, kStance, kStatusSet, false, 0x02},
        {"half status without bit 4", 500, 0x02, 0, kStance, kStatusSet | kHalf, true, 0x02},
        {"half status with bit 4", 500, 0x04, 0, kStance, kStatusSet | kHalf, false, 0x04},
        {"status over: flags cleared", 500, 0x104, 0, kStance, 0, true, 0},
        {"nothing to answer", 500, 0x100, 0, kStance, 0, false, 0x100},
    };
    for (const Case& c : cases) {
        reset();
        put16(own + rec::kHp, static_cast<uint16_t>(c.hp));
        put16(kChoice + em::kAiReactFlags, c.flags);
        mask_->returns(c.mask);
        put32(other + rec::kFlags, c.other_flags);
        put32(own + rec::kFlags2, c.status);
        put8(kChoice + em::kAiLastState, 0xEE);
        put8(kChoice + em::kAiSubstateAux, 7);
        sixes = {4};  // a free choice: action state 10
        call(m93::enemy_module_alt_state, {kChoice});
        EXPECT_EQ(get8(kChoice + em::kAiLastState) != 0xEE, c.reacts) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        if (c.reacts && c.status == 0 && c.hp == 500 && c.other_flags == kStance && c.mask == 0) {
            EXPECT_EQ(get8(kChoice + em::kAiSubstate), 2u) << c.what;  // the saved step is not restored
        }
    }
}

}  // namespace
