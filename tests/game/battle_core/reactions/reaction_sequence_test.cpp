// The reaction sequence of both fighters: the partner's impacts and hit sound
// at the entry's frames (equal frames only, held back while its sequence
// state is set), the impact's point, sound, rumble and model variant, the
// repeat step that keeps both animations looping while repeats last, the
// ends of both fighters, the reacting fighter's reverse after frame 10 and
// its turn in action state 5, the reversed end and the partner's turn.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "two_fighters_fixture.h"

namespace {

using namespace two_fighters_test;

// The reaction entry and the two sequences it names.
inline constexpr uint32_t kEntry = 0x80331000;
inline constexpr uint32_t kPartnerSeq = 0x80331100, kReactSeq = 0x80331200;
inline constexpr uint32_t kA1 = 0x0A000001, kA2 = 0x0A000002, kA3 = 0x0A000003;  // partner's entries 1-3
inline constexpr uint32_t kB1 = 0x0B000001, kB2 = 0x0B000002;                    // reacting fighter's 1-2
inline constexpr uint32_t kImpact1 = 12, kImpact2 = 20, kSoundFrame = 25;
inline constexpr uint32_t kFollower = 0x00001000u;
inline constexpr uint32_t kStepMask = 0x0000E000u;

class ReactionSequenceTest : public TwoFighters {
protected:
    void SetUp() override {
        TwoFighters::SetUp();
        put8(sym::battle_core::reaction_impact_count, 0);
        put32(kEntry + 0x00, 0);
        put16(kEntry + 0x02, 7u << 11);
        put16(kEntry + 0x04, kImpact1);
        put16(kEntry + 0x06, kImpact2);
        put16(kEntry + 0x08, kSoundFrame);
        put16(kEntry + 0x0A, 0x0300);
        put16(kEntry + 0x0C, static_cast<uint16_t>(-0x0400));
        put32(kEntry + 0x18, kReactSeq);
        put32(kEntry + 0x1C, kPartnerSeq);
        const uint32_t partner_ids[3] = {kA1, kA2, kA3};
        for (uint32_t i = 0; i < 3; i++) {
            put32(kPartnerSeq + 16 * i, partner_ids[i]);
            put32(kPartnerSeq + 16 * i + 8, i < 2 ? kPartnerSeq + 16 * (i + 1) : 0);
        }
        put32(kReactSeq, kB1);
        put32(kReactSeq + 8, kReactSeq + 16);
        put32(kReactSeq + 16, kB2);
        find = &fake(sym::battle_core::reaction_entry_find).returns(kEntry);
        point = &fake(sym::model_get_point_position).does([this](uint8_t*, MipsContext* c) {
            const uint32_t v = static_cast<uint32_t>(c->r4);
            putf(v, 1.5f);
            putf(v + 4, -2.0f);
            putf(v + 8, 8.25f);
        });
        spawn = &fake(sym::battle_core::impact_effect_spawn);
        sound = &fake(sym::battle::func_802264D0_10F03F0);
        rumble = &fake(sym::battle::battle_actor_rumble_pulse);
        variant = &fake(sym::kind_set_part19_fixed_with_sound);
        hit_sound = &fake(sym::battle_core::fighter_hit_sound_and_rumble);
        turn_start = &fake(sym::battle_core::fighter_turn_reaction_start);
        clear_loop = &fake(sym::model_flags_clear_0300);
        set_loop = &fake(sym::model_flags_set_0100);
        reverse = &fake(sym::model_flags_set_0002);
    }
    // F is the partner (follower), Q the reacting fighter's record.
    void partner(uint32_t animation, uint32_t frame, uint32_t seq_state = 0) {
        put32(R + cb::kFlags, get32(R + cb::kFlags) | kFollower);
        put32(kM + 0x1C, animation);
        put16(kM + 0x20, frame);
        put16(kM + 0x80, seq_state);
    }
    void reacting(uint32_t state, uint32_t animation, uint32_t frame, uint32_t seq_state = 0) {
        put8(R + cb::kActionState, state);
        put32(kM + 0x1C, animation);
        put16(kM + 0x20, frame);
        put16(kM + 0x80, seq_state);
    }

