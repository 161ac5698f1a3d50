// The enemy module of game file 82: the other fighter's state index, the shot
// band and its stock, the walk with Z and the run, the close block (bits 3-4,
// the band, openings, the gauge signal, the combo), the move choice, the first
// choice before the stock is set and the choice state's rows.
#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m82 = sym::enemy82;

inline constexpr uint32_t kHits = 0x2FC, kOpeningTime = 0x312, kSignal = 0x44, kStanceByte = 0x390;
inline constexpr uint32_t kHb = 0x00100000u, kClass2 = 2u << 25, kBits34 = 0x08u;
inline constexpr uint32_t kBodyB = 0x80301200, kBodyA = 0x80301300, kHandler = 0x80231234;
inline constexpr uint32_t kStock = 0x98;  // s16 of the choice process

class Module82 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m82::enemy_module_main_state;
        angle = 0x400;  // V = 0: half tilt is (-28, 28), full tilt (-56, 56)
        put32(kFighterA + 0x5C, kBodyA);
        put32(kFighterB + 0x5C, kBodyB);
        put32(kBodyA + 0x1C, kHandler);
        put32(kBodyB + 0x1C, kHandler + 4);
        put16(kChoice + kStock, 5);
    }
    void react() { call(m82::enemy_module_react, {kChoice, own, other}); }
    void alt() { call(m82::enemy_module_alt_state, {kChoice}); }
    int16_t hold_count() const { return static_cast<int16_t>(get16(kSteer + em::kAiHoldCount)); }
};

TEST_F(Module82, ReadsTheOtherFightersStateOnEitherSide) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        distance(50.0f);
        steer();
        ASSERT_EQ(kind_find_->count(), 1u);
        // The other fighter's body process runs the handler looked up.
        EXPECT_EQ(kind_find_->call().a[0], a ? kHandler + 4 : kHandler) << a;
        EXPECT_EQ(stick_x(), -56) << a;
        EXPECT_EQ(stick_y(), 56) << a;
        EXPECT_EQ(get16((a ? kInputB : kInputA) + em::kInputStickX), 0u) << a;
    }
    // The index is read even on a frame the gate stops.
    reset();
    put8(sym::battle_phase, 6);
    steer();
    EXPECT_EQ(kind_find_->count(), 1u);
    EXPECT_EQ(get16(input + em::kInputStickX), 0u);
}

TEST_F(Module82, FiresFromItsStockOnlyInsideTheBand) {
    struct Case {
        const char* what;
        float dist;
        int16_t power;
        uint32_t faces;
        int16_t stock;
        uint32_t other_flags;
        bool fires;
    };
    const Case cases[] = {
        {"inside the band", 30.0f, 100, 1, 5, 0, true},
        {"just above 25", 25.01f, 100, 1, 1, 0, true},
        {"just below 45", 44.99f, 100, 1, 2, kClass2, true},
        {"exactly 25", 25.0f, 100, 1, 5, 0, false},
        {"exactly 45", 45.0f, 100, 1, 5, 0, false},
        {"power 99", 30.0f, 99, 1, 5, 0, false},
        {"not facing", 30.0f, 100, 0, 5, 0, false},
        {"no shots left", 30.0f, 100, 1, 0, 0, false},
        {"the opponent attacks", 30.0f, 100, 1, 5, kHb, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        power(c.power);
        faces_->returns(c.faces);
        put16(kChoice + kStock, static_cast<uint16_t>(c.stock));
        put32(other + rec::kFlags, c.other_flags);
        steer();
        EXPECT_EQ(get16(input + em::kInputPressed), c.fires ? 0x8000u : 0u) << c.what;
        EXPECT_EQ(static_cast<int16_t>(get16(kChoice + kStock)), c.fires ? c.stock - 1 : c.stock) << c.what;
        // A shot ends the frame; otherwise the fighter runs at the opponent.
        EXPECT_EQ(stick_x(), c.fires ? 0 : -56) << c.what;
        EXPECT_EQ(hold_count(), c.fires ? 0 : -1) << c.what;
    }
}

TEST_F(Module82, WalksWithZForThirtyFramesAfterBeyondSixty) {
    power(100);
    faces_->returns(1);
    put8(own + em::kStateByte, 0x06);
    put8(kSteer + em::kAiMoveLatch, 1);
    distance(60.5f);
    steer();
    EXPECT_EQ(get16(input + em::kInputHeld), 0x2000u);
    EXPECT_EQ(stick_x(), -28);
    EXPECT_EQ(stick_y(), 28);
    EXPECT_EQ(hold_count(), 29);
    EXPECT_EQ(get8(own + em::kStateByte), 0x04u);  // state 2 cleared
    EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u);
    // Exactly 60 does not rearm: 29 more frames with Z, then the run at full tilt.
    distance(60.0f);
    for (int i = 0; i < 29; ++i) {
        put16(input + em::kInputHeld, 0);
        steer();
        EXPECT_EQ(get16(input + em::kInputHeld), 0x2000u) << i;
        EXPECT_EQ(stick_x(), -28) << i;
    }
    put16(input + em::kInputHeld, 0x0020);
    steer();
    EXPECT_EQ(get16(input + em::kInputHeld), 0x0020u);  // left as it was
    EXPECT_EQ(stick_x(), -56);
    EXPECT_EQ(hold_count(), -1);
}

