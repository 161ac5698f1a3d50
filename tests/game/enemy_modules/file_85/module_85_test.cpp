// The enemy module of game file 85: its gate, the full-tilt run with Z by the
// ground distance and the record's stance, the close band whose entering and
// leaving frames go on, openings, the one turn-away at half power, the five
// close-range sub-states by the hits taken modulo 5, the move choice and the
// choice state's rows.
#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m85 = sym::enemy85;

inline constexpr uint32_t kStatus = 0x38, kHits = 0x2FC, kOpeningTime = 0x312;
inline constexpr uint32_t kGesturePhase = 0x328, kGestureFrames = 0x329, kGestureAngle = 0x32A;
inline constexpr uint32_t kHb = 0x00100000u, kClass1 = 1u << 25, kClass2 = 2u << 25;
inline constexpr uint32_t kBit31 = 0x80000000u, kBit28 = 0x10000000u, kBit29 = 0x20000000u;
inline constexpr uint32_t kTurned = 0x9A;  // s16 of the steering process

float table_cos(uint32_t a) { return static_cast<float>(std::cos(2.0 * M_PI * (a & 0x1FFF) / 8192.0)); }
float table_sin(uint32_t a) { return static_cast<float>(std::sin(2.0 * M_PI * (a & 0x1FFF) / 8192.0)); }

class Module85 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m85::enemy_module_main_state;
        angle = 0x400;  // V = 0: full tilt is (-56, 56)
        atan_ = &fake(sym::angle_atan2).does([](uint8_t*, MipsContext* c) { c->r2 = 0x0234; });
        for (uint32_t r : {sym::combatant_a, sym::combatant_b}) put16(r + rec::kPowerMax, 300);
        // Half power or less turns away once; these tests start above it unless they say so.
        put16(kSteer + kTurned, 1);
    }
    void react() { call(m85::enemy_module_react, {kChoice, own, other}); }
    void alt() { call(m85::enemy_module_alt_state, {kChoice}); }
    // The last stick gesture was aimed at angle a.
    void expect_aim(uint32_t a, uint32_t v, const std::string& at) {
        EXPECT_EQ(get8(own + kGesturePhase), 3u) << at;
        EXPECT_EQ(get8(own + kGestureFrames), 0u) << at;
        ASSERT_EQ(atan_->count(), 1u) << at;
        EXPECT_EQ(atan_->call().f12, static_cast<float>(static_cast<double>(80.0f * table_cos(a)) / 20.0)) << at;
        EXPECT_EQ(atan_->call().f14, static_cast<float>(static_cast<double>(80.0f * table_sin(a)) / 20.0)) << at;
        EXPECT_EQ(get16(own + kGestureAngle), (0x0234u - v) & 0x1FFF) << at;
    }

    testkit::Fake* atan_ = nullptr;
};

TEST_F(Module85, GateWaitsOnEitherSide) {
    for (bool a : {true, false}) {
        for (uint32_t w : {0u, 1u}) {
            reset();
            side(a);
            distance(20.0f);
            wait_alt_->returns(w);
            steer();
            ASSERT_NO_FATAL_FAILURE(expect_alt_wait(10));
            EXPECT_EQ(stick_x(), w ? 0 : -56) << a << w;
            EXPECT_EQ(stick_y(), w ? 0 : 56) << a << w;
        }
    }
    // The later phases reset the band; phase 15 keeps it.
    for (uint8_t phase : {7, 15}) {
        reset();
        put8(sym::battle_phase, phase);
        engaged(3);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), phase == 7 ? 0u : 1u);
        EXPECT_EQ(wait_alt_->count(), 0u);
    }
}

TEST_F(Module85, RunsAtFullTiltHoldingZByTheGroundDistance) {
    struct Case {
        float ground;
        uint16_t byte32;  // the record's u16 at +0x32
        bool z;
    };
    const Case cases[] = {
        {45.1f, 0x0000, true},  {45.0f, 0x0000, false}, {45.0f, 0x6000, true},  {35.1f, 0x6000, true},
        {35.0f, 0x6000, false}, {40.0f, 0x7000, true},  {40.0f, 0xE000, false}, {40.0f, 0x4000, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(15.0f);
        putf(sym::battle_distance_xz, c.ground);
        put16(own + em::kStateByte, c.byte32);
        put16(input + em::kInputHeld, 0x0020);
        steer();
        EXPECT_EQ(get16(input + em::kInputHeld), c.z ? 0x2000u : 0x0020u) << c.ground << " " << c.byte32;
        EXPECT_EQ(stick_x(), -56);
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), 0u);
    }
    // The zone latch moves on and a zone state of 2 is cleared.
    reset();
    distance(30.0f);
    put8(kSteer + em::kAiMoveLatch, 1);
    put8(own + em::kStateByte, 0x62);
    steer();
    EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u);
    EXPECT_EQ(get8(own + em::kStateByte), 0x60u);
}

