// The enemy module of game file 96: the steering gate and its wait check, the
// close range below 15 units (kept to 20) with its opening answer and
// sub-states circling on a distance-turned side, the weaving walk with its Z
// hold and the far press of action state 12, the choice with its five
// emergency moves and far draw, the choice state's triggers and parking, and
// the kind binding.
#include <deque>
#include <vector>

#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m96 = sym::enemy96;

constexpr uint32_t kStance = 0x00200000u;
constexpr uint32_t kBusy = 0x80000000u, kBusyHalf = 0x10000000u;
constexpr uint32_t kOpening = 0x312;
constexpr uint32_t kHold = 0x98;

class Module96 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m96::enemy_module_main_state;
        ranged_ = &fake(sym::battle::battle_actor_circle_step_near);
        bodies();
    }
    int16_t hold_count() const { return static_cast<int16_t>(get16(kSteer + kHold)); }
    void expect_circle(size_t i = 0) const {
        ASSERT_GT(ranged_->count(), i);
        EXPECT_EQ(ranged_->call(i).a[0], kSteer);
        EXPECT_EQ(ranged_->call(i).a[1], input);
        EXPECT_EQ(ranged_->call(i).a[2], 4u);
        EXPECT_EQ(game::bits_f32(ranged_->call(i).a[3]), 15.0f);
    }

    testkit::Fake* ranged_ = nullptr;
};

using Module96Steering = Module96;

TEST_F(Module96Steering, GateAndWaitCheckStopTheSteering) {
    const GateCase cases[] = {
        {"phase 7", 7, kStance, 0, true, 2},
        {"phase 6", 6, kStance, 0, false, 1},
        {"phase 15", 15, kStance, 0, false, 1},
        {"stance bits clear in phase 9", 9, 0, 0, false, 1},
        {"class 1 in phase 7", 7, kStance | (1u << 25), 0, false, 2},
        {"link code set", 5, kStance | 0x00040000u, 0, false, 1},
        {"waiting out a state", 5, kStance, 2, false, 1},
    };
    check_gate_clearing(cases, kHold, 10, 40.0f, 1, ranged_);  // the Z hold's count
}

TEST_F(Module96Steering, CloseRangeBelow15KeptTo20) {
    struct Case {
        const char* what;
        float dist;
        uint8_t engaged, state;
        uint8_t engaged_after, sub_after;
        bool circles, far;
    };
    const Case cases[] = {
        {"below 15 engages", 14.99f, 0, 0, 1, 1, false, false},
        {"exactly 15 is far", 15.0f, 0, 0, 0, 0, false, true},
        {"17 not engaged is far", 17.0f, 0, 0, 0, 0, false, true},
        {"17 engaged stays", 17.0f, 1, 0, 1, 1, true, false},
        {"exactly 20 engaged stays", 20.0f, 1, 0, 1, 1, true, false},
        {"beyond 20 lets go", 20.01f, 1, 0, 0, 0, false, false},
        {"any action state engages", 5.0f, 0, 11, 1, 1, false, false},
    };
    for (const Case& c : cases) {
        reset();
        angle = 0x400;
        distance(c.dist);
        if (c.engaged) engaged(1);
        put8(own + rec::kActionState, c.state);
        put16(kSteer + kHold, 5);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(ranged_->count(), c.circles ? 1u : 0u) << c.what;
        EXPECT_EQ(stick_written(), c.far) << c.what;
        EXPECT_EQ(hold_count(), c.far ? 4 : 5) << c.what;  // no rest after letting go
        if (c.circles) expect_circle();
    }
}

