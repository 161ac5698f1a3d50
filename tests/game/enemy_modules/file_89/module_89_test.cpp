// The enemy module of game file 89: the gate and the alt wait check, the
// approach of state 0 with its openings, the run-in and the near side step
// (side by the frame counter, wall probe, B frames), the zone choice, the
// wait for the move, the strike with its cool-down, the move choice, the
// choice state's rows, the spawns and kind 325's binding.
#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m89 = sym::enemy89;

constexpr uint32_t kCoolDown = 0x90, kStickAngle = 0x96, kRunFrames = 0x98, kStrikes = 0x9A;  // steering process
constexpr uint32_t kHitsTaken = 0x2FC, kOpeningTime = 0x312;
constexpr uint32_t kStatusSet = 0x80000000u, kStatusHalf = 0x10000000u;
constexpr uint32_t kStance = 0x00200000u, kAttackBits = 0x00080000u, kClass2 = 2u << 25;
constexpr uint16_t kButtonB = 0x4000;

class Module89 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m89::enemy_module_main_state;
        below_ = &fake(sym::random_below).does([this](uint8_t*, MipsContext* c) {
            c->r2 = 0;
            if (!thirds.empty()) {
                c->r2 = thirds.front();
                thirds.pop_front();
            }
        });
        put32(other + rec::kFlags, kStance);
    }
    void ground(float d) { putf(sym::battle_distance_xz, d); }
    void frame(uint16_t n) { put16(rec::kFrameCounter, n); }
    void at_state(uint8_t st) { put8(kSteer + em::kAiSubstate, st); }
    std::deque<uint32_t> thirds;  // draws of random_below
    testkit::Fake* below_ = nullptr;
};

using Module89Steering = Module89;

TEST_F(Module89Steering, EachSideSteersItsOwnInputAfterTheAltWait) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        ground(30.0f);
        angle = 0x400;
        const uint32_t idle = a ? kInputB : kInputA;
        put16(idle + em::kInputStickX, 0x1234);
        steer();
        EXPECT_EQ(get16(input + em::kInputHeld), em::kButtonZ) << a;
        expect_stick(0x400, 40.0f, a ? "side A" : "side B");
        EXPECT_EQ(get16(idle + em::kInputStickX), 0x1234u);
        ASSERT_EQ(wait_alt_->count(), 1u);
        EXPECT_EQ(wait_alt_->call().a[0], kSteer);
        EXPECT_EQ(wait_alt_->call().a[1], own);
        EXPECT_EQ(wait_alt_->call().a[2], input);
        EXPECT_EQ(wait_alt_->call().a[3], 10u);
        EXPECT_EQ(wait_->count(), 0u);
    }
}

TEST_F(Module89Steering, GateAndAltWaitStopTheFrame) {
    struct Case {
        const char* what;
        uint8_t phase;
        uint32_t flags, waiting;
        uint8_t state_after, latch_after;
        size_t wait_calls;
    };
    const Case cases[] = {
        {"phase 6", 6, kStance, 0, 3, 1, 0},
        {"phase 7 turns the zone step", 7, kStance, 0, 0, 2, 0},
        {"phase 8 resets the state", 8, kStance, 0, 0, 1, 0},
        {"pause keeps the state", 15, kStance, 0, 3, 1, 0},
        {"stance bits clear", 5, 0, 0, 3, 1, 0},
        {"class 1", 5, kStance | (1u << 25), 0, 3, 1, 0},
        {"busy", 5, kStance | 0x00010000u, 0, 3, 1, 0},
        {"waiting", 5, kStance, 1, 3, 1, 1},
    };
    for (const Case& c : cases) {
        reset();
        ground(10.0f);
        at_state(3);
        put8(kSteer + em::kAiEngaged, 1);
        put8(kSteer + em::kAiMoveLatch, 1);
        put16(own + rec::kPower, 100);
        faces_->returns(1);
        put8(sym::battle_phase, c.phase);
        put32(own + rec::kFlags, c.flags);
        wait_alt_->returns(c.waiting);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.state_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.state_after ? 1u : 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(wait_alt_->count(), c.wait_calls) << c.what;
    }
}