TEST_F(Module82, RunsAtHalfTiltAtTwentyAgainstAnEarlyState) {
    struct Case {
        float dist;
        uint32_t index;
        int16_t x;
    };
    const Case cases[] = {{20.0f, 20, -28}, {20.0f, 21, -56}, {20.0f, 255, -56}, {20.5f, 0, -56}};
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        kind_find_->returns(c.index);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), 0u) << c.dist << " " << c.index;
        EXPECT_EQ(stick_x(), c.x) << c.dist << " " << c.index;
        EXPECT_EQ(get16(input + em::kInputHeld), 0u) << c.dist << " " << c.index;
    }
}

// The walk timer counts on below zero while the opponent stays near; at the
// bottom of its range it rests there instead of wrapping round into a walk
// with Z held for 32767 frames.
TEST_F(Module82, WalkTimerRestsAtTheBottomOfItsRange) {
    distance(40.0f);
    put16(kSteer + em::kAiHoldCount, 0x8001);
    steer();
    steer();
    steer();
    EXPECT_EQ(get16(kSteer + em::kAiHoldCount), 0x8000u);
    EXPECT_EQ(get16(input + em::kInputHeld), 0u);
    EXPECT_EQ(stick_x(), -56);
}

TEST_F(Module82, CloseBlockEngagesLeavesAndAnswersOpenings) {
    const uint32_t stance = 0x00200000u;
    const BandCase cases[] = {
        {"enters below 20", 19.9f, 0, stance, 0, 0, 0, 1, 1, 0, 0},
        {"bits 3-4 write nothing", 19.9f, 0, stance | kBits34, 0, 0, 0, 0, 0, 0, 0},
        {"bits 3-4 while engaged", 10.0f, 1, stance | 0x10u, kClass2, 0, 100, 1, 1, 0, 0},
        {"exactly 30 stays", 30.0f, 1, stance, 0, 0, 0, 1, 1, 0, 1},
        {"leaves above 30", 30.1f, 1, stance, 0, 0, 0, 0, 0, 0, 0},
        {"opening at 11", 10.0f, 1, stance, kHb, 11, 100, 1, 1, 0x8000, 0},
        {"opening without power", 10.0f, 1, stance, kHb, 11, 99, 1, 1, 0, 0},
        {"class 2", 10.0f, 1, stance, kClass2, 0, 100, 1, 1, 0x8000, 0},
        {"attacking for 10 is no opening", 10.0f, 1, stance, kHb, 10, 0, 1, 1, 0, 1},
    };
    check_close_band(cases, 4, true);
}