TEST_F(Module96Steering, AnOpeningIsAnsweredWithAAtFullPowerAndNothingElse) {
    struct Case {
        const char* what;
        uint32_t cls, bits;
        int16_t opening, power;
        uint16_t pressed;
        bool runs;
    };
    const Case cases[] = {
        {"no attack", 0, 0, 50, 60, 0, true},
        {"class 2", 2, 0, 0, 100, 0x8000, false},
        {"class 2 short of power", 2, 0, 0, 99, 0, false},
        {"attack bits with a count of 10", 0, 1, 10, 60, 0, true},
        {"attack bits with a count of 11", 0, 3, 11, 100, 0x8000, false},
        {"attack bits in class 1", 1, 2, 0, 100, 0x8000, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(10.0f);
        engaged(1);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put32(other + rec::kFlags, kStance | (c.cls << 25) | (c.bits << 19));
        put16(other + kOpening, static_cast<uint16_t>(c.opening));
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(zone_->count() + ranged_->count(), c.runs ? 1u : 0u) << c.what;
    }
}

TEST_F(Module96Steering, CloseRangeSubStates) {
    struct Case {
        const char* what;
        uint8_t sub;
        bool busy;
        int16_t power, power_max;
        uint8_t zone;
        uint32_t faces;
        uint8_t latch, mark;
        uint8_t sub_after, mark_after, latch_after;
        size_t zones, circles;
        uint16_t pressed;
        uint8_t zone_after, state_after, move_after;
    };
    const Case cases[] = {
        {"1 busy", 1, true, 100, 300, 0, 0, 0, 9, 3, 0, 0, 0, 0, 0, 0, 0x44, 0x33},
        {"1 at 70 circles", 1, false, 70, 300, 0, 0, 0, 9, 1, 9, 0, 0, 1, 0, 0, 0x44, 0x33},
        {"1 at 71 enters the zone", 1, false, 71, 300, 0, 0, 0, 9, 2, 9, 1, 1, 0, 0, 0, 0x44, 0x33},
        {"1 latch 2 goes to the finish", 1, false, 100, 300, 1, 1, 2, 9, 4, 9, 0, 0, 0, 0x8000, 0, 0x44, 0x33},
        {"2 zone 2", 2, false, 60, 300, 2, 0, 1, 9, 4, 9, 1, 0, 0, 0, 2, 0x44, 0x33},
        {"2 zone 0", 2, false, 60, 300, 0, 0, 1, 9, 1, 9, 1, 0, 0, 0, 0, 0x44, 0x33},
        {"2 zone 3", 2, false, 60, 300, 3, 0, 1, 9, 2, 9, 1, 0, 0, 0, 3, 0x44, 0x33},
        {"2 busy zone 1", 2, true, 60, 300, 1, 0, 1, 9, 3, 0, 1, 0, 0, 0, 1, 0x44, 0x33},
        {"2 busy zone 0", 2, true, 60, 300, 0, 0, 1, 9, 1, 0, 1, 0, 0, 0, 0, 0x44, 0x33},
        {"3 busy counts", 3, true, 60, 300, 0, 0, 0, 30, 3, 31, 0, 0, 0, 0, 0, 0x44, 0x33},
        {"3 busy past 31", 3, true, 60, 300, 0, 0, 0, 31, 4, 0, 0, 0, 0, 0, 0, 0x44, 0x33},
        {"3 not busy stays", 3, false, 60, 300, 0, 0, 0, 20, 3, 1, 0, 0, 0, 0, 0, 0x44, 0x33},
        {"4 facing at full power", 4, false, 100, 300, 2, 1, 1, 9, 4, 9, 0, 0, 0, 0x8000, 0, 0x44, 0x33},
        {"4 facing at a full gauge", 4, false, 100, 100, 2, 1, 1, 9, 4, 9, 0, 0, 0, 0x8000, 0, 10, 3},
        {"4 facing at a full gauge, busy", 4, true, 120, 120, 2, 1, 1, 9, 4, 9, 0, 0, 0, 0x8000, 0, 0x44, 0x33},
        {"4 facing short of power", 4, false, 99, 99, 2, 1, 1, 9, 4, 9, 1, 0, 1, 0, 2, 0x44, 0x33},
        {"4 not facing", 4, false, 100, 100, 2, 0, 1, 9, 4, 9, 1, 0, 1, 0, 2, 0x44, 0x33},
        {"0", 0, false, 100, 300, 2, 1, 0, 9, 0, 9, 0, 0, 0, 0, 2, 0x44, 0x33},
        {"5", 5, false, 100, 300, 2, 1, 0, 9, 5, 9, 0, 0, 0, 0, 2, 0x44, 0x33},
    };
    for (const Case& c : cases) {
        reset();
        distance(10.0f);
        engaged(c.sub);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put16(own + rec::kPowerMax, static_cast<uint16_t>(c.power_max));
        put32(own + rec::kFlags2, c.busy ? kBusy : 0);
        put8(own + rec::kActionState, 0x44);
        put8(own + rec::kMoveIndex, 0x33);
        put8(own + em::kStateByte, c.zone);
        put8(kSteer + em::kAiMoveLatch, c.latch);
        put8(kSteer + em::kAiMark, c.mark);
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.mark_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(zone_->count(), c.zones) << c.what;
        EXPECT_EQ(ranged_->count(), c.circles) << c.what;
        EXPECT_EQ(circle_->count(), 0u) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.zone_after) << c.what;
        EXPECT_EQ(get8(own + rec::kActionState), c.state_after) << c.what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), c.move_after) << c.what;
        if (c.circles) expect_circle();
    }
}

