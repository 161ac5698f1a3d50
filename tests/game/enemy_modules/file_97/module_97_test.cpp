// The enemy module of game file 97: the far walk with its Z hold and the far
// A press with its 100-frame cool-down, close range from 30 units (let go
// beyond 40), the one-frame choice by the fighter's facing of the battle axis,
// the choice state's re-choice on a change of facing, its own hold-phase wait,
// and the kind action's answer by the side B fighter's yaw.
#include <string>

#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m97 = sym::enemy97;

constexpr uint32_t kCoolDown = 0x90, kChoseAside = 0x92, kMoveRow = 0x2D4, kTimer = 0x9E, kAnswerMark = 0x393;
constexpr uint32_t kFacingBit = 0x80;
constexpr uint32_t kNode = 0x80302000, kObjectB = 0x80302100, kModelB = 0x80302200, kCommand = 0x80302400;

class Module97 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m97::enemy_module_main_state;
        fighter_faces_ = &fake(sym::battle::battle_fighter_faces_axis).returns(0);
        below_ = &fake(sym::random_below).returns(0);
        angle = 0x400;
    }
    void run_choice(uint32_t fn) { call(fn, {kChoice}); }
    // The handler the choice process was last sent to (0 when none).
    uint32_t sent_to() const { return goto_->count() == 0 ? 0 : goto_->calls().back().a[1]; }

    testkit::Fake *fighter_faces_ = nullptr, *below_ = nullptr;
};

using Module97Steering = Module97;
using Module97Choice = Module97;

TEST_F(Module97Steering, FarWalkHoldsZFrom450AndPressesAFrom500FacingTheAxis) {
    struct Case {
        int16_t power;
        uint32_t faces;
        uint16_t held, pressed;
    };
    const Case cases[] = {
        {449, 1, 0, 0},      {450, 1, 0x2000, 0},  // Z held, never A short of 500
        {499, 1, 0x2000, 0}, {500, 1, 0x2000, 0x8000}, {500, 0, 0x2000, 0},
    };
    for (const Case& c : cases) {
        reset();
        distance(30.0f);  // exactly 30 is far range
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get16(input + em::kInputHeld), c.held) << c.power;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.power;
        EXPECT_EQ(stick_x(), stick_x_toward(0x400, 40.0f)) << c.power;
        EXPECT_EQ(stick_y(), stick_y_toward(0x400, 40.0f)) << c.power;
        EXPECT_EQ(get8(kSteer + kCoolDown), c.pressed ? 99u : 0u) << c.power;
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), 0u) << c.power;
    }
}

TEST_F(Module97Steering, NextFarPressComesAHundredFarFramesLaterAndCloseFramesDoNotCount) {
    put16(own + rec::kPower, 500);
    faces_->returns(1);
    auto far_frame = [&] {
        distance(35.0f);
        clear_input();
        steer();
        return get16(input + em::kInputPressed) == 0x8000;
    };
    ASSERT_TRUE(far_frame());
    for (int k = 1; k <= 50; k++) ASSERT_FALSE(far_frame()) << k;
    EXPECT_EQ(get8(kSteer + kCoolDown), 49u);

    // Close range: A on every frame facing the axis, the cool-down untouched.
    distance(20.0f);
    steer();  // the first close frame only latches
    EXPECT_EQ(get8(kSteer + em::kAiEngaged), 1u);
    for (int k = 0; k < 30; k++) {
        clear_input();
        distance(k % 2 ? 39.0f : 40.0f);  // up to 40 stays close
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), 0x8000u) << k;
        EXPECT_EQ(get8(kSteer + kCoolDown), 49u) << k;
    }
    distance(40.01f);
    steer();  // lets go
    EXPECT_EQ(get8(kSteer + em::kAiEngaged), 0u);
    EXPECT_EQ(get8(kSteer + kCoolDown), 49u);

    for (int k = 51; k <= 99; k++) ASSERT_FALSE(far_frame()) << k;
    EXPECT_TRUE(far_frame());
    EXPECT_EQ(get8(kSteer + kCoolDown), 99u);
}

