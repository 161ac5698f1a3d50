// The enemy module of game file 86: the steering gate with its wait check and
// pause, the open-range run (Z walk, the opponent's state index, the pause
// after parting), the close band and its sub-states led by the hits taken and
// the module's counter, the sidestep aim, the follow-up A; the move choice
// with its lunges, the choice state's rows, the own spawn and the kind action.
#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m86 = sym::enemy86;

constexpr uint32_t kPause = 0x98, kRunTimer = 0x9A;  // steering process s16
constexpr uint32_t kHits = 0x2FC;
constexpr uint32_t kBusy = 0x80000000u, kBusyHalf = 0x10000000u;
constexpr uint32_t kStance = 0x00200000u, kAttackBits = 0x00080000u;
constexpr uint32_t kBody = 0x80301800, kBodyHandler = 0x80226000;

float table(uint32_t a, bool sine) {
    const double t = 2.0 * M_PI * static_cast<double>(a & 0x1FFF) / 8192.0;
    return static_cast<float>(sine ? std::sin(t) : std::cos(t));
}

class Module86 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m86::enemy_module_main_state;
        atan_ = &fake(sym::angle_atan2).returns(0x123);
        put16(own + rec::kPower, 100);
        for (uint32_t f : {kFighterA, kFighterB}) put32(f + 0x5C, kBody);
        put32(kBody + 0x1C, kBodyHandler);
    }
    // Close range, engaged, in a sub-state.
    void engaged(uint8_t sub) {
        distance(10.0f);
        put8(kSteer + em::kAiEngaged, 1);
        put8(kSteer + em::kAiSubstate, sub);
    }
    uint8_t counter() const { return get8(m86::enemy_module_counter); }
    testkit::Fake* atan_ = nullptr;
};

using Module86Steering = Module86;

TEST_F(Module86Steering, GateWaitsFourFramesAndPhaseChangeClearsThePause) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        distance(30.0f);
        angle = 0x400;
        kind_find_->returns(30);
        steer();
        ASSERT_EQ(kind_find_->count(), 1u) << a;
        EXPECT_EQ(kind_find_->call().a[0], kBodyHandler);
        ASSERT_NO_FATAL_FAILURE(expect_alt_wait(4)) << a;
        EXPECT_EQ(stick_x(), stick_x_toward(0x400, 80.0f)) << a;
        EXPECT_EQ(stick_y(), stick_y_toward(0x400, 80.0f)) << a;
        EXPECT_EQ(get16((a ? kInputB : kInputA) + em::kInputStickX), 0u) << a;
    }
    // The wait check stops the frame.
    reset();
    distance(30.0f);
    wait_alt_->returns(1);
    steer();
    EXPECT_EQ(angle_->count(), 0u);
    EXPECT_EQ(get16(input + em::kInputStickX), 0u);
    // Phase 8 clears the pause with the band, and the state index is still read.
    reset();
    engaged(3);
    put16(kSteer + kPause, 12);
    put8(sym::battle_phase, 8);
    steer();
    EXPECT_EQ(get16(kSteer + kPause), 0u);
    EXPECT_EQ(get8(kSteer + em::kAiEngaged), 0u);
    EXPECT_EQ(get8(kSteer + em::kAiSubstate), 0u);
    EXPECT_EQ(wait_alt_->count(), 0u);
    EXPECT_EQ(kind_find_->count(), 1u);
    // Phase 15 keeps them; a busy record stops before the wait check.
    reset();
    engaged(3);
    put16(kSteer + kPause, 12);
    put8(sym::battle_phase, 15);
    steer();
    EXPECT_EQ(get16(kSteer + kPause), 12u);
    EXPECT_EQ(get8(kSteer + em::kAiSubstate), 3u);
    reset();
    put32(own + rec::kFlags, kStance | 0x00010000u);
    steer();
    EXPECT_EQ(wait_alt_->count(), 0u);
}

