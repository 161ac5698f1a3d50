// The enemy module of game file 95: the steering gate and its wait check, the
// close range below 10 units (kept to 15, then a 30-frame rest) with its
// opening answer and sub-states, the run at the opponent with its Z hold, the
// back-off with its probed directions, the choice with its emergency move and
// far chain, the choice state's triggers and parking, and the kind binding.
#include <deque>
#include <vector>

#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m95 = sym::enemy95;

constexpr uint32_t kStance = 0x00200000u;
constexpr uint32_t kBusy = 0x80000000u, kBusyHalf = 0x10000000u;
constexpr uint32_t kLinkRunning = 0x01000000u;
constexpr uint32_t kOpening = 0x312, kHitsTaken = 0x2FC, kEffectBits = 0xA6;
constexpr uint32_t kRest = 0x98;

class Module95 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m95::enemy_module_main_state;
        bodies();
    }
    int16_t run_count() const { return static_cast<int16_t>(get16(kSteer + em::kAiHoldCount)); }
    int16_t rest() const { return static_cast<int16_t>(get16(kSteer + kRest)); }
};

using Module95Steering = Module95;

TEST_F(Module95Steering, GateAndWaitCheckStopTheSteering) {
    const GateCase cases[] = {
        {"phase 7", 7, kStance, 0, true, 2},
        {"phase 6", 6, kStance, 0, false, 1},
        {"phase 15", 15, kStance, 0, false, 1},
        {"stance bits clear in phase 7", 7, 0, 0, false, 2},
        {"class 1 in phase 8", 8, kStance | (1u << 25), 0, false, 1},
        {"class 2 in phase 8", 8, kStance | (2u << 25), 0, true, 1},
        {"link code set", 5, kStance | 0x00010000u, 0, false, 1},
        {"waiting out a state", 5, kStance, 1, false, 1},
    };
    check_gate_clearing(cases, kRest, 6, 40.0f, 1);  // the rest word
}

TEST_F(Module95Steering, CloseRangeBelow10KeptTo15ForItsActionStates) {
    struct Case {
        const char* what;
        float dist;
        uint8_t engaged, state;
        uint8_t engaged_after, sub_after;
        int16_t rest_after;
        bool circles, far;
    };
    const Case cases[] = {
        {"below 10 engages", 9.99f, 0, 0, 1, 1, 0, false, false},
        {"exactly 10 is far", 10.0f, 0, 0, 0, 0, 0, false, true},
        {"exactly 15 while engaged", 15.0f, 1, 8, 1, 1, 0, true, false},
        {"beyond 15 lets go and rests", 15.01f, 1, 0, 0, 0, 30, false, false},
        {"action state 2 engages", 5.0f, 0, 2, 1, 1, 0, false, false},
        {"action state 11 backs off", 5.0f, 0, 11, 0, 0, 0, false, true},
        {"action state 12 backs off while engaged", 5.0f, 1, 12, 1, 1, 0, false, true},
        {"action state 10 backs off while engaged", 5.0f, 1, 10, 1, 1, 0, false, true},
    };
    for (const Case& c : cases) {
        reset();
        angle = 0x400;
        distance(c.dist);
        if (c.engaged) engaged(1);
        put8(own + rec::kActionState, c.state);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(rest(), c.rest_after) << c.what;
        EXPECT_EQ(circle_->count(), c.circles ? 1u : 0u) << c.what;
        EXPECT_EQ(stick_written(), c.far) << c.what;
        if (c.circles) {
            EXPECT_EQ(circle_->call().a[1], input);
            EXPECT_EQ(circle_->call().a[2], 4u);
        }
    }
}

