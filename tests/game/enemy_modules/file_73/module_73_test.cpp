// The enemy module of game file 73: the alt wait check, the close-range band
// at full power (openings, the sub-states with the sidestep gesture and the
// follow-up A), the far A presses and their budget, the middle-range walk,
// the move choice, the choice state's rows and parking, the spawns and the
// kind action.
#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m73 = sym::enemy73;

constexpr uint32_t kFarBudget = 0x98;  // choice process s16
constexpr uint32_t kHitCount = 0x2FC, kOpeningTime = 0x312, kFarGuard = 0x396;
constexpr uint32_t kStatusSet = 0x80000000u, kStatusHalf = 0x10000000u;
constexpr uint32_t kPhase1 = 1u << 26;  // status bits 26-27 equal to 1
constexpr uint32_t kStance = 0x00200000u, kAttackBits = 0x00080000u;

float table(uint32_t a, bool sine) {
    const double t = 2.0 * M_PI * static_cast<double>(a & 0x1FFF) / 8192.0;
    return static_cast<float>(sine ? std::sin(t) : std::cos(t));
}

class Module73 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        main_state = m73::enemy_module_main_state;
        atan_ = &fake(sym::angle_atan2).returns(0x123);
        put16(own + rec::kPower, 100);
        put16(kChoice + kFarBudget, 4);
    }
    // Close range, engaged, in a sub-state.
    // Close-range mode at 10 units.
    void engaged(uint8_t sub) {
        distance(10.0f);
        ModuleChecks::engaged(sub);
    }
    testkit::Fake* atan_ = nullptr;
};

using Module73Steering = Module73;

TEST_F(Module73Steering, AltWaitCheckComesAfterTheGateAndStopsTheFrame) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        put16(own + rec::kPower, 0);
        distance(18.0f);
        angle = 0x400;
        steer();
        ASSERT_EQ(wait_alt_->count(), 1u) << a;
        EXPECT_EQ(wait_alt_->call().a[0], kSteer);
        EXPECT_EQ(wait_alt_->call().a[1], own);
        EXPECT_EQ(wait_alt_->call().a[2], input);
        EXPECT_EQ(wait_alt_->call().a[3], 10u);
        EXPECT_EQ(wait_->count(), 0u);  // not the plain wait check
        EXPECT_EQ(stick_x(), stick_x_toward(0x400, 80.0f)) << a;
        EXPECT_EQ(stick_y(), stick_y_toward(0x400, 80.0f)) << a;
    }
    reset();
    distance(18.0f);
    put16(own + rec::kPower, 0);
    wait_alt_->returns(1);
    steer();
    EXPECT_EQ(get16(input + em::kInputStickX), 0u);
    EXPECT_EQ(angle_->count(), 0u);
    // Phase 8 lets go of the band before the gate returns.
    reset();
    engaged(2);
    put8(sym::battle_phase, 8);
    steer();
    EXPECT_EQ(wait_alt_->count(), 0u);
    EXPECT_EQ(get8(kSteer + em::kAiEngaged), 0u);
    EXPECT_EQ(get8(kSteer + em::kAiSubstate), 0u);
}

