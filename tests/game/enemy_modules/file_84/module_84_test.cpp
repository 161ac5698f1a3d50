// The enemy module of game file 84: its gate (no reset in the later phases,
// the guarded wait), A from afar, the walk with Z and the run by the other
// fighter's state, the close band with its openings, the five close-range
// sub-states (with the stick gesture), the move choice and the choice
// state's rows.
#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m84 = sym::enemy84;

inline constexpr uint32_t kStatus = 0x38, kHits = 0x2FC, kOpeningTime = 0x312, kItemBits = 0xA6;
inline constexpr uint32_t kGesturePhase = 0x328, kGestureFrames = 0x329, kGestureAngle = 0x32A;
inline constexpr uint32_t kHb = 0x00100000u, kClass1 = 1u << 25, kClass2 = 2u << 25;
inline constexpr uint32_t kBit31 = 0x80000000u, kBit28 = 0x10000000u, kBit29 = 0x20000000u;
inline constexpr uint32_t kBodyA = 0x80301200, kBodyB = 0x80301300, kHandler = 0x80231234;

float table_cos(uint32_t a) { return static_cast<float>(std::cos(2.0 * M_PI * (a & 0x1FFF) / 8192.0)); }
float table_sin(uint32_t a) { return static_cast<float>(std::sin(2.0 * M_PI * (a & 0x1FFF) / 8192.0)); }

class Module84 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m84::enemy_module_main_state;
        angle = 0x400;  // V = 0: half tilt is (-28, 28), full tilt (-56, 56)
        put32(kFighterA + 0x5C, kBodyA);
        put32(kFighterB + 0x5C, kBodyB);
        put32(kBodyA + 0x1C, kHandler);
        put32(kBodyB + 0x1C, kHandler + 4);
        kind_find_->returns(30);
        atan_ = &fake(sym::angle_atan2).does([](uint8_t*, MipsContext* c) { c->r2 = 0x0234; });
    }
    void react() { call(m84::enemy_module_react, {kChoice, own, other}); }
    void alt() { call(m84::enemy_module_alt_state, {kChoice}); }
    int16_t run_timer() const { return static_cast<int16_t>(get16(kSteer + em::kAiHoldCount)); }

    testkit::Fake* atan_ = nullptr;
};

TEST_F(Module84, GateWaitsAndKeepsTheBandInLaterPhases) {
    for (bool a : {true, false}) {
        for (uint32_t w : {0u, 1u}) {
            reset();
            side(a);
            distance(50.0f);
            wait_alt_->returns(w);
            steer();
            ASSERT_NO_FATAL_FAILURE(expect_alt_wait(10));
            ASSERT_EQ(kind_find_->count(), 1u);
            EXPECT_EQ(kind_find_->call().a[0], a ? kHandler + 4 : kHandler);
            EXPECT_EQ(stick_x(), w ? 0 : -28) << a << w;  // beyond 35: half tilt with Z
            EXPECT_EQ(get16(input + em::kInputHeld), w ? 0u : 0x2000u) << a << w;
        }
    }
    // Phase 7 moves the zone latch on but leaves the close band as it is.
    for (uint8_t phase : {7, 8, 15, 6}) {
        reset();
        put8(sym::battle_phase, phase);
        engaged(3);
        put8(kSteer + em::kAiMoveLatch, 1);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), 1u) << int(phase);
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), 3u) << int(phase);
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), phase == 7 ? 2u : 1u) << int(phase);
        EXPECT_EQ(wait_alt_->count(), 0u);
    }
    struct Case {
        uint32_t flags;
        bool runs;
    };
    const Case flags[] = {
        {0x00200000u, true},           {0, false},           {0x00600000u | kClass1, false},
        {0x00400000u | kClass2, true}, {0x00410000u, false},
    };
    for (const Case& c : flags) {
        reset();
        distance(50.0f);
        put32(own + rec::kFlags, c.flags);
        steer();
        EXPECT_EQ(wait_alt_->count(), c.runs ? 1u : 0u) << c.flags;
    }
}

