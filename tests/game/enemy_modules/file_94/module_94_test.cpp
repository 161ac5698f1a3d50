// The enemy module of game file 94: the gate and its wait check, the close
// check that answers the opponent, the approach with its run, rush, far shot
// and probed side step, the move entry, follow, wait and finish states (the
// special-action budget stops at 0), the move choice with its emergency,
// timed-status, near and far-chain rules, the choice state's rules, and its
// own kind action.
#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m94 = sym::enemy94;

constexpr uint32_t kWait = 0x90, kState = 0x92, kStickAngle = 0x96, kFarChain = 0x98;
constexpr uint32_t kBusy = 0x80000000u, kHalf = 0x10000000u;
constexpr uint32_t kStance = 0x00200000u, kBit19 = 0x00080000u;

class Module94 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m94::enemy_module_main_state;
        put16(sym::camera_view_yaw, 0x700);  // V = 0x100
        angle = 0x300;
        put16(own + rec::kPower, 50);
        put8(kChoice + em::kAiReserve, 7);
    }
    void ground(float d) { putf(sym::battle_distance_xz, d); }
    void state(uint8_t s, uint8_t wait = 0) {
        put8(kSteer + kState, s);
        put8(kSteer + kWait, wait);
    }
    // Neither held buttons nor a stick push.
    bool no_input() const {
        return get16(input + em::kInputHeld) == 0 && get16(input + em::kInputStickX) == 0 &&
               get16(input + em::kInputStickY) == 0;
    }
};

using Module94Steering = Module94;
using Module94Close = Module94;
using Module94Choice = Module94;

TEST_F(Module94Steering, GateAndWaitCheckStopTheFrame) {
    struct Case {
        const char* what;
        uint32_t flags;
        uint8_t phase;
        uint32_t wait;
        bool runs;
    };
    const Case cases[] = {
        {"steers", kStance, 5, 0, true},
        {"bits 21-22 clear", 0, 5, 0, false},
        {"class 1", kStance | (1u << 25), 5, 0, false},
        {"bits 16-18", kStance | 0x00040000u, 5, 0, false},
        {"phase 6", kStance, 6, 0, false},
        {"waiting", kStance, 5, 1, false},
        {"pressing R", kStance, 5, 2, false},
    };
    for (const Case& c : cases) {
        reset();
        ground(70.0f);
        put32(own + rec::kFlags, c.flags);
        put8(sym::battle_phase, c.phase);
        wait_->returns(c.wait);
        steer();
        EXPECT_EQ(angle_->count(), c.runs ? 1u : 0u) << c.what;
    }
    reset();
    ground(70.0f);
    steer();
    ASSERT_EQ(wait_->count(), 1u);
    EXPECT_EQ(wait_->call().a[1], own);
    EXPECT_EQ(wait_->call().a[2], input);
    EXPECT_EQ(wait_->call().a[3], 10u);
    reset();
    state(4);
    put8(kSteer + em::kAiEngaged, 1);
    put8(sym::battle_phase, 9);
    steer();
    EXPECT_EQ(get8(kSteer + kState), 0u);
    EXPECT_EQ(get8(kSteer + em::kAiEngaged), 0u);
}

TEST_F(Module94Steering, CloseCheckAnswersTheOpponentBelow20) {
    struct Case {
        const char* what;
        float dist;
        uint32_t other_flags;
        int16_t other_312, power;
        bool steers, press_a;
    };
    const Case cases[] = {
        {"quiet opponent", 19.0f, kStance, 0, 100, true, false},
        {"class 2 at full power", 19.0f, kStance | (2u << 25), 0, 100, false, true},
        {"class 2 short of power: no input", 19.0f, kStance | (2u << 25), 0, 99, false, false},
        {"attack bits held 10", 19.0f, kStance | kBit19, 10, 100, true, false},
        {"attack bits held 11", 19.0f, kStance | kBit19, 11, 100, false, true},
        {"attack bits in class 1", 19.0f, kStance | kBit19 | (1u << 25), 0, 100, false, true},
        {"class 1 without attack bits", 19.0f, kStance | (1u << 25), 0, 100, true, false},
        {"exactly 20 steers", 20.0f, kStance | (2u << 25), 0, 100, true, false},
    };
    for (const Case& c : cases) {
        reset();
        ground(c.dist);
        put32(other + rec::kFlags, c.other_flags);
        put16(other + rec::kLyingCounter, static_cast<uint16_t>(c.other_312));
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        steer();
        EXPECT_EQ(angle_->count() != 0, c.steers) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.press_a ? em::kButtonA : 0u) << c.what;
        if (!c.steers) {
            EXPECT_TRUE(no_input()) << c.what;
        }
    }
}

