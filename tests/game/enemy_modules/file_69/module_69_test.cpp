// The enemy module of game file 69: the gate and its wait, the engagement
// zone, the answer to an attack, the close sub-states on the hit-count
// rhythm, the keep-away game out of range with its retreat distance read from
// the module's data, the move choice, the choice state's triggers, and the
// kind action's power and distance test.
#include <string>

#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m69 = sym::enemy69;

constexpr uint32_t kStance = 0x00200000u;
constexpr uint32_t kAttack = 0x00080000u;
constexpr uint32_t kWait = 0x80000000u, kWaitHalf = 0x10000000u;
constexpr uint8_t kNoShot = 0x04;

class Module69 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        main_state = m69::enemy_module_main_state;
        putd(m69::enemy_retreat_distance, 22.5);
        distance(10.0f);
        angle = 0x400;
    }
};

using Module69Steering = Module69;

TEST_F(Module69Steering, GateAndTheWaitOfFifteenFrames) {
    struct Case {
        const char* what;
        uint8_t phase;
        uint32_t flags;
        uint32_t wait;
        bool waits_checked, cleared, runs;
    };
    const Case cases[] = {
        {"fight", 5, kStance, 0, true, false, true},
        {"waiting", 5, kStance, 1, true, false, false},
        {"phase 6", 6, kStance, 0, false, false, false},
        {"phase 10", 10, kStance, 0, false, true, false},
        {"pause", 15, kStance, 0, false, false, false},
        {"busy", 5, kStance | 0x00040000u, 0, false, false, false},
        {"class 1", 5, kStance | (1u << 25), 0, false, false, false},
    };
    for (const Case& c : cases) {
        reset();
        put8(sym::battle_phase, c.phase);
        put32(own + rec::kFlags, c.flags);
        wait_alt_->returns(c.wait);
        engaged(1);
        put8(own + rec::kLinksActing, 1);  // sub-state 1 presses R at once
        steer();
        EXPECT_EQ(wait_alt_->count(), c.waits_checked ? 1u : 0u) << c.what;
        EXPECT_EQ(pressed(), c.runs ? 0x0010u : 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.cleared ? 0u : 1u) << c.what;
        EXPECT_EQ(sub(), c.cleared ? 0u : c.runs ? 4u : 1u) << c.what;
        if (c.waits_checked) {
            EXPECT_EQ(wait_alt_->call().a[0], kSteer) << c.what;
            EXPECT_EQ(wait_alt_->call().a[1], own) << c.what;
            EXPECT_EQ(wait_alt_->call().a[2], input) << c.what;
            EXPECT_EQ(wait_alt_->call().a[3], 15u) << c.what;
        }
        EXPECT_EQ(wait_->count(), 0u) << c.what;
    }
}

TEST_F(Module69Steering, EngagesBelow18AndLetsGoBeyond25) {
    struct Case {
        const char* what;
        float d;
        uint8_t engaged;
        uint8_t action;
        uint8_t engaged_after, sub_after;
        bool close_routine;  // sub-state 1 backs off in a timed step
        bool far_branch;
    };
    const Case cases[] = {
        {"exactly 18 is far", 18.0f, 0, 0, 0, 0, false, true},
        {"just inside 18 arms", 17.99f, 0, 0, 1, 1, false, false},
        {"exactly 25 stays", 25.0f, 1, 0, 1, 1, true, false},
        {"beyond 25 lets go", 25.01f, 1, 0, 0, 0, false, false},
        {"action 12 stays close", 10.0f, 1, 12, 1, 1, true, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.d);
        put8(kSteer + em::kAiEngaged, c.engaged);
        put8(kSteer + em::kAiSubstate, c.engaged);
        put8(own + rec::kActionState, c.action);
        put8(own + rec::kLinksActing, 2);
        put16(own + rec::kPower, 70);  // close: a timed step; far: runs away (within 22.5)
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(sub(), c.sub_after) << c.what;
        EXPECT_EQ(timed_->count(), c.close_routine ? 1u : 0u) << c.what;
        EXPECT_EQ(stick_written() || circle_->count() != 0, c.far_branch) << c.what;
        if (c.close_routine) {
            EXPECT_EQ(timed_->call().a[0], kSteer) << c.what;
            EXPECT_EQ(timed_->call().a[1], input) << c.what;
            EXPECT_EQ(timed_->call().a[2], 16u) << c.what;
        }
    }
}