TEST_F(Module84, PressesAFromAfarUnlessItsRecordForbidsIt) {
    struct Case {
        const char* what;
        float dist;
        int16_t power;
        uint8_t item_bits;
        bool presses;
    };
    const Case cases[] = {
        {"beyond 30", 30.1f, 100, 0, true},
        {"exactly 30", 30.0f, 100, 0, false},
        {"power 99", 40.0f, 99, 0, false},
        {"bit 0 of +0xA6", 40.0f, 100, 0x01, false},
        {"other bits of +0xA6", 40.0f, 100, 0xFE, true},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        power(c.power);
        put8(own + kItemBits, c.item_bits);
        put8(own + em::kStateByte, 0x06);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.presses ? 0x8000u : 0u) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), 0x04u) << c.what;
        EXPECT_EQ(stick_x(), c.presses ? 0 : c.dist > 35.0f ? -28 : -56) << c.what;
        EXPECT_EQ(angle_->count(), c.presses ? 0u : 1u) << c.what;
    }
}

TEST_F(Module84, RunTimerHoldsZThenRunsByTheOtherFightersState) {
    distance(35.5f);
    steer();
    EXPECT_EQ(get16(input + em::kInputHeld), 0x2000u);
    EXPECT_EQ(stick_x(), -28);
    EXPECT_EQ(stick_y(), 28);
    EXPECT_EQ(run_timer(), 29);
    distance(35.0f);
    for (int i = 0; i < 29; ++i) {
        put16(input + em::kInputHeld, 0);
        steer();
        EXPECT_EQ(get16(input + em::kInputHeld), 0x2000u) << i;
    }
    // From the 31st frame on: no Z, the tilt follows the other fighter's state.
    put16(input + em::kInputHeld, 0);
    steer();
    EXPECT_EQ(get16(input + em::kInputHeld), 0u);
    EXPECT_EQ(stick_x(), -56);  // state index 30
    EXPECT_EQ(run_timer(), -1);
    for (uint32_t index : {0u, 20u}) {
        kind_find_->returns(index);
        steer();
        EXPECT_EQ(stick_x(), -28) << index;
        EXPECT_EQ(get16(input + em::kInputHeld), 0u) << index;
    }
    kind_find_->returns(21);
    steer();
    EXPECT_EQ(stick_x(), -56);
    // The timer rests at the bottom of its range instead of wrapping round.
    put16(kSteer + em::kAiHoldCount, 0x8000);
    steer();
    EXPECT_EQ(get16(kSteer + em::kAiHoldCount), 0x8000u);
    EXPECT_EQ(get16(input + em::kInputHeld), 0u);
}

