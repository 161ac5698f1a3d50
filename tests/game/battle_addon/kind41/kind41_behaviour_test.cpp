// Fighter kind 41: the caption's way out of the battle on controller 1, the
// steering's walk and run, the decision process's choices, its return to the
// choice, and the command the kind action gives the battle menu.
#include <gtest/gtest.h>

#include <deque>

#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_addon.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using namespace game::combatant;

constexpr uint32_t A = sym::combatant_a;
constexpr uint32_t B = sym::combatant_b;
constexpr uint32_t kLivePtr = sym::game_state + 0xDC;
constexpr uint32_t kObjectA = sym::game_state + 0xE0;
constexpr uint32_t kInputA = sym::game_state + 0x9C;
constexpr uint32_t kSceneNumber = sym::game_state + 0x04;
constexpr uint32_t kPadPressed = sym::pad_record + 4;
constexpr uint32_t kBlinkWord = sym::frame_hold_word + 4;

// The fighter F, its decision process D and D's steering child S.
constexpr uint32_t F = 0x80300000, D = 0x80300200, S = 0x80300400;
constexpr uint32_t kObject = 0x80300600, kModel = 0x80300700;
constexpr uint32_t kMenu = 0x80300800;  // a process asking the kind action

class Kind41Test : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kLivePtr, F);
        put32(D + 0x0C, F);
        put32(S + 0x0C, D);
        put32(kMenu + 0x0C, F);
        put32(kObjectA, kObject);
        put32(kObject + 0x2C, kModel);
        for (auto [k, v] : {std::pair{sym::battle_addon::addon_fighter_k1, 0.25},
                            {sym::battle_addon::addon_fighter_k2, 0.3},
                            {sym::battle_addon::addon_fighter_k3, 0.7},
                            {sym::battle_addon::addon_fighter_k5, 0.5},
                            {sym::battle_addon::addon_fighter_k6, 0.2},
                            {sym::battle_addon::addon_fighter_k7, 0.2},
                            {sym::battle_addon::addon_fighter_k8, 0.5},
                            {sym::battle_addon::addon_fighter_k9, 0.4},
                            {sym::battle_addon::addon_fighter_kr, 0.2},
                            {sym::battle_addon::addon_fighter_ka, 0.2},
                            {sym::battle_addon::addon_fighter_kk, 0.3}})
            putd(k, v);
        for (uint32_t r : {A, B}) {
            put16(r + kHpMax, 1000);
            put16(r + kHp, 1000);
            put16(r + kPowerMax, 400);
            put16(r + kPower, 100);
            put16(r + kStaminaMax, 100);
            put16(r + kStamina, 100);
            put32(r + kFlags, 1u << kFlagStanceShift);
        }
        busy_ = &fake(sym::screen_change_busy).returns(0);
        compose_ = &fake(sym::text_slot_compose);
        transition_ = &fake(sym::func_8012FE50_1028620);
        sound_ = &fake(sym::sound_play);
        goto_ = &fake(sym::process_goto);
        fake(sym::angle_cos).returns_f(1.0f);
        fake(sym::angle_sin).returns_f(0.0f);
        probe_ = &fake(sym::collision_probe_any).returns(0);
        angle_ = &fake(sym::battle::battle_angle_to_opponent).returns(0x400);
        fake(sym::battle::battle_wait_record_state).returns(0);
        fake(sym::battle::battle_wait_record_state_alt).returns(0);
        circle_ = &fake(sym::battle::battle_actor_circle_step);
        fake(sym::battle::battle_actor_circle_step_near);
        faces_ = &fake(sym::battle::battle_actor_faces_axis).returns(1);
        strict_ = &fake(sym::battle::battle_actor_faces_axis_strict).returns(1);
        refresh_ = &fake(sym::battle::battle_actor_refresh_flag_mask).returns(0);
        aim_ = &fake(sym::battle::battle_kind_action_aim);
        faced_ = &fake(sym::battle_core::combatant_is_faced_by_opponent).returns(0);
        random_ = &fake(sym::random_below).does([this](uint8_t*, MipsContext* c) {
            c->r2 = draws_.empty() ? 0 : draws_.front();
            if (!draws_.empty()) draws_.pop_front();
        });
    }
    void set_phase(uint8_t p) { put8(sym::battle_phase, p); }

    std::deque<uint32_t> draws_;
    testkit::Fake *busy_, *compose_, *transition_, *sound_, *goto_, *probe_, *angle_, *circle_, *faces_, *strict_,
        *refresh_, *aim_, *faced_, *random_;
};

