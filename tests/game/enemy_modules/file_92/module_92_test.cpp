// The enemy module of game file 92: its own spawn, its gate on bits 19-20,
// the first contact, the weaving back-off with its three wall probes, the
// charge states and the strike, the move choice with its three emergency
// actions, and the choice state's rules.
#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m92 = sym::enemy92;

constexpr uint32_t kCoolDown = 0x90, kState = 0x92, kTimer = 0x95, kWord98 = 0x98, kSpare = 0xA0;
constexpr uint32_t kCharge1 = 0x08, kCharge2 = 0x10, kChargeBits = 0x18;  // byte +0x33 of the flag word
constexpr uint32_t kStance = 0x00200000u;

class Module92 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m92::enemy_module_main_state;
        put16(own + rec::kPower, 150);
    }
    void state(uint8_t s, uint8_t cool = 0) {
        put8(kSteer + kState, s);
        put8(kSteer + kCoolDown, cool);
        put8(kSteer + kTimer, 5);  // past the first contact
    }
    uint8_t charge_byte() const { return get8(own + rec::kFlags + 3); }
};

using Module92Steering = Module92;
using Module92Choice = Module92;

TEST_F(Module92Steering, SpawnClearsItsSpareByteAndSteers) {
    put8(kSteer + kSpare, 9);
    call(m92::enemy_module_spawn, {kSteer});
    EXPECT_EQ(get8(kSteer + kSpare), 0u);
    ASSERT_EQ(clear_->count(), 1u);
    EXPECT_EQ(clear_->call().a[0], kSteer);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kSteer);
    EXPECT_EQ(goto_->call().a[1], m92::enemy_module_main_state);
}