TEST_F(Module69Steering, AnswersAnAttackFromFiftyPower) {
    struct Case {
        const char* what;
        uint32_t other_flags;
        int16_t other_stage;
        int16_t power;
        bool answers, presses;
    };
    const Case cases[] = {
        {"attack at stage 11", kAttack, 11, 50, true, true},
        {"power 49", kAttack, 11, 49, true, false},
        {"attack at stage 10", kAttack, 10, 100, false, false},
        {"attack of class 1", kAttack | (1u << 25), 0, 50, true, true},
        {"class 1 alone", 1u << 25, 20, 50, false, false},
        {"class 2", 2u << 25, 0, 50, true, true},
    };
    for (const Case& c : cases) {
        reset();
        engaged(1);
        put32(other + rec::kFlags, kStance | c.other_flags);
        put16(other + rec::kFaceOffOrStaminaLossPercent, static_cast<uint16_t>(c.other_stage));
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        steer();
        EXPECT_EQ(pressed(), c.presses ? 0x8000u : 0u) << c.what;
        // An answered attack takes the frame; otherwise sub-state 1 runs (a zoned move or a timed step).
        EXPECT_EQ(zone_->count() + timed_->count(), c.answers ? 0u : 1u) << c.what;
    }
}

TEST_F(Module69Steering, CloseSubStates) {
    struct Case {
        const char* what;
        uint8_t sub;
        uint32_t status;
        uint8_t hits;
        int16_t power;
        uint8_t state_byte, latch, mark;
        uint32_t faces;
        uint8_t sub_after, latch_after, mark_after;
        uint16_t pressed;
        size_t zone, timed, circle;
        uint8_t state_byte_after;
    };
    const Case cases[] = {
        // 1: by the hit count mod 3.
        {"1 waiting", 1, kWait, 1, 100, 0, 0, 9, 0, 3, 0, 0, 0, 0, 0, 0, 0},
        {"1 hits 1 presses R without power", 1, 0, 1, 0, 0, 0, 9, 0, 4, 0, 0, 0x0010, 0, 0, 0, 0},
        {"1 hits 4", 1, 0, 4, 0, 0, 0, 9, 0, 4, 0, 0, 0x0010, 0, 0, 0, 0},
        {"1 hits 0, power 71", 1, 0, 0, 71, 0, 0, 9, 0, 2, 1, 9, 0, 1, 0, 0, 0},
        {"1 hits 255, power 70", 1, 0, 255, 70, 0, 0, 9, 0, 1, 0, 9, 0, 0, 1, 0, 0},
        {"1 hits 2, power 70", 1, 0, 2, 70, 0, 0, 9, 0, 1, 0, 9, 0, 0, 1, 0, 0},
        // 2: waits for the zoned move.
        {"2 waiting", 2, kWait, 0, 0, 2, 1, 9, 0, 3, 1, 0, 0, 0, 0, 0, 2},
        {"2 move landed", 2, 0, 0, 0, 2, 1, 9, 0, 4, 1, 9, 0, 0, 0, 0, 2},
        {"2 move over", 2, 0, 0, 0, 0, 1, 9, 0, 1, 1, 9, 0, 0, 0, 0, 0},
        {"2 state 3", 2, 0, 0, 0, 3, 1, 9, 0, 2, 1, 9, 0, 0, 0, 0, 3},
        // 3: counts the wait up to 30.
        {"3 counting", 3, kWait | kWaitHalf, 0, 0, 0, 0, 30, 0, 3, 0, 31, 0, 0, 0, 0, 0},
        {"3 counted out", 3, kWait, 0, 0, 0, 0, 31, 0, 4, 0, 0, 0, 0, 0, 0, 0},
        {"3 wait over", 3, kWaitHalf, 0, 0, 0, 0, 12, 0, 1, 0, 12, 0, 0, 0, 0, 0},
        // 4: the final press, else circling in steps of 8.
        {"4 final press", 4, 0, 0, 100, 0x0E, 1, 0, 1, 4, 0, 0, 0x8000, 0, 0, 0, 0x0C},
        {"4 power 99", 4, 0, 0, 99, 2, 1, 0, 1, 4, 1, 0, 0, 0, 0, 1, 2},
        {"4 not facing", 4, 0, 0, 100, 2, 1, 0, 0, 4, 1, 0, 0, 0, 0, 1, 2},
        // A latch of 2 goes to sub-state 4 first.
        {"latch 2", 1, 0, 1, 100, 0, 2, 0, 1, 4, 0, 0, 0x8000, 0, 0, 0, 0},
        {"0 does nothing", 0, 0, 1, 100, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2},
    };
    for (const Case& c : cases) {
        reset();
        engaged(c.sub);
        put32(own + rec::kFlags2, c.status);
        put8(own + rec::kLinksActing, c.hits);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put8(own + em::kStateByte, c.state_byte);
        put8(kSteer + em::kAiMoveLatch, c.latch);
        put8(kSteer + em::kAiMark, c.mark);
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(sub(), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.mark_after) << c.what;
        EXPECT_EQ(pressed(), c.pressed) << c.what;
        EXPECT_EQ(zone_->count(), c.zone) << c.what;
        EXPECT_EQ(timed_->count(), c.timed) << c.what;
        EXPECT_EQ(circle_->count(), c.circle) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.state_byte_after) << c.what;
        EXPECT_FALSE(stick_written()) << c.what;
        if (c.zone) {
            EXPECT_EQ(zone_->call().a[0], input) << c.what;
            EXPECT_EQ(zone_->call().a[1], own) << c.what;
        }
        if (c.circle) {
            EXPECT_EQ(circle_->call().a[0], kSteer) << c.what;
            EXPECT_EQ(circle_->call().a[1], input) << c.what;
            EXPECT_EQ(circle_->call().a[2], 8u) << c.what;
        }
    }
}

