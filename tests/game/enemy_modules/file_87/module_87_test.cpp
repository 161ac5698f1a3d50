// The enemy module of game file 87: the gate with its wait check, the clock's
// stick pattern within 60 units, the Z walk and the far A, the close band and
// the answers to the opponent's attack bits, the sub-states (the opening from
// action state 2 or the zone, the long wait's sidestep aim, the follow-up with
// its turn to action state 10); the move choice with its lunges, the choice
// state's rows, the spawns and the kind action that gives no answer up close.
#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m87 = sym::enemy87;

constexpr uint32_t kFollowUps = 0x98, kRunTimer = 0x9A;  // steering process s16
constexpr uint32_t kHeld = 0x98;                         // choice process s16
constexpr uint32_t kHits = 0x2FC, kLateTime = 0x312;
constexpr uint32_t kBusy = 0x80000000u, kBusyHalf = 0x10000000u, kDown = 0x20000000u;
constexpr uint32_t kStance = 0x00200000u, kAttackBits = 0x00080000u;
constexpr uint32_t kClass1 = 1u << 25, kClass2 = 2u << 25;

float table(uint32_t a, bool sine) {
    const double t = 2.0 * M_PI * static_cast<double>(a & 0x1FFF) / 8192.0;
    return static_cast<float>(sine ? std::sin(t) : std::cos(t));
}

class Module87 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m87::enemy_module_main_state;
        atan_ = &fake(sym::angle_atan2).returns(0x123);
        put16(own + rec::kPower, 100);
    }
    // Close range, engaged, in a sub-state.
    void engaged(uint8_t sub) {
        distance(10.0f);
        put8(kSteer + em::kAiEngaged, 1);
        put8(kSteer + em::kAiSubstate, sub);
    }
    testkit::Fake* atan_ = nullptr;
};

using Module87Steering = Module87;

TEST_F(Module87Steering, GateWaitsTenFramesForEachSide) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        distance(30.0f);
        angle = 0x400;
        steer();
        ASSERT_NO_FATAL_FAILURE(expect_alt_wait(10)) << a;
        // Clock 0: the pattern's first quarter turn aside at full tilt.
        EXPECT_EQ(stick_x(), stick_x_toward(0xC00, 80.0f)) << a;
        EXPECT_EQ(stick_y(), stick_y_toward(0xC00, 80.0f)) << a;
        EXPECT_EQ(get16((a ? kInputB : kInputA) + em::kInputStickX), 0u) << a;
    }
    reset();
    distance(30.0f);
    wait_alt_->returns(2);
    steer();
    EXPECT_EQ(angle_->count(), 0u);
    EXPECT_EQ(get16(input + em::kInputStickX), 0u);
    reset();
    engaged(3);
    put8(sym::battle_phase, 9);
    steer();
    EXPECT_EQ(get8(kSteer + em::kAiEngaged), 0u);
    EXPECT_EQ(get8(kSteer + em::kAiSubstate), 0u);
    EXPECT_EQ(wait_alt_->count(), 0u);
}

TEST_F(Module87Steering, ClockPatternWithin60) {
    struct Case {
        uint8_t low;
        int32_t offset;  // -1: no stick
    };
    const Case cases[] = {
        {0x00, 0x800}, {0x1F, 0x800}, {0x20, -1}, {0x3F, -1}, {0x40, 0x1800}, {0x7F, 0x1800}, {0x80, 0x800},
        {0x9F, 0x800}, {0xA0, -1},    {0xBF, -1}, {0xC0, 0},  {0xDF, 0},      {0xE0, -1},     {0xFF, -1},
    };
    for (const Case& c : cases) {
        reset();
        distance(60.0f);  // exactly 60 keeps to the pattern
        angle = 0x400;
        put32(kSteer + em::kAiClock, 0x12345600u | c.low);
        put16(own + rec::kPower, 100);
        faces_->returns(1);
        steer();
        if (c.offset < 0) {
            EXPECT_EQ(get16(input + em::kInputStickX), 0u) << int(c.low);
            EXPECT_EQ(get16(input + em::kInputStickY), 0u) << int(c.low);
            EXPECT_EQ(angle_->count(), 0u) << int(c.low);
        } else {
            const uint32_t h = (0x400u + static_cast<uint32_t>(c.offset)) & 0x1FFF;
            EXPECT_EQ(stick_x(), stick_x_toward(h, 80.0f)) << int(c.low);
            EXPECT_EQ(stick_y(), stick_y_toward(h, 80.0f)) << int(c.low);
        }
        EXPECT_EQ(get16(input + em::kInputHeld), 0u) << int(c.low);
        EXPECT_EQ(get16(input + em::kInputPressed), 0u) << int(c.low);  // no far A within the pattern
        EXPECT_EQ(get16(kSteer + kRunTimer), 0u) << int(c.low);
        EXPECT_EQ(get32(kSteer + em::kAiClock), 0x12345600u | c.low);  // read, never written
    }
}

