// The enemy module of game file 75: the alt wait check, the close-range band
// from 15 to 20 units with its attack gate and sub-states (R on hit counts 1
// and 3 modulo 5, the 22-frame status wait, the follow-up that never ends),
// the open range's 64-frame cycle, the move choice, the choice state's rules
// and parking, the spawns and its own kind action.
#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m75 = sym::enemy75;

constexpr uint32_t kHitCount = 0x2FC, kOpeningTime = 0x312;
constexpr uint32_t kStatusSet = 0x80000000u, kStatusHalf = 0x10000000u;
constexpr uint32_t kStance = 0x00200000u, kAttackBits = 0x00100000u;
constexpr uint16_t kButtonB = 0x4000;

class Module75 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        main_state = m75::enemy_module_main_state;
    }
    // Close-range mode at 10 units.
    void engaged(uint8_t sub) {
        distance(10.0f);
        ModuleChecks::engaged(sub);
    }
};

using Module75Steering = Module75;

TEST_F(Module75Steering, AltWaitCheckComesAfterTheGate) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        distance(40.0f);
        steer();
        ASSERT_EQ(wait_alt_->count(), 1u);
        EXPECT_EQ(wait_alt_->call().a[0], kSteer);
        EXPECT_EQ(wait_alt_->call().a[1], own);
        EXPECT_EQ(wait_alt_->call().a[2], input);
        EXPECT_EQ(wait_alt_->call().a[3], 10u);
        EXPECT_EQ(wait_->count(), 0u);
        ASSERT_EQ(circle_->count(), 1u) << a;  // clock 0: the cycle circles
        EXPECT_EQ(circle_->call().a[1], input) << a;
    }
    reset();
    distance(40.0f);
    wait_alt_->returns(2);
    steer();
    EXPECT_EQ(circle_->count(), 0u);
    // A busy fighter is not steered at all.
    reset();
    distance(40.0f);
    put16(own + rec::kFlags, 0x0022);
    steer();
    EXPECT_EQ(wait_alt_->count(), 0u);
    EXPECT_EQ(circle_->count(), 0u);
}

TEST_F(Module75Steering, BandRunsFrom15To20WithoutAPowerTest) {
    struct Case {
        float dist;
        uint8_t engaged_before;
        uint8_t engaged_after, sub_after;
        bool open;
    };
    const Case cases[] = {
        {15.0f, 0, 0, 0, true},    // exactly 15 is open range
        {14.99f, 0, 1, 1, false},  // engages, nothing else this frame
        {20.0f, 1, 1, 0, false},   // exactly 20 stays
        {20.01f, 1, 0, 0, false},  // lets go
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        put16(own + rec::kPower, 0);
        put8(kSteer + em::kAiEngaged, c.engaged_before);
        put8(kSteer + em::kAiSubstate, 0);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.dist;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.dist;
        EXPECT_EQ(circle_->count(), c.open ? 1u : 0u) << c.dist;
    }
}

TEST_F(Module75Steering, AttackGateOnlyPressesAAtFullPower) {
    struct Case {
        const char* what;
        uint32_t other_flags;
        int16_t opening_time, power;
        bool gated;
        uint16_t pressed;
    };
    const Case cases[] = {
        {"class 2", kStance | (2u << 25), 0, 100, true, em::kButtonA},
        {"class 2 below full power", kStance | (2u << 25), 0, 99, true, 0},
        {"attack bits held 11", kStance | kAttackBits, 11, 100, true, em::kButtonA},
        {"attack bits held 10", kStance | kAttackBits, 10, 100, false, 0},
        {"held long without attack bits", kStance, 50, 100, false, 0},
    };
    for (const Case& c : cases) {
        reset();
        engaged(1);
        put32(other + rec::kFlags, c.other_flags);
        put16(other + kOpeningTime, static_cast<uint16_t>(c.opening_time));
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put8(own + kHitCount, 0);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        // The sub-state machine gives sub-state 1's zone input.
        EXPECT_EQ(zone_->count(), c.gated ? 0u : 1u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.gated ? 1u : 2u) << c.what;
    }
}