TEST_F(Module94Steering, ApproachWaitsRushesOrRuns) {
    struct Case {
        const char* what;
        float dist;
        int16_t power;
        uint32_t status;
        uint8_t state_after;
        int run;  // 80: full tilt at the opponent, 0: side step, -1: no stick
    };
    const Case cases[] = {
        {"busy waits", 70.0f, 150, kBusy, 3, -1},      {"power 70 below 12 rushes", 11.99f, 70, 0, 1, 80},
        {"exactly 12 side-steps", 12.0f, 70, 0, 0, 0}, {"power 69 side-steps", 5.0f, 69, 0, 0, 0},
        {"beyond 60 runs", 60.01f, 50, 0, 0, 80},      {"exactly 60 side-steps", 60.0f, 50, 0, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        ground(c.dist);
        state(0, 9);
        put8(kSteer + em::kAiMoveLatch, 1);
        put8(own + em::kStateByte, 0x06);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put32(own + rec::kFlags2, c.status);
        put16(rec::kFrameCounter, 3);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), 0x04u) << c.what;
        EXPECT_EQ(get8(kSteer + kState), c.state_after) << c.what;
        EXPECT_EQ(get8(kSteer + kWait), c.state_after == 0 ? 9u : 0u) << c.what;
        EXPECT_EQ(probe_->count(), c.run == 0 ? 1u : 0u) << c.what;
        if (c.run == 80) expect_stick(0x400, 80.0f, c.what);
        if (c.run < 0) {
            EXPECT_TRUE(no_input()) << c.what;
            EXPECT_EQ(get16(input + em::kInputPressed), 0u) << c.what;
        }
    }
}

TEST_F(Module94Steering, SideStepByFrameAndOpponent) {
    struct Case {
        const char* what;
        float dist;
        uint16_t frame;
        uint32_t other_flags;
        int32_t step;
    };
    const Case cases[] = {
        {"at 14 always steps", 14.0f, 0x00, kStance, -0x800},
        {"beyond 14 frames 0-2 go straight", 14.01f, 0x02, kStance, 0},
        {"beyond 14 frame 3 steps", 14.01f, 0x03, kStance, -0x800},
        {"bit 0x80 steps the other way", 22.0f, 0x85, kStance, 0x800},
        {"frame 0x83 goes straight", 22.0f, 0x83, kStance, 0},
        {"attack bits go straight", 22.0f, 0x03, kStance | kBit19, 0},
        {"a class goes straight", 22.0f, 0x03, kStance | (3u << 25), 0},
    };
    for (const Case& c : cases) {
        reset();
        ground(c.dist);
        put16(rec::kFrameCounter, c.frame);
        put32(other + rec::kFlags, c.other_flags);
        steer();
        ASSERT_EQ(probe_->count(), 1u) << c.what;
        const uint32_t q = (0x300 + c.step) & 0x1FFF;
        expect_probe(probe_->call(), q, 20.0f, c.what);
        expect_stick(q + 0x100, 80.0f, c.what);
        EXPECT_EQ(get16(kSteer + kStickAngle), (q + 0x100) & 0x1FFF) << c.what;
    }
    // A wall pushes along the last open step.
    reset();
    ground(22.0f);
    put16(rec::kFrameCounter, 3);
    put16(kSteer + kStickAngle, 0x1A00);
    blocked = {1};
    steer();
    expect_stick(0x1A00, 80.0f, "blocked");
    EXPECT_EQ(get16(kSteer + kStickAngle), 0x1A00u);
}