TEST_F(Module84, CloseBandAndOpenings) {
    const BandCase cases[] = {
        {"exactly 15 is far", 15.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"enters below 15", 14.9f, 0, 0, 0, 0, 0, 1, 1, 0, 0},
        {"held up to 20", 20.0f, 1, 0, 0, 0, 0, 1, 1, 0, 1},
        {"leaves above 20", 20.1f, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        {"class 2", 10.0f, 1, 0, kClass2, 0, 100, 1, 1, 0x8000, 0},
        {"class 2 short of power", 10.0f, 1, 0, kClass2, 0, 99, 1, 1, 0, 0},
        {"attacking for 11", 10.0f, 1, 0, kHb, 11, 100, 1, 1, 0x8000, 0},
        {"attacking in class 1", 10.0f, 1, 0, kHb | kClass1, 0, 100, 1, 1, 0x8000, 0},
        {"attacking for 10", 10.0f, 1, 0, kHb, 10, 70, 1, 1, 0, 1},
        {"class 1 alone", 10.0f, 1, 0, kClass1, 20, 70, 1, 1, 0, 1},
    };
    check_close_band(cases, 4, false);
}

TEST_F(Module84, CloseRangeSubStates) {
    struct Case {
        const char* what;
        uint8_t sub, latch, mark, hits, state_byte;
        uint32_t status;
        int16_t power;
        uint32_t faces;
        uint8_t sub_after, latch_after, mark_after, state_byte_after;
        size_t zone, timed;
        uint16_t pressed, strikes;
    };
    const Case cases[] = {
        {"1: waiting record", 1, 0, 9, 0, 0, kBit31, 100, 0, 4, 0, 0, 0, 0, 0, 0, 0},
        {"1: short of 71", 1, 0, 9, 0, 0, 0, 70, 0, 1, 0, 9, 0, 0, 1, 0, 0},
        {"1: hits 0: zone", 1, 0, 9, 4, 0, 0, 71, 0, 2, 1, 9, 0, 1, 0, 0, 0},
        {"1: hits 2: zone", 1, 0, 9, 6, 0, 0, 71, 0, 2, 1, 9, 0, 1, 0, 0, 0},
        {"1: hits 1: R and wait", 1, 0, 9, 5, 0, 0, 71, 0, 3, 0, 9, 0, 0, 0, 0x10, 0},
        {"1: hits 3: R and gesture", 1, 0, 9, 7, 0, 0, 71, 0, 5, 0, 0, 0, 0, 0, 0x10, 0},
        {"2: waiting, state 0: back to 1", 2, 1, 0, 0, 0, kBit31, 70, 0, 1, 1, 0, 0, 0, 0, 0, 0},
        {"2: waiting, state 1", 2, 1, 0, 0, 1, kBit31, 70, 0, 4, 1, 0, 1, 0, 0, 0, 0},
        {"2: state 2", 2, 1, 0, 0, 2, 0, 70, 0, 4, 1, 0, 2, 0, 0, 0, 0},
        {"2: state 3", 2, 1, 0, 0, 3, 0, 70, 0, 2, 1, 0, 3, 0, 0, 0, 0},
        {"3: counting", 3, 0, 30, 0, 0, kBit31, 70, 0, 3, 0, 31, 0, 0, 0, 0, 0},
        {"3: 31 ends the wait", 3, 0, 31, 0, 0, kBit31, 70, 0, 4, 0, 0, 0, 0, 0, 0, 0},
        {"3: bit 29 holds", 3, 0, 5, 0, 0, kBit29, 70, 0, 3, 0, 5, 0, 0, 0, 0, 0},
        {"3: bit 28 alone ends it", 3, 0, 5, 0, 0, kBit28, 70, 0, 1, 0, 5, 0, 0, 0, 0, 0},
        {"4: short of power", 4, 0, 0, 0, 0x07, 0, 99, 1, 4, 0, 0, 0x07, 0, 1, 0, 0},
        {"4: not facing", 4, 0, 0, 0, 0x07, 0, 100, 0, 4, 0, 0, 0x07, 0, 1, 0, 0},
        {"4: strike", 4, 2, 0, 0, 0x07, 0, 100, 1, 4, 0, 0, 0x04, 0, 0, 0x8000, 1},
        {"latch 2 goes to the strike", 1, 2, 0, 0, 0, 0, 100, 1, 4, 0, 0, 0, 0, 0, 0x8000, 1},
        {"0: nothing", 0, 0, 0, 0, 0, kBit31, 100, 1, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        distance(10.0f);
        engaged(c.sub);
        put8(kSteer + em::kAiMoveLatch, c.latch);
        put8(kSteer + em::kAiMark, c.mark);
        put8(own + kHits, c.hits);
        put8(own + em::kStateByte, c.state_byte);
        put32(own + kStatus, c.status);
        power(c.power);
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.mark_after) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.state_byte_after) << c.what;
        EXPECT_EQ(zone_->count(), c.zone) << c.what;
        ASSERT_EQ(timed_->count(), c.timed) << c.what;
        if (c.timed) {
            EXPECT_EQ(timed_->call().a[0], kSteer);
            EXPECT_EQ(timed_->call().a[1], input);
            EXPECT_EQ(timed_->call().a[2], 4u);
        }
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(get16(kSteer + 0x98), c.strikes) << c.what;
        EXPECT_EQ(atan_->count(), 0u) << c.what;
    }
}

