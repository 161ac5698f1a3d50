// The enemy module of game file 70: its gate on the guarded wait, the
// close-range band that needs a full power gauge, openings, the close-range
// sub-states, the middle range (tired walk, far A, gestures toward and away,
// the side-walk with its pause), the move choice, the choice state's rows, the
// spawns and the kind action.
#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m70 = sym::enemy70;

inline constexpr uint32_t kStatus = 0x38;  // the record's status word
inline constexpr uint32_t kHits = 0x2FC, kOpeningTime = 0x312;
inline constexpr uint32_t kPhase = 0x328, kFrames = 0x329, kGesture = 0x32A;
inline constexpr uint32_t kHb = 0x00100000u, kClass1 = 1u << 25, kClass2 = 2u << 25, kClass3 = 3u << 25;
inline constexpr uint32_t kBit31 = 0x80000000u, kBit28 = 0x10000000u, kBit29 = 0x20000000u;

class Module70 : public GestureModuleTest {
protected:
    void SetUp() override {
        GestureModuleTest::SetUp();
        main_state = m70::enemy_module_main_state;
        atan_result = 0x0234;
        for (uint32_t r : {sym::combatant_a, sym::combatant_b}) put16(r + rec::kStamina, 100);
    }
    // The last stick gesture was set toward world heading b.
    void expect_gesture_toward(uint32_t b, const std::string& at) {
        EXPECT_EQ(get8(own + kPhase), 3u) << at;
        EXPECT_EQ(get8(own + kFrames), 0u) << at;
        ASSERT_GE(atan_->count(), 1u) << at;
        const auto& c = atan_->call(atan_->count() - 1);
        EXPECT_NEAR(c.f12, 4.0f * table_cos(b), 1e-5) << at;
        EXPECT_NEAR(c.f14, 4.0f * table_sin(b), 1e-5) << at;
    }
};

using Module70Steering = Module70;

TEST_F(Module70Steering, GateCountsTheGuardedWaitWithTwelveOnEachSide) {
    for (bool a : {true, false}) {
        for (uint32_t w : {0u, 1u, 2u}) {
            reset();
            side(a);
            put32(other + rec::kFlags, 0);
            distance(40.0f);
            put16(own + rec::kStamina, 5);  // tired: walks at the opponent
            wait_alt_->returns(w);
            const uint32_t idle = a ? kInputB : kInputA;
            put16(idle + em::kInputStickY, 0x1234);
            steer();
            ASSERT_EQ(wait_alt_->count(), 1u);
            EXPECT_EQ(wait_alt_->call().a[0], kSteer);
            EXPECT_EQ(wait_alt_->call().a[1], own);
            EXPECT_EQ(wait_alt_->call().a[2], input);
            EXPECT_EQ(wait_alt_->call().a[3], 12u);
            EXPECT_EQ(wait_->count(), 0u);
            // The walk is at half tilt toward the opponent (angle 0x400, V 0).
            EXPECT_EQ(stick_y(), w ? 0 : 28) << a << w;
            EXPECT_EQ(stick_x(), w ? 0 : -28) << a << w;
            EXPECT_EQ(get16(idle + em::kInputStickY), 0x1234u);
        }
    }
    // The template's gate comes first: no wait count in phase 6.
    reset();
    put8(sym::battle_phase, 6);
    steer();
    EXPECT_EQ(wait_alt_->count(), 0u);
}

TEST_F(Module70Steering, BandIsHeldOnlyWithAFullPowerGauge) {
    struct Case {
        const char* what;
        float dist;
        uint8_t engaged;
        int16_t power;
        uint8_t engaged_after, sub_after;
        bool middle;  // a stick gesture of the middle range
        uint16_t pressed;
    };
    const Case cases[] = {
        {"exactly 20 is middle range", 20.0f, 0, 100, 0, 0, true, 0},
        {"enters below 20", 19.99f, 0, 100, 1, 1, false, 0},
        {"no entry below full power", 19.99f, 0, 99, 0, 0, true, 0},
        {"engaged but not full: middle range", 10.0f, 1, 99, 1, 1, true, 0},
        {"engaged far and not full stays engaged", 40.0f, 1, 99, 1, 1, true, 0},
        {"exactly 25 stays", 25.0f, 1, 100, 1, 3, false, 0x0010},
        {"leaves above 25", 25.01f, 1, 100, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        if (c.engaged) engaged(1);
        power(c.power);
        put8(own + kHits, 1);  // sub-state 1 presses R
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(own + kPhase), c.middle ? 3u : 0u) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
    }
}

