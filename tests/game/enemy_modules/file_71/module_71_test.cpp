// The enemy module of game file 71: its gate on the guarded wait, the
// close-range band held whatever the power, openings, the close-range
// sub-states led by the hit count (with the sidestep gestures), the clock-paced
// middle range and its fixed-direction gestures, the move choice, the choice
// state's rows, the spawns and the kind action.
#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m71 = sym::enemy71;

inline constexpr uint32_t kStatus = 0x38;  // the record's status word
inline constexpr uint32_t kHits = 0x2FC, kOpeningTime = 0x312;
inline constexpr uint32_t kPhase = 0x328, kFrames = 0x329, kGesture = 0x32A;
inline constexpr uint32_t kHb = 0x00080000u, kClass1 = 1u << 25, kClass2 = 2u << 25;
inline constexpr uint32_t kBit31 = 0x80000000u, kBit28 = 0x10000000u;

class Module71 : public GestureModuleTest {
protected:
    void SetUp() override {
        GestureModuleTest::SetUp();
        main_state = m71::enemy_module_main_state;
        atan_result = 0x1ABC;
    }
};

using Module71Steering = Module71;

TEST_F(Module71Steering, GateCountsTheGuardedWaitWithTen) {
    for (bool a : {true, false}) {
        for (uint32_t w : {0u, 1u, 2u}) {
            reset();
            side(a);
            put32(other + rec::kFlags, 0);
            distance(40.0f);
            power(100);  // clock 0: runs at the opponent
            wait_alt_->returns(w);
            const uint32_t idle = a ? kInputB : kInputA;
            put16(idle + em::kInputStickY, 0x1234);
            steer();
            ASSERT_EQ(wait_alt_->count(), 1u);
            EXPECT_EQ(wait_alt_->call().a[0], kSteer);
            EXPECT_EQ(wait_alt_->call().a[1], own);
            EXPECT_EQ(wait_alt_->call().a[2], input);
            EXPECT_EQ(wait_alt_->call().a[3], 10u);
            EXPECT_EQ(stick_x(), w ? 0 : -56) << a << w;
            EXPECT_EQ(stick_y(), w ? 0 : 56) << a << w;
            EXPECT_EQ(get16(idle + em::kInputStickY), 0x1234u);
        }
    }
    reset();
    put8(sym::battle_phase, 8);
    steer();
    EXPECT_EQ(wait_alt_->count(), 0u);
}

