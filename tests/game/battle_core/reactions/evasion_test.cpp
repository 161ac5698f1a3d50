// The evasion: the start's own checks (a blocked side sends the fighter down
// and clears its exchange flag B), the blend into the animation of the side
// and turned state with the cry of kinds 244-246, and the recovery that tidies
// the record and lies down in the animation of the turned state.
#include <gtest/gtest.h>

#include <cstdint>

#include "two_fighters_fixture.h"

namespace {

using namespace two_fighters_test;

// Evasion table: row 0 for a move index other than 0, row 1 for move index 0.
inline constexpr uint32_t kIds[2][3] = {{0x01900301, 0x01900302, 0x01900303}, {0x01900311, 0x01900312, 0x01900313}};

class EvasionTest : public TwoFighters {
protected:
    void SetUp() override {
        TwoFighters::SetUp();
        zone = &fake(sym::battle_core::fighter_guard_zone_matches).returns(1);
        side = &fake(sym::battle_core::fighter_side_clear).returns(1);
        reset = &fake(sym::model_blend_reset);
        start_down = &fake(sym::battle_core::fighter_start_down);
        sound = &fake(sym::battle::battle_actor_sound_at);
        prepare = &fake(sym::battle_core::fighter_parts_clear_mark);
        put_request(sym::battle_core::evade_request, 0, 0x00040010, 1.25f);
        put_request(sym::battle_core::evade_down_request, 0, 0x00000100, 0.5f);
        for (uint32_t r = 0; r < 2; r++)
            for (uint32_t c = 0; c < 3; c++)
                put32(sym::battle_core::evade_animation_table + 12 * r + 4 * c, kIds[r][c]);
    }
    testkit::Fake *zone = nullptr, *side = nullptr, *reset = nullptr, *start_down = nullptr, *sound = nullptr,
                  *prepare = nullptr;
};

TEST_F(EvasionTest, StartEvadesOnlyWithAMatchingZoneAndAClearSide) {
    const struct {
        uint32_t zone, side;
        bool evades;
    } cases[] = {{1, 1, true}, {0, 1, false}, {1, 0, false}, {2, 1, false}};
    for (const auto& c : cases) {
        fresh();
        zone->returns(c.zone);
        side->returns(c.side);
        put8(R + cb::kExchangeMark, 1);
        put32(R + cb::kFlags, 0x81000000);
        run_on(sym::battle_core::fighter_evade_start);
        if (c.evades) {
            ASSERT_EQ(reset->count(), 1u);
            EXPECT_EQ(reset->call().a[0], kList);
            EXPECT_EQ(reset->call().a[1], kM);
            EXPECT_EQ(sent_to(kF), sym::battle_core::fighter_evade);
            EXPECT_EQ(start_down->count(), 0u);
            EXPECT_EQ(get8(R + cb::kExchangeMark), 1);
        } else {
            EXPECT_EQ(reset->count(), 0u);
            ASSERT_EQ(start_down->count(), 1u);
            EXPECT_EQ(start_down->call().a[0], kF);
            EXPECT_EQ(start_down->call().a[1], kList);
            EXPECT_EQ(get8(R + cb::kExchangeMark), 0);
            EXPECT_EQ(get32(R + cb::kFlags), 0u);
            EXPECT_EQ(go->count(), 0u);
        }
    }
}

TEST_F(EvasionTest, EvadeBlendsIntoTheAnimationOfTheSideAndTurnedState) {
    const struct {
        uint32_t move, turned, id;
    } cases[] = {
        {5, 1, kIds[0][0]}, {5, 2, kIds[0][1]}, {5, 3, kIds[0][2]}, {5, 0, kIds[0][2]},  // 0 and 3 alike
        {0, 1, kIds[1][0]}, {0, 0, kIds[1][2]},
    };
    for (const auto& c : cases) {
        fresh();
        put8(R + cb::kMoveIndex, c.move);
        turned(R, c.turned);
        run_on(sym::battle_core::fighter_evade);
        ASSERT_EQ(side_flag->count(), 1u);
        EXPECT_EQ(side_flag->call().a[1], 1u);
        ASSERT_EQ(blend->count(), 1u);
        EXPECT_EQ(blend->call().a[0], kList);
        EXPECT_EQ(blend->call().a[1], kM);
        EXPECT_EQ(blend->call().a[2], c.id) << c.move << " " << c.turned;
        EXPECT_EQ(blend->call().a[3], 0x00040010u);
        EXPECT_EQ(blend->call().stack[0], f32_bits(1.25f));
        EXPECT_EQ(blend->call().stack[1], 3u);
        EXPECT_EQ(go->count(), 0u);  // the blend goes on
    }
}

TEST_F(EvasionTest, OnlyKinds244To246CryOutAtTheEndOfTheBlend) {
    for (uint32_t kind : {243u, 244u, 245u, 246u, 247u}) {
        fresh();
        blend->returns(1);
        put16(kF + 0x36, kind);
        run_on(sym::battle_core::fighter_evade);
        const bool cries = kind >= 244 && kind <= 246;
        ASSERT_EQ(sound->count(), cries ? 1u : 0u) << kind;
        if (cries) {
            EXPECT_EQ(sound->call().a[0], kF);
            EXPECT_EQ(sound->call().a[1], 560u);
            EXPECT_EQ(sound->call().a[2], f32_bits(1.0f));
        }
        EXPECT_EQ(sent_to(kF), sym::battle_core::fighter_evade_recover);
    }
}

TEST_F(EvasionTest, RecoverTidiesTheRecordAndLiesDownInTheTurnedStatesAnimation) {
    run_on(sym::battle_core::fighter_evade_recover);
    EXPECT_EQ(side_flag->call().a[1], 1u);
    EXPECT_EQ(go->count() + set_parts->count() + prepare->count(), 0u);  // the evasion plays on

    const struct {
        uint32_t turned, turned_after, id;
    } cases[] = {{0, 0, 0x0190001B}, {1, 1, 0x0190001B}, {2, 3, 0x0190001D}, {3, 3, 0x0190001D}};
    for (const auto& c : cases) {
        fresh();
        animate->returns(1);
        put32(R + cb::kFlags, 0xFFFFFFFF);
        turned(R, c.turned);
        put32(R + cb::kFlags2, 0xFFFFFFFF);
        put8(R + cb::kImpactByte, 1);
        run_on(sym::battle_core::fighter_evade_recover);
        EXPECT_EQ(turned(R), c.turned_after);
        EXPECT_EQ(get32(R + cb::kFlags) & 0x81600000u, 0u);  // bits 31, 24 and the stance
        EXPECT_EQ(get32(R + cb::kFlags) | 0x81600000u | cb::kFlagTurnedMask, 0xFFFFFFFFu);
        EXPECT_EQ(get32(R + cb::kFlags2), 0xFFFFFF6Fu);  // bits 4 and 7
        EXPECT_EQ(get8(R + cb::kImpactByte), 0);
        ASSERT_EQ(prepare->count(), 1u);
        EXPECT_EQ(prepare->call().a[1], kList);
        ASSERT_EQ(set_parts->count(), 1u);
        EXPECT_EQ(set_parts->call().a[0], kList);
        EXPECT_EQ(set_parts->call().a[1], c.id);
        EXPECT_EQ(set_parts->call().a[2], 0x00000100u);
        EXPECT_EQ(set_parts->call().a[3], f32_bits(0.5f));
        EXPECT_EQ(sent_to(kF), sym::battle_core::fighter_down_handler);
    }
}

}  // namespace