    testkit::Fake *find = nullptr, *point = nullptr, *spawn = nullptr, *sound = nullptr, *rumble = nullptr,
                  *variant = nullptr, *hit_sound = nullptr, *turn_start = nullptr, *clear_loop = nullptr,
                  *set_loop = nullptr, *reverse = nullptr;
};

TEST_F(ReactionSequenceTest, PartnerTakesImpactsAndTheHitSoundOnlyAtTheEntrysFrames) {
    const struct {
        uint32_t animation, frame, seq_state;
        size_t impacts, sounds;
    } cases[] = {
        {kA2, kImpact1, 0, 1, 0},
        {kA3, kImpact2, 0, 1, 0},
        {kA3, kSoundFrame, 0, 0, 1},
        // Passing a frame between updates is no impact: frames are compared equal.
        {kA2, kImpact1 + 1, 0, 0, 0},
        // Each frame belongs to its own entry of the sequence.
        {kA3, kImpact1, 0, 0, 0},
        {kA2, kImpact2, 0, 0, 0},
        {kA2, kSoundFrame, 0, 0, 0},
        {kA1, kImpact1, 0, 0, 0},
        // Nothing while the partner's sequence state is set.
        {kA2, kImpact1, 2, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.animation << " " << std::dec << c.frame);
        fresh();
        partner(c.animation, c.frame, c.seq_state);
        run_on(sym::battle_core::fighter_reaction_sequence);
        EXPECT_EQ(spawn->count(), c.impacts);
        EXPECT_EQ(get8(R + cb::kImpactByte), c.impacts);
        EXPECT_EQ(hit_sound->count(), c.sounds);
        if (c.sounds) EXPECT_EQ(hit_sound->call().a[2], 0u);
        if (c.impacts + c.sounds) {
            ASSERT_GE(find->count(), 1u);
            EXPECT_EQ(find->call().a[0], Q);  // the reacting fighter's entry
        }
        ASSERT_GE(side_flag->count(), 1u);
        EXPECT_EQ(side_flag->call().a[1], 1u);
        EXPECT_EQ(sequence->count(), 1u);
    }
}

TEST_F(ReactionSequenceTest, ImpactPointSoundAndRumble) {
    const struct {
        uint32_t stance, sound_bit, point, sound;
    } cases[] = {
        {0, 0, 7, 955},
        {2, 1, 7, 956},
        // Mirrored: the point's counterpart; the sound still by the entry's bit.
        {3, 1, 9, 956},
        {3, 0, 9, 955},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stance);
        fresh();
        put8(sym::part_aux_table + 7, 9);
        put8(kEntry + 1, c.sound_bit);
        stance(R, c.stance);
        partner(kA2, kImpact1);
        run_on(sym::battle_core::fighter_reaction_sequence);
        ASSERT_EQ(point->count(), 1u);
        EXPECT_EQ(point->call().a[1], kList);
        EXPECT_EQ(point->call().a[2], kM);
        EXPECT_EQ(point->call().a[3], c.point);
        ASSERT_EQ(spawn->count(), 1u);
        EXPECT_EQ(spawn->call().a[0], kF);
        EXPECT_EQ(spawn->call().a[1], f32_bits(1.5f));
        EXPECT_EQ(spawn->call().a[2], f32_bits(-2.0f));
        EXPECT_EQ(spawn->call().a[3], f32_bits(8.25f));
        ASSERT_EQ(sound->count(), 1u);
        EXPECT_EQ(sound->call().a[0], kO);  // played for the opponent
        EXPECT_EQ(sound->call().a[1], c.sound);
        ASSERT_EQ(rumble->count(), 1u);
        EXPECT_EQ(rumble->call().a[0], kF);
        EXPECT_EQ(rumble->call().a[1], 10u);
        EXPECT_EQ(rumble->call().a[2], 6u);
    }
}

TEST_F(ReactionSequenceTest, ModelVariantFollowsTheImpactCountAndTheDownBits) {
    const struct {
        uint32_t count;
        bool down;
        uint32_t variant;  // 0 none
    } cases[] = {
        {0, false, 0}, {0, true, 0}, {1, false, 2}, {2, false, 5}, {7, false, 5}, {1, true, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.down);
        fresh();
        put8(sym::battle_core::reaction_impact_count, c.count);
        if (c.down) set_flag_field(R, cb::kFlagDownMask, kDownShift, 1);
        partner(kA3, kImpact2);
        run_on(sym::battle_core::fighter_reaction_sequence);
        ASSERT_EQ(variant->count(), c.variant ? 1u : 0u);
        if (c.variant) {
            EXPECT_EQ(variant->call().a[0], kF);
            EXPECT_EQ(variant->call().a[2], c.variant);
        }
        // The repeat step counts the impact.
        EXPECT_EQ(get8(sym::battle_core::reaction_impact_count), c.count + 1);
    }
}