TEST_F(Module86Steering, OpenRangeRunsAtTheOpponent) {
    struct Case {
        const char* what;
        float dist;
        int16_t timer;
        uint32_t state_index;
        float tilt;
        bool z;
        int16_t timer_after;
    };
    const Case cases[] = {
        {"beyond 60: 30 frames of Z", 60.01f, 0, 30, 40.0f, true, 29},
        {"exactly 60 keeps the timer", 60.0f, 0, 30, 80.0f, false, -1},
        {"the walk runs on", 30.0f, 1, 30, 40.0f, true, 0},
        {"a slow opponent at exactly 20", 20.0f, 0, 20, 40.0f, false, -1},
        {"a state index of 21 at exactly 20", 20.0f, 0, 21, 80.0f, false, -1},
        {"a slow opponent farther off", 20.01f, 0, 0, 80.0f, false, -1},
        {"the timer rests at its lowest value", 30.0f, INT16_MIN, 0, 80.0f, false, INT16_MIN},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        angle = 0x400;
        kind_find_->returns(c.state_index);
        put16(kSteer + kRunTimer, static_cast<uint16_t>(c.timer));
        steer();
        EXPECT_EQ(stick_x(), stick_x_toward(0x400, c.tilt)) << c.what;
        EXPECT_EQ(stick_y(), stick_y_toward(0x400, c.tilt)) << c.what;
        EXPECT_EQ(get16(input + em::kInputHeld), c.z ? em::kButtonZ : 0u) << c.what;
        EXPECT_EQ(static_cast<int16_t>(get16(kSteer + kRunTimer)), c.timer_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), 0u) << c.what;
    }
}

// Had the timer wrapped from its lowest value to 32767, the fighter would walk
// with Z held for over nine minutes.
TEST_F(Module86Steering, AnEndlessRunNeverTurnsIntoALongZWalk) {
    distance(30.0f);
    put16(kSteer + kRunTimer, static_cast<uint16_t>(INT16_MIN + 1));
    for (int i = 0; i < 3; i++) {
        steer();
        EXPECT_EQ(get16(input + em::kInputHeld), 0u);
        EXPECT_EQ(stick_x(), -80);
    }
}

TEST_F(Module86Steering, OpenRangePausesAndStops) {
    // The latch and the state byte are settled before the pause.
    distance(30.0f);
    put16(kSteer + kPause, 2);
    put8(kSteer + em::kAiMoveLatch, 1);
    put8(own + em::kStateByte, 0xF6);
    steer();
    EXPECT_EQ(get16(kSteer + kPause), 1u);
    EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u);
    EXPECT_EQ(get8(own + em::kStateByte), 0xF4u);
    EXPECT_EQ(angle_->count(), 0u);
    EXPECT_EQ(get16(input + em::kInputStickX), 0u);
    steer();
    EXPECT_EQ(get16(kSteer + kPause), 0u);
    EXPECT_EQ(get16(input + em::kInputStickX), 0u);
    steer();
    EXPECT_EQ(stick_x(), -80);
    // Sub-state 99 stops the run before the pause counts.
    reset();
    distance(30.0f);
    put8(kSteer + em::kAiSubstate, 99);
    put16(kSteer + kPause, 2);
    steer();
    EXPECT_EQ(get16(kSteer + kPause), 2u);
    EXPECT_EQ(get16(input + em::kInputStickX), 0u);
}

TEST_F(Module86Steering, BandFrom20To25) {
    struct Case {
        const char* what;
        float dist;
        uint8_t engaged_before;
        uint32_t status;
        uint8_t engaged_after, sub_after;
        int16_t pause_after;
    };
    const Case cases[] = {
        {"exactly 20 runs", 20.0f, 0, 0, 0, 0, 0},
        {"below 20 engages", 19.99f, 0, 0, 1, 1, 0},
        {"a busy record engages far off", 40.0f, 0, kBusy, 1, 1, 0},
        {"exactly 25 stays", 25.0f, 1, kBusy, 1, 3, 0},
        {"beyond 25 lets go and pauses", 25.01f, 1, 0, 0, 0, 30},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        put8(kSteer + em::kAiEngaged, c.engaged_before);
        put8(kSteer + em::kAiSubstate, c.engaged_before);
        put32(own + rec::kFlags2, c.status);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(static_cast<int16_t>(get16(kSteer + kPause)), c.pause_after) << c.what;
        if (c.engaged_after || c.pause_after) {
            EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;
        }
    }
}

