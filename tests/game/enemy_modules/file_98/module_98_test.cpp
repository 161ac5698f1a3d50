// The enemy module of game file 98: the far run with its side step, the Z
// timer and weave after a far opponent and the half tilt at full power; the
// gate and the wait check; close range from 20 units (let go beyond 25) with
// its opening answer and five sub-states (R on hits taken modulo 3, the step
// aside marked in the record); the move choice with its emergency budget of
// 99; the choice state's re-choice rules and parking; the kind action.
#include <string>

#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m98 = sym::enemy98;

constexpr uint32_t kStance = 0x00200000u;
constexpr uint32_t kBusy = 0x80000000u, kBusyHalf = 0x10000000u, kLink = 0x01000000u;
constexpr uint32_t kTimer = 0x98, kMark = 0x90, kClock = 0x9C, kHits = 0x2FC, kOpening = 0x312;
constexpr uint32_t kStepState = 0x328, kStepFrames = 0x329, kStepAngle = 0x32A;
constexpr uint32_t kCommand = 0x80302800;

class Module98 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m98::enemy_module_main_state;
        bodies();
        atan_ = &fake(sym::angle_atan2).returns(0x0345);
        angle = 0x400;
    }
    void status(uint32_t r, uint32_t bits) { put32(r + rec::kFlags2, bits); }
    int16_t timer() const { return static_cast<int16_t>(get16(kSteer + kTimer)); }

    testkit::Fake* atan_ = nullptr;
};

using Module98Steering = Module98;
using Module98Choice = Module98;

TEST_F(Module98Steering, FarRunSideStepAndHalfTiltAtFullPower) {
    struct Case {
        const char* what;
        float dist;
        uint32_t index;
        int16_t power;
        float tilt;  // 0: no stick, the side step only
        size_t circles;
    };
    const Case cases[] = {
        {"beyond 20 runs", 20.01f, 0, 50, 80.0f, 0},         {"exactly 20 side-steps", 20.0f, 20, 50, 0.0f, 1},
        {"opponent state 21 runs", 20.0f, 21, 50, 80.0f, 0}, {"no opponent state runs", 20.0f, 255, 50, 80.0f, 0},
        {"full power walks", 40.0f, 0, 300, 40.0f, 0},       {"full power after a side step", 20.0f, 0, 300, 40.0f, 1},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        kind_find_->returns(c.index);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        steer();
        EXPECT_EQ(circle_->count(), c.circles) << c.what;
        if (c.circles) {
            EXPECT_EQ(circle_->call().a[1], input) << c.what;
            EXPECT_EQ(circle_->call().a[2], 4u) << c.what;
        }
        EXPECT_EQ(stick_x(), c.tilt ? stick_x_toward(0x400, c.tilt) : 0) << c.what;
        EXPECT_EQ(stick_y(), c.tilt ? stick_y_toward(0x400, c.tilt) : 0) << c.what;
        EXPECT_EQ(get16(input + em::kInputHeld), 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), 0u) << c.what;
        EXPECT_EQ(timer(), -1) << c.what;
    }
}