TEST_F(Module95Steering, AnOpeningIsAnsweredWithAAtFullPowerAndNothingElse) {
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
        {"attack bits with a short count", 0, 1, 10, 60, 0, true},
        {"attack bits with a negative count", 0, 2, -3, 60, 0, true},
        {"attack bits with a count of 11", 0, 3, 11, 100, 0x8000, false},
        {"attack bits in class 1", 1, 1, 0, 100, 0x8000, false},
        {"class 1 without attack bits", 1, 0, 20, 60, 0, true},
    };
    for (const Case& c : cases) {
        reset();
        distance(8.0f);
        engaged(1);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put32(other + rec::kFlags, kStance | (c.cls << 25) | (c.bits << 19));
        put16(other + kOpening, static_cast<uint16_t>(c.opening));
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(zone_->count() + circle_->count(), c.runs ? 1u : 0u) << c.what;
    }
}

TEST_F(Module95Steering, CloseRangeSubStates) {
    struct Case {
        const char* what;
        uint8_t sub;
        bool busy;
        uint8_t hits;
        int16_t power, power_max;
        uint8_t state, zone;  // (action state 10 never reaches the sub-states)
        uint32_t faces, link;
        uint8_t latch, mark;
        uint8_t sub_after, mark_after, latch_after;
        size_t zones, circles;
        uint16_t pressed;
        uint8_t zone_after;
    };
    const Case cases[] = {
        {"1 busy", 1, true, 1, 100, 300, 0, 0, 0, 0, 0, 9, 3, 0, 0, 0, 0, 0, 0},
        {"1 first hit at 70 presses R", 1, false, 1, 70, 300, 0, 0, 0, 0, 0, 9, 3, 0, 0, 0, 0, 0x0010, 0},
        {"1 fifth hit at 69 circles", 1, false, 5, 69, 300, 0, 0, 0, 0, 0, 9, 1, 9, 0, 0, 1, 0, 0},
        {"1 third hit takes the zone path", 1, false, 3, 71, 300, 0, 0, 0, 0, 0, 9, 2, 9, 1, 1, 0, 0, 0},
        {"1 no hit at 71", 1, false, 0, 71, 300, 0, 0, 0, 0, 0, 9, 2, 9, 1, 1, 0, 0, 0},
        {"1 no hit at 70", 1, false, 0, 70, 300, 0, 0, 0, 0, 0, 9, 1, 9, 0, 0, 1, 0, 0},
        {"1 latch 2 goes to the finish", 1, false, 0, 100, 300, 0, 0, 1, 0, 2, 9, 4, 9, 0, 0, 0, 0x8000, 0},
        {"2 zone 2", 2, false, 0, 60, 300, 0, 2, 0, 0, 1, 9, 4, 9, 1, 0, 0, 0, 2},
        {"2 zone 0", 2, false, 0, 60, 300, 0, 0, 0, 0, 1, 9, 1, 9, 1, 0, 0, 0, 0},
        {"2 zone 1", 2, false, 0, 60, 300, 0, 1, 0, 0, 1, 9, 2, 9, 1, 0, 0, 0, 1},
        {"2 busy zone 3", 2, true, 0, 60, 300, 0, 3, 0, 0, 1, 9, 3, 0, 1, 0, 0, 0, 3},
        {"2 busy zone 0", 2, true, 0, 60, 300, 0, 0, 0, 0, 1, 9, 1, 0, 1, 0, 0, 0, 0},
        {"3 busy counts", 3, true, 0, 60, 300, 0, 0, 0, 0, 0, 30, 3, 31, 0, 0, 0, 0, 0},
        {"3 busy past 31", 3, true, 0, 60, 300, 0, 0, 0, 0, 0, 31, 4, 0, 0, 0, 0, 0, 0},
        {"3 not busy, linked", 3, false, 0, 60, 300, 0, 0, 0, kLinkRunning, 0, 7, 3, 7, 0, 0, 0, 0, 0},
        {"3 not busy", 3, false, 0, 60, 300, 0, 0, 0, 0, 0, 7, 1, 7, 0, 0, 0, 0, 0},
        {"4 facing at full power", 4, false, 0, 100, 300, 0, 2, 1, 0, 1, 9, 4, 9, 0, 0, 0, 0x8000, 0},
        {"4 facing short of power", 4, false, 0, 99, 300, 0, 2, 1, 0, 1, 9, 4, 9, 1, 0, 1, 0, 2},
        {"4 not facing", 4, false, 0, 100, 300, 0, 2, 0, 0, 1, 9, 4, 9, 1, 0, 1, 0, 2},
        {"0", 0, false, 0, 100, 300, 0, 2, 1, 0, 0, 9, 0, 9, 0, 0, 0, 0, 2},
        {"5", 5, false, 0, 100, 300, 0, 2, 1, 0, 0, 9, 5, 9, 0, 0, 0, 0, 2},
    };
    for (const Case& c : cases) {
        reset();
        distance(8.0f);
        engaged(c.sub);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put16(own + rec::kPowerMax, static_cast<uint16_t>(c.power_max));
        put32(own + rec::kFlags2, c.busy ? kBusy : 0);
        put32(own + rec::kFlags, kStance | c.link);
        put8(own + rec::kActionState, c.state);
        put8(own + kHitsTaken, c.hits);
        put8(own + em::kStateByte, c.zone);
        put8(kSteer + em::kAiMoveLatch, c.latch);
        put8(kSteer + em::kAiMark, c.mark);
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.mark_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(zone_->count(), c.zones) << c.what;
        EXPECT_EQ(circle_->count(), c.circles) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.zone_after) << c.what;
        if (c.zones) {
            EXPECT_EQ(zone_->call().a[0], input);
            EXPECT_EQ(zone_->call().a[1], own);
        }
        if (c.circles) {
            EXPECT_EQ(circle_->call().a[2], 4u) << c.what;
        }
    }
}