TEST_F(Module96Steering, WaitSubStateLastsUntilABusyStretchPasses30Frames) {
    distance(10.0f);
    engaged(3);
    for (int frame = 0; frame < 40; frame++) steer();  // not busy: stays
    EXPECT_EQ(get8(kSteer + em::kAiSubstate), 3u);
    EXPECT_EQ(get8(kSteer + em::kAiMark), 1u);
    put32(own + rec::kFlags2, kBusy);
    for (int frame = 1; frame <= 30; frame++) {
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), 3u) << frame;
    }
    steer();
    EXPECT_EQ(get8(kSteer + em::kAiSubstate), 4u);
    EXPECT_EQ(get8(kSteer + em::kAiMark), 0u);
}

TEST_F(Module96Steering, WalkWeavesAnEighthTurnEachSideWithTheClock) {
    struct Case {
        uint32_t clock;
        int32_t a;
        uint32_t heading;
    };
    const Case cases[] = {
        {0, 0x400, 0x500},      {64, 0x400, 0x500},  // sine 0: straight at the opponent
        {32, 0x400, 0x900},     {96, 0x400, 0x100},  // a quarter and three quarters: +1024 and -1024
        {0x1220, 0x400, 0x900},                      // only the clock's low byte counts
        {96, 0x100, 0x1E00},                         // a negative sum wraps through the mask
        {16, 0x1F00, 0x2D4},                         // 1024 x sin(an eighth turn) = 724.08, truncated
    };
    for (const Case& c : cases) {
        reset();
        angle = c.a;
        put16(sym::camera_view_yaw, 0x700);  // V = 0x100
        put32(kSteer + em::kAiClock, c.clock);
        distance(30.0f);
        steer();
        ASSERT_EQ(sin_->count(), 2u) << c.clock;  // the weave, then the stick
        EXPECT_EQ(sin_->call(0).a[0], (c.clock & 0xFF) * 64u) << c.clock;
        EXPECT_EQ(stick_x(), stick_x_toward(c.heading, 80.0f)) << c.clock << " " << c.a;
        EXPECT_EQ(stick_y(), stick_y_toward(c.heading, 80.0f)) << c.clock << " " << c.a;
    }
}

TEST_F(Module96Steering, WalkHoldsZForTwentyFramesAfterTheOpponentWasFar) {
    expect_z_hold_after_far(kHold, 20);

    // Without the hold: half tilt within 20 units of an opponent in one of its first 21 body states.
    struct Case {
        float dist;
        uint32_t index;
        float tilt;
    };
    const Case cases[] = {{20.0f, 20, 40.0f}, {15.0f, 0, 40.0f}, {20.0f, 21, 80.0f},
                          {20.01f, 0, 80.0f}, {60.0f, 3, 80.0f}, {16.0f, 255, 80.0f}};
    for (const Case& c : cases) {
        reset();
        angle = 0x1C00;
        distance(c.dist);
        kind_find_->returns(0x500 | c.index);  // only the low byte counts
        steer();
        EXPECT_EQ(get16(input + em::kInputHeld), 0u) << c.dist << " " << c.index;
        EXPECT_EQ(stick_x(), stick_x_toward(0x1C00, c.tilt)) << c.dist << " " << c.index;
        EXPECT_EQ(stick_y(), stick_y_toward(0x1C00, c.tilt)) << c.dist << " " << c.index;
    }

    // A count run all the way down stays there instead of wrapping into a long hold.
    reset();
    distance(30.0f);
    put16(kSteer + kHold, static_cast<uint16_t>(INT16_MIN + 1));
    for (int16_t expected : {INT16_MIN, INT16_MIN}) {
        steer();
        EXPECT_EQ(get16(input + em::kInputHeld), 0u);
        EXPECT_EQ(hold_count(), expected);
    }
}