TEST_F(Module89Steering, StateZeroClosesInBelow15With70PowerAndAnswersOpenings) {
    struct Case {
        const char* what;
        int16_t power;
        float dist;
        uint32_t other_flags;
        int16_t opening_time;
        uint16_t pressed;
        bool closes_in, positions;
        uint8_t state_byte_after;
    };
    const Case cases[] = {
        {"70 power below 15", 70, 14.99f, kStance, 0, 0, true, false, 0xF4},
        {"69 power positions", 69, 10.0f, kStance, 0, 0, false, true, 0xF4},
        {"exactly 15 positions", 100, 15.0f, kStance, 0, 0, false, true, 0xF4},
        {"attack bits held 11: A", 100, 10.0f, kStance | kAttackBits, 11, em::kButtonA, false, false, 0xF6},
        {"attack bits held 10 are no opening", 100, 10.0f, kStance | kAttackBits, 10, 0, true, false, 0xF4},
        {"class 2: A", 100, 10.0f, kStance | kClass2, 0, em::kButtonA, false, false, 0xF6},
        {"opening below full power: nothing", 99, 10.0f, kStance | kClass2, 0, 0, false, false, 0xF6},
        {"an opening far off is not seen", 100, 16.0f, kStance | kClass2, 0, 0, false, true, 0xF4},
    };
    for (const Case& c : cases) {
        reset();
        angle = 0x400;
        frame(1);
        at_state(0);
        put8(kSteer + em::kAiMoveLatch, 1);
        put8(kSteer + kCoolDown, 9);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put8(own + em::kStateByte, 0xF6);
        put32(other + rec::kFlags, c.other_flags);
        put16(other + kOpeningTime, static_cast<uint16_t>(c.opening_time));
        ground(c.dist);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.closes_in ? 1u : 0u) << c.what;
        EXPECT_EQ(get8(kSteer + kCoolDown), c.closes_in ? 0u : 9u) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.state_byte_after) << c.what;
        EXPECT_EQ(probe_->count(), c.positions ? 1u : 0u) << c.what;
        if (c.closes_in) expect_stick(0x400, 80.0f, c.what);
        if (!c.closes_in && !c.positions) EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;
    }
}

TEST_F(Module89Steering, BeyondTwentyRunsInThenWalksWithZ) {
    struct Case {
        int16_t run;
        uint16_t held;
        float tilt;
        int16_t run_after;
    };
    const Case cases[] = {{0, em::kButtonZ, 40.0f, 0}, {1, 0, 80.0f, 0}, {20, 0, 80.0f, 19}};
    for (const Case& c : cases) {
        reset();
        put16(sym::camera_view_yaw, 0x400);  // V = 0x400
        angle = 0x300;
        ground(20.01f);
        put16(kSteer + kRunFrames, static_cast<uint16_t>(c.run));
        steer();
        const std::string at = "run " + std::to_string(c.run);
        EXPECT_EQ(get16(input + em::kInputHeld), c.held) << at;
        expect_stick(0x700, c.tilt, at);
        EXPECT_EQ(static_cast<int16_t>(get16(kSteer + kRunFrames)), c.run_after) << at;
        EXPECT_EQ(probe_->count(), 0u) << at;
    }
    // Within 20 the run-in is armed again for 20 frames.
    reset();
    ground(20.0f);
    frame(1);
    steer();
    EXPECT_EQ(get16(kSteer + kRunFrames), 20u);
    EXPECT_EQ(get16(input + em::kInputHeld), 0u);
}

TEST_F(Module89Steering, NearSideStepTurnsByTheFrameCounterAndProbesTwentyAhead) {
    struct Case {
        const char* what;
        uint16_t frame;
        float dist;
        int32_t probe_heading;
        uint32_t stick_angle;
        bool presses_b;
    };
    // The opponent at 0x400 and V = 0x400.
    const Case cases[] = {
        {"a quarter turn to the right", 1, 20.0f, -0x400, 0x000, false},
        {"bit 0x100 turns left", 0x101, 10.0f, 0xC00, 0x1000, false},
        {"tenth frame beyond 14: straight", 10, 14.01f, 0x400, 0x800, false},
        {"tenth frame at 14: aside", 10, 14.0f, -0x400, 0x000, false},
        {"tenth frame with bit 0x100", 0x10E, 15.0f, 0x400, 0x800, false},
        {"frame 0x90 moves", 0x90, 10.0f, -0x400, 0x000, false},
        {"frame 0x91 presses B", 0x91, 10.0f, -0x400, 0x000, true},
        {"frame 0x98 presses B", 0x98, 10.0f, -0x400, 0x000, true},
        {"frame 0x99 moves", 0x99, 10.0f, -0x400, 0x000, false},
        {"frame 0x191 presses B", 0x191, 10.0f, 0xC00, 0x1000, true},
    };
    for (const Case& c : cases) {
        reset();
        put16(sym::camera_view_yaw, 0x400);
        angle = 0x400;
        ground(c.dist);
        frame(c.frame);
        put16(input + em::kInputStickX, 0x1234);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), 0u) << c.what;
        ASSERT_EQ(probe_->count(), 1u) << c.what;
        expect_probe(probe_->call(), static_cast<uint32_t>(c.probe_heading), 20.0f, c.what);
        EXPECT_EQ(get16(kSteer + kStickAngle), c.stick_angle) << c.what;
        if (c.presses_b) {
            EXPECT_EQ(get16(input + em::kInputPressed), kButtonB) << c.what;
            EXPECT_EQ(get16(input + em::kInputStickX), 0x1234u) << c.what;
        } else {
            EXPECT_EQ(get16(input + em::kInputPressed), 0u) << c.what;
            expect_stick(c.stick_angle, 80.0f, c.what);
        }
    }
}

