// The enemy module of game file 72: its gate, the band and the openings, the
// paced middle range, the close-range pattern turned by the counter past the
// module's section, the sidestep gestures, the move choice, the choice
// state's rows and the power test of its kind action.
#include <vector>

#include "../module_checks.h"
#include "game/registration.h"

namespace {

using namespace enemy_module_test;
namespace m72 = sym::enemy72;

constexpr uint32_t kStance = 0x00200000u;
constexpr uint32_t kBit31 = 0x80000000u, kBit30 = 0x40000000u, kBit29 = 0x20000000u, kBit28 = 0x10000000u;
constexpr uint32_t kHitCount = 0x2FC, kOpeningCounter = 0x312;
constexpr uint32_t kAtan = 0x0300;

class Module72 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        main_state = m72::enemy_module_main_state;
        atan_ = &fake(sym::angle_atan2).returns(kAtan);
    }
    uint8_t offset() const { return get8(m72::ai_pattern_offset); }
    testkit::Fake* atan_ = nullptr;
};

using Module72Steering = Module72;

TEST_F(Module72Steering, GateAndWaitStopTheSteering) {
    struct Case {
        const char* what;
        uint8_t phase;
        uint32_t own_flags;
        uint32_t waiting;
        size_t wait_calls;
        bool steers;
    };
    const Case cases[] = {
        {"free", 5, kStance, 0, 1, true},
        {"waiting", 5, kStance, 1, 1, false},
        {"busy", 5, kStance | 0x00040000u, 0, 0, false},
        {"phase 6", 6, kStance, 0, 0, false},
        {"class 1", 5, kStance | (1u << 25), 0, 0, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(40.0f);
        put8(sym::battle_phase, c.phase);
        put32(own + rec::kFlags, c.own_flags);
        wait_alt_->returns(c.waiting);
        steer();
        EXPECT_EQ(wait_alt_->count(), c.wait_calls) << c.what;
        EXPECT_EQ(get16(input + em::kInputStickX) != 0, c.steers) << c.what;
        if (c.wait_calls) {
            EXPECT_EQ(wait_alt_->call().a[0], kSteer);
            EXPECT_EQ(wait_alt_->call().a[1], own);
            EXPECT_EQ(wait_alt_->call().a[2], input);
            EXPECT_EQ(wait_alt_->call().a[3], 10u);
        }
    }
}

TEST_F(Module72Steering, MiddleRangeRunsThenWalksWithZInEvery64Frames) {
    struct Case {
        uint32_t clock;
        float tilt;  // 0: no input
        bool z;
    };
    const Case cases[] = {{0, 80.0f, false}, {9, 80.0f, false}, {10, 0, false},        {48, 0, false},
                          {49, 40.0f, true}, {63, 40.0f, true}, {0x1C5, 80.0f, false}, {0x1F1, 40.0f, true}};
    for (bool a : {false, true}) {
        for (const Case& c : cases) {
            reset();
            side(a);
            distance(15.0f);  // exactly 15 is outside the band
            angle = 0x500;
            put32(kSteer + em::kAiClock, c.clock);
            put16(own + rec::kPower, 0);  // the gauges do not matter out here
            put16(own + rec::kStamina, 0);
            steer();
            const uint32_t idle = a ? kInputB : kInputA;
            EXPECT_EQ(get16(idle + em::kInputStickX), 0u);
            EXPECT_EQ(get16(input + em::kInputHeld), c.z ? 0x2000u : 0u) << c.clock;
            EXPECT_EQ(stick_x(), c.tilt == 0 ? 0 : stick_x_toward(0x500, c.tilt)) << c.clock;
            EXPECT_EQ(stick_y(), c.tilt == 0 ? 0 : stick_y_toward(0x500, c.tilt)) << c.clock;
            EXPECT_EQ(get8(kSteer + em::kAiEngaged), 0u);
            EXPECT_EQ(get16(input + em::kInputPressed), 0u);
        }
    }
}

TEST_F(Module72Steering, MiddleRangeTurnsTheLatchAndClearsAStateByteOfTwo) {
    for (uint8_t b : {2, 3}) {
        reset();
        distance(40.0f);
        put32(kSteer + em::kAiClock, 20);
        put8(kSteer + em::kAiMoveLatch, 1);
        put8(own + em::kStateByte, static_cast<uint8_t>(0xF0 | b));
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u);
        EXPECT_EQ(get8(own + em::kStateByte), b == 2 ? 0xF0u : 0xF3u);
    }
}