TEST_F(Module87Steering, ZWalkOrFarA) {
    struct Case {
        const char* what;
        float dist;
        int16_t timer;
        uint8_t status_bits;
        int16_t power;
        uint32_t faces;
        int16_t timer_after;
        bool press_a;
    };
    const Case cases[] = {
        {"beyond 60: the walk starts", 60.01f, 0, 0, 99, 0, 30, false},
        {"the walk counts down within 60", 40.0f, 5, 0, 99, 0, 4, false},
        {"its last frame", 40.0f, 1, 0, 99, 0, 0, false},
        {"full power facing the axis: A", 60.01f, 0, 0, 100, 1, 30, true},
        {"not facing", 40.0f, 5, 0, 100, 0, 4, false},
        {"slowed", 40.0f, 5, 0x10, 100, 1, 4, false},
        {"another status bit", 40.0f, 5, 0xEF, 100, 1, 4, true},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        angle = 0x400;
        put16(kSteer + kRunTimer, static_cast<uint16_t>(c.timer));
        put8(own + rec::kStatusBits, c.status_bits);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(static_cast<int16_t>(get16(kSteer + kRunTimer)), c.timer_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.press_a ? em::kButtonA : 0u) << c.what;
        if (c.press_a) {
            EXPECT_EQ(get16(input + em::kInputHeld), 0u) << c.what;
            EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;
        } else {
            EXPECT_EQ(get16(input + em::kInputHeld), em::kButtonZ) << c.what;
            EXPECT_EQ(stick_x(), stick_x_toward(0x400, 40.0f)) << c.what;
            EXPECT_EQ(stick_y(), stick_y_toward(0x400, 40.0f)) << c.what;
        }
        EXPECT_EQ(faces_->count(), (c.power >= 100 && c.status_bits != 0x10) ? 1u : 0u) << c.what;
    }
    // After the walk's last frame the pattern takes over.
    reset();
    angle = 0;
    distance(40.0f);
    put16(kSteer + kRunTimer, 1);
    put16(own + rec::kPower, 0);
    steer();
    EXPECT_EQ(get16(input + em::kInputHeld), em::kButtonZ);
    put16(input + em::kInputHeld, 0);
    steer();
    EXPECT_EQ(get16(input + em::kInputHeld), 0u);
    EXPECT_EQ(stick_x(), stick_x_toward(0x800, 80.0f));
}

TEST_F(Module87Steering, OpenRangeSettlesTheLatchAndTheStateByte) {
    distance(30.0f);
    put8(kSteer + em::kAiMoveLatch, 1);
    put8(own + em::kStateByte, 0x56);
    steer();
    EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u);
    EXPECT_EQ(get8(own + em::kStateByte), 0x54u);
    put8(own + em::kStateByte, 0x57);
    steer();
    EXPECT_EQ(get8(own + em::kStateByte), 0x57u);
}