TEST_F(Module97Steering, CloseRangeLatchAndItsAPress) {
    struct Case {
        const char* what;
        float dist;
        uint8_t engaged, sub;
        int16_t power;
        uint32_t faces;
        uint8_t engaged_after, sub_after;
        uint16_t pressed;
    };
    const Case cases[] = {
        {"first close frame latches", 29.99f, 0, 0, 500, 1, 1, 1, 0},
        {"latched at 35 stays close", 35.0f, 1, 1, 100, 1, 1, 1, 0x8000},
        {"exactly 40 stays close", 40.0f, 1, 1, 100, 1, 1, 1, 0x8000},
        {"beyond 40 lets go", 40.01f, 1, 1, 100, 1, 0, 0, 0},
        {"short of power", 10.0f, 1, 1, 99, 1, 1, 1, 0},
        {"not facing", 10.0f, 1, 1, 100, 0, 1, 1, 0},
        {"sub-state not 1", 10.0f, 1, 2, 100, 1, 1, 2, 0},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        put8(kSteer + em::kAiEngaged, c.engaged);
        put8(kSteer + em::kAiSubstate, c.sub);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(get16(input + em::kInputHeld), 0u) << c.what;
        EXPECT_EQ(stick_y(), 0) << c.what;
        EXPECT_EQ(angle_->count(), 0u) << c.what;
    }
}

TEST_F(Module97Steering, GateAndSides) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        distance(50.0f);
        put16(own + rec::kPower, 500);
        put16(other + rec::kPower, 0);
        faces_->returns(1);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), 0x8000u) << a;
        EXPECT_EQ(stick_y(), stick_y_toward(0x400, 40.0f)) << a;
        EXPECT_EQ(get16((a ? kInputB : kInputA) + em::kInputStickY), 0u) << a;
        EXPECT_EQ(faces_->call().a[0], kSteer);
    }
    struct Case {
        const char* what;
        uint8_t phase;
        uint32_t flags;
        bool cleared;
    };
    const Case cases[] = {
        {"stance bits clear", 7, 0, false},         {"phase 7 lets go", 7, 0x00200000u, true},
        {"phase 15 keeps", 15, 0x00200000u, false}, {"phase 6 keeps", 6, 0x00200000u, false},
        {"busy in phase 5", 5, 0x00210000u, false}, {"class 1 does not stop it", 5, 0x02200000u, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(50.0f);
        put8(sym::battle_phase, c.phase);
        put32(own + rec::kFlags, c.flags);
        put8(kSteer + em::kAiEngaged, 2);  // not 1: far range at 50
        put8(kSteer + em::kAiSubstate, 1);
        put16(kSteer + em::kAiAuxAngle, 7);
        steer();
        const bool runs = std::string(c.what) == "class 1 does not stop it";
        EXPECT_EQ(angle_->count(), runs ? 1u : 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.cleared ? 0u : 2u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.cleared ? 0u : 1u) << c.what;
        EXPECT_EQ(get16(kSteer + em::kAiAuxAngle), c.cleared ? 0u : 7u) << c.what;
    }
}

TEST_F(Module97Choice, ChoiceByFacingTheBattleAxis) {
    struct Case {
        uint32_t faces, draw;
        uint16_t timer;
        uint8_t state, move;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 36}, {1, 0, 0, 19, 5}, {1, 1, 0, 19, 4}, {1, 2, 0, 19, 7},
        {1, 2, 3, 19, 5}, {1, 0, 3, 19, 5}, {1, 1, 3, 19, 4},
    };
    for (bool a : {false, true}) {
        for (const Case& c : cases) {
            reset();
            side(a);
            fighter_faces_->returns(c.faces);
            below_->returns(c.draw);
            put16(other + kTimer, c.timer);
            put16(kChoice + em::kAiReactFlags, 0x0101);
            put8(kChoice + kChoseAside, 7);
            run_choice(m97::enemy_module_react);
            const std::string what = std::to_string(a) + " " + std::to_string(c.faces) + " " + std::to_string(c.draw);
            ASSERT_EQ(fighter_faces_->count(), 1u) << what;
            EXPECT_EQ(fighter_faces_->call().a[0], a ? kFighterA : kFighterB) << what;
            EXPECT_EQ(below_->count(), c.faces ? 1u : 0u) << what;
            if (c.faces) {
                EXPECT_EQ(below_->call().a[0], 3u) << what;
            }
            EXPECT_EQ(get8(own + rec::kActionState), c.state) << what;
            EXPECT_EQ(get8(own + rec::kMoveIndex), c.move) << what;
            EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state) << what;
            EXPECT_EQ(get8(kChoice + em::kAiLastMove), c.move) << what;
            EXPECT_EQ(get32(own + kMoveRow), c.faces ? 0u : sym::battle_move_table + 36 * 28) << what;
            EXPECT_EQ(get8(kChoice + kChoseAside), c.faces ? 0u : 1u) << what;
            EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.faces ? 0x0181u : 0x0101u) << what;
            EXPECT_EQ(get8(other + rec::kActionState), 0u) << what;
            EXPECT_EQ(sent_to(), m97::enemy_module_alt_state) << what;
        }
    }
}