TEST_F(Module72Steering, BandOpeningsAndLeaving) {
    struct Case {
        const char* what;
        float dist;
        uint8_t engaged;
        uint32_t other_flags;
        int16_t counter;
        int16_t power;
        uint8_t engaged_after;
        uint16_t pressed;
        bool pattern;  // the sub-states ran (sub-state 1 with hit count 1 presses R)
    };
    const Case cases[] = {
        {"engages below 15 whatever its power", 14.99f, 0, kStance, 0, 0, 1, 0, false},
        {"exactly 20 stays", 20.0f, 1, kStance, 0, 0, 1, 0x0010, true},
        {"beyond 20 leaves", 20.01f, 1, kStance, 0, 100, 0, 0, false},
        {"class 2 is an opening", 10.0f, 1, kStance | (2u << 25), 0, 100, 1, 0x8000, false},
        {"an opening short of full power: no input", 10.0f, 1, kStance | (2u << 25), 0, 99, 1, 0, false},
        {"hb with the counter at 11", 10.0f, 1, kStance | 0x00080000u, 11, 100, 1, 0x8000, false},
        {"hb with the counter at 10 is none", 10.0f, 1, kStance | 0x00080000u, 10, 100, 1, 0x0010, true},
        {"class 1 with hb is none", 10.0f, 1, kStance | (1u << 25) | 0x00100000u, 0, 100, 1, 0x0010, true},
        {"an opening beyond 20 still gets its A", 30.0f, 1, kStance | (2u << 25), 0, 100, 1, 0x8000, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        put8(kSteer + em::kAiEngaged, c.engaged);
        put8(kSteer + em::kAiSubstate, 1);
        put8(own + kHitCount, 1);
        put32(other + rec::kFlags, c.other_flags);
        put16(other + kOpeningCounter, static_cast<uint16_t>(c.counter));
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.pattern ? 3u : (c.engaged_after ? 1u : 0u)) << c.what;
        EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;
    }
    // Leaving the band takes the frame after the opening.
    put32(other + rec::kFlags, kStance);
    steer();
    EXPECT_EQ(get8(kSteer + em::kAiEngaged), 0u);
}

TEST_F(Module72Steering, ReadySubStateFollowsTheHitCountTurnedByThePatternCounter) {
    struct Case {
        const char* what;
        uint8_t hits, turn;
        int16_t power;
        uint32_t status;
        uint8_t sub_after, mark_after;
        uint16_t pressed;
        size_t zones, circles;
    };
    const Case cases[] = {
        {"1: R and wait", 1, 0, 100, 0, 3, 0, 0x0010, 0, 0},
        {"2: R and sidestep", 2, 0, 100, 0, 5, 0, 0x0010, 0, 0},
        {"0 at power 70: zone", 0, 0, 70, 0, 2, 9, 0, 1, 0},
        {"3 at power 69: circle", 3, 0, 69, 0, 1, 9, 0, 0, 1},
        {"1 turned by 1 is 2", 1, 1, 100, 0, 5, 0, 0x0010, 0, 0},
        {"0 turned by 1 is 1", 0, 1, 100, 0, 3, 0, 0x0010, 0, 0},
        {"2 turned by 255 is 1", 2, 255, 100, 0, 3, 0, 0x0010, 0, 0},
        {"4 turned by 2 is 2", 4, 2, 100, 0, 5, 0, 0x0010, 0, 0},
        {"own bit 31 waits", 1, 0, 100, kBit31, 3, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        distance(10.0f);
        engaged(1);
        put8(kSteer + em::kAiMark, 9);
        put8(own + kHitCount, c.hits);
        put8(m72::ai_pattern_offset, c.turn);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put32(own + rec::kFlags2, c.status);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.mark_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(zone_->count(), c.zones) << c.what;
        EXPECT_EQ(circle_->count(), c.circles) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 0u) << c.what;  // never set by this module
        EXPECT_EQ(offset(), c.turn) << c.what;
        if (c.zones) {
            EXPECT_EQ(zone_->call().a[0], input);
            EXPECT_EQ(zone_->call().a[1], own);
        }
        if (c.circles) {
            EXPECT_EQ(circle_->call().a[0], kSteer);
            EXPECT_EQ(circle_->call().a[1], input);
            EXPECT_EQ(circle_->call().a[2], 4u);
        }
    }
}