TEST_F(Kind41Test, CaptionLeavesForScene115OnAButtonOfController1WhenNoTransitionRuns) {
    struct Case {
        uint16_t pressed;
        uint32_t busy;
        bool leaves;
    };
    const Case cases[] = {
        {0x1000, 0, true},   // START
        {0x8000, 0, true},   // A
        {0x4000, 0, true},   // B
        {0x2000, 0, true},   // Z
        {0x0010, 0, false},  // R does not
        {0x1000, 1, false},  // a transition already runs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pressed " << c.pressed << " busy " << c.busy);
        SetUp();
        put16(kSceneNumber, 3);
        put16(kPadPressed, c.pressed);
        busy_->returns(c.busy);
        call(sym::battle_addon::addon_fighter_caption);
        EXPECT_EQ(get16(kSceneNumber), c.leaves ? 115 : 3);
        ASSERT_EQ(transition_->count(), c.leaves ? 1u : 0u);
        if (c.leaves) {
            const auto& t = transition_->call();
            EXPECT_EQ(t.a[0], 2u);
            EXPECT_EQ(t.a[1], 115u);
            EXPECT_EQ(t.a[2], 1u);
            EXPECT_EQ(t.a[3], 1u);
            EXPECT_EQ(t.stack.at(0), 2u);
            ASSERT_EQ(sound_->count(), 1u);
            EXPECT_EQ(sound_->call().a[0], 10u);
        }
    }
}

TEST_F(Kind41Test, CaptionBlinksWithBit4OfTheFrameWord) {
    put16(kBlinkWord, 0x10);
    call(sym::battle_addon::addon_fighter_caption);
    put16(kBlinkWord, 0);
    call(sym::battle_addon::addon_fighter_caption);
    ASSERT_EQ(compose_->count(), 2u);
    EXPECT_EQ(compose_->call(0).a[1], 24u);
    EXPECT_EQ(compose_->call(0).a[2], 208u);
    EXPECT_EQ(compose_->call(0).a[3], sym::battle_addon::addon_fighter_caption_text_on);
    EXPECT_EQ(compose_->call(1).a[1], 0u);
    EXPECT_EQ(compose_->call(1).a[3], sym::battle_addon::addon_fighter_caption_text_off);
}

TEST_F(Kind41Test, SteeringLeavesForScene115InAnyPhaseAndStopsOutsideTheFight) {
    set_phase(7);
    put16(kPadPressed, 0x1000);
    call(sym::battle_addon::addon_fighter_main, {S});
    EXPECT_EQ(get16(kSceneNumber), 115);
    EXPECT_EQ(get8(S + 0x92), 3);  // phase 6 and above: decide again
    EXPECT_EQ(get16(kInputA + 0x06), 0);
    EXPECT_EQ(circle_->count(), 0u);
}

