// The enemy module of game file 60: the paced walk at the opponent, the
// engagement band, the answers to a hard attack, the wait check and the charge
// after it, the close-range sub-states, the move choice, the choice state's
// triggers and the power test of its kind action.
#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m60 = sym::enemy60;

class Module60 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m60::enemy_module_main_state;
    }
};

using Module60Steering = Module60;

TEST_F(Module60Steering, OpenRangeMovesInTenFramesOfEverySixtyFourWithin30) {
    struct Case {
        float dist;
        uint32_t clock;
        bool moves;
    };
    const Case cases[] = {
        {30.0f, 0, true},     {30.0f, 9, true},      {30.0f, 10, false}, {30.0f, 63, false}, {30.0f, 0x40, true},
        {30.0f, 0x149, true}, {15.0f, 0x14A, false}, {30.01f, 10, true},  // beyond 30 it always walks
        {70.0f, 40, true},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        angle = 0x600;
        put32(kSteer + em::kAiClock, c.clock);
        put16(kSteer + em::kAiHoldCount, 5);  // no hold in this module
        put16(kSteer + em::kAiAuxAngle, 5);   // nor a pause
        put16(input + em::kInputStickX, 0x7777);
        steer();
        if (c.moves) {
            EXPECT_EQ(stick_x(), stick_x_toward(0x600, 80.0f)) << c.dist << " " << c.clock;
            EXPECT_EQ(stick_y(), stick_y_toward(0x600, 80.0f)) << c.dist << " " << c.clock;
        } else {
            EXPECT_EQ(get16(input + em::kInputStickX), 0x7777u) << c.dist << " " << c.clock;
            EXPECT_EQ(angle_->count(), 0u);
        }
        EXPECT_EQ(get16(input + em::kInputHeld), 0u);
        EXPECT_EQ(get16(kSteer + em::kAiHoldCount), 5u);
        EXPECT_EQ(get16(kSteer + em::kAiAuxAngle), 5u);
    }
}

TEST_F(Module60Steering, OpenRangeTurnsTheLatchAndClearsAStateByteOfTwo) { expect_close_range_left(40.0f); }

TEST_F(Module60Steering, EachSideWritesItsOwnInputRecordAndAnOpponentHeldDownStopsIt) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        distance(40.0f);
        const uint32_t idle = a ? kInputB : kInputA;
        steer();
        EXPECT_EQ(stick_x(), -80) << a;
        EXPECT_EQ(get16(idle + em::kInputStickX), 0u) << a;
    }
    reset();
    distance(40.0f);
    put32(other + rec::kFlags2, 0x20000000u);
    steer();
    EXPECT_EQ(get16(input + em::kInputStickX), 0u);
}