// Out of range: shoot beyond 30 at full power unless forbidden, else run in at
// full power, run away within the retreat distance, circle beyond it.
TEST_F(Module69Steering, KeepAway) {
    enum Does { kShoot, kRunIn, kRunAway, kCircle };
    struct Case {
        const char* what;
        float d;
        int16_t power;
        uint8_t status_bits;
        double retreat;
        Does does;
    };
    const double edge = static_cast<double>(22.3f);
    const Case cases[] = {
        {"beyond 30 at full power", 30.01f, 100, 0, 22.5, kShoot},
        {"exactly 30", 30.0f, 100, 0, 22.5, kRunIn},
        {"shot forbidden", 40.0f, 300, kNoShot, 22.5, kRunIn},
        {"other status bits allow it", 40.0f, 100, 0xFB, 22.5, kShoot},
        {"within the retreat distance", 22.5f, 99, 0, 22.5, kRunAway},
        {"beyond it", 22.51f, 99, 0, 22.5, kCircle},
        {"a longer retreat distance", 40.0f, 0, 0, 40.0, kRunAway},
        {"compared in double precision", 22.3f, 0, 0, edge - 1e-7, kCircle},
        {"equal in double precision", 22.3f, 0, 0, edge, kRunAway},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.d);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put8(own + rec::kStatusBits, c.status_bits);
        putd(m69::enemy_retreat_distance, c.retreat);
        put16(sym::camera_view_yaw, 0x400);  // V = 0x400
        steer();
        EXPECT_EQ(pressed(), c.does == kShoot ? 0x8000u : 0u) << c.what;
        EXPECT_EQ(circle_->count(), c.does == kCircle ? 1u : 0u) << c.what;
        if (c.does == kCircle) {
            EXPECT_EQ(circle_->call().a[0], kSteer) << c.what;
            EXPECT_EQ(circle_->call().a[1], input) << c.what;
            EXPECT_EQ(circle_->call().a[2], 32u) << c.what;
        }
        const uint32_t heading = c.does == kRunIn ? 0x800 : 0x1800;  // angle 0x400 (+ 0x1000) + V
        if (c.does == kRunIn || c.does == kRunAway) {
            EXPECT_EQ(stick_x(), stick_x_toward(heading, 80.0f)) << c.what;
            EXPECT_EQ(stick_y(), stick_y_toward(heading, 80.0f)) << c.what;
        } else {
            EXPECT_FALSE(stick_written()) << c.what;
        }
        EXPECT_EQ(sub(), 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), 0u) << c.what;
    }
}