TEST_F(Kind41Test, SteeringHoldsZAndWalksAt40BeyondThirtyAndRunsAt80Within) {
    set_phase(5);
    // The opponent straight ahead at world angle 0x400, the camera yaw 0: the
    // stick angle is 0xC00; the fakes give cos 1, sin 0.
    putf(sym::battle_distance, 40.0f);
    call(sym::battle_addon::addon_fighter_main, {S});
    EXPECT_EQ(get16(kInputA + 0x02), 0x2000);
    EXPECT_EQ(static_cast<int16_t>(get16(kInputA + 0x06)), -40);
    EXPECT_EQ(static_cast<int16_t>(get16(S + 0x9A)), 19);

    // Within 30 the counter runs down first, then the stick goes to 80.
    put16(kInputA + 0x02, 0);
    putf(sym::battle_distance, 25.0f);
    put16(S + 0x9A, 1);
    call(sym::battle_addon::addon_fighter_main, {S});
    EXPECT_EQ(get16(kInputA + 0x02), 0x2000);
    EXPECT_EQ(get16(S + 0x9A), 0);
    put16(kInputA + 0x02, 0);
    call(sym::battle_addon::addon_fighter_main, {S});
    EXPECT_EQ(get16(kInputA + 0x02), 0);
    EXPECT_EQ(static_cast<int16_t>(get16(kInputA + 0x06)), -80);
}

TEST_F(Kind41Test, SteeringWithLowHpPressesAWhileRestingUntilTheAllowanceIsSpent) {
    set_phase(5);
    put8(D + 0xA0, 2);
    put16(A + kHp, 200);  // below k2 x 1000
    put8(A + 0x2D8, 11);
    putf(sym::battle_distance, 35.0f);
    call(sym::battle_addon::addon_fighter_main, {S});
    EXPECT_EQ(get16(kInputA + 0x04), 0x8000);
    EXPECT_EQ(get8(D + 0xA0), 1);

    // With the allowance spent the fighter approaches instead.
    put16(kInputA + 0x04, 0);
    put8(D + 0xA0, 0);
    call(sym::battle_addon::addon_fighter_main, {S});
    EXPECT_EQ(get16(kInputA + 0x04), 0);
    EXPECT_EQ(get16(kInputA + 0x02), 0x2000);
}

TEST_F(Kind41Test, CloseRangeCommitsAnAttackWhenPowerIsFullAndPressesAOnceFacing) {
    set_phase(5);
    putf(sym::battle_distance, 15.0f);
    put16(A + kPower, 400);  // full
    put8(S + 0x95, 1);
    put8(S + 0x92, 3);
    call(sym::battle_addon::addon_fighter_main, {S});
    EXPECT_EQ(get8(S + 0x92), 4);
    call(sym::battle_addon::addon_fighter_main, {S});
    EXPECT_EQ(get16(kInputA + 0x04), 0x8000);
    EXPECT_EQ(get8(S + 0x92), 5);
    EXPECT_EQ(strict_->call().a[0], F);
    call(sym::battle_addon::addon_fighter_main, {S});
    EXPECT_EQ(get8(S + 0x92), 2);
}

TEST_F(Kind41Test, DecisionWithFullPowerTakesTheSpecialStateWithMovesZeroToFour) {
    for (uint32_t r = 0; r < 9; ++r) {
        SCOPED_TRACE(r);
        SetUp();
        set_phase(5);
        put16(A + kPowerMax, 200);
        put16(A + kPower, 200);
        draws_ = {r};
        call(sym::battle_addon::addon_fighter_react, {D});
        EXPECT_EQ(get8(A + 0x2D8), 10);
        const uint32_t m = r % 6 == 5 ? 2 : r % 6;
        EXPECT_EQ(get8(A + 0x2D9), m);
        EXPECT_EQ(random_->call().a[0], 9u);
        EXPECT_EQ(get8(D + 0xA1), 10);
        EXPECT_EQ(get8(D + 0xA2), m);
        ASSERT_EQ(goto_->count(), 1u);
        EXPECT_EQ(goto_->call().a[1], sym::battle_addon::addon_fighter_alt_state);
    }
}

