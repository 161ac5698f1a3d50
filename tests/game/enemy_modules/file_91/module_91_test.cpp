// The enemy module of game file 91: the wait check, close mode only at full
// power, the close engagement (openings, zone, wait, circling to the axis for
// A), the retreat chosen against walls and walked for 50 frames, the far walk
// and the far strikes on every fourth hit taken, the move choice, the choice
// state's rows, the spawns and kind 327's binding.
#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m91 = sym::enemy91;
using game::f32_bits;

constexpr uint32_t kRetreatAngle = 0x96, kRetreatFrames = 0x98;  // steering process s16
constexpr uint32_t kFarStrikes = 0x98;                           // choice process s16
constexpr uint32_t kHitsTaken = 0x2FC, kOpeningTime = 0x312;
constexpr uint32_t kStance = 0x00200000u, kAttackBits = 0x00100000u, kClass2 = 2u << 25;

class Module91 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m91::enemy_module_main_state;
        put32(other + rec::kFlags, kStance);
        put16(own + rec::kPower, 100);
        put16(kChoice + kFarStrikes, 3);
    }
    void engaged(uint8_t st, float d = 10.0f) {
        distance(d);
        put8(kSteer + em::kAiEngaged, 1);
        put8(kSteer + em::kAiSubstate, st);
    }
};

using Module91Steering = Module91;

TEST_F(Module91Steering, EachSideWalksItsOwnInputAfterTheWaitCheck) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        put16(own + rec::kPower, 100);
        put16(sym::camera_view_yaw, 0x400);  // V = 0x400
        angle = 0x300;
        distance(30.0f);
        const uint32_t idle = a ? kInputB : kInputA;
        put16(idle + em::kInputStickX, 0x1234);
        steer();
        EXPECT_EQ(get16(input + em::kInputHeld), em::kButtonZ);
        expect_stick(0x700, 40.0f, a ? "side A" : "side B");
        EXPECT_EQ(get16(idle + em::kInputStickX), 0x1234u);
        ASSERT_EQ(wait_->count(), 1u);
        EXPECT_EQ(wait_->call().a[0], kSteer);
        EXPECT_EQ(wait_->call().a[1], own);
        EXPECT_EQ(wait_->call().a[2], input);
        EXPECT_EQ(wait_->call().a[3], 10u);
        EXPECT_EQ(wait_alt_->count(), 0u);
    }
    reset();
    distance(30.0f);
    wait_->returns(1);
    steer();
    EXPECT_EQ(get16(input + em::kInputHeld), 0u);
    EXPECT_EQ(angle_->count(), 0u);
}

TEST_F(Module91Steering, CloseModeOnlyAtFullPower) {
    struct Case {
        const char* what;
        int16_t power;
        float dist;
        uint8_t engaged;
        uint8_t engaged_after, state_after;
        bool walks, retreats;
    };
    const Case cases[] = {
        {"below 15 latches", 100, 14.99f, 0, 1, 1, false, false},
        {"exactly 15 walks", 100, 15.0f, 0, 0, 0, true, false},
        {"latched beyond 20 lets go", 100, 40.0f, 1, 0, 0, false, false},
        {"no close mode below full power, even at 0", 99, 0.0f, 0, 0, 0, false, true},
        {"latched below full power keeps away", 99, 10.0f, 1, 1, 2, false, true},
    };
    for (const Case& c : cases) {
        reset();
        angle = 0x400;
        distance(c.dist);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put8(kSteer + em::kAiEngaged, c.engaged);
        put8(kSteer + em::kAiSubstate, c.engaged ? 2 : 0);
        put8(own + em::kStateByte, 1);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.state_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputHeld), c.walks ? em::kButtonZ : 0u) << c.what;
        if (c.walks) expect_stick(0x400, 40.0f, c.what);
        EXPECT_EQ(get16(kSteer + kRetreatFrames), c.retreats ? 50u : 0u) << c.what;
        EXPECT_EQ(probe_->count(), c.retreats ? 1u : 0u) << c.what;
    }
}

