// The enemy module of game file 90: the wait check, the choice between far
// and close mode by distance, latch and fight clock, the far walk's rhythm
// and Z hold (resting at the bottom of its range), the far strikes and their
// budget, the close engagement (openings, timed step, zone, wait, strike),
// the move choice, the choice state's rows, the spawns and kind 326's binding.
#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m90 = sym::enemy90;

constexpr uint32_t kFarStrikes = 0x98;  // choice process s16
constexpr uint32_t kOpeningTime = 0x312;
constexpr uint32_t kStatusSet = 0x80000000u, kStatusHalf = 0x10000000u;
constexpr uint32_t kStance = 0x00200000u, kAttackBits = 0x00080000u, kClass2 = 2u << 25;

class Module90 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m90::enemy_module_main_state;
        put32(other + rec::kFlags, kStance);
        put16(kChoice + kFarStrikes, 5);
    }
    void clock(uint32_t f) { put32(kSteer + em::kAiClock, f); }
    // Engaged in close mode at state `st` (the clock in its close half).
    void engaged(uint8_t st, float d = 10.0f) {
        distance(d);
        clock(0x100);
        put8(kSteer + em::kAiEngaged, 1);
        put8(kSteer + em::kAiSubstate, st);
    }
};

using Module90Steering = Module90;

TEST_F(Module90Steering, EachSideWalksItsOwnInputAfterTheWaitCheck) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        put16(sym::camera_view_yaw, 0x400);  // V = 0x400
        angle = 0x300;
        distance(30.0f);
        clock(200);
        const uint32_t idle = a ? kInputB : kInputA;
        put16(idle + em::kInputStickX, 0x1234);
        steer();
        expect_stick(0x700, 40.0f, a ? "side A" : "side B");
        EXPECT_EQ(get16(idle + em::kInputStickX), 0x1234u);
        ASSERT_EQ(wait_->count(), 1u);
        EXPECT_EQ(wait_->call().a[0], kSteer);
        EXPECT_EQ(wait_->call().a[1], own);
        EXPECT_EQ(wait_->call().a[2], input);
        EXPECT_EQ(wait_->call().a[3], 30u);
        EXPECT_EQ(wait_alt_->count(), 0u);
    }
    for (uint32_t waiting : {1u, 2u}) {
        reset();
        distance(30.0f);
        clock(200);
        wait_->returns(waiting);
        steer();
        EXPECT_EQ(get16(input + em::kInputStickX), 0u) << waiting;
        EXPECT_EQ(angle_->count(), 0u) << waiting;
    }
}

TEST_F(Module90Steering, CloseModeNeedsNearnessOrTheLatchAndTheClocksCloseHalf) {
    struct Case {
        const char* what;
        float dist;
        uint8_t engaged;
        uint32_t clock;
        bool close;
        uint8_t engaged_after, state_after;
    };
    const Case cases[] = {
        {"below 15 in the close half latches", 14.99f, 0, 0x1C8, true, 1, 1},
        {"exactly 15 is far", 15.0f, 0, 0x1C8, false, 0, 0},
        {"latched beyond 20 lets go", 40.0f, 1, 0x1C8, true, 0, 0},
        {"below 15 in the far half", 10.0f, 0, 0x0C8, false, 0, 0},
        {"latched in the far half stays latched", 10.0f, 1, 0x2C8, false, 1, 2},
    };
    for (const Case& c : cases) {
        reset();
        angle = 0x400;
        distance(c.dist);
        clock(c.clock);
        put8(kSteer + em::kAiEngaged, c.engaged);
        put8(kSteer + em::kAiSubstate, c.engaged ? 2 : 0);
        put8(own + em::kStateByte, 1);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.state_after) << c.what;
        if (c.close)
            EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;
        else
            expect_stick(0x400, 40.0f, c.what);
    }
}

TEST_F(Module90Steering, FarWalkMovesInFrames161To255AndHoldsZ) {
    struct Case {
        const char* what;
        uint32_t clock;
        float dist;
        int16_t hold;
        bool moves;
        uint16_t held;
        int16_t hold_after;
    };
    const Case cases[] = {
        {"frame 160 stands", 160, 60.0f, 5, false, 0, 5},
        {"frame 161 walks", 161, 30.0f, 0, true, 0, -1},
        {"frame 255, last held frame", 255, 30.0f, 1, true, em::kButtonZ, 0},
        {"falls below zero", 0x2B0, 30.0f, -7, true, 0, -8},
        {"exactly 50 does not rearm", 200, 50.0f, 5, true, em::kButtonZ, 4},
        {"beyond 50 rearms", 200, 50.01f, -7, true, em::kButtonZ, 29},
        {"the count rests at the bottom instead of wrapping into a long hold", 200, 30.0f, -32768, true, 0, -32768},
        {"one above the bottom", 200, 30.0f, -32767, true, 0, -32768},
    };
    for (const Case& c : cases) {
        reset();
        angle = 0x400;
        distance(c.dist);
        clock(c.clock);
        put16(kSteer + em::kAiHoldCount, static_cast<uint16_t>(c.hold));
        put8(kSteer + em::kAiMoveLatch, 1);
        put8(own + em::kStateByte, 0xF6);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), 0xF4u) << c.what;
        EXPECT_EQ(static_cast<int16_t>(get16(kSteer + em::kAiHoldCount)), c.hold_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputHeld), c.held) << c.what;
        if (c.moves)
            expect_stick(0x400, 40.0f, c.what);
        else
            EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;
        EXPECT_EQ(faces_->count(), 0u) << c.what;  // no power
    }
}