TEST_F(Module70Steering, OpeningsGetAnA) {
    struct Case {
        const char* what;
        uint32_t other_flags;
        uint16_t time;
        uint16_t pressed;
    };
    const Case cases[] = {
        {"class 2", kClass2, 0, 0x8000},
        {"attacking for 11", kHb, 11, 0x8000},
        {"attacking in class 1", kHb | kClass1, 10, 0x8000},
        {"attacking for 10", kHb, 10, 0x0010},
        {"attacking, count negative", kHb, 0xFFFF, 0x0010},
        {"class 1 alone", kClass1, 20, 0x0010},
        {"attacking in class 3", kHb | kClass3, 10, 0x0010},
    };
    for (const Case& c : cases) {
        reset();
        distance(10.0f);
        engaged(1);
        power(100);
        put8(own + kHits, 1);
        put32(other + rec::kFlags, c.other_flags);
        put16(other + kOpeningTime, c.time);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.pressed == 0x8000 ? 1u : 3u) << c.what;
    }
}

TEST_F(Module70Steering, CloseRangeSubStates) {
    const CloseStep cases[] = {
        {"1: waiting record", 1, 0, 9, 3, 0, 100, kBit31, 0, 3, 0, 0, 0, 0, 0, 0},
        {"1: hit count 0 attacks", 1, 0, 9, 0, 0, 100, 0, 0, 2, 1, 9, 0, 1, 0, 0},
        {"1: hit count 6 attacks", 1, 0, 9, 6, 0, 100, 0, 0, 2, 1, 9, 0, 1, 0, 0},
        {"1: hit count 4 presses R", 1, 0, 9, 4, 0, 100, 0, 0, 3, 0, 0, 0, 0, 0, 0x0010},
        {"2: waiting, state 1", 2, 1, 9, 0, 1, 100, kBit31, 0, 3, 1, 0, 1, 0, 0, 0},
        {"2: waiting, state 0: the last store wins", 2, 1, 9, 0, 0, 100, kBit31, 0, 1, 1, 0, 0, 0, 0, 0},
        {"2: state 2", 2, 1, 9, 0, 2, 100, 0, 0, 4, 1, 9, 2, 0, 0, 0},
        {"2: state 3", 2, 1, 9, 0, 3, 100, 0, 0, 2, 1, 9, 3, 0, 0, 0},
        {"3: counting", 3, 0, 30, 0, 0, 100, kBit31, 0, 3, 0, 31, 0, 0, 0, 0},
        {"3: more than 30", 3, 0, 31, 0, 0, 100, kBit31, 0, 4, 0, 0, 0, 0, 0, 0},
        {"3: bit 29 holds", 3, 0, 5, 0, 0, 100, kBit29, 0, 3, 0, 5, 0, 0, 0, 0},
        {"3: bit 28 alone ends it", 3, 0, 5, 0, 0, 100, kBit28, 0, 1, 0, 5, 0, 0, 0, 0},
        {"4: facing", 4, 2, 0, 0, 0x07, 100, 0, 1, 4, 0, 0, 0x04, 0, 0, 0x8000},
        {"4: circling", 4, 0, 0, 0, 0x07, 100, 0, 0, 4, 0, 0, 0x07, 0, 1, 0},
        {"latch 2 resumes the follow-up", 1, 2, 0, 0, 0, 100, 0, 0, 4, 2, 0, 0, 0, 1, 0},
        {"0: nothing", 0, 0, 0, 0, 0, 100, 0, 1, 0, 0, 0, 0, 0, 0, 0},
        {"5: nothing here", 5, 0, 0, 0, 0, 100, kBit31, 1, 5, 0, 0, 0, 0, 0, 0},
    };
    for (const CloseStep& c : cases) {
        run_close_step(c);
        EXPECT_EQ(get8(own + kPhase), 0u) << c.what;
    }
}