TEST_F(Module87Steering, BandFrom20To25) {
    struct Case {
        const char* what;
        float dist;
        uint8_t engaged_before;
        uint32_t status;
        uint8_t engaged_after, sub_after;
        bool open;
    };
    const Case cases[] = {
        {"exactly 20 stays open", 20.0f, 0, 0, 0, 0, true},
        {"a busy status does not engage far off", 40.0f, 0, kBusy, 0, 0, true},
        {"below 20 engages", 19.99f, 0, 0, 1, 1, false},
        {"exactly 25 stays", 25.0f, 1, kBusy, 1, 3, false},
        {"beyond 25 lets go", 25.01f, 1, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        angle = 0x400;
        put8(kSteer + em::kAiEngaged, c.engaged_before);
        put8(kSteer + em::kAiSubstate, c.engaged_before);
        put32(own + rec::kFlags2, c.status);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(angle_->count(), c.open ? 1u : 0u) << c.what;
    }
}

TEST_F(Module87Steering, AnswersToTheOpponentsAttackBits) {
    struct Case {
        const char* what;
        uint32_t other_flags;
        int16_t late;
        int16_t power;
        bool machine;  // the sub-states ran (zone input from sub-state 1)
        uint16_t pressed;
    };
    const Case cases[] = {
        {"quiet", 0, 50, 100, true, 0},
        {"class 1 without attack bits", kClass1, 50, 100, true, 0},
        {"class 2", kClass2, 0, 100, false, em::kButtonA},
        {"attack bits early", kAttackBits, 10, 100, true, 0},
        {"attack bits late", kAttackBits, 11, 100, false, em::kButtonA},
        {"attack bits of class 1", kAttackBits | kClass1, 10, 100, false, em::kButtonA},
        {"late attack bits below full power", kAttackBits, 11, 99, false, 0},
    };
    for (const Case& c : cases) {
        reset();
        engaged(1);
        put32(other + rec::kFlags, kStance | c.other_flags);
        put16(other + kLateTime, static_cast<uint16_t>(c.late));
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        steer();
        EXPECT_EQ(zone_->count(), c.machine ? 1u : 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.machine ? 2u : 1u) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
    }
}

TEST_F(Module87Steering, SubStateOneOpens) {
    struct Case {
        const char* what;
        uint32_t status;
        uint8_t state;
        int16_t power;
        uint8_t sub_after, latch_after, mark_after;
        uint16_t pressed;
        size_t zone, circle;
    };
    const Case cases[] = {
        {"busy: wait", kBusy, 0, 100, 3, 0, 0, 0, 0, 0},
        {"state 2 at full power: A", 0, 2, 100, 3, 0, 0, em::kButtonA, 0, 0},
        {"state 2 below full power circles", 0, 2, 99, 1, 0, 9, 0, 0, 1},
        {"zone from 71", 0, 0, 71, 2, 1, 9, 0, 1, 0},
        {"below 71 circles", 0, 0, 70, 1, 0, 9, 0, 0, 1},
    };
    for (const Case& c : cases) {
        reset();
        engaged(1);
        put8(kSteer + em::kAiMark, 9);
        put32(own + rec::kFlags2, c.status);
        put8(own + rec::kActionState, c.state);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.mark_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(zone_->count(), c.zone) << c.what;
        ASSERT_EQ(circle_->count(), c.circle) << c.what;
        if (c.circle) {
            EXPECT_EQ(circle_->call().a[0], kSteer);
            EXPECT_EQ(circle_->call().a[1], input);
            EXPECT_EQ(circle_->call().a[2], 4u);
        }
    }
}

TEST_F(Module87Steering, SubStatesTwoAndThree) {
    struct Case {
        const char* what;
        uint8_t sub, mark;
        uint32_t status;
        uint8_t state_byte;
        uint8_t sub_after, mark_after;
    };
    const Case cases[] = {
        {"2: zone taken", 2, 9, 0, 2, 4, 9},
        {"2: zone dropped", 2, 9, 0, 0, 1, 9},
        {"2: waiting on the zone", 2, 9, 0, 3, 2, 9},
        {"2: busy waits, whatever the byte", 2, 9, kBusy, 2, 3, 0},
        {"3: counts while busy", 3, 30, kBusy, 0, 3, 31},
        {"3: after 31 the sidestep", 3, 31, kBusy, 0, 5, 0},
        {"3: down bits hold it", 3, 40, kDown, 0, 3, 40},
        {"3: all clear: the opening", 3, 40, kBusyHalf, 0, 1, 40},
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
        EXPECT_EQ(get16(input + em::kInputPressed), 0u) << c.what;
    }
}

TEST_F(Module87Steering, SubStateFourFollowUpAndTheTurnToState10) {
    struct Case {
        const char* what;
        int16_t power, power_max;
        uint32_t faces, status;
        uint8_t hits;
        bool press;
        uint8_t state_after, move_after;
    };
    const Case cases[] = {
        {"facing at full power", 100, 300, 1, 0, 9, true, 0x55, 0x77},
        {"not facing: nothing", 100, 300, 0, 0, 9, false, 0x55, 0x77},
        {"below full power: nothing", 99, 99, 1, 0, 9, false, 0x55, 0x77},
        {"a full gauge after six hits", 300, 300, 1, 0, 6, true, 10, 1},
        {"a full gauge after five hits", 300, 300, 1, 0, 5, true, 0x55, 0x77},
        {"a full gauge while busy", 300, 300, 1, kBusy, 6, true, 0x55, 0x77},
    };
    for (const Case& c : cases) {
        reset();
        engaged(4);
        put8(kSteer + em::kAiMoveLatch, 1);
        put16(kSteer + kFollowUps, 2);
        put8(own + em::kStateByte, 0xF7);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put16(own + rec::kPowerMax, static_cast<uint16_t>(c.power_max));
        put32(own + rec::kFlags2, c.status);
        put8(own + kHits, c.hits);
        put8(own + rec::kActionState, 0x55);
        put8(own + rec::kMoveIndex, 0x77);
        faces_->returns(c.faces);
        draws = {1};
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.press ? em::kButtonA : 0u) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.press ? 0xF4u : 0xF7u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.press ? 0u : 1u) << c.what;
        EXPECT_EQ(get16(kSteer + kFollowUps), c.press ? 3u : 2u) << c.what;
        EXPECT_EQ(get8(own + rec::kActionState), c.state_after) << c.what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), c.move_after) << c.what;
        EXPECT_EQ(random_->count(), c.state_after == 10 ? 1u : 0u) << c.what;
        if (random_->count()) {
            EXPECT_EQ(random_->call().a[0], 2u);
        }
        EXPECT_EQ(circle_->count(), 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), 4u) << c.what;
    }
}