TEST_F(Module75Steering, CloseRangeSubStates) {
    struct Case {
        const char* what;
        uint8_t sub;
        int16_t power, power_max;
        uint32_t status;
        uint8_t hits, state_byte, latch;
        uint32_t faces;
        uint8_t sub_after, mark_after, latch_after, state_byte_after, action_after, move_after;
        size_t circle, zone;
        uint16_t pressed;
    };
    const Case cases[] = {
        {"1: status", 1, 100, 300, kStatusSet, 0, 0, 0, 0, 3, 9, 0, 0, 0x55, 0x66, 0, 0, 0},
        {"1: hit 6, power 70: R", 1, 70, 300, 0, 6, 0, 0, 0, 3, 0, 0, 0, 0x55, 0x66, 0, 0, em::kButtonR},
        {"1: hit 3: R", 1, 70, 300, 0, 3, 0, 0, 0, 3, 0, 0, 0, 0x55, 0x66, 0, 0, em::kButtonR},
        {"1: hit 1, power 69 circles", 1, 69, 300, 0, 1, 0, 0, 0, 1, 9, 0, 0, 0x55, 0x66, 1, 0, 0},
        {"1: hit 5, power 70: zone", 1, 70, 300, 0, 5, 0, 0, 0, 2, 9, 1, 0, 0x55, 0x66, 0, 1, 0},
        {"1: hit 2, power 69 circles", 1, 69, 300, 0, 2, 0, 0, 0, 1, 9, 0, 0, 0x55, 0x66, 1, 0, 0},
        {"1: hit 255 (0 mod 5): zone", 1, 70, 300, 0, 255, 0, 0, 0, 2, 9, 1, 0, 0x55, 0x66, 0, 1, 0},
        {"2: status, c 1", 2, 100, 300, kStatusSet, 0, 1, 0, 0, 4, 0, 0, 1, 0x55, 0x66, 0, 0, 0},
        {"2: status, c 0", 2, 100, 300, kStatusSet, 0, 0, 0, 0, 1, 0, 0, 0, 0x55, 0x66, 0, 0, 0},
        {"2: c 2", 2, 100, 300, 0, 0, 2, 0, 0, 4, 9, 0, 2, 0x55, 0x66, 0, 0, 0},
        {"2: c 3", 2, 100, 300, 0, 0, 3, 0, 0, 2, 9, 0, 3, 0x55, 0x66, 0, 0, 0},
        {"3: status counts", 3, 100, 300, kStatusSet, 0, 0, 0, 0, 3, 10, 0, 0, 0x55, 0x66, 0, 0, 0},
        {"3: down bits hold", 3, 100, 300, 0x40000000u, 0, 0, 0, 0, 3, 9, 0, 0, 0x55, 0x66, 0, 0, 0},
        {"3: all clear", 3, 100, 300, kStatusHalf, 0, 0, 0, 0, 1, 9, 0, 0, 0x55, 0x66, 0, 0, 0},
        {"4: attack", 4, 100, 300, 0, 0, 7, 1, 1, 4, 9, 0, 4, 0x55, 0x66, 0, 0, em::kButtonA},
        {"4: full gauge", 4, 300, 300, 0, 0, 7, 1, 1, 4, 9, 0, 4, 10, 0, 0, 0, em::kButtonA},
        {"4: full gauge with status", 4, 300, 300, kStatusSet, 0, 7, 1, 1, 4, 9, 0, 4, 0x55, 0x66, 0, 0, em::kButtonA},
        {"4: not facing", 4, 300, 300, 0, 0, 7, 1, 0, 4, 9, 1, 7, 0x55, 0x66, 1, 0, 0},
        {"4: power 99", 4, 99, 300, 0, 0, 7, 1, 1, 4, 9, 1, 7, 0x55, 0x66, 1, 0, 0},
        {"a latch of 2 sends 1 to 4", 1, 100, 300, 0, 0, 7, 2, 1, 4, 9, 0, 4, 0x55, 0x66, 0, 0, em::kButtonA},
        {"5 does nothing", 5, 100, 300, 0, 0, 7, 0, 1, 5, 9, 0, 7, 0x55, 0x66, 0, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        engaged(c.sub);
        put8(kSteer + em::kAiMark, 9);
        put8(kSteer + em::kAiMoveLatch, c.latch);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put16(own + rec::kPowerMax, static_cast<uint16_t>(c.power_max));
        put32(own + rec::kFlags2, c.status);
        put8(own + kHitCount, c.hits);
        put8(own + em::kStateByte, c.state_byte);
        put8(own + rec::kActionState, 0x55);
        put8(own + rec::kMoveIndex, 0x66);
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.mark_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.state_byte_after) << c.what;
        EXPECT_EQ(get8(own + rec::kActionState), c.action_after) << c.what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), c.move_after) << c.what;
        EXPECT_EQ(circle_->count(), c.circle) << c.what;
        EXPECT_EQ(zone_->count(), c.zone) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        if (c.circle) EXPECT_EQ(circle_->call().a[2], 4u) << c.what;
        if (c.zone) {
            EXPECT_EQ(zone_->call().a[0], input);
            EXPECT_EQ(zone_->call().a[1], own);
        }
    }
}