TEST_F(Module73Steering, BandNeedsFullPowerAndRunsFrom15To20) {
    struct Case {
        float dist;
        uint8_t engaged_before;
        int16_t power;
        uint8_t engaged_after, sub_after;
        bool middle;  // the middle range wrote the stick
    };
    const Case cases[] = {
        {15.0f, 0, 100, 0, 0, true},    // exactly 15 does not engage: full power runs at the opponent
        {14.99f, 0, 100, 1, 1, false},  // engages, nothing else this frame
        {14.99f, 0, 99, 0, 0, true},    // not at full power
        {20.0f, 1, 100, 1, 3, false},   // exactly 20 stays (sub-state 1 presses R)
        {20.01f, 1, 100, 0, 0, false},  // lets go
        {10.0f, 1, 99, 1, 1, true},     // engaged below full power: the middle range walks at the opponent
    };
    for (const Case& c : cases) {
        reset();
        angle = 0x400;
        distance(c.dist);
        put8(kSteer + em::kAiEngaged, c.engaged_before);
        put8(kSteer + em::kAiSubstate, c.engaged_before);
        put8(own + kHitCount, 1);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        steer();
        const std::string at = std::to_string(c.dist) + " power " + std::to_string(c.power);
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << at;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << at;
        if (c.middle) {
            EXPECT_EQ(stick_x(), stick_x_toward(0x400, 80.0f)) << at;
            EXPECT_EQ(stick_y(), stick_y_toward(0x400, 80.0f)) << at;
        } else {
            EXPECT_EQ(get16(input + em::kInputStickX), 0u) << at;
        }
    }
}

TEST_F(Module73Steering, OpeningsPressA) {
    struct Case {
        const char* what;
        uint32_t other_flags;
        int16_t opening_time;
        bool press_a;
    };
    const Case cases[] = {
        {"class 2", kStance | (2u << 25), 0, true},
        {"attack bits held 11", kStance | kAttackBits, 11, true},
        {"attack bits held 10", kStance | kAttackBits, 10, false},
        {"class 1 with attack bits is no opening here", kStance | (1u << 25) | kAttackBits, 0, false},
        {"time without attack bits", kStance, 50, false},
    };
    for (const Case& c : cases) {
        reset();
        engaged(1);
        put8(own + kHitCount, 1);  // sub-state 1 would press R
        put32(other + rec::kFlags, c.other_flags);
        put16(other + kOpeningTime, static_cast<uint16_t>(c.opening_time));
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.press_a ? em::kButtonA : em::kButtonR) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.press_a ? 1u : 3u) << c.what;
    }
}

TEST_F(Module73Steering, SubStatesOneAndTwo) {
    struct Case {
        uint8_t sub;
        uint32_t status;
        uint8_t hits, state_byte;
        uint8_t sub_after, latch_after, mark_after;
        size_t zone;
        uint16_t pressed;
    };
    const Case cases[] = {
        {1, kStatusSet, 0, 0, 3, 0, 0, 0, 0},  // status set: wait in 3
        {1, 0, 0, 0, 2, 1, 9, 1, 0},           // hit count 0: zone input
        {1, 0, 6, 0, 2, 1, 9, 1, 0},           // every third count
        {1, 0, 4, 0, 3, 0, 0, 0, em::kButtonR},
        {2, 0, 0, 2, 4, 0, 9, 0, 0},
        {2, 0, 0, 0, 1, 0, 9, 0, 0},
        {2, 0, 0, 1, 2, 0, 9, 0, 0},
        {2, kStatusSet, 0, 3, 3, 0, 0, 0, 0},
        {2, kStatusSet, 0, 0, 1, 0, 0, 0, 0},  // the state byte's 0 wins over the status
    };
    for (const Case& c : cases) {
        reset();
        engaged(c.sub);
        put8(kSteer + em::kAiMark, 9);
        put32(own + rec::kFlags2, c.status);
        put8(own + kHitCount, c.hits);
        put8(own + em::kStateByte, c.state_byte);
        steer();
        const std::string at = "sub " + std::to_string(c.sub) + " hits " + std::to_string(c.hits) + " byte " +
                               std::to_string(c.state_byte);
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << at;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << at;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.mark_after) << at;
        EXPECT_EQ(zone_->count(), c.zone) << at;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << at;
        if (c.zone) {
            EXPECT_EQ(zone_->call().a[0], input);
            EXPECT_EQ(zone_->call().a[1], own);
        }
    }
}

