// The pose hit (flinch, recovery, collapse), the fall out of the field and the
// game-over wait with its scene request.
#include <gtest/gtest.h>

#include "damage_fixture.h"

namespace damage_test {
namespace {

constexpr uint32_t kAmount = sym::companion::field_damage_amount;
constexpr uint32_t kPoses = sym::companion::field_pose_hit_poses;
constexpr uint32_t kTimer = sym::companion::field_game_over_timer;
constexpr uint32_t kReacted = 0x1680037, kHeld = 0x1680017;

class PoseHitTest : public DamageTest {
protected:
    void SetUp() override {
        DamageTest::SetUp();
        putd(sym::companion::field_pose_heavy_fraction, 0.25);  // strong above 25 of 100
        pad_ = &fake(sym::pad_reset_auto_repeat_all);
        scene_ = &fake(sym::func_8012FE50_1028620).records_stack(1);
        for (uint32_t i = 0; i < 4; i++) put_record(kPoses + 12 * i, {0x1700000 + i, 0, 0, 1.0f});
    }
    // Every blend reaches animation `id`.
    void blend_reaches(uint32_t id) {
        blend_->does([this, id](uint8_t*, MipsContext*) { put32(kAnimation + 0x1C, id); });
    }
    testkit::Fake *pad_, *scene_;
};

TEST_F(PoseHitTest, FlinchRumblesAndBlendsByWeightAndPoseFlag) {
    struct Case {
        int16_t amount;
        uint8_t pose_flag;
        uint32_t strength, length, record, frames;
    };
    for (const Case& c :
         {Case{25, 0, 3, 5, kPoses, 5}, Case{26, 1, 7, 6, kPoses + 12, 15}, Case{-40, 1, 3, 5, kPoses + 12, 5}}) {
        SCOPED_TRACE(c.amount);
        put16(kAmount, static_cast<uint16_t>(c.amount));
        put8(sym::companion::field_hit_pose_flag, c.pose_flag);
        set_current(0x1680015, 3);
        const size_t blends = blend_->count(), rumbles = rumble_->count();
        step(sym::companion::field_pose_hit_react);
        ASSERT_EQ(rumble_->count(), rumbles + 1);
        EXPECT_EQ(rumble_->calls().back().a[1], c.strength);
        EXPECT_EQ(rumble_->calls().back().a[2], c.length);
        ASSERT_EQ(blend_->count(), blends + 1);
        const auto& b = blend_->calls().back();
        EXPECT_EQ(b.a[2], get32(c.record));
        EXPECT_EQ(b.stack[1], c.frames);
        // Not yet at the reaction: nothing taken, nowhere to go.
        EXPECT_EQ(child_->count(), 0u);
        EXPECT_EQ(goto_->count(), 0u);
        EXPECT_EQ(get16(kGaugeNow), 60u);
    }
}

TEST_F(PoseHitTest, ReactionTakesTheAmountAndRecovers) {
    blend_reaches(kReacted);
    for (int16_t amount : {int16_t{0}, int16_t{59}}) {
        SCOPED_TRACE(amount);
        put16(kGaugeNow, 60);
        put16(kAmount, static_cast<uint16_t>(amount));
        put8(kChild + 0x96, 0xAA);
        put8(kChild + 0x97, 0xAA);
        step(sym::companion::field_pose_hit_react);
        EXPECT_EQ(get16(kGaugeNow), static_cast<uint32_t>(60 - amount));
        EXPECT_EQ(get16(kChild + 0x94), static_cast<uint32_t>(amount));
        EXPECT_EQ(get8(kChild + 0x96), 0u);
        EXPECT_EQ(get8(kChild + 0x97), 0u);
        EXPECT_EQ(went_to(), sym::companion::field_pose_hit_recover);
        EXPECT_TRUE(started().empty());
    }
}

TEST_F(PoseHitTest, LethalReactionCollapsesWithTheMirrorKept) {
    for (uint16_t flags : {uint16_t{0x0010}, uint16_t{0x0003}}) {
        SCOPED_TRACE(flags);
        blend_->does([this, flags](uint8_t*, MipsContext*) { set_current(kReacted, 9, flags); });
        put16(kGaugeNow, 60);
        put16(kAmount, 60);  // equal to the gauge: lethal
        step(sym::companion::field_pose_hit_react);
        EXPECT_EQ(current(), (Record{0x1680038, 0, static_cast<uint16_t>(flags & 0x10), 8.0f}));
        ASSERT_FALSE(started().empty());
        EXPECT_EQ(started().back(), 0x1680038u);
        EXPECT_EQ(get16(kGaugeNow), 0u);
        EXPECT_EQ(went_to(), sym::companion::field_pose_hit_collapse);
    }
}

TEST_F(PoseHitTest, DamageTakenWithoutAFreeProcess) {
    child_->returns(0);
    blend_reaches(kReacted);
    put16(kAmount, 20);
    step(sym::companion::field_pose_hit_react);
    EXPECT_EQ(get16(kGaugeNow), 40u);
    EXPECT_EQ(went_to(), sym::companion::field_pose_hit_recover);
}

TEST_F(PoseHitTest, RecoveryBlendsBackAndGuardsAgainstHits) {
    put32(kProcess + 0x2C, 0x01);
    put8(gs(0x230), 1);
    put8(sym::companion::field_hit_saved_flag, 0);
    put16(kStatus, 0x1000 | 0x0100 | 0x0080);
    for (uint16_t flags : {uint16_t{0}, uint16_t{0x10}}) {
        SCOPED_TRACE(flags);
        set_current(0x1900001, 4, flags);
        step(sym::companion::field_pose_hit_recover);
        const auto& b = blend_->calls().back();
        EXPECT_EQ(b.a[2], get32(flags ? kPoses + 36 : kPoses + 24));
        EXPECT_EQ(b.stack[1], 15u);
        EXPECT_EQ(goto_->count(), 0u);
    }
    blend_reaches(kHeld);
    step(sym::companion::field_pose_hit_recover);
    EXPECT_EQ(get32(kProcess + 0x2C), 0xE1u);
    EXPECT_EQ(get16(sym::field::player_status_timer), 90u);
    EXPECT_EQ(get16(kStatus), 0x2180u);
    EXPECT_EQ(get8(gs(0x230)), 1u);  // the hit's 1 stays
    EXPECT_EQ(went_to(), sym::field::func_801E5010_10AF0D0);
}

TEST_F(PoseHitTest, CollapseEndsInTheGameOver) {
    put8(kTimer, 9);
    step(sym::companion::field_pose_hit_collapse);
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(sound_->count(), 0u);
    ended_ = 1;
    step(sym::companion::field_pose_hit_collapse);
    EXPECT_EQ(get8(kTimer), 0u);
    ASSERT_EQ(sound_->count(), 1u);
    EXPECT_EQ(sound_->call().a[0], 10u);
    EXPECT_EQ(went_to(), sym::companion::field_game_over);
}

class FalloutTest : public PoseHitTest {
protected:
    void SetUp() override {
        PoseHitTest::SetUp();
        putf(kCamera + 0x30, 1.0f);
        putf(kCamera + 0x34, 2.0f);
        putf(kCamera + 0x38, 3.0f);
        putf(kProcess + 0x40, 0.5f);
        putf(kProcess + 0x44, -1.5f);
        putf(kProcess + 0x48, 2.0f);
        put16(gs(0x04), 12);
    }
    // The shot's tag and number, with the eye and look-at it was given.
    void expect_player_shot(size_t i, uint32_t tag, uint32_t number) {
        const auto& s = shot_->call(i);
        EXPECT_EQ(s.a[0], tag);
        EXPECT_EQ(s.a[1], number);
        EXPECT_EQ(s.a[2], kProcess);
        EXPECT_EQ(s.a[3], 0u);
        const std::vector<uint32_t> want = {1,
                                            game::f32_bits(10.0f),
                                            game::f32_bits(1.0f),
                                            game::f32_bits(2.0f),
                                            game::f32_bits(3.0f),
                                            game::f32_bits(10.0f),
                                            game::f32_bits(10.5f),
                                            game::f32_bits(18.5f),
                                            game::f32_bits(32.0f),
                                            game::f32_bits(0.0f),
                                            game::f32_bits(35.0f),
                                            0xFFFFFFFF,
                                            0xFFFFFFFF};
        EXPECT_EQ(s.stack, want);
    }
};

TEST_F(FalloutTest, FalloutShootsTheCameraAndSoundsThenGameOver) {
    put8(kTimer, 7);
    step(sym::companion::field_fallout_start);
    EXPECT_EQ(get8(kTimer), 0u);
    ASSERT_EQ(shot_->count(), 1u);
    expect_player_shot(0, sym::companion::field_fallout_start_shot_tag, 878);
    ASSERT_EQ(hit_sound_->count(), 1u);
    EXPECT_EQ(hit_sound_->call().a[1], 6u);
    EXPECT_EQ(sound_->count(), 0u);  // sound 10 is left to the next state
    EXPECT_EQ(went_to(), sym::companion::field_fallout_end);

    put8(kTimer, 7);
    step(sym::companion::field_fallout_end);
    EXPECT_EQ(animate_->count(), 1u);
    ASSERT_EQ(shot_->count(), 2u);
    expect_player_shot(1, sym::companion::field_fallout_end_shot_tag, 897);
    EXPECT_EQ(get8(kTimer), 0u);
    ASSERT_EQ(sound_->count(), 1u);
    EXPECT_EQ(sound_->call().a[0], 10u);
    EXPECT_EQ(went_to(), sym::companion::field_game_over);
}

TEST_F(FalloutTest, GameOverRequestsTheSceneOnTheTwentySecondFrame) {
    set_current(0x1900077, 30, 0x0004);
    put16(sym::system_work + 0xA6, 0x1234);
    for (int frame = 1; frame <= 21; frame++) step(sym::companion::field_game_over);
    EXPECT_EQ(get8(kTimer), 21u);
    EXPECT_EQ(scene_->count(), 0u);
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(shot_->count(), 21u);

    step(sym::companion::field_game_over);
    EXPECT_EQ(shot_->count(), 22u);
    expect_player_shot(21, sym::companion::field_game_over_shot_tag, 924);
    EXPECT_EQ(get16(kAnimation + 0x22), 0x0100u);
    ASSERT_EQ(parts_->count(), 1u);
    EXPECT_EQ(parts_->call().a[2], (30u << 16) | 0x0100u);
    EXPECT_EQ(get16(sym::system_work + 0xA6), 0u);
    EXPECT_EQ(pad_->count(), 1u);
    ASSERT_EQ(scene_->count(), 1u);
    const auto& s = scene_->call();
    EXPECT_EQ(std::vector<uint32_t>({s.a[0], s.a[1], s.a[2], s.a[3], s.stack[0]}),
              std::vector<uint32_t>({8, 117, 4, 4, 0}));
    EXPECT_EQ(went_to(), sym::companion::func_8037B9E4_1304FF4);
}

TEST_F(FalloutTest, SceneWithItsOwnCameraTakesNoShot) {
    put16(gs(0x04), 56);
    step(sym::companion::field_fallout_start);
    step(sym::companion::field_fallout_end);
    for (int frame = 0; frame < 22; frame++) step(sym::companion::field_game_over);
    EXPECT_EQ(shot_->count(), 0u);
    EXPECT_EQ(hit_sound_->count(), 1u);
    EXPECT_EQ(scene_->count(), 1u);
}

}  // namespace
}  // namespace damage_test
