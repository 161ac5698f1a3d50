// The enemy module of game file 64: the far walk along its remembered heading
// with the wall probe, the walk limit, the stop countdown with its B press and
// re-aim, the long-range A budget, engagement and the attack answer, the
// close-range sub-states with the hit-count opening and the directed move
// request, the move choice, the choice state's triggers, and the kind's
// processes and kind action.
#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m64 = sym::enemy64;

constexpr uint32_t kS31 = 0x80000000u, kS28 = 0x10000000u;
constexpr uint32_t kStance = 0x00200000u;
constexpr uint32_t kWalkFrames = 0xAC, kBudget = 0x98;

double turn(uint32_t h) { return 2.0 * M_PI * static_cast<double>(h & 0x1FFF) / 8192.0; }
class Module64 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m64::enemy_module_main_state;
        atan2_ = &fake(sym::angle_atan2).does([this](uint8_t*, MipsContext* c) { c->r2 = atan2_result; });
        put16(kChoice + kBudget, 3);
    }
    void near(uint8_t sub, float dist = 10.0f) {
        distance(dist);
        put8(kSteer + em::kAiEngaged, 1);
        put8(kSteer + em::kAiSubstate, sub);
    }
    int16_t s16_at(uint32_t a) const { return static_cast<int16_t>(get16(a)); }

    uint32_t atan2_result = 0;
    testkit::Fake* atan2_ = nullptr;
};

using Module64Walk = Module64;

TEST_F(Module64Walk, WalksAlongItsHeadingWithZHeldWhileTheWayIsClear) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        distance(30.0f);
        angle = 0x1000;                          // the opponent is not what the walk follows
        put16(kSteer + em::kAiHeading, 0x2400);  // kept to 13 bits for the probe
        put16(kSteer + kWalkFrames, 5);
        put8(kSteer + em::kAiMoveLatch, 1);
        put8(own + em::kStateByte, 0xF2);
        const uint32_t idle = a ? kInputB : kInputA;
        steer();
        EXPECT_EQ(get16(input + em::kInputHeld), 0x2000u) << a;
        EXPECT_EQ(stick_x(), stick_x_toward(0x400, 40.0f)) << a;
        EXPECT_EQ(stick_y(), stick_y_toward(0x400, 40.0f)) << a;
        EXPECT_EQ(get16(idle + em::kInputHeld), 0u) << a;
        EXPECT_EQ(get16(kSteer + kWalkFrames), 6u) << a;
        EXPECT_EQ(get16(kSteer + em::kAiHeading), 0x2400u) << a;  // kept
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u) << a;
        EXPECT_EQ(get8(own + em::kStateByte), 0xF0u) << a;
        EXPECT_EQ(angle_->count(), 0u) << a;
        ASSERT_EQ(probe_->count(), 1u);
        const auto& p = probe_->call();
        EXPECT_EQ(p.f12, 10.0f);
        EXPECT_EQ(p.f14, 2.0f);
        EXPECT_EQ(p.a[2], game::f32_bits(-4.0f));
        EXPECT_EQ(p.a[3], game::f32_bits(10.0f + 20.0f * static_cast<float>(std::cos(turn(0x400)))));
        EXPECT_EQ(p.stack[0], game::f32_bits(2.0f));
        EXPECT_EQ(p.stack[1], game::f32_bits(-4.0f + 20.0f * static_cast<float>(std::sin(turn(0x400)))));
        ASSERT_EQ(wait_alt_->count(), 1u);
        EXPECT_EQ(wait_alt_->call().a[1], own);
        EXPECT_EQ(wait_alt_->call().a[2], input);
        EXPECT_EQ(wait_alt_->call().a[3], 10u);
    }
}