TEST_F(Module95Steering, RunHoldsZForThirtyFramesAfterTheOpponentWasFar) {
    expect_z_hold_after_far(em::kAiHoldCount, 30);

    // Without the hold: half tilt within 20 units of an opponent in one of its first 21 body states.
    struct Case {
        float dist;
        uint32_t index;
        float tilt;
    };
    const Case cases[] = {{20.0f, 20, 40.0f}, {20.0f, 0, 40.0f}, {20.0f, 21, 80.0f},
                          {20.01f, 0, 80.0f}, {60.0f, 0, 80.0f}, {12.0f, 255, 80.0f}};
    for (const Case& c : cases) {
        reset();
        angle = 0x1C00;
        distance(c.dist);
        kind_find_->returns(0x300 | c.index);  // only the low byte counts
        steer();
        EXPECT_EQ(get16(input + em::kInputHeld), 0u) << c.dist << " " << c.index;
        EXPECT_EQ(stick_x(), stick_x_toward(0x1C00, c.tilt)) << c.dist << " " << c.index;
        EXPECT_EQ(stick_y(), stick_y_toward(0x1C00, c.tilt)) << c.dist << " " << c.index;
    }

    // A count run all the way down stays there instead of wrapping into a long hold.
    reset();
    distance(30.0f);
    put16(kSteer + em::kAiHoldCount, static_cast<uint16_t>(INT16_MIN + 1));
    for (int16_t expected : {INT16_MIN, INT16_MIN}) {
        steer();
        EXPECT_EQ(get16(input + em::kInputHeld), 0u);
        EXPECT_EQ(run_count(), expected);
    }
}

TEST_F(Module95Steering, OpenRangeRestsAfterLettingGoOrAFarPress) {
    distance(40.0f);
    put16(kSteer + kRest, 2);
    put8(kSteer + em::kAiMoveLatch, 1);
    put8(own + em::kStateByte, 0xF2);
    steer();
    EXPECT_EQ(rest(), 1);
    EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u);
    EXPECT_EQ(get8(own + em::kStateByte), 0xF0u);
    EXPECT_FALSE(stick_written());
    steer();
    EXPECT_EQ(rest(), 0);
    EXPECT_FALSE(stick_written());
    EXPECT_EQ(angle_->count(), 0u);
    steer();
    EXPECT_TRUE(stick_written());

    // Zone states other than 2 are kept.
    reset();
    distance(40.0f);
    put8(own + em::kStateByte, 0xF3);
    steer();
    EXPECT_EQ(get8(own + em::kStateByte), 0xF3u);

    // Letting go of the close range starts the rest.
    reset();
    engaged(2);
    distance(16.0f);
    steer();
    EXPECT_EQ(rest(), 30);
    for (int frame = 1; frame <= 30; frame++) steer();
    EXPECT_EQ(rest(), 0);
    EXPECT_FALSE(stick_written());
    steer();
    EXPECT_TRUE(stick_written());
}