TEST_F(Module71Steering, BandIsHeldWhateverThePower) {
    struct Case {
        const char* what;
        float dist;
        uint8_t engaged;
        uint8_t engaged_after, sub_after;
        size_t circle;
    };
    const Case cases[] = {
        {"exactly 15 is middle range", 15.0f, 0, 0, 0, 0},
        {"enters below 15", 14.99f, 0, 1, 1, 0},
        {"exactly 20 stays", 20.0f, 1, 1, 1, 1},
        {"leaves above 20", 20.01f, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        if (c.engaged) engaged(1);
        power(0);  // sub-state 1 at hit count 0 circles below 70 power
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(circle_->count(), c.circle) << c.what;
        // The middle range below half power sets a gesture; nothing else here does.
        EXPECT_EQ(get8(own + kPhase), c.dist == 15.0f ? 3u : 0u) << c.what;
    }
}

TEST_F(Module71Steering, OpeningsGetAnAOnlyAtFullPower) {
    struct Case {
        const char* what;
        uint32_t other_flags;
        uint16_t time;
        int16_t power;
        uint16_t pressed;
        size_t zone;
    };
    const Case cases[] = {
        {"class 2", kClass2, 0, 100, 0x8000, 0},
        {"class 2, not full: no input at all", kClass2, 0, 99, 0, 0},
        {"attacking for 11", kHb, 11, 100, 0x8000, 0},
        {"attacking for 10", kHb, 10, 100, 0, 1},
        {"attacking in class 1 is no opening", kHb | kClass1, 10, 100, 0, 1},
    };
    for (const Case& c : cases) {
        reset();
        distance(10.0f);
        engaged(1);
        power(c.power);
        put32(other + rec::kFlags, c.other_flags);
        put16(other + kOpeningTime, c.time);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(zone_->count(), c.zone) << c.what;
        EXPECT_EQ(circle_->count(), 0u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.zone ? 2u : 1u) << c.what;
    }
}

TEST_F(Module71Steering, CloseRangeSubStates) {
    const CloseStep cases[] = {
        {"1: waiting record", 1, 0, 9, 0, 0, 100, kBit31, 0, 3, 0, 0, 0, 0, 0, 0},
        {"1: count 1 keeps the mark", 1, 0, 9, 5, 0, 100, 0, 0, 3, 0, 9, 0, 0, 0, 0x0010},
        {"1: count 3 sidesteps", 1, 0, 9, 7, 0, 100, 0, 0, 5, 0, 0, 0, 0, 0, 0x0010},
        {"1: count 2 at 70 power attacks", 1, 0, 9, 2, 0, 70, 0, 0, 2, 1, 9, 0, 1, 0, 0},
        {"1: count 4 below 70 circles", 1, 0, 9, 4, 0, 69, 0, 0, 1, 0, 9, 0, 0, 1, 0},
        {"2: waiting, state 1", 2, 1, 9, 0, 1, 100, kBit31, 0, 3, 1, 0, 1, 0, 0, 0},
        {"2: state 2", 2, 1, 9, 0, 2, 100, 0, 0, 4, 1, 9, 2, 0, 0, 0},
        {"2: state 0", 2, 1, 9, 0, 0, 100, 0, 0, 1, 1, 9, 0, 0, 0, 0},
        {"3: counting", 3, 0, 30, 0, 0, 100, kBit31, 0, 3, 0, 31, 0, 0, 0, 0},
        {"3: 31 frames", 3, 0, 31, 0, 0, 100, kBit31, 0, 4, 0, 0, 0, 0, 0, 0},
        {"3: wait over", 3, 0, 12, 0, 0, 100, kBit28, 0, 1, 0, 12, 0, 0, 0, 0},
        {"4: facing at full power", 4, 2, 0, 0, 0x06, 100, 0, 1, 4, 0, 0, 0x04, 0, 0, 0x8000},
        {"4: facing below full power circles", 4, 1, 0, 0, 0x06, 99, 0, 1, 4, 1, 0, 0x06, 0, 1, 0},
        {"4: not facing circles", 4, 1, 0, 0, 0x06, 100, 0, 0, 4, 1, 0, 0x06, 0, 1, 0},
        {"latch 2 resumes the follow-up", 1, 2, 0, 1, 0, 100, 0, 0, 4, 2, 0, 0, 0, 1, 0},
        {"5: waiting", 5, 0, 3, 0, 0, 100, kBit31, 0, 5, 0, 4, 0, 0, 0, 0},
        {"5: guarded wait", 5, 0, 3, 0, 0, 100, kBit31 | kBit28, 0, 4, 0, 4, 0, 0, 0, 0},
        {"5: wait over", 5, 0, 3, 0, 0, 100, kBit28, 0, 1, 0, 4, 0, 0, 0, 0},
        {"0: nothing", 0, 0, 0, 0, 0, 100, 0, 1, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const CloseStep& c : cases) {
        run_close_step(c);
        // Only the sidestep sets gestures.
        EXPECT_EQ(get8(own + kPhase), c.sub == 5 ? 3u : 0u) << c.what;
    }
}

TEST_F(Module71Steering, SidestepGestureIsAQuarterTurnFromTheOpponentLessTheCamera) {
    camera_v(0x100);
    distance(10.0f);
    engaged(5);
    put32(own + kStatus, kBit31);
    put8(own + kFrames, 9);
    atan_result = 0x0080;
    steer();
    EXPECT_EQ(get8(own + kPhase), 3u);
    EXPECT_EQ(get8(own + kFrames), 0u);
    ASSERT_EQ(atan_->count(), 1u);
    // Toward 0x400 + 0x800: a full-tilt stick scaled down by 20.
    EXPECT_NEAR(atan_->call().f12, 4.0f * table_cos(0xC00), 1e-5);
    EXPECT_NEAR(atan_->call().f14, 4.0f * table_sin(0xC00), 1e-5);
    EXPECT_EQ(get16(own + kGesture), 0x1F80u);  // 0x80 - V, wrapped
    EXPECT_EQ(get8(kSteer + em::kAiSubstate), 5u);
}

TEST_F(Module71Steering, MiddleRangeFollowsTheClockAndThePower) {
    struct Case {
        const char* what;
        uint32_t clock;
        int16_t power;
        uint8_t state_byte;
        bool run;
        size_t zone;
        bool gesture;
    };
    const Case cases[] = {
        {"full power, frame 0 runs", 0, 100, 0, true, 0, false},
        {"full power, frame 9 of a later cycle runs", 0x149, 100, 0, true, 0, false},
        {"full power, frame 10 stands", 10, 100, 0, false, 0, false},
        {"full power, frame 32 enters the zone", 0x60, 100, 0, false, 1, false},
        {"frame 32 with the state byte at 1", 32, 100, 1, false, 0, false},
        {"frame 31", 31, 100, 0, false, 0, false},
        {"99 power at frame 32", 32, 99, 0, false, 0, false},
        {"50 power: nothing", 0, 50, 0, false, 0, false},
        {"49 power: gesture", 0, 49, 0, false, 0, true},
    };
    for (const Case& c : cases) {
        reset();
        camera_v(0x100);
        distance(40.0f);
        power(c.power);
        put32(kSteer + em::kAiClock, c.clock);
        put8(own + em::kStateByte, c.state_byte);
        put8(kSteer + em::kAiMoveLatch, 1);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u) << c.what;
        // Full tilt toward 0x400 turned by V 0x100.
        EXPECT_EQ(stick_x(), c.run ? stick_x_toward(0x500, 80.0f) : 0) << c.what;
        EXPECT_EQ(stick_y(), c.run ? stick_y_toward(0x500, 80.0f) : 0) << c.what;
        EXPECT_EQ(zone_->count(), c.zone) << c.what;
        EXPECT_EQ(get8(own + kPhase), c.gesture ? 3u : 0u) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), 0u) << c.what;
    }
}

