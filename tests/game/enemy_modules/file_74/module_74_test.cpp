// The enemy module of game file 74: its own spawn (the model's body mode and
// a random eighth-turn heading), the alt wait check, close range above 100
// power with its sub-states and body modes, the open-range approach and the
// retreat with its three wall probes, the move choice, the choice state's
// rules and parking, and the kind action of kinds 241 and 50.
#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m74 = sym::enemy74;

constexpr uint32_t kAnimA = 0x80301200, kAnimB = 0x80301300;  // the fighters' model_animation records
constexpr uint32_t kBodyMode = 0x9C;
constexpr uint32_t kStatusSet = 0x80000000u;
constexpr uint32_t kStance = 0x00200000u;

float table(uint32_t a, bool sine) {
    const double t = 2.0 * M_PI * static_cast<double>(a & 0x1FFF) / 8192.0;
    return static_cast<float>(sine ? std::sin(t) : std::cos(t));
}

class Module74 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        main_state = m74::enemy_module_main_state;
        put32(kFighterA + 0x5C, kAnimA);
        put32(kFighterB + 0x5C, kAnimB);
        put16(own + rec::kPower, 150);
    }
    uint32_t anim() const { return own == sym::combatant_a ? kAnimA : kAnimB; }
    uint8_t body() const { return get8(anim() + kBodyMode); }
    // Close range, engaged, in a sub-state.
    // Close-range mode at 10 units.
    void engaged(uint8_t sub) {
        distance(10.0f);
        ModuleChecks::engaged(sub);
    }
};

using Module74Steering = Module74;

TEST_F(Module74Steering, SpawnSetsTheBodyModeAndARandomEighthTurn) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        put8(kAnimA + kBodyMode, 7);
        put8(kAnimB + kBodyMode, 7);
        draws = {5};
        call(m74::enemy_module_spawn, {kSteer});
        EXPECT_EQ(body(), 1u) << a;
        EXPECT_EQ(get8((a ? kAnimB : kAnimA) + kBodyMode), 7u) << a;  // not the other fighter's
        ASSERT_EQ(random_->count(), 1u);
        EXPECT_EQ(random_->call().a[0], 8u);
        EXPECT_EQ(get16(kSteer + em::kAiHeading), 0x1400u) << a;
        ASSERT_EQ(clear_->count(), 1u);
        EXPECT_EQ(clear_->call().a[0], kSteer);
        ASSERT_EQ(goto_->count(), 1u);
        EXPECT_EQ(goto_->call().a[0], kSteer);
        EXPECT_EQ(goto_->call().a[1], m74::enemy_module_main_state);
    }
}

TEST_F(Module74Steering, AltWaitCheckStopsTheFrame) {
    for (uint32_t w : {0u, 1u, 2u}) {
        reset();
        distance(40.0f);
        wait_alt_->returns(w);
        steer();
        ASSERT_EQ(wait_alt_->count(), 1u);
        EXPECT_EQ(wait_alt_->call().a[0], kSteer);
        EXPECT_EQ(wait_alt_->call().a[1], own);
        EXPECT_EQ(wait_alt_->call().a[2], input);
        EXPECT_EQ(wait_alt_->call().a[3], 10u);
        EXPECT_EQ(wait_->count(), 0u);
        EXPECT_EQ(angle_->count(), w == 0 ? 1u : 0u) << w;
        EXPECT_EQ(body(), w == 0 ? 1u : 0u) << w;
    }
    // Phase 7 turns a latch of 1 into 2 before the gate returns.
    reset();
    engaged(2);
    put8(kSteer + em::kAiMoveLatch, 1);
    put8(sym::battle_phase, 7);
    steer();
    EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u);
    EXPECT_EQ(get8(kSteer + em::kAiEngaged), 0u);
    EXPECT_EQ(wait_alt_->count(), 0u);
}