TEST_F(Module94Steering, FarShotNeedsRangePowerFacingAndAQuietOpponent) {
    struct Case {
        const char* what;
        float dist;
        int16_t power;
        uint32_t faces, other_flags;
        bool shot;
    };
    const Case cases[] = {
        {"beyond 25 at full power facing", 25.01f, 100, 1, kStance, true},
        {"exactly 25", 25.0f, 100, 1, kStance, false},
        {"99 power", 40.0f, 99, 1, kStance, false},
        {"not facing", 40.0f, 100, 0, kStance, false},
        {"attack bits", 40.0f, 100, 1, kStance | kBit19, false},
        {"a class", 40.0f, 100, 1, kStance | (3u << 25), false},
    };
    for (const Case& c : cases) {
        reset();
        ground(c.dist);
        put16(rec::kFrameCounter, 3);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        faces_->returns(c.faces);
        put32(other + rec::kFlags, c.other_flags);
        put8(own + em::kStateByte, 0x05);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.shot ? em::kButtonA : 0u) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.shot ? 0x04u : 0x05u) << c.what;
        EXPECT_EQ(probe_->count(), c.shot ? 0u : 1u) << c.what;
    }
}

TEST_F(Module94Close, EnterMoveAndFollow) {
    struct Case {
        const char* what;
        uint8_t state;
        float dist;
        uint32_t faces, status;
        uint8_t latch, bits;
        uint8_t state_after;
        bool zone, push;
    };
    const Case cases[] = {
        {"1: far and not facing", 1, 15.01f, 0, 0, 0, 0, 0, false, false},
        {"1: far but facing", 1, 15.01f, 1, 0, 0, 0, 2, true, false},
        {"1: at 15", 1, 15.0f, 0, 0, 0, 0, 2, true, false},
        {"1: busy", 1, 10.0f, 0, kBusy, 0, 0, 3, false, false},
        {"1: carried move", 1, 10.0f, 0, 0, 2, 0, 4, false, false},
        {"2: busy", 2, 20.0f, 0, kBusy, 0, 2, 3, false, false},
        {"2: beyond 15", 2, 15.01f, 0, 0, 0, 2, 0, false, false},
        {"2: ready", 2, 15.0f, 0, 0, 0, 2, 4, false, true},
        {"2: reset", 2, 15.0f, 0, 0, 0, 0, 1, false, false},
        {"2: bits 1 wait", 2, 15.0f, 0, 0, 0, 1, 2, false, false},
        {"2: bits 3 wait", 2, 15.0f, 0, 0, 0, 3, 2, false, false},
    };
    for (const Case& c : cases) {
        reset();
        ground(c.dist);
        state(c.state, 9);
        faces_->returns(c.faces);
        put32(own + rec::kFlags2, c.status);
        put8(kSteer + em::kAiMoveLatch, c.latch);
        put8(own + em::kStateByte, c.bits);
        steer();
        EXPECT_EQ(get8(kSteer + kState), c.state_after) << c.what;
        EXPECT_EQ(get8(kSteer + kWait), c.state_after == 3 ? 0u : 9u) << c.what;
        ASSERT_EQ(zone_->count(), c.zone ? 1u : 0u) << c.what;
        if (c.zone) {
            EXPECT_EQ(zone_->call().a[0], input) << c.what;
            EXPECT_EQ(zone_->call().a[1], own) << c.what;
            EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 1u) << c.what;
        }
        if (c.push) expect_stick(0x400, 40.0f, c.what);
        EXPECT_EQ(faces_->count(), c.state == 1 && c.dist > 15.0f ? 1u : 0u) << c.what;
    }
}

TEST_F(Module94Close, WaitCountsBusyFrames) {
    struct Case {
        const char* what;
        float dist;
        uint32_t status;
        uint8_t wait;
        uint8_t state_after, wait_after;
    };
    const Case cases[] = {
        {"busy near stays", 15.0f, kBusy, 30, 3, 31},
        {"busy beyond 30 frames finishes", 15.0f, kBusy, 31, 4, 0},
        {"busy far leaves", 15.01f, kBusy, 3, 0, 4},
        {"free leaves", 10.0f, 0, 3, 0, 3},
    };
    for (const Case& c : cases) {
        reset();
        ground(c.dist);
        state(3, c.wait);
        put32(own + rec::kFlags2, c.status);
        steer();
        EXPECT_EQ(get8(kSteer + kState), c.state_after) << c.what;
        EXPECT_EQ(get8(kSteer + kWait), c.wait_after) << c.what;
    }
}