TEST_F(Kind41Test, DecisionAnswersTheOthersStanceAndStaysForIt) {
    struct Case {
        uint32_t other_pose, faced;
        uint16_t stamina;
        uint8_t state, move;
    };
    const Case cases[] = {
        {1, 0, 100, 4, 65}, {1, 1, 100, 5, 70}, {2, 0, 100, 7, 76}, {3, 1, 100, 6, 68}, {1, 0, 10, 8, 62},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.other_pose << " " << c.faced << " " << c.stamina);
        SetUp();
        set_phase(5);
        put32(B + kFlags, (1u << kFlagStanceShift) | (c.other_pose << kFlagEndPoseShift));
        put16(A + kStamina, c.stamina);
        faced_->returns(c.faced);
        call(sym::battle_addon::addon_fighter_react, {D});
        EXPECT_EQ(get8(A + 0x2D8), c.state);
        EXPECT_EQ(get8(A + 0x2D9), c.move);
        EXPECT_EQ(get16(D + 0x9A), 8);
        EXPECT_EQ(goto_->count(), 0u);
    }
}

TEST_F(Kind41Test, DecisionStrikesByDistanceAndStatusEffects) {
    struct Case {
        float dist;
        int16_t triggers[4];
        uint32_t draw;
        uint8_t state, move;
    };
    const Case cases[] = {
        {5.0f, {0, 0, 0, 0}, 2, 0, 10},    // near: state 0, 8 + draw
        {5.0f, {-1, -1, 0, 0}, 3, 1, 17},  // near, effects 2 and 3 on: state 1
        {5.0f, {-1, 0, 0, 0}, 2, 0, 11},   // effect 2 on: bit 0 set
        {5.0f, {0, -1, 0, 0}, 3, 0, 10},   // effect 3 on: bit 0 cleared
        {15.0f, {0, 0, 0, 0}, 4, 1, 18},   // far: state 1, 14 + draw
        {15.0f, {0, 0, -1, 0}, 4, 1, 19},  // effect 4 on: bit 0 set
        {15.0f, {0, 0, 0, -1}, 5, 1, 18},  // effect 5 on: bit 0 cleared
        {15.0f, {0, 0, -1, -1}, 1, 0, 9},  // far, effects 4 and 5 on: state 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dist << " move " << int(c.move));
        SetUp();
        set_phase(5);
        putf(sym::battle_distance, c.dist);
        for (uint32_t i = 0; i < 4; ++i) put16(A + 0x2BC + 2 * i, static_cast<uint16_t>(c.triggers[i]));
        draws_ = {c.draw};
        call(sym::battle_addon::addon_fighter_react, {D});
        EXPECT_EQ(get8(A + 0x2D8), c.state);
        EXPECT_EQ(get8(A + 0x2D9), c.move);
    }
}

TEST_F(Kind41Test, DecisionRestsWhenHpIsLowAndTakesTheTablesMovesInTheSpecialStance) {
    set_phase(5);
    put8(D + 0xA0, 3);
    put16(A + kHp, 100);  // <= kr x 1000
    call(sym::battle_addon::addon_fighter_react, {D});
    EXPECT_EQ(get8(A + 0x2D8), 11);
    EXPECT_EQ(get8(A + 0x2D9), 10);
    EXPECT_EQ(get16(D + 0x9A), 32);

    SetUp();
    set_phase(5);
    put_bytes(sym::battle_addon::addon_fighter_moves_a, {40, 41, 42, 43, 44, 45, 46, 47, 48});
    put_bytes(sym::battle_addon::addon_fighter_moves_b, {50, 51, 52});
    put32(A + kFlags2, 0x80000000u);
    draws_ = {6};
    call(sym::battle_addon::addon_fighter_react, {D});
    EXPECT_EQ(get8(A + 0x2D8), 2);
    EXPECT_EQ(get8(A + 0x2D9), 46);
    EXPECT_EQ(get16(D + 0x9A), 2);
    put32(A + kFlags2, 0x94000000u);  // bit 28 with bits 26-27 = 1
    draws_ = {2};
    call(sym::battle_addon::addon_fighter_react, {D});
    EXPECT_EQ(get8(A + 0x2D9), 52);
    EXPECT_EQ(get16(D + 0x9A), 4);
}