TEST_F(Module95Steering, BackOffBeyond25PressesAAtFullPowerFacingElseCircles) {
    struct Case {
        float dist;
        int16_t power;
        uint32_t faces;
        bool presses, circles;
    };
    const Case cases[] = {{25.01f, 100, 1, true, false},
                          {25.01f, 99, 1, false, true},
                          {40.0f, 100, 0, false, true},
                          {25.0f, 100, 1, false, false}};
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        put8(own + rec::kActionState, 11);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put8(own + em::kStateByte, 2);
        put8(kSteer + em::kAiMoveLatch, 1);
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.presses ? 0x8000u : 0u) << c.dist << " " << c.power;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.presses ? 0u : 2u) << c.dist << " " << c.power;
        EXPECT_EQ(rest(), c.presses ? 30 : 0) << c.dist << " " << c.power;
        EXPECT_EQ(get8(own + em::kStateByte), 0u);
        ASSERT_EQ(circle_->count(), c.circles ? 1u : 0u) << c.dist << " " << c.power;
        if (c.circles) {
            EXPECT_EQ(circle_->call().a[0], kSteer);
            EXPECT_EQ(circle_->call().a[1], input);
            EXPECT_EQ(circle_->call().a[2], 8u);
        }
        EXPECT_EQ(probe_->count(), c.dist > 25.0f ? 0u : 1u) << c.dist;
    }
}

TEST_F(Module95Steering, BackOffTakesTheFirstFreeOfThreeProbedDirections) {
    struct Case {
        std::deque<uint32_t> blocked;
        size_t probes;
        uint32_t heading;
    };
    const uint32_t a = 0x300;
    const Case cases[] = {{{}, 1, a + 0x1000}, {{1}, 2, a + 0x800}, {{1, 1}, 3, a - 0x800}, {{1, 1, 1}, 3, a}};
    const uint32_t probed[] = {a + 0x1000, a + 0x800, (a - 0x800) & 0x1FFF};
    for (const Case& c : cases) {
        reset();
        angle = static_cast<int32_t>(a);
        put16(sym::camera_view_yaw, 0x700);  // V = 0x100: the stick turns, the probes do not
        distance(25.0f);
        put8(own + rec::kActionState, 2);
        blocked = c.blocked;
        steer();
        ASSERT_EQ(probe_->count(), c.probes) << c.probes;
        for (size_t i = 0; i < c.probes; i++) {
            expect_probe(probe_->call(i), probed[i], 20.0f, std::to_string(i));
        }
        EXPECT_EQ(stick_x(), stick_x_toward(c.heading + 0x100, 80.0f)) << c.probes;
        EXPECT_EQ(stick_y(), stick_y_toward(c.heading + 0x100, 80.0f)) << c.probes;
    }
}

using Module95Choice = Module95;