TEST_F(Module64Walk, AWallOrTheWalkLimitStartsATwentyFrameStop) {
    struct Case {
        const char* what;
        int16_t walked;
        uint32_t blocked;
        int16_t stop_after, walked_after;
        bool walks;
    };
    const Case cases[] = {
        {"frame 41 walks", 40, 0, 0, 41, true},
        {"frame 42 stops", 41, 0, 20, 42, false},
        {"blocked", 3, 1, 20, 3, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(30.0f);
        put16(kSteer + kWalkFrames, static_cast<uint16_t>(c.walked));
        if (c.blocked) blocked.push_back(1);
        steer();
        EXPECT_EQ(s16_at(kSteer + em::kAiAuxAngle), c.stop_after) << c.what;
        EXPECT_EQ(s16_at(kSteer + kWalkFrames), c.walked_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputHeld), c.walks ? 0x2000u : 0u) << c.what;
        EXPECT_EQ(get16(input + em::kInputStickX) != 0, c.walks) << c.what;  // heading 0: x is 40
    }
}

TEST_F(Module64Walk, StopCountsDownPressesBHalfwayAndReAims) {
    struct Case {
        const char* what;
        float dist;
        uint8_t engaged;
        int16_t stop, stop_after;
        uint16_t pressed;
        bool reaims;
    };
    const Case cases[] = {
        {"first stop frame", 30.0f, 0, 20, 19, 0, false},
        {"tenth", 30.0f, 0, 10, 9, 0x4000, false},
        {"last", 30.0f, 0, 1, 0, 0, true},
        {"inside 15 the stop still runs", 5.0f, 1, 10, 9, 0x4000, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        angle = 0x345;
        put8(kSteer + em::kAiEngaged, c.engaged);
        put8(kSteer + em::kAiSubstate, 1);
        put16(kSteer + em::kAiAuxAngle, static_cast<uint16_t>(c.stop));
        put16(kSteer + em::kAiHeading, 0x111);
        put16(kSteer + kWalkFrames, 30);
        put16(own + rec::kPower, 100);
        steer();
        EXPECT_EQ(s16_at(kSteer + em::kAiAuxAngle), c.stop_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(get16(kSteer + em::kAiHeading), c.reaims ? 0x345u : 0x111u) << c.what;
        EXPECT_EQ(get16(kSteer + kWalkFrames), c.reaims ? 0u : 30u) << c.what;
        EXPECT_EQ(probe_->count(), 0u) << c.what;
        EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), 1u) << c.what;
        EXPECT_EQ(circle_->count(), 0u) << c.what;
    }
}

TEST_F(Module64Walk, LongRangeAWithinItsBudget) {
    struct Case {
        const char* what;
        int16_t power;
        uint32_t faces;
        float dist;
        int16_t budget;
        uint16_t other_timer;
        bool press;
        size_t faces_calls;
    };
    const Case cases[] = {
        {"between 20 and 40", 100, 1, 20.5f, 1, 0, true, 1},
        {"exactly 20", 100, 1, 20.0f, 3, 0, false, 1},
        {"exactly 40", 100, 1, 40.0f, 3, 0, false, 1},
        {"budget spent", 100, 1, 30.0f, 0, 0, false, 1},
        {"opponent's timer runs", 100, 1, 30.0f, 3, 5, false, 1},
        {"not facing", 100, 0, 30.0f, 3, 0, false, 1},
        {"not full power", 99, 1, 30.0f, 3, 0, false, 0},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        faces_->returns(c.faces);
        put16(kChoice + kBudget, static_cast<uint16_t>(c.budget));
        put16(other + rec::kStatusCounter, c.other_timer);
        put8(own + em::kStateByte, 0x07);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.press ? 0x8000u : 0u) << c.what;
        EXPECT_EQ(s16_at(kChoice + kBudget), c.press ? c.budget - 1 : c.budget) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.press ? 0x04u : 0x07u) << c.what;
        EXPECT_EQ(get16(input + em::kInputHeld), c.press ? 0u : 0x2000u) << c.what;
        EXPECT_EQ(faces_->count(), c.faces_calls) << c.what;
        EXPECT_EQ(get16(kSteer + kWalkFrames), 1u) << c.what;
    }
}

