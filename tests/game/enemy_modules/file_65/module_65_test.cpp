// The enemy module of game file 65: its steering gate (no move latch), the
// 304-frame weave with Z held, engaging and letting go, the attack answer
// that needs the opponent's stage, the strike and its cool-down of weaving
// frames, the alternating move choice, the choice state's attack toggle, the
// spawns and kind 246's processes and kind action.
#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m65 = sym::enemy65;

constexpr uint32_t kStance = 0x00200000u, kBit19 = 0x00080000u, kBit20 = 0x00100000u, kBusyFlag = 0x00010000u;
constexpr uint32_t kClass2 = 2u << 25;
constexpr uint32_t kStage = 0x312;  // s16 of the other record
constexpr uint16_t kSentinel = 0x1234;

class Module65Test : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m65::enemy_module_main_state;
        angle = 0x400;
    }
    void sentinel_stick() {
        put16(input + em::kInputStickX, kSentinel);
        put16(input + em::kInputStickY, kSentinel);
    }
    bool weaved() const { return get16(input + em::kInputHeld) == 0x2000u; }
};

using Module65Steering = Module65Test;

TEST_F(Module65Steering, WeavesAlongThe304FramePatternWithZHeld) {
    struct Case {
        uint32_t clock;
        int32_t offset;  // from the opponent; 1: the pause
    };
    constexpr int32_t kPause = 1;
    const Case cases[] = {
        {0, 0},
        {47, 0},
        {48, 0x800},
        {95, 0x800},
        {96, 0},
        {143, 0},
        {144, -0x800},
        {191, -0x800},
        {192, 0},
        {223, 0},
        {224, 0x800},
        {271, 0x800},
        {272, kPause},
        {303, kPause},
        {304, 0},
        {304 * 7 + 271, 0x800},
        {304 * 7 + 272, kPause},
        {0xFFFFFFFFu, 0x800},  // 271
    };
    for (const Case& c : cases) {
        reset();
        distance(40.0f);
        put32(kSteer + em::kAiClock, c.clock);
        put16(kSteer + em::kAiAuxAngle, 5);
        sentinel_stick();
        steer();
        if (c.offset == kPause) {
            EXPECT_EQ(get16(input + em::kInputStickX), kSentinel) << c.clock;
            EXPECT_EQ(get16(input + em::kInputStickY), kSentinel) << c.clock;
            EXPECT_EQ(get16(input + em::kInputHeld), 0u) << c.clock;
            EXPECT_EQ(get16(kSteer + em::kAiAuxAngle), 5u) << c.clock;  // pauses do not count
        } else {
            const uint32_t h = static_cast<uint32_t>(0x400 + c.offset);
            EXPECT_EQ(stick_x(), stick_x_toward(h, 40.0f)) << c.clock;
            EXPECT_EQ(stick_y(), stick_y_toward(h, 40.0f)) << c.clock;
            EXPECT_TRUE(weaved()) << c.clock;
            EXPECT_EQ(get16(kSteer + em::kAiAuxAngle), 4u) << c.clock;
        }
        EXPECT_EQ(get16(input + em::kInputPressed), 0u) << c.clock;
        EXPECT_EQ(circle_->count(), 0u) << c.clock;
    }
}

TEST_F(Module65Steering, EachSideWritesItsOwnInputRecordAndTheCameraTurnsTheStick) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        distance(40.0f);
        angle = 0x200;
        put16(sym::camera_view_yaw, 0x600);  // V = 0x200
        const uint32_t idle = a ? kInputB : kInputA;
        put16(idle + em::kInputHeld, kSentinel);
        steer();
        EXPECT_EQ(stick_x(), stick_x_toward(0x400, 40.0f)) << a;
        EXPECT_EQ(stick_y(), stick_y_toward(0x400, 40.0f)) << a;
        EXPECT_EQ(stick_x(), -28) << a;  // -28.28 truncated toward zero
        EXPECT_TRUE(weaved()) << a;
        EXPECT_EQ(get16(idle + em::kInputHeld), kSentinel) << a;
    }
}