TEST_F(Module96Steering, FarPressInActionState12AtFullPowerFacingTheAxis) {
    struct Case {
        const char* what;
        int16_t power;
        uint8_t state;
        uint32_t faces;
        bool presses;
    };
    const Case cases[] = {{"all met", 100, 12, 1, true},
                          {"short of power", 99, 12, 1, false},
                          {"action state 11", 100, 11, 1, false},
                          {"not facing", 100, 12, 0, false}};
    for (const Case& c : cases) {
        reset();
        angle = 0x400;
        distance(61.0f);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put8(own + rec::kActionState, c.state);
        put8(own + em::kStateByte, 0xF2);
        put8(kSteer + em::kAiMoveLatch, 1);
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.presses ? 0x8000u : 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.presses ? 0u : 2u) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), 0xF0u) << c.what;
        EXPECT_EQ(stick_written(), !c.presses) << c.what;
        EXPECT_EQ(hold_count(), c.presses ? 0 : 19) << c.what;
    }
}

using Module96Choice = Module96;

TEST_F(Module96Choice, ReactRules) {
    struct Case {
        const char* what;
        int16_t hp;
        uint8_t reserve;
        uint32_t bits;
        bool busy;
        float dist;
        uint16_t flags;
        std::deque<uint32_t> draws;
        uint8_t state, move;
        uint16_t flags_after;
        uint8_t reserve_after, draw_after;
        int mode;  // the move choice's variant, -1: none
        size_t random_moves;
    };
    const Case cases[] = {
        {"first emergency", 99, 5, 1, true, 40.0f, 0x100, {}, 11, 4, 0x120, 4, 9, -1, 0},
        {"later emergency", 99, 4, 0, false, 40.0f, 0x20, {}, 11, 1, 0x20, 3, 9, -1, 0},
        {"last emergency", 99, 1, 0, false, 40.0f, 0, {}, 11, 1, 0x20, 0, 9, -1, 0},
        {"low gauge, none left", 99, 0, 2, false, 10.0f, 0x120, {}, 8, 0x21, 0x08, 0, 9, -1, 1},
        {"a fifth exactly", 100, 5, 0, false, 10.0f, 0, {1}, 1, 6, 0, 5, 1, 1, 0},
        {"attacked", 500, 5, 3, true, 40.0f, 0x100, {}, 8, 0x21, 0x08, 5, 9, -1, 1},
        {"busy", 500, 5, 0, true, 40.0f, 0x100, {}, 2, 6, 0x102, 5, 9, 0, 0},
        {"far, draw 0", 500, 5, 0, false, 20.01f, 0x100, {0}, 12, 27, 0x100, 5, 9, -1, 0},
        {"far, draw 4", 500, 5, 0, false, 40.0f, 0, {4}, 12, 26, 0, 5, 9, -1, 0},
        {"near, draw 0", 500, 5, 0, false, 20.0f, 0, {0}, 0, 6, 0, 5, 0, 1, 0},
        {"near, draw 1", 500, 5, 0, false, 3.0f, 0x04, {1}, 1, 6, 0x04, 5, 1, 1, 0},
    };
    for (const Case& c : cases) {
        reset();
        choose_->does([this](uint8_t*, MipsContext*) { put8(own + rec::kMoveIndex, 6); });
        random_move_->does([this](uint8_t*, MipsContext*) {
            put8(own + rec::kActionState, 8);
            put8(own + rec::kMoveIndex, 0x21);
        });
        distance(c.dist);
        put16(own + rec::kHp, static_cast<uint16_t>(c.hp));
        put8(kChoice + em::kAiReserve, c.reserve);
        put32(other + rec::kFlags, kStance | (c.bits << 19));
        put32(own + rec::kFlags2, c.busy ? kBusy : 0);
        put16(kChoice + em::kAiReactFlags, c.flags);
        put8(kChoice + 0x92, 9);
        put8(kChoice + 0x93, 9);
        put8(own + rec::kActionState, 0x44);
        put8(own + rec::kMoveIndex, 0x33);
        draws = c.draws;
        const size_t drawn = c.draws.size();
        call(m96::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(get8(own + rec::kActionState), c.state) << c.what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), c.move) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), c.move) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiReserve), c.reserve_after) << c.what;
        EXPECT_EQ(get8(kChoice + 0x92), c.draw_after) << c.what;
        EXPECT_EQ(get8(kChoice + 0x93), c.draw_after) << c.what;
        ASSERT_EQ(random_->count(), drawn) << c.what;
        if (drawn) {
            EXPECT_EQ(random_->call().a[0], c.dist > 20.0f ? 5u : 2u) << c.what;
        }
        ASSERT_EQ(choose_->count(), c.mode < 0 ? 0u : 1u) << c.what;
        if (c.mode >= 0) {
            EXPECT_EQ(choose_->call().a[0], kChoice);
            EXPECT_EQ(choose_->call().a[1], own);
            EXPECT_EQ(choose_->call().a[2], static_cast<uint32_t>(c.mode)) << c.what;
        }
        ASSERT_EQ(random_move_->count(), c.random_moves) << c.what;
        if (c.random_moves) {
            EXPECT_EQ(random_move_->call().a[0], own);
        }
    }
}