TEST_F(Module91Steering, CloseEngagement) {
    struct Case {
        const char* what;
        uint8_t state;
        float dist;
        uint32_t other_flags;
        int16_t opening_time;
        uint8_t bits, latch;
        uint32_t faces;
        uint16_t pressed;
        uint8_t state_after, latch_after, engaged_after;
        size_t zone, circle;
    };
    const Case cases[] = {
        {"attack bits held 11: A", 2, 10.0f, kStance | kAttackBits, 11, 0, 1, 0, em::kButtonA, 2, 1, 1, 0, 0},
        {"class 2: A", 3, 10.0f, kStance | kClass2, 0, 2, 1, 0, em::kButtonA, 3, 1, 1, 0, 0},
        {"attack bits held 10 are no opening", 2, 10.0f, kStance | kAttackBits, 10, 0, 1, 0, 0, 1, 1, 1, 0, 0},
        {"exactly 20 stays", 1, 20.0f, kStance, 0, 0, 0, 0, 0, 2, 1, 1, 1, 0},
        {"beyond 20 lets go, before any opening", 1, 20.01f, kStance | kClass2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"1: zone", 1, 10.0f, kStance, 0, 0, 0, 0, 0, 2, 1, 1, 1, 0},
        {"2: ready", 2, 10.0f, kStance, 0, 2, 1, 0, 0, 3, 1, 1, 0, 0},
        {"2: dropped", 2, 10.0f, kStance, 0, 0, 1, 0, 0, 1, 1, 1, 0, 0},
        {"2: waiting", 2, 10.0f, kStance, 0, 1, 1, 0, 0, 2, 1, 1, 0, 0},
        {"3: facing: A", 3, 10.0f, kStance, 0, 2, 1, 1, em::kButtonA, 3, 0, 1, 0, 0},
        {"3: circles to the axis", 3, 10.0f, kStance, 0, 2, 1, 0, 0, 3, 1, 1, 0, 1},
        {"resumed zone goes to 3", 1, 10.0f, kStance, 0, 2, 2, 0, 0, 3, 2, 1, 0, 1},
        {"0 does nothing", 0, 10.0f, kStance, 0, 2, 1, 1, 0, 0, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        engaged(c.state, c.dist);
        put32(other + rec::kFlags, c.other_flags);
        put16(other + kOpeningTime, static_cast<uint16_t>(c.opening_time));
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
        ASSERT_EQ(circle_->count(), c.circle) << c.what;
        if (c.circle) {
            EXPECT_EQ(circle_->call().a[0], kSteer);
            EXPECT_EQ(circle_->call().a[1], input);
            EXPECT_EQ(circle_->call().a[2], 4u);
        }
    }
}

TEST_F(Module91Steering, RetreatTakesTheFirstDirectionFreeOfWalls) {
    struct Case {
        const char* what;
        float dist;
        std::deque<uint32_t> blocked;
        size_t probes;
        uint16_t stored;
    };
    // The opponent at 0x400 and V = 0x400.
    const Case cases[] = {
        {"straight away", 49.99f, {}, 1, 0x1800},
        {"a quarter turn further", 10.0f, {1}, 2, 0x0000},
        {"a quarter turn back", 10.0f, {1, 1}, 3, 0x1000},
        {"all blocked keeps the last angle", 10.0f, {1, 1, 1}, 3, 0x00AB},
        {"exactly 50 chooses nothing", 50.0f, {}, 0, 0x00AB},
    };
    const uint32_t headings[] = {0x1400, 0x1C00, 0x0C00};
    for (const Case& c : cases) {
        reset();
        put16(own + rec::kPower, 99);
        put16(sym::camera_view_yaw, 0x400);
        angle = 0x400;
        distance(c.dist);
        put16(kSteer + kRetreatAngle, 0x00AB);
        put8(kSteer + em::kAiMoveLatch, 1);
        put8(own + em::kStateByte, 0xF6);
        blocked = c.blocked;
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), 0xF4u) << c.what;
        ASSERT_EQ(probe_->count(), c.probes) << c.what;
        for (size_t i = 0; i < c.probes; i++) {
            expect_probe(probe_->call(i), headings[i], 50.0f, std::string(c.what) + " probe " + std::to_string(i));
        }
        EXPECT_EQ(get16(kSteer + kRetreatAngle), c.stored) << c.what;
        EXPECT_EQ(get16(kSteer + kRetreatFrames), c.probes ? 50u : 0u) << c.what;
        // The choosing frame does not move yet.
        EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;
        EXPECT_EQ(get16(input + em::kInputHeld), 0u) << c.what;
    }
}

TEST_F(Module91Steering, RetreatRunsFiftyFramesAlongTheSameStickAngle) {
    put16(own + rec::kPower, 99);
    put16(sym::camera_view_yaw, 0x400);
    angle = 0x400;
    distance(10.0f);
    steer();
    ASSERT_EQ(get16(kSteer + kRetreatAngle), 0x1800u);
    for (int i = 0; i < 50; i++) {
        // The opponent moves and the camera turns: the retreat keeps its angle.
        angle = 0x100 * i;
        put16(sym::camera_view_yaw, static_cast<uint16_t>(0x80 * i));
        put16(input + em::kInputHeld, 0);
        steer();
        EXPECT_EQ(get16(input + em::kInputHeld), em::kButtonZ) << i;
        expect_stick(0x1800, 40.0f, "frame " + std::to_string(i));
        EXPECT_EQ(get16(kSteer + kRetreatFrames), static_cast<uint16_t>(49 - i));
    }
    EXPECT_EQ(probe_->count(), 1u);
    steer();  // spent: a new retreat is chosen
    EXPECT_EQ(probe_->count(), 2u);
    EXPECT_EQ(get16(kSteer + kRetreatFrames), 50u);
    // Spent and far off: it stands.
    put16(kSteer + kRetreatFrames, 0);
    put16(input + em::kInputHeld, 0);
    put16(input + em::kInputStickX, 0x1234);
    distance(60.0f);
    steer();
    EXPECT_EQ(probe_->count(), 2u);
    EXPECT_EQ(get16(input + em::kInputHeld), 0u);
    EXPECT_EQ(get16(input + em::kInputStickX), 0x1234u);
}