using Module64Steering = Module64;

TEST_F(Module64Steering, GateStopsTheSteering) {
    struct Case {
        const char* what;
        uint8_t phase;
        uint32_t flags;
        uint32_t waiting;
        uint8_t engaged_after;
        bool waited;
    };
    const Case cases[] = {
        {"phase 6", 6, kStance, 0, 1, false},         {"phase 11 lets go", 11, kStance, 0, 0, false},
        {"stance bits clear", 5, 0, 0, 1, false},     {"class 1", 5, kStance | (1u << 25), 0, 1, false},
        {"busy", 5, kStance | 0x20000u, 0, 1, false}, {"second wait", 5, kStance, 1, 1, true},
    };
    for (const Case& c : cases) {
        reset();
        near(1);
        put8(sym::battle_phase, c.phase);
        put32(own + rec::kFlags, c.flags);
        wait_alt_->returns(c.waiting);
        steer();
        EXPECT_EQ(wait_alt_->count(), c.waited ? 1u : 0u) << c.what;
        EXPECT_EQ(circle_->count(), 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
    }
}

TEST_F(Module64Steering, EngagesLetsGoAndAnswersAttacks) {
    struct Case {
        const char* what;
        float dist;
        uint8_t engaged;
        uint32_t other_flags;
        int16_t stage, power;
        uint8_t engaged_after, sub_after;
        uint16_t pressed;
        size_t circles;
        bool walks;
    };
    const Case cases[] = {
        {"exactly 15 walks", 15.0f, 0, kStance, 0, 0, 0, 0, 0, 0, true},
        {"entering only latches", 14.5f, 0, kStance, 0, 0, 1, 1, 0, 0, false},
        {"exactly 20 stays", 20.0f, 1, kStance, 0, 0, 1, 1, 0, 1, false},
        {"beyond 20 lets go", 20.5f, 1, kStance | 0x80000u, 11, 100, 0, 0, 0, 0, false},
        {"turned at stage 11", 10.0f, 1, kStance | 0x80000u, 11, 100, 1, 1, 0x8000, 0, false},
        {"turned at stage 11, low power", 10.0f, 1, kStance | 0x100000u, 11, 99, 1, 1, 0, 0, false},
        {"turned at stage 10 is not answered", 10.0f, 1, kStance | 0x80000u, 10, 50, 1, 1, 0, 1, false},
        {"class 2", 10.0f, 1, kStance | (2u << 25), 0, 100, 1, 1, 0x8000, 0, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        put8(kSteer + em::kAiEngaged, c.engaged);
        put8(kSteer + em::kAiSubstate, c.engaged);
        put32(other + rec::kFlags, c.other_flags);
        put16(other + rec::kLyingCounter, static_cast<uint16_t>(c.stage));
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put8(own + rec::kLinksActing, 2);  // an opening of move zone or circling
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(circle_->count(), c.circles) << c.what;
        EXPECT_EQ(get16(input + em::kInputHeld) == 0x2000, c.walks) << c.what;
        if (c.circles) {
            EXPECT_EQ(circle_->call().a[0], kSteer);
            EXPECT_EQ(circle_->call().a[1], input);
            EXPECT_EQ(circle_->call().a[2], 8u);
        }
    }
}

TEST_F(Module64Steering, CloseRangeSubStates) {
    struct Case {
        const char* what;
        uint8_t sub, hits;
        int16_t power;
        uint32_t status;
        uint8_t state_byte, mark, latch;
        uint32_t faces;
        uint8_t sub_after, mark_after, latch_after;
        uint16_t pressed;
        size_t zone, circles;
        uint32_t circle_mask;
    };
    const Case cases[] = {
        {"hit 1: R", 1, 1, 100, 0, 1, 9, 0, 0, 4, 9, 0, 0x10, 0, 0, 0},
        {"hit 7: R then directed", 1, 7, 0, 0, 1, 9, 0, 0, 5, 0, 0, 0x10, 0, 0, 0},
        {"hit 0, power 70", 1, 0, 70, 0, 1, 9, 0, 0, 1, 9, 0, 0, 0, 1, 8},
        {"hit 2, power 71: zone", 1, 2, 71, 0, 1, 9, 0, 0, 2, 9, 1, 0, 1, 0, 0},
        {"busy", 1, 1, 100, kS31, 1, 9, 0, 0, 3, 0, 0, 0, 0, 0, 0},
        {"waiting on the move", 2, 0, 0, 0, 1, 9, 1, 0, 2, 9, 1, 0, 0, 0, 0},
        {"move state 3 waits", 2, 0, 0, 0, 3, 9, 1, 0, 2, 9, 1, 0, 0, 0, 0},
        {"busy while waiting", 2, 0, 0, kS31, 1, 9, 1, 0, 3, 0, 1, 0, 0, 0, 0},
        {"move resolved wins over busy", 2, 0, 0, kS31, 2, 9, 1, 0, 4, 0, 1, 0, 0, 0, 0},
        {"move over wins over both", 2, 0, 0, kS31, 0, 9, 1, 0, 1, 0, 1, 0, 0, 0, 0},
        {"busy frames counted", 3, 0, 0, kS31, 1, 30, 0, 0, 3, 31, 0, 0, 0, 0, 0},
        {"busy frames over", 3, 0, 0, kS31, 1, 31, 0, 0, 4, 0, 0, 0, 0, 0, 0},
        {"all clear", 3, 0, 0, 0, 1, 5, 0, 0, 1, 5, 0, 0, 0, 0, 0},
        {"bit 29 keeps waiting", 3, 0, 0, 0x20000000u, 1, 5, 0, 0, 3, 5, 0, 0, 0, 0, 0},
        {"bit 30 keeps waiting", 3, 0, 0, 0x40000000u, 1, 5, 0, 0, 3, 5, 0, 0, 0, 0, 0},
        {"strike", 4, 0, 100, 0, 7, 9, 3, 1, 4, 9, 0, 0x8000, 0, 0, 0},
        {"not facing", 4, 0, 100, 0, 7, 9, 3, 0, 4, 9, 3, 0, 0, 1, 4},
        {"a latch of 2 resumes striking", 1, 1, 99, 0, 1, 9, 2, 1, 4, 9, 2, 0, 0, 1, 4},
        {"sub-state 0", 0, 1, 100, 0, 1, 9, 0, 1, 0, 9, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        near(c.sub);
        angle = 0x234;
        put8(own + rec::kLinksActing, c.hits);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put32(own + rec::kFlags2, c.status);
        put8(own + em::kStateByte, c.state_byte);
        put8(kSteer + em::kAiMark, c.mark);
        put8(kSteer + em::kAiMoveLatch, c.latch);
        put16(kSteer + em::kAiHeading, 0x111);
        put16(kSteer + kWalkFrames, 30);
        faces_->returns(c.faces);
        steer();
        const bool strike = c.pressed == 0x8000;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.mark_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(zone_->count(), c.zone) << c.what;
        EXPECT_EQ(circle_->count(), c.circles) << c.what;
        if (c.circles) {
            EXPECT_EQ(circle_->call().a[2], c.circle_mask) << c.what;
        }
        // A strike clears the move state and aims the next walk at the opponent.
        EXPECT_EQ(get8(own + em::kStateByte), strike ? c.state_byte & ~3u : c.state_byte) << c.what;
        EXPECT_EQ(get16(kSteer + em::kAiHeading), strike ? 0x234u : 0x111u) << c.what;
        EXPECT_EQ(get16(kSteer + kWalkFrames), strike ? 0u : 30u) << c.what;
        EXPECT_EQ(get8(own + rec::kGestureState), 0u) << c.what;
        EXPECT_EQ(timed_->count(), 0u) << c.what;
    }
}

TEST_F(Module64Steering, DirectedMoveRequestAQuarterTurnOffTheOpponent) {
    struct Case {
        uint32_t status;
        uint8_t sub_after;
    };
    const Case cases[] = {{0, 1}, {kS31 | kS28, 4}, {kS31, 5}, {kS28, 1}};
    for (const Case& c : cases) {
        reset();
        near(5);
        angle = 0x300;
        put16(sym::camera_view_yaw, 0x700);  // V = 0x100
        atan2_result = 0x50;
        put32(own + rec::kFlags2, c.status);
        put8(kSteer + em::kAiMark, 0xFF);
        put8(own + rec::kGestureFrames, 9);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << std::hex << c.status;
        EXPECT_EQ(get8(kSteer + em::kAiMark), 0u);  // counts on, wrapping
        EXPECT_EQ(get8(own + rec::kGestureState), 3u);
        EXPECT_EQ(get8(own + rec::kGestureFrames), 0u);
        EXPECT_EQ(get16(own + rec::kGestureAngle), 0x1F50u);  // 0x50 - V, 13 bits
        EXPECT_EQ(angle_->count(), 2u);
        // The full-tilt stick of heading 0xB00, scaled down by 20 in double precision.
        const float c80 = 80.0f * static_cast<float>(std::cos(turn(0xB00)));
        const float s80 = 80.0f * static_cast<float>(std::sin(turn(0xB00)));
        ASSERT_EQ(atan2_->count(), 1u);
        EXPECT_EQ(atan2_->call().f12, static_cast<float>(static_cast<double>(c80) / 20.0));
        EXPECT_EQ(atan2_->call().f14, static_cast<float>(static_cast<double>(s80) / 20.0));
        EXPECT_EQ(get16(input + em::kInputPressed), 0u);
    }
}

using Module64Choice = Module64;

TEST_F(Module64Choice, ReactChoosesByDistanceAttackBusyAndDraws) {
    struct Case {
        const char* what;
        float dist;
        uint16_t other_timer;
        uint32_t other_flags, status;
        int16_t hp;
        std::vector<uint32_t> draws;
        uint8_t state, move;
        uint16_t flags_after;
        size_t random_moves;
        std::vector<uint32_t> modes;
    };
    const Case cases[] = {
        {"beyond 20, timer clear", 20.5f, 0, 0x80000u, kS31, 50, {}, 19, 7, 0x105, 0, {}},
        {"beyond 20, timer runs, turned", 20.5f, 1, 0x80000u, kS31, 500, {}, 0xEE, 6, 0x08, 1, {}},
        {"exactly 20, turned", 20.0f, 0, 0x100000u, 0, 500, {}, 0xEE, 6, 0x08, 1, {}},
        {"class 2 is not turned", 10.0f, 0, (2u << 25), 0, 500, {1, 0}, 1, 6, 0x105, 0, {0}},
        {"busy", 10.0f, 0, 0, kS31, 500, {1}, 2, 6, 0x02, 0, {1}},
        {"draw 0 on a low gauge", 10.0f, 0, 0, 0, 99, {0}, 0, 6, 0x105, 0, {2}},
        {"draw 0, a fifth exactly", 10.0f, 0, 0, 0, 100, {0, 1}, 1, 6, 0x105, 0, {1}},
        {"draw 1 on a low gauge", 10.0f, 0, 0, 0, 99, {1, 0}, 1, 6, 0x105, 0, {0}},
    };
    for (const Case& c : cases) {
        reset();
        choose_->does([this](uint8_t*, MipsContext*) { put8(own + rec::kMoveIndex, 6); });
        distance(c.dist);
        put16(other + rec::kStatusCounter, c.other_timer);
        put32(other + rec::kFlags, c.other_flags);
        put32(own + rec::kFlags2, c.status);
        put16(own + rec::kHp, static_cast<uint16_t>(c.hp));
        put8(own + rec::kActionState, 0xEE);
        put8(own + rec::kMoveIndex, 6);
        put16(kChoice + em::kAiReactFlags, 0x105);
        draws.assign(c.draws.begin(), c.draws.end());
        call(m64::enemy_module_react, {kChoice, own, other});
        expect_chosen(c.state, c.move, c.what);
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(random_move_->count(), c.random_moves) << c.what;
        if (c.random_moves) {
            EXPECT_EQ(random_move_->call().a[0], own);
        }
        EXPECT_EQ(random_->count(), c.draws.size()) << c.what;
        expect_modes(c.modes, c.what);
        EXPECT_EQ(pick_->count(), 0u);
    }
}

TEST_F(Module64Choice, SpawnsStartTheirStates) {
    int16_t budget_at_react = 0;
    auto& react = fake(m64::enemy_module_react).does([&](uint8_t*, MipsContext*) {
        budget_at_react = s16_at(kChoice + kBudget);
    });
    put16(kChoice + kBudget, 0);
    clear_->does([this](uint8_t*, MipsContext*) { put16(kChoice + kBudget, 0x7777); });
    call(m64::enemy_module_spawn_alt, {kChoice});
    EXPECT_EQ(budget_at_react, 3);  // set after the action fields were cleared
    ASSERT_EQ(clear_->count(), 1u);
    EXPECT_EQ(clear_->call().a[0], kChoice);
    ASSERT_EQ(react.count(), 1u);
    EXPECT_EQ(react.call().a[0], kChoice);
    EXPECT_EQ(react.call().a[1], own);
    EXPECT_EQ(react.call().a[2], other);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], m64::enemy_module_alt_state);

    // The steering spawn aims the first walk at the opponent.
    clear_->does([](uint8_t*, MipsContext*) {});
    angle = 0x1234;
    call(m64::enemy_module_spawn, {kSteer});
    ASSERT_EQ(clear_->count(), 2u);
    EXPECT_EQ(clear_->call(1).a[0], kSteer);
    EXPECT_EQ(get16(kSteer + em::kAiHeading), 0x1234u);
    ASSERT_EQ(goto_->count(), 2u);
    EXPECT_EQ(goto_->call(1).a[0], kSteer);
    EXPECT_EQ(goto_->call(1).a[1], m64::enemy_module_main_state);
}

TEST_F(Module64Choice, ChoiceStateWaitsHoldsAndParks) {
    expect_choice_frame(m64::enemy_module_alt_state, fake(m64::enemy_module_react));
}

TEST_F(Module64Choice, ChoiceStateTriggers) {
    struct Case {
        const char* what;
        float dist;
        uint16_t flags;
        uint32_t mask_change;
        uint16_t other_timer;
        int16_t budget;
        uint32_t other_flags, status;
        uint8_t aux;
        size_t reacts;
        uint16_t flags_after;
        uint8_t substate_after;
    };
    const Case cases[] = {
        {"part mask changed", 10.0f, 0x08, 1, 0, 3, 0x80000u, 0, 5, 1, 0x08, 9},
        {"long range pending", 25.0f, 0, 0, 0, 3, 0, 0, 5, 1, 0x100, 9},
        {"long range, budget spent", 25.0f, 0, 0, 0, 0, 0, 0, 5, 0, 0, 9},
        {"long range, opponent's timer", 25.0f, 0, 0, 1, 3, 0, 0, 5, 0, 0, 9},
        {"long range, flags set", 25.0f, 0x08, 0, 0, 3, 0x80000u, 0, 5, 0, 0x08, 9},
        {"back within 20", 20.0f, 0x108, 0, 0, 3, 0x80000u, 0, 5, 1, 0x08, 9},
        {"back within 20, busy flag", 20.0f, 0x102, 0, 0, 3, 0, 0, 5, 1, 0x02, 9},
        {"turned, not countered", 10.0f, 0x02, 0, 0, 3, 0x100000u, kS31, 5, 1, 0x02, 9},
        {"turned, countered", 10.0f, 0x08, 0, 0, 3, 0x100000u, 0, 5, 0, 0x08, 9},
        {"class 2 is not turned", 10.0f, 0, 0, 0, 3, (2u << 25), 0, 5, 0, 0, 9},
        {"counter over", 10.0f, 0x0A, 0, 0, 3, 0, kS31, 5, 1, 0x02, 9},
        {"busy, not chosen for", 10.0f, 0, 0, 0, 3, 0, kS31, 5, 1, 0, 9},
        {"busy, chosen for", 10.0f, 0x02, 0, 0, 3, 0, kS31, 5, 0, 0x02, 9},
        {"busy second half, not chosen for", 10.0f, 0x02, 0, 0, 3, 0, kS31 | kS28, 5, 1, 0x02, 9},
        {"busy second half, chosen for", 10.0f, 0x04, 0, 0, 3, 0, kS31 | kS28, 5, 0, 0x04, 9},
        {"busy over", 10.0f, 0x04, 0, 0, 3, 0, kS28, 5, 1, 0, 5},
        {"nothing", 10.0f, 0x01, 0, 0, 3, 0, 0, 5, 0, 0x01, 9},
    };
    for (const Case& c : cases) {
        reset();
        auto& react = fake(m64::enemy_module_react);
        distance(c.dist);
        put16(kChoice + em::kAiReactFlags, c.flags);
        put8(kChoice + em::kAiMaskChanged, 7);
        mask_->returns(c.mask_change);
        put16(other + rec::kStatusCounter, c.other_timer);
        put16(kChoice + kBudget, static_cast<uint16_t>(c.budget));
        put32(other + rec::kFlags, c.other_flags);
        put32(own + rec::kFlags2, c.status);
        put8(kChoice + em::kAiSubstate, 9);
        put8(kChoice + em::kAiSubstateAux, c.aux);
        call(m64::enemy_module_alt_state, {kChoice});
        EXPECT_EQ(react.count(), c.reacts) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiMaskChanged), c.mask_change ? 0u : 7u) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiSubstate), c.substate_after) << c.what;
        ASSERT_EQ(mask_->count(), 1u) << c.what;
        EXPECT_EQ(mask_->call().a[1], own);
        if (c.reacts) {
            EXPECT_EQ(react.call().a[1], own) << c.what;
            EXPECT_EQ(react.call().a[2], other) << c.what;
        }
    }
}

using Module64KindAction = Module64;

// Kind 86 gets this module's two processes, and its kind action is the
// battle overlay's default pick alone, whatever the record's step.
TEST_F(Module64KindAction, Kind86ProcessesAndDefaultAction) {
    expect_kind_processes(86, sym::enemy64::enemy_choice_descriptor, sym::enemy64::enemy_steer_descriptor,
                          sym::enemy64::enemy_module_spawn_alt, sym::enemy64::enemy_module_spawn);

    constexpr uint32_t kQ = 0x80302000;
    put8(kQ + em::kKindActionResult, 0xEE);
    put8(sym::combatant_b + em::kKindActionStep, 2);
    put16(sym::combatant_b + rec::kPower, 100);
    call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b});
    ASSERT_EQ(default_->count(), 1u);
    EXPECT_EQ(default_->call().a[0], kQ);
    EXPECT_EQ(default_->call().a[1], sym::combatant_b);
    EXPECT_EQ(get8(kQ + em::kKindActionResult), 0xEEu);
    EXPECT_EQ(get8(sym::combatant_b + em::kKindActionStep), 2u);
}

}  // namespace