TEST_F(Module71Steering, LowPowerGesturesTakeOneOfTwoFixedDirections) {
    struct Case {
        uint32_t draw;
        uint32_t heading;
    };
    for (const Case& c : {Case{0, 0x0800}, Case{1, 0x1800}}) {
        for (uint32_t v : {0u, 0x700u}) {
            reset();
            camera_v(v);
            angle = static_cast<int32_t>(v * 3);  // neither matters
            distance(40.0f);
            power(10);
            put8(own + em::kStateByte, 0x0A);
            put8(own + kFrames, 4);
            draws = {c.draw};
            steer();
            EXPECT_EQ(get8(own + em::kStateByte), 0x08u);
            EXPECT_EQ(get8(own + kPhase), 3u);
            EXPECT_EQ(get8(own + kFrames), 0u);
            EXPECT_EQ(get16(kSteer + em::kAiHeading), c.heading);
            ASSERT_EQ(random_->count(), 1u);
            EXPECT_EQ(random_->call().a[0], 2u);
            ASSERT_EQ(atan_->count(), 1u);
            EXPECT_EQ(atan_->call().f12, -2.0f * table_cos(c.heading));
            EXPECT_EQ(atan_->call().f14, 2.0f * table_sin(c.heading));
            EXPECT_EQ(get16(own + kGesture), 0x1ABCu);  // as atan2 gives it
            EXPECT_EQ(stick_x(), 0);
        }
    }
}

using Module71Choice = Module71;

TEST_F(Module71Choice, React) {
    struct Case {
        const char* what;
        uint32_t other_flags, status;
        std::deque<uint32_t> draws;
        uint8_t state_after, move_after;
        uint16_t flags_after;
        int mode;  // -1: no move-list pick
    };
    const Case cases[] = {
        {"waiting record", kClass2, kBit31, {}, 2, 6, 0x0002, 0},
        {"draw 0: state 1, drawn mode", 0, 0, {0, 1}, 1, 6, 0x0140, 1},
        {"draw 1: state 0, mode 1", 0, kBit28, {1}, 0, 6, 0x0140, 1},
        {"attacked: counter", kHb, kBit31, {}, 9, 17, 0x0148, -1},
    };
    for (const Case& c : cases) {
        reset();
        choose_->does([this](uint8_t*, MipsContext*) { put8(own + rec::kMoveIndex, 6); });
        pick_->does([this](uint8_t*, MipsContext*) {
            put8(own + rec::kActionState, 9);
            put8(own + rec::kMoveIndex, 17);
        });
        draws = c.draws;
        put32(other + rec::kFlags, c.other_flags);
        put32(own + kStatus, c.status);
        put16(kChoice + em::kAiReactFlags, 0x0140);
        put8(own + rec::kActionState, 0xEE);
        call(m71::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(get8(own + rec::kActionState), c.state_after) << c.what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), c.move_after) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), c.move_after) << c.what;
        EXPECT_EQ(random_->count(), c.draws.size()) << c.what;
        EXPECT_EQ(pick_->count(), c.mode < 0 ? 1u : 0u) << c.what;
        ASSERT_EQ(choose_->count(), c.mode < 0 ? 0u : 1u) << c.what;
        if (c.mode >= 0) {
            EXPECT_EQ(choose_->call().a[0], kChoice) << c.what;
            EXPECT_EQ(choose_->call().a[1], own) << c.what;
            EXPECT_EQ(choose_->call().a[2], static_cast<uint32_t>(c.mode)) << c.what;
        } else {
            EXPECT_EQ(pick_->call().a[0], own) << c.what;
        }
    }
}