TEST_F(Kind41Test, SecondStateHoldsInPhase6HandsOverInPhase7AndReturnsOnEvents) {
    set_phase(6);
    call(sym::battle_addon::addon_fighter_alt_state, {D});
    EXPECT_EQ(get8(D + 0xA8), 1);
    EXPECT_EQ(goto_->count(), 0u);

    set_phase(7);
    call(sym::battle_addon::addon_fighter_alt_state, {D});
    EXPECT_EQ(get8(D + 0xA8), 0);
    EXPECT_EQ(get32(D + 0xAC), sym::battle_addon::addon_fighter_alt_state);
    EXPECT_EQ(get32(D + 0xB0), sym::battle_addon::addon_fighter_react);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], sym::battle::battle_apply_stored_action_handler);

    // Phase 5, nothing new: stays. The other taking a stance: back to the choice.
    set_phase(5);
    put16(D + 0x9A, 2);
    put32(A + kFlags2, 0x80000000u);
    call(sym::battle_addon::addon_fighter_alt_state, {D});
    EXPECT_EQ(goto_->count(), 1u);
    put32(B + kFlags, 1u << kFlagEndPoseShift);
    call(sym::battle_addon::addon_fighter_alt_state, {D});
    ASSERT_EQ(goto_->count(), 2u);
    EXPECT_EQ(goto_->call(1).a[1], sym::battle_addon::addon_fighter_react);

    // Leaving the special stance with marks set restores the sub-state.
    put32(B + kFlags, 0);
    put32(A + kFlags2, 0);
    put8(D + 0x93, 7);
    call(sym::battle_addon::addon_fighter_alt_state, {D});
    EXPECT_EQ(get8(D + 0x92), 7);
    EXPECT_EQ(get16(D + 0x9A), 0);
    EXPECT_EQ(goto_->count(), 3u);
}

TEST_F(Kind41Test, KindActionAnswersZeroOneOrTwo) {
    struct Case {
        const char* name;
        uint32_t flags, flags2;
        int16_t hp, power;
        float dist;
        uint32_t strict;
        uint8_t choice, move;  // move 99: left as it was
    };
    const uint32_t stance = 1u << kFlagStanceShift;
    const Case cases[] = {
        {"special stance, low hp", stance, 0x80000000u, 400, 300, 10.0f, 1, 0, 99},
        {"special stance, low power", stance, 0x80000000u, 600, 50, 10.0f, 1, 2, 99},
        {"special stance, power", stance, 0x80000000u, 600, 300, 10.0f, 1, 1, 99},
        {"end pose, healthy", stance | (1u << kFlagEndPoseShift), 0, 600, 300, 10.0f, 1, 2, 99},
        {"end pose, hurt with power", stance | (2u << kFlagEndPoseShift), 0, 400, 300, 10.0f, 1, 1, 99},
        {"low hp with power", stance, 0, 200, 300, 10.0f, 1, 1, 99},
        {"healthy, near", stance, 0, 600, 300, 10.0f, 1, 2, 0},
        {"healthy, middle", stance, 0, 600, 300, 15.0f, 1, 2, 4},
        {"healthy, not facing", stance, 0, 600, 300, 30.0f, 0, 2, 99},
        {"hurt without power", stance, 0, 400, 50, 10.0f, 1, 0, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        put32(A + kFlags, c.flags);
        put32(A + kFlags2, c.flags2);
        put16(A + kHp, static_cast<uint16_t>(c.hp));
        put16(A + kPower, static_cast<uint16_t>(c.power));
        put8(A + 0x2D9, 99);
        putf(sym::battle_distance, c.dist);
        strict_->returns(c.strict);
        call(sym::battle_addon::addon_fighter_kind_action, {kMenu, A});
        EXPECT_EQ(get8(kMenu + 0xA5), c.choice);
        if (c.dist >= 22.0f && c.choice == 2) {
            ASSERT_EQ(aim_->count(), 1u);
            EXPECT_EQ(aim_->call().a[0], kMenu);
        } else {
            EXPECT_EQ(get8(A + 0x2D9), c.move);
        }
    }
}

}  // namespace
