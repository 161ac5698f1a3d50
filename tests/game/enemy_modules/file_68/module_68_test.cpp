// The enemy module of game file 68: the spawn's five long-range shots, the
// steering gate, the stalking rhythm with its probes, the run-in, the shot,
// the close-in sub-states with their countdown, the move choice, the choice
// state's triggers and the kind's wiring to this module.
#include <string>

#include "../module_checks.h"

namespace {

using namespace enemy_module_test;
namespace m68 = sym::enemy68;

// The probe's far x for a probe of 20 units along heading p from the model's x of 10.
uint32_t probe_x(uint32_t p) {
    const float c = static_cast<float>(std::cos(2.0 * M_PI * static_cast<double>(p & 0x1FFF) / 8192.0));
    return game::f32_bits(10.0f + 20.0f * c);
}

constexpr uint32_t kStance = 0x00200000u;
constexpr uint32_t kAttack = 0x00080000u;
constexpr uint32_t kWait = 0x80000000u, kWaitHalf = 0x10000000u;

class Module68 : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        main_state = m68::enemy_module_main_state;
        ground(40.0f);
        distance(40.0f);
        frame(200);  // 40 of 160: the first movement window
        angle = 0x400;
    }
    void ground(float hd) { putf(sym::battle_distance_xz, hd); }
    void frame(uint16_t n) { put16(rec::kFrameCounter, n); }
};

using Module68Steering = Module68;

TEST_F(Module68Steering, SpawnKeepsFiveShotsAndStartsTheMainState) {
    put16(kSteer + em::kAiAuxAngle, 0);
    call(m68::enemy_module_spawn, {kSteer});
    ASSERT_EQ(clear_->count(), 1u);
    EXPECT_EQ(clear_->call().a[0], kSteer);
    EXPECT_EQ(get16(kSteer + em::kAiAuxAngle), 5u);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kSteer);
    EXPECT_EQ(goto_->call().a[1], m68::enemy_module_main_state);
}

TEST_F(Module68Steering, GateStopsTheSteeringAndLeavingTheFightLosesTheShots) {
    struct Case {
        const char* what;
        uint8_t phase;
        uint32_t flags;
        uint32_t wait;
        bool cleared;  // shots, engagement and sub-state thrown away
        uint8_t latch_after;
    };
    const Case cases[] = {
        {"phase 6", 6, kStance, 0, false, 1},
        {"phase 8", 8, kStance, 0, true, 1},
        {"phase 7 resumes the latch", 7, kStance, 0, true, 2},
        {"pause", 15, kStance, 0, false, 1},
        {"stance bits clear", 8, 0, 0, false, 1},
        {"class 1", 8, kStance | (1u << 25), 0, false, 1},
        {"busy", 5, kStance | 0x00020000u, 0, false, 1},
        {"counting a wait", 5, kStance, 1, false, 1},
        {"pressed R after a wait", 5, kStance, 2, false, 1},
    };
    for (const Case& c : cases) {
        reset();
        put8(sym::battle_phase, c.phase);
        put32(own + rec::kFlags, c.flags);
        wait_->returns(c.wait);
        put16(kSteer + em::kAiAuxAngle, 3);
        engaged(2);
        put8(kSteer + em::kAiMoveLatch, 1);
        steer();
        EXPECT_EQ(get16(kSteer + em::kAiAuxAngle), c.cleared ? 0u : 3u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.cleared ? 0u : 1u) << c.what;
        EXPECT_EQ(sub(), c.cleared ? 0u : 2u) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(wait_->count(), c.phase == 5 && !(c.flags & 0x00070000u) ? 1u : 0u) << c.what;
        EXPECT_EQ(faces_->count() + zone_->count(), 0u) << c.what;
    }
    // The wait is counted for ten frames, on the own record and input record.
    reset();
    steer();
    ASSERT_EQ(wait_->count(), 1u);
    EXPECT_EQ(wait_->call().a[0], kSteer);
    EXPECT_EQ(wait_->call().a[1], own);
    EXPECT_EQ(wait_->call().a[2], input);
    EXPECT_EQ(wait_->call().a[3], 10u);
}