TEST_F(Module96Choice, FiveEmergencyMovesThenOrdinaryChoices) {
    side(true);
    put16(own + rec::kHp, 10);
    distance(10.0f);
    draws = {1};
    put8(own + rec::kMoveIndex, 0);
    choose_->does([this](uint8_t*, MipsContext*) { put8(own + rec::kMoveIndex, 0); });
    call(m96::enemy_module_spawn_alt, {kChoice});
    EXPECT_EQ(get8(own + rec::kMoveIndex), 4u);
    EXPECT_EQ(get8(kChoice + em::kAiReserve), 4u);
    std::vector<uint32_t> moves;
    for (int i = 0; i < 5; i++) {
        put16(kChoice + em::kAiReactFlags, 0);  // the emergency bit let go
        call(m96::enemy_module_alt_state, {kChoice});
        moves.push_back(get8(own + rec::kMoveIndex));
    }
    EXPECT_EQ(moves, (std::vector<uint32_t>{1, 1, 1, 1, 1}));  // the budget is spent: no fifth choice
    EXPECT_EQ(get8(kChoice + em::kAiReserve), 0u);
    call(m96::enemy_module_react, {kChoice, own, other});
    EXPECT_EQ(get8(own + rec::kActionState), 1u);
    EXPECT_EQ(get8(own + rec::kMoveIndex), 0u);  // the move choice's (a fake that leaves it)
    EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 0u);
}

