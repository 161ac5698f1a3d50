// The enemy module of game file 61: its own gate, the back-off and the paced
// approach out of close range, the close-range sub-states on the fighters'
// status words, the move choice, the choice state's triggers and its own
// three-step kind action.
#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m61 = sym::enemy61;

constexpr uint32_t kStance = 0x00200000u;
constexpr uint32_t kBit31 = 0x80000000u, kBit30 = 0x40000000u, kBit28 = 0x10000000u;

class Module61 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m61::enemy_module_main_state;
    }
};

using Module61Steering = Module61;

TEST_F(Module61Steering, GateWritesNothingWhileTheOpponentAttacks) {
    struct Case {
        const char* what;
        uint8_t phase;
        uint32_t own_flags, other_flags;
        uint32_t waiting;
        bool steers, cleared;
        size_t wait_calls;
    };
    const Case cases[] = {
        {"free", 5, kStance, kStance, 0, true, false, 1},
        {"opponent bit 19", 5, kStance, kStance | 0x00080000u, 0, false, false, 0},
        {"opponent bit 20", 5, kStance, kStance | 0x00100000u, 0, false, false, 0},
        {"opponent class 2 passes to close range", 5, kStance, kStance | (2u << 25), 0, false, false, 1},
        {"busy", 5, kStance | 0x00020000u, kStance, 0, false, false, 0},
        {"waiting", 5, kStance, kStance, 1, false, false, 1},
        {"no stance bits", 8, 0, kStance, 0, false, false, 0},
        {"class 1", 8, kStance | (1u << 25), kStance, 0, false, false, 0},
        {"phase 8 lets go", 8, kStance, kStance, 0, false, true, 0},
        {"pause keeps", 15, kStance, kStance, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        reset();
        distance(30.0f);
        put8(sym::battle_phase, c.phase);
        put32(own + rec::kFlags, c.own_flags);
        put32(other + rec::kFlags, c.other_flags);
        put8(kSteer + em::kAiEngaged, 1);
        put16(kSteer + em::kAiAuxAngle, 9);
        put8(kSteer + em::kAiMoveLatch, 1);
        put16(input + em::kInputStickX, 0x7777);
        wait_alt_->returns(c.waiting);
        steer();
        EXPECT_EQ(get16(input + em::kInputStickX) != 0x7777, c.steers) << c.what;
        EXPECT_EQ(wait_alt_->count(), c.wait_calls) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.cleared ? 0u : 1u) << c.what;
        EXPECT_EQ(get16(kSteer + em::kAiAuxAngle), c.cleared ? 0u : 9u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 1u) << c.what;  // this module has no move latch
        if (c.wait_calls) {
            EXPECT_EQ(wait_alt_->call().a[0], kSteer);
            EXPECT_EQ(wait_alt_->call().a[1], own);
            EXPECT_EQ(wait_alt_->call().a[2], input);
            EXPECT_EQ(wait_alt_->call().a[3], 10u);
        }
    }
}

TEST_F(Module61Steering, BacksAwayShortOfFullPower) {
    struct Case {
        const char* what;
        float dist;
        uint32_t blocked;
        size_t probes;
        int32_t heading;  // -1: no stick
    };
    const Case cases[] = {
        {"clear behind", 15.0f, 0, 1, 0x1400},
        {"wall behind: a quarter turn aside", 49.99f, 1, 1, 0xC00},
        {"50 away stands still", 50.0f, 0, 0, -1},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        angle = 0x400;
        put16(own + rec::kPower, 99);
        if (c.blocked) blocked.push_back(1);
        put16(input + em::kInputStickX, 0x7777);
        steer();
        ASSERT_EQ(probe_->count(), c.probes) << c.what;
        if (c.probes) {
            const float ex = 10.0f + 40.0f * static_cast<float>(std::cos(1.25 * M_PI));
            EXPECT_EQ(probe_->call().a[3], game::f32_bits(ex)) << c.what;
        }
        if (c.heading < 0) {
            EXPECT_EQ(get16(input + em::kInputStickX), 0x7777u) << c.what;
        } else {
            EXPECT_EQ(stick_x(), stick_x_toward(c.heading, 40.0f)) << c.what;
            EXPECT_EQ(stick_y(), stick_y_toward(c.heading, 40.0f)) << c.what;
        }
        EXPECT_EQ(get16(input + em::kInputHeld), 0u) << c.what;
    }
}