TEST_F(Module90Steering, FarStrikeSpendsTheChoiceProcesssBudget) {
    struct Case {
        const char* what;
        int16_t power;
        uint32_t faces;
        int16_t budget;
        float dist;
        bool press;
        size_t faces_calls;
    };
    const Case cases[] = {
        {"below 25", 100, 1, 5, 24.99f, true, 1},   {"close range in the far half", 100, 1, 1, 10.0f, true, 1},
        {"exactly 25", 100, 1, 5, 25.0f, false, 1}, {"budget spent", 100, 1, 0, 20.0f, false, 1},
        {"not facing", 100, 0, 5, 20.0f, false, 1}, {"below full power", 99, 1, 5, 20.0f, false, 0},
    };
    for (const Case& c : cases) {
        reset();
        angle = 0x400;
        distance(c.dist);
        clock(200);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put16(kChoice + kFarStrikes, static_cast<uint16_t>(c.budget));
        put8(own + em::kStateByte, 0xF3);
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.press ? em::kButtonA : 0u) << c.what;
        EXPECT_EQ(get16(kChoice + kFarStrikes), static_cast<uint16_t>(c.budget - (c.press ? 1 : 0))) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.press ? 0xF0u : 0xF3u) << c.what;
        EXPECT_EQ(faces_->count(), c.faces_calls) << c.what;
        if (c.faces_calls) EXPECT_EQ(faces_->call().a[0], kSteer);
        expect_stick(0x400, 40.0f, c.what);  // the walk comes first
    }
}