TEST_F(Module98Steering, ZTimerWeavesForTwentyFramesAfterAFarOpponent) {
    put16(sym::camera_view_yaw, 0x900);  // c = 0x1F00
    const uint32_t c = 0x1F00;
    put32(kSteer + kClock, 8);  // 16 x 8 = 128: a sixty-fourth of a turn into the weave
    distance(60.01f);
    steer();
    const float weave = static_cast<float>(angle) + 1024.0f * table_sin(128) + static_cast<float>(c);
    const uint32_t theta = static_cast<uint32_t>(static_cast<int32_t>(weave)) & 0x1FFF;
    EXPECT_EQ(get16(input + em::kInputHeld), 0x2000u);
    EXPECT_EQ(stick_x(), stick_x_toward(theta, 40.0f));
    EXPECT_EQ(stick_y(), stick_y_toward(theta, 40.0f));
    EXPECT_EQ(sin_->calls().front().a[0], 128u);
    EXPECT_EQ(timer(), 19);

    // The clock goes on: 16 x 40 = 640 wraps within the turn as the sine does.
    put32(kSteer + kClock, 0x1000 + 40);
    distance(60.0f);  // not beyond 60: the timer is not renewed
    for (int k = 1; k <= 19; k++) {
        clear_input();
        steer();
        EXPECT_EQ(get16(input + em::kInputHeld), 0x2000u) << k;
    }
    // The weave's sine comes before the stick's own.
    EXPECT_EQ(sin_->calls()[sin_->count() - 2].a[0], (16u * (0x1000 + 40)) & 0xFFFF);
    const float w2 = static_cast<float>(angle) + 1024.0f * table_sin(640) + static_cast<float>(c);
    EXPECT_EQ(stick_y(), stick_y_toward(static_cast<uint32_t>(static_cast<int32_t>(w2)) & 0x1FFF, 40.0f));
    EXPECT_EQ(timer(), 0);
    clear_input();
    steer();  // the timer is spent: runs
    EXPECT_EQ(get16(input + em::kInputHeld), 0u);
    EXPECT_EQ(stick_y(), stick_y_toward((0x400 + c) & 0x1FFF, 80.0f));
    EXPECT_EQ(timer(), -1);

    // A timer that has run all the way down stays there: no wrap into a long hold.
    put16(kSteer + kTimer, static_cast<uint16_t>(INT16_MIN + 1));
    for (int16_t expected : {INT16_MIN, INT16_MIN}) {
        clear_input();
        steer();
        EXPECT_EQ(get16(input + em::kInputHeld), 0u);
        EXPECT_EQ(timer(), expected);
    }
}

TEST_F(Module98Steering, FarRangeTurnsTheLatchAndClearsAZoneStateOfTwo) {
    struct Case {
        uint8_t latch, zone;
        uint8_t latch_after, zone_after;
    };
    const Case cases[] = {{1, 2, 2, 0}, {0, 1, 0, 1}, {2, 3, 2, 3}, {3, 0, 3, 0}};
    for (const Case& c : cases) {
        reset();
        distance(30.0f);
        put8(kSteer + em::kAiMoveLatch, c.latch);
        put8(own + em::kStateByte, static_cast<uint8_t>(0xA0 | c.zone));
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << int(c.latch);
        EXPECT_EQ(get8(own + em::kStateByte), 0xA0u | c.zone_after) << int(c.zone);
    }
}

TEST_F(Module98Steering, GateWaitCheckAndSides) {
    const GateCase cases[] = {
        {"stance bits clear", 7, 0, 0, false, 2},        {"class 1", 7, kStance | 0x02000000u, 0, false, 2},
        {"phase 7 lets go", 7, kStance, 0, true, 2},     {"phase 15 keeps", 15, kStance, 0, false, 1},
        {"busy", 5, kStance | 0x00010000u, 0, false, 1}, {"waiting", 5, kStance, 1, false, 1},
    };
    check_gate_clearing(cases, kTimer, 10, 30.0f, 2);
}

TEST_F(Module98Steering, CloseRangeLatchAndOpeningAnswer) {
    struct Case {
        const char* what;
        float dist;
        uint8_t engaged;
        uint32_t other_flags;
        int16_t opening, power;
        uint8_t engaged_after, sub_after;
        uint16_t pressed;
        size_t zones;
    };
    const Case cases[] = {
        {"first close frame", 19.99f, 0, kStance, 0, 100, 1, 1, 0, 0},
        {"exactly 20 is far", 20.0f, 0, kStance, 0, 100, 0, 0, 0, 0},
        {"exactly 25 stays", 25.0f, 1, kStance, 0, 100, 1, 2, 0, 1},
        {"beyond 25 lets go", 25.01f, 1, kStance, 0, 100, 0, 0, 0, 0},
        {"class 2 opening", 10.0f, 1, kStance | 0x04000000u, 0, 100, 1, 1, 0x8000, 0},
        {"class 2 short of power", 10.0f, 1, kStance | 0x04000000u, 0, 99, 1, 1, 0, 0},
        {"attack held 11", 10.0f, 1, kStance | 0x00080000u, 11, 100, 1, 1, 0x8000, 0},
        {"attack held 10", 10.0f, 1, kStance | 0x00100000u, 10, 100, 1, 2, 0, 1},
        {"class 1 is no opening", 10.0f, 1, kStance | 0x02000000u, 0, 100, 1, 2, 0, 1},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        if (c.engaged) engaged(1);
        put32(other + rec::kFlags, c.other_flags);
        put16(other + kOpening, static_cast<uint16_t>(c.opening));
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(zone_->count(), c.zones) << c.what;
    }
}