// The 160-count rhythm: 48 counts moving, 32 standing, 48 moving the other
// way, 32 standing; at right angles to the opponent with little power or
// within 14 units, else straight at it.
TEST_F(Module68Steering, StalkingRhythm) {
    struct Case {
        uint16_t frame;
        int16_t power;
        float hd;
        uint16_t camera;
        int32_t turn;  // 0: no input; else the turn from the opponent's direction
        bool moves;
    };
    const Case cases[] = {
        {0, 0, 40.0f, 0x800, 0x800, true},       {47, 69, 40.0f, 0x800, 0x800, true},
        {47, 70, 40.0f, 0x800, 0, true},         {47, 70, 14.0f, 0x800, 0x800, true},
        {47, 70, 14.01f, 0x800, 0, true},        {48, 0, 40.0f, 0x800, 0, false},
        {79, 0, 40.0f, 0x800, 0, false},         {80, 0, 40.0f, 0x800, -0x800, true},
        {127, 100, 40.0f, 0x800, 0, true},       {128, 0, 40.0f, 0x800, 0, false},
        {159, 0, 40.0f, 0x800, 0, false},        {160, 0, 40.0f, 0x800, 0x800, true},
        {0xFFFF, 0, 40.0f, 0x800, -0x800, true},  // 65535 mod 160 is 95
        {10, 0, 40.0f, 0x400, 0x800, true},       // the camera turns the stick, not the probe
        {90, 0, 60.0f, 0x000, -0x800, true},      // exactly 60 is not run-in range
    };
    for (const Case& c : cases) {
        reset();
        frame(c.frame);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        ground(c.hd);
        put16(sym::camera_view_yaw, c.camera);
        steer();
        const std::string at = std::to_string(c.frame) + " power " + std::to_string(c.power);
        if (!c.moves) {
            EXPECT_EQ(probe_->count(), 0u) << at;
            EXPECT_FALSE(stick_written()) << at;
            continue;
        }
        const uint32_t p = static_cast<uint32_t>(0x400 + c.turn) & 0x1FFF;
        const uint32_t v = (0x2800u - c.camera) & 0x1FFF;
        ASSERT_EQ(probe_->count(), 1u) << at;
        EXPECT_EQ(probe_->call().a[3], probe_x(p)) << at;
        EXPECT_EQ(stick_x(), stick_x_toward(p + v, 80.0f)) << at;
        EXPECT_EQ(stick_y(), stick_y_toward(p + v, 80.0f)) << at;
        EXPECT_EQ(pressed(), 0u) << at;
    }
}

TEST_F(Module68Steering, ABlockedStepWritesNoStick) {
    for (uint16_t f : {uint16_t{5}, uint16_t{100}}) {
        reset();
        frame(f);
        blocked = {1};
        steer();
        EXPECT_EQ(probe_->count(), 1u) << f;
        EXPECT_FALSE(stick_written()) << f;
    }
}

TEST_F(Module68Steering, BeyondSixtyRunsStraightIn) {
    frame(60);  // a standing window: only the run-in moves
    ground(60.01f);
    put16(sym::camera_view_yaw, 0x400);
    put16(own + rec::kPower, 100);
    faces_->returns(1);  // the shot would be ready, but running in comes first
    put16(kSteer + em::kAiAuxAngle, 5);
    steer();
    EXPECT_EQ(probe_->count(), 0u);
    EXPECT_EQ(stick_x(), stick_x_toward(0x800, 80.0f));
    EXPECT_EQ(stick_y(), stick_y_toward(0x800, 80.0f));
    EXPECT_EQ(pressed(), 0u);
    EXPECT_EQ(get16(kSteer + em::kAiAuxAngle), 5u);
}