TEST_F(ReactionSequenceTest, RepeatStepLoopsBothAnimationsWhileRepeatsLastThenLetsThemRunOut) {
    const struct {
        int8_t repeats, after;
        bool looping;
    } cases[] = {{2, 1, true}, {1, 0, true}, {0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.repeats));
        fresh();
        put8(Q + cb::kBlowRepeat, static_cast<uint8_t>(c.repeats));
        put8(R + cb::kBlowRepeat, 4);  // the own count is not used
        const size_t logged = call_log().size();
        run_on(sym::battle_core::reaction_repeat_step);
        EXPECT_EQ(static_cast<int8_t>(get8(Q + cb::kBlowRepeat)), c.after);
        EXPECT_EQ(get8(R + cb::kBlowRepeat), 4u);
        EXPECT_EQ(get8(sym::battle_core::reaction_impact_count), 1u);
        testkit::Fake* used = c.looping ? set_loop : clear_loop;
        testkit::Fake* unused = c.looping ? clear_loop : set_loop;
        EXPECT_EQ(unused->count(), 0u);
        ASSERT_EQ(used->count(), 2u);
        EXPECT_EQ(used->call(0).a[0], kList);
        EXPECT_EQ(used->call(0).a[1], kM + 0x22);
        EXPECT_EQ(used->call(1).a[0], kList);
        EXPECT_EQ(used->call(1).a[1], kN + 0x22);
        // The opponent's objects are listed around its change, the own ones after.
        ASSERT_EQ(lists->count(), 2u);
        EXPECT_EQ(lists->call(0).a[0], kO);
        EXPECT_EQ(lists->call(1).a[0], kF);
        std::vector<uint32_t> order;
        for (size_t i = logged; i < call_log().size(); i++)
            if (call_log()[i] == used->vram() || call_log()[i] == lists->vram()) order.push_back(call_log()[i]);
        EXPECT_EQ(order, (std::vector<uint32_t>{used->vram(), lists->vram(), used->vram(), lists->vram()}));
    }
}

TEST_F(ReactionSequenceTest, FirstImpactWithNoRepeatsEndsTheLoopingOfBoth) {
    put8(Q + cb::kBlowRepeat, 0);
    partner(kA2, kImpact1);
    run_on(sym::battle_core::fighter_reaction_sequence);
    EXPECT_EQ(clear_loop->count(), 2u);
    EXPECT_EQ(set_loop->count(), 0u);
    EXPECT_EQ(get8(Q + cb::kBlowRepeat), 0u);
    EXPECT_EQ(get8(sym::battle_core::reaction_impact_count), 1u);
}

TEST_F(ReactionSequenceTest, SequenceEndClearsTheRecordAndHandsEachFighterOn) {
    const struct {
        bool is_partner;
        uint32_t stance, yaw, yaw_after, next;
    } cases[] = {
        {true, 0, 0x0100, 0x0100, sym::battle_core::fighter_reaction_partner_turn},
        {false, 0, 0x1E00, 0x0100, sym::battle_core::strike_return_neutral},
        {false, 3, 0x0100, 0x1E00, sym::battle_core::strike_return_neutral},  // mirrored: the other way
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.is_partner);
        fresh();
        sequence->returns(1);
        stance(R, c.stance);
        set_flag_field(R, kStepMask, kStepShift, 2);
        put32(R + cb::kFlags2, 0xF0000055u);
        put8(R + cb::kBlowRepeat, 3);
        put16(kRootF + 0x12, c.yaw);
        if (c.is_partner) {
            partner(kA1, 0);
        } else {
            reacting(6, kB1, 30);
        }
        run_on(sym::battle_core::fighter_reaction_sequence);
        ASSERT_EQ(sequence->count(), 1u);
        EXPECT_EQ(sequence->call().a[2], 0u);
        ASSERT_EQ(side_flag->count(), 2u);
        EXPECT_EQ(side_flag->call(1).a[1], 0u);
        EXPECT_EQ(flag_field(R, kStepMask, kStepShift), 0u);
        EXPECT_EQ(get32(R + cb::kFlags2), 0x00000055u);
        EXPECT_EQ(get8(R + cb::kBlowRepeat), 0u);
        EXPECT_EQ(get16(kRootF + 0x12), c.yaw_after);
        EXPECT_EQ(sent_to(kF), c.next);
        EXPECT_EQ(reverse->count(), 0u);
        if (!c.is_partner) {
            ASSERT_EQ(find->count(), 1u);
            EXPECT_EQ(find->call().a[0], R);
        }
    }
}