TEST_F(Module98Steering, SubStateOneByHitsTakenModuloThree) {
    struct Case {
        uint8_t hits;
        int16_t power;
        uint32_t busy;
        uint8_t sub_after, latch_after;
        uint16_t pressed;
        size_t circles, timed, zones;
    };
    const Case cases[] = {
        {0, 70, 0, 1, 0, 0, 1, 0, 0},      {0, 71, 0, 2, 1, 0, 0, 0, 1},       {3, 300, 0, 2, 1, 0, 0, 0, 1},
        {1, 99, 0, 1, 0, 0, 0, 1, 0},      {4, 100, 0, 3, 0, 0x0010, 0, 0, 0}, {7, 100, 0, 3, 0, 0x0010, 0, 0, 0},
        {2, 99, 0, 1, 0, 0, 1, 0, 0},      {5, 100, 0, 5, 0, 0x0010, 0, 0, 0}, {8, 100, 0, 5, 0, 0x0010, 0, 0, 0},
        {255, 100, 0, 2, 1, 0, 0, 0, 1},    // 255 = 3 x 85
        {1, 100, kBusy, 4, 0, 0, 0, 0, 0},  // busy goes straight to 4
    };
    for (const Case& c : cases) {
        reset();
        distance(10.0f);
        engaged(1);
        put8(kSteer + kMark, 9);
        put8(own + kHits, c.hits);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        status(own, c.busy);
        steer();
        const std::string what = std::to_string(c.hits) + " " + std::to_string(c.power);
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << what;
        EXPECT_EQ(circle_->count(), c.circles) << what;
        EXPECT_EQ(timed_->count(), c.timed) << what;
        if (c.timed) {
            EXPECT_EQ(timed_->call().a[0], kSteer) << what;
            EXPECT_EQ(timed_->call().a[1], input) << what;
            EXPECT_EQ(timed_->call().a[2], 4u) << what;
        }
        EXPECT_EQ(zone_->count(), c.zones) << what;
        EXPECT_EQ(get8(kSteer + kMark), c.busy ? 0u : 9u) << what;
    }
}

TEST_F(Module98Steering, SubStatesTwoAndThree) {
    struct Case {
        const char* what;
        uint8_t sub, mark;
        uint32_t busy, own_flags;
        uint8_t zone;
        uint8_t sub_after, mark_after;
    };
    const Case cases[] = {
        {"2: zone state 1 waits", 2, 5, 0, kStance, 1, 2, 5},
        {"2: zone state 2", 2, 5, 0, kStance, 2, 4, 5},
        {"2: zone state 0", 2, 5, 0, kStance, 0, 1, 5},
        {"2: busy", 2, 5, kBusy, kStance, 1, 3, 0},
        {"2: busy, zone 0 wins", 2, 5, kBusy, kStance, 0, 1, 0},
        {"3: busy counts", 3, 30, kBusy, kStance, 0, 3, 31},
        {"3: busy past 30 frames", 3, 31, kBusy, kStance, 0, 4, 0},
        {"3: free", 3, 7, 0, kStance, 0, 1, 7},
        {"3: free, link running", 3, 7, 0, kStance | kLink, 0, 3, 7},
    };
    for (const Case& c : cases) {
        reset();
        distance(10.0f);
        engaged(c.sub);
        put8(kSteer + kMark, c.mark);
        status(own, c.busy);
        put32(own + rec::kFlags, c.own_flags);
        put8(own + em::kStateByte, c.zone);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + kMark), c.mark_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), 0u) << c.what;
        EXPECT_EQ(circle_->count(), 0u) << c.what;
    }
}