TEST_F(Module70Steering, MiddleRange) {
    struct Case {
        const char* what;
        float dist;
        int16_t power, stamina;
        uint8_t status_bits;
        int16_t aux;
        uint16_t pressed;
        int gesture;  // -1 none, else the world heading of the gesture
        int16_t aux_after;
        bool walk;
    };
    const Case cases[] = {
        {"tired: walks at the opponent", 40.0f, 100, 9, 0, 0, 0, -1, 0, true},
        {"far at full power: A", 40.0f, 100, 10, 0, 0, 0x8000, -1, 0, false},
        {"exactly 30: gesture toward", 30.0f, 100, 10, 0, 0, 0, 0x400, 40, false},
        {"far, blocked by +0xA6: gesture toward", 40.0f, 100, 10, 0x10, 0, 0, 0x400, 40, false},
        {"half power: gesture toward", 40.0f, 50, 10, 0, 0, 0, 0x400, 40, false},
        {"half power, pausing", 40.0f, 50, 10, 0, 7, 0, -1, 6, false},
        {"low power: gesture away", 40.0f, 49, 10, 0, 0, 0, 0x1400, 20, false},
        {"low power near, pausing", 10.0f, 49, 10, 0, 3, 0, -1, 2, false},
    };
    for (const Case& c : cases) {
        reset();
        camera_v(0x100);
        distance(c.dist);
        power(c.power);
        put16(own + rec::kStamina, static_cast<uint16_t>(c.stamina));
        put8(own + rec::kStatusBits, c.status_bits);
        put16(kSteer + em::kAiAuxAngle, static_cast<uint16_t>(c.aux));
        put8(kSteer + em::kAiMoveLatch, 1);
        put8(own + em::kStateByte, 0x0E);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), 0x0Cu) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(static_cast<int16_t>(get16(kSteer + em::kAiAuxAngle)), c.aux_after) << c.what;
        if (c.gesture >= 0) {
            expect_gesture_toward(static_cast<uint32_t>(c.gesture), c.what);
            EXPECT_EQ(get16(own + kGesture), 0x134u) << c.what;  // the gesture's angle less V
        } else {
            EXPECT_EQ(get8(own + kPhase), 0u) << c.what;
        }
        // Half tilt toward the opponent's heading 0x400 turned by V 0x100.
        EXPECT_EQ(stick_x(), c.walk ? stick_x_toward(0x500, 40.0f) : 0) << c.what;
        EXPECT_EQ(stick_y(), c.walk ? stick_y_toward(0x500, 40.0f) : 0) << c.what;
    }
    // A state byte of 3 is kept; the gesture's angle wraps below 0.
    reset();
    camera_v(0x100);
    distance(40.0f);
    power(60);
    put8(own + em::kStateByte, 0x0F);
    atan_result = 0x50;
    steer();
    EXPECT_EQ(get8(own + em::kStateByte), 0x0Fu);
    EXPECT_EQ(get16(own + kGesture), 0x1F50u);
}

TEST_F(Module70Steering, GesturesRepeatEvery41FramesTowardAnd21Away) {
    for (int16_t p : {60, 10}) {
        reset();
        distance(20.0f);
        power(p);
        std::vector<int> frames;
        for (int f = 0; f < 90; f++) {
            put8(own + kPhase, 0);
            steer();
            if (get8(own + kPhase) == 3) frames.push_back(f);
        }
        const int step = p >= 50 ? 41 : 21;
        ASSERT_GE(frames.size(), 3u) << p;
        for (size_t i = 0; i < frames.size(); i++) EXPECT_EQ(frames[i], static_cast<int>(i) * step) << p;
        ASSERT_EQ(atan_->count(), frames.size()) << p;
        const uint32_t b = p >= 50 ? 0x400 : 0x1400;
        EXPECT_NEAR(atan_->call().f12, 4.0f * table_cos(b), 1e-5) << p;
        EXPECT_NEAR(atan_->call().f14, 4.0f * table_sin(b), 1e-5) << p;
    }
}

TEST_F(Module70Steering, SideWalkHoldsZFor21FramesThenPausesFor31) {
    camera_v(0x100);
    distance(10.0f);
    power(0);
    draws = {0, 1};
    steer();  // starts the walk: heading 0x400 + 0x800 + V, no input yet
    EXPECT_EQ(get8(kSteer + em::kAiSubstate), 10u);
    EXPECT_EQ(get16(kSteer + em::kAiHeading), 0xD00u);
    EXPECT_EQ(get16(kSteer + em::kAiAuxAngle), 50u);
    EXPECT_EQ(get16(input + em::kInputHeld), 0u);
    EXPECT_EQ(random_->call().a[0], 2u);
    int walk = 0, pause = 0, f = 0;
    for (; f < 100 && get8(kSteer + em::kAiSubstate) != 0; f++) {
        put16(input + em::kInputHeld, 0);
        put16(input + em::kInputStickX, 0);
        put16(input + em::kInputStickY, 0);
        steer();
        if (get16(input + em::kInputHeld) == 0x2000) {
            walk++;
            EXPECT_EQ(pause, 0);
            // The heading is used as it is, without another camera turn.
            EXPECT_EQ(stick_x(), stick_x_toward(0xD00, 40.0f));
            EXPECT_EQ(stick_y(), stick_y_toward(0xD00, 40.0f));
        } else {
            pause++;
            EXPECT_EQ(stick_x(), 0);
        }
    }
    EXPECT_EQ(walk, 21);
    EXPECT_EQ(pause, 31);
    EXPECT_EQ(get8(own + kPhase), 0u);  // no gesture in all that time
    // The next frame starts another walk, this time to the other side.
    steer();
    EXPECT_EQ(get8(kSteer + em::kAiSubstate), 10u);
    EXPECT_EQ(get16(kSteer + em::kAiHeading), 0x1D00u);
    EXPECT_EQ(random_->count(), 2u);
}