TEST_F(Module94Close, FinishPressesAAndSpendsTheSpecialBudget) {
    struct Case {
        const char* what;
        int16_t power, power_max;
        uint32_t faces, status;
        uint8_t action, reserve;
        float dist;
        bool press;
        uint8_t action_after, move_after, reserve_after, state_after;
        bool circle;
    };
    const Case cases[] = {
        {"full gauge, free: finishing state", 120, 120, 1, 0, 11, 5, 15.0f, true, 10, 1, 5, 0, false},
        {"busy special spends one", 120, 120, 1, kBusy, 11, 5, 15.0f, true, 11, 0x77, 4, 0, false},
        {"special below the maximum spends one", 100, 300, 1, 0, 11, 5, 15.0f, true, 11, 0x77, 4, 0, false},
        {"spent budget stays at 0", 100, 300, 1, 0, 11, 0, 15.0f, true, 11, 0x77, 0, 0, false},
        {"other action spends none", 100, 300, 1, 0, 1, 5, 15.0f, true, 1, 0x77, 5, 0, false},
        {"99 power circles", 99, 300, 1, 0, 11, 5, 15.0f, false, 11, 0x77, 5, 4, true},
        {"not facing circles", 150, 300, 0, 0, 11, 5, 15.0f, false, 11, 0x77, 5, 4, true},
        {"not facing far leaves", 150, 300, 0, 0, 11, 5, 15.01f, false, 11, 0x77, 5, 0, false},
    };
    for (const Case& c : cases) {
        reset();
        ground(c.dist);
        state(4);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put16(own + rec::kPowerMax, static_cast<uint16_t>(c.power_max));
        faces_->returns(c.faces);
        put32(own + rec::kFlags2, c.status);
        put8(own + rec::kActionState, c.action);
        put8(own + rec::kMoveIndex, 0x77);
        put8(kChoice + em::kAiReserve, c.reserve);
        put8(own + em::kStateByte, 0x03);
        put8(kSteer + em::kAiMoveLatch, 2);
        draws = {1};
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.press ? em::kButtonA : 0u) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.press ? 0u : 3u) << c.what;
        EXPECT_EQ(get8(own + rec::kActionState), c.action_after) << c.what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), c.move_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiReserve), c.reserve_after) << c.what;
        EXPECT_EQ(get8(kSteer + kState), c.state_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.press ? 0u : 2u) << c.what;
        ASSERT_EQ(circle_->count(), c.circle ? 1u : 0u) << c.what;
        if (c.circle) {
            EXPECT_EQ(circle_->call().a[0], kSteer);
            EXPECT_EQ(circle_->call().a[1], input);
            EXPECT_EQ(circle_->call().a[2], 7u);
        }
    }
}