TEST_F(Module72Steering, LaterSubStates) {
    struct Case {
        const char* what;
        uint8_t sub, mark;
        uint32_t status;
        uint8_t state_byte;
        int16_t power;
        uint32_t faces;
        uint8_t turn;
        uint8_t sub_after, mark_after, turn_after;
        uint16_t pressed;
        size_t circles;
        uint8_t state_byte_after;
    };
    const Case cases[] = {
        {"2: bit 31", 2, 5, kBit31, 1, 0, 0, 0, 3, 0, 0, 0, 0, 1},
        {"2: state 2 wins over bit 31", 2, 5, kBit31, 2, 0, 0, 0, 4, 0, 0, 0, 0, 2},
        {"2: state 0", 2, 5, 0, 0, 0, 0, 0, 1, 5, 0, 0, 0, 0},
        {"2: state 3", 2, 5, 0, 3, 0, 0, 0, 2, 5, 0, 0, 0, 3},
        {"3: counting", 3, 15, kBit31, 0, 0, 0, 7, 3, 16, 7, 0, 0, 0},
        {"3: past 15 goes on to 4", 3, 16, kBit31, 0, 0, 0, 7, 4, 0, 7, 0, 0, 0},
        {"3: bit 29 holds", 3, 4, kBit29, 0, 0, 0, 7, 3, 4, 7, 0, 0, 0},
        {"3: back to ready turns the pattern", 3, 4, kBit28, 0, 0, 0, 7, 1, 4, 8, 0, 0, 0},
        {"3: the turn wraps", 3, 4, 0, 0, 0, 0, 255, 1, 4, 0, 0, 0, 0},
        {"4: full power facing presses", 4, 0, 0, 0xF3, 100, 1, 0, 4, 0, 0, 0x8000, 0, 0xF0},
        {"4: power 99 circles", 4, 0, 0, 0xF3, 99, 1, 0, 4, 0, 0, 0, 1, 0xF3},
        {"4: not facing circles", 4, 0, 0, 0xF3, 100, 0, 0, 4, 0, 0, 0, 1, 0xF3},
        {"5: bits 31 and 28 go on to 4", 5, 2, kBit31 | kBit28, 0, 0, 0, 7, 4, 3, 7, 0, 0, 0},
        {"5: bit 31 sidesteps on", 5, 2, kBit31 | kBit30, 0, 0, 0, 7, 5, 3, 7, 0, 0, 0},
        {"5: back to ready turns the pattern", 5, 2, 0, 0, 0, 0, 7, 1, 3, 8, 0, 0, 0},
        {"other does nothing", 6, 2, 0, 0, 100, 1, 7, 6, 2, 7, 0, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        distance(10.0f);
        engaged(c.sub);
        put8(kSteer + em::kAiMark, c.mark);
        put8(kSteer + em::kAiMoveLatch, 3);
        put32(own + rec::kFlags2, c.status);
        put8(own + em::kStateByte, c.state_byte);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        faces_->returns(c.faces);
        put8(m72::ai_pattern_offset, c.turn);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.mark_after) << c.what;
        EXPECT_EQ(offset(), c.turn_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(circle_->count(), c.circles) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.state_byte_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.pressed ? 0u : 3u) << c.what;
        EXPECT_EQ(get8(own + rec::kGestureState), c.sub == 5 ? 3u : 0u) << c.what;
    }
}

TEST_F(Module72Steering, SidestepSetsAGestureAQuarterTurnFromTheOpponent) {
    for (uint16_t camera : {0x800, 0xC00}) {
        reset();
        distance(10.0f);
        engaged(5);
        angle = 0x1900;
        put16(sym::camera_view_yaw, camera);
        put32(own + rec::kFlags2, kBit31);
        put8(own + rec::kGestureFrames, 9);
        steer();
        EXPECT_EQ(get8(own + rec::kGestureState), 3u);
        EXPECT_EQ(get8(own + rec::kGestureFrames), 0u);
        // The flick is toward heading 0x2100 (angle + 0x800), scaled as the stick
        // the detector reads: 80 units, divided by 20.
        ASSERT_EQ(atan_->count(), 1u);
        const float c = static_cast<float>(std::cos(2.0 * M_PI * 0x100 / 8192.0));
        const float s = static_cast<float>(std::sin(2.0 * M_PI * 0x100 / 8192.0));
        EXPECT_EQ(atan_->call().f12, static_cast<float>(static_cast<double>(80.0f * c) / 20.0));
        EXPECT_EQ(atan_->call().f14, static_cast<float>(static_cast<double>(80.0f * s) / 20.0));
        // The angle is turned back by the view offset.
        const uint32_t v = (0x2800u - camera) & 0x1FFF;
        EXPECT_EQ(get16(own + rec::kGestureAngle), (kAtan - v) & 0x1FFF) << camera;
        EXPECT_EQ(get16(input + em::kInputStickX), 0u);
        EXPECT_EQ(get8(kSteer + em::kAiMark), 1u);
    }
}