TEST_F(Module87Steering, SubStateFiveAimsAQuarterTurnOff) {
    struct Case {
        const char* what;
        uint32_t status;
        uint8_t sub_after;
    };
    const Case cases[] = {
        {"busy: keeps aiming", kBusy, 5},
        {"second half: follow-up", kBusy | kBusyHalf, 4},
        {"over: the opening", kDown, 1},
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
        EXPECT_EQ(get8(own + rec::kGestureState), 3u) << c.what;
        EXPECT_EQ(get8(own + rec::kGestureFrames), 0u) << c.what;
        EXPECT_EQ(angle_->count(), 2u) << c.what;
        ASSERT_EQ(atan_->count(), 1u) << c.what;
        const float x = static_cast<float>(static_cast<double>(80.0f * table(0xC00, false)) / 20.0);
        const float z = static_cast<float>(static_cast<double>(80.0f * table(0xC00, true)) / 20.0);
        EXPECT_EQ(atan_->call().f12, x) << c.what;
        EXPECT_EQ(atan_->call().f14, z) << c.what;
        EXPECT_EQ(get16(own + rec::kGestureAngle), (0x123u - 0x400u) & 0x1FFF) << c.what;
    }
}

using Module87Choice = Module87;

TEST_F(Module87Choice, ReactLungesCountersAndDraws) {
    struct Case {
        const char* what;
        int16_t hp;
        uint8_t lunges;
        float dist;
        uint8_t status_bits;
        uint32_t other_flags, status;
        std::deque<uint32_t> draws;
        uint8_t state, move, lunges_after;
        uint16_t flags_after;
        size_t pick;
        std::vector<uint32_t> modes;  // modes of the move choice, in order
    };
    const Case cases[] = {
        {"low gauge: lunge", 99, 5, 40.0f, 0, kAttackBits, kBusy, {}, 11, 3, 4, 0x60, 0, {}},
        {"no lunges left: far lunge", 99, 0, 25.01f, 0, kAttackBits, 0, {}, 11, 32, 0, 0x140, 0, {}},
        {"exactly 25 is not far", 500, 5, 25.0f, 0, kAttackBits, 0, {}, 0x55, 0x77, 5, 0x48, 1, {}},
        {"slowed is not far", 500, 5, 40.0f, 0x10, kAttackBits, 0, {}, 0x55, 0x77, 5, 0x48, 1, {}},
        {"busy", 500, 5, 10.0f, 0, 0, kBusy, {0}, 2, 0x77, 5, 0x42, 0, {0}},
        {"draw 0", 500, 5, 10.0f, 0, 0, 0, {0, 1}, 0, 0x77, 5, 0x40, 0, {1}},
        {"draw 1", 500, 5, 10.0f, 0, 0, 0, {1}, 1, 0x77, 5, 0x40, 0, {1}},
        {"draw 2", 500, 5, 10.0f, 0, 0, 0, {2, 0}, 2, 0x77, 5, 0x40, 0, {0}},
    };
    for (const Case& c : cases) {
        reset();
        put16(own + rec::kHp, static_cast<uint16_t>(c.hp));  // maximum 500: a fifth is 100
        put8(kChoice + em::kAiReserve, c.lunges);
        distance(c.dist);
        put8(own + rec::kStatusBits, c.status_bits);
        put32(other + rec::kFlags, c.other_flags);
        put32(own + rec::kFlags2, c.status);
        put16(kChoice + em::kAiReactFlags, 0x40);
        put8(own + rec::kActionState, 0x55);
        put8(own + rec::kMoveIndex, 0x77);
        draws = c.draws;
        call(m87::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(get8(own + rec::kActionState), c.state) << c.what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), c.move) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiReserve), c.lunges_after) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), c.move) << c.what;
        ASSERT_EQ(random_->count(), c.draws.size()) << c.what;
        if (!c.draws.empty() && c.status == 0) {
            EXPECT_EQ(random_->call(0).a[0], 3u) << c.what;
        }
        for (size_t i = (c.status == 0 ? 1 : 0); i < random_->count(); i++) {
            EXPECT_EQ(random_->call(i).a[0], 2u) << c.what;
        }
        ASSERT_EQ(pick_->count(), c.pick) << c.what;
        ASSERT_EQ(choose_->count(), c.modes.size()) << c.what;
        for (size_t i = 0; i < c.modes.size(); i++) {
            EXPECT_EQ(choose_->call(i).a[0], kChoice);
            EXPECT_EQ(choose_->call(i).a[1], own);
            EXPECT_EQ(choose_->call(i).a[2], c.modes[i]) << c.what;
        }
    }
}