TEST_F(Module61Steering, ApproachesAtFullPowerInTheSecondHalfOfEvery256Frames) {
    struct Case {
        float dist;
        uint32_t clock;
        bool walks;
    };
    const Case cases[] = {{40.0f, 128, false},   {40.0f, 129, true},  {40.0f, 0x1FF, true},
                          {40.0f, 0x200, false}, {10.0f, 200, false}, {10.01f, 200, true}};
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        angle = 0x400;
        // Power 100 of 500 is full and low at once: against many high moves the
        // module stays in open range even within 15 units.
        put16(own + rec::kPowerMax, 500);
        put16(own + rec::kPower, 100);
        put8(other + rec::kLearnedHigh, 10);
        put32(kSteer + em::kAiClock, c.clock);
        steer();
        EXPECT_EQ(get16(input + em::kInputHeld), c.walks ? 0x2000u : 0u) << c.dist << " " << c.clock;
        EXPECT_EQ(stick_x(), c.walks ? stick_x_toward(0x400, 40.0f) : 0) << c.dist << " " << c.clock;
        EXPECT_EQ(stick_y(), c.walks ? stick_y_toward(0x400, 40.0f) : 0) << c.dist << " " << c.clock;
        EXPECT_EQ(probe_->count(), 0u);
        EXPECT_EQ(faces_->count(), 0u);
    }
}

TEST_F(Module61Steering, WhichLogicRunsByDistanceSubStatePowerAndOpponent) {
    struct Case {
        const char* what;
        float dist;
        uint8_t sub;
        int16_t power;
        uint8_t high_moves;
        uint32_t other_class;
        bool close;
    };
    const Case cases[] = {
        {"15 away, idle: open", 15.0f, 0, 99, 0, 0, false},
        {"14.99 away: close", 14.99f, 0, 99, 0, 0, true},
        {"a sub-state keeps it close at any distance", 24.0f, 2, 99, 0, 0, true},
        {"low power, many high moves: open inside 15", 5.0f, 3, 60, 10, 0, false},
        {"power above a fifth: close", 5.0f, 3, 61, 10, 0, true},
        {"nine high moves: close", 5.0f, 3, 60, 9, 0, true},
        {"an opponent with a class is met at close range", 30.0f, 0, 99, 0, 3, true},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        put8(kSteer + em::kAiSubstate, c.sub);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put8(other + rec::kLearnedHigh, c.high_moves);
        put32(other + rec::kFlags, kStance | (c.other_class << 25));
        steer();
        EXPECT_EQ(angle_->count(), c.close ? 0u : 1u) << c.what;
        // Close range asks for the axis only within 25 units.
        EXPECT_EQ(faces_->count(), (c.close && c.dist <= 25.0f) ? 1u : 0u) << c.what;
        if (c.close) {
            EXPECT_EQ(get8(kSteer + em::kAiSubstate), 0u) << c.what;  // not facing: let go
        }
    }
}