TEST_F(Module95Choice, ReactRules) {
    struct Case {
        const char* what;
        int16_t hp;
        uint8_t reserve;
        uint32_t bits;
        bool busy;
        float dist;
        uint8_t effects;
        uint16_t flags;
        std::deque<uint32_t> draws;
        uint8_t state, move;
        uint16_t flags_after;
        uint8_t reserve_after, draw_after;
        int mode;  // the move choice's variant, -1: none
        size_t random_moves;
    };
    const Case cases[] = {
        {"low gauge", 99, 1, 1, true, 40.0f, 0, 0x100, {}, 11, 4, 0x120, 0, 9, -1, 0},
        {"low gauge, none left", 99, 0, 1, false, 20.0f, 0, 0x100, {}, 8, 0x21, 0x08, 0, 9, -1, 1},
        {"a fifth exactly", 100, 1, 0, false, 20.0f, 0, 0, {1}, 1, 6, 0, 1, 1, 1, 0},
        {"attacked", 500, 1, 2, true, 40.0f, 0, 0x122, {}, 8, 0x21, 0x08, 1, 9, -1, 1},
        {"busy", 500, 1, 0, true, 40.0f, 0, 0x100, {}, 2, 6, 0x102, 1, 9, 0, 0},
        {"far, first of the chain", 500, 1, 0, false, 25.01f, 0x14, 0, {}, 11, 30, 0x100, 1, 9, -1, 0},
        {"far, second", 500, 1, 0, false, 40.0f, 0x11, 0, {}, 11, 31, 0x100, 1, 9, -1, 0},
        {"far, third", 500, 1, 0, false, 40.0f, 0x05, 0x08, {}, 11, 32, 0x108, 1, 9, -1, 0},
        {"far, all three, draw 3", 500, 1, 0, false, 40.0f, 0x15, 0, {3}, 12, 28, 0x100, 1, 3, -1, 0},
        {"far, all three, draw 4", 500, 1, 0, false, 40.0f, 0xFF, 0, {4}, 12, 29, 0x100, 1, 4, -1, 0},
        {"near, draw 0", 500, 1, 0, false, 25.0f, 0, 0, {0}, 0, 6, 0, 1, 0, 1, 0},
        {"near, draw 1", 500, 1, 0, false, 5.0f, 0x15, 0x04, {1}, 1, 6, 0x04, 1, 1, 1, 0},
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
        put8(own + kEffectBits, c.effects);
        put16(kChoice + em::kAiReactFlags, c.flags);
        put8(kChoice + 0x92, 9);
        put8(own + rec::kActionState, 0x44);
        put8(own + rec::kMoveIndex, 0x33);
        draws = c.draws;
        const size_t drawn = c.draws.size();
        call(m95::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(get8(own + rec::kActionState), c.state) << c.what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), c.move) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), c.move) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiReserve), c.reserve_after) << c.what;
        EXPECT_EQ(get8(kChoice + 0x92), c.draw_after) << c.what;
        ASSERT_EQ(random_->count(), drawn) << c.what;
        if (drawn) {
            EXPECT_EQ(random_->call().a[0], c.dist > 25.0f ? 5u : 2u) << c.what;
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

TEST_F(Module95Choice, ChoiceStateTriggers) {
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
        {"low gauge", 99, 1, 0x100, 0, 0, 0, 20.0f, true, 0x100},
        {"low gauge, emergency taken", 99, 1, 0x20, 0, 0, 0, 20.0f, false, 0x20},
        {"low gauge, none left", 99, 0, 0x20, 0, 0, 0, 20.0f, false, 0x20},
        {"a fifth exactly", 100, 1, 0x20, 0, 0, 0, 20.0f, false, 0x20},
        {"part mask changed", 500, 1, 0x20, 1, 0, 0, 20.0f, true, 0x20},
        {"attacked", 500, 1, 0x20, 0, 1, 0, 20.0f, true, 0x20},
        {"attacked, countered", 500, 1, 0x08, 0, 3, 0, 20.0f, false, 0x08},
        {"far, nothing chosen", 500, 1, 0, 0, 0, 0, 25.01f, true, 0},
        {"far, chain chosen", 500, 1, 0x100, 0, 0, 0, 25.01f, false, 0x100},
        {"20 after the chain", 500, 1, 0x120, 0, 0, 0, 20.0f, true, 0x20},
        {"20.01 after the chain", 500, 1, 0x100, 0, 0, 0, 20.01f, false, 0x100},
        {"busy", 500, 1, 0x20, 0, 0, kBusy, 20.0f, true, 0x20},
        {"busy, chosen", 500, 1, 0x02, 0, 0, kBusy, 20.0f, false, 0x02},
        {"busy half", 500, 1, 0x02, 0, 0, half, 20.0f, true, 0x02},
        {"busy half, chosen", 500, 1, 0x04, 0, 0, half, 20.0f, false, 0x04},
        {"busy over", 500, 1, 0x06, 0, 0, kBusyHalf, 22.0f, true, 0},
        {"move choice over", 500, 1, 0x124, 0, 0, 0, 22.0f, true, 0},
        {"counter over", 500, 1, 0x108, 0, 0, 0, 22.0f, true, 0},
        {"busy, chosen, counter over", 500, 1, 0x0A, 0, 0, kBusy, 20.0f, true, 0},
        {"nothing", 500, 1, 0x20, 0, 0, 0, 40.0f, false, 0x20},
    };
    for (const Case& c : cases) {
        reset();
        auto& react = fake(m95::enemy_module_react);
        distance(c.dist);
        put16(own + rec::kHp, static_cast<uint16_t>(c.hp));
        put8(kChoice + em::kAiReserve, c.reserve);
        put16(kChoice + em::kAiReactFlags, c.flags);
        put32(other + rec::kFlags, kStance | (c.bits << 19));
        put32(own + rec::kFlags2, c.status);
        put8(kChoice + em::kAiMaskChanged, 7);
        mask_->returns(c.mask_change);
        call(m95::enemy_module_alt_state, {kChoice});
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

TEST_F(Module95Choice, FarChainRunsThroughTheEffectBitsOnceTheChoiceIsLetGo) {
    distance(40.0f);
    call(m95::enemy_module_alt_state, {kChoice});
    EXPECT_EQ(get8(own + rec::kActionState), 11u);
    EXPECT_EQ(get8(own + rec::kMoveIndex), 30u);
    EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 0x100u);
    call(m95::enemy_module_alt_state, {kChoice});  // chosen: kept while far
    EXPECT_EQ(get8(own + rec::kMoveIndex), 30u);
    put8(own + kEffectBits, 0x01);
    distance(20.0f);
    draws = {0};
    call(m95::enemy_module_alt_state, {kChoice});  // near: the chain is dropped
    EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 0u);
    EXPECT_EQ(get8(own + rec::kActionState), 0u);
    distance(30.0f);
    call(m95::enemy_module_alt_state, {kChoice});
    EXPECT_EQ(get8(own + rec::kMoveIndex), 31u);
}