TEST_F(Module85, BandFramesGoOnAndOpeningsGetAnA) {
    struct Case {
        const char* what;
        float dist;
        uint8_t engaged, sub, latch;
        uint32_t other_flags;
        int16_t time, power;
        uint8_t engaged_after, sub_after;
        uint16_t pressed;
        size_t timed;
    };
    const Case cases[] = {
        {"entering frame goes on", 14.9f, 0, 0, 0, 0, 0, 70, 1, 2, 0, 0},
        {"held up to 20", 20.0f, 1, 1, 0, 0, 0, 70, 1, 2, 0, 0},
        {"leaving frame: nothing in sub-state 0", 20.1f, 1, 1, 0, 0, 0, 100, 0, 0, 0, 0},
        {"leaving frame with latch 2 strikes", 20.1f, 1, 1, 2, 0, 0, 100, 0, 4, 0, 1},
        {"leaving frame answers an opening", 20.1f, 1, 1, 0, kClass2, 0, 100, 0, 0, 0x8000, 0},
        {"attacking for 11", 10.0f, 1, 1, 0, kHb, 11, 100, 1, 1, 0x8000, 0},
        {"attacking for 11 short of power", 10.0f, 1, 1, 0, kHb, 11, 99, 1, 1, 0, 0},
        {"attacking in class 1 is no opening", 10.0f, 1, 1, 0, kHb | kClass1, 10, 70, 1, 2, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        if (c.engaged) engaged(c.sub);
        put8(kSteer + em::kAiMoveLatch, c.latch);
        put32(other + rec::kFlags, c.other_flags);
        put16(other + kOpeningTime, static_cast<uint16_t>(c.time));
        power(c.power);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        EXPECT_EQ(timed_->count(), c.timed) << c.what;
    }
}

TEST_F(Module85, TurnsAwayOnceAtHalfPower) {
    struct Case {
        int16_t max, power, turned;
        bool turns;
    };
    const Case cases[] = {
        {7, 3, 0, true},    {7, 4, 0, false},  {300, 150, 0, true}, {300, 151, 0, false},
        {300, 0, 1, false}, {-7, -3, 0, true}, {-7, -4, 0, true},
    };
    for (uint32_t v : {0u, 0x700u}) {
        for (const Case& c : cases) {
            reset();
            put16(sym::camera_view_yaw, static_cast<uint16_t>((0x2800 - v) & 0x1FFF));
            distance(10.0f);
            engaged(1);
            put16(own + rec::kPowerMax, static_cast<uint16_t>(c.max));
            power(c.power);
            put16(kSteer + kTurned, static_cast<uint16_t>(c.turned));
            steer();
            const std::string at = std::to_string(c.max) + " " + std::to_string(c.power);
            EXPECT_EQ(get16(kSteer + kTurned), c.turns || c.turned ? 1u : 0u) << at;
            if (c.turns) {
                expect_aim(0x400 + 0x1000, v, at);
                EXPECT_EQ(get8(kSteer + em::kAiSubstate), 1u) << at;
                EXPECT_EQ(timed_->count() + zone_->count(), 0u) << at;
            } else {
                EXPECT_EQ(atan_->count(), 0u) << at;
            }
        }
    }
    // An A from the strike lets it turn away again.
    reset();
    distance(10.0f);
    engaged(4);
    power(100);
    faces_->returns(1);
    steer();
    EXPECT_EQ(get16(input + em::kInputPressed), 0x8000u);
    EXPECT_EQ(get16(kSteer + kTurned), 0u);
}

TEST_F(Module85, ReadySubStateByHitsModuloFive) {
    struct Case {
        uint8_t hits;
        int16_t power;
        uint32_t status;
        uint8_t sub_after, mark_after, latch_after;
        uint16_t pressed;
        size_t zone, timed;
    };
    const Case cases[] = {
        {0, 0, kBit31, 3, 0, 0, 0, 0, 0}, {2, 80, 0, 3, 0, 0, 0x10, 0, 0},   {2, 79, 0, 1, 9, 0, 0, 0, 1},
        {4, 80, 0, 5, 0, 0, 0x10, 0, 0},  {254, 80, 0, 5, 0, 0, 0x10, 0, 0}, {4, 79, 0, 1, 9, 0, 0, 0, 1},
        {0, 70, 0, 2, 9, 1, 0, 1, 0},     {255, 70, 0, 2, 9, 1, 0, 1, 0},    {1, 70, 0, 2, 9, 1, 0, 1, 0},
        {3, 70, 0, 2, 9, 1, 0, 1, 0},     {3, 69, 0, 1, 9, 0, 0, 0, 1},      {7, 80, 0, 3, 0, 0, 0x10, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        distance(10.0f);
        engaged(1);
        put8(kSteer + em::kAiMark, 9);
        put8(own + kHits, c.hits);
        power(c.power);
        put32(own + kStatus, c.status);
        steer();
        const std::string at = std::to_string(c.hits) + " " + std::to_string(c.power);
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << at;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.mark_after) << at;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << at;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << at;
        EXPECT_EQ(zone_->count(), c.zone) << at;
        ASSERT_EQ(timed_->count(), c.timed) << at;
        if (c.timed) {
            EXPECT_EQ(timed_->call().a[0], kSteer);
            EXPECT_EQ(timed_->call().a[1], input);
            EXPECT_EQ(timed_->call().a[2], 7u);
        }
    }
}

TEST_F(Module85, LaterSubStates) {
    struct Case {
        const char* what;
        uint8_t sub, latch, mark, state_byte;
        uint32_t status;
        int16_t power;
        uint32_t faces;
        uint8_t sub_after, latch_after, mark_after, state_byte_after;
        size_t timed;
        uint16_t pressed;
    };
    const Case cases[] = {
        {"2: waiting record", 2, 1, 9, 2, kBit31, 100, 0, 3, 1, 0, 2, 0, 0},
        {"2: state 2", 2, 1, 9, 2, 0, 100, 0, 4, 1, 9, 2, 0, 0},
        {"2: state 0", 2, 1, 9, 0, 0, 100, 0, 1, 1, 9, 0, 0, 0},
        {"2: state 1 backs off", 2, 1, 9, 1, 0, 100, 0, 2, 1, 9, 1, 1, 0},
        {"2: state 3 backs off", 2, 1, 9, 3, 0, 100, 0, 2, 1, 9, 3, 1, 0},
        {"3: counting", 3, 0, 30, 0, kBit31, 100, 0, 3, 0, 31, 0, 0, 0},
        {"3: 31 ends the wait", 3, 0, 31, 0, kBit31, 100, 0, 4, 0, 0, 0, 0, 0},
        {"3: bit 29 holds", 3, 0, 5, 0, kBit29, 100, 0, 3, 0, 5, 0, 0, 0},
        {"3: free", 3, 0, 5, 0, kBit28, 100, 0, 1, 0, 5, 0, 0, 0},
        {"4: strike", 4, 2, 0, 0x07, 0, 100, 1, 4, 0, 0, 0x04, 0, 0x8000},
        {"4: not facing", 4, 0, 0, 0x07, 0, 100, 0, 4, 0, 0, 0x07, 1, 0},
        {"4: short of power", 4, 0, 0, 0x07, 0, 99, 1, 4, 0, 0, 0x07, 1, 0},
        {"0: nothing", 0, 0, 0, 0, kBit31, 100, 1, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        distance(10.0f);
        engaged(c.sub);
        put8(kSteer + em::kAiMoveLatch, c.latch);
        put8(kSteer + em::kAiMark, c.mark);
        put8(own + em::kStateByte, c.state_byte);
        put32(own + kStatus, c.status);
        power(c.power);
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.mark_after) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.state_byte_after) << c.what;
        EXPECT_EQ(timed_->count(), c.timed) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
    }
}