TEST_F(Module61Steering, CloseRangeSubStates) {
    struct Case {
        const char* what;
        uint8_t sub;
        float dist;
        uint32_t faces;
        int16_t power;
        uint32_t own_status, other_status;
        uint32_t own_flags;
        uint32_t clock;
        uint8_t sub_after;
        uint16_t pressed;
        size_t circles;
    };
    const Case cases[] = {
        {"0 becomes 1 and presses R", 0, 10.0f, 1, 0, 0, 0, kStance, 0, 2, 0x0010, 0},
        {"1 presses R", 1, 25.0f, 1, 0, 0, 0, kStance, 0, 2, 0x0010, 0},
        {"beyond 25 lets go", 1, 25.01f, 1, 0, 0, 0, kStance, 0, 0, 0, 0},
        {"not facing lets go", 2, 10.0f, 0, 0, kBit31, 0, kStance, 0, 0, 0, 0},
        {"2: own bit 31", 2, 10.0f, 1, 0, kBit31, 0, kStance, 0, 3, 0, 0},
        {"2: no bit 31, bit 24 clear", 2, 10.0f, 1, 0, 0, 0, kStance, 0, 4, 0, 0},
        {"2: no bit 31, bit 24 set", 2, 10.0f, 1, 0, 0, 0, kStance | 0x01000000u, 0, 2, 0, 0},
        {"3: all set on a multiple of 8", 3, 10.0f, 1, 100, kBit31, kBit31, kStance, 16, 4, 0x8000, 0},
        {"3: all set off the beat", 3, 10.0f, 1, 100, kBit31, kBit31, kStance, 17, 3, 0, 0},
        {"3: power 99 circles", 3, 10.0f, 1, 99, kBit31, kBit31, kStance, 16, 3, 0, 1},
        {"3: own bit 30 circles", 3, 10.0f, 1, 100, kBit31 | kBit30, kBit31, kStance, 16, 3, 0, 1},
        {"3: other without bit 31 circles", 3, 10.0f, 1, 100, kBit31, kBit30, kStance, 16, 3, 0, 1},
        {"3: circling with own bit 31 gone ends", 3, 10.0f, 1, 100, 0, kBit31, kStance, 16, 0, 0, 1},
        {"4 returns to 0", 4, 10.0f, 1, 100, kBit31, kBit31, kStance, 0, 0, 0, 0},
        {"other does nothing", 9, 10.0f, 1, 100, kBit31, kBit31, kStance, 0, 9, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        put8(kSteer + em::kAiSubstate, c.sub);
        faces_->returns(c.faces);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put32(own + rec::kFlags2, c.own_status);
        put32(other + rec::kFlags2, c.other_status);
        put32(own + rec::kFlags, c.own_flags);
        put32(kSteer + em::kAiClock, c.clock);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(circle_->count(), c.circles) << c.what;
        if (c.circles) {
            EXPECT_EQ(circle_->call().a[1], input);
            EXPECT_EQ(circle_->call().a[2], 4u);
        }
        EXPECT_EQ(zone_->count(), 0u) << c.what;
    }
}

using Module61Choice = Module61;

TEST_F(Module61Choice, ReactCountersWaitsOrKeepsTheMove) {
    struct Case {
        const char* what;
        uint32_t other_flags, own_status;
        int16_t other_hp;
        uint32_t draw;
        uint8_t state_after, move_after;
        uint16_t flags_after;
        int32_t mode;  // -1: no choice
        size_t draws;
    };
    const Case cases[] = {
        {"opponent attacks", 0x00100000u, kBit31, 10, 0, 11, 5, 0x49, -1, 0},
        {"waiting, weak opponent", 0, kBit31, 39, 1, 2, 6, 0x43, 2, 0},
        {"waiting, opponent at 40", 0, kBit31, 40, 1, 2, 6, 0x43, 1, 1},
        {"nothing to choose", 0, kBit30, 10, 0, 9, 3, 0x41, -1, 0},
    };
    for (const Case& c : cases) {
        reset();
        choose_->does([this](uint8_t*, MipsContext*) { put8(own + rec::kMoveIndex, 6); });
        put8(own + rec::kActionState, 9);
        put8(own + rec::kMoveIndex, 3);
        put16(kChoice + em::kAiReactFlags, 0x41);
        put32(other + rec::kFlags, c.other_flags);
        put32(own + rec::kFlags2, c.own_status);
        put16(other + rec::kHp, static_cast<uint16_t>(c.other_hp));
        draws = {c.draw};
        call(m61::enemy_module_react, {kChoice, own, other});
        expect_chosen(c.state_after, c.move_after, c.what);
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(random_->count(), c.draws) << c.what;
        ASSERT_EQ(choose_->count(), c.mode < 0 ? 0u : 1u) << c.what;
        if (c.mode >= 0) {
            EXPECT_EQ(choose_->call().a[0], kChoice);
            EXPECT_EQ(choose_->call().a[1], own);
            EXPECT_EQ(choose_->call().a[2], static_cast<uint32_t>(c.mode)) << c.what;
        }
        EXPECT_EQ(pick_->count() + random_move_->count(), 0u) << c.what;
    }
}

TEST_F(Module61Choice, ChoiceStateFollowsTheOwnStatusWord) {
    struct Case {
        const char* what;
        uint32_t other_flags, own_status;
        uint16_t flags;
        size_t reacts;
        uint16_t flags_after;
    };
    const Case cases[] = {
        {"attack over: the mark goes, nothing else", 0, kBit31, 0x08, 0, 0x00},
        {"attack goes on", 0x00080000u, kBit31, 0x08, 1, 0x08},
        {"bit 31: choose once", 0, kBit31, 0, 1, 0},
        {"bit 31: chosen already", 0, kBit31, 0x02, 0, 0x02},
        {"bits 31 and 28: choose once", 0, kBit31 | kBit28, 0x02, 1, 0x02},
        {"bits 31 and 28: chosen already", 0, kBit31 | kBit28, 0x04, 0, 0x04},
        {"bit 31 clear: the marks go", 0, kBit28, 0x16, 0, 0x10},
    };
    for (const Case& c : cases) {
        reset();
        auto& react = fake(m61::enemy_module_react);
        put32(other + rec::kFlags, c.other_flags);
        put32(own + rec::kFlags2, c.own_status);
        put16(kChoice + em::kAiReactFlags, c.flags);
        call(m61::enemy_module_alt_state, {kChoice});
        EXPECT_EQ(react.count(), c.reacts) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(mask_->count(), 0u) << c.what;
        if (c.reacts) {
            EXPECT_EQ(react.call().a[1], own);
            EXPECT_EQ(react.call().a[2], other);
        }
    }
}

TEST_F(Module61Choice, ChoiceStateChoosesHoldsAndParksInOneWord) {
    expect_choice_frame(m61::enemy_module_alt_state, fake(m61::enemy_module_react));
}

TEST_F(Module61Choice, SpawnsStartTheirStates) {
    expect_choice_spawn(m61::enemy_module_spawn_alt, m61::enemy_module_react, m61::enemy_module_alt_state);
    expect_steer_spawn(m61::enemy_module_spawn, m61::enemy_module_main_state);
}

// Steps: nothing, the default, then the default at full power or nothing.
TEST_F(Module61Choice, KindActionThreeStepCycle) {
    constexpr uint32_t kQ = 0x80302000;
    struct Case {
        uint8_t step;
        int16_t power;
        uint8_t step_after;
        size_t defaults;
        uint8_t result;
    };
    const Case cases[] = {{0, 100, 1, 0, 0}, {1, 0, 2, 1, 0xEE},   {2, 100, 0, 1, 0xEE},
                          {2, 99, 0, 0, 0},  {3, 100, 3, 0, 0xEE}, {255, 100, 255, 0, 0xEE}};
    for (const Case& c : cases) {
        reset();
        put16(kFighterB + 0x36, 83);
        put8(kQ + em::kKindActionResult, 0xEE);
        put8(own + em::kKindActionStep, c.step);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b});
        EXPECT_EQ(get8(own + em::kKindActionStep), c.step_after) << int(c.step) << " " << c.power;
        EXPECT_EQ(default_->count(), c.defaults) << int(c.step) << " " << c.power;
        EXPECT_EQ(get8(kQ + em::kKindActionResult), c.result) << int(c.step) << " " << c.power;
        if (c.defaults) {
            EXPECT_EQ(default_->call().a[0], kQ);
            EXPECT_EQ(default_->call().a[1], sym::combatant_b);
        }
    }
}

}  // namespace