// The pattern counter is the byte just past the section: 0 in fresh memory,
// turned once each time the fighter comes back to the ready sub-state, and
// left alone by the spawns of a later battle.
TEST_F(Module72Steering, PatternCounterStartsAtZeroAndCarriesOver) {
    EXPECT_EQ(m72::ai_pattern_offset, game::sections::file_72.ram + game::sections::file_72.size);
    EXPECT_EQ(offset(), 0u);
    distance(10.0f);
    engaged(1);
    put8(own + kHitCount, 1);
    steer();  // hit count 1: R, wait in sub-state 3
    EXPECT_EQ(get8(kSteer + em::kAiSubstate), 3u);
    steer();  // no bit of 29 to 31: ready again, the pattern turns
    EXPECT_EQ(get8(kSteer + em::kAiSubstate), 1u);
    EXPECT_EQ(offset(), 1u);
    put16(input + em::kInputPressed, 0);
    steer();  // the same hit count now sidesteps
    EXPECT_EQ(get8(kSteer + em::kAiSubstate), 5u);
    EXPECT_EQ(get16(input + em::kInputPressed), 0x0010u);
    steer();
    EXPECT_EQ(offset(), 2u);

    // A later battle: fresh processes, the counter stays.
    fake(m72::enemy_module_react);
    call(m72::enemy_module_spawn_alt, {kChoice});
    call(m72::enemy_module_spawn, {kSteer});
    put8(sym::battle_phase, 8);
    steer();
    EXPECT_EQ(offset(), 2u);
}

using Module72Choice = Module72;

TEST_F(Module72Choice, ReactDrawsWaitsOrCounters) {
    struct Case {
        const char* what;
        uint32_t other_flags, own_status;
        std::vector<uint32_t> draws;
        uint8_t state_after;
        uint32_t mode;
        uint16_t flags_after;
        bool counter;
    };
    const Case cases[] = {
        {"draw 0: state 0, mode 1", 0, 0, {0}, 0, 1, 0x41, false},
        {"draw 1: state 1, mode 0", 2u << 25, kBit28, {1}, 1, 0, 0x41, false},
        {"waiting: state 2, drawn mode", 0, kBit31, {1}, 2, 1, 0x02, false},
        {"opponent hb: counter", 0x00100000u, kBit31, {}, 9, 0, 0x49, true},
    };
    for (const Case& c : cases) {
        reset();
        choose_->does([this](uint8_t*, MipsContext*) { put8(own + rec::kMoveIndex, 6); });
        pick_->does([this](uint8_t*, MipsContext*) { put8(own + rec::kMoveIndex, 14); });
        put8(own + rec::kActionState, 9);
        put16(kChoice + em::kAiReactFlags, 0x41);
        put32(other + rec::kFlags, c.other_flags);
        put32(own + rec::kFlags2, c.own_status);
        draws.assign(c.draws.begin(), c.draws.end());
        call(m72::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(get8(own + rec::kActionState), c.state_after) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), c.counter ? 14u : 6u) << c.what;
        EXPECT_EQ(random_->count(), c.draws.size()) << c.what;
        EXPECT_EQ(pick_->count(), c.counter ? 1u : 0u) << c.what;
        ASSERT_EQ(choose_->count(), c.counter ? 0u : 1u) << c.what;
        if (!c.counter) {
            EXPECT_EQ(choose_->call().a[0], kChoice);
            EXPECT_EQ(choose_->call().a[1], own);
            EXPECT_EQ(choose_->call().a[2], c.mode) << c.what;
        } else {
            EXPECT_EQ(pick_->call().a[0], own);
        }
    }
}