TEST_F(Module71Choice, SpawnsStartTheirStates) {
    std::vector<std::string> order;
    clear_->does([&](uint8_t*, MipsContext*) { order.push_back("clear"); });
    auto& react = fake(m71::enemy_module_react).does([&](uint8_t*, MipsContext*) { order.push_back("react"); });
    ASSERT_NO_FATAL_FAILURE(expect_spawns(false, m71::enemy_module_spawn_alt, react, m71::enemy_module_alt_state, true,
                                          m71::enemy_module_spawn, m71::enemy_module_main_state));
    EXPECT_EQ(order, (std::vector<std::string>{"clear", "react", "clear"}));  // the choice's fields before its choice

    side(true);
    call(m71::enemy_module_spawn_alt, {kChoice});
    EXPECT_EQ(react.call(1).a[1], sym::combatant_a);
    EXPECT_EQ(react.call(1).a[2], sym::combatant_b);
}

TEST_F(Module71Choice, ChoiceStateWaitsHoldsAndParks) {
    auto& react = fake(m71::enemy_module_react);
    ASSERT_NO_FATAL_FAILURE(expect_choice_frame(m71::enemy_module_alt_state, react));
}

TEST_F(Module71Choice, ChoiceStateRows) {
    struct Case {
        const char* what;
        uint32_t mask;
        uint16_t flags;
        uint32_t other_flags, status;
        size_t reacts;
        uint16_t flags_after;
        uint8_t carry_after;  // choice byte +0x92 (+0x93 holds 5)
    };
    const Case cases[] = {
        {"part mask changed", 1, 0x0008, kHb, 0, 1, 0x0008, 9},
        {"a: attacked", 0, 0x0008, kHb, 0, 1, 0x0008, 9},
        {"b: class 2", 0, 0x0008, kClass2, 0, 1, 0x0008, 9},
        {"c: counter given", 0, 0x000E, kClass1, kBit31, 1, 0, 9},
        {"d: waiting", 0, 0x0004, 0, kBit31, 1, 0x0004, 9},
        {"e: guarded wait", 0, 0x0002, 0, kBit31 | kBit28, 1, 0x0002, 9},
        {"f: waiting, chosen for it", 0, 0x0002, 0, kBit31, 0, 0x0002, 9},
        {"f: guarded wait, drawn", 0, 0x0006, 0, kBit31 | kBit28, 0, 0x0006, 9},
        {"g: wait over (2)", 0, 0x0002, 0, kBit28, 1, 0, 5},
        {"g: wait over (4)", 0, 0x0104, 0, 0, 1, 0, 5},
        {"h: nothing", 0, 0x0100, 0, 0, 0, 0x0100, 9},
    };
    for (const Case& c : cases) {
        auto& react = prepare_choice_row(m71::enemy_module_react, 40.0f, c.flags, c.status, 0, c.mask);
        put32(other + rec::kFlags, c.other_flags);
        put8(kChoice + 0x92, 9);
        put8(kChoice + 0x93, 5);
        call(m71::enemy_module_alt_state, {kChoice});
        ASSERT_NO_FATAL_FAILURE(expect_choice_row(react, c.what, c.reacts != 0, c.flags_after, c.mask));
        EXPECT_EQ(get8(kChoice + 0x92), c.carry_after) << c.what;
    }
}

using Module71KindAction = Module71;

// Kind 92 gets this module's processes; its kind action is the power test.
TEST_F(Module71KindAction, Kind92StartsTheModulesProcessesAndTestsThePower) {
    ASSERT_NO_FATAL_FAILURE(expect_kind_processes(92, m71::enemy_choice_descriptor, m71::enemy_steer_descriptor,
                                                  m71::enemy_module_spawn_alt, m71::enemy_module_spawn));

    constexpr uint32_t kQ = 0x80302000;
    for (int16_t p : {99, 100}) {
        reset();
        put16(kFighterB + 0x36, 92);
        power(p);
        put8(kQ + em::kKindActionResult, 0xEE);
        call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b});
        EXPECT_EQ(default_->count(), p < 100 ? 1u : 0u) << p;
        EXPECT_EQ(get8(kQ + em::kKindActionResult), p < 100 ? 0xEEu : 1u) << p;
        EXPECT_EQ(get8(own + em::kKindActionStep), 0u) << p;
    }
}

}  // namespace