TEST_F(Module90Steering, CloseEngagement) {
    struct Case {
        const char* what;
        uint8_t state;
        float dist;
        uint32_t status, other_flags;
        int16_t opening_time, power;
        uint8_t bits, latch;
        uint32_t faces;
        uint16_t pressed;
        uint8_t state_after, latch_after, engaged_after;
        size_t zone, timed;
    };
    const Case cases[] = {
        {"opening: A", 2, 10.0f, 0, kStance | kAttackBits, 11, 100, 1, 2, 1, em::kButtonA, 2, 2, 1, 0, 0},
        {"class 2 below full power", 2, 10.0f, 0, kStance | kClass2, 0, 99, 1, 2, 1, 0, 2, 2, 1, 0, 0},
        {"attack bits held 10 are no opening", 2, 10.0f, 0, kStance | kAttackBits, 10, 100, 0, 0, 0, 0, 1, 0, 1, 0, 0},
        {"exactly 20 stays", 1, 20.0f, 0, kStance, 0, 70, 1, 0, 0, 0, 1, 0, 1, 0, 1},
        {"beyond 20 lets go", 1, 20.01f, 0, kStance | kClass2, 0, 100, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        {"1: status", 1, 10.0f, kStatusSet, kStance, 0, 70, 1, 0, 0, 0, 3, 0, 1, 0, 0},
        {"1: timed step below 71", 1, 10.0f, 0, kStance, 0, 70, 1, 0, 0, 0, 1, 0, 1, 0, 1},
        {"1: zone from 71", 1, 10.0f, 0, kStance, 0, 71, 1, 0, 0, 0, 2, 1, 1, 1, 0},
        {"2: ready", 2, 10.0f, 0, kStance, 0, 70, 2, 1, 0, 0, 3, 1, 1, 0, 0},
        {"2: dropped", 2, 10.0f, 0, kStance, 0, 70, 0, 1, 0, 0, 1, 1, 1, 0, 0},
        {"2: waiting", 2, 10.0f, 0, kStance, 0, 70, 1, 1, 0, 0, 2, 1, 1, 0, 0},
        {"2: status, dropped", 2, 10.0f, kStatusSet, kStance, 0, 70, 0, 1, 0, 0, 1, 1, 1, 0, 0},
        {"2: status, waiting", 2, 10.0f, kStatusSet, kStance, 0, 70, 1, 1, 0, 0, 3, 1, 1, 0, 0},
        {"3: strike", 3, 10.0f, 0, kStance, 0, 100, 2, 1, 1, em::kButtonA, 3, 0, 1, 0, 0},
        {"3: not facing", 3, 10.0f, 0, kStance, 0, 100, 2, 1, 0, 0, 3, 1, 1, 0, 0},
        {"3: below full power", 3, 10.0f, 0, kStance, 0, 99, 2, 1, 1, 0, 3, 1, 1, 0, 0},
        {"resumed zone strikes from 1", 1, 10.0f, 0, kStance, 0, 100, 2, 2, 1, em::kButtonA, 3, 0, 1, 0, 0},
        {"0 does nothing", 0, 10.0f, 0, kStance, 0, 100, 2, 0, 1, 0, 0, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        engaged(c.state, c.dist);
        put32(own + rec::kFlags2, c.status);
        put32(other + rec::kFlags, c.other_flags);
        put16(other + kOpeningTime, static_cast<uint16_t>(c.opening_time));
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put8(own + em::kStateByte, 0xF0 | c.bits);
        put8(kSteer + em::kAiMoveLatch, c.latch);
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.state_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        const bool struck = c.pressed == em::kButtonA && c.other_flags == kStance;
        EXPECT_EQ(get8(own + em::kStateByte), struck ? 0xF0u : 0xF0u | c.bits) << c.what;
        ASSERT_EQ(zone_->count(), c.zone) << c.what;
        if (c.zone) {
            EXPECT_EQ(zone_->call().a[0], input);
            EXPECT_EQ(zone_->call().a[1], own);
        }
        ASSERT_EQ(timed_->count(), c.timed) << c.what;
        if (c.timed) {
            EXPECT_EQ(timed_->call().a[0], kSteer);
            EXPECT_EQ(timed_->call().a[1], input);
            EXPECT_EQ(timed_->call().a[2], 7u);
        }
        EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;
    }
}

using Module90Choice = Module90;

TEST_F(Module90Choice, ReactTakesTheFarMoveBeyond15ThenAnswersOrDraws) {
    struct Case {
        const char* what;
        float dist;
        uint32_t other_flags, status;
        std::deque<uint32_t> draws;
        uint8_t state, move;
        uint16_t flags_after;
        size_t pick, choose;
        uint32_t mode;
    };
    const Case cases[] = {
        {"beyond 15: far move", 15.01f, kStance | kAttackBits, kStatusSet, {}, 19, 7, 0x10, 0, 0, 0},
        {"exactly 15: attack bits", 15.0f, kStance | kAttackBits, kStatusSet, {}, 0x55, 0x77, 0x18, 1, 0, 0},
        {"status", 10.0f, kStance, kStatusSet, {1}, 2, 0x77, 0x12, 0, 1, 1},
        {"draw 7: action 1", 10.0f, kStance, 0, {7, 0}, 1, 0x77, 0x10, 0, 1, 0},
        {"draw 9: action 1", 10.0f, kStance | kClass2, 0, {9, 1}, 1, 0x77, 0x10, 0, 1, 1},
        {"draw 6: action 0", 10.0f, kStance, 0, {6}, 0, 0x77, 0x10, 0, 1, 1},
        {"draw 0: action 0", 10.0f, kStance, 0, {0}, 0, 0x77, 0x10, 0, 1, 1},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        put32(other + rec::kFlags, c.other_flags);
        put32(own + rec::kFlags2, c.status);
        put16(kChoice + em::kAiReactFlags, 0x10);
        put8(own + rec::kActionState, 0x55);
        put8(own + rec::kMoveIndex, 0x77);
        draws = c.draws;
        call(m90::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(get8(own + rec::kActionState), c.state) << c.what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), c.move) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), c.move) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        ASSERT_EQ(random_->count(), c.draws.size()) << c.what;
        if (c.status == 0 && c.dist <= 15.0f) {
            EXPECT_EQ(random_->call(0).a[0], 10u) << c.what;
            if (random_->count() > 1) EXPECT_EQ(random_->call(1).a[0], 2u) << c.what;
        }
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

TEST_F(Module90Choice, SpawnsGrantFiveFarStrikesAndKind326) {
    int32_t budget_at_react = -1;
    auto& react = fake(m90::enemy_module_react).does([&](uint8_t*, MipsContext*) {
        budget_at_react = static_cast<int16_t>(get16(kChoice + kFarStrikes));
    });
    put16(kChoice + kFarStrikes, 0);
    put8(kChoice + 0x92, 5);
    put8(kChoice + 0x93, 6);
    put16(kChoice + em::kAiReactFlags, 0x8);
    call(m90::enemy_module_spawn_alt, {kChoice});
    EXPECT_EQ(budget_at_react, 5);
    EXPECT_EQ(get8(kChoice + 0x92), 0u);
    EXPECT_EQ(get8(kChoice + 0x93), 0u);
    EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 0x8u);
    EXPECT_EQ(clear_->count(), 0u);
    ASSERT_EQ(react.count(), 1u);
    EXPECT_EQ(react.call().a[1], own);
    EXPECT_EQ(react.call().a[2], other);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kChoice);
    EXPECT_EQ(goto_->call().a[1], m90::enemy_module_alt_state);

    call(m90::enemy_module_spawn, {kSteer});
    ASSERT_EQ(clear_->count(), 1u);
    EXPECT_EQ(clear_->call().a[0], kSteer);
    EXPECT_EQ(goto_->call(1).a[1], m90::enemy_module_main_state);

    // Kind 326's question runs the three-step cycle.
    constexpr uint32_t kQ = 0x80302000;
    put16(kFighterB + 0x36, 326);
    put16(own + rec::kPower, 99);
    const uint32_t answers[] = {0, 0xEE, 0};  // nothing, the default pick (its fake answers nothing), no power
    for (uint32_t expected : answers) {
        put8(kQ + em::kKindActionResult, 0xEE);
        call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b});
        EXPECT_EQ(get8(kQ + em::kKindActionResult), expected);
    }
    EXPECT_EQ(default_->count(), 1u);
    EXPECT_EQ(get8(own + em::kKindActionStep), 0u);
}