using Module70Choice = Module70;

TEST_F(Module70Choice, React) {
    struct Case {
        const char* what;
        uint32_t other_flags, status;
        float dist;
        uint8_t status_bits;
        std::deque<uint32_t> draws;
        uint8_t state_after, move_after;
        uint16_t flags_after;
        int mode;  // -1: no move-list pick
        size_t picks;
    };
    const Case cases[] = {
        {"waiting record", 0, kBit31, 40.0f, 0, {1}, 2, 6, 0x0042, 1, 0},
        {"far: move 32", 0, 0, 30.01f, 0, {}, 11, 32, 0x0140, -1, 0},
        {"far, blocked by +0xA6", 0, 0, 40.0f, 0x10, {0, 1}, 0, 6, 0x0040, 1, 0},
        {"exactly 30: state 1", 0, 0, 30.0f, 0, {1, 0}, 1, 6, 0x0040, 0, 0},
        {"class 2 is no counter", kClass2, 0, 10.0f, 0, {0, 0}, 0, 6, 0x0040, 0, 0},
        {"attacked: counter", kHb, kBit31, 40.0f, 0, {}, 9, 17, 0x0048, -1, 1},
    };
    for (const Case& c : cases) {
        reset();
        choose_->does([this](uint8_t*, MipsContext*) { put8(own + rec::kMoveIndex, 6); });
        pick_->does([this](uint8_t*, MipsContext*) {
            put8(own + rec::kActionState, 9);
            put8(own + rec::kMoveIndex, 17);
        });
        draws = c.draws;
        distance(c.dist);
        put32(other + rec::kFlags, c.other_flags);
        put32(own + kStatus, c.status);
        put8(own + rec::kStatusBits, c.status_bits);
        put16(kChoice + em::kAiReactFlags, 0x0040);
        put8(own + rec::kActionState, 0xEE);
        call(m70::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(get8(own + rec::kActionState), c.state_after) << c.what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), c.move_after) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), c.move_after) << c.what;
        EXPECT_EQ(random_->count(), c.draws.size()) << c.what;
        EXPECT_EQ(pick_->count(), c.picks) << c.what;
        if (c.picks) {
            EXPECT_EQ(pick_->call().a[0], own) << c.what;
        }
        ASSERT_EQ(choose_->count(), c.mode < 0 ? 0u : 1u) << c.what;
        if (c.mode >= 0) {
            EXPECT_EQ(choose_->call().a[0], kChoice) << c.what;
            EXPECT_EQ(choose_->call().a[1], own) << c.what;
            EXPECT_EQ(choose_->call().a[2], static_cast<uint32_t>(c.mode)) << c.what;
        }
    }
}

TEST_F(Module70Choice, SpawnsStartTheirStates) {
    auto& react = fake(m70::enemy_module_react);
    put8(kChoice + 0x92, 7);
    put8(kChoice + 0x93, 8);
    put16(kChoice + em::kAiReactFlags, 0x0102);
    ASSERT_NO_FATAL_FAILURE(expect_spawns(false, m70::enemy_module_spawn_alt, react, m70::enemy_module_alt_state, false,
                                          m70::enemy_module_spawn, m70::enemy_module_main_state));
    EXPECT_EQ(get8(kChoice + 0x92), 0u);
    EXPECT_EQ(get8(kChoice + 0x93), 0u);
    EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 0x0102u);  // not cleared here

    side(true);
    call(m70::enemy_module_spawn_alt, {kChoice});
    EXPECT_EQ(react.call(1).a[1], sym::combatant_a);
    EXPECT_EQ(react.call(1).a[2], sym::combatant_b);
}

TEST_F(Module70Choice, ChoiceStateWaitsHoldsAndParks) {
    auto& react = fake(m70::enemy_module_react);
    ASSERT_NO_FATAL_FAILURE(expect_choice_frame(m70::enemy_module_alt_state, react));
}

