// The enemy module of game file 83: the weave (its timer rows, the marks on
// the body process, the swing by the fight clock), the close block and its
// four-step combo, the emergency choice once below a fifth of the gauge, the
// move choice and the choice state's rows.
#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m83 = sym::enemy83;

inline constexpr uint32_t kOpeningTime = 0x312;
inline constexpr uint32_t kHb = 0x00100000u, kClass2 = 2u << 25;
inline constexpr uint32_t kBodyA = 0x80301200, kBodyB = 0x80301300;
inline constexpr uint32_t kMark = 0x9C;   // u8 of the body process
inline constexpr uint32_t kTimer = 0x98;  // s16 of the steering process

float table_sin(uint32_t a) { return static_cast<float>(std::sin(2.0 * M_PI * (a & 0x1FFF) / 8192.0)); }
float table_cos(uint32_t a) { return static_cast<float>(std::cos(2.0 * M_PI * (a & 0x1FFF) / 8192.0)); }

class Module83 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        main_state = m83::enemy_module_main_state;
        angle = 0x400;
        put32(kFighterA + 0x5C, kBodyA);
        put32(kFighterB + 0x5C, kBodyB);
        put8(kBodyA + kMark, 0xEE);
        put8(kBodyB + kMark, 0xEE);
    }
    uint32_t body() const { return own == sym::combatant_a ? kBodyA : kBodyB; }
    void gauge(int16_t cur, int16_t max) {
        put16(own + rec::kHp, static_cast<uint16_t>(cur));
        put16(own + rec::kHpMax, static_cast<uint16_t>(max));
    }
    void react() { call(m83::enemy_module_react, {kChoice, own, other}); }
    void alt() { call(m83::enemy_module_alt_state, {kChoice}); }
    // The weave's stick for angle a, clock word w, offset k and V.
    static std::pair<int16_t, int16_t> weave_stick(int32_t a, uint32_t w, float k, uint32_t v) {
        const int32_t sigma = static_cast<int16_t>(static_cast<uint16_t>(w << 7));
        const float phi =
            static_cast<float>(a) + 1024.0f * table_sin(static_cast<uint32_t>(sigma)) + k + static_cast<float>(v);
        const uint32_t h = static_cast<uint32_t>(static_cast<int32_t>(phi)) & 0x1FFF;
        return {static_cast<int16_t>(static_cast<int32_t>(-table_cos(h) * 80.0f)),
                static_cast<int16_t>(static_cast<int32_t>(table_sin(h) * 80.0f))};
    }
};

TEST_F(Module83, WeaveRowsMarkTheBodyProcess) {
    struct Case {
        int16_t timer;
        float dist;
        uint8_t mark;
        float k;
        bool writes;
    };
    const Case cases[] = {
        {0, 30.0f, 1, 0.0f, true},         {5, 30.0f, 0xEE, 0.0f, true},    {50, 30.0f, 3, 0.0f, true},
        {-3, 30.0f, 0xEE, 0.0f, true},     {60, 30.0f, 1, 4096.0f, true},   {110, 30.0f, 3, 4096.0f, true},
        {119, 30.0f, 0xEE, 4096.0f, true}, {120, 30.0f, 0xEE, 0.0f, false}, {120, 40.5f, 1, 0.0f, true},
        {50, 40.0f, 3, 0.0f, true},
    };
    for (bool a : {true, false}) {
        for (const Case& c : cases) {
            reset();
            side(a);
            distance(c.dist);
            put16(kSteer + kTimer, static_cast<uint16_t>(c.timer));
            put32(kSteer + em::kAiClock, 0x10);
            steer();
            const std::string at = std::to_string(a) + " " + std::to_string(c.timer) + " " + std::to_string(c.dist);
            EXPECT_EQ(get8(body() + kMark), c.mark) << at;
            EXPECT_EQ(get8((a ? kBodyB : kBodyA) + kMark), 0xEEu) << at;  // never the other fighter's
            const auto [x, y] = c.writes ? weave_stick(0x400, 0x10, c.k, 0) : std::pair<int16_t, int16_t>{0, 0};
            EXPECT_EQ(stick_x(), x) << at;
            EXPECT_EQ(stick_y(), y) << at;
            EXPECT_EQ(get16(input + em::kInputHeld), 0u) << at;
            EXPECT_EQ(angle_->count(), c.writes ? 1u : 0u) << at;
        }
    }
}