TEST_F(Module74Steering, CloseRangeNeedsPowerAbove100) {
    struct Case {
        const char* what;
        float dist;
        uint8_t engaged_before;
        int16_t power;
        uint32_t status;
        uint8_t engaged_after, sub_after;
        bool open;  // the open range walked at the opponent
    };
    const Case cases[] = {
        {"power 100 below 20 walks in", 19.0f, 0, 100, 0, 0, 0, true},
        {"power 101 below 20 engages", 19.99f, 0, 101, 0, 1, 1, false},
        {"exactly 20 is open", 20.0f, 0, 101, 0, 0, 0, true},
        {"status set engages anywhere", 40.0f, 0, 101, kStatusSet, 1, 1, false},
        {"engaged stays at 25", 25.0f, 1, 101, 0, 1, 0, false},
        {"engaged lets go above 25", 25.01f, 1, 101, 0, 0, 0, false},
        {"engaged below 101 is open", 10.0f, 1, 100, 0, 1, 0, true},
    };
    for (const Case& c : cases) {
        reset();
        angle = 0x400;
        distance(c.dist);
        put8(kSteer + em::kAiEngaged, c.engaged_before);
        put8(kSteer + em::kAiSubstate, 0);  // does nothing while engaged
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put32(own + rec::kFlags2, c.status);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        if (c.open) {
            EXPECT_EQ(stick_x(), stick_x_toward(0x400, 80.0f)) << c.what;
            EXPECT_EQ(stick_y(), stick_y_toward(0x400, 80.0f)) << c.what;
            EXPECT_EQ(body(), 1u) << c.what;
        } else {
            EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;
            EXPECT_EQ(body(), 0u) << c.what;
        }
    }
}

TEST_F(Module74Steering, OpponentAttackingPressesAEveryFrame) {
    struct Case {
        uint32_t other_flags;
        bool attack;
    };
    const Case cases[] = {{kStance | 0x00080000u, true},
                          {kStance | 0x00100000u, true},
                          {kStance | (2u << 25), true},
                          {kStance | (3u << 25), false}};
    for (const Case& c : cases) {
        reset();
        engaged(1);
        put32(other + rec::kFlags, c.other_flags);
        for (int frame = 0; frame < 2; frame++) {
            put16(input + em::kInputPressed, 0);
            steer();
            EXPECT_EQ(get16(input + em::kInputPressed), c.attack ? em::kButtonA : 0u) << std::hex << c.other_flags;
        }
        EXPECT_EQ(body(), 3u) << std::hex << c.other_flags;  // attack, or the zone input of sub-state 1
        EXPECT_EQ(zone_->count(), c.attack ? 0u : 1u) << std::hex << c.other_flags;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), 1u) << std::hex << c.other_flags;  // zone input, then back
    }
}