TEST_F(Module89Steering, WallAheadKeepsTheLastOpenStickAngle) {
    put16(sym::camera_view_yaw, 0x400);
    angle = 0x400;
    ground(10.0f);
    frame(1);
    steer();
    EXPECT_EQ(get16(kSteer + kStickAngle), 0u);
    // The opponent and the camera move; a wall now blocks the step.
    angle = 0x900;
    put16(sym::camera_view_yaw, 0x0);
    blocked = {1};
    steer();
    EXPECT_EQ(get16(kSteer + kStickAngle), 0u);
    expect_stick(0x000, 80.0f, "blocked");
    // Open again: the new angle with the new V.
    steer();
    EXPECT_EQ(get16(kSteer + kStickAngle), 0x900u);  // 0x900 - 0x800 aside, plus V = 0x800
}

TEST_F(Module89Steering, StateOneChoosesRZoneOrStrike) {
    struct Case {
        const char* what;
        uint32_t status;
        uint8_t hits, latch;
        uint16_t pressed;
        uint8_t cool_after, state_after, latch_after;
        size_t zone;
    };
    const Case cases[] = {
        {"status first", kStatusSet, 2, 0, 0, 20, 3, 0, 0},
        {"every third hit: R", 0, 2, 2, em::kButtonR, 20, 3, 2, 0},
        {"hit 5: R", 0, 5, 0, em::kButtonR, 20, 3, 0, 0},
        {"resumed zone goes to the strike", 0, 3, 2, 0, 9, 3, 2, 0},
        {"zone input", 0, 0, 0, 0, 9, 2, 1, 1},
        {"zone input again", 0, 4, 1, 0, 9, 2, 1, 1},
    };
    for (const Case& c : cases) {
        reset();
        ground(10.0f);
        at_state(1);
        put8(kSteer + kCoolDown, 9);
        put8(kSteer + em::kAiMoveLatch, c.latch);
        put32(own + rec::kFlags2, c.status);
        put8(own + kHitsTaken, c.hits);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(get8(kSteer + kCoolDown), c.cool_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.state_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        ASSERT_EQ(zone_->count(), c.zone) << c.what;
        if (c.zone) {
            EXPECT_EQ(zone_->call().a[0], input);
            EXPECT_EQ(zone_->call().a[1], own);
        }
    }
}

TEST_F(Module89Steering, StateTwoWaitsForTheMove) {
    struct Case {
        const char* what;
        uint32_t status;
        uint8_t bits;
        uint8_t state_after, cool_after;
        bool push;
    };
    const Case cases[] = {
        {"not ready", 0, 1, 2, 9, false},
        {"ready: push and strike", 0, 2, 3, 9, true},
        {"dropped: back to 1", 0, 0, 1, 9, false},
        {"status and ready", kStatusSet, 2, 3, 20, true},
        {"status, dropped", kStatusSet, 0, 1, 20, false},
        {"status, bits 3", kStatusSet, 3, 3, 20, false},
    };
    for (const Case& c : cases) {
        reset();
        ground(10.0f);
        angle = 0x400;
        at_state(2);
        put8(kSteer + kCoolDown, 9);
        put32(own + rec::kFlags2, c.status);
        put8(own + em::kStateByte, 0xF0 | c.bits);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.state_after) << c.what;
        EXPECT_EQ(get8(kSteer + kCoolDown), c.cool_after) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), 0xF0u | c.bits) << c.what;
        if (c.push)
            expect_stick(0x400, 80.0f, c.what);
        else
            EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;
    }
}