TEST_F(Module86Steering, AnAttackingOpponentIsAnsweredWithAAtFullPower) {
    struct Case {
        uint32_t other_flags;
        int16_t power;
        uint16_t pressed;
    };
    const Case cases[] = {
        {kStance | kAttackBits, 100, em::kButtonA},
        {kStance | (2u << 25), 100, em::kButtonA},
        {kStance | kAttackBits, 99, 0},
    };
    for (const Case& c : cases) {
        reset();
        engaged(4);
        faces_->returns(1);
        put32(other + rec::kFlags, c.other_flags);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.power;
        EXPECT_EQ(circle_->count(), 0u);
        EXPECT_EQ(faces_->count(), 0u);  // the sub-states do not run
    }
}

TEST_F(Module86Steering, SubStateOneOpensByHitsAndTheModuleCounter) {
    struct Case {
        const char* what;
        uint32_t status;
        uint8_t hits, module_counter;
        int16_t power;
        uint8_t sub_after, latch_after, mark_after;
        uint16_t pressed;
        size_t zone, circle, timed;
    };
    const Case cases[] = {
        {"busy: wait", kBusy, 0, 0, 100, 3, 0, 0, 0, 0, 0, 0},
        {"k 0: zone input", 0, 3, 0, 71, 2, 1, 9, 0, 1, 0, 0},
        {"k 0 below 71: timed step", 0, 0, 0, 70, 1, 0, 9, 0, 0, 0, 1},
        {"k 1: R and wait", 0, 1, 0, 100, 3, 0, 0, em::kButtonR, 0, 0, 0},
        {"k 1 from the counter", 0, 0, 4, 100, 3, 0, 0, em::kButtonR, 0, 0, 0},
        {"k 1 below full power circles", 0, 1, 0, 99, 1, 0, 9, 0, 0, 1, 0},
        {"k 2: R and sidestep", 0, 1, 1, 100, 5, 0, 0, em::kButtonR, 0, 0, 0},
        {"k 2 below full power circles", 0, 2, 0, 99, 1, 0, 9, 0, 0, 1, 0},
        {"the sum passes a byte", 0, 255, 255, 100, 2, 1, 9, 0, 1, 0, 0},  // 510 is a multiple of 3
    };
    for (const Case& c : cases) {
        reset();
        engaged(1);
        put8(kSteer + em::kAiMark, 9);
        put32(own + rec::kFlags2, c.status);
        put8(own + kHits, c.hits);
        put8(m86::enemy_module_counter, c.module_counter);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.mark_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(zone_->count(), c.zone) << c.what;
        EXPECT_EQ(circle_->count(), c.circle) << c.what;
        EXPECT_EQ(timed_->count(), c.timed) << c.what;
        EXPECT_EQ(counter(), c.module_counter) << c.what;
        if (c.zone) {
            EXPECT_EQ(zone_->call().a[0], input);
            EXPECT_EQ(zone_->call().a[1], own);
        }
        if (c.circle) {
            EXPECT_EQ(circle_->call().a[0], kSteer);
            EXPECT_EQ(circle_->call().a[1], input);
            EXPECT_EQ(circle_->call().a[2], 4u);
        }
        if (c.timed) {
            EXPECT_EQ(timed_->call().a[1], input);
            EXPECT_EQ(timed_->call().a[2], 4u);
        }
    }
}