TEST_F(Module94Choice, ReactRules) {
    struct Case {
        const char* what;
        int16_t hp;
        uint8_t reserve;
        uint16_t timed1, timed2;
        float dist;
        uint32_t other_flags, status;
        uint16_t chain;
        std::deque<uint32_t> coins;
        uint8_t state, move;
        int32_t variant;  // -1: no move choice
        uint16_t flags, chain_after;
    };
    const Case cases[] = {
        {"first emergency", 99, 7, 0, 0, 10.0f, kStance, 0, 0, {}, 11, 4, -1, 0x20, 0},
        {"later emergency", 99, 6, 5, 0, 10.0f, kStance, 0, 0, {}, 11, 1, -1, 0x20, 0},
        {"budget low bits spent", 99, 8, 0, 0, 10.0f, kStance, 0, 0, {0}, 0, 0x77, 1, 0, 0},
        {"at a fifth", 100, 7, 0, 0, 10.0f, kStance, 0, 0, {0}, 0, 0x77, 1, 0, 0},
        {"both timed statuses", 500, 7, 3, 4, 10.0f, kStance, 0, 0, {}, 11, 15, -1, 0, 0},
        {"first timed status", 500, 7, 3, 0, 10.0f, kStance, 0, 0, {}, 11, 14, -1, 0, 0},
        {"second timed status", 500, 7, 0, 4, 10.0f, kStance, 0, 0, {}, 11, 13, -1, 0, 0},
        {"near: attack bits", 500, 7, 0, 0, 25.0f, kStance | kBit19, kBusy, 0, {}, 0x77, 0x77, -1, 0x08, 0},
        {"near: busy", 500, 7, 0, 0, 25.0f, kStance, kBusy, 0, {1}, 2, 0x77, 1, 0x02, 0},
        {"near: coin 1", 500, 7, 0, 0, 25.0f, kStance, 0, 0, {1, 0}, 1, 0x77, 0, 0, 0},
        {"near: coin 0", 500, 7, 0, 0, 25.0f, kStance, 0, 0, {0}, 0, 0x77, 1, 0, 0},
        {"far: move 30", 500, 7, 0, 0, 25.01f, kStance | kBit19, kBusy, 0, {}, 11, 30, -1, 0x100, 1},
        {"far: move 31", 500, 7, 0, 0, 40.0f, kStance, 0, 1, {}, 11, 31, -1, 0x100, 3},
        {"far: move 32", 500, 7, 0, 0, 40.0f, kStance, 0, 3, {}, 11, 32, -1, 0x100, 7},
        {"far: chain done, 23", 500, 7, 0, 0, 40.0f, kStance, 0, 7, {1}, 12, 23, -1, 0x100, 7},
        {"far: chain done, 21", 500, 7, 0, 0, 40.0f, kStance, 0, 7, {0}, 12, 21, -1, 0x100, 7},
    };
    for (const Case& c : cases) {
        reset();
        put16(own + rec::kHp, static_cast<uint16_t>(c.hp));
        put8(kChoice + em::kAiReserve, c.reserve);
        put16(own + rec::kTimedStatus1, c.timed1);
        put16(own + rec::kTimedStatus2, c.timed2);
        distance(c.dist);
        put32(other + rec::kFlags, c.other_flags);
        put32(own + rec::kFlags2, c.status);
        put16(kChoice + kFarChain, c.chain);
        put8(own + rec::kActionState, 0x77);
        put8(own + rec::kMoveIndex, 0x77);
        draws = c.coins;
        call(m94::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(get8(own + rec::kActionState), c.state) << c.what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), c.move) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), c.move) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags) << c.what;
        EXPECT_EQ(get16(kChoice + kFarChain), c.chain_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiReserve), c.reserve) << c.what;  // never spent here
        EXPECT_EQ(pick_->count(), c.flags == 0x08 ? 1u : 0u) << c.what;
        const bool chained = c.state == 12;
        EXPECT_EQ(get8(kChoice + em::kAiSubstate), chained ? 3u : 0u) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiSubstateAux), chained ? 3u : 0u) << c.what;
        if (c.variant < 0) {
            EXPECT_EQ(choose_->count(), 0u) << c.what;
        } else {
            ASSERT_EQ(choose_->count(), 1u) << c.what;
            EXPECT_EQ(choose_->call().a[1], own) << c.what;
            EXPECT_EQ(choose_->call().a[2], static_cast<uint32_t>(c.variant)) << c.what;
        }
    }
}

TEST_F(Module94Choice, SpawnAltStartsTheBudgetAndTheChain) {
    put8(kChoice + em::kAiSubstate, 5);
    put8(kChoice + em::kAiSubstateAux, 5);
    put8(kChoice + em::kAiReserve, 0);
    put16(kChoice + kFarChain, 7);
    put16(own + rec::kHp, 10);
    call(m94::enemy_module_spawn_alt, {kChoice});
    EXPECT_EQ(get8(kChoice + em::kAiReserve), 7u);
    EXPECT_EQ(get8(own + rec::kMoveIndex), 4u);  // the first emergency
    EXPECT_EQ(get16(kChoice + kFarChain), 0u);
    EXPECT_EQ(get8(kChoice + em::kAiSubstate), 0u);
    EXPECT_EQ(get8(kChoice + em::kAiSubstateAux), 0u);
    EXPECT_EQ(clear_->count(), 0u);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], m94::enemy_module_alt_state);
}