TEST_F(Module91Steering, FarStrikeOnEveryFourthHitWhileTheBudgetLasts) {
    struct Case {
        const char* what;
        float dist;
        uint32_t faces;
        int16_t budget;
        uint8_t hits;
        bool press;
        size_t faces_calls;
    };
    const Case cases[] = {
        {"hit 3 beyond 40", 40.01f, 1, 3, 3, true, 1}, {"hit 7", 60.0f, 1, 1, 7, true, 1},
        {"hit 11", 60.0f, 1, 2, 11, true, 1},          {"hit 4", 60.0f, 1, 3, 4, false, 1},
        {"hit 2", 60.0f, 1, 3, 2, false, 1},           {"exactly 40", 40.0f, 1, 3, 3, false, 0},
        {"budget spent", 60.0f, 1, 0, 3, false, 1},    {"not facing", 60.0f, 0, 3, 3, false, 1},
    };
    for (const Case& c : cases) {
        reset();
        angle = 0x400;
        distance(c.dist);
        faces_->returns(c.faces);
        put16(kChoice + kFarStrikes, static_cast<uint16_t>(c.budget));
        put8(own + kHitsTaken, c.hits);
        put8(own + em::kStateByte, 0xF3);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.press ? em::kButtonA : 0u) << c.what;
        EXPECT_EQ(get16(kChoice + kFarStrikes), static_cast<uint16_t>(c.budget - (c.press ? 1 : 0))) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), 0xF3u) << c.what;
        EXPECT_EQ(faces_->count(), c.faces_calls) << c.what;
        if (c.press) {
            EXPECT_EQ(get16(input + em::kInputHeld), 0u) << c.what;
            EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;
        } else {
            EXPECT_EQ(get16(input + em::kInputHeld), em::kButtonZ) << c.what;
            expect_stick(0x400, 40.0f, c.what);
        }
    }
}

using Module91Choice = Module91;

TEST_F(Module91Choice, ReactAnswersAttackBitsTakesTheFarMoveOrLetsTheBattleChoose) {
    struct Case {
        const char* what;
        uint32_t other_flags;
        float dist;
        int16_t budget;
        uint8_t state, move;
        uint16_t flags_after;
        size_t random_move, choose;
    };
    const Case cases[] = {
        {"attack bits", kStance | kAttackBits, 40.0f, 3, 0x55, 0x77, 0x18, 1, 0},
        {"far move", kStance | kClass2, 25.01f, 1, 19, 3, 0x10, 0, 0},
        {"exactly 25", kStance, 25.0f, 3, 0, 0x77, 0x10, 0, 1},
        {"no far strikes left", kStance, 40.0f, 0, 0, 0x77, 0x10, 0, 1},
    };
    for (const Case& c : cases) {
        reset();
        put32(other + rec::kFlags, c.other_flags);
        distance(c.dist);
        put16(kChoice + kFarStrikes, static_cast<uint16_t>(c.budget));
        put16(kChoice + em::kAiReactFlags, 0x10);
        put8(own + rec::kActionState, 0x55);
        put8(own + rec::kMoveIndex, 0x77);
        call(m91::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(get8(own + rec::kActionState), c.state) << c.what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), c.move) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), c.move) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get16(kChoice + kFarStrikes), static_cast<uint16_t>(c.budget)) << c.what;  // never spent here
        ASSERT_EQ(random_move_->count(), c.random_move) << c.what;
        if (c.random_move) EXPECT_EQ(random_move_->call().a[0], own);
        ASSERT_EQ(choose_->count(), c.choose) << c.what;
        if (c.choose) {
            EXPECT_EQ(choose_->call().a[0], kChoice);
            EXPECT_EQ(choose_->call().a[1], own);
            EXPECT_EQ(choose_->call().a[2], 1u);
        }
        EXPECT_EQ(pick_->count(), 0u) << c.what;
        EXPECT_EQ(random_->count(), 0u) << c.what;
    }
}