TEST_F(Module84, GestureSubStateAimsAQuarterTurnOff) {
    struct Case {
        uint32_t status;
        uint8_t sub_after;
    };
    const Case cases[] = {{0, 1}, {kBit31, 5}, {kBit31 | kBit28, 4}, {kBit28, 1}};
    for (uint32_t v : {0u, 0x300u}) {
        for (const Case& c : cases) {
            reset();
            put16(sym::camera_view_yaw, static_cast<uint16_t>((0x2800 - v) & 0x1FFF));
            distance(10.0f);
            engaged(5);
            put8(kSteer + em::kAiMark, 7);
            put32(own + kStatus, c.status);
            steer();
            EXPECT_EQ(get8(kSteer + em::kAiMark), 8u);
            EXPECT_EQ(get8(own + kGesturePhase), 3u);
            EXPECT_EQ(get8(own + kGestureFrames), 0u);
            ASSERT_EQ(atan_->count(), 1u);
            // x and z: 80 times the cosine and sine of the angle a quarter turn on, over 20.
            const uint32_t a = 0x400 + 0x800;
            EXPECT_EQ(atan_->call().f12, static_cast<float>(static_cast<double>(80.0f * table_cos(a)) / 20.0));
            EXPECT_EQ(atan_->call().f14, static_cast<float>(static_cast<double>(80.0f * table_sin(a)) / 20.0));
            EXPECT_EQ(get16(own + kGestureAngle), (0x0234u - v) & 0x1FFF) << v;
            EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.status;
            EXPECT_EQ(get16(input + em::kInputStickX), 0u);
        }
    }
}

TEST_F(Module84, MoveChoice) {
    struct Case {
        const char* what;
        float dist;
        uint8_t item_bits;
        uint32_t other_flags, status;
        std::vector<uint32_t> draws;
        uint8_t state, move;
        uint16_t flags;
        size_t rows, chosen;
        uint32_t variant;
    };
    const Case cases[] = {
        {"attacked: row entry", 40.0f, 0, kHb, kBit31, {}, 7, 9, 0x4009, 1, 0, 0},
        {"far", 30.5f, 0, 0, kBit31, {}, 11, 30, 0x4101, 0, 0, 0},
        {"far but forbidden", 40.0f, 0x01, 0, 0, {1, 1}, 1, 9, 0x4001, 0, 1, 1},
        {"exactly 30", 30.0f, 0, 0, 0, {0, 0}, 0, 9, 0x4001, 0, 1, 0},
        {"waiting record", 10.0f, 0, 0, kBit31, {1}, 2, 9, 0x4003, 0, 1, 1},
        {"draw 5 counts as 1", 10.0f, 0, 0, 0, {5, 0}, 1, 9, 0x4001, 0, 1, 0},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        put8(own + kItemBits, c.item_bits);
        put32(other + rec::kFlags, c.other_flags);
        put32(own + kStatus, c.status);
        put16(kChoice + em::kAiReactFlags, 0x4001);
        put8(own + rec::kActionState, 7);
        put8(own + rec::kMoveIndex, 9);
        draws.assign(c.draws.begin(), c.draws.end());
        react();
        EXPECT_EQ(get8(own + rec::kActionState), c.state) << c.what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), c.move) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), c.move) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags) << c.what;
        ASSERT_EQ(pick_->count(), c.rows) << c.what;
        if (c.rows) EXPECT_EQ(pick_->call().a[0], own);
        ASSERT_EQ(choose_->count(), c.chosen) << c.what;
        if (c.chosen) {
            EXPECT_EQ(choose_->call().a[0], kChoice);
            EXPECT_EQ(choose_->call().a[1], own);
            EXPECT_EQ(choose_->call().a[2], c.variant) << c.what;
        }
        EXPECT_TRUE(draws.empty()) << c.what;
    }
}