TEST_F(Module98Steering, SubStateFourStrikesFacingTheAxis) {
    struct Case {
        const char* what;
        int16_t power, power_max;
        uint32_t faces, busy;
        uint8_t latch;
        bool presses, finish;
    };
    const Case cases[] = {
        {"strikes", 100, 300, 1, 0, 0, true, false},
        {"strikes at full gauge", 300, 300, 1, 0, 0, true, true},
        {"full gauge but busy", 300, 300, 1, kBusy, 0, true, false},
        {"not facing", 300, 300, 0, 0, 0, false, false},
        {"short of power", 99, 99, 1, 0, 0, false, false},
        {"a resumed zone goes to 4", 100, 300, 1, 0, 2, true, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(10.0f);
        engaged(c.latch == 2 ? 1 : 4);
        put8(kSteer + em::kAiMoveLatch, c.latch == 2 ? 2 : 1);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put16(own + rec::kPowerMax, static_cast<uint16_t>(c.power_max));
        put8(own + em::kStateByte, 0xF2);
        put8(own + rec::kActionState, 3);
        put8(own + rec::kMoveIndex, 7);
        faces_->returns(c.faces);
        status(own, c.busy);
        draws = {1};
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), 4u) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.presses ? 0x8000u : 0u) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.presses ? 0xF0u : 0xF2u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.presses ? 0u : (c.latch == 2 ? 2u : 1u)) << c.what;
        EXPECT_EQ(circle_->count(), c.presses ? 0u : 1u) << c.what;
        EXPECT_EQ(get8(own + rec::kActionState), c.finish ? 10u : 3u) << c.what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), c.finish ? 1u : 7u) << c.what;
        EXPECT_EQ(random_->count(), c.finish ? 1u : 0u) << c.what;
        if (c.finish) {
            EXPECT_EQ(random_->call().a[0], 2u) << c.what;
        }
    }
}

TEST_F(Module98Steering, SubStateFiveMarksAStepAQuarterTurnOffTheOpponent) {
    struct Case {
        uint32_t busy;
        uint8_t sub_after;
    };
    const Case cases[] = {{0, 1}, {kBusy | kBusyHalf, 4}, {kBusy, 5}};
    for (const Case& c : cases) {
        reset();
        put16(sym::camera_view_yaw, 0x900);  // c = 0x1F00
        angle = 0x300;
        distance(10.0f);
        engaged(5);
        put8(kSteer + kMark, 4);
        status(own, c.busy);
        steer();
        ASSERT_EQ(atan_->count(), 1u);
        const float x = static_cast<float>(static_cast<double>(80.0f * table_cos(0xB00)) / 20.0);
        const float z = static_cast<float>(static_cast<double>(80.0f * table_sin(0xB00)) / 20.0);
        EXPECT_EQ(atan_->call().f12, x);
        EXPECT_EQ(atan_->call().f14, z);
        EXPECT_EQ(angle_->count(), 2u);
        EXPECT_EQ(get8(own + kStepState), 3u);
        EXPECT_EQ(get8(own + kStepFrames), 0u);
        EXPECT_EQ(get16(own + kStepAngle), (0x0345u - 0x1F00u) & 0x1FFF);
        EXPECT_EQ(get8(kSteer + kMark), 5u);
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.busy;
        EXPECT_EQ(get16(input + em::kInputPressed), 0u);
        EXPECT_EQ(get8(other + kStepState), 0u);
    }
}

