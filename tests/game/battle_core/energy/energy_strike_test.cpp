// The repeated energy strike: its start, the turn and the wait for a guarding
// opponent, the strike loop run over a simulated step sequencer (strikes per
// move, the strike frame and its sounds, the restart of the list), and the
// end state's waits and the flags it clears.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../two_fighters.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace cb = game::combatant;

inline constexpr uint32_t A = sym::combatant_a, B = sym::combatant_b;
inline constexpr uint32_t kFighter = 0x80300100, kOpponent = 0x80300200;
inline constexpr uint32_t kNode = 0x80300300, kList = 0x80300600;
inline constexpr uint32_t kEffects = 0x80300800, kDirector = 0x80300900;
inline constexpr uint32_t kTechniqueGo = sym::game_state + 0x1035;
inline constexpr uint32_t kStrikeAnim = 0x0190000A, kStrikeAnimAlt = 0x019100AF;
// The simulated strike list: one pass lasts this many frames.
inline constexpr uint16_t kPassFrames = 8;

class EnergyStrikeTest : public battle_core_test::TwoFighterTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        place_fighters({kFighter, kNode}, {kOpponent});
        put16(kFighter + 0x36, 1);
        putf(kNode + 0x24, 1.0f);
        putf(A + cb::kMotionRate, 1.5f);
        put32(kNode + 0x1C, kStrikeAnim);

        go = &fake(sym::process_goto).does([this](uint8_t*, MipsContext* c) {
            put32(static_cast<uint32_t>(c->r4) + 0x1C, static_cast<uint32_t>(c->r5));
        });
        to_axis = &fake(sym::battle::battle_actor_turn_to_axis);
        turn = &fake(sym::battle::battle_actor_axis_turn_step);
        hands = &fake(sym::fighter_part_meshes_set);
        rewind = &fake(sym::model_blend_reset);
        refresh = &fake(sym::model_flags_clear_0001);
        fake_frame_identity();
        sound = &fake(sym::sound_play);
        rumble = &fake(sym::battle::battle_actor_rumble_pulse);
        spawn = &fake(sym::battle_core::energy_spawn_at_point29);
        // The sequencer: a load starts the list at frame 0; each further frame
        // advances one frame, and the list ends on its last frame.
        sequencer = &fake(sym::common::actor_anim_step).does([this](uint8_t*, MipsContext* c) {
            c->r2 = 0;
            if (get16(kNode + 0x80) == 2) {
                put16(kNode + 0x80, 0);
                put16(kNode + 0x20, 0);
                return;
            }
            const uint16_t frame = get16(kNode + 0x20) + 1;
            put16(kNode + 0x20, frame);
            if (frame >= kPassFrames) c->r2 = 1;
        });
    }

    void run_state(uint32_t state) {
        args({kFighter, kList});
        run_at(state);
    }
    uint32_t state() const { return get32(kFighter + 0x1C); }
    // Runs the strike loop until it hands over (at most `limit` frames).
    void run_loop(unsigned limit = 200) {
        put32(kFighter + 0x1C, sym::battle_core::func_8035C230_1316F00);
        put16(kNode + 0x80, 2);
        for (unsigned i = 0; i < limit && state() == sym::battle_core::func_8035C230_1316F00; i++)
            run_state(sym::battle_core::func_8035C230_1316F00);
    }
    std::vector<uint32_t> sounds() const {
        std::vector<uint32_t> v;
        for (const auto& c : sound->calls()) v.push_back(c.a[0]);
        return v;
    }

    testkit::Fake *go, *to_axis, *turn, *hands, *rewind, *refresh, *sound, *rumble, *spawn, *sequencer;
};

TEST_F(EnergyStrikeTest, BeginSetsTheStrikeBitsAndForgetsTheEffectProcesses) {
    for (uint16_t flags : {0u, 1u}) {
        TearDown();
        SetUp();
        put32(A + cb::kFlags, 0x00070000 | 0x18);
        put8(kTechniqueGo, 1);
        put32(sym::battle_core::core_effect_process, kEffects);
        put32(sym::battle_core::hit_effect_director_ptr, kDirector);
        put16(kNode + 0x22, flags);
        run_state(sym::battle_core::energy_strike_begin);
        ASSERT_EQ(to_axis->count(), 1u);
        EXPECT_EQ(to_axis->call().a[0], kFighter);
        EXPECT_EQ(to_axis->call().a[1], 0u);
        EXPECT_EQ(get8(kTechniqueGo), 0);
        EXPECT_EQ(get32(A + cb::kFlags), 0x81800018u);
        EXPECT_EQ(get32(sym::battle_core::core_effect_process), 0u);
        EXPECT_EQ(get32(sym::battle_core::hit_effect_director_ptr), 0u);
        ASSERT_EQ(rewind->count(), 1u);
        EXPECT_EQ(rewind->call().a[0], kList);
        EXPECT_EQ(rewind->call().a[1], kNode);
        ASSERT_EQ(refresh->count(), flags);
        if (flags != 0) {
            EXPECT_EQ(refresh->call().a[1], kNode + 0x22);
        }
        EXPECT_EQ(state(), sym::battle_core::energy_strike_aim);
    }
}