TEST_F(Module95Choice, SpawnGateAndParking) {
    auto& react = fake(m95::enemy_module_react);
    side(true);
    put8(kChoice + em::kAiReserve, 0);
    call(m95::enemy_module_spawn_alt, {kChoice});
    ASSERT_EQ(clear_->count(), 1u);
    EXPECT_EQ(clear_->call().a[0], kChoice);
    EXPECT_EQ(get8(kChoice + em::kAiReserve), 1u);
    ASSERT_EQ(react.count(), 1u);
    EXPECT_EQ(react.call().a[1], sym::combatant_a);
    EXPECT_EQ(react.call().a[2], sym::combatant_b);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kChoice);
    EXPECT_EQ(goto_->call().a[1], m95::enemy_module_alt_state);

    call(m95::enemy_module_spawn, {kSteer});
    EXPECT_EQ(clear_->call(1).a[0], kSteer);
    EXPECT_EQ(goto_->call(1).a[1], m95::enemy_module_main_state);

    // A skipped turn chooses again at once; a link code or phase 6 holds the choice.
    distance(40.0f);
    ASSERT_NO_FATAL_FAILURE(expect_choice_frame(m95::enemy_module_alt_state, react));
}

TEST_F(Module95Choice, Kind49GetsThisModulesProcessesAndDefaultKindAction) {
    expect_kind_processes(49, m95::enemy_choice_descriptor, m95::enemy_steer_descriptor, m95::enemy_module_spawn_alt,
                          m95::enemy_module_spawn);
    expect_default_kind_action();
}

}  // namespace