TEST_F(Module73Steering, SubStateThreeCountsEveryFrameAndSidesteps) {
    struct Case {
        const char* what;
        uint8_t mark;
        uint32_t status;
        uint8_t sub_after, mark_after;
        bool gesture;
    };
    const Case cases[] = {
        {"counts without status", 5, 0x20000000u, 3, 6, false},
        {"status clear: back to 1", 5, 0, 1, 6, false},
        {"80 counted is not yet enough", 80, kStatusSet, 3, 81, false},
        {"above 80 with status: follow-up", 81, kStatusSet, 4, 0, false},
        {"above 80 but down bits", 81, kStatusSet | 0x40000000u, 3, 82, false},
        {"above 80 without status stays", 81, 0x20000000u, 3, 82, false},
        {"sidestep", 3, kStatusSet | kPhase1, 3, 4, true},
        {"sidestep and follow-up together", 90, kStatusSet | kPhase1, 4, 0, true},
        {"no sidestep with bit 28", 3, kStatusSet | kStatusHalf | kPhase1, 3, 4, false},
        {"no sidestep in phase 2", 3, kStatusSet | (2u << 26), 3, 4, false},
        {"the counter wraps", 255, 0x20000000u, 3, 0, false},
    };
    for (const Case& c : cases) {
        reset();
        engaged(3);
        put16(sym::camera_view_yaw, 0x400);  // V = 0x400
        angle = 0x400;
        put8(kSteer + em::kAiMark, c.mark);
        put32(own + rec::kFlags2, c.status);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.mark_after) << c.what;
        EXPECT_EQ(get8(own + rec::kGestureState), c.gesture ? 3u : 0u) << c.what;
        EXPECT_EQ(atan_->count(), c.gesture ? 1u : 0u) << c.what;
        if (c.gesture) {
            // A quarter turn off the opponent, 80 units of stick over 20 in double precision, less V.
            const float x = static_cast<float>(static_cast<double>(80.0f * table(0xC00, false)) / 20.0);
            const float y = static_cast<float>(static_cast<double>(80.0f * table(0xC00, true)) / 20.0);
            EXPECT_EQ(atan_->call().f12, x) << c.what;
            EXPECT_EQ(atan_->call().f14, y) << c.what;
            EXPECT_EQ(get8(own + rec::kGestureFrames), 0u) << c.what;
            EXPECT_EQ(get16(own + rec::kGestureAngle), (0x123u - 0x400u) & 0x1FFF) << c.what;
        }
        EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;
    }
}

TEST_F(Module73Steering, SubStateFourFollowUp) {
    struct Case {
        const char* what;
        uint32_t faces;
        uint32_t status;
        uint8_t mark, latch;
        uint16_t pressed;
        uint8_t latch_after;
        uint16_t hold_after;
        size_t circle;
        uint8_t state_byte_after;
    };
    const Case cases[] = {
        {"faces the axis", 1, 0, 5, 1, em::kButtonA, 0, 2, 0, 0xF4},
        {"second rule", 0, kStatusSet | kStatusHalf | kPhase1, 0, 1, em::kButtonA, 0, 3, 0, 0xF7},
        {"second rule needs the mark at 0", 0, kStatusSet | kStatusHalf | kPhase1, 1, 1, 0, 1, 2, 1, 0xF7},
        {"second rule needs bit 28", 0, kStatusSet | kPhase1, 0, 1, 0, 1, 2, 1, 0xF7},
        {"second rule needs phase 1", 0, kStatusSet | kStatusHalf, 0, 1, 0, 1, 2, 1, 0xF7},
        {"a latch of 2 sends 1 to the follow-up", 1, 0, 0, 2, em::kButtonA, 0, 2, 0, 0xF4},
    };
    for (const Case& c : cases) {
        reset();
        engaged(c.latch == 2 ? 1 : 4);
        put8(kSteer + em::kAiMark, c.mark);
        put8(kSteer + em::kAiMoveLatch, c.latch);
        put16(kSteer + em::kAiHoldCount, 2);
        put32(own + rec::kFlags2, c.status);
        put8(own + em::kStateByte, 0xF7);
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), 4u) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(get16(kSteer + em::kAiHoldCount), c.hold_after) << c.what;
        EXPECT_EQ(circle_->count(), c.circle) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.state_byte_after) << c.what;
        if (c.circle) {
            EXPECT_EQ(circle_->call().a[0], kSteer);
            EXPECT_EQ(circle_->call().a[1], input);
            EXPECT_EQ(circle_->call().a[2], 4u);
        }
    }
}