TEST_F(Module74Steering, CloseRangeSubStates) {
    struct Case {
        const char* what;
        uint8_t sub;
        int16_t power, power_max;
        uint32_t status;
        uint8_t state_byte, body, latch;
        uint32_t faces;
        std::deque<uint32_t> draws;
        uint8_t sub_after, mark_after, latch_after, body_after, state_byte_after, action_after;
        size_t circle, zone;
        uint16_t pressed;
    };
    const Case cases[] = {
        {"1: status", 1, 150, 300, kStatusSet, 0, 0, 0, 0, {}, 3, 0, 0, 0, 0, 0x55, 0, 0, 0},
        {"1: zone input (power is above 100 here)", 1, 101, 300, 0, 0, 0, 0, 0, {}, 2, 9, 1, 3, 0, 0x55, 0, 1, 0},
        {"2: c 2", 2, 150, 300, 0, 2, 0, 0, 0, {}, 4, 9, 0, 0, 2, 0x55, 0, 0, 0},
        {"2: c 0", 2, 150, 300, 0, 0, 0, 0, 0, {}, 1, 9, 0, 0, 0, 0x55, 0, 0, 0},
        {"2: c 1", 2, 150, 300, 0, 1, 0, 0, 0, {}, 2, 9, 0, 0, 1, 0x55, 0, 0, 0},
        {"2: status, c 3", 2, 150, 300, kStatusSet, 3, 0, 0, 0, {}, 3, 0, 0, 0, 3, 0x55, 0, 0, 0},
        {"2: status, c 0", 2, 150, 300, kStatusSet, 0, 0, 0, 0, {}, 1, 0, 0, 0, 0, 0x55, 0, 0, 0},
        {"3: status counts", 3, 150, 300, kStatusSet, 0, 0, 0, 0, {}, 3, 10, 0, 0, 0, 0x55, 0, 0, 0},
        {"3: status clear", 3, 150, 300, 0, 0, 0, 0, 0, {}, 1, 9, 0, 0, 0, 0x55, 0, 0, 0},
        {"4: attack", 4, 150, 300, 0, 7, 0, 0, 1, {}, 4, 9, 0, 3, 4, 0x55, 0, 0, em::kButtonA},
        {"4: full gauge", 4, 300, 300, 0, 7, 0, 0, 1, {1}, 1, 9, 0, 3, 4, 10, 0, 0, em::kButtonA},
        {"4: full gauge, draw 0", 4, 300, 300, 0, 7, 0, 0, 1, {0}, 0, 9, 0, 3, 4, 10, 0, 0, em::kButtonA},
        {"4: full gauge with status", 4, 300, 300, kStatusSet, 7, 0, 0, 1, {}, 4, 9, 0, 3, 4, 0x55, 0, 0, em::kButtonA},
        {"4: not facing", 4, 150, 300, 0, 7, 0, 0, 0, {}, 4, 9, 0, 0, 7, 0x55, 1, 0, 0},
        {"4: body mode 1 blocks", 4, 150, 300, 0, 7, 1, 0, 1, {}, 4, 9, 0, 1, 7, 0x55, 1, 0, 0},
        {"4: body mode 2 becomes 3", 4, 150, 300, 0, 7, 2, 0, 1, {}, 4, 9, 0, 3, 7, 0x55, 1, 0, 0},
        {"a latch of 2 sends 1 to 4", 1, 150, 300, 0, 7, 0, 2, 1, {}, 4, 9, 2, 3, 4, 0x55, 0, 0, em::kButtonA},
        {"0 does nothing", 0, 150, 300, 0, 7, 0, 0, 1, {}, 0, 9, 0, 0, 7, 0x55, 0, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        engaged(c.sub);
        put8(kSteer + em::kAiMark, 9);
        put8(kSteer + em::kAiMoveLatch, c.latch);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put16(own + rec::kPowerMax, static_cast<uint16_t>(c.power_max));
        put32(own + rec::kFlags2, c.status);
        put8(own + em::kStateByte, c.state_byte);
        put8(own + rec::kActionState, 0x55);
        put8(anim() + kBodyMode, c.body);
        faces_->returns(c.faces);
        draws = c.draws;
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.mark_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(body(), c.body_after) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.state_byte_after) << c.what;
        EXPECT_EQ(get8(own + rec::kActionState), c.action_after) << c.what;
        EXPECT_EQ(circle_->count(), c.circle) << c.what;
        EXPECT_EQ(zone_->count(), c.zone) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(random_->count(), c.draws.size()) << c.what;
        if (!c.draws.empty()) EXPECT_EQ(random_->call().a[0], 2u);
        if (c.circle) {
            EXPECT_EQ(circle_->call().a[1], input);
            EXPECT_EQ(circle_->call().a[2], 4u);
        }
        EXPECT_EQ(probe_->count(), 0u) << c.what;
    }
}

TEST_F(Module74Steering, SubStateThreeTurnsFourOnThe32ndStatusFrame) {
    engaged(3);
    put8(kSteer + em::kAiMark, 0);
    put32(own + rec::kFlags2, kStatusSet);
    put8(anim() + kBodyMode, 1);  // keeps sub-state 4 from attacking
    int turned = 0;
    for (int frame = 1; frame <= 40; frame++) {
        steer();
        if (!turned && get8(kSteer + em::kAiSubstate) == 4) {
            turned = frame;
            EXPECT_EQ(get8(kSteer + em::kAiMark), 0u);
        }
    }
    EXPECT_EQ(turned, 32);
    EXPECT_EQ(get8(kSteer + em::kAiSubstate), 4u);
    EXPECT_EQ(get8(kSteer + em::kAiMark), 0u);
}