TEST_F(Module87Choice, SpawnsStartTheirStates) {
    struct Seen {
        int sub = -1, aux = -1, lunges = -1, held = -1;
    } seen;
    auto& react = fake(m87::enemy_module_react).does([&](uint8_t*, MipsContext*) {
        seen = {get8(kChoice + 0x92), get8(kChoice + 0x93), get8(kChoice + em::kAiReserve), get16(kChoice + kHeld)};
    });
    put8(kChoice + 0x92, 4);
    put8(kChoice + 0x93, 4);
    put16(kChoice + kHeld, 9);
    put16(kChoice + em::kAiReactFlags, 0x20);
    call(m87::enemy_module_spawn_alt, {kChoice});
    EXPECT_EQ(seen.sub, 0);
    EXPECT_EQ(seen.aux, 0);
    EXPECT_EQ(seen.lunges, 5);
    EXPECT_EQ(seen.held, 0);
    EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 0x20u);  // the action fields are not cleared
    EXPECT_EQ(clear_->count(), 0u);
    ASSERT_EQ(react.count(), 1u);
    EXPECT_EQ(react.call().a[1], own);
    EXPECT_EQ(react.call().a[2], other);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], m87::enemy_module_alt_state);

    call(m87::enemy_module_spawn, {kSteer});
    ASSERT_EQ(clear_->count(), 1u);
    EXPECT_EQ(clear_->call().a[0], kSteer);
    EXPECT_EQ(goto_->call(1).a[1], m87::enemy_module_main_state);
}

TEST_F(Module87Choice, ChoiceStateGateParkingAndMask) {
    distance(10.0f);
    ASSERT_NO_FATAL_FAILURE(expect_choice_frame(m87::enemy_module_alt_state, fake(m87::enemy_module_react)));
    // A changed part mask chooses again and clears the change mark.
    auto& react = fake(m87::enemy_module_react);
    put8(sym::battle_phase, 5);
    put8(kChoice + em::kAiMaskChanged, 7);
    mask_->returns(1);
    call(m87::enemy_module_alt_state, {kChoice});
    EXPECT_EQ(react.count(), 1u);
    EXPECT_EQ(mask_->call().a[1], own);
    EXPECT_EQ(get8(kChoice + em::kAiMaskChanged), 0u);
}