TEST_F(Module92Steering, GateNeedsBits19And20ClearAndTheFightPhase) {
    struct Case {
        const char* what;
        uint32_t flags;
        uint8_t phase;
        uint32_t wait;
        bool runs, cleared;
    };
    const Case cases[] = {
        {"bits 21-22 clear still steers", 0, 5, 0, true, false},
        {"bit 19 set stops", kStance | 0x00080000u, 5, 0, false, false},
        {"bit 20 set stops", kStance | 0x00100000u, 5, 0, false, false},
        {"class 1 stops", kStance | (1u << 25), 5, 0, false, false},
        {"busy stops", kStance | 0x00010000u, 5, 0, false, false},
        {"phase 6 stops", kStance, 6, 0, false, false},
        {"phase 7 clears", kStance, 7, 0, false, true},
        {"phase 15 keeps", kStance, 15, 0, false, false},
        {"waiting stops", kStance, 5, 1, false, false},
        {"pressing R stops", kStance, 5, 2, false, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(30.0f);
        state(0);
        put8(kSteer + kTimer, 7);
        put16(kSteer + kWord98, 0x1234);
        put8(kSteer + em::kAiMoveLatch, 1);
        put32(own + rec::kFlags, c.flags);
        put8(sym::battle_phase, c.phase);
        wait_->returns(c.wait);
        steer();
        EXPECT_EQ(angle_->count(), c.runs ? 1u : 0u) << c.what;
        EXPECT_EQ(get8(kSteer + kTimer), c.cleared ? 0u : (c.runs ? 6u : 7u)) << c.what;
        EXPECT_EQ(get16(kSteer + kWord98), c.cleared ? 0u : 0x1234u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.phase == 7 ? 2u : 1u) << c.what;
    }
    reset();
    distance(30.0f);
    steer();
    ASSERT_EQ(wait_->count(), 1u);
    EXPECT_EQ(wait_->call().a[0], kSteer);
    EXPECT_EQ(wait_->call().a[1], own);
    EXPECT_EQ(wait_->call().a[2], input);
    EXPECT_EQ(wait_->call().a[3], 10u);
}

TEST_F(Module92Steering, FirstContactMarksTheRecordAndStartsTheTimer) {
    struct Case {
        const char* what;
        float dist;
        uint8_t timer;
        bool contact;
    };
    const Case cases[] = {
        {"below 15 with no timer", 14.99f, 0, true},
        {"exactly 15 is no contact", 15.0f, 0, false},
        {"a running timer counts down", 5.0f, 3, false},
    };
    for (const Case& c : cases) {
        reset();
        distance(c.dist);
        put8(kSteer + kState, 3);
        put8(kSteer + kTimer, c.timer);
        put8(own + rec::kSpecialStance, 9);
        put8(own + rec::kFlags + 3, kChargeBits | 0x01);
        steer();
        if (c.contact) {
            EXPECT_EQ(get8(own + rec::kSpecialStance), 1u) << c.what;
            EXPECT_EQ(charge_byte(), 0x01u) << c.what;
            EXPECT_EQ(get8(kSteer + kState), 0u) << c.what;
            EXPECT_EQ(get8(kSteer + kTimer), 40u) << c.what;
            EXPECT_EQ(faces_->count(), 0u) << c.what;
        } else {
            EXPECT_EQ(get8(kSteer + kTimer), c.timer == 0 ? 0u : c.timer - 1u) << c.what;
            EXPECT_EQ(get8(kSteer + kState), 3u) << c.what;
            EXPECT_EQ(faces_->count(), 1u) << c.what;  // the strike state ran
        }
    }
    // Side A writes its own records.
    reset();
    side(true);
    distance(10.0f);
    steer();
    EXPECT_EQ(get8(sym::combatant_a + rec::kSpecialStance), 1u);
    EXPECT_EQ(get8(sym::combatant_b + rec::kSpecialStance), 0u);
}

TEST_F(Module92Steering, BackOffWeavesAwayFromTheOpponentWithZHeld) {
    struct Case {
        uint32_t clock;
        uint32_t sine_arg;  // the weave angle, sign-extended
        float weave;
    };
    const Case cases[] = {
        {8, 0x800, 1024.0f},                            // a quarter of the 32-frame cycle
        {24, 0x1800, -1024.0f},                         // three quarters
        {200, static_cast<uint32_t>(-14336), 1024.0f},  // 51200 taken as a signed 16-bit value
        {0x10001, 0x100, 1024.0f * table_sin(0x100)},   // only the low 16 bits count
    };
    for (const Case& c : cases) {
        reset();
        put16(sym::camera_view_yaw, 0x700);  // V = 0x100
        angle = 0x300;
        distance(39.99f);
        state(0, 5);
        put8(own + rec::kSpecialStance, 5);
        put32(kSteer + em::kAiClock, c.clock);
        steer();
        EXPECT_EQ(get8(own + rec::kSpecialStance), 0u) << c.clock;
        EXPECT_EQ(get8(kSteer + kCoolDown), 5u) << c.clock;
        ASSERT_EQ(probe_->count(), 1u) << c.clock;
        expect_probe(probe_->call(), 0x1300, 40.0f, std::to_string(c.clock));
        ASSERT_GE(sin_->count(), 1u);
        EXPECT_EQ(sin_->call(1).a[0], c.sine_arg) << c.clock;
        const auto h = static_cast<uint32_t>(static_cast<int32_t>(c.weave + 4864.0f + 256.0f)) & 0x1FFF;
        EXPECT_EQ(get16(input + em::kInputHeld), em::kButtonZ) << c.clock;
        EXPECT_EQ(stick_x(), stick_x_toward(h, 40.0f)) << c.clock;
        EXPECT_EQ(stick_y(), stick_y_toward(h, 40.0f)) << c.clock;
    }
}

TEST_F(Module92Steering, BackOffProbesBothQuarterTurnsWhenTheWayBackIsBlocked) {
    struct Case {
        std::deque<uint32_t> walls;
        uint32_t heading;
    };
    const Case cases[] = {
        {{1, 0, 0}, 0x300 + 0x100 - 0x400},  // both clear: the second wins
        {{1, 0, 1}, 0x300 + 0x100 + 0x400},
        {{1, 1, 0}, 0x300 + 0x100 - 0x400},
        {{1, 1, 1}, 0x300 + 0x100 + 0x1000},  // walled in: straight away
    };
    for (const Case& c : cases) {
        reset();
        put16(sym::camera_view_yaw, 0x700);
        angle = 0x300;
        distance(20.0f);
        state(0);
        blocked = c.walls;
        steer();
        ASSERT_EQ(probe_->count(), 3u);
        EXPECT_EQ(probe_->call(1).a[3], game::f32_bits(10.0f + 40.0f * table_cos(0x700)));
        EXPECT_EQ(probe_->call(2).a[3], game::f32_bits(10.0f + 40.0f * table_cos(0x1F00)));
        EXPECT_EQ(get16(input + em::kInputHeld), em::kButtonZ);
        expect_stick(c.heading, 40.0f, "blocked");
    }
}

TEST_F(Module92Steering, AtFortyItWaitsOutTheCoolDownThenStartsTheCharge) {
    for (uint8_t cool : {0, 3}) {
        reset();
        distance(40.0f);
        state(0, cool);
        put8(own + rec::kSpecialStance, 1);
        steer();
        EXPECT_EQ(get8(kSteer + kState), cool == 0 ? 1u : 0u);
        EXPECT_EQ(get8(kSteer + kCoolDown), cool == 0 ? 0u : 2u);
        EXPECT_EQ(get8(own + rec::kSpecialStance), 0u);
        EXPECT_EQ(probe_->count(), 0u);
        EXPECT_EQ(get16(input + em::kInputHeld), 0u);
        EXPECT_EQ(get16(input + em::kInputStickX), 0u);
    }
}

TEST_F(Module92Steering, ChargeStatesWaitForPowerCoolDownAndChargeBits) {
    struct Case {
        const char* what;
        uint8_t state, cool;
        int16_t power;
        uint8_t charge, stance;
        uint8_t state_after, cool_after, stance_after;
    };
    const Case cases[] = {
        {"below 80 waits", 1, 0, 79, 0, 0, 1, 0, 0},
        {"80 starts the charge", 1, 0, 80, 0, 0, 2, 20, 5},
        {"full and cooled strikes next", 2, 0, 100, 0, 0, 3, 0, 0},
        {"full but cooling counts down", 2, 4, 100, 0, 5, 2, 3, 5},
        {"charging counts down", 2, 4, 99, 0, 5, 2, 3, 5},
        {"charge bits keep it", 2, 4, 99, kCharge1, 0, 2, 3, 0},
        {"no charge and no stance falls back", 2, 4, 99, 0, 0, 0, 4, 0},
        {"cooled and uncharged stays", 2, 0, 99, kCharge2, 0, 2, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        distance(30.0f);
        state(c.state, c.cool);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put8(own + rec::kFlags + 3, c.charge);
        put8(own + rec::kSpecialStance, c.stance);
        steer();
        EXPECT_EQ(get8(kSteer + kState), c.state_after) << c.what;
        EXPECT_EQ(get8(kSteer + kCoolDown), c.cool_after) << c.what;
        EXPECT_EQ(get8(own + rec::kSpecialStance), c.stance_after) << c.what;
        if (c.state_after == 2 && c.state == 1) {
            EXPECT_EQ(get8(kSteer + kTimer), 0u) << c.what;
        }
        EXPECT_EQ(get16(input + em::kInputPressed), 0u) << c.what;
    }
}

TEST_F(Module92Steering, StrikeNeedsFacingAndChargeTwoAndStaysInState3) {
    struct Case {
        uint32_t faces;
        uint8_t charge;
        bool strike;
    };
    const Case cases[] = {{1, kCharge2, true}, {1, kCharge1, false}, {1, kChargeBits, false}, {0, kCharge2, false}};
    for (const Case& c : cases) {
        reset();
        distance(30.0f);
        state(3, 7);
        put8(kSteer + em::kAiMoveLatch, 2);
        put8(own + rec::kFlags + 3, c.charge | 0x01);
        faces_->returns(c.faces);
        for (int frame = 0; frame < 2; frame++) steer();
        EXPECT_EQ(get8(kSteer + kState), 3u);
        EXPECT_EQ(get16(input + em::kInputPressed), c.strike ? em::kButtonA : 0u);
        EXPECT_EQ(get8(kSteer + kCoolDown), c.strike ? 120u : 7u);  // never counted down here
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.strike ? 0u : 2u);
        EXPECT_EQ(charge_byte(), c.strike ? 0x19u : (c.charge | 0x01u));
    }
}

TEST_F(Module92Choice, ReactTakesAnEmergencyOrAction19ByTheOtherRecord) {
    struct Case {
        const char* what;
        int16_t hp;
        uint8_t reserve, charge;
        uint32_t draw;
        uint8_t other_396;
        uint16_t other_9e;
        uint8_t state, move, reserve_after;
        uint16_t flags;
    };
    const Case cases[] = {
        {"below a fifth", 99, 3, 0, 0, 0, 0, 11, 4, 2, 0x21},
        {"exactly a fifth", 100, 3, 0, 0, 0, 0, 19, 1, 3, 0x01},
        {"no reserve", 10, 0, 0, 0, 0, 0, 19, 1, 0, 0x01},
        {"charging", 10, 3, kCharge1, 0, 0, 0, 19, 1, 3, 0x01},
        {"draw 0 blocked by +0x396", 500, 3, 0, 0, 1, 0, 19, 0, 3, 0x01},
        {"draw 1", 500, 3, 0, 1, 0, 0, 19, 2, 3, 0x01},
        {"draw 1 blocked by +0x9E", 500, 3, 0, 1, 0, 5, 19, 0, 3, 0x01},
        {"draw 2", 500, 3, 0, 2, 0, 0, 19, 0, 3, 0x01},
        {"draw 4", 500, 3, 0, 4, 0, 0, 19, 0, 3, 0x01},
    };
    for (const Case& c : cases) {
        reset();
        put16(own + rec::kHp, static_cast<uint16_t>(c.hp));
        put8(kChoice + em::kAiReserve, c.reserve);
        put8(own + rec::kFlags + 3, c.charge);
        put8(other + rec::kEffectStanceCountdown, c.other_396);
        put16(other + rec::kStatusCounter, c.other_9e);
        put16(kChoice + em::kAiReactFlags, 0x01);
        put8(own + rec::kMoveIndex, 77);
        draws = {c.draw};
        call(m92::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(get8(own + rec::kActionState), c.state) << c.what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), c.move) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiReserve), c.reserve_after) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), c.move) << c.what;
        if (c.state == 19) {
            ASSERT_EQ(random_->count(), 1u) << c.what;
            EXPECT_EQ(random_->call().a[0], 5u) << c.what;
        } else {
            EXPECT_EQ(random_->count(), 0u) << c.what;
        }
    }
}