TEST_F(Module82, SignalsItsGaugeOncePerHitTheOpponentTook) {
    distance(10.0f);
    engaged(1);
    power(100);
    put8(other + kHits, 2);
    put16(kSteer + 0x98, 1);
    steer();
    EXPECT_EQ(get16(own + kSignal), 50u);
    EXPECT_EQ(get8(own + kStanceByte), 1u);
    EXPECT_EQ(get8(kSteer + em::kAiEngaged), 0u);
    EXPECT_EQ(get8(kSteer + em::kAiSubstate), 0u);
    EXPECT_EQ(get16(kSteer + 0x98), 2u);
    EXPECT_EQ(zone_->count() + timed_->count(), 0u);
    // Caught up with the opponent's count (or short of power): the combo runs.
    for (int16_t p : {100, 99}) {
        put16(own + kSignal, 0);
        engaged(1);
        power(p);
        put8(other + kHits, p == 100 ? 2 : 5);
        steer();
        EXPECT_EQ(get16(own + kSignal), 0u) << p;
        EXPECT_EQ(get16(kSteer + 0x98), 2u) << p;
    }
    EXPECT_EQ(zone_->count(), 2u);
}

TEST_F(Module82, ComboSteps) {
    struct Case {
        const char* what;
        uint8_t sub, latch, state_byte;
        int16_t power;
        uint32_t faces;
        uint8_t sub_after, latch_after, state_byte_after;
        size_t zone, timed;
        uint16_t pressed;
    };
    const Case cases[] = {
        {"1: zone at 71", 1, 0, 0, 71, 0, 2, 1, 0, 1, 0, 0},
        {"1: backs off at 70", 1, 0, 0, 70, 0, 1, 0, 0, 0, 1, 0},
        {"2: state 2", 2, 1, 2, 70, 0, 3, 1, 2, 0, 0, 0},
        {"2: state 0", 2, 1, 0, 70, 0, 1, 1, 0, 0, 0, 0},
        {"2: state 1 waits", 2, 1, 1, 70, 0, 2, 1, 1, 0, 0, 0},
        {"3: facing at full power", 3, 1, 0x07, 100, 1, 3, 0, 0x04, 0, 0, 0x8000},
        {"3: not facing", 3, 1, 0x07, 100, 0, 3, 1, 0x07, 0, 1, 0},
        {"3: short of power", 3, 1, 0x07, 99, 1, 3, 1, 0x07, 0, 1, 0},
        {"latch 2 goes to step 3", 1, 2, 0, 100, 1, 3, 0, 0, 0, 0, 0x8000},
        {"0: nothing", 0, 0, 0, 100, 1, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        distance(10.0f);
        engaged(c.sub);
        put8(kSteer + em::kAiMoveLatch, c.latch);
        put8(own + em::kStateByte, c.state_byte);
        power(c.power);
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.state_byte_after) << c.what;
        EXPECT_EQ(zone_->count(), c.zone) << c.what;
        ASSERT_EQ(timed_->count(), c.timed) << c.what;
        if (c.timed) {
            EXPECT_EQ(timed_->call().a[0], kSteer);
            EXPECT_EQ(timed_->call().a[1], input);
            EXPECT_EQ(timed_->call().a[2], 4u);
        }
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
    }
}

TEST_F(Module82, ChoosesKeepingAwayWhileShotsLast) {
    struct Case {
        const char* what;
        float dist;
        int16_t stock;
        uint32_t other_flags;
        std::vector<uint32_t> draws;
        uint8_t state, move;
        size_t random_moves, chosen;
        uint32_t variant;
        uint16_t flags;
    };
    const Case cases[] = {
        {"keeps away", 25.5f, 1, kHb, {}, 19, 3, 0, 0, 0, 0x4321},
        {"at 25 it does not", 25.0f, 5, 0, {0}, 0, 9, 0, 1, 1, 0x4321},
        {"no shots left", 40.0f, 0, kHb, {}, 7, 9, 1, 0, 0, 0x0008},
        {"draw 0", 10.0f, 5, 0, {0}, 0, 9, 0, 1, 1, 0x4321},
        {"draw 1, variant 0", 10.0f, 5, 0, {1, 0}, 1, 9, 0, 1, 0, 0x4321},
        {"draw 1, variant 1", 10.0f, 5, 0, {1, 1}, 1, 9, 0, 1, 1, 0x4321},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        put16(kChoice + kStock, static_cast<uint16_t>(c.stock));
        put32(other + rec::kFlags, c.other_flags);
        put16(kChoice + em::kAiReactFlags, 0x4321);
        put8(own + rec::kActionState, 7);
        put8(own + rec::kMoveIndex, 9);
        draws.assign(c.draws.begin(), c.draws.end());
        react();
        EXPECT_EQ(get8(own + rec::kActionState), c.state) << c.what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), c.move) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), c.move) << c.what;
        EXPECT_EQ(random_move_->count(), c.random_moves) << c.what;
        ASSERT_EQ(choose_->count(), c.chosen) << c.what;
        if (c.chosen) {
            EXPECT_EQ(choose_->call().a[0], kChoice);
            EXPECT_EQ(choose_->call().a[1], own);
            EXPECT_EQ(choose_->call().a[2], c.variant) << c.what;
        }
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags) << c.what;
        EXPECT_TRUE(draws.empty()) << c.what;
    }
}