TEST_F(Module83, WeaveSwingsByTheClockEverySixtyFourCounts) {
    const uint32_t words[] = {0, 16, 32, 48, 63, 64 + 16, 0x12345678};
    for (uint32_t v : {0u, 0x1F00u}) {
        for (uint32_t w : words) {
            reset();
            put16(sym::camera_view_yaw, static_cast<uint16_t>((0x2800 - v) & 0x1FFF));
            distance(25.0f);
            put32(kSteer + em::kAiClock, w);
            steer();
            ASSERT_EQ(sin_->count(), 2u);
            // The swing angle is the clock shifted left by 7 and cut to 16 bits, signed.
            EXPECT_EQ(static_cast<uint32_t>(sin_->call(0).a[0]),
                      static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(w << 7))))
                << w;
            const auto [x, y] = weave_stick(0x400, w, 0.0f, v);
            EXPECT_EQ(stick_x(), x) << v << " " << w;
            EXPECT_EQ(stick_y(), y) << v << " " << w;
        }
    }
    // A quarter of the cycle swings the stick a full eighth of a turn.
    const auto [x0, y0] = weave_stick(0x400, 16, 0.0f, 0);
    const auto [x1, y1] = weave_stick(0x800, 0, 0.0f, 0);
    EXPECT_EQ(x0, x1);
    EXPECT_EQ(y0, y1);
}

TEST_F(Module83, WeaveClearsAZoneStateOfTwo) {
    distance(30.0f);
    put8(kSteer + em::kAiMoveLatch, 1);
    put8(own + em::kStateByte, 0x0E);
    steer();
    EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u);
    EXPECT_EQ(get8(own + em::kStateByte), 0x0Cu);
}

TEST_F(Module83, CloseBlockEngagesLeavesAndAnswersOpenings) {
    const BandCase cases[] = {
        {"20 is still the weave", 20.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"enters below 20", 19.9f, 0, 0, 0, 0, 0, 1, 1, 0, 0},
        {"exactly 25 stays", 25.0f, 1, 0, 0, 0, 0, 1, 1, 0, 1},
        {"leaves above 25", 25.1f, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        {"opening at 11", 10.0f, 1, 0, kHb, 11, 100, 1, 1, 0x8000, 0},
        {"opening short of power", 10.0f, 1, 0, kHb, 11, 99, 1, 1, 0, 0},
        {"class 2", 10.0f, 1, 0, kClass2, 0, 100, 1, 1, 0x8000, 0},
        {"attacking for 10 is no opening", 10.0f, 1, 0, kHb, 10, 0, 1, 1, 0, 1},
    };
    check_close_band(cases, 16, false);
}

TEST_F(Module83, ComboStepsWaitForTheBodyProcess) {
    struct Case {
        const char* what;
        uint8_t sub, latch, state_byte, mark;
        int16_t power;
        uint32_t faces;
        uint8_t sub_after, latch_after, state_byte_after, mark_after;
        size_t zone, timed, circle;
        uint16_t pressed;
    };
    const Case cases[] = {
        {"1: zone at 71", 1, 0, 0, 0xEE, 71, 0, 2, 1, 0, 0xEE, 1, 0, 0, 0},
        {"1: backs off at 70", 1, 0, 0, 0xEE, 70, 0, 1, 0, 0, 0xEE, 0, 1, 0, 0},
        {"2: state 2 marks the body", 2, 1, 2, 0, 70, 0, 3, 1, 2, 3, 0, 0, 0, 0},
        {"2: state 0", 2, 1, 0, 0, 70, 0, 1, 1, 0, 0, 0, 0, 0, 0},
        {"2: state 1 waits", 2, 1, 1, 0, 70, 0, 2, 1, 1, 0, 0, 0, 0, 0},
        {"3: mark still set", 3, 1, 0, 3, 100, 1, 3, 1, 0, 3, 0, 0, 0, 0},
        {"3: mark cleared", 3, 1, 0, 0, 100, 1, 4, 1, 0, 0, 0, 0, 0, 0},
        {"4: facing at full power", 4, 2, 0x07, 0, 100, 1, 4, 0, 0x04, 0, 0, 0, 0, 0x8000},
        {"4: not facing circles", 4, 2, 0x07, 0, 100, 0, 4, 2, 0x07, 0, 0, 0, 1, 0},
        {"4: short of power circles", 4, 2, 0x07, 0, 99, 1, 4, 2, 0x07, 0, 0, 0, 1, 0},
        {"latch 2 does not skip ahead", 1, 2, 0, 0, 100, 1, 2, 1, 0, 0, 1, 0, 0, 0},
        {"0: nothing", 0, 0, 0, 0, 100, 1, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        reset();
        distance(10.0f);
        engaged(c.sub);
        put8(kSteer + em::kAiMoveLatch, c.latch);
        put8(own + em::kStateByte, c.state_byte);
        put8(body() + kMark, c.mark);
        power(c.power);
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.state_byte_after) << c.what;
        EXPECT_EQ(get8(body() + kMark), c.mark_after) << c.what;
        EXPECT_EQ(zone_->count(), c.zone) << c.what;
        EXPECT_EQ(timed_->count(), c.timed) << c.what;
        ASSERT_EQ(circle_->count(), c.circle) << c.what;
        if (c.circle) {
            EXPECT_EQ(circle_->call().a[0], kSteer);
            EXPECT_EQ(circle_->call().a[1], input);
            EXPECT_EQ(circle_->call().a[2], 16u);
        }
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        if (c.sub == 3) EXPECT_EQ(get16(input + em::kInputStickX), 0u) << c.what;
    }
}

TEST_F(Module83, ChoosesOneEmergencyMoveBelowAFifth) {
    struct Case {
        const char* what;
        int16_t cur, max;
        uint8_t left;
        uint32_t other_flags;
        std::vector<uint32_t> draws;
        uint8_t state, move, left_after;
        uint16_t flags_after;
        size_t random_moves, chosen;
        uint32_t variant;
    };
    const Case cases[] = {
        {"below a fifth", 99, 500, 1, kHb, {}, 11, 3, 0, 0x4361, 0, 0, 0},
        {"exactly a fifth", 100, 500, 1, 0, {1, 0}, 1, 9, 1, 0x4341, 0, 1, 0},
        {"max 9: only 0 qualifies", 1, 9, 1, 0, {0, 1}, 0, 9, 1, 0x4341, 0, 1, 1},
        {"max 9, current 0", 0, 9, 1, 0, {}, 11, 3, 0, 0x4361, 0, 0, 0},
        {"none left", 0, 500, 0, kHb, {}, 7, 9, 0, 0x0008, 1, 0, 0},
        {"draw 2 is not 1", 500, 500, 1, 0, {2, 1}, 0, 9, 1, 0x4341, 0, 1, 1},
    };
    for (const Case& c : cases) {
        reset();
        gauge(c.cur, c.max);
        put8(kChoice + em::kAiReserve, c.left);
        put32(other + rec::kFlags, c.other_flags);
        put16(kChoice + em::kAiReactFlags, 0x4341);
        put8(own + rec::kActionState, 7);
        put8(own + rec::kMoveIndex, 9);
        draws.assign(c.draws.begin(), c.draws.end());
        react();
        EXPECT_EQ(get8(own + rec::kActionState), c.state) << c.what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), c.move) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), c.move) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiReserve), c.left_after) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(random_move_->count(), c.random_moves) << c.what;
        ASSERT_EQ(choose_->count(), c.chosen) << c.what;
        if (c.chosen) EXPECT_EQ(choose_->call().a[2], c.variant) << c.what;
        EXPECT_TRUE(draws.empty()) << c.what;
    }
}