TEST_F(EnergyStrikeTest, AimTurnsThenWaitsForAGuardingOpponentThenLoadsTheKindsList) {
    put8(A + 0x392, 4);
    put8(A + 0x32D, 9);
    turn->returns(1);
    run_state(sym::battle_core::energy_strike_aim);
    EXPECT_EQ(get8(A + 0x392), 0);
    EXPECT_EQ(hands->count(), 0u);
    EXPECT_EQ(go->count(), 0u);

    turn->returns(0);
    put8(B + cb::kActionState, 13);
    run_state(sym::battle_core::energy_strike_aim);
    ASSERT_EQ(hands->count(), 1u);
    EXPECT_EQ(hands->call().a[2], 2u);
    EXPECT_EQ(go->count(), 0u);  // guarding without its reaction mark

    struct Case {
        uint16_t kind;
        uint32_t steps;
    };
    const Case cases[] = {{49, sym::battle_core::energy_strike_steps_kind49},
                          {50, sym::battle_core::energy_strike_steps}};
    put8(B + cb::kReactionMark, 1);
    for (const Case& c : cases) {
        put16(kFighter + 0x36, c.kind);
        run_state(sym::battle_core::energy_strike_aim);
        EXPECT_EQ(get32(kNode + 0x7C), c.steps);
        EXPECT_EQ(get16(kNode + 0x82), 6);
        EXPECT_EQ(get16(kNode + 0x80), 2);
        EXPECT_EQ(get8(A + 0x32D), 0);
        EXPECT_EQ(state(), sym::battle_core::func_8035C230_1316F00);
    }
}

TEST_F(EnergyStrikeTest, MovesStrikeOnceOrThreeTimesWithAlternatingSounds) {
    struct Case {
        uint8_t move;
        std::vector<uint32_t> sounds;
    };
    const Case cases[] = {{20, {934}},           {21, {934, 935, 934}}, {22, {934}},
                          {29, {934, 935, 934}}, {30, {934}},           {5, {934}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.move));
        TearDown();
        SetUp();
        put8(A + cb::kMoveIndex, c.move);
        put8(A + 0x392, 4);
        run_loop();
        EXPECT_EQ(state(), sym::battle_core::energy_strike_end);
        EXPECT_EQ(sounds(), c.sounds);
        EXPECT_EQ(get8(A + 0x32D), c.sounds.size());
        ASSERT_EQ(spawn->count(), c.sounds.size());
        ASSERT_EQ(rumble->count(), c.sounds.size());
        for (size_t i = 0; i < c.sounds.size(); i++) {
            EXPECT_EQ(spawn->call(i).a[0], kFighter);
            EXPECT_EQ(spawn->call(i).a[1], kList);
            EXPECT_EQ(rumble->call(i).a[1], 5u);
            EXPECT_EQ(rumble->call(i).a[2], 7u);
        }
        // The sequencer runs at the record's speed without the mirror flag.
        EXPECT_EQ(game::bits_f32(sequencer->call().a[2]), 1.5f);
        EXPECT_EQ(sequencer->call().a[3], 0u);
        EXPECT_EQ(get8(A + 0x392), 0);
        // A restart loads the kind's list without a blend.
        EXPECT_EQ(get32(kNode + 0x7C), c.sounds.size() > 1 ? sym::battle_core::energy_strike_steps : 0u);
        EXPECT_EQ(get16(kNode + 0x82), 0);
    }
}