TEST_F(Module89Steering, StateThreeStrikesAfterTheCoolDown) {
    struct Case {
        const char* what;
        float dist;
        int16_t power;
        uint32_t faces;
        uint8_t cool;
        bool press;
        uint8_t state_after, cool_after;
        size_t faces_calls;
    };
    const Case cases[] = {
        {"strike at exactly 20", 20.0f, 100, 1, 0, true, 3, 0, 1},
        {"beyond 20: back to 0", 20.01f, 100, 1, 0, false, 0, 0, 0},
        {"cooling down", 10.0f, 100, 1, 3, false, 3, 2, 1},
        {"below full power", 10.0f, 99, 1, 0, false, 3, 0, 0},
        {"not facing", 10.0f, 100, 0, 1, false, 3, 0, 1},
    };
    for (const Case& c : cases) {
        reset();
        ground(c.dist);
        at_state(3);
        put8(kSteer + kCoolDown, c.cool);
        put8(kSteer + em::kAiMoveLatch, 2);
        put16(kSteer + kStrikes, 4);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put8(own + em::kStateByte, 0xF6);
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.press ? em::kButtonA : 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.state_after) << c.what;
        EXPECT_EQ(get8(kSteer + kCoolDown), c.cool_after) << c.what;
        EXPECT_EQ(get16(kSteer + kStrikes), c.press ? 5u : 4u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.press ? 0u : 2u) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.press ? 0xF4u : 0xF6u) << c.what;
        EXPECT_EQ(faces_->count(), c.faces_calls) << c.what;
    }
}

using Module89Choice = Module89;

TEST_F(Module89Choice, ReactAnswersAttackStatusOrDraws) {
    struct Case {
        const char* what;
        uint32_t other_flags, status;
        std::deque<uint32_t> thirds, draws;
        uint8_t state;
        uint16_t flags_after;
        uint8_t sub_after;
        size_t pick, choose;
        uint32_t mode;
    };
    const Case cases[] = {
        {"attack bits: row move", kStance | kAttackBits, kStatusSet, {}, {}, 0x55, 0x18, 7, 1, 0, 0},
        {"status: action 2", kStance, kStatusSet, {}, {1}, 2, 0x12, 7, 0, 1, 1},
        {"class 2 alone draws", kStance | kClass2, 0, {0}, {}, 0, 0x10, 0, 0, 1, 0},
        {"draw 0: action 0", kStance, 0, {0}, {}, 0, 0x10, 0, 0, 1, 0},
        {"draw 2: action 1", kStance, 0, {2}, {1}, 1, 0x10, 1, 0, 1, 1},
        {"draw 1: action 1, mode 0", kStance, 0, {1}, {0}, 1, 0x10, 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        reset();
        put32(other + rec::kFlags, c.other_flags);
        put32(own + rec::kFlags2, c.status);
        put16(kChoice + em::kAiReactFlags, 0x10);
        put8(kChoice + em::kAiSubstate, 7);
        put8(own + rec::kActionState, 0x55);
        put8(own + rec::kMoveIndex, 0x77);
        thirds = c.thirds;
        draws = c.draws;
        call(m89::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(get8(own + rec::kActionState), c.state) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), 0x77u) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(below_->count(), c.thirds.size()) << c.what;
        if (below_->count()) EXPECT_EQ(below_->call().a[0], 3u) << c.what;
        EXPECT_EQ(random_->count(), c.draws.size()) << c.what;
        if (random_->count()) EXPECT_EQ(random_->call().a[0], 2u) << c.what;
        ASSERT_EQ(pick_->count(), c.pick) << c.what;
        if (c.pick) EXPECT_EQ(pick_->call().a[0], own);
        ASSERT_EQ(choose_->count(), c.choose) << c.what;
        if (c.choose) {
            EXPECT_EQ(choose_->call().a[0], kChoice);
            EXPECT_EQ(choose_->call().a[1], own);
            EXPECT_EQ(choose_->call().a[2], c.mode) << c.what;
        }
    }
}