TEST_F(Module65Steering, GateStopsTheSteeringAndLeavesTheMoveLatchAlone) {
    struct Case {
        const char* what;
        uint8_t phase;
        uint32_t flags;
        uint8_t engaged_after;
    };
    const Case cases[] = {
        {"phase 6", 6, kStance, 1},          {"phase 7 lets go", 7, kStance, 0},
        {"phase 8 lets go", 8, kStance, 0},  {"pause keeps", 15, kStance, 1},
        {"stance bits clear", 7, 0, 1},      {"class 1", 5, kStance | (1u << 25), 1},
        {"busy", 5, kStance | kBusyFlag, 1},
    };
    for (const Case& c : cases) {
        reset();
        distance(40.0f);
        put8(sym::battle_phase, c.phase);
        put32(own + rec::kFlags, c.flags);
        engaged(1);
        put8(kSteer + em::kAiMoveLatch, 1);
        steer();
        EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;
        EXPECT_EQ(get16(input + em::kInputHeld), 0u) << c.what;
        EXPECT_EQ(circle_->count(), 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.engaged_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 1u) << c.what;
    }
    EXPECT_EQ(wait_->count() + wait_alt_->count(), 0u);
}

TEST_F(Module65Steering, EngagesBelow15AndLetsGoBeyond20) {
    struct Case {
        const char* what;
        float dist;
        uint8_t engaged, engaged_after, sub_after;
        bool weaves;
        size_t circles;
    };
    const Case cases[] = {
        {"exactly 15 weaves", 15.0f, 0, 0, 0, true, 0},
        {"engaging takes its own frame", 14.99f, 0, 1, 1, false, 0},
        {"exactly 20 stays engaged", 20.0f, 1, 1, 1, false, 1},
        {"beyond 20 lets go", 20.01f, 1, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        put8(kSteer + em::kAiEngaged, c.engaged);
        put8(kSteer + em::kAiSubstate, c.engaged);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(weaved(), c.weaves) << c.what;
        EXPECT_EQ(get16(input + em::kInputStickX) != 0, c.weaves) << c.what;
        EXPECT_EQ(circle_->count(), c.circles) << c.what;
    }
    // Weaving clears an M of 2 and keeps 1 or 3.
    for (uint8_t m : {1, 2, 3}) {
        reset();
        distance(40.0f);
        put8(own + em::kStateByte, static_cast<uint8_t>(0xF0 | m));
        steer();
        EXPECT_EQ(get8(own + em::kStateByte), m == 2 ? 0xF0u : 0xF0u | m);
    }
}

TEST_F(Module65Steering, AnswersAnAttackOnlyFromStage11OrClass2) {
    struct Case {
        const char* what;
        float dist;
        uint32_t other_flags;
        int16_t stage, power;
        uint16_t pressed;
        size_t circles;
        uint8_t engaged_after;
    };
    const Case cases[] = {
        {"stage 10 is not answered", 10.0f, kStance | kBit19, 10, 100, 0, 1, 1},
        {"stage 11", 10.0f, kStance | kBit19, 11, 100, 0x8000, 0, 1},
        {"bit 20, power 99", 10.0f, kStance | kBit20, 300, 99, 0, 0, 1},
        {"class 2 without a stage", 10.0f, kStance | kClass2, 0, 100, 0x8000, 0, 1},
        {"negative stage", 10.0f, kStance | kBit19, -5, 100, 0, 1, 1},
        {"answered before the 20 exit", 30.0f, kStance | kClass2, 0, 100, 0x8000, 0, 1},
        {"no attack beyond 20", 30.0f, kStance | kBit19, 10, 100, 0, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        engaged(1);
        put32(other + rec::kFlags, c.other_flags);
        put16(other + kStage, static_cast<uint16_t>(c.stage));
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(circle_->count(), c.circles) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get16(kSteer + em::kAiAuxAngle), 0u) << c.what;  // an answer is no strike
    }
}

TEST_F(Module65Steering, StrikesWhenFacingAtFullPowerElseCircles) {
    struct Case {
        const char* what;
        uint8_t sub;
        int16_t power;
        uint32_t faces;
        uint16_t pressed;
        size_t circles;
        uint16_t cool_down;
        uint8_t state_byte_after;  // from 0xF7
    };
    const Case cases[] = {
        {"strike", 1, 100, 1, 0x8000, 0, 30, 0xF4},
        {"not facing", 1, 100, 0, 0, 1, 0, 0xF7},
        {"power 99", 1, 99, 1, 0, 1, 0, 0xF7},
        {"sub-state 0 does nothing", 0, 100, 1, 0, 0, 0, 0xF7},
    };
    for (const Case& c : cases) {
        reset();
        distance(10.0f);
        engaged(c.sub);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put8(own + em::kStateByte, 0xF7);
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(circle_->count(), c.circles) << c.what;
        EXPECT_EQ(get16(kSteer + em::kAiAuxAngle), c.cool_down) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.state_byte_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub) << c.what;
        if (c.circles) {
            EXPECT_EQ(circle_->call().a[0], kSteer);
            EXPECT_EQ(circle_->call().a[1], input);
            EXPECT_EQ(circle_->call().a[2], 4u);
        }
    }
}