TEST_F(Module94Choice, AltStateRules) {
    struct Case {
        const char* what;
        int16_t hp;
        uint16_t flags;
        uint32_t mask, other_flags;
        float dist;
        uint32_t status;
        bool reacts;
        uint16_t flags_after;
    };
    const Case cases[] = {
        {"low gauge", 99, 0x100, 0, kStance, 22.0f, 0, true, 0x120},
        {"low gauge answered", 99, 0x120, 0, kStance, 22.0f, 0, false, 0x120},
        {"mask changed", 500, 0x100, 1, kStance, 22.0f, 0, true, 0x100},
        {"attack bits", 500, 0x100, 0, kStance | kBit19, 22.0f, 0, true, 0x108},
        {"class 2", 500, 0x100, 0, kStance | (2u << 25), 22.0f, 0, true, 0x100},
        {"row move done", 500, 0x108, 0, kStance, 22.0f, 0, true, 0x100},
        {"far without the latch", 500, 0, 0, kStance, 25.01f, 0, true, 0x100},
        {"far with the latch", 500, 0x100, 0, kStance, 25.01f, 0, false, 0x100},
        {"near 20 drops the latch", 500, 0x100, 0, kStance, 20.0f, 0, true, 0},
        {"between 20 and 25 keeps it", 500, 0x100, 0, kStance, 20.01f, 0, false, 0x100},
        {"busy without bit 2", 500, 0x104, 0, kStance, 22.0f, kBusy, true, 0x106},
        {"busy with bit 2", 500, 0x102, 0, kStance, 22.0f, kBusy, false, 0x102},
        {"busy half without bit 4", 500, 0x102, 0, kStance, 22.0f, kBusy | kHalf, true, 0x102},
        {"busy half with bit 4", 500, 0x104, 0, kStance, 22.0f, kBusy | kHalf, false, 0x104},
        {"free with bits 2 or 4: cleared", 500, 0x104, 0, kStance, 22.0f, 0, true, 0},
        {"free, nothing to answer", 500, 0x100, 0, kStance, 22.0f, 0, false, 0x100},
    };
    for (const Case& c : cases) {
        reset();
        put16(own + rec::kHp, static_cast<uint16_t>(c.hp));
        put16(kChoice + em::kAiReactFlags, c.flags);
        mask_->returns(c.mask);
        put32(other + rec::kFlags, c.other_flags);
        distance(c.dist);
        put32(own + rec::kFlags2, c.status);
        put8(kChoice + em::kAiLastState, 0xEE);
        put8(kChoice + em::kAiMaskChanged, 9);
        call(m94::enemy_module_alt_state, {kChoice});
        EXPECT_EQ(get8(kChoice + em::kAiLastState) != 0xEE, c.reacts) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiMaskChanged), c.mask ? 0u : 9u) << c.what;
    }
    reset();
    expect_parks(m94::enemy_module_alt_state);
}

TEST_F(Module94Choice, KindActionDrawsOneOfThreeAnswers) {
    struct Case {
        uint32_t draw;
        int16_t power;
        uint8_t step;
        uint8_t result, step_after;
        bool fallback;
    };
    const Case cases[] = {
        {0, 100, 1, 0, 2, false}, {1, 100, 2, 0xEE, 3, true}, {2, 100, 2, 2, 0, false},
        {2, 99, 2, 0, 0, false},  {0, 100, 255, 0, 0, false},
    };
    constexpr uint32_t kCommand = 0x80302000;
    for (const Case& c : cases) {
        reset();
        put8(kCommand + em::kKindActionResult, 0xEE);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put8(own + em::kKindActionStep, c.step);
        draws = {c.draw};
        call(m94::enemy_module_kind_action, {kCommand, own});
        ASSERT_EQ(random_->count(), 1u);
        EXPECT_EQ(random_->call().a[0], 3u);
        EXPECT_EQ(get8(kCommand + em::kKindActionResult), c.result) << c.draw;
        EXPECT_EQ(get8(own + em::kKindActionStep), c.step_after) << c.draw;
        ASSERT_EQ(default_->count(), c.fallback ? 1u : 0u) << c.draw;
        if (c.fallback) {
            EXPECT_EQ(default_->call().a[0], kCommand);
            EXPECT_EQ(default_->call().a[1], own);
        }
    }
}

}  // namespace