TEST_F(Module91Choice, SpawnsGrantThreeFarStrikesAndKind327) {
    int32_t budget_at_react = -1;
    auto& react = fake(m91::enemy_module_react).does([&](uint8_t*, MipsContext*) {
        budget_at_react = static_cast<int16_t>(get16(kChoice + kFarStrikes));
    });
    put16(kChoice + kFarStrikes, 0);
    call(m91::enemy_module_spawn_alt, {kChoice});
    EXPECT_EQ(budget_at_react, 3);
    ASSERT_EQ(clear_->count(), 1u);
    EXPECT_EQ(clear_->call().a[0], kChoice);
    ASSERT_EQ(react.count(), 1u);
    EXPECT_EQ(react.call().a[0], kChoice);
    EXPECT_EQ(react.call().a[1], own);
    EXPECT_EQ(react.call().a[2], other);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kChoice);
    EXPECT_EQ(goto_->call().a[1], m91::enemy_module_alt_state);

    call(m91::enemy_module_spawn, {kSteer});
    ASSERT_EQ(clear_->count(), 2u);
    EXPECT_EQ(clear_->call(1).a[0], kSteer);
    EXPECT_EQ(goto_->call(1).a[1], m91::enemy_module_main_state);

    // Kind 327's question: answer 1 from 100 power, the default pick below.
    constexpr uint32_t kQ = 0x80302000;
    put16(kFighterB + 0x36, 327);
    const int16_t powers[] = {100, 99};
    for (int16_t p : powers) {
        put16(own + rec::kPower, static_cast<uint16_t>(p));
        put8(kQ + em::kKindActionResult, 0xEE);
        call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b});
        EXPECT_EQ(get8(kQ + em::kKindActionResult), p >= 100 ? 1u : 0xEEu) << p;
    }
    ASSERT_EQ(default_->count(), 1u);
    EXPECT_EQ(default_->call().a[0], kQ);
    EXPECT_EQ(default_->call().a[1], own);
}

TEST_F(Module91Choice, ChoiceStateGateAndParking) {
    distance(30.0f);
    ASSERT_NO_FATAL_FAILURE(expect_choice_frame(m91::enemy_module_alt_state, fake(m91::enemy_module_react)));
    EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 0u);
}

TEST_F(Module91Choice, ChoiceStateRows) {
    struct Case {
        const char* what;
        uint32_t mask_changed, other_flags;
        float dist;
        uint16_t flags;
        int16_t budget;
        bool react;
        uint16_t flags_after;
    };
    const Case cases[] = {
        {"part mask changed", 1, kStance, 10.0f, 0x08, 3, true, 0x08},
        {"attack bits", 0, kStance | kAttackBits, 10.0f, 0x100, 3, true, 0x100},
        {"attack bits already answered", 0, kStance | kAttackBits, 10.0f, 0x08, 3, false, 0x08},
        {"attack over", 0, kStance, 10.0f, 0x08, 3, true, 0},
        {"attack over, far flag kept", 0, kStance, 30.0f, 0x108, 3, true, 0x100},
        {"class 2 alone is nothing", 0, kStance | kClass2, 10.0f, 0, 3, false, 0},
        {"going far", 0, kStance, 25.01f, 0, 1, true, 0x100},
        {"going far without strikes left", 0, kStance, 40.0f, 0, 0, false, 0},
        {"exactly 25 is not far", 0, kStance, 25.0f, 0, 3, false, 0},
        {"already far", 0, kStance, 30.0f, 0x100, 3, false, 0x100},
        {"back beyond 20 waits", 0, kStance, 20.01f, 0x100, 3, false, 0x100},
        {"back within 20", 0, kStance, 20.0f, 0x100, 3, true, 0},
        {"back within 20, other bits kept", 0, kStance, 10.0f, 0x102, 3, true, 0x02},
        {"near without the far flag", 0, kStance, 10.0f, 0x02, 3, false, 0x02},
    };
    for (const Case& c : cases) {
        reset();
        auto& react = fake(m91::enemy_module_react);
        mask_->returns(c.mask_changed);
        put8(kChoice + em::kAiMaskChanged, 3);
        put32(other + rec::kFlags, c.other_flags);
        distance(c.dist);
        put16(kChoice + em::kAiReactFlags, c.flags);
        put16(kChoice + kFarStrikes, static_cast<uint16_t>(c.budget));
        put8(kChoice + 0x92, 5);
        put8(kChoice + 0x93, 9);
        call(m91::enemy_module_alt_state, {kChoice});
        EXPECT_EQ(react.count(), c.react ? 1u : 0u) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + 0x92), 5u) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiMaskChanged), c.mask_changed ? 0u : 3u) << c.what;
        ASSERT_EQ(mask_->count(), 1u) << c.what;
        EXPECT_EQ(mask_->call().a[1], own);
        if (c.react) {
            EXPECT_EQ(react.call().a[1], own);
            EXPECT_EQ(react.call().a[2], other);
        }
    }
}

}  // namespace