TEST_F(Module68Steering, LongRangeShot) {
    struct Case {
        const char* what;
        uint16_t other_status;
        float d;
        int16_t shots;
        int16_t power;
        uint32_t faces;
        bool shoots;
    };
    const Case cases[] = {
        {"all set", 0, 35.01f, 5, 100, 1, true},
        {"last shot", 0, 50.0f, 1, 300, 1, true},
        {"opponent's status counter runs", 1, 50.0f, 5, 100, 1, false},
        {"exactly 35", 0, 35.0f, 5, 100, 1, false},
        {"no shots left", 0, 50.0f, 0, 100, 1, false},
        {"power 99", 0, 50.0f, 5, 99, 1, false},
        {"not facing the axis", 0, 50.0f, 5, 100, 0, false},
    };
    for (const Case& c : cases) {
        reset();
        put16(other + rec::kStatusCounter, c.other_status);
        distance(c.d);
        put16(kSteer + em::kAiAuxAngle, static_cast<uint16_t>(c.shots));
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(pressed(), c.shoots ? 0x8000u : 0u) << c.what;
        EXPECT_EQ(get16(kSteer + em::kAiAuxAngle), static_cast<uint16_t>(c.shots - (c.shoots ? 1 : 0))) << c.what;
        // A shot takes the frame; otherwise the rhythm moves on.
        EXPECT_EQ(probe_->count(), c.shoots ? 0u : 1u) << c.what;
        EXPECT_EQ(sub(), 0u) << c.what;
    }
}

TEST_F(Module68Steering, StalkingClosesInOrStartsTheCountdown) {
    struct Case {
        const char* what;
        uint32_t status;
        int16_t power;
        float hd;
        uint32_t faces;
        uint8_t sub_after, mark_after;
        bool moves;
    };
    const Case cases[] = {
        {"close in", 0, 70, 11.99f, 1, 1, 0, false},     {"exactly 12", 0, 70, 12.0f, 1, 0, 9, true},
        {"power 69", 0, 69, 11.0f, 1, 0, 9, true},       {"not facing", 0, 300, 11.0f, 0, 0, 9, true},
        {"waiting", kWait, 100, 11.0f, 1, 3, 20, false},
    };
    for (const Case& c : cases) {
        reset();
        put32(own + rec::kFlags2, c.status);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        ground(c.hd);
        faces_->returns(c.faces);
        put8(kSteer + em::kAiMark, 9);
        put8(kSteer + em::kAiMoveLatch, 1);
        put8(own + em::kStateByte, 0x42);
        steer();
        EXPECT_EQ(sub(), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.mark_after) << c.what;
        EXPECT_EQ(stick_written(), c.moves) << c.what;
        // Stalking turns a move latch to 2 and clears a two-bit state of 2 first.
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), 0x40u) << c.what;
    }
}