TEST_F(Module72Choice, ChoiceStateRows) {
    struct Case {
        const char* what;
        uint32_t mask_change;
        uint32_t other_flags, own_status;
        uint16_t flags;
        size_t reacts;
        uint16_t flags_at_react, flags_after;
        uint8_t byte92_after, mask_byte_after;
    };
    const uint32_t hb = 0x00080000u, k2 = 2u << 25;
    const Case cases[] = {
        {"part mask changed", 1, 0, 0, 0x08, 1, 0x08, 0x08, 0x11, 0},
        {"a: hb with class 2", 0, hb | k2, kBit31, 0x0A, 1, 0x0A, 0x0A, 0x11, 7},
        {"hb alone waits its turn", 0, hb, 0, 0x08, 0, 0, 0x08, 0x11, 7},
        {"b: attack over after a counter", 0, 0, kBit31, 0x0C, 1, 0x04, 0x04, 0x11, 7},
        {"class 2 alone keeps the counter mark", 0, k2, 0, 0x08, 0, 0, 0x08, 0x11, 7},
        {"c: waiting, choose once", 0, 0, kBit31, 0x10, 1, 0x12, 0x12, 0x11, 7},
        {"c: chosen already", 0, 0, kBit31, 0x02, 0, 0, 0x02, 0x11, 7},
        {"d: long wait, choose", 0, 0, kBit31 | kBit28, 0x02, 1, 0x02, 0x02, 0x11, 7},
        {"e: long wait, chosen already", 0, 0, kBit31 | kBit28, 0x04, 0, 0, 0x04, 0x11, 7},
        {"f: the wait is over", 0, 0, kBit30, 0x14, 1, 0x00, 0x00, 0x33, 7},
        {"g: nothing", 0, 0, 0, 0x10, 0, 0, 0x10, 0x11, 7},
    };
    for (const Case& c : cases) {
        reset();
        uint32_t at_react = 0xFFFF;
        auto& react = fake(m72::enemy_module_react).does([&](uint8_t*, MipsContext*) {
            at_react = get16(kChoice + em::kAiReactFlags);
        });
        mask_->returns(c.mask_change);
        put8(kChoice + em::kAiMaskChanged, 7);
        put8(kChoice + 0x92, 0x11);
        put8(kChoice + 0x93, 0x33);
        put32(other + rec::kFlags, c.other_flags);
        put32(own + rec::kFlags2, c.own_status);
        put16(kChoice + em::kAiReactFlags, c.flags);
        call(m72::enemy_module_alt_state, {kChoice});
        EXPECT_EQ(react.count(), c.reacts) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + 0x92), c.byte92_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiMaskChanged), c.mask_byte_after) << c.what;
        ASSERT_EQ(mask_->count(), 1u) << c.what;
        EXPECT_EQ(mask_->call().a[0], kChoice);
        EXPECT_EQ(mask_->call().a[1], own);
        EXPECT_EQ(mask_->call().a[2], other);
        if (c.reacts) {
            EXPECT_EQ(at_react, c.flags_at_react) << c.what;
            EXPECT_EQ(react.call().a[1], own);
            EXPECT_EQ(react.call().a[2], other);
        }
    }
}

TEST_F(Module72Choice, ChoiceStateChoosesHoldsAndParks) {
    auto& react = fake(m72::enemy_module_react);
    ASSERT_NO_FATAL_FAILURE(expect_choice_frame(m72::enemy_module_alt_state, react));
}

TEST_F(Module72Choice, SpawnsStartTheirStates) {
    auto& react = fake(m72::enemy_module_react);
    ASSERT_NO_FATAL_FAILURE(expect_spawns(true, m72::enemy_module_spawn_alt, react, m72::enemy_module_alt_state, true,
                                          m72::enemy_module_spawn, m72::enemy_module_main_state));
}

TEST_F(Module72Choice, KindActionIsThePowerTest) {
    constexpr uint32_t kQ = 0x80302000;
    for (int16_t p : {99, 100}) {
        reset();
        put16(kFighterB + 0x36, 93);
        put16(own + rec::kPower, static_cast<uint16_t>(p));
        put8(kQ + em::kKindActionResult, 0xEE);
        call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b});
        EXPECT_EQ(default_->count(), p < 100 ? 1u : 0u) << p;
        EXPECT_EQ(get8(kQ + em::kKindActionResult), p < 100 ? 0xEEu : 1u) << p;
    }
}

}  // namespace