TEST_F(Module98Choice, ReactRules) {
    struct Case {
        const char* what;
        uint32_t busy;
        int16_t hp;
        uint8_t reserve;
        uint32_t other_flags;
        float dist;
        std::deque<uint32_t> draws;
        uint8_t state, move;
        uint16_t flags;
        uint8_t reserve_after;
        size_t chooses;
        uint32_t mode;
        size_t random_moves;
    };
    const Case cases[] = {
        {"busy first", kBusy, 50, 9, kStance | 0x00080000u, 30.0f, {1}, 2, 0, 0x0103, 9, 1, 1, 0},
        {"emergency", 0, 99, 9, kStance | 0x00080000u, 30.0f, {}, 11, 3, 0x0121, 8, 0, 0, 0},
        {"a fifth is no emergency", 0, 100, 9, kStance, 30.0f, {3}, 19, 3, 0x0101, 9, 0, 0, 0},
        {"no reserve", 0, 50, 0, kStance | 0x00100000u, 30.0f, {}, 0, 0, 0x0008, 0, 0, 0, 1},
        {"far", 0, 500, 9, kStance, 20.01f, {4}, 19, 4, 0x0101, 9, 0, 0, 0},
        {"near, state 0", 0, 500, 9, kStance, 20.0f, {0}, 0, 0, 0x0101, 9, 1, 1, 0},
        {"near, state 1", 0, 500, 9, kStance, 10.0f, {1}, 1, 0, 0x0101, 9, 1, 1, 0},
    };
    for (bool a : {false, true}) {
        for (const Case& c : cases) {
            reset();
            side(a);
            status(own, c.busy);
            put16(own + rec::kHp, static_cast<uint16_t>(c.hp));
            put16(own + rec::kHpMax, 500);
            put8(kChoice + em::kAiReserve, c.reserve);
            put32(other + rec::kFlags, c.other_flags);
            put16(kChoice + em::kAiReactFlags, 0x0101);
            distance(c.dist);
            draws = c.draws;
            call(m98::enemy_module_react, {kChoice, own, other});
            const std::string what = std::string(c.what) + (a ? " A" : " B");
            EXPECT_EQ(get8(own + rec::kActionState), c.state) << what;
            if (c.random_moves == 0) {
                EXPECT_EQ(get8(own + rec::kMoveIndex), c.move) << what;
            }
            EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state) << what;
            EXPECT_EQ(get8(kChoice + em::kAiLastMove), get8(own + rec::kMoveIndex)) << what;
            EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags) << what;
            EXPECT_EQ(get8(kChoice + em::kAiReserve), c.reserve_after) << what;
            EXPECT_EQ(choose_->count(), c.chooses) << what;
            if (c.chooses) {
                EXPECT_EQ(choose_->call().a[0], kChoice) << what;
                EXPECT_EQ(choose_->call().a[1], own) << what;
                EXPECT_EQ(choose_->call().a[2], c.mode) << what;
            }
            EXPECT_EQ(random_move_->count(), c.random_moves) << what;
            if (c.random_moves) {
                EXPECT_EQ(random_move_->call().a[0], own) << what;
            }
            if (!c.draws.empty()) {
                EXPECT_EQ(random_->call().a[0], c.state == 19 ? 5u : 2u) << what;
            }
            EXPECT_TRUE(draws.empty()) << what;
            EXPECT_EQ(get8(other + rec::kActionState), 0u) << what;
        }
    }
}

TEST_F(Module98Choice, SpawnAltSetsTheBudgetAndChoosesOnce) {
    for (bool a : {false, true}) {
        reset();
        side(a);
        put16(own + rec::kHp, 10);
        put8(kChoice + em::kAiReserve, 0);
        call(m98::enemy_module_spawn_alt, {kChoice});
        ASSERT_EQ(clear_->count(), 1u);
        EXPECT_EQ(clear_->call().a[0], kChoice);
        EXPECT_EQ(clear_->call().a[1], own);
        EXPECT_EQ(clear_->call().a[2], other);
        // The first choice is already an emergency one: 98 left.
        EXPECT_EQ(get8(own + rec::kActionState), 11u) << a;
        EXPECT_EQ(get8(kChoice + em::kAiReserve), 98u) << a;
        ASSERT_EQ(goto_->count(), 1u);
        EXPECT_EQ(goto_->call().a[1], m98::enemy_module_alt_state);
    }
}