TEST_F(ReactionSequenceTest, ReactingFighterReversesPastFrame10AndTurnsRoundInState5) {
    const struct {
        uint32_t state, animation, frame, seq_state, hit_mark;
        bool reversed;
        uint32_t yaw_after;
    } cases[] = {
        {6, kB1, 11, 0, 0, true, 0x0100},
        {6, kB1, 10, 0, 0, false, 0x0100},
        {6, kB2, 30, 0, 0, false, 0x0100},
        // The exchange taken: never reverses.
        {6, kB1, 30, 0, 1, false, 0x0100},
        // State 5 reverses on its second entry and turns round on its frame 1.
        {5, kB1, 30, 0, 0, false, 0x0100},
        {5, kB2, 11, 0, 0, true, 0x0100},
        {5, kB2, 1, 0, 0, false, 0x1100},
        {5, kB2, 1, 3, 0, false, 0x0100},
        {5, kB2, 1, 0, 1, false, 0x1100},
        {4, kB2, 1, 0, 0, false, 0x0100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " " << std::hex << c.animation << std::dec << " " << c.frame);
        fresh();
        put16(kRootF + 0x12, 0x0100);
        put8(R + cb::kHitMark, c.hit_mark);
        reacting(c.state, c.animation, c.frame, c.seq_state);
        run_on(sym::battle_core::fighter_reaction_sequence);
        EXPECT_EQ(spawn->count() + hit_sound->count(), 0u);
        ASSERT_EQ(reverse->count(), c.reversed ? 1u : 0u);
        if (c.reversed) {
            EXPECT_EQ(reverse->call().a[0], kList);
            EXPECT_EQ(reverse->call().a[1], kM + 0x22);
            EXPECT_EQ(sent_to(kF), sym::battle_core::fighter_reaction_reverse_end);
        } else {
            EXPECT_EQ(go->count(), 0u);
        }
        EXPECT_EQ(get16(kRootF + 0x12), c.yaw_after);
    }
}

TEST_F(ReactionSequenceTest, ReverseEndWaitsForThePoseThenRestoresState5AndEnds) {
    put8(R + cb::kActionState, 5);
    put16(kRootF + 0x12, 0x1800);
    put_request(sym::battle_core::reaction_reverse_request, 0x0DEAD000, 0x00040100, 1.25f);
    run_on(sym::battle_core::fighter_reaction_reverse_end);
    EXPECT_EQ(animate->count(), 1u);
    EXPECT_EQ(go->count(), 0u);

    animate->returns(1);
    run_on(sym::battle_core::fighter_reaction_reverse_end);
    ASSERT_EQ(animate->count(), 3u);
    EXPECT_EQ(animate->call(2).a[0], kList);
    EXPECT_EQ(animate->call(2).a[1], kM);
    ASSERT_EQ(set_parts->count(), 1u);
    EXPECT_EQ(set_parts->call().a[0], kList);
    EXPECT_EQ(set_parts->call().a[1], kB1);
    EXPECT_EQ(set_parts->call().a[2], 0x00040100u);
    EXPECT_EQ(set_parts->call().a[3], f32_bits(1.25f));
    EXPECT_EQ(get16(kRootF + 0x12), 0x0800u);
    EXPECT_EQ(sent_to(kF), sym::battle::battle_fighter_stand);

    fresh();
    put8(R + cb::kActionState, 6);
    put16(kRootF + 0x12, 0x1800);
    animate->returns(1);
    run_on(sym::battle_core::fighter_reaction_reverse_end);
    EXPECT_EQ(animate->count(), 1u);
    EXPECT_EQ(set_parts->count(), 0u);
    EXPECT_EQ(get16(kRootF + 0x12), 0x1800u);
    EXPECT_EQ(sent_to(kF), sym::battle::battle_fighter_stand);
}

TEST_F(ReactionSequenceTest, PartnerTurnsByTheReactingFightersEntry) {
    for (uint32_t turned : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(turned);
        fresh();
        put32(kEntry, 0x57000000u | (turned << 17) | 0x00F9FFFFu);
        run_on(sym::battle_core::fighter_reaction_partner_turn);
        ASSERT_EQ(find->count(), 1u);
        EXPECT_EQ(find->call().a[0], Q);
        ASSERT_EQ(turn_start->count(), 1u);
        EXPECT_EQ(turn_start->call().a[0], kF);
        EXPECT_EQ(turn_start->call().a[1], kList);
        EXPECT_EQ(turn_start->call().a[2], 0xFFFFFC00u);
        EXPECT_EQ(turn_start->call().a[3], turned);
    }
}

}  // namespace