TEST_F(Module90Choice, ChoiceStateGateAndParking) {
    distance(30.0f);  // far: nothing else in the frame of the skipped turn either
    ASSERT_NO_FATAL_FAILURE(expect_choice_frame(m90::enemy_module_alt_state, fake(m90::enemy_module_react)));
    EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 0u);
}

TEST_F(Module90Choice, ChoiceStateRows) {
    struct Case {
        const char* what;
        uint32_t mask_changed;
        float dist;
        uint16_t flags;
        uint32_t other_flags, status;
        bool react;
        uint16_t flags_after;
        uint8_t sub_after;
    };
    const Case cases[] = {
        {"part mask changed", 1, 30.0f, 0, kStance, 0, true, 0, 5},
        {"going far", 0, 15.01f, 0, kStance, 0, true, 0x100, 5},
        {"already far", 0, 30.0f, 0x100, kStance, 0, false, 0x100, 5},
        {"far with other flags: status over", 0, 30.0f, 0x102, kStance, 0, true, 0, 5},
        {"back within 15", 0, 15.0f, 0x102, kStance, kStatusSet, true, 0x02, 5},
        {"near, nothing", 0, 15.0f, 0, kStance, 0, false, 0, 5},
        {"attack bits", 0, 10.0f, 0x08, kStance | kAttackBits, 0, true, 0x08, 5},
        {"class 2", 0, 10.0f, 0x02, kStance | kClass2, kStatusSet, true, 0x02, 5},
        {"row move over restores the step", 0, 10.0f, 0x0C, kStance, 0, true, 0x04, 9},
        {"row move over far off", 0, 30.0f, 0x108, kStance, 0, true, 0x100, 9},
        {"status, not yet chosen", 0, 10.0f, 0x04, kStance, kStatusSet, true, 0x04, 5},
        {"status, chosen", 0, 10.0f, 0x02, kStance, kStatusSet, false, 0x02, 5},
        {"status with bit 28", 0, 10.0f, 0x02, kStance, kStatusSet | kStatusHalf, true, 0x02, 5},
        {"status with bit 28, done", 0, 10.0f, 0x04, kStance, kStatusSet | kStatusHalf, false, 0x04, 5},
        {"status over keeps the step", 0, 10.0f, 0x04, kStance, 0, true, 0, 5},
    };
    for (const Case& c : cases) {
        reset();
        auto& react = fake(m90::enemy_module_react);
        mask_->returns(c.mask_changed);
        put8(kChoice + em::kAiMaskChanged, 3);
        distance(c.dist);
        put16(kChoice + em::kAiReactFlags, c.flags);
        put32(other + rec::kFlags, c.other_flags);
        put32(own + rec::kFlags2, c.status);
        put8(kChoice + 0x92, 5);
        put8(kChoice + 0x93, 9);
        call(m90::enemy_module_alt_state, {kChoice});
        EXPECT_EQ(react.count(), c.react ? 1u : 0u) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + 0x92), c.sub_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiMaskChanged), c.mask_changed ? 0u : 3u) << c.what;
        ASSERT_EQ(mask_->count(), 1u) << c.what;
        EXPECT_EQ(mask_->call().a[1], own);
        if (c.react) {
            EXPECT_EQ(react.call().a[0], kChoice);
            EXPECT_EQ(react.call().a[1], own);
            EXPECT_EQ(react.call().a[2], other);
        }
    }
}

}  // namespace