TEST_F(Module98Choice, ChoiceStateTriggers) {
    struct Case {
        const char* what;
        uint8_t gate, phase;
        uint32_t own_flags, busy;
        int16_t hp;
        uint8_t reserve;
        uint32_t other_flags;
        uint32_t mask;
        uint16_t flags;
        bool reacts;
        uint16_t flags_after;
        uint8_t gate_after;
    };
    const Case cases[] = {
        {"skipped turn", 2, 5, kStance, 0, 500, 9, kStance, 0, 0x0002, true, 0x0002, 0},
        {"held while busy", 0, 5, kStance | 0x00020000u, kBusy, 500, 9, kStance, 0, 0, false, 0, 1},
        {"held in phase 6", 0, 6, kStance, kBusy, 500, 9, kStance, 0, 0, false, 0, 1},
        {"busy, not yet chosen so", 0, 5, kStance, kBusy, 500, 9, kStance, 0, 0x0000, true, 0x0000, 0},
        {"busy, chosen so", 0, 5, kStance, kBusy, 500, 9, kStance, 0, 0x0002, false, 0x0002, 0},
        {"busy half, chosen so", 0, 5, kStance, kBusy | kBusyHalf, 500, 9, kStance, 0, 0x0002, true, 0x0002, 0},
        {"busy half, move list taken", 0, 5, kStance, kBusy | kBusyHalf, 500, 9, kStance, 0, 0x0006, false, 0x0006, 0},
        {"free after busy", 0, 5, kStance, 0, 500, 9, kStance, 0, 0x0104, true, 0x0000, 0},
        {"low gauge", 0, 5, kStance, 0, 99, 9, kStance, 0, 0x0100, true, 0x0100, 0},
        {"low gauge, chosen so", 0, 5, kStance, 0, 99, 9, kStance, 0, 0x0020, false, 0x0020, 0},
        {"low gauge, no reserve", 0, 5, kStance, 0, 99, 0, kStance, 0, 0x0000, false, 0x0000, 0},
        {"attack", 0, 5, kStance, 0, 500, 9, kStance | 0x00080000u, 0, 0x0000, true, 0x0000, 0},
        {"attack, countered", 0, 5, kStance, 0, 500, 9, kStance | 0x00080000u, 0, 0x0008, false, 0x0008, 0},
        {"attack over", 0, 5, kStance, 0, 500, 9, kStance, 0, 0x0028, true, 0x0000, 0},
        {"mask changed", 0, 5, kStance, 0, 500, 9, kStance, 1, 0x0100, true, 0x0100, 0},
        {"nothing", 0, 5, kStance, 0, 500, 9, kStance, 0, 0x0100, false, 0x0100, 0},
    };
    for (const Case& c : cases) {
        reset();
        auto& react = fake(m98::enemy_module_react);
        put8(kChoice + em::kAiChoiceGate, c.gate);
        put8(sym::battle_phase, c.phase);
        put32(own + rec::kFlags, c.own_flags);
        status(own, c.busy);
        put16(own + rec::kHp, static_cast<uint16_t>(c.hp));
        put8(kChoice + em::kAiReserve, c.reserve);
        put32(other + rec::kFlags, c.other_flags);
        mask_->returns(c.mask);
        put8(kChoice + em::kAiMaskChanged, 7);
        put16(kChoice + em::kAiReactFlags, c.flags);
        call(m98::enemy_module_alt_state, {kChoice});
        EXPECT_EQ(react.count(), c.reacts ? 1u : 0u) << c.what;
        if (c.reacts) {
            EXPECT_EQ(react.call().a[0], kChoice) << c.what;
            EXPECT_EQ(react.call().a[1], own) << c.what;
            EXPECT_EQ(react.call().a[2], other) << c.what;
        }
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiChoiceGate), c.gate_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiMaskChanged), c.mask ? 0u : 7u) << c.what;
        EXPECT_EQ(goto_->count(), 0u) << c.what;
    }
}

TEST_F(Module98Choice, PhaseSevenParksInTheChoiceResume) { expect_parks(m98::enemy_module_alt_state, true); }

TEST_F(Module98Choice, KindActionAnswersByPowerAlone) {
    for (int16_t p : {99, 100, 500, -1}) {
        reset();
        put16(sym::combatant_b + rec::kPower, static_cast<uint16_t>(p));
        put8(kCommand + em::kKindActionResult, 9);
        put8(sym::combatant_b + rec::kMoveIndex, 7);
        call(m98::enemy_module_kind_action, {kCommand, sym::combatant_b});
        EXPECT_EQ(get8(kCommand + em::kKindActionResult), p >= 100 ? 2u : 0u) << p;
        EXPECT_EQ(get8(sym::combatant_b + rec::kMoveIndex), 7u) << p;
        EXPECT_EQ(default_->count(), 0u) << p;
    }
}

}  // namespace