TEST_F(Module85, GestureSubState) {
    struct Case {
        uint32_t status;
        uint8_t sub_after;
    };
    const Case cases[] = {{0, 1}, {kBit31, 5}, {kBit31 | kBit28, 4}};
    for (const Case& c : cases) {
        reset();
        distance(10.0f);
        engaged(5);
        put8(kSteer + em::kAiMark, 2);
        put32(own + kStatus, c.status);
        power(100);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiMark), 3u);
        expect_aim(0x400 + 0x800, 0, std::to_string(c.status));
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after);
    }
}

TEST_F(Module85, MoveChoiceHasNoDistanceRule) {
    struct Case {
        const char* what;
        uint32_t other_flags, status;
        std::vector<uint32_t> draws;
        uint8_t state;
        uint16_t flags;
        size_t rows, chosen;
        uint32_t variant;
        uint8_t b92, b93;
    };
    const Case cases[] = {
        {"attacked: row entry", kHb, kBit31, {}, 7, 0x4009, 1, 0, 0, 6, 5},
        {"waiting record", 0, kBit31, {1}, 2, 0x4003, 0, 1, 1, 6, 5},
        {"draw 1, variant 0", 0, 0, {1, 0}, 1, 0x4001, 0, 1, 0, 0, 6},
        {"draw 0, variant 1", 0, 0, {0, 1}, 0, 0x4001, 0, 1, 1, 0, 6},
    };
    for (float d : {10.0f, 50.0f}) {
        for (const Case& c : cases) {
            reset();
            distance(d);
            put32(other + rec::kFlags, c.other_flags);
            put32(own + kStatus, c.status);
            put16(kChoice + em::kAiReactFlags, 0x4001);
            put8(own + rec::kActionState, 7);
            put8(own + rec::kMoveIndex, 9);
            put8(kChoice + 0x92, 6);
            put8(kChoice + 0x93, 5);
            draws.assign(c.draws.begin(), c.draws.end());
            react();
            EXPECT_EQ(get8(own + rec::kActionState), c.state) << c.what;
            EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state) << c.what;
            EXPECT_EQ(get8(kChoice + em::kAiLastMove), 9u) << c.what;
            EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags) << c.what;
            EXPECT_EQ(pick_->count(), c.rows) << c.what;
            ASSERT_EQ(choose_->count(), c.chosen) << c.what;
            if (c.chosen) EXPECT_EQ(choose_->call().a[2], c.variant) << c.what;
            EXPECT_EQ(get8(kChoice + 0x92), c.b92) << c.what;
            EXPECT_EQ(get8(kChoice + 0x93), c.b93) << c.what;
            EXPECT_TRUE(draws.empty()) << c.what;
        }
    }
}