TEST_F(Module74Steering, OpenRangeApproachesAtPower100ElseRetreatsProbingThreeWays) {
    struct Case {
        const char* what;
        int16_t power;
        float dist;
        std::deque<uint32_t> blocked;
        size_t probes;
        int32_t heading;  // -1: no stick
    };
    const Case cases[] = {
        {"power 100 approaches", 100, 29.0f, {}, 0, 0x400},
        {"straight back", 99, 29.9f, {}, 1, 0x1400},
        {"first blocked", 99, 29.9f, {1}, 2, 0x1000},      // opp + 0xC00
        {"two blocked", 99, 29.9f, {1, 1}, 3, 0x1800},     // opp - 0xC00
        {"all blocked", 99, 29.9f, {1, 1, 1}, 3, 0x1400},  // pushes straight back
        {"30 away", 99, 30.0f, {}, 0, -1},
    };
    for (const Case& c : cases) {
        reset();
        angle = 0x400;
        distance(c.dist);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        blocked = c.blocked;
        steer();
        ASSERT_EQ(probe_->count(), c.probes) << c.what;
        const uint32_t probe_headings[3] = {0x1400, 0x800, 0x0};
        for (size_t i = 0; i < c.probes; i++) {
            const float ex = 10.0f + 20.0f * table(probe_headings[i], false);
            const float ez = -4.0f + 20.0f * table(probe_headings[i], true);
            EXPECT_EQ(probe_->call(i).a[3], game::f32_bits(ex)) << c.what << " probe " << i;
            EXPECT_EQ(probe_->call(i).stack[1], game::f32_bits(ez)) << c.what << " probe " << i;
        }
        if (c.heading < 0) {
            EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;
            EXPECT_EQ(get16(input + em::kInputStickY), 0u) << c.what;
        } else {
            EXPECT_EQ(stick_x(), stick_x_toward(static_cast<uint32_t>(c.heading), 80.0f)) << c.what;
            EXPECT_EQ(stick_y(), stick_y_toward(static_cast<uint32_t>(c.heading), 80.0f)) << c.what;
        }
    }
}

TEST_F(Module74Steering, OpenRangeLatchStateByteAndBodyMode) {
    struct Case {
        uint8_t body;
        uint32_t clock;
        uint8_t body_after;
    };
    const Case cases[] = {{0, 0, 1}, {2, 0, 2}, {0, 0x1F, 3}, {2, 0x3F, 3}, {0, 0x20, 1}};
    for (const Case& c : cases) {
        reset();
        distance(40.0f);
        put8(kSteer + em::kAiMoveLatch, 1);
        put8(own + em::kStateByte, 0x06);
        put8(anim() + kBodyMode, c.body);
        put32(kSteer + em::kAiClock, c.clock);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u);
        EXPECT_EQ(get8(own + em::kStateByte), 0x04u);
        EXPECT_EQ(body(), c.body_after) << int(c.body) << " " << c.clock;
    }
}

using Module74Choice = Module74;