TEST_F(Module97Choice, ChoiceStateChoosesAgainWhenTheFacingChanges) {
    struct Case {
        uint8_t phase;
        uint32_t faces;
        uint16_t flags;
        uint32_t to;
        uint16_t flags_after;
    };
    const Case cases[] = {
        {5, 1, 0x0000, m97::enemy_module_react, 0x0000},  // now facing, chosen aside
        {5, 1, 0x0080, 0, 0x0080},                        // still facing
        {5, 0, 0x0081, m97::enemy_module_react, 0x0001},  // turned away: the bit goes first
        {5, 0, 0x0001, 0, 0x0001},                        // still aside
        {7, 1, 0x0000, m97::enemy_module_react, 0x0000},  // any phase but 6
        {6, 1, 0x0000, m97::enemy_module_phase_wait, 0x0000},
        {6, 0, 0x0080, m97::enemy_module_phase_wait, 0x0080},
    };
    for (const Case& c : cases) {
        reset();
        put8(sym::battle_phase, c.phase);
        fighter_faces_->returns(c.faces);
        put16(kChoice + em::kAiReactFlags, c.flags);
        run_choice(m97::enemy_module_alt_state);
        const std::string what =
            std::to_string(c.phase) + " " + std::to_string(c.faces) + " " + std::to_string(c.flags);
        EXPECT_EQ(fighter_faces_->count(), 1u) << what;
        EXPECT_EQ(fighter_faces_->call().a[0], kFighterB) << what;
        EXPECT_EQ(goto_->count(), c.to ? 1u : 0u) << what;
        if (c.to) {
            EXPECT_EQ(goto_->call().a[0], kChoice) << what;
        }
        EXPECT_EQ(sent_to(), c.to) << what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << what;
        EXPECT_EQ(get8(own + rec::kActionState), 0u) << what;
    }
}

TEST_F(Module97Choice, PhaseWaitChoosesAgainAsTargetElseRestoresItsChoice) {
    struct Case {
        bool a;
        uint8_t phase, target;
        uint32_t to;
        bool restored;
    };
    const Case cases[] = {
        {false, 6, 1, 0, false},
        {false, 7, 0, 0, false},
        {false, 5, 1, m97::enemy_module_react, false},
        {false, 5, 0, m97::enemy_module_alt_state, true},
        {true, 5, 0, m97::enemy_module_react, false},
        {true, 5, 1, m97::enemy_module_alt_state, true},
    };
    for (const Case& c : cases) {
        reset();
        side(c.a);
        put8(sym::battle_phase, c.phase);
        put8(sym::battle_acting_side, c.target);
        put16(kChoice + em::kAiReactFlags, 0x0084);
        put8(kChoice + em::kAiLastState, 19);
        put8(kChoice + em::kAiLastMove, 7);
        put8(own + rec::kActionState, 3);
        put8(own + rec::kMoveIndex, 2);
        run_choice(m97::enemy_module_phase_wait);
        const std::string what = std::to_string(c.a) + " " + std::to_string(c.phase) + " " + std::to_string(c.target);
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 0u) << what;
        EXPECT_EQ(sent_to(), c.to) << what;
        EXPECT_EQ(get8(own + rec::kActionState), c.restored ? 19u : 3u) << what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), c.restored ? 7u : 2u) << what;
        EXPECT_EQ(get8(other + rec::kActionState), 0u) << what;
    }
}