TEST_F(Module92Choice, SpawnAltSetsThreeEmergenciesAndChooses) {
    side(true);
    put16(own + rec::kHp, 10);
    call(m92::enemy_module_spawn_alt, {kChoice});
    ASSERT_EQ(clear_->count(), 1u);
    EXPECT_EQ(clear_->call().a[0], kChoice);
    EXPECT_EQ(get8(kChoice + em::kAiReserve), 2u);  // three, one spent by the first choice
    EXPECT_EQ(get8(sym::combatant_a + rec::kActionState), 11u);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], m92::enemy_module_alt_state);
}

TEST_F(Module92Choice, AltStateChoosesOnLowGaugeOrAChangedMask) {
    struct Case {
        const char* what;
        int16_t hp;
        uint8_t reserve, charge;
        uint16_t flags;
        uint32_t mask;
        bool reacts, mask_cleared;
    };
    const Case cases[] = {
        {"low gauge", 99, 3, 0, 0, 0, true, false},
        {"low gauge already answered", 99, 3, 0, 0x20, 0, false, false},
        {"low gauge, no reserve", 99, 0, 0, 0, 0, false, false},
        {"low gauge while charging", 99, 3, kCharge2, 0, 0, false, false},
        {"mask changed", 500, 3, 0, 0, 1, true, true},
        {"nothing new", 500, 3, 0, 0x0E, 0, false, false},
    };
    for (const Case& c : cases) {
        reset();
        put16(own + rec::kHp, static_cast<uint16_t>(c.hp));
        put8(kChoice + em::kAiReserve, c.reserve);
        put8(own + rec::kFlags + 3, c.charge);
        put16(kChoice + em::kAiReactFlags, c.flags);
        put8(kChoice + em::kAiMaskChanged, 9);
        put8(own + rec::kActionState, 0xEE);
        mask_->returns(c.mask);
        call(m92::enemy_module_alt_state, {kChoice});
        EXPECT_EQ(get8(own + rec::kActionState) != 0xEE, c.reacts) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiMaskChanged), c.mask_cleared ? 0u : 9u) << c.what;
    }
    // The gate: a skipped turn chooses at once, phase 7 parks the process.
    reset();
    put8(kChoice + em::kAiChoiceGate, 2);
    call(m92::enemy_module_alt_state, {kChoice});
    EXPECT_EQ(get8(own + rec::kActionState), 19u);
    EXPECT_EQ(get8(kChoice + em::kAiChoiceGate), 0u);
    reset();
    expect_parks(m92::enemy_module_alt_state);
}

}  // namespace