TEST_F(Module69Steering, KeepAwayTurnsTheLatchAndClearsAStateByteOfTwo) {
    for (uint8_t b : {2, 1}) {
        reset();
        distance(40.0f);
        put8(kSteer + em::kAiMoveLatch, 1);
        put8(own + em::kStateByte, static_cast<uint8_t>(0x80 | b));
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u);
        EXPECT_EQ(get8(own + em::kStateByte), b == 2 ? 0x80u : 0x81u);
    }
}

TEST_F(Module69Steering, SpawnIsTheCommonBody) {
    call(m69::enemy_module_spawn, {kSteer});
    ASSERT_EQ(clear_->count(), 1u);
    EXPECT_EQ(clear_->call().a[0], kSteer);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], m69::enemy_module_main_state);
}

using Module69Choice = Module69;

TEST_F(Module69Choice, React) {
    struct Case {
        const char* what;
        uint32_t other_flags, status;
        float d;
        uint8_t status_bits;
        int16_t hp;
        std::deque<uint32_t> draws;
        uint16_t flags;
        uint8_t state_after, move_after;
        size_t random_moves, chooses;
        uint32_t mode;
        uint16_t flags_at_choice, flags_after;
    };
    // The fakes leave state 8 and move 6 for a counter, move 7 for a list draw.
    const Case cases[] = {
        {"attacked", kAttack, kWait, 40.0f, 0, 500, {}, 0x0106, 8, 6, 1, 0, 0, 0, 0x0008},
        {"waiting", 0, kWait, 40.0f, 0, 50, {}, 0x0100, 2, 7, 0, 1, 1, 0x0002, 0x0002},
        {"far", 0, 0, 30.01f, 0, 50, {}, 0x0002, 11, 31, 0, 0, 0, 0, 0x0102},
        {"far, shot forbidden", 0, 0, 40.0f, kNoShot, 500, {0, 1}, 0, 1, 7, 0, 1, 1, 0, 0},
        {"exactly 30", 0, 0, 30.0f, 0, 500, {1, 0}, 0, 1, 7, 0, 1, 0, 0, 0},
        {"low gauge, draw 0", 0, 0, 10.0f, 0, 99, {0}, 0, 0, 7, 0, 1, 2, 0, 0},
        {"gauge at a fifth", 0, 0, 10.0f, 0, 100, {0, 1}, 0, 1, 7, 0, 1, 1, 0, 0},
        {"low gauge, draw 1", 0, 0, 10.0f, 0, 10, {1, 0}, 0, 1, 7, 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        uint16_t flags_at_choice = 0xFFFF;
        random_move_->does([this](uint8_t*, MipsContext*) {
            put8(own + rec::kActionState, 8);
            put8(own + rec::kMoveIndex, 6);
        });
        choose_->does([&](uint8_t*, MipsContext*) {
            put8(own + rec::kMoveIndex, 7);
            flags_at_choice = get16(kChoice + em::kAiReactFlags);
        });
        put32(other + rec::kFlags, kStance | c.other_flags);
        put32(own + rec::kFlags2, c.status);
        distance(c.d);
        put8(own + rec::kStatusBits, c.status_bits);
        put16(own + rec::kHp, static_cast<uint16_t>(c.hp));
        draws = c.draws;
        put16(kChoice + em::kAiReactFlags, c.flags);
        put8(own + rec::kActionState, 0xEE);
        call(m69::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(get8(own + rec::kActionState), c.state_after) << c.what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), c.move_after) << c.what;
        EXPECT_EQ(random_move_->count(), c.random_moves) << c.what;
        EXPECT_EQ(random_->count(), c.draws.size()) << c.what;
        for (size_t i = 0; i < random_->count(); i++) EXPECT_EQ(random_->call(i).a[0], 2u) << c.what;
        ASSERT_EQ(choose_->count(), c.chooses) << c.what;
        if (c.chooses) {
            EXPECT_EQ(choose_->call().a[0], kChoice) << c.what;
            EXPECT_EQ(choose_->call().a[1], own) << c.what;
            EXPECT_EQ(choose_->call().a[2], c.mode) << c.what;
            if (c.flags_at_choice) EXPECT_EQ(flags_at_choice, c.flags_at_choice) << c.what;
        }
        if (c.random_moves) EXPECT_EQ(random_move_->call().a[0], own) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), c.move_after) << c.what;
    }
}