TEST_F(EnergyStrikeTest, StrikeFrameFollowsTheSpeedAndOnlyTheStrikeAnimations) {
    struct Case {
        uint32_t animation;
        float speed;
        uint16_t frame;
        bool strikes;
    };
    const Case cases[] = {
        {kStrikeAnim, 1.0f, 3, true}, {kStrikeAnimAlt, 1.0f, 3, true}, {kStrikeAnim, 1.0f, 2, false},
        {kStrikeAnim, 2.0f, 6, true}, {kStrikeAnim, 2.0f, 3, false},   {kStrikeAnim, 1.5f, 4, true},
        {0x0190000B, 1.0f, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.animation << " " << c.speed << " " << c.frame);
        TearDown();
        SetUp();
        put32(kNode + 0x1C, c.animation);
        putf(kNode + 0x24, c.speed);
        put16(kNode + 0x20, c.frame);
        run_state(sym::battle_core::func_8035C230_1316F00);
        EXPECT_EQ(spawn->count(), c.strikes ? 1u : 0u);
    }
    // Not while the sequencer loads or blends.
    put32(kNode + 0x1C, kStrikeAnim);
    putf(kNode + 0x24, 1.0f);
    put16(kNode + 0x20, 3);
    put16(kNode + 0x80, 3);
    run_state(sym::battle_core::func_8035C230_1316F00);
    EXPECT_EQ(spawn->count(), 0u);
}

TEST_F(EnergyStrikeTest, LastStrikeEndsAPendingSpecialStance) {
    struct Case {
        uint8_t pending;
        uint32_t bits;
        uint8_t pending_after;
        uint32_t bits_after;
    };
    const Case cases[] = {{5, 0x10, 0, 0}, {5, 0x18, 0, 0}, {5, 0, 5, 0}, {4, 0x08, 4, 0x08}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        put8(A + cb::kMoveIndex, 20);
        put8(A + 0x390, c.pending);
        put32(A + cb::kFlags, 0x80000000 | c.bits);
        run_loop();
        EXPECT_EQ(get8(A + 0x390), c.pending_after);
        EXPECT_EQ(get32(A + cb::kFlags), 0x80000000 | c.bits_after);
    }
}

TEST_F(EnergyStrikeTest, EndWaitsForTheEffectProcessThenStopsTheDirectorOnceItsEffectsEnded) {
    put8(A + 0x392, 4);
    put32(sym::battle_core::core_effect_process, kEffects);
    put32(sym::battle_core::hit_effect_director_ptr, kDirector);
    put16(kDirector + 0x4C, 5);
    put16(kDirector + 0x4E, 5);
    run_state(sym::battle_core::energy_strike_end);
    EXPECT_EQ(get8(A + 0x392), 0);
    EXPECT_EQ(get16(kDirector + 0x4C), 5);  // the effect process comes first
    EXPECT_EQ(go->count(), 0u);

    put32(sym::battle_core::core_effect_process, 0);
    put16(kDirector + 0x4C, 4);
    run_state(sym::battle_core::energy_strike_end);
    EXPECT_EQ(get16(kDirector + 0x4C), 4);
    put16(kDirector + 0x4C, 5);
    run_state(sym::battle_core::energy_strike_end);
    EXPECT_EQ(get16(kDirector + 0x4C), 0x8005);
    EXPECT_EQ(go->count(), 0u);
    EXPECT_EQ(hands->count(), 0u);
}

TEST_F(EnergyStrikeTest, EndClearsTheStrikeBitsAndTheOthersUnlessItKeepsThem) {
    struct Case {
        uint8_t other_state, connects;
        bool other_cleared;
    };
    const Case cases[] = {{0, 0, false},  {1, 0, false}, {9, 0, false}, {10, 0, false}, {13, 0, false},
                          {15, 0, false}, {13, 1, true}, {2, 0, true},  {12, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.other_state) << " " << int(c.connects));
        TearDown();
        SetUp();
        put32(A + cb::kFlags, 0xFFFFFFFF);
        put32(B + cb::kFlags, 0xFFFFFFFF);
        put8(A + cb::kHitMark, c.connects);
        put8(B + cb::kActionState, c.other_state);
        put8(A + 0x2FA, 1);
        run_state(sym::battle_core::energy_strike_end);
        EXPECT_EQ(get8(A + 0x2FA), 0);
        EXPECT_EQ(get32(A + cb::kFlags), 0x7E78FFFFu);
        EXPECT_EQ(get32(B + cb::kFlags), c.other_cleared ? 0x7E78FFFFu : 0xFFFFFFFFu);
        ASSERT_EQ(hands->count(), 1u);
        EXPECT_EQ(hands->call().a[2], 0u);
        EXPECT_EQ(get8(A + 0x394), 1);
        EXPECT_EQ(state(), sym::battle::battle_fighter_stand);
    }
}

}  // namespace