TEST_F(Module68Steering, CloseInSubStates) {
    struct Case {
        const char* what;
        uint8_t sub;
        uint32_t other_flags, status;
        float hd;
        int16_t power;
        uint8_t state_byte, latch, mark;
        uint32_t faces;
        uint8_t sub_after, latch_after, mark_after;
        uint16_t pressed;
        size_t zone;
        uint8_t state_byte_after;
    };
    const Case cases[] = {
        // 1: the zoned move, unless the opponent is out of reach and not attacking.
        {"1 zoned move", 1, 0, 0, 18.0f, 100, 0, 0, 9, 0, 2, 1, 9, 0, 1, 0},
        {"1 out of reach", 1, 0, 0, 18.01f, 100, 0, 0, 9, 0, 0, 0, 9, 0, 0, 0},
        {"1 attacked far off, full power", 1, kAttack, 0, 30.0f, 100, 0, 0, 9, 0, 2, 1, 9, 0x8000, 1, 0},
        {"1 attacked, power 99", 1, kAttack, 0, 10.0f, 99, 0, 0, 9, 0, 2, 1, 9, 0, 1, 0},
        {"1 waiting", 1, 0, kWait, 10.0f, 0, 0, 0, 9, 0, 3, 0, 20, 0, 0, 0},
        {"1 latch 2", 1, 0, 0, 10.0f, 0, 0, 2, 9, 0, 3, 2, 9, 0, 0, 0},
        // 2: waits for the zoned move.
        {"2 waiting", 2, 0, kWait, 30.0f, 0, 2, 1, 9, 0, 3, 1, 20, 0, 0, 2},
        {"2 out of reach", 2, 0, 0, 18.01f, 0, 2, 1, 9, 0, 0, 1, 9, 0, 0, 2},
        {"2 move landed", 2, 0, 0, 18.0f, 0, 2, 1, 9, 0, 3, 1, 9, 0, 0, 2},
        {"2 move over", 2, 0, 0, 10.0f, 0, 0, 1, 9, 0, 1, 1, 9, 0, 0, 0},
        {"2 state 1", 2, 0, 0, 10.0f, 0, 1, 1, 9, 0, 2, 1, 9, 0, 0, 1},
        {"2 state 3", 2, 0, 0, 10.0f, 0, 3, 1, 9, 0, 2, 1, 9, 0, 0, 3},
        // 3: the countdown, then the follow-up press.
        {"3 out of reach", 3, 0, 0, 18.01f, 100, 2, 1, 5, 1, 0, 1, 5, 0, 0, 2},
        {"3 counting", 3, 0, 0, 10.0f, 100, 2, 1, 5, 1, 3, 1, 4, 0, 0, 2},
        {"3 follow-up", 3, 0, 0, 10.0f, 100, 0x0E, 1, 0, 1, 4, 0, 0, 0x8000, 0, 0x0C},
        {"3 follow-up in a plain wait", 3, 0, kWait, 10.0f, 100, 2, 1, 0, 1, 4, 0, 0, 0x8000, 0, 0},
        {"3 skipped in the wait's second half", 3, 0, kWait | kWaitHalf, 10.0f, 100, 2, 1, 0, 1, 3, 1, 0, 0, 0, 2},
        {"3 power 99", 3, 0, 0, 10.0f, 99, 2, 1, 0, 1, 3, 1, 0, 0, 0, 2},
        {"3 not facing", 3, 0, 0, 10.0f, 100, 2, 1, 0, 0, 3, 1, 0, 0, 0, 2},
        // 4: back to stalking; other values do nothing.
        {"4", 4, 0, 0, 10.0f, 100, 2, 0, 0, 1, 0, 0, 0, 0, 0, 2},
        {"5", 5, 0, 0, 10.0f, 100, 2, 0, 0, 1, 5, 0, 0, 0, 0, 2},
    };
    for (const Case& c : cases) {
        reset();
        put8(kSteer + em::kAiSubstate, c.sub);
        put32(other + rec::kFlags, kStance | c.other_flags);
        put32(own + rec::kFlags2, c.status);
        ground(c.hd);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        put8(own + em::kStateByte, c.state_byte);
        put8(kSteer + em::kAiMoveLatch, c.latch);
        put8(kSteer + em::kAiMark, c.mark);
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(sub(), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.mark_after) << c.what;
        EXPECT_EQ(pressed(), c.pressed) << c.what;
        EXPECT_EQ(zone_->count(), c.zone) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.state_byte_after) << c.what;
        EXPECT_FALSE(stick_written()) << c.what;
        EXPECT_EQ(probe_->count(), 0u) << c.what;
        if (c.zone) {
            EXPECT_EQ(zone_->call().a[0], input) << c.what;
            EXPECT_EQ(zone_->call().a[1], own) << c.what;
        }
    }
}

// Side A's module reads combatant_a and writes side A's input record.
TEST_F(Module68Steering, SideAWritesItsOwnInputRecord) {
    side(true);
    put32(other + rec::kFlags, 0);
    put16(kInputB + em::kInputPressed, 0x1234);
    put16(own + rec::kPower, 100);
    put16(kSteer + em::kAiAuxAngle, 2);
    faces_->returns(1);
    steer();
    EXPECT_EQ(get16(kInputA + em::kInputPressed), 0x8000u);
    EXPECT_EQ(get16(kInputB + em::kInputPressed), 0x1234u);
    EXPECT_EQ(wait_->call().a[1], sym::combatant_a);
}

using Module68Choice = Module68;