TEST_F(Module96Choice, ChoiceStateTriggers) {
    struct Case {
        const char* what;
        int16_t hp;
        uint8_t reserve;
        uint16_t flags;
        uint32_t mask_change, bits, status;
        float dist;
        bool reacts;
        uint16_t flags_after;
    };
    const uint32_t half = kBusy | kBusyHalf;
    const Case cases[] = {
        {"low gauge", 99, 2, 0x100, 0, 0, 0, 10.0f, true, 0x100},
        {"low gauge, emergency taken", 99, 2, 0x20, 0, 0, 0, 10.0f, false, 0x20},
        {"low gauge, none left", 99, 0, 0x20, 0, 0, 0, 10.0f, false, 0x20},
        {"part mask changed", 500, 5, 0x20, 1, 0, 0, 10.0f, true, 0x20},
        {"attacked", 500, 5, 0x20, 0, 2, 0, 10.0f, true, 0x20},
        {"attacked, countered", 500, 5, 0x08, 0, 1, 0, 10.0f, false, 0x08},
        {"far, nothing chosen: marks it", 500, 5, 0, 0, 0, 0, 20.01f, true, 0x100},
        {"far, marked", 500, 5, 0x100, 0, 0, 0, 20.01f, false, 0x100},
        {"far, the emergency chosen", 500, 5, 0x20, 0, 0, 0, 40.0f, false, 0x20},
        {"15 marked", 500, 5, 0x120, 0, 0, 0, 15.0f, true, 0x20},
        {"15.01 marked", 500, 5, 0x100, 0, 0, 0, 15.01f, false, 0x100},
        {"20 unmarked, nothing chosen", 500, 5, 0, 0, 0, 0, 20.0f, false, 0},
        {"busy", 500, 5, 0x20, 0, 0, kBusy, 10.0f, true, 0x20},
        {"busy, chosen", 500, 5, 0x02, 0, 0, kBusy, 10.0f, false, 0x02},
        {"busy half", 500, 5, 0x02, 0, 0, half, 10.0f, true, 0x02},
        {"busy half, chosen", 500, 5, 0x04, 0, 0, half, 10.0f, false, 0x04},
        {"busy over", 500, 5, 0x02, 0, 0, kBusyHalf, 18.0f, true, 0},
        {"move choice over", 500, 5, 0x124, 0, 0, 0, 18.0f, true, 0},
        {"counter over", 500, 5, 0x108, 0, 0, 0, 18.0f, true, 0},
        {"busy half, chosen, counter over", 500, 5, 0x0C, 0, 0, half, 10.0f, true, 0},
    };
    for (const Case& c : cases) {
        reset();
        auto& react = fake(m96::enemy_module_react);
        distance(c.dist);
        put16(own + rec::kHp, static_cast<uint16_t>(c.hp));
        put8(kChoice + em::kAiReserve, c.reserve);
        put16(kChoice + em::kAiReactFlags, c.flags);
        put32(other + rec::kFlags, kStance | (c.bits << 19));
        put32(own + rec::kFlags2, c.status);
        put8(kChoice + em::kAiMaskChanged, 7);
        mask_->returns(c.mask_change);
        call(m96::enemy_module_alt_state, {kChoice});
        ASSERT_EQ(react.count(), c.reacts ? 1u : 0u) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiMaskChanged), c.mask_change ? 0u : 7u) << c.what;
        if (c.reacts) {
            EXPECT_EQ(react.call().a[0], kChoice);
            EXPECT_EQ(react.call().a[1], own);
            EXPECT_EQ(react.call().a[2], other);
        }
    }
}

TEST_F(Module96Choice, SpawnGateAndParking) {
    auto& react = fake(m96::enemy_module_react);
    side(true);
    call(m96::enemy_module_spawn_alt, {kChoice});
    ASSERT_EQ(clear_->count(), 1u);
    EXPECT_EQ(clear_->call().a[0], kChoice);
    EXPECT_EQ(get8(kChoice + em::kAiReserve), 5u);
    ASSERT_EQ(react.count(), 1u);
    EXPECT_EQ(react.call().a[1], sym::combatant_a);
    EXPECT_EQ(react.call().a[2], sym::combatant_b);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kChoice);
    EXPECT_EQ(goto_->call().a[1], m96::enemy_module_alt_state);

    call(m96::enemy_module_spawn, {kSteer});
    EXPECT_EQ(clear_->call(1).a[0], kSteer);
    EXPECT_EQ(goto_->call(1).a[1], m96::enemy_module_main_state);

    // A skipped turn chooses again at once; a link code or phase 6 holds the choice.
    distance(10.0f);
    ASSERT_NO_FATAL_FAILURE(expect_choice_frame(m96::enemy_module_alt_state, react));
}

TEST_F(Module96Choice, Kind50GetsThisModulesProcessesAndDefaultKindAction) {
    expect_kind_processes(50, m96::enemy_choice_descriptor, m96::enemy_steer_descriptor, m96::enemy_module_spawn_alt,
                          m96::enemy_module_spawn);
    expect_default_kind_action();
}

}  // namespace