TEST_F(Module73Steering, FarPressSpendsTheBudget) {
    struct Case {
        const char* what;
        float dist;
        int16_t budget, power;
        uint32_t faces;
        bool press;
    };
    const Case cases[] = {
        {"in the window", 30.0f, 4, 100, 1, true},  {"just above 25", 25.01f, 1, 100, 1, true},
        {"just below 35", 34.99f, 2, 100, 1, true}, {"exactly 25", 25.0f, 4, 100, 1, false},
        {"exactly 35", 35.0f, 4, 100, 1, false},    {"no budget", 30.0f, 0, 100, 1, false},
        {"not facing", 30.0f, 4, 100, 0, false},    {"below full power", 30.0f, 4, 99, 1, false},
    };
    for (const Case& c : cases) {
        reset();
        angle = 0x400;
        distance(c.dist);
        put16(kChoice + kFarBudget, static_cast<uint16_t>(c.budget));
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put8(own + em::kStateByte, 0x13);
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.press ? em::kButtonA : 0u) << c.what;
        EXPECT_EQ(get16(kChoice + kFarBudget), static_cast<uint16_t>(c.budget - (c.press ? 1 : 0))) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.press ? 0x10u : 0x13u) << c.what;
        if (c.press) {
            EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;
        } else if (c.power >= 100) {
            EXPECT_EQ(stick_y(), stick_y_toward(0x400, 80.0f)) << c.what;  // full power runs at the opponent
        }
    }
}

TEST_F(Module73Steering, MiddleRangeBelowFullPowerBacksOffClosesInOrCircles) {
    struct Case {
        float dist;
        int32_t heading;  // -1: circle step with mask 8
    };
    const Case cases[] = {{19.99f, 0x400}, {20.0f, -1}, {20.01f, 0x1400}, {24.99f, 0x1400}, {25.0f, -1}, {40.0f, -1}};
    for (const Case& c : cases) {
        reset();
        angle = 0x400;
        distance(c.dist);
        put16(own + rec::kPower, 99);
        put8(kSteer + em::kAiMoveLatch, 1);
        put8(own + em::kStateByte, 0x0E);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u) << c.dist;
        EXPECT_EQ(get8(own + em::kStateByte), 0x0Cu) << c.dist;
        if (c.heading < 0) {
            ASSERT_EQ(circle_->count(), 1u) << c.dist;
            EXPECT_EQ(circle_->call().a[1], input);
            EXPECT_EQ(circle_->call().a[2], 8u) << c.dist;
            EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.dist;
        } else {
            EXPECT_EQ(circle_->count(), 0u) << c.dist;
            EXPECT_EQ(stick_x(), stick_x_toward(static_cast<uint32_t>(c.heading), 80.0f)) << c.dist;
            EXPECT_EQ(stick_y(), stick_y_toward(static_cast<uint32_t>(c.heading), 80.0f)) << c.dist;
        }
        EXPECT_EQ(faces_->count(), 0u) << c.dist;  // no far press below full power
    }
}

using Module73Choice = Module73;