TEST_F(Module86Steering, SubStatesTwoAndThree) {
    struct Case {
        const char* what;
        uint8_t sub, mark;
        uint32_t status;
        uint8_t state_byte;
        uint8_t sub_after, mark_after, counter_after;
    };
    const Case cases[] = {
        {"2: zone taken", 2, 9, 0, 2, 4, 9, 0},
        {"2: zone dropped", 2, 9, 0, 0, 1, 9, 0},
        {"2: waiting on the zone", 2, 9, 0, 1, 2, 9, 0},
        {"2: busy waits", 2, 9, kBusy, 3, 3, 0, 0},
        {"2: busy, then the byte's 2 wins", 2, 9, kBusy, 2, 4, 0, 0},
        {"3: counts while busy", 3, 30, kBusy, 0, 3, 31, 0},
        {"3: after 31 the follow-up", 3, 31, kBusy, 0, 4, 0, 0},
        {"3: back to the opening, the counter moves", 3, 40, 0x60000000u, 0, 1, 40, 1},
    };
    for (const Case& c : cases) {
        reset();
        engaged(c.sub);
        put8(kSteer + em::kAiMark, c.mark);
        put32(own + rec::kFlags2, c.status);
        put8(own + em::kStateByte, c.state_byte);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.mark_after) << c.what;
        EXPECT_EQ(counter(), c.counter_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), 0u) << c.what;
        EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;
    }
}

TEST_F(Module86Steering, SubStateFourFollowUp) {
    struct Case {
        const char* what;
        int16_t power, power_max;
        uint32_t faces;
        uint8_t state;
        bool press;
    };
    const Case cases[] = {
        {"full power facing the axis", 100, 300, 1, 0, true},
        {"not facing", 100, 300, 0, 0, false},
        {"below full power", 99, 300, 1, 0, false},
        {"state 10 facing at full power", 100, 300, 1, 10, false},
        {"state 10 with a full gauge", 300, 300, 0, 10, true},
        {"state 10 with a full gauge below 100", 50, 50, 0, 10, true},
        {"a full gauge in another state", 50, 50, 1, 0, false},
    };
    for (const Case& c : cases) {
        reset();
        engaged(4);
        put8(kSteer + em::kAiMoveLatch, 1);
        put8(own + em::kStateByte, 0xF7);
        put8(own + rec::kActionState, c.state);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put16(own + rec::kPowerMax, static_cast<uint16_t>(c.power_max));
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.press ? em::kButtonA : 0u) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.press ? 0xF4u : 0xF7u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.press ? 0u : 1u) << c.what;
        EXPECT_EQ(circle_->count(), c.press ? 0u : 1u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), 4u) << c.what;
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

TEST_F(Module86Steering, SubStateFiveAimsAQuarterTurnOff) {
    struct Case {
        const char* what;
        uint32_t status;
        uint8_t sub_after, counter_after;
    };
    const Case cases[] = {
        {"busy: keeps aiming", kBusy, 5, 0},
        {"second half: follow-up", kBusy | kBusyHalf, 4, 0},
        {"over: back to the opening", kBusyHalf, 1, 1},
    };
    for (const Case& c : cases) {
        reset();
        engaged(5);
        put16(sym::camera_view_yaw, 0x400);  // V = 0x400
        angle = 0x400;
        put8(kSteer + em::kAiMark, 7);
        put32(own + rec::kFlags2, c.status);
        put8(own + rec::kGestureFrames, 9);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMark), 8u) << c.what;
        EXPECT_EQ(counter(), c.counter_after) << c.what;
        EXPECT_EQ(get8(own + rec::kGestureState), 3u) << c.what;
        EXPECT_EQ(get8(own + rec::kGestureFrames), 0u) << c.what;
        EXPECT_EQ(angle_->count(), 2u) << c.what;  // once for each axis
        ASSERT_EQ(atan_->count(), 1u) << c.what;
        const float x = static_cast<float>(static_cast<double>(80.0f * table(0xC00, false)) / 20.0);
        const float z = static_cast<float>(static_cast<double>(80.0f * table(0xC00, true)) / 20.0);
        EXPECT_EQ(atan_->call().f12, x) << c.what;
        EXPECT_EQ(atan_->call().f14, z) << c.what;
        EXPECT_EQ(get16(own + rec::kGestureAngle), (0x123u - 0x400u) & 0x1FFF) << c.what;
        EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;
    }
}