TEST_F(Module89Choice, SpawnsAndKind325) {
    auto& react = fake(m89::enemy_module_react);
    put8(kChoice + 0x92, 5);
    put8(kChoice + 0x93, 6);
    put16(kChoice + em::kAiReactFlags, 0x8);
    call(m89::enemy_module_spawn_alt, {kChoice});
    EXPECT_EQ(get8(kChoice + 0x92), 0u);
    EXPECT_EQ(get8(kChoice + 0x93), 0u);
    EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 0x8u);  // only the two bytes are cleared
    EXPECT_EQ(clear_->count(), 0u);
    ASSERT_EQ(react.count(), 1u);
    EXPECT_EQ(react.call().a[0], kChoice);
    EXPECT_EQ(react.call().a[1], own);
    EXPECT_EQ(react.call().a[2], other);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], m89::enemy_module_alt_state);

    call(m89::enemy_module_spawn, {kSteer});
    ASSERT_EQ(clear_->count(), 1u);
    EXPECT_EQ(clear_->call().a[0], kSteer);
    EXPECT_EQ(goto_->call(1).a[1], m89::enemy_module_main_state);

    // Kind 325's question runs the three-step cycle.
    constexpr uint32_t kQ = 0x80302000;
    put16(kFighterB + 0x36, 325);
    put16(own + rec::kPower, 100);
    const uint32_t answers[] = {0, 0xEE, 2, 0};  // nothing, the default pick (its fake answers nothing), power
    for (uint32_t expected : answers) {
        put8(kQ + em::kKindActionResult, 0xEE);
        call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b});
        EXPECT_EQ(get8(kQ + em::kKindActionResult), expected);
    }
    ASSERT_EQ(default_->count(), 1u);
    EXPECT_EQ(default_->call().a[0], kQ);
    EXPECT_EQ(default_->call().a[1], own);
    EXPECT_EQ(get8(own + em::kKindActionStep), 1u);
}

TEST_F(Module89Choice, ChoiceStateGateAndParking) {
    ASSERT_NO_FATAL_FAILURE(expect_choice_frame(m89::enemy_module_alt_state, fake(m89::enemy_module_react)));
}

TEST_F(Module89Choice, ChoiceStateRows) {
    struct Case {
        const char* what;
        uint32_t mask_changed, other_flags, status;
        uint16_t flags;
        bool react;
        uint16_t flags_after;
        uint8_t sub_after;
    };
    const Case cases[] = {
        {"part mask changed", 1, kStance, 0, 0x02, true, 0x02, 5},
        {"attack bits", 0, kStance | kAttackBits, 0, 0x08, true, 0x08, 5},
        {"class 2", 0, kStance | kClass2, 0, 0, true, 0, 5},
        {"row move over", 0, kStance, 0, 0x0A, true, 0x02, 5},
        {"status, not yet chosen", 0, kStance, kStatusSet, 0x04, true, 0x04, 5},
        {"status, chosen", 0, kStance, kStatusSet, 0x02, false, 0x02, 5},
        {"status with bit 28, chosen by the stats", 0, kStance, kStatusSet | kStatusHalf, 0x02, true, 0x02, 5},
        {"status with bit 28, done", 0, kStance, kStatusSet | kStatusHalf, 0x04, false, 0x04, 5},
        {"bit 28 alone is no status", 0, kStance, kStatusHalf, 0x00, false, 0x00, 5},
        {"status over", 0, kStance, 0, 0x02, true, 0, 9},
        {"status over, other bits cleared too", 0, kStance, 0, 0x104, true, 0, 9},
        {"nothing", 0, kStance, 0, 0x100, false, 0x100, 5},
    };
    for (const Case& c : cases) {
        reset();
        auto& react = fake(m89::enemy_module_react);
        mask_->returns(c.mask_changed);
        put8(kChoice + em::kAiMaskChanged, 3);
        put32(other + rec::kFlags, c.other_flags);
        put32(own + rec::kFlags2, c.status);
        put16(kChoice + em::kAiReactFlags, c.flags);
        put8(kChoice + 0x92, 5);
        put8(kChoice + 0x93, 9);
        call(m89::enemy_module_alt_state, {kChoice});
        EXPECT_EQ(react.count(), c.react ? 1u : 0u) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + 0x92), c.sub_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiMaskChanged), c.mask_changed ? 0u : 3u) << c.what;
        ASSERT_EQ(mask_->count(), 1u) << c.what;
        EXPECT_EQ(mask_->call().a[0], kChoice);
        EXPECT_EQ(mask_->call().a[1], own);
        if (c.react) {
            EXPECT_EQ(react.call().a[1], own);
            EXPECT_EQ(react.call().a[2], other);
        }
    }
}

}  // namespace