TEST_F(Module75Steering, StatusWaitEndsOnThe22ndFrameAndTheFollowUpNeverEnds) {
    engaged(3);
    put8(kSteer + em::kAiMark, 0);
    put32(own + rec::kFlags2, kStatusSet);
    int turned = 0;
    for (int frame = 1; frame <= 30 && !turned; frame++) {
        steer();
        if (get8(kSteer + em::kAiSubstate) == 4) turned = frame;
    }
    EXPECT_EQ(turned, 22);
    EXPECT_EQ(get8(kSteer + em::kAiMark), 0u);
    // Sub-state 4 presses A on every facing frame at full power and stays.
    put16(own + rec::kPower, 100);
    faces_->returns(1);
    for (int frame = 0; frame < 3; frame++) {
        put16(input + em::kInputPressed, 0);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), em::kButtonA) << frame;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), 4u) << frame;
    }
    faces_->returns(0);
    steer();
    EXPECT_EQ(get8(kSteer + em::kAiSubstate), 4u);
    EXPECT_EQ(circle_->count(), 1u);
}

TEST_F(Module75Steering, OpenRangeRunsA64FrameCycle) {
    enum Action { kCircle, kApproach, kPressB };
    struct Case {
        uint32_t clock;
        Action action;
    };
    const Case cases[] = {{0x00, kCircle}, {0x1F, kCircle}, {0x20, kApproach}, {0x25, kApproach}, {0x2F, kApproach},
                          {0x30, kPressB}, {0x3F, kPressB}, {0x40, kCircle},   {0x165, kApproach}};
    for (const Case& c : cases) {
        reset();
        distance(40.0f);
        angle = 0x400;
        put32(kSteer + em::kAiClock, c.clock);
        put8(kSteer + em::kAiMoveLatch, 1);
        put8(own + em::kStateByte, 0x0A);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u) << c.clock;
        EXPECT_EQ(get8(own + em::kStateByte), 0x08u) << c.clock;
        EXPECT_EQ(circle_->count(), c.action == kCircle ? 1u : 0u) << c.clock;
        if (c.action == kCircle) {
            EXPECT_EQ(circle_->call().a[0], kSteer);
            EXPECT_EQ(circle_->call().a[2], 0x20u) << c.clock;
        }
        EXPECT_EQ(get16(input + em::kInputHeld), c.action == kApproach ? em::kButtonZ : 0u) << c.clock;
        EXPECT_EQ(get16(input + em::kInputPressed), c.action == kPressB ? kButtonB : 0u) << c.clock;
        if (c.action == kApproach) {
            EXPECT_EQ(stick_x(), stick_x_toward(0x400, 40.0f)) << c.clock;
            EXPECT_EQ(stick_y(), stick_y_toward(0x400, 40.0f)) << c.clock;
        } else {
            EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.clock;
        }
    }
}

using Module75Choice = Module75;

TEST_F(Module75Choice, ReactTakesTheRowMoveWhileAttackedElseDraws) {
    struct Case {
        const char* what;
        uint32_t other_flags, status;
        std::deque<uint32_t> draws;
        uint8_t state;
        uint16_t flags_after;
        size_t pick;
        uint32_t mode;
    };
    const Case cases[] = {
        {"status: action 2, mode 0", 0, kStatusSet, {}, 2, 0x02, 0, 0},
        {"draws 0, 1", 0, 0, {0, 1}, 0, 0x41, 0, 1},
        {"draws 1, 0", 0, 0, {1, 0}, 1, 0x41, 0, 0},
        {"attack bits add 8", kAttackBits, kStatusSet, {}, 0x55, 0x49, 1, 0},
        {"class 2 is no attack here", 2u << 25, 0, {1, 1}, 1, 0x41, 0, 1},
    };
    for (const Case& c : cases) {
        reset();
        put32(other + rec::kFlags, c.other_flags);
        put32(own + rec::kFlags2, c.status);
        put16(kChoice + em::kAiReactFlags, 0x41);
        put8(own + rec::kActionState, 0x55);
        put8(own + rec::kMoveIndex, 0x66);
        choose_->does([this](uint8_t*, MipsContext*) { put8(own + rec::kMoveIndex, 12); });
        draws = c.draws;
        call(m75::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(get8(own + rec::kActionState), c.state) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), c.pick ? 0x66u : 12u) << c.what;
        ASSERT_EQ(random_->count(), c.draws.size()) << c.what;
        for (size_t i = 0; i < random_->count(); i++) EXPECT_EQ(random_->call(i).a[0], 2u) << c.what;
        EXPECT_EQ(pick_->count(), c.pick) << c.what;
        if (c.pick) EXPECT_EQ(pick_->call().a[0], own);
        ASSERT_EQ(choose_->count(), c.pick ? 0u : 1u) << c.what;
        if (!c.pick) {
            EXPECT_EQ(choose_->call().a[0], kChoice);
            EXPECT_EQ(choose_->call().a[1], own);
            EXPECT_EQ(choose_->call().a[2], c.mode) << c.what;
        }
    }
}