TEST_F(Module60Steering, EngagesBelow15AndLetsGoBeyond20EvenInACharge) {
    struct Case {
        const char* what;
        float dist;
        uint8_t engaged, sub;
        uint8_t engaged_after, sub_after;
        size_t circles;
    };
    const Case cases[] = {
        {"exactly 15 is open range", 15.0f, 0, 0, 0, 0, 0}, {"engages", 14.99f, 0, 0, 1, 1, 0},
        {"exactly 20 stays", 20.0f, 1, 1, 1, 1, 1},         {"beyond 20 lets go", 20.01f, 1, 1, 0, 0, 0},
        {"beyond 20 ends a charge", 20.01f, 1, 4, 0, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        put8(kSteer + em::kAiEngaged, c.engaged);
        put8(kSteer + em::kAiSubstate, c.sub);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(circle_->count(), c.circles) << c.what;
        EXPECT_EQ(get16(kSteer + em::kAiAuxAngle), 0u) << c.what;  // no pause
        if (c.engaged_after == 0 && c.engaged) {
            EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;
        }
    }
}

TEST_F(Module60Steering, OnlyAHardAttackIsAnswered) {
    struct Case {
        const char* what;
        uint32_t other_flags;
        uint8_t stage;
        int16_t power;
        uint16_t pressed;
        bool answered;
    };
    const uint32_t stance = 0x00200000u;
    const Case cases[] = {
        {"bit 19 at stage 5", stance | 0x00080000u, 5, 100, 0x8000, true},
        {"bit 20 at stage 5, power 99", stance | 0x00100000u, 5, 99, 0, true},
        {"class 2 at stage 5", stance | (2u << 25), 5, 100, 0x8000, true},
        {"class 2 at stage 4 is no attack", stance | (2u << 25), 4, 100, 0, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(10.0f);
        engaged(3);
        put8(other + rec::kLearnedMiddle, 6);
        put32(other + rec::kFlags, c.other_flags);
        put8(other + em::kOpponentStage, c.stage);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(wait_->count(), c.answered ? 0u : 1u) << c.what;
    }
}

TEST_F(Module60Steering, FinishedWaitStartsTheCharge) {
    distance(10.0f);
    engaged(1);
    wait_->returns(1);
    steer();
    ASSERT_EQ(wait_->count(), 1u);
    EXPECT_EQ(wait_->call().a[1], own);
    EXPECT_EQ(wait_->call().a[2], input);
    EXPECT_EQ(wait_->call().a[3], 30u);
    EXPECT_EQ(get8(kSteer + em::kAiSubstate), 1u);
    EXPECT_EQ(circle_->count(), 0u);
    wait_->returns(2);
    steer();
    EXPECT_EQ(get8(kSteer + em::kAiSubstate), 4u);
}

TEST_F(Module60Steering, CloseRangeSubStates) {
    struct Case {
        const char* what;
        uint8_t sub, latch;
        int16_t power;
        uint8_t middle_moves, state_byte;
        uint32_t faces;
        float dist;
        uint8_t sub_after, latch_after;
        size_t zones, circles;
        uint16_t pressed;
        uint8_t state_byte_after;
    };
    const Case cases[] = {
        {"1: power 69 circles", 1, 0, 69, 6, 0, 0, 10.0f, 1, 0, 0, 1, 0, 0},
        {"1: power 70 enters the zone", 1, 0, 70, 6, 0, 0, 10.0f, 2, 1, 1, 0, 0, 0},
        {"1: power 50, middle moves 5", 1, 0, 50, 5, 0, 0, 10.0f, 2, 1, 1, 0, 0, 0},
        {"1: power 49, middle moves 5", 1, 0, 49, 5, 0, 0, 10.0f, 1, 0, 0, 1, 0, 0},
        {"1: power 50, middle moves 6", 1, 0, 50, 6, 0, 0, 10.0f, 1, 0, 0, 1, 0, 0},
        {"2: state 2", 2, 1, 0, 6, 0xF2, 0, 10.0f, 3, 1, 0, 0, 0, 0xF2},
        {"2: state 0", 2, 1, 0, 6, 0xF0, 0, 10.0f, 1, 1, 0, 0, 0, 0xF0},
        {"2: state 3", 2, 1, 0, 6, 0xF3, 0, 10.0f, 2, 1, 0, 0, 0, 0xF3},
        {"3: full power facing presses", 3, 3, 100, 6, 0xF3, 1, 10.0f, 3, 0, 0, 0, 0x8000, 0xF0},
        {"3: power 99 facing circles", 3, 3, 99, 6, 0xF3, 1, 10.0f, 3, 3, 0, 1, 0, 0xF3},
        {"3: middle moves 5 facing presses", 3, 3, 0, 5, 0x02, 1, 10.0f, 3, 0, 0, 0, 0x8000, 0x00},
        {"3: full power not facing circles", 3, 3, 100, 6, 0, 0, 10.0f, 3, 3, 0, 1, 0, 0},
        {"4: charge at 11", 4, 0, 0, 6, 0, 0, 11.0f, 4, 0, 0, 0, 0, 0},
        {"4: charge inside 11 presses", 4, 0, 0, 6, 0, 0, 10.99f, 4, 0, 0, 0, 0x8000, 0},
        {"latch 2 resumes at 3", 1, 2, 0, 6, 0, 0, 10.0f, 3, 2, 0, 1, 0, 0},
        {"0 does nothing", 0, 0, 100, 6, 0, 1, 10.0f, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        angle = 0x800;
        engaged(c.sub);
        put8(kSteer + em::kAiMoveLatch, c.latch);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put8(other + rec::kLearnedMiddle, c.middle_moves);
        put8(own + em::kStateByte, c.state_byte);
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(zone_->count(), c.zones) << c.what;
        EXPECT_EQ(circle_->count(), c.circles) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.state_byte_after) << c.what;
        EXPECT_EQ(get16(kSteer + em::kAiAuxAngle), 0u) << c.what;
        if (c.sub == 4) {
            EXPECT_EQ(stick_x(), stick_x_toward(0x800, 80.0f)) << c.what;
            EXPECT_EQ(stick_y(), stick_y_toward(0x800, 80.0f)) << c.what;
        }
    }
}

using Module60Choice = Module60;

TEST_F(Module60Choice, ReactTakesARandomMoveAgainstAHardAttackElseDraws) {
    struct Case {
        const char* what;
        uint32_t other_flags;
        uint8_t stage, middle_moves;
        uint32_t draw;
        size_t random_moves;
        uint16_t flags_after;
        uint8_t bytes_after;
    };
    const Case cases[] = {
        {"bit 19 at stage 5 keeps the other flags", 0x00080000u, 5, 0, 0, 1, 0x4C, 0x55},
        {"class 2 at stage 5", 2u << 25, 5, 0, 0, 1, 0x4C, 0x55},
        {"bit 19 at stage 4 draws", 0x00080000u, 4, 5, 1, 0, 0x44, 0x55},
        {"middle moves 6 clear the bytes", 0, 0, 6, 0, 0, 0x44, 0x00},
    };
    for (const Case& c : cases) {
        reset();
        choose_->does([this](uint8_t*, MipsContext*) { put8(own + rec::kMoveIndex, 6); });
        put16(kChoice + em::kAiReactFlags, 0x44);
        put8(kChoice + 0x92, 0x55);
        put8(kChoice + 0x93, 0x55);
        put32(other + rec::kFlags, c.other_flags);
        put8(other + em::kOpponentStage, c.stage);
        put8(other + rec::kLearnedMiddle, c.middle_moves);
        draws = {c.draw};
        call(m60::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(random_move_->count(), c.random_moves) << c.what;
        EXPECT_EQ(choose_->count(), 1 - c.random_moves) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + 0x92), c.bytes_after) << c.what;
        EXPECT_EQ(get8(kChoice + 0x93), c.bytes_after) << c.what;
        if (!c.random_moves) {
            EXPECT_EQ(choose_->call().a[2], c.draw) << c.what;
            EXPECT_EQ(get8(own + rec::kActionState), 1u) << c.what;
            EXPECT_EQ(get8(kChoice + em::kAiLastState), 1u) << c.what;
            EXPECT_EQ(get8(kChoice + em::kAiLastMove), 6u) << c.what;
        }
    }
}

TEST_F(Module60Choice, ChoiceStateTriggersIgnoreClassTwo) {
    struct Case {
        const char* what;
        uint32_t mask_change;
        uint32_t other_flags;
        uint16_t flags;
        size_t reacts;
        uint16_t flags_after;
    };
    const Case cases[] = {
        {"part mask changed", 1, 0, 0, 1, 0},
        {"attack", 0, 0x00100000u, 0, 1, 0},
        {"class 2 is no attack here", 0, 2u << 25, 0, 0, 0},
        {"answered already", 0, 0x00080000u, 0x08, 0, 0x08},
        {"attack over: the mark goes", 0, 0, 0x0C, 0, 0x04},
    };
    for (const Case& c : cases) {
        reset();
        auto& react = fake(m60::enemy_module_react);
        mask_->returns(c.mask_change);
        put32(other + rec::kFlags, c.other_flags);
        put16(kChoice + em::kAiReactFlags, c.flags);
        call(m60::enemy_module_alt_state, {kChoice});
        EXPECT_EQ(react.count(), c.reacts) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
    }
}

TEST_F(Module60Choice, ChoiceStateChoosesHoldsAndParksInOneWord) {
    expect_choice_frame(m60::enemy_module_alt_state, fake(m60::enemy_module_react));
}

TEST_F(Module60Choice, SpawnsStartTheirStates) {
    expect_choice_spawn(m60::enemy_module_spawn_alt, m60::enemy_module_react, m60::enemy_module_alt_state);
    expect_steer_spawn(m60::enemy_module_spawn, m60::enemy_module_main_state);
}

TEST_F(Module60Choice, KindActionIsThePowerTest) {
    constexpr uint32_t kQ = 0x80302000;
    for (int16_t p : {99, 100}) {
        reset();
        put16(kFighterB + 0x36, 82);
        put16(own + rec::kPower, static_cast<uint16_t>(p));
        put8(kQ + em::kKindActionResult, 0xEE);
        call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b});
        EXPECT_EQ(default_->count(), p < 100 ? 1u : 0u) << p;
        EXPECT_EQ(get8(kQ + em::kKindActionResult), p < 100 ? 0xEEu : 1u) << p;
    }
}

}  // namespace