TEST_F(Module74Choice, ReactTakesTheRowMoveWhileAttackedElseDraws) {
    struct Case {
        const char* what;
        uint32_t other_flags, status;
        std::deque<uint32_t> draws;
        uint8_t state, free_state;
        uint16_t flags_after;
        uint32_t draw_range;
        size_t pick;
        uint32_t mode;
    };
    const Case cases[] = {
        {"status: action 2, drawn mode", 0, kStatusSet, {1}, 2, 0xEE, 0x40, 2, 0, 1},
        {"draw 0: action 0", 0, 0, {0}, 0, 0, 0x40, 3, 0, 1},
        {"draw 1: action 1", 0, 0, {1}, 1, 1, 0x40, 3, 0, 1},
        {"draw 2: action 1", 0, 0, {2}, 1, 1, 0x40, 3, 0, 1},
        {"attack bits: row move", 0x00100000u, kStatusSet, {}, 0x55, 0xEE, 0x08, 0, 1, 0},
        {"class 2 is no attack here", 2u << 25, 0, {0}, 0, 0, 0x40, 3, 0, 1},
    };
    for (const Case& c : cases) {
        reset();
        put32(other + rec::kFlags, c.other_flags);
        put32(own + rec::kFlags2, c.status);
        put16(kChoice + em::kAiReactFlags, 0x40);
        put8(kChoice + 0x92, 0xEE);
        put8(own + rec::kActionState, 0x55);
        put8(own + rec::kMoveIndex, 0x66);
        choose_->does([this](uint8_t*, MipsContext*) { put8(own + rec::kMoveIndex, 12); });
        draws = c.draws;
        call(m74::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(get8(own + rec::kActionState), c.state) << c.what;
        EXPECT_EQ(get8(kChoice + 0x92), c.free_state) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), c.pick ? 0x66u : 12u) << c.what;
        ASSERT_EQ(random_->count(), c.draws.size()) << c.what;
        if (c.draw_range) EXPECT_EQ(random_->call().a[0], c.draw_range) << c.what;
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

TEST_F(Module74Choice, SpawnAltChoosesAndStartsTheChoiceState) {
    for (bool a : {true, false}) {
        reset();
        SCOPED_TRACE(a);
        auto& r = fake(m74::enemy_module_react);
        ASSERT_NO_FATAL_FAILURE(expect_spawns(a, m74::enemy_module_spawn_alt, r, m74::enemy_module_alt_state, true,
                                              m74::enemy_module_spawn, m74::enemy_module_main_state));
    }
}

TEST_F(Module74Choice, ChoiceStateParksWithOneResumeWord) {
    auto& react = fake(m74::enemy_module_react);
    ASSERT_NO_FATAL_FAILURE(expect_choice_frame(m74::enemy_module_alt_state, react));
}

TEST_F(Module74Choice, ChoiceStateRules) {
    struct Case {
        const char* what;
        uint32_t mask_change;
        uint32_t other_flags, status;
        uint16_t flags;
        bool react;
        uint16_t flags_after;
    };
    const Case cases[] = {
        {"part mask changed", 1, 0, 0, 0x0A, true, 0x0A},
        {"attack bits", 0, 0x00080000u, 0, 0x08, true, 0x08},
        {"class 2", 0, 2u << 25, 0, 0, true, 0},
        {"row move over", 0, 0, kStatusSet, 0x0A, true, 0x02},
        {"status: first choice", 0, 0, kStatusSet, 0x40, true, 0x42},
        {"status: chosen already", 0, 0, kStatusSet, 0x02, false, 0x02},
        {"status over", 0, 0, 0, 0x42, true, 0x40},
        {"nothing", 0, 0, 0, 0x40, false, 0x40},
    };
    for (const Case& c : cases) {
        auto& react = prepare_choice_row(m74::enemy_module_react, 0.0f, c.flags, c.status, 0, c.mask_change);
        put32(other + rec::kFlags, c.other_flags);
        call(m74::enemy_module_alt_state, {kChoice});
        ASSERT_NO_FATAL_FAILURE(expect_choice_row(react, c.what, c.react, c.flags_after, c.mask_change));
        EXPECT_EQ(mask_->call().a[0], kChoice) << c.what;
    }
}

TEST_F(Module74Choice, KindsFiftyAnd241UseThisModule) {
    constexpr uint32_t kQ = 0x80302000;
    call(m74::enemy_module_kind_action, {kQ, own});
    ASSERT_EQ(default_->count(), 1u);
    EXPECT_EQ(default_->call().a[0], kQ);
    EXPECT_EQ(default_->call().a[1], own);
    for (uint16_t kind : {50, 241}) {
        reset();
        SCOPED_TRACE(kind);
        ASSERT_NO_FATAL_FAILURE(expect_kind_processes(kind, m74::enemy_choice_descriptor, m74::enemy_steer_descriptor,
                                                      m74::enemy_module_spawn_alt, m74::enemy_module_spawn));
        call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b});
        EXPECT_EQ(default_->count(), 1u) << kind;
    }
}

}  // namespace