// After a strike at close range the module weaves for 30 stick-writing
// frames, the pattern's pause frames not counted, then circles again.
TEST_F(Module65Steering, AStrikeIsFollowedBy30WeavingFrames) {
    distance(5.0f);
    engaged(1);
    put16(own + rec::kPower, 100);
    faces_->returns(1);
    put32(kSteer + em::kAiClock, 267);
    steer();
    ASSERT_EQ(get16(input + em::kInputPressed), 0x8000u);
    faces_->returns(0);
    int weaving = 0, pauses = 0;
    for (int frame = 0; frame < 100 && circle_->count() == 0; frame++) {
        put32(kSteer + em::kAiClock, get32(kSteer + em::kAiClock) + 1);
        put16(input + em::kInputHeld, 0);
        sentinel_stick();
        steer();
        if (weaved()) {
            weaving++;
            EXPECT_NE(get16(input + em::kInputStickX), kSentinel);
        } else if (circle_->count() == 0) {
            pauses++;
            EXPECT_EQ(get16(input + em::kInputStickX), kSentinel);
        }
    }
    EXPECT_EQ(weaving, 30);  // clock 268 to 271, then 304 to 329
    EXPECT_EQ(pauses, 32);
    EXPECT_EQ(circle_->count(), 1u);
    EXPECT_EQ(get8(kSteer + em::kAiEngaged), 1u);
}

using Module65Choice = Module65Test;

TEST_F(Module65Choice, ReactAlternatesAndAnswersTheAttackBitsWithARandomRowMove) {
    choose_->does([this](uint8_t*, MipsContext*) { put8(own + rec::kMoveIndex, 6); });
    put16(kChoice + em::kAiReactFlags, 0x102);
    put32(other + rec::kFlags, kStance | kClass2);  // class 2 alone is no attack here
    draws = {1};
    call(m65::enemy_module_react, {kChoice, own, other});
    EXPECT_EQ(get8(own + rec::kActionState), 0u);
    EXPECT_EQ(get8(kChoice + em::kAiSubstate), 1u);
    EXPECT_EQ(get8(kChoice + em::kAiSubstateAux), 0u);
    ASSERT_EQ(choose_->count(), 1u);
    EXPECT_EQ(choose_->call().a[0], kChoice);
    EXPECT_EQ(choose_->call().a[1], own);
    EXPECT_EQ(choose_->call().a[2], 1u);
    EXPECT_EQ(random_->count(), 0u);

    put8(kChoice + em::kAiSubstateAux, 9);
    call(m65::enemy_module_react, {kChoice, own, other});
    EXPECT_EQ(get8(own + rec::kActionState), 1u);
    EXPECT_EQ(get8(kChoice + em::kAiSubstate), 0u);
    EXPECT_EQ(get8(kChoice + em::kAiSubstateAux), 0u);
    ASSERT_EQ(random_->count(), 1u);
    EXPECT_EQ(random_->call().a[0], 2u);
    ASSERT_EQ(choose_->count(), 2u);
    EXPECT_EQ(choose_->call(1).a[2], 1u);  // the draw
    EXPECT_EQ(get8(kChoice + em::kAiLastState), 1u);
    EXPECT_EQ(get8(kChoice + em::kAiLastMove), 6u);
    EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 0x102u);  // the alternation leaves the flags

    for (uint32_t bits : {kBit19, kBit20}) {
        random_move_->does([this](uint8_t*, MipsContext*) {
            put8(own + rec::kActionState, 8);
            put8(own + rec::kMoveIndex, 3);
        });
        put32(other + rec::kFlags, kStance | bits);
        put8(kChoice + em::kAiSubstate, 1);
        call(m65::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 8u);  // the whole value
        EXPECT_EQ(get8(kChoice + em::kAiSubstate), 1u);     // the alternation waits
        EXPECT_EQ(get8(kChoice + em::kAiLastState), 8u);
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), 3u);
        EXPECT_EQ(random_move_->call().a[0], own);
    }
    EXPECT_EQ(random_move_->count(), 2u);
    EXPECT_EQ(choose_->count(), 2u);
    EXPECT_EQ(pick_->count(), 0u);
}