TEST_F(Module87Choice, ChoiceStateRows) {
    struct Case {
        const char* what;
        int16_t hp;
        uint32_t mask;
        float dist;
        int16_t held;
        uint8_t status_bits;
        uint32_t other_flags, status;
        uint16_t flags;
        bool react;
        uint16_t flags_after;
        uint8_t sub_after;  // the choice process's +0x92 (9 when +0x93 was copied)
    };
    const Case cases[] = {
        {"low gauge", 99, 0, 10.0f, 0, 0, 0, 0, 0x02, true, 0x02, 5},
        {"low gauge after a lunge: nothing", 99, 0, 10.0f, 0, 0, 0, 0, 0x20, false, 0x20, 5},
        {"far with clear flags", 500, 0, 25.01f, 0, 0, 0, 0, 0, true, 0, 5},
        {"exactly 25", 500, 0, 25.0f, 0, 0, 0, 0, 0, false, 0, 5},
        {"far but held", 500, 0, 40.0f, 1, 0, 0, 0, 0, false, 0, 5},
        {"far but slowed", 500, 0, 40.0f, 0, 0x10, 0, 0, 0, false, 0, 5},
        {"far lunge over at 20", 500, 0, 20.0f, 0, 0, 0, 0, 0x102, true, 0x02, 5},
        {"far lunge not yet over", 500, 0, 20.01f, 0, 0, 0, 0, 0x100, false, 0x100, 5},
        {"attack bits", 500, 0, 10.0f, 0, 0, kAttackBits, 0, 0x08, true, 0x08, 5},
        {"class 2", 500, 0, 10.0f, 0, 0, kClass2, 0, 0, true, 0, 5},
        {"a counter choice is renewed", 500, 0, 10.0f, 0, 0, 0, kBusy, 0x0A, true, 0x02, 9},
        {"busy without its flag", 500, 0, 10.0f, 0, 0, 0, kBusy, 0x04, true, 0x04, 5},
        {"busy with its flag", 500, 0, 10.0f, 0, 0, 0, kBusy, 0x02, false, 0x02, 5},
        {"second half without its flag", 500, 0, 10.0f, 0, 0, 0, kBusy | kBusyHalf, 0x02, true, 0x02, 5},
        {"second half with its flag", 500, 0, 10.0f, 0, 0, 0, kBusy | kBusyHalf, 0x04, false, 0x04, 5},
        {"busy over", 500, 0, 10.0f, 0, 0, 0, 0, 0x06, true, 0, 9},
        {"nothing", 500, 0, 10.0f, 0, 0, 0, 0, 0x10, false, 0x10, 5},
    };
    for (const Case& c : cases) {
        reset();
        auto& react = fake(m87::enemy_module_react);
        put16(own + rec::kHp, static_cast<uint16_t>(c.hp));
        put8(kChoice + em::kAiReserve, 5);
        mask_->returns(c.mask);
        distance(c.dist);
        put16(kChoice + kHeld, static_cast<uint16_t>(c.held));
        put8(own + rec::kStatusBits, c.status_bits);
        put32(other + rec::kFlags, kStance | c.other_flags);
        put32(own + rec::kFlags2, c.status);
        put16(kChoice + em::kAiReactFlags, c.flags);
        put8(kChoice + 0x92, 5);
        put8(kChoice + 0x93, 9);
        call(m87::enemy_module_alt_state, {kChoice});
        expect_chose_again(react, c.react, c.what);
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + 0x92), c.sub_after) << c.what;
    }
}

TEST_F(Module87Choice, KindActionGivesNoAnswerInside15) {
    constexpr uint32_t kQ = 0x80302000;
    struct Case {
        float dist;
        bool default_pick;
    };
    for (const Case& c : {Case{14.99f, false}, Case{15.0f, true}, Case{40.0f, true}}) {
        reset();
        distance(c.dist);
        put8(kQ + em::kKindActionResult, 7);
        call(m87::enemy_module_kind_action, {kQ, own});
        ASSERT_EQ(default_->count(), c.default_pick ? 1u : 0u) << c.dist;
        if (c.default_pick) {
            EXPECT_EQ(default_->call().a[0], kQ);
            EXPECT_EQ(default_->call().a[1], own);
            EXPECT_EQ(get8(kQ + em::kKindActionResult), 7u) << c.dist;
        } else {
            EXPECT_EQ(get8(kQ + em::kKindActionResult), 0u) << c.dist;
        }
    }
    // Kind 323's creation and dispatch reach this module.
    reset();
    distance(40.0f);
    ASSERT_NO_FATAL_FAILURE(expect_kind_processes(323, m87::enemy_choice_descriptor, m87::enemy_steer_descriptor,
                                                  m87::enemy_module_spawn_alt, m87::enemy_module_spawn));
    call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b});
    EXPECT_EQ(default_->count(), 1u);
}

}  // namespace