TEST_F(Module73Choice, ReactChoosesByStatusDistanceAndAttackBits) {
    struct Case {
        const char* what;
        uint32_t status;
        float dist;
        uint8_t guard;
        int16_t budget;
        uint32_t other_flags;
        std::deque<uint32_t> draws;
        uint8_t state, move;
        uint16_t flags_after;
        size_t choose, random_move;
        uint32_t mode;
    };
    const Case cases[] = {
        {"status set", kStatusSet, 40.0f, 0, 4, kAttackBits, {1}, 2, 0x77, 0x02, 1, 0, 1},
        {"far move", 0, 25.01f, 0, 1, kAttackBits, {}, 19, 6, 0x140, 0, 0, 0},
        {"exactly 25: attack bits", 0, 25.0f, 0, 4, kAttackBits, {}, 0x55, 0x77, 0x08, 0, 1, 0},
        {"far guard", 0, 40.0f, 1, 4, kAttackBits, {}, 0x55, 0x77, 0x08, 0, 1, 0},
        {"no budget", 0, 40.0f, 0, 0, kAttackBits, {}, 0x55, 0x77, 0x08, 0, 1, 0},
        {"draw 1: special move", 0, 10.0f, 0, 4, 0, {1}, 1, 35, 0x140, 0, 0, 0},
        {"draw 0: row lists", 0, 10.0f, 0, 4, 0, {0}, 0, 0x77, 0x140, 1, 0, 1},
    };
    for (const Case& c : cases) {
        reset();
        put32(own + rec::kFlags2, c.status);
        distance(c.dist);
        put8(other + kFarGuard, c.guard);
        put16(kChoice + kFarBudget, static_cast<uint16_t>(c.budget));
        put32(other + rec::kFlags, c.other_flags);
        put16(kChoice + em::kAiReactFlags, 0x140);
        put8(own + rec::kActionState, 0x55);
        put8(own + rec::kMoveIndex, 0x77);
        draws = c.draws;
        call(m73::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(get8(own + rec::kActionState), c.state) << c.what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), c.move) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), c.move) << c.what;
        EXPECT_EQ(random_->count(), c.draws.size()) << c.what;
        for (size_t i = 0; i < random_->count(); i++) EXPECT_EQ(random_->call(i).a[0], 2u) << c.what;
        ASSERT_EQ(choose_->count(), c.choose) << c.what;
        if (c.choose) {
            EXPECT_EQ(choose_->call().a[0], kChoice);
            EXPECT_EQ(choose_->call().a[1], own);
            EXPECT_EQ(choose_->call().a[2], c.mode) << c.what;
        }
        ASSERT_EQ(random_move_->count(), c.random_move) << c.what;
        if (c.random_move) EXPECT_EQ(random_move_->call().a[0], own);
        EXPECT_EQ(pick_->count(), 0u) << c.what;  // never the counter move
    }
}

TEST_F(Module73Choice, SpawnsStartTheirStatesWithFourFarPresses) {
    int32_t budget_at_react = -1;
    auto& react = fake(m73::enemy_module_react).does([&](uint8_t*, MipsContext*) {
        budget_at_react = static_cast<int16_t>(get16(kChoice + kFarBudget));
    });
    put16(kChoice + kFarBudget, 0);
    ASSERT_NO_FATAL_FAILURE(expect_spawns(false, m73::enemy_module_spawn_alt, react, m73::enemy_module_alt_state, true,
                                          m73::enemy_module_spawn, m73::enemy_module_main_state));
    EXPECT_EQ(budget_at_react, 4);
}

TEST_F(Module73Choice, ChoiceStateGateAndParking) {
    auto& react = fake(m73::enemy_module_react);
    ASSERT_NO_FATAL_FAILURE(expect_choice_frame(m73::enemy_module_alt_state, react));
    // A changed part mask chooses at once.
    put8(sym::battle_phase, 5);
    put8(kChoice + em::kAiMaskChanged, 7);
    mask_->returns(1);
    call(m73::enemy_module_alt_state, {kChoice});
    EXPECT_EQ(react.count(), 2u);
    EXPECT_EQ(mask_->call().a[1], own);
    EXPECT_EQ(mask_->call().a[2], other);
    EXPECT_EQ(get8(kChoice + em::kAiMaskChanged), 0u);
}