// The choice process run frame by frame: each process_goto takes effect in the next frame.
TEST_F(Module97Choice, ATurnOfTheChoiceProcess) {
    uint32_t handler = m97::enemy_module_spawn_alt;
    goto_->does([&](uint8_t*, MipsContext* c) { handler = static_cast<uint32_t>(c->r5); });
    auto frame = [&] { call(handler, {kChoice}); };
    frame();
    ASSERT_EQ(clear_->count(), 1u);
    EXPECT_EQ(clear_->call().a[0], kChoice);
    EXPECT_EQ(handler, m97::enemy_module_react);

    fighter_faces_->returns(1);
    below_->returns(1);
    frame();  // chooses facing the axis
    EXPECT_EQ(get8(own + rec::kMoveIndex), 4u);
    EXPECT_EQ(handler, m97::enemy_module_alt_state);
    for (int k = 0; k < 3; k++) frame();
    EXPECT_EQ(handler, m97::enemy_module_alt_state);

    fighter_faces_->returns(0);
    frame();  // turned away
    EXPECT_EQ(handler, m97::enemy_module_react);
    frame();
    EXPECT_EQ(get8(own + rec::kMoveIndex), 36u);
    EXPECT_EQ(handler, m97::enemy_module_alt_state);

    // The hold phase: waits, then restores its choice over whatever was set meanwhile.
    put8(sym::battle_phase, 6);
    frame();
    EXPECT_EQ(handler, m97::enemy_module_phase_wait);
    put8(own + rec::kMoveIndex, 9);
    frame();
    EXPECT_EQ(handler, m97::enemy_module_phase_wait);
    put8(sym::battle_phase, 5);
    put8(sym::battle_acting_side, 0);  // side A is the target
    frame();
    EXPECT_EQ(get8(own + rec::kActionState), 1u);
    EXPECT_EQ(get8(own + rec::kMoveIndex), 36u);
    EXPECT_EQ(handler, m97::enemy_module_alt_state);
    frame();  // still turned away, the facing bit was cleared: nothing to do
    EXPECT_EQ(handler, m97::enemy_module_alt_state);
}

class Module97Kind : public Module97 {
protected:
    void SetUp() override {
        Module97::SetUp();
        put32(sym::opponent_actor_ref, kNode);
        put32(kNode, kFighterB);
        put32(kFighterB + 0x24, kObjectB);
        put32(kObjectB + 0x2C, kModelB);
    }
    void answer(uint16_t yaw, uint16_t axis) {
        put16(kModelB + 0x12, yaw);
        put16(sym::battle_axis, axis);
        put8(kCommand + em::kKindActionResult, 0xEE);
        for (uint32_t r : {sym::combatant_a, sym::combatant_b}) {
            put8(r + kAnswerMark, 9);
            put8(r + rec::kMoveIndex, 0xEE);
        }
        call(m97::enemy_module_kind_action, {kCommand, record});
    }
    uint32_t record = sym::combatant_b;
};

TEST_F(Module97Kind, AnswersByTheSideBYawAgainstTheBattleAxis) {
    struct Case {
        uint16_t yaw, axis;
        uint8_t result, mark, other_mark, move;
    };
    const Case cases[] = {
        {0x0000, 0x0000, 3, 1, 9, 0xEE}, {0x03FF, 0x0000, 3, 1, 9, 0xEE}, {0x0400, 0x0000, 2, 0, 0, 6},
        {0x0C00, 0x0000, 2, 0, 0, 6},    {0x0C01, 0x0000, 4, 1, 9, 0xEE}, {0x13FF, 0x0000, 4, 1, 9, 0xEE},
        {0x1400, 0x0000, 2, 0, 0, 2},    {0x1800, 0x0000, 2, 0, 0, 2},    {0x1801, 0x0000, 3, 1, 9, 0xEE},
        {0x1FFF, 0x0000, 3, 1, 9, 0xEE}, {0x0100, 0x1F00, 3, 1, 9, 0xEE}, {0x0000, 0x1000, 4, 1, 9, 0xEE},
        {0x0200, 0x1E00, 2, 0, 0, 6},    {0xE400, 0x0000, 2, 0, 0, 6},    {0x0000, 0x0800, 2, 0, 0, 2},
    };
    for (uint32_t r : {sym::combatant_b, sym::combatant_a}) {
        for (const Case& c : cases) {
            reset();
            record = r;
            answer(c.yaw, c.axis);
            const uint32_t b = r == sym::combatant_a ? sym::combatant_b : sym::combatant_a;
            const std::string what =
                std::to_string(r == sym::combatant_a) + " " + std::to_string(c.yaw) + " " + std::to_string(c.axis);
            EXPECT_EQ(get8(kCommand + em::kKindActionResult), c.result) << what;
            EXPECT_EQ(get8(r + kAnswerMark), c.mark) << what;
            EXPECT_EQ(get8(b + kAnswerMark), c.other_mark) << what;
            EXPECT_EQ(get8(r + rec::kMoveIndex), c.move) << what;
            EXPECT_EQ(get8(b + rec::kMoveIndex), 0xEEu) << what;
            EXPECT_EQ(default_->count(), 0u) << what;
        }
    }
}

}  // namespace