TEST_F(Module84, SpawnClearsOnlyTheCarriedBytes) {
    put8(kChoice + 0x92, 4);
    put8(kChoice + 0x93, 5);
    put16(kChoice + em::kAiReactFlags, 0x0100);
    distance(10.0f);
    call(m84::enemy_module_spawn_alt, {kChoice});
    EXPECT_EQ(clear_->count(), 0u);
    EXPECT_EQ(get8(kChoice + 0x92), 0u);
    EXPECT_EQ(get8(kChoice + 0x93), 0u);
    EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 0x0100u);
    EXPECT_EQ(choose_->count(), 1u);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kChoice);
    EXPECT_EQ(goto_->call().a[1], m84::enemy_module_alt_state);
}

TEST_F(Module84, ChoiceStateRows) {
    struct Case {
        const char* what;
        float dist;
        uint8_t item_bits;
        uint16_t flags;
        uint32_t other_flags, status, mask;
        uint16_t flags_after;
        bool reacts;
        uint8_t carry_after;
    };
    // The react, where it runs, is the draw at short range (no flags of its own) or the far choice.
    const Case cases[] = {
        {"mask changed", 10.0f, 0, 0x0008, 0, 0, 1, 0x0008, true, 4},
        {"far without the flag", 30.5f, 0, 0x0008, 0, 0, 0, 0x0108, true, 4},
        {"far but forbidden: a finished row entry", 40.0f, 0x01, 0x0008, 0, 0, 0, 0, true, 5},
        {"far with the flag", 40.0f, 0, 0x0100, 0, 0, 0, 0x0100, false, 4},
        {"back below 30", 29.9f, 0, 0x0106, 0, 0, 0, 0, true, 4},
        {"exactly 30 keeps the flag", 30.0f, 0, 0x0100, 0, 0, 0, 0x0100, false, 4},
        {"attacked", 10.0f, 0, 0x0008, kHb, 0, 0, 0x0008, true, 4},
        {"class 2", 10.0f, 0, 0x0002, kClass2, 0, 0, 0x0002, true, 4},
        {"row entry finished", 10.0f, 0, 0x000A, 0, 0, 0, 0x0002, true, 5},
        {"waiting without the status flag", 10.0f, 0, 0, 0, kBit31, 0, 0x0002, true, 4},
        {"waiting with it", 10.0f, 0, 0x0002, 0, kBit31, 0, 0x0002, false, 4},
        {"drawn wait without the drawn flag", 10.0f, 0, 0x0002, 0, kBit31 | kBit28, 0, 0x0004 | 0x0002, true, 4},
        {"drawn wait with it", 10.0f, 0, 0x0004, 0, kBit31 | kBit28, 0, 0x0004, false, 4},
        {"free with a status flag", 10.0f, 0, 0x0004, 0, 0, 0, 0, true, 5},
        {"free without", 10.0f, 0, 0x0200, 0, 0, 0, 0x0200, false, 4},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        put8(own + kItemBits, c.item_bits);
        put16(kChoice + em::kAiReactFlags, c.flags);
        put32(other + rec::kFlags, c.other_flags);
        put32(own + kStatus, c.status);
        put8(kChoice + 0x92, 4);
        put8(kChoice + 0x93, 5);
        put8(kChoice + em::kAiLastState, 0xEE);
        mask_->returns(c.mask);
        // A waiting record's react sets 0x0002; a drawn choice may set 0x0004.
        choose_->does([this, c](uint8_t*, MipsContext*) {
            if ((c.status & kBit28) && (c.status & kBit31))
                put16(kChoice + em::kAiReactFlags, get16(kChoice + em::kAiReactFlags) | 0x0004);
        });
        alt();
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState) != 0xEE, c.reacts) << c.what;
        EXPECT_EQ(get8(kChoice + 0x92), c.carry_after) << c.what;
    }
}

TEST_F(Module84, ChoiceStateGate) {
    // A skipped turn chooses again; busy or phase 6 holds; phase 7 hands over.
    expect_choice_frame(m84::enemy_module_alt_state, fake(m84::enemy_module_react));
}

}  // namespace