TEST_F(Module73Choice, ChoiceStateRows) {
    struct Case {
        const char* what;
        float dist;
        uint16_t flags;
        uint8_t guard;
        int16_t budget;
        uint32_t other_flags, status;
        bool react;
        uint16_t flags_after;
    };
    const Case cases[] = {
        {"a: far, flags clear", 25.01f, 0, 0, 1, 0, 0, true, 0x100},
        {"a: no budget", 40.0f, 0, 0, 0, 0, 0, false, 0},
        {"a: guard", 40.0f, 0, 1, 4, 0, 0, false, 0},
        {"a: exactly 25", 25.0f, 0, 0, 4, 0, 0, false, 0},
        {"a: flags set falls to h", 40.0f, 0x02, 0, 4, 0, 0, true, 0},
        {"b: back within 20", 20.0f, 0x102, 0, 4, 0, kStatusSet, true, 0x02},
        {"b: not within 20", 20.01f, 0x100, 0, 4, 0, 0, false, 0x100},
        {"c: attack bits", 10.0f, 0, 0, 4, kAttackBits, 0, true, 0},
        {"c: already given", 10.0f, 0x08, 0, 4, kAttackBits, 0, false, 0x08},
        {"d: attack over", 10.0f, 0x0A, 0, 4, 0, kStatusSet, true, 0},
        {"e: status", 10.0f, 0, 0, 4, 0, kStatusSet, true, 0},
        {"e: already chosen", 10.0f, 0x02, 0, 4, 0, kStatusSet, false, 0x02},
        {"f: status with bit 28", 10.0f, 0x02, 0, 4, 0, kStatusSet | kStatusHalf, true, 0x02},
        {"g: bit 4 already", 10.0f, 0x04, 0, 4, 0, kStatusSet | kStatusHalf, false, 0x04},
        {"h: status over", 10.0f, 0x04, 0, 4, 0, 0, true, 0},
        {"i: nothing", 10.0f, 0x10, 0, 4, 0, 0, false, 0x10},
        {"class 2 alone is no row", 10.0f, 0, 0, 4, 2u << 25, 0, false, 0},
    };
    for (const Case& c : cases) {
        reset();
        auto& react = fake(m73::enemy_module_react);
        distance(c.dist);
        put16(kChoice + em::kAiReactFlags, c.flags);
        put8(other + kFarGuard, c.guard);
        put16(kChoice + kFarBudget, static_cast<uint16_t>(c.budget));
        put32(other + rec::kFlags, c.other_flags);
        put32(own + rec::kFlags2, c.status);
        put8(kChoice + 0x92, 5);
        put8(kChoice + 0x93, 9);
        call(m73::enemy_module_alt_state, {kChoice});
        EXPECT_EQ(react.count(), c.react ? 1u : 0u) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + 0x92), 5u) << c.what;  // never copied from +0x93
        if (c.react) {
            EXPECT_EQ(react.call().a[0], kChoice);
            EXPECT_EQ(react.call().a[1], own);
            EXPECT_EQ(react.call().a[2], other);
        }
    }
}

TEST_F(Module73Choice, KindActionIsTheDefaultPick) {
    constexpr uint32_t kQ = 0x80302000;
    call(m73::enemy_module_kind_action, {kQ, own});
    ASSERT_EQ(default_->count(), 1u);
    EXPECT_EQ(default_->call().a[0], kQ);
    EXPECT_EQ(default_->call().a[1], own);
    // Kind 240's creation and dispatch reach this module.
    ASSERT_NO_FATAL_FAILURE(expect_kind_processes(240, m73::enemy_choice_descriptor, m73::enemy_steer_descriptor,
                                                  m73::enemy_module_spawn_alt, m73::enemy_module_spawn));
    call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b});
    EXPECT_EQ(default_->count(), 2u);
}

}  // namespace