TEST_F(Module68Choice, ReactCountersShootsFarOrDraws) {
    struct Case {
        const char* what;
        uint32_t other_flags;
        float d;
        uint32_t draw;
        uint16_t flags;
        uint8_t state_after, move_after;
        size_t random_moves, draws;
        uint16_t flags_after;
    };
    // The fakes leave move 6 and state 8 for a counter, move 7 for a list draw.
    const Case cases[] = {
        {"attacked", kAttack, 50.0f, 0, 0x0100, 8, 6, 1, 0, 0x0108},
        {"attacked, bit 20", 0x00100000u, 10.0f, 0, 0, 8, 6, 1, 0, 0x0008},
        {"far", 0, 35.01f, 0, 0x0100, 12, 24, 0, 0, 0x0100},
        {"exactly 35, draw 0", 0, 35.0f, 0, 0, 0, 7, 0, 1, 0},
        {"near, draw 1", 0, 10.0f, 1, 0x0008, 1, 7, 0, 1, 0x0008},
    };
    for (const Case& c : cases) {
        reset();
        random_move_->does([this](uint8_t*, MipsContext*) {
            put8(own + rec::kActionState, 8);
            put8(own + rec::kMoveIndex, 6);
        });
        choose_->does([this](uint8_t*, MipsContext*) { put8(own + rec::kMoveIndex, 7); });
        put32(other + rec::kFlags, kStance | c.other_flags);
        distance(c.d);
        draws = {c.draw};
        put16(kChoice + em::kAiReactFlags, c.flags);
        put8(own + rec::kActionState, 0xEE);
        call(m68::enemy_module_react, {kChoice, own, other});
        EXPECT_EQ(get8(own + rec::kActionState), c.state_after) << c.what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), c.move_after) << c.what;
        EXPECT_EQ(random_move_->count(), c.random_moves) << c.what;
        EXPECT_EQ(random_->count(), c.draws) << c.what;
        EXPECT_EQ(choose_->count(), c.draws) << c.what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), c.state_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), c.move_after) << c.what;
        if (c.random_moves) EXPECT_EQ(random_move_->call().a[0], own) << c.what;
        if (c.draws) {
            EXPECT_EQ(random_->call().a[0], 2u) << c.what;
            EXPECT_EQ(choose_->call().a[0], kChoice) << c.what;
            EXPECT_EQ(choose_->call().a[1], own) << c.what;
            EXPECT_EQ(choose_->call().a[2], 1u) << c.what;
        }
    }
}

TEST_F(Module68Choice, SpawnAltClearsItsTwoBytesAndChoosesAtOnce) {
    auto& react = fake(m68::enemy_module_react);
    put8(kChoice + 0x92, 4);
    put8(kChoice + 0x93, 5);
    put8(kChoice + em::kAiChoiceGate, 2);
    ASSERT_NO_FATAL_FAILURE(expect_spawns(false, m68::enemy_module_spawn_alt, react, m68::enemy_module_alt_state, false,
                                          m68::enemy_module_spawn, m68::enemy_module_main_state));
    EXPECT_EQ(get8(kChoice + 0x92), 0u);
    EXPECT_EQ(get8(kChoice + 0x93), 0u);
    EXPECT_EQ(get8(kChoice + em::kAiChoiceGate), 2u);
}

TEST_F(Module68Choice, ChoiceStateGateAndPark) {
    auto& react = fake(m68::enemy_module_react);
    ASSERT_NO_FATAL_FAILURE(expect_choice_frame(m68::enemy_module_alt_state, react));
}

