// The counter-strike: the direction code by the opponent's action state and,
// for a grab, by the angle off the axis direction; the start with its table
// row, the turned exchange and the model variant by the move gauges; the
// contact at the unscaled frame with the contact point of the previous frame;
// the end by the row's turned state; and the victim's wait.
#include <gtest/gtest.h>

#include <cstdint>

#include "two_fighters_fixture.h"

namespace {

using namespace two_fighters_test;

inline constexpr uint32_t kSequence = 0x80331000;  // the counter sequence's first entry
inline constexpr uint32_t kCounterId = 0x01900120;

class CounterStrikeTest : public TwoFighters {
protected:
    void SetUp() override {
        TwoFighters::SetUp();
        bump = &fake(sym::battle::battle_bump_hit_counters);
        variant = &fake(sym::kind_set_part19_fixed_with_sound);
        point = &fake(sym::model_get_point_position).does([this](uint8_t*, MipsContext* c) {
            const uint32_t out = static_cast<uint32_t>(c->r4);
            putf(out, 1.0f);
            putf(out + 4, 2.0f);
            putf(out + 8, 3.0f);
        });
        sector = &fake(sym::battle_core::fighter_point_quadrant).records_stack(1).returns(3);
        height = &fake(sym::battle_core::fighter_point_height_zone).records_stack(1).returns(2);
        effect = &fake(sym::battle_core::hit_effect_spawn).records_stack(1);
        sound = &fake(sym::battle::func_802264D0_10F03F0);
        rumble = &fake(sym::battle::battle_actor_rumble_pulse);
        turn = &fake(sym::battle_core::fighter_turn_reaction_start);
        reaction = &fake(sym::battle_core::fighter_hit_reaction_start);
        putd(sym::battle_core::counter_angle_bound, 2048.0);
        putd(sym::battle_core::counter_stamina_factor, 0.75);
        put32(kSequence, kCounterId);
    }
    // Row `code` of the counter table.
    static constexpr uint32_t row(uint32_t code) { return sym::battle_core::counter_table + 12 * code; }
    void put_row(uint32_t code, uint8_t turned_byte, uint8_t point_index, uint16_t frame, uint16_t angle) {
        put8(row(code), turned_byte);
        put8(row(code) + 1, point_index);
        put16(row(code) + 2, frame);
        put16(row(code) + 4, angle);
        put32(row(code) + 8, kSequence);
    }
    uint32_t code_of() {
        args({kF});
        run_at(sym::battle_core::func_8036B854_1326524);
        return v0();
    }
    // The counter under way at the contact frame 12 of row 1.
    void at_contact() {
        put_row(1, 0, 7, 12, 0x0400);
        put32(sym::battle_core::counter_entry_ptr, row(1));
        put16(kM + 0x80, 0);
        put32(kM + 0x1C, kCounterId);
        put16(kM + 0x20, 12);
        putf(kM + 0x24, 2.0f);  // the contact frame is not scaled by the speed
        putf(R + cb::kReferencePoint, 7.0f);
        putf(R + cb::kReferencePoint + 4, 8.0f);
        putf(R + cb::kReferencePoint + 8, 9.0f);
    }
    testkit::Fake *bump = nullptr, *variant = nullptr, *point = nullptr, *sector = nullptr, *height = nullptr,
                  *effect = nullptr, *sound = nullptr, *rumble = nullptr, *turn = nullptr, *reaction = nullptr;
};

TEST_F(CounterStrikeTest, DirectionCodeByTheOpponentsActionState) {
    const struct { uint32_t state, code; } cases[] = {{4, 0}, {5, 2}, {6, 1}, {7, 3}, {9, 0}, {3, 0}, {15, 0}};
    for (const auto& c : cases) {
        put8(Q + cb::kActionState, c.state);
        EXPECT_EQ(code_of(), c.code) << c.state;
    }
}

TEST_F(CounterStrikeTest, DirectionCodeOfAGrabByTheAngleOffTheAxisDirection) {
    put8(Q + cb::kActionState, 8);
    put16(sym::battle_axis, 0x1F00);
    const struct {
        uint32_t turned_state, axis_off;  // yaw = axis - axis_off
        uint32_t code;
    } cases[] = {
        {1, 0x0800, 2}, {1, 0x1800, 2}, {1, 0x0801, 0}, {1, 0x17FF, 0},  // a quarter turn either way
        {0, 0x0800, 1}, {0, 0x1800, 1}, {2, 0x0801, 3}, {3, 0x1000, 3},  // beyond the bound
    };
    for (const auto& c : cases) {
        turned(R, c.turned_state);
        put16(kRootF + 0x12, (0x1F00 - c.axis_off) & 0x1FFF);
        EXPECT_EQ(code_of(), c.code) << c.turned_state << " " << std::hex << c.axis_off;
    }
}

TEST_F(CounterStrikeTest, StartTakesTheRowOfTheCodeAndTurnsTheExchangeRound) {
    fake(sym::battle_core::func_8036B854_1326524).returns(2);
    put_row(2, 0, 0, 0, 0);
    put8(sym::battle_acting_side, 1);
    put32(R + cb::kFlags, 0x0000E000);
    run_on(sym::battle_core::fighter_counter_start);
    EXPECT_EQ(side_flag->call().a[1], 1u);
    EXPECT_EQ(get32(sym::battle_core::counter_entry_ptr), row(2));
    EXPECT_EQ(get16(kM + 0x80), 2);
    EXPECT_EQ(get32(kM + 0x7C), kSequence);
    EXPECT_EQ(get8(sym::battle_acting_side), 0);
    EXPECT_EQ(bump->count(), 1u);
    EXPECT_EQ(flag_field(R, cb::kFlagStepModeMask, kStepShift), 2u);
    EXPECT_EQ(get8(R + cb::kLinkCleared), 1);
    EXPECT_EQ(get8(R + cb::kActionState), 15);
    EXPECT_EQ(sent_to(kF), sym::battle_core::fighter_counter_update);

    const struct {
        uint16_t first, second;
        int16_t maximum;
        uint32_t variant;
    } cases[] = {
        {99, 200, 200, 0},   // the first gauge below 100
        {100, 200, 200, 4},  // the second gauge full
        {100, 151, 200, 1},  // above three quarters
        {100, 150, 200, 0},  // exactly three quarters
    };
    for (const auto& c : cases) {
        fresh();
        fake(sym::battle_core::func_8036B854_1326524).returns(0);
        put16(R + cb::kMoveGaugeAtStart, c.first);
        put16(R + cb::kMoveSecondGauge, c.second);
        put16(R + cb::kStaminaMax, static_cast<uint16_t>(c.maximum));
        run_on(sym::battle_core::fighter_counter_start);
        ASSERT_EQ(variant->count(), c.variant != 0 ? 1u : 0u) << c.second;
        if (c.variant != 0) {
            EXPECT_EQ(variant->call().a[0], kF);
            EXPECT_EQ(variant->call().a[1], kList);
            EXPECT_EQ(variant->call().a[2], c.variant);
        }
    }
}

TEST_F(CounterStrikeTest, ContactStrikesTheOpponentWithThePreviousFramesContactPoint) {
    at_contact();
    put8(Q + cb::kHitLevel, 4);
    put8(sym::battle_core::counter_wait_count, 3);
    run_on(sym::battle_core::fighter_counter_update);

    ASSERT_EQ(point->count(), 2u);  // the contact point, then the stored one
    EXPECT_EQ(point->call(0).a[1], kList);
    EXPECT_EQ(point->call(0).a[2], kM);
    EXPECT_EQ(point->call(0).a[3], 7u);
    ASSERT_EQ(sector->count(), 1u);
    EXPECT_EQ(sector->call().a[0], kF);
    EXPECT_EQ(sector->call().a[2], f32_bits(1.0f));
    EXPECT_EQ(sector->call().a[3], f32_bits(2.0f));
    EXPECT_EQ(sector->call().stack[0], f32_bits(3.0f));
    EXPECT_EQ(get8(Q + cb::kHitDirection), 3);
    EXPECT_EQ(get8(Q + cb::kImpactByte), 1);
    ASSERT_EQ(effect->count(), 1u);
    EXPECT_EQ(effect->call().a[0], kO);
    EXPECT_EQ(effect->call().a[1], f32_bits(7.0f));
    EXPECT_EQ(effect->call().a[2], f32_bits(8.0f));
    EXPECT_EQ(effect->call().a[3], f32_bits(9.0f));
    EXPECT_EQ(effect->call().stack[0], 2u);
    ASSERT_EQ(sound->count(), 1u);
    EXPECT_EQ(sound->call().a[0], kF);
    EXPECT_EQ(sound->call().a[1], 948u);
    ASSERT_EQ(rumble->count(), 2u);
    EXPECT_EQ(rumble->call(0).a[0], kF);
    EXPECT_EQ(rumble->call(0).a[1], 5u);
    EXPECT_EQ(rumble->call(0).a[2], 7u);
    EXPECT_EQ(rumble->call(1).a[0], kO);
    EXPECT_EQ(rumble->call(1).a[1], 10u);
    EXPECT_EQ(rumble->call(1).a[2], 6u);
    EXPECT_EQ(get8(Q + cb::kHitLevel), 0);
    // The height zone is taken on the opponent's objects, the own listed again afterwards.
    ASSERT_EQ(height->count(), 1u);
    EXPECT_EQ(height->call().a[0], kO);
    EXPECT_EQ(height->call().a[3], f32_bits(2.0f));
    EXPECT_EQ(get8(Q + cb::kHitZone), 2);
    ASSERT_EQ(lists->count(), 2u);
    EXPECT_EQ(lists->call(0).a[0], kO);
    EXPECT_EQ(lists->call(1).a[0], kF);
    EXPECT_EQ(get8(sym::battle_core::counter_wait_count), 0);
    EXPECT_EQ(sent_to(kO), sym::battle_core::fighter_counter_victim_wait);
    // The contact point of this frame is stored after the contact.
    EXPECT_EQ(point->call(1).a[0], R + cb::kReferencePoint);
    EXPECT_EQ(getf(R + cb::kReferencePoint + 4), 2.0f);
    EXPECT_EQ(sent_to(kF), 0u);
}

TEST_F(CounterStrikeTest, NoContactOffTheFrameTheAnimationOrWhileTheSequenceStarts) {
    for (int miss = 0; miss < 3; miss++) {
        fresh();
        at_contact();
        if (miss == 0) put16(kM + 0x20, 24);  // the frame scaled by the speed
        if (miss == 1) put32(kM + 0x1C, kCounterId + 1);
        if (miss == 2) put16(kM + 0x80, 2);
        run_on(sym::battle_core::fighter_counter_update);
        EXPECT_EQ(sector->count() + effect->count() + sound->count(), 0u) << miss;
        EXPECT_EQ(go->count(), 0u);
        EXPECT_EQ(point->count(), 1u);  // only the stored contact point
        EXPECT_EQ(getf(R + cb::kReferencePoint), 1.0f);
    }
}

TEST_F(CounterStrikeTest, EndHandsTheFollowerBitOverAndTurnsByTheRow) {
    const struct {
        uint8_t turned_byte;
        uint32_t stance, animation;
        uint32_t yaw_after, stance_after;
        bool turns;
    } cases[] = {
        {0x80, 0, kCounterId, 0x0100, 0, true},   // turned state 2: the turn reaction
        {0x00, 0, kCounterId, 0x0500, 0, false},  // facing: the row's angle
        {0x00, 3, kCounterId, 0x1D00, 3, false},  // mirrored: the other way
        {0x3F, 1, 0x01900110, 0x0500, 0, false},  // the stance-swapping animation
        {0x00, 2, 0x01900110, 0x0500, 3, false},
    };
    for (const auto& c : cases) {
        fresh();
        sequence->returns(1);
        put_row(1, c.turned_byte, 7, 12, 0x0400);
        put32(sym::battle_core::counter_entry_ptr, row(1));
        put16(kM + 0x80, 2);
        put32(kM + 0x1C, c.animation);
        put16(kRootF + 0x12, 0x0100);
        put32(R + cb::kFlags, cb::kFlagFollower | 0x0000E000);
        stance(R, c.stance);
        turned(R, 1);
        run_on(sym::battle_core::fighter_counter_update);
        EXPECT_EQ(sequence->call().a[2], 0u);
        EXPECT_EQ(get32(R + cb::kFlags) & cb::kFlagFollower, 0u);
        EXPECT_NE(get32(Q + cb::kFlags) & cb::kFlagFollower, 0u);
        EXPECT_EQ(flag_field(R, cb::kFlagStepModeMask, kStepShift), 0u);
        EXPECT_EQ(turned(R), static_cast<uint32_t>(c.turned_byte >> 6));
        ASSERT_EQ(turn->count(), c.turns ? 1u : 0u);
        if (c.turns) {
            EXPECT_EQ(turn->call().a[0], kF);
            EXPECT_EQ(turn->call().a[1], kList);
            EXPECT_EQ(turn->call().a[2], 0x0400u);
            EXPECT_EQ(turn->call().a[3], 2u);
            EXPECT_EQ(go->count(), 0u);
        } else {
            EXPECT_EQ(sent_to(kF), sym::battle_core::strike_return_neutral);
        }
        EXPECT_EQ(get16(kRootF + 0x12), c.yaw_after);
        EXPECT_EQ(flag_field(R, cb::kFlagStanceMask, kStanceShift), c.stance_after);
    }
}

TEST_F(CounterStrikeTest, VictimWaitsFiveFramesOrUntilItsHitLevelIsSet) {
    put8(R + cb::kHitDirection, 1);
    put8(R + cb::kHitZone, 2);
    for (int frame = 1; frame <= 4; frame++) {
        run_on(sym::battle_core::fighter_counter_victim_wait);
        EXPECT_EQ(get8(sym::battle_core::counter_wait_count), frame);
    }
    EXPECT_EQ(reaction->count(), 0u);
    run_on(sym::battle_core::fighter_counter_victim_wait);
    ASSERT_EQ(reaction->count(), 1u);
    EXPECT_EQ(reaction->call().a[0], kF);
    EXPECT_EQ(reaction->call().a[1], kList);
    EXPECT_EQ(reaction->call().a[2], 1u);
    EXPECT_EQ(reaction->call().a[3], 2u);
    EXPECT_EQ(get8(R + cb::kHitLevel), 3);
    EXPECT_EQ(get8(sym::battle_core::counter_wait_count), 0);

    // A hit level set before the fifth frame starts the reaction at once, at level 3.
    fresh();
    put8(sym::battle_core::counter_wait_count, 2);
    put8(R + cb::kHitLevel, 5);
    run_on(sym::battle_core::fighter_counter_victim_wait);
    EXPECT_EQ(reaction->count(), 1u);
    EXPECT_EQ(get8(R + cb::kHitLevel), 3);
    EXPECT_EQ(get8(sym::battle_core::counter_wait_count), 0);
}

}  // namespace