TEST_F(Module75Choice, SpawnsStartTheirStates) {
    auto& react = fake(m75::enemy_module_react);
    ASSERT_NO_FATAL_FAILURE(expect_spawns(false, m75::enemy_module_spawn_alt, react, m75::enemy_module_alt_state, true,
                                          m75::enemy_module_spawn, m75::enemy_module_main_state));
}

TEST_F(Module75Choice, ChoiceStateParksWithOneResumeWord) {
    auto& react = fake(m75::enemy_module_react);
    ASSERT_NO_FATAL_FAILURE(expect_choice_frame(m75::enemy_module_alt_state, react));
}

TEST_F(Module75Choice, ChoiceStateRules) {
    struct Case {
        const char* what;
        uint32_t mask_change;
        uint32_t other_flags, status;
        uint16_t flags;
        bool react;
        uint16_t flags_after;
        uint8_t kept_after;
    };
    const Case cases[] = {
        {"part mask changed", 1, 0, 0, 0x06, true, 0x06, 5},
        {"attack bits", 0, kAttackBits, 0, 0x08, true, 0x08, 5},
        {"class 2", 0, 2u << 25, 0, 0, true, 0, 5},
        {"row move over", 0, 0, kStatusSet, 0x0A, true, 0x02, 5},
        {"status without bit 28", 0, 0, kStatusSet, 0x04, true, 0x04, 5},
        {"status chosen already", 0, 0, kStatusSet, 0x02, false, 0x02, 5},
        {"status with bit 28", 0, 0, kStatusSet | kStatusHalf, 0x02, true, 0x02, 5},
        {"status with bit 28 tested", 0, 0, kStatusSet | kStatusHalf, 0x04, false, 0x04, 5},
        {"status over", 0, 0, kStatusHalf, 0x47, true, 0x41, 9},
        {"nothing", 0, 0, 0, 0x41, false, 0x41, 5},
    };
    for (const Case& c : cases) {
        auto& react = prepare_choice_row(m75::enemy_module_react, 0.0f, c.flags, c.status, 0, c.mask_change);
        put32(other + rec::kFlags, c.other_flags);
        put8(kChoice + 0x92, 5);
        put8(kChoice + 0x93, 9);
        call(m75::enemy_module_alt_state, {kChoice});
        ASSERT_NO_FATAL_FAILURE(expect_choice_row(react, c.what, c.react, c.flags_after, c.mask_change));
        EXPECT_EQ(get8(kChoice + 0x92), c.kept_after) << c.what;
    }
}

TEST_F(Module75Choice, KindActionChoosesNothing) {
    constexpr uint32_t kQ = 0x80302000;
    put8(kQ + em::kKindActionResult, 0xEE);
    put8(own + em::kKindActionStep, 2);
    put16(own + rec::kPower, 300);
    const auto before = snapshot();
    call(m75::enemy_module_kind_action, {kQ, own});
    EXPECT_EQ(get8(kQ + em::kKindActionResult), 0u);
    expect_only_changed(before, {{kQ + em::kKindActionResult, kQ + em::kKindActionResult + 1}});
    EXPECT_EQ(default_->count(), 0u);
    // Kind 242 reaches it through the dispatcher and gets this module's processes.
    put8(kQ + em::kKindActionResult, 0xEE);
    put16(kFighterB + 0x36, 242);
    call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b});
    EXPECT_EQ(get8(kQ + em::kKindActionResult), 0u);
    ASSERT_NO_FATAL_FAILURE(expect_kind_processes(242, m75::enemy_choice_descriptor, m75::enemy_steer_descriptor,
                                                  m75::enemy_module_spawn_alt, m75::enemy_module_spawn));
}

}  // namespace