TEST_F(Module69Choice, SpawnAltClearsTheActionFieldsAndChooses) {
    auto& react = fake(m69::enemy_module_react);
    ASSERT_NO_FATAL_FAILURE(expect_spawns(true, m69::enemy_module_spawn_alt, react, m69::enemy_module_alt_state, true,
                                          m69::enemy_module_spawn, m69::enemy_module_main_state));
}

TEST_F(Module69Choice, ChoiceStateGateAndPark) {
    auto& react = fake(m69::enemy_module_react);
    ASSERT_NO_FATAL_FAILURE(expect_choice_frame(m69::enemy_module_alt_state, react));
}

TEST_F(Module69Choice, ChoiceStateTriggers) {
    struct Case {
        const char* what;
        uint32_t mask_change;
        float d;
        uint32_t other_flags, status;
        uint8_t status_bits;
        uint16_t flags;
        size_t reacts;
        uint16_t flags_at_react, flags_after;
    };
    const Case cases[] = {
        {"part mask changed", 1, 10.0f, 0, 0, 0, 0x0008, 1, 0x0008, 0x0008},
        {"attacked", 0, 10.0f, kAttack, 0, 0, 0x0100, 1, 0x0100, 0x0100},
        {"attack over after a counter", 0, 10.0f, 0, 0, 0, 0x0008, 1, 0, 0},
        // Still attacked after a counter: on to the distance rules.
        {"still attacked, far", 0, 40.0f, kAttack, 0, 0, 0x0008, 1, 0x0008, 0x0008},
        {"still attacked, near", 0, 10.0f, kAttack, 0, 0, 0x0008, 0, 0, 0x0008},
        {"far", 0, 30.01f, 0, 0, 0, 0, 1, 0, 0},
        {"far, already chosen", 0, 40.0f, 0, 0, 0, 0x0100, 0, 0, 0x0100},
        {"far, shot forbidden", 0, 40.0f, 0, 0, kNoShot, 0, 0, 0, 0},
        {"near again", 0, 29.99f, 0, 0, 0, 0x0102, 1, 0, 0},
        {"exactly 30 keeps the far mark", 0, 30.0f, 0, 0, 0, 0x0100, 0, 0, 0x0100},
        {"wait starts", 0, 10.0f, 0, kWait, 0, 0, 1, 0, 0},
        {"wait chosen already", 0, 10.0f, 0, kWait, 0, 0x0002, 0, 0, 0x0002},
        {"second half of the wait", 0, 10.0f, 0, kWait | kWaitHalf, 0, 0x0002, 1, 0x0002, 0x0002},
        {"second half chosen already", 0, 10.0f, 0, kWait | kWaitHalf, 0, 0x0006, 0, 0, 0x0006},
        {"wait over", 0, 10.0f, 0, kWaitHalf, 0, 0x0004, 1, 0, 0},
        {"wait over, far mark kept at 30", 0, 30.0f, 0, 0, 0, 0x0102, 1, 0, 0},
        {"nothing", 0, 10.0f, 0, kWaitHalf, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        uint16_t flags_at_react = 0xFFFF;
        auto& react = fake(m69::enemy_module_react).does([&](uint8_t*, MipsContext*) {
            flags_at_react = get16(kChoice + em::kAiReactFlags);
        });
        mask_->returns(c.mask_change);
        distance(c.d);
        put32(other + rec::kFlags, kStance | c.other_flags);
        put32(own + rec::kFlags2, c.status);
        put8(own + rec::kStatusBits, c.status_bits);
        put16(kChoice + em::kAiReactFlags, c.flags);
        put8(kChoice + em::kAiMaskChanged, 7);
        put8(kChoice + em::kAiSubstate, 4);
        put8(kChoice + em::kAiSubstateAux, 5);
        call(m69::enemy_module_alt_state, {kChoice});
        EXPECT_EQ(react.count(), c.reacts) << c.what;
        if (c.reacts) {
            EXPECT_EQ(flags_at_react, c.flags_at_react) << c.what;
            EXPECT_EQ(react.call().a[0], kChoice) << c.what;
            EXPECT_EQ(react.call().a[1], own) << c.what;
            EXPECT_EQ(react.call().a[2], other) << c.what;
        }
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiMaskChanged), c.mask_change ? 0u : 7u) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiSubstate), 4u) << c.what;  // never restored here
        ASSERT_EQ(mask_->count(), 1u) << c.what;
        EXPECT_EQ(mask_->call().a[1], own) << c.what;
    }
}