TEST_F(Module68Choice, ChoiceStateTriggers) {
    struct Case {
        const char* what;
        uint32_t mask_change;
        float d;
        uint32_t other_flags;
        uint16_t flags;
        size_t reacts;
        uint16_t flags_at_react, flags_after;
        uint8_t byte92_after;
    };
    const Case cases[] = {
        {"part mask changed", 1, 20.0f, 0, 0x0008, 1, 0x0008, 0x0008, 4},
        {"far mode starts", 0, 35.01f, 0, 0, 1, 0x0100, 0x0100, 4},
        {"exactly 35", 0, 35.0f, 0, 0, 0, 0, 0, 4},
        {"far with flags set", 0, 50.0f, 0, 0x0100, 0, 0, 0x0100, 4},
        {"far mode ends at 30", 0, 30.0f, 0, 0x0108, 1, 0x0008, 0x0008, 4},
        {"far mode holds above 30", 0, 30.01f, 0, 0x0100, 0, 0, 0x0100, 4},
        {"attacked", 0, 20.0f, kAttack, 0, 1, 0, 0, 4},
        {"attacked after a counter", 0, 20.0f, kAttack, 0x0008, 0, 0, 0x0008, 4},
        {"attack over after a counter", 0, 20.0f, 0, 0x0008, 1, 0, 0, 5},
        {"nothing", 0, 20.0f, 0, 0x0002, 0, 0, 0x0002, 4},
    };
    for (const Case& c : cases) {
        reset();
        uint16_t flags_at_react = 0xFFFF;
        auto& react = fake(m68::enemy_module_react).does([&](uint8_t*, MipsContext*) {
            flags_at_react = get16(kChoice + em::kAiReactFlags);
        });
        mask_->returns(c.mask_change);
        distance(c.d);
        put32(other + rec::kFlags, kStance | c.other_flags);
        put16(kChoice + em::kAiReactFlags, c.flags);
        put8(kChoice + em::kAiMaskChanged, 7);
        put8(kChoice + 0x92, 4);
        put8(kChoice + 0x93, 5);
        call(m68::enemy_module_alt_state, {kChoice});
        EXPECT_EQ(react.count(), c.reacts) << c.what;
        if (c.reacts) {
            EXPECT_EQ(flags_at_react, c.flags_at_react) << c.what;
            EXPECT_EQ(react.call().a[1], own) << c.what;
            EXPECT_EQ(react.call().a[2], other) << c.what;
        }
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), c.flags_after) << c.what;
        EXPECT_EQ(get8(kChoice + 0x92), c.byte92_after) << c.what;
        EXPECT_EQ(get8(kChoice + em::kAiMaskChanged), c.mask_change ? 0u : 7u) << c.what;
        ASSERT_EQ(mask_->count(), 1u) << c.what;
        EXPECT_EQ(mask_->call().a[0], kChoice) << c.what;
        EXPECT_EQ(mask_->call().a[1], own) << c.what;
        EXPECT_EQ(mask_->call().a[2], other) << c.what;
    }
}

using Module68KindAction = Module68;

// Kind 89 gets this module's two processes and its kind action, the
// three-step cycle of nothing, the default and the power test.
TEST_F(Module68KindAction, Kind89UsesThisModule) {
    constexpr uint32_t kQ = 0x80302000;
    ASSERT_NO_FATAL_FAILURE(expect_kind_processes(89, m68::enemy_choice_descriptor, m68::enemy_steer_descriptor,
                                                  m68::enemy_module_spawn_alt, m68::enemy_module_spawn));

    struct Step {
        uint8_t step;
        int16_t power;
        uint8_t step_after;
        size_t defaults;
        uint8_t result;
    };
    const Step steps[] = {
        {0, 100, 1, 0, 0}, {1, 100, 2, 1, 0xEE}, {2, 100, 0, 0, 2}, {2, 99, 0, 0, 0}, {3, 100, 3, 0, 0xEE}};
    for (const Step& c : steps) {
        reset();
        put16(kFighterB + 0x36, 89);
        put8(kQ + em::kKindActionResult, 0xEE);
        put8(own + em::kKindActionStep, c.step);
        put16(own + rec::kPower, static_cast<uint16_t>(c.power));
        call(sym::battle::func_8022ABD8_10F4AF8, {kQ, own});
        EXPECT_EQ(get8(own + em::kKindActionStep), c.step_after) << int(c.step);
        EXPECT_EQ(default_->count(), c.defaults) << int(c.step);
        EXPECT_EQ(get8(kQ + em::kKindActionResult), c.result) << int(c.step);
    }
}

}  // namespace
