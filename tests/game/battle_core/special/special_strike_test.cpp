// Special action 1: the wind-up's blend into the strike, the frames of the
// model variant and the strike flash, the one landing of the hit within reach
// (strictly), the opponent animations that avoid it, the quarter the victim
// faces, and the hand-back when the animation ends.
#include <gtest/gtest.h>

#include "../../battle/request_fakes.h"
#include "special_fixture.h"

namespace {

using namespace special_test;

constexpr uint32_t kStrikeId = 0x0190013C;
constexpr uint32_t kAxis = 0x0300;

class StrikeTest : public SpecialTest {
protected:
    void SetUp() override {
        SpecialTest::SetUp();
        also_fake({sym::battle::battle_fill_state_request, sym::kind_set_part19_fixed_with_sound,
                   sym::battle_core::strike_flash_spawn, sym::battle_core::fighter_hit_reaction_start,
                   sym::battle::battle_fighter_stand});
        faked(sym::battle::battle_fill_state_request).does([](uint8_t* r, MipsContext* c) {
            battle_test::fill_request(game::Guest(r, c), game::Guest(r, c).a2(), 0x00010010);
        });
        put16(sym::battle_axis, kAxis);
        putf(kA.node + 0x24, 1.0f);  // speed
        putf(kA.node + 0x58, 3.0f);  // reach
        putf(kA.node + 0x5C, 5.0f);  // reach in the mirrored stance
        putf(sym::battle_distance, 10.0f);
        put16(kB.model + 0x12, kAxis);
        set_anim(kB, 0x01900200);
    }
    size_t hits() { return calls_of(sym::battle_core::fighter_hit_reaction_start); }
};

TEST_F(StrikeTest, StartResetsTheModelAndWindsUp) {
    run(sym::battle_core::special_action1_start);
    ASSERT_EQ(calls_of(sym::model_blend_reset), 1u);
    EXPECT_EQ(faked(sym::model_blend_reset).call().a[0], kA.list);
    EXPECT_EQ(faked(sym::model_blend_reset).call().a[1], kA.node);
    EXPECT_EQ(next_handler(), sym::battle_core::special_action1_windup);
}

TEST_F(StrikeTest, WindupBlendsIntoTheStrikeOverSixFrames) {
    for (bool done : {false, true}) {
        SCOPED_TRACE(done);
        fresh();
        put8(kA.record + cr::kBodyContactCode, 7);
        faked(sym::model_animate_ex).returns(done ? 1 : 0);
        run(sym::battle_core::special_action1_windup);
        EXPECT_EQ(gait_of(kA.record), 1u);
        EXPECT_EQ(phase_of(kA.record), 1u);
        EXPECT_EQ(get8(kA.record + cr::kBodyContactCode), 0u);
        ASSERT_EQ(calls_of(sym::model_animate_ex), 1u);
        const auto& blend = faked(sym::model_animate_ex).call();
        EXPECT_EQ(blend.a[0], kA.list);
        EXPECT_EQ(blend.a[1], kA.node);
        EXPECT_EQ(blend.a[2], kStrikeId);
        EXPECT_EQ(blend.a[3], 0x00010010u);
        EXPECT_EQ(blend.stack[0], 0x3F800000u);
        EXPECT_EQ(blend.stack[1], 6u);
        EXPECT_EQ(next_handler(), done ? sym::battle_core::special_action1_strike : 0u);
    }
}

TEST_F(StrikeTest, GuardHandsOverBeforeTheWindup) {
    set_mode(kA.record, 5);
    put8(kA.record + cr::kBodyContactCode, 7);
    run(sym::battle_core::special_action1_windup);
    ASSERT_EQ(calls_of(sym::battle::battle_fighter_link_join), 1u);
    EXPECT_EQ(faked(sym::battle::battle_fighter_link_join).call().a[1], kA.process);
    EXPECT_EQ(get8(kA.record + cr::kBodyContactCode), 0u);  // cleared before the guard
    EXPECT_EQ(calls_of(sym::model_animate_ex), 0u);
    EXPECT_EQ(phase_of(kA.record), 0u);
}

TEST_F(StrikeTest, VariantOnTheThirdFrameAndFlashFromThirdToThirteenth) {
    putf(sym::battle_distance, 100.0f);  // out of reach
    struct Case {
        float speed;
        uint16_t frame;
        size_t variant, flash;
    };
    for (const Case& c : {Case{1.0f, 2, 0, 0}, Case{1.0f, 3, 1, 1}, Case{1.0f, 4, 0, 1}, Case{1.0f, 13, 0, 1},
                          Case{1.0f, 14, 0, 0}, Case{2.0f, 5, 0, 0}, Case{2.0f, 6, 1, 1}, Case{2.0f, 26, 0, 1},
                          Case{2.0f, 27, 0, 0}, Case{1.5f, 4, 1, 1}, Case{1.5f, 19, 0, 1}, Case{1.5f, 20, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.frame);
        fresh();
        putf(sym::battle_distance, 100.0f);
        putf(kA.node + 0x24, c.speed);
        put16(kA.node + 0x20, c.frame);
        run(sym::battle_core::special_action1_strike);
        EXPECT_EQ(calls_of(sym::kind_set_part19_fixed_with_sound), c.variant);
        if (c.variant) {
            const auto& v = faked(sym::kind_set_part19_fixed_with_sound).call();
            EXPECT_EQ(v.a[0], kA.process);
            EXPECT_EQ(v.a[1], kA.list);
            EXPECT_EQ(v.a[2], 4u);
        }
        EXPECT_EQ(calls_of(sym::battle_core::strike_flash_spawn), c.flash);
        EXPECT_EQ(hits(), 0u);
    }
}

TEST_F(StrikeTest, HitLandsOnlyBeyondHalfTheGap) {
    struct Case {
        float reach;
        bool mirrored;
        size_t hits;
    };
    // Gap 10.0: the normal reach at +0x58 or the mirrored one at +0x5C decides.
    for (const Case& c : {Case{5.0f, false, 0}, Case{5.0001f, false, 1}, Case{4.0f, false, 0}, Case{5.0f, true, 0},
                          Case{5.5f, true, 1}}) {
        SCOPED_TRACE(testing::Message() << c.reach << " " << c.mirrored);
        fresh();
        putf(kA.node + (c.mirrored ? 0x5C : 0x58), c.reach);
        putf(kA.node + (c.mirrored ? 0x58 : 0x5C), c.mirrored ? 100.0f : 0.0f);
        if (c.mirrored) put32(kA.record + cr::kFlags, 3u << 21);
        run(sym::battle_core::special_action1_strike);
        EXPECT_EQ(hits(), c.hits);
        EXPECT_EQ(phase_of(kA.record), c.hits ? 2u : 0u);
    }
}

TEST_F(StrikeTest, LandedHitReachesTheOpponentOnItsOwnObjects) {
    putf(kA.node + 0x58, 6.0f);
    run(sym::battle_core::special_action1_strike);
    ASSERT_EQ(hits(), 1u);
    const auto& hit = faked(sym::battle_core::fighter_hit_reaction_start).call();
    EXPECT_EQ(hit.a[0], kB.process);
    EXPECT_EQ(hit.a[1], sym::process_object_list);
    EXPECT_EQ(hit.a[2], 0u);
    EXPECT_EQ(hit.a[3], 1u);
    EXPECT_EQ(get8(kB.record + cr::kHitLevel), 4u);
    EXPECT_EQ(get8(kB.record + cr::kHitDirection), 0u);
    EXPECT_EQ(get8(kA.record + cr::kHitLevel), 0u);
    // The opponent's objects are listed for the reaction, the own ones after.
    const auto& lists = faked(sym::process_list_objects);
    ASSERT_EQ(lists.count(), 2u);
    EXPECT_EQ(lists.call(0).a[0], kB.process);
    EXPECT_EQ(lists.call(1).a[0], kA.process);
    EXPECT_EQ(calls_among({sym::process_list_objects, sym::battle_core::fighter_hit_reaction_start}),
              (std::vector<uint32_t>{sym::process_list_objects, sym::battle_core::fighter_hit_reaction_start,
                                     sym::process_list_objects}));
}

TEST_F(StrikeTest, HitLandsOnceAndNotDuringTheAvoidingAnimations) {
    putf(kA.node + 0x58, 6.0f);
    for (uint32_t id : {0x01900056u, 0x01900057u, 0x01900058u, 0x01900059u}) {
        SCOPED_TRACE(id);
        set_anim(kB, id);
        run(sym::battle_core::special_action1_strike);
        EXPECT_EQ(hits(), 0u);
        EXPECT_EQ(phase_of(kA.record), 0u);
    }
    set_anim(kB, 0x0190005A);
    run(sym::battle_core::special_action1_strike);
    EXPECT_EQ(hits(), 1u);
    run(sym::battle_core::special_action1_strike);
    run(sym::battle_core::special_action1_strike);
    EXPECT_EQ(hits(), 1u);
}

TEST_F(StrikeTest, DirectionIsTheQuarterTheVictimFaces) {
    struct Case {
        const Side& striker;
        const Side& victim;
        uint32_t yaw;
        uint32_t direction;
    };
    // Side A strikes along the axis, side B along the reversed axis.
    for (const Case& c : {Case{kA, kB, kAxis, 0}, Case{kA, kB, kAxis + 0x1000, 2}, Case{kA, kB, kAxis + 0x3FF, 0},
                          Case{kA, kB, kAxis + 0x400, 1}, Case{kA, kB, kAxis - 0x400, 0},
                          Case{kA, kB, kAxis - 0x401, 3}, Case{kA, kB, kAxis + 0xC00, 2},
                          Case{kB, kA, kAxis + 0x1000, 0}, Case{kB, kA, kAxis, 2}, Case{kB, kA, kAxis - 0x800, 1}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.yaw);
        fresh();
        putf(c.striker.node + 0x58, 6.0f);
        put16(c.victim.model + 0x12, static_cast<uint16_t>(c.yaw));
        run(sym::battle_core::special_action1_strike, c.striker);
        ASSERT_EQ(hits(), 1u);
        EXPECT_EQ(get8(c.victim.record + cr::kHitDirection), c.direction);
        EXPECT_EQ(faked(sym::battle_core::fighter_hit_reaction_start).call().a[0], c.victim.process);
        EXPECT_EQ(faked(sym::battle_core::fighter_hit_reaction_start).call().a[2], c.direction);
    }
}

TEST_F(StrikeTest, AnimationEndHandsTheFighterBack) {
    put32(kA.record + cr::kFlags, 0x0000E000);
    for (bool ends : {false, true}) {
        SCOPED_TRACE(ends);
        animation_ends(ends);
        run(sym::battle_core::special_action1_strike);
        EXPECT_EQ(gait_of(kA.record), ends ? 0u : 7u);
        EXPECT_EQ(next_handler(), ends ? sym::battle::battle_fighter_stand : 0u);
    }
}

TEST_F(StrikeTest, GuardStopsTheStrike) {
    for (int which = 0; which < 3; which++) {
        SCOPED_TRACE(which);
        fresh();
        putf(kA.node + 0x58, 6.0f);
        put16(kA.node + 0x20, 3);
        if (which == 0) put16(kA.record + cr::kHp, 0);
        if (which == 1) put8(sym::battle_phase, 15);
        if (which == 2) set_mode(kA.record, 5);
        run(sym::battle_core::special_action1_strike);
        EXPECT_EQ(hits() + calls_of(sym::battle_core::strike_flash_spawn) + calls_of(sym::model_animate), 0u);
        EXPECT_EQ(calls_of(sym::battle::battle_fighter_fall), which == 0 ? 1u : 0u);
        EXPECT_EQ(calls_of(sym::battle::battle_fighter_link_join), which == 2 ? 1u : 0u);
    }
}

}  // namespace