TEST_F(Module83, SpawnKeepsOneEmergencyMove) {
    gauge(10, 500);
    put8(kChoice + em::kAiReserve, 0);
    call(m83::enemy_module_spawn_alt, {kChoice});
    ASSERT_EQ(clear_->count(), 1u);
    EXPECT_EQ(clear_->call().a[0], kChoice);
    // The first choice already is the emergency move.
    EXPECT_EQ(get8(own + rec::kActionState), 11u);
    EXPECT_EQ(get8(kChoice + em::kAiReserve), 0u);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], m83::enemy_module_alt_state);
}

TEST_F(Module83, ChoiceStateRows) {
    struct Case {
        const char* what;
        int16_t cur;
        uint8_t left;
        uint16_t flags;
        uint32_t other_flags, mask;
        uint16_t flags_after;
        bool reacts;
        size_t masks;
    };
    const Case cases[] = {
        {"low gauge with a move left", 50, 1, 0, 0, 1, 0x0020, true, 0},
        {"low gauge, move taken", 50, 0, 0, 0, 0, 0, false, 1},
        {"low gauge, flag set", 50, 1, 0x0020, 0, 0, 0x0020, false, 1},
        {"mask changed", 500, 1, 0x0008, 0, 1, 0x0008, true, 1},
        {"attacked, no random move yet", 500, 1, 0, kHb, 0, 0x0008, true, 1},
        {"attacked after a random move", 500, 1, 0x0008, kHb, 0, 0x0008, false, 1},
        {"class 2 is no attack here", 500, 1, 0, kClass2, 0, 0, false, 1},
        {"random move over", 500, 1, 0x0108, 0, 0, 0x0100, true, 1},
        {"nothing", 500, 1, 0x0100, 0, 0, 0x0100, false, 1},
    };
    for (const Case& c : cases) {
        reset();
        distance(50.0f);
        gauge(c.cur, 500);
        put8(kChoice + em::kAiReserve, c.left);
        put16(kChoice + em::kAiReactFlags, c.flags);
        put32(other + rec::kFlags, c.other_flags);
        put8(kChoice + em::kAiLastState, 0xEE);
        mask_->returns(c.mask);
        alt();
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState) != 0xEE, c.reacts) << c.what;
        EXPECT_EQ(mask_->count(), c.masks) << c.what;
    }
}

TEST_F(Module83, ChoiceStateGate) {
    // A skipped turn chooses again; busy or phase 6 holds; phase 7 hands over.
    expect_choice_frame(m83::enemy_module_alt_state, fake(m83::enemy_module_react));
}

}  // namespace