TEST_F(Module86Steering, OwnSpawnResetsTheModuleCounter) {
    put8(m86::enemy_module_counter, 7);
    call(m86::enemy_module_spawn, {kSteer});
    EXPECT_EQ(counter(), 0u);
    ASSERT_EQ(clear_->count(), 1u);
    EXPECT_EQ(clear_->call().a[0], kSteer);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kSteer);
    EXPECT_EQ(goto_->call().a[1], m86::enemy_module_main_state);
}

using Module86Choice = Module86;

TEST_F(Module86Choice, ReactCountersWaitsLungesOrDraws) {
    struct Case {
        const char* what;
        uint32_t other_flags, status;
        int16_t hp;
        uint8_t lunges;
        std::deque<uint32_t> draws;
        uint8_t state, move, lunges_after;
        uint16_t flags_after;
        size_t pick, choose;
        uint32_t mode;
    };
    const Case cases[] = {
        {"attack bits: row entry", kAttackBits, kBusy, 10, 5, {}, 0x55, 0x77, 5, 0x08, 1, 0, 0},
        {"busy", 0, kBusy, 10, 5, {1}, 2, 0x77, 5, 0x142, 0, 1, 1},
        {"low gauge: lunge", 0, 0, 99, 5, {}, 11, 1, 4, 0x160, 0, 0, 0},
        {"a fifth is not below it", 0, 0, 100, 5, {0}, 1, 0x77, 5, 0x140, 0, 1, 1},
        {"no lunges left", 0, 0, 10, 0, {1}, 0, 0x77, 0, 0x140, 0, 1, 1},
        {"draw 0: state 1", 0, 0, 500, 5, {0}, 1, 0x77, 5, 0x140, 0, 1, 1},
        {"draw 1: state 0", 0, 0, 500, 5, {1}, 0, 0x77, 5, 0x140, 0, 1, 1},
    };
    for (const Case& c : cases) {
        reset();
        put32(other + rec::kFlags, c.other_flags);
        put32(own + rec::kFlags2, c.status);
        put16(own + rec::kHp, static_cast<uint16_t>(c.hp));  // maximum 500: a fifth is 100
        put8(kChoice + em::kAiReserve, c.lunges);
        put16(kChoice + em::kAiReactFlags, 0x140);
        put8(own + rec::kActionState, 0x55);
        put8(own + rec::kMoveIndex, 0x77);
        draws = c.draws;
        call(m86::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(get8(own + rec::kActionState), c.state) << c.what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), c.move) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiReserve), c.lunges_after) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), c.move) << c.what;
        EXPECT_EQ(random_->count(), c.draws.size()) << c.what;
        for (size_t i = 0; i < random_->count(); i++) EXPECT_EQ(random_->call(i).a[0], 2u) << c.what;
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

TEST_F(Module86Choice, LungesNeedANegativeGaugeWhenItsFifthIsZero) {
    put16(own + rec::kHpMax, 4);
    put16(own + rec::kHp, 0);
    put8(kChoice + em::kAiReserve, 5);
    draws = {1};
    call(m86::enemy_module_react, {kChoice, own, other});
    EXPECT_EQ(get8(own + rec::kActionState), 0u);
    put16(own + rec::kHp, static_cast<uint16_t>(-1));
    call(m86::enemy_module_react, {kChoice, own, other});
    EXPECT_EQ(get8(own + rec::kActionState), 11u);
    EXPECT_EQ(get8(kChoice + em::kAiReserve), 4u);
}

TEST_F(Module86Choice, SpawnAltGivesFiveLungesBeforeTheFirstChoice) {
    int lunges_at_react = -1;
    auto& react = fake(m86::enemy_module_react).does([&](uint8_t*, MipsContext*) {
        lunges_at_react = get8(kChoice + em::kAiReserve);
    });
    call(m86::enemy_module_spawn_alt, {kChoice});
    EXPECT_EQ(lunges_at_react, 5);
    ASSERT_EQ(clear_->count(), 1u);
    EXPECT_EQ(clear_->call().a[0], kChoice);
    ASSERT_EQ(react.count(), 1u);
    EXPECT_EQ(react.call().a[0], kChoice);
    EXPECT_EQ(react.call().a[1], own);
    EXPECT_EQ(react.call().a[2], other);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], m86::enemy_module_alt_state);
}