TEST_F(Module65Choice, SpawnsStartTheirStates) {
    expect_steer_spawn(m65::enemy_module_spawn, m65::enemy_module_main_state);

    expect_choice_spawn(m65::enemy_module_spawn_alt, m65::enemy_module_react, m65::enemy_module_alt_state);
}

TEST_F(Module65Choice, ChoiceStateChoosesHoldsAndParksInOneWord) {
    expect_choice_frame(m65::enemy_module_alt_state, fake(m65::enemy_module_react));
}

TEST_F(Module65Choice, ChoiceStateReactsToThePartMaskAndToAnAttacksStartAndEnd) {
    struct Case {
        const char* what;
        uint32_t mask_change, other_flags;
        uint16_t flags;
        bool reacts;
        uint16_t flags_after;
    };
    const Case cases[] = {
        {"part mask changed", 1, kStance | kBit19, 0x08, true, 0x08},
        {"attack starts", 0, kStance | kBit20, 0x02, true, 0x02},
        {"attack goes on", 0, kStance | kBit19, 0x0A, false, 0x0A},
        {"attack over", 0, kStance, 0x0A, true, 0x02},
        {"class 2 is no attack here", 0, kStance | kClass2, 0x00, false, 0x00},
        {"nothing", 0, kStance, 0x102, false, 0x102},
    };
    for (const Case& c : cases) {
        reset();
        auto& react = fake(m65::enemy_module_react);
        put8(kChoice + em::kAiMaskChanged, 7);
        mask_->returns(c.mask_change);
        put32(other + rec::kFlags, c.other_flags);
        put16(kChoice + em::kAiReactFlags, c.flags);
        call(m65::enemy_module_alt_state, {kChoice});
        EXPECT_EQ(react.count(), c.reacts ? 1u : 0u) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiMaskChanged), c.mask_change ? 0u : 7u) << c.what;
        ASSERT_EQ(mask_->count(), 1u) << c.what;
        EXPECT_EQ(mask_->call().a[0], kChoice);
        EXPECT_EQ(mask_->call().a[1], own);
        if (c.reacts) {
            EXPECT_EQ(react.call().a[1], own) << c.what;
            EXPECT_EQ(react.call().a[2], other) << c.what;
        }
    }
}

using Module65Kind = Module65Test;

// Kind 246 gets this module's two processes; its kind action is the default only.
TEST_F(Module65Kind, Kind246StartsTheModulesProcessesAndTakesTheDefaultAction) {
    expect_kind_processes(246, sym::enemy65::enemy_choice_descriptor, sym::enemy65::enemy_steer_descriptor,
                          sym::enemy65::enemy_module_spawn_alt, sym::enemy65::enemy_module_spawn);

    constexpr uint32_t kQ = 0x80302000;
    put16(own + rec::kPower, 100);
    for (uint8_t step : {0, 2}) {
        put8(own + em::kKindActionStep, step);
        put8(kQ + em::kKindActionResult, 0xEE);
        call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b});
        EXPECT_EQ(get8(own + em::kKindActionStep), step);
        EXPECT_EQ(get8(kQ + em::kKindActionResult), 0xEEu);
    }
    ASSERT_EQ(default_->count(), 2u);
    EXPECT_EQ(default_->call().a[0], kQ);
    EXPECT_EQ(default_->call().a[1], sym::combatant_b);
}

}  // namespace