using Module69KindAction = Module69;

TEST_F(Module69KindAction, FullPowerAndBeyond13GiveTheDefaultResult) {
    constexpr uint32_t kQ = 0x80302000;
    struct Case {
        int16_t power;
        float d;
        uint8_t result;
    };
    const Case cases[] = {{100, 13.01f, 2}, {300, 50.0f, 2}, {100, 13.0f, 0}, {99, 50.0f, 0}, {-1, 50.0f, 0}};
    for (const Case& c : cases) {
        reset();
        put8(kQ + em::kKindActionResult, 0xEE);
        put8(own + em::kKindActionStep, 2);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        distance(c.d);
        call(m69::enemy_module_kind_action, {kQ, own});
        EXPECT_EQ(get8(kQ + em::kKindActionResult), c.result) << c.power << " " << c.d;
        EXPECT_EQ(get8(own + em::kKindActionStep), 2u);
        EXPECT_EQ(default_->count(), 0u);
    }
    // Kind 90 reaches it through the dispatcher and gets this module's processes.
    reset();
    put16(kFighterB + 0x36, 90);
    put16(own + rec::kPower, 100);
    distance(20.0f);
    call(sym::battle::func_8022ABD8_10F4AF8, {kQ, own});
    EXPECT_EQ(get8(kQ + em::kKindActionResult), 2u);
    ASSERT_NO_FATAL_FAILURE(expect_kind_processes(90, m69::enemy_choice_descriptor, m69::enemy_steer_descriptor,
                                                  m69::enemy_module_spawn_alt, m69::enemy_module_spawn));
}

}  // namespace