TEST_F(Module85, SpawnClearsOnlyTheCarriedBytes) {
    put8(kChoice + 0x92, 4);
    put8(kChoice + 0x93, 5);
    call(m85::enemy_module_spawn_alt, {kChoice});
    EXPECT_EQ(clear_->count(), 0u);
    EXPECT_EQ(get8(kChoice + 0x92), 0u);
    EXPECT_EQ(get8(kChoice + 0x93), 0u);
    EXPECT_EQ(choose_->count(), 1u);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], m85::enemy_module_alt_state);
}

TEST_F(Module85, ChoiceStateRows) {
    struct Case {
        const char* what;
        uint16_t flags;
        uint32_t other_flags, status, mask;
        uint16_t flags_after;
        bool reacts;
    };
    const Case cases[] = {
        {"mask changed", 0x0008, 0, 0, 1, 0x0008, true},
        {"attacked", 0x0008, kHb, 0, 0, 0x0008, true},
        {"class 2", 0, kClass2, 0, 0, 0, true},
        {"row entry finished", 0x000A, 0, kBit31, 0, 0x0002, true},
        {"waiting without the status flag", 0, 0, kBit31, 0, 0x0002, true},
        {"waiting with it", 0x0002, 0, kBit31, 0, 0x0002, false},
        {"drawn wait without the drawn flag", 0x0002, 0, kBit31 | kBit28, 0, 0x0002, true},
        {"drawn wait with it", 0x0004, 0, kBit31 | kBit28, 0, 0x0004, false},
        {"free with a status flag", 0x0006, 0, 0, 0, 0, true},
        {"free without", 0x0100, 0, 0, 0, 0x0100, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(50.0f);
        put16(kChoice + em::kAiReactFlags, c.flags);
        put32(other + rec::kFlags, c.other_flags);
        put32(own + kStatus, c.status);
        put8(kChoice + em::kAiLastState, 0xEE);
        mask_->returns(c.mask);
        alt();
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState) != 0xEE, c.reacts) << c.what;
    }
}

TEST_F(Module85, ChoiceStateGate) {
    // A skipped turn chooses again; busy or phase 6 holds; phase 7 hands over.
    expect_choice_frame(m85::enemy_module_alt_state, fake(m85::enemy_module_react));
}

}  // namespace