TEST_F(Module86Choice, ChoiceStateGateParkingAndMask) {
    ASSERT_NO_FATAL_FAILURE(expect_choice_frame(m86::enemy_module_alt_state, fake(m86::enemy_module_react)));
    // A changed part mask chooses again and clears the change mark.
    auto& react = fake(m86::enemy_module_react);
    put8(sym::battle_phase, 5);
    put8(kChoice + em::kAiMaskChanged, 7);
    mask_->returns(1);
    call(m86::enemy_module_alt_state, {kChoice});
    EXPECT_EQ(react.count(), 1u);
    EXPECT_EQ(mask_->call().a[0], kChoice);
    EXPECT_EQ(mask_->call().a[1], own);
    EXPECT_EQ(get8(kChoice + em::kAiMaskChanged), 0u);
}

TEST_F(Module86Choice, ChoiceStateRows) {
    struct Case {
        const char* what;
        uint32_t other_flags, status;
        uint16_t flags;
        int16_t hp;
        uint8_t lunges;
        bool react;
        uint16_t flags_after;
    };
    const Case cases[] = {
        {"attack bits", kAttackBits, 0, 0x08, 500, 5, true, 0x08},
        {"class 2", 2u << 25, 0, 0, 500, 5, true, 0},
        {"a counter choice is renewed", 0, 0, 0x48, 500, 5, true, 0x40},
        {"busy without its flag", 0, kBusy, 0x04, 500, 5, true, 0x04},
        {"busy with its flag", 0, kBusy, 0x02, 500, 5, false, 0x02},
        {"second half without its flag", 0, kBusy | kBusyHalf, 0x02, 500, 5, true, 0x02},
        {"second half with its flag", 0, kBusy | kBusyHalf, 0x04, 500, 5, false, 0x04},
        {"busy over", 0, kBusyHalf, 0x06, 500, 5, true, 0},
        {"low gauge", 0, 0, 0x10, 99, 5, true, 0x10},
        {"low gauge after a lunge", 0, 0, 0x20, 99, 5, false, 0x20},
        {"low gauge without lunges", 0, 0, 0, 99, 0, false, 0},
        {"nothing", 0, 0, 0x10, 500, 5, false, 0x10},
    };
    for (const Case& c : cases) {
        reset();
        auto& react = fake(m86::enemy_module_react);
        put32(other + rec::kFlags, kStance | c.other_flags);
        put32(own + rec::kFlags2, c.status);
        put16(kChoice + em::kAiReactFlags, c.flags);
        put16(own + rec::kHp, static_cast<uint16_t>(c.hp));
        put8(kChoice + em::kAiReserve, c.lunges);
        put8(kChoice + 0x92, 5);
        put8(kChoice + 0x93, 9);
        call(m86::enemy_module_alt_state, {kChoice});
        expect_chose_again(react, c.react, c.what);
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + 0x92), 5u) << c.what;  // never copied from +0x93
    }
}

TEST_F(Module86Choice, KindActionIsTheDefaultPick) {
    constexpr uint32_t kQ = 0x80302000;
    call(m86::enemy_module_kind_action, {kQ, own});
    ASSERT_EQ(default_->count(), 1u);
    EXPECT_EQ(default_->call().a[0], kQ);
    EXPECT_EQ(default_->call().a[1], own);
    // Kind 283's creation and dispatch reach this module.
    ASSERT_NO_FATAL_FAILURE(expect_kind_processes(283, m86::enemy_choice_descriptor, m86::enemy_steer_descriptor,
                                                  m86::enemy_module_spawn_alt, m86::enemy_module_spawn));
    call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b});
    EXPECT_EQ(default_->count(), 2u);
}

}  // namespace