TEST_F(Module70Choice, ChoiceStateRows) {
    struct Case {
        const char* what;
        uint32_t mask;
        float dist;
        uint16_t flags;
        uint8_t status_bits;
        uint32_t other_flags, status;
        size_t reacts;
        uint16_t flags_after;
        uint8_t carry_after;  // choice byte +0x92 (+0x93 holds 5)
    };
    const Case cases[] = {
        {"part mask changed", 1, 40.0f, 0x0100, 0, 0, 0, 1, 0x0100, 9},
        {"a: far", 0, 30.01f, 0, 0, 0, 0, 1, 0, 9},
        {"a: far but blocked by +0xA6", 0, 40.0f, 0, 0x10, 0, 0, 0, 0, 9},
        {"far with move 32 given", 0, 40.0f, 0x0100, 0, 0, 0, 0, 0x0100, 9},
        {"b: near with move 32 given", 0, 29.99f, 0x0100, 0, 0, 0, 1, 0, 9},
        {"exactly 30 with move 32 given", 0, 30.0f, 0x0100, 0, 0, 0, 0, 0x0100, 9},
        {"c: attacked", 0, 10.0f, 0x0008, 0, kHb, 0, 1, 0x0008, 9},
        {"d: class 2", 0, 30.0f, 0, 0, kClass2, 0, 1, 0, 9},
        {"e: counter given", 0, 30.0f, 0x0008, 0, kClass1, kBit31, 1, 0, 5},
        {"f: waiting", 0, 10.0f, 0x0004, 0, 0, kBit31, 1, 0x0004, 9},
        {"f: waiting, chosen for it", 0, 10.0f, 0x0002, 0, 0, kBit31, 0, 0x0002, 9},
        {"g: guarded wait", 0, 10.0f, 0x0002, 0, 0, kBit31 | kBit28, 1, 0x0002, 9},
        {"h: guarded wait, drawn", 0, 10.0f, 0x0006, 0, 0, kBit31 | kBit28, 0, 0x0006, 9},
        {"i: wait over (2)", 0, 10.0f, 0x0002, 0, 0, kBit28, 1, 0, 5},
        {"i: wait over (4)", 0, 10.0f, 0x0004, 0, 0, 0, 1, 0, 5},
        {"j: nothing", 0, 10.0f, 0x00F0, 0, 0, 0, 0, 0x00F0, 9},
    };
    for (const Case& c : cases) {
        auto& react = prepare_choice_row(m70::enemy_module_react, c.dist, c.flags, c.status, 0, c.mask);
        put8(own + rec::kStatusBits, c.status_bits);
        put32(other + rec::kFlags, c.other_flags);
        put8(kChoice + 0x92, 9);
        put8(kChoice + 0x93, 5);
        call(m70::enemy_module_alt_state, {kChoice});
        ASSERT_NO_FATAL_FAILURE(expect_choice_row(react, c.what, c.reacts != 0, c.flags_after, c.mask));
        EXPECT_EQ(get8(kChoice + 0x92), c.carry_after) << c.what;
        EXPECT_EQ(mask_->call().a[0], kChoice) << c.what;
    }
}

using Module70KindAction = Module70;

TEST_F(Module70KindAction, PowerActionAtFullPowerElseTheDefault) {
    constexpr uint32_t kQ = 0x80302000;
    for (int16_t p : {99, 100, -1, 300}) {
        reset();
        power(p);
        call(m70::enemy_module_kind_action, {kQ, own});
        const bool full = p >= 100;
        ASSERT_EQ(power_->count(), full ? 1u : 0u) << p;
        ASSERT_EQ(default_->count(), full ? 0u : 1u) << p;
        if (full) {
            EXPECT_EQ(power_->call().a[0], kQ);
        } else {
            EXPECT_EQ(default_->call().a[0], kQ);
            EXPECT_EQ(default_->call().a[1], own);
        }
        EXPECT_EQ(get8(own + em::kKindActionStep), 0u);
    }
}

// Kind 91 gets this module's processes and kind action.
TEST_F(Module70KindAction, Kind91StartsTheModulesProcessesAndReachesItsKindAction) {
    ASSERT_NO_FATAL_FAILURE(expect_kind_processes(91, m70::enemy_choice_descriptor, m70::enemy_steer_descriptor,
                                                  m70::enemy_module_spawn_alt, m70::enemy_module_spawn));
    power(100);
    call(sym::battle::func_8022ABD8_10F4AF8, {0x80302000, sym::combatant_b});
    EXPECT_EQ(power_->count(), 1u);
    EXPECT_EQ(default_->count(), 0u);
}

}  // namespace