TEST_F(Module82, FirstChoiceComesBeforeTheStock) {
    for (bool a : {true, false}) {
        reset();
        side(a);
        distance(40.0f);
        put16(kChoice + kStock, 0x7777);
        clear_->does([this](uint8_t*, MipsContext*) { put16(kChoice + kStock, 0); });
        draws = {0};
        call(m82::enemy_module_spawn_alt, {kChoice});
        ASSERT_EQ(clear_->count(), 1u);
        EXPECT_EQ(clear_->call().a[0], kChoice);
        EXPECT_EQ(get8(own + rec::kActionState), 0u) << a;  // never 19 on the first choice
        EXPECT_EQ(choose_->count(), 1u);
        EXPECT_EQ(get16(kChoice + kStock), 5u);
        ASSERT_EQ(goto_->count(), 1u);
        EXPECT_EQ(goto_->call().a[0], kChoice);
        EXPECT_EQ(goto_->call().a[1], m82::enemy_module_alt_state);
    }
}

TEST_F(Module82, ChoiceStateRows) {
    struct Case {
        const char* what;
        float dist;
        uint16_t flags;
        int16_t stock;
        uint32_t other_flags, mask;
        uint16_t flags_after;
        bool reacts;
    };
    const Case cases[] = {
        {"mask changed", 10.0f, 0x0008, 5, 0, 1, 0x0008, true},
        {"far with shots", 25.5f, 0, 5, 0, 0, 0x0100, true},
        {"far without shots", 40.0f, 0, 0, 0, 0, 0, false},
        {"far with a flag", 40.0f, 0x0200, 5, 0, 0, 0x0200, false},
        {"latch released at 20", 20.0f, 0x0108, 5, 0, 0, 0x0008, true},
        {"latch kept above 20", 20.5f, 0x0100, 5, 0, 0, 0x0100, false},
        {"attacked, no random move yet", 10.0f, 0, 5, kHb, 0, 0x0008, true},
        {"attacked after a random move", 10.0f, 0x0008, 5, kHb, 0, 0x0008, false},
        {"random move over", 10.0f, 0x0009, 5, 0, 0, 0x0001, true},
        {"nothing", 10.0f, 0, 5, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        put16(kChoice + em::kAiReactFlags, c.flags);
        put16(kChoice + kStock, static_cast<uint16_t>(c.stock));
        put32(other + rec::kFlags, c.other_flags);
        put8(kChoice + em::kAiMaskChanged, 9);
        put8(kChoice + em::kAiLastState, 0xEE);
        put8(own + rec::kActionState, 0x44);
        mask_->returns(c.mask);
        draws = {0};
        alt();
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState) != 0xEE, c.reacts) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiMaskChanged), c.mask ? 0u : 9u) << c.what;
        ASSERT_EQ(mask_->count(), 1u);
        EXPECT_EQ(mask_->call().a[0], kChoice);
        EXPECT_EQ(mask_->call().a[1], own);
    }
}

TEST_F(Module82, ChoiceStateHandsOverInPhaseSeven) {
    expect_choice_frame(m82::enemy_module_alt_state, fake(m82::enemy_module_react));
}

}  // namespace
