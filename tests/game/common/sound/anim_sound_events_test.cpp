// The animation sound events of a kind actor: the change test, the scene
// bound, the camera's line of sight, the ground test and the choice by kind.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using game::bits_f32;
using game::f32_bits;

constexpr uint32_t kProcess = 0x80240000, kObject = 0x80240100, kModel = 0x80240200, kAnim = 0x80240300;
constexpr uint32_t kPlayerObject = 0x80241000, kPlayerModel = 0x80241100;
constexpr uint32_t kCameraObject = 0x80241200, kCameraRecord = 0x80241300;
constexpr uint32_t kScene = 100, kClass = 3, kMaterial = 2;
constexpr uint32_t kWalk = 0x01680002;

class AnimSoundEventsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kProcess + 0x24, kObject);
        put32(kObject + 0x2C, kModel);
        point(kModel, 1.0f, 2.0f, 3.0f);
        put32(sym::game_state + 0xE0, kPlayerObject);
        put32(kPlayerObject + 0x2C, kPlayerModel);
        put16(kPlayerModel + 0x12, 0x0400);
        put32(sym::game_state + 0xE8, kCameraObject);
        put32(kCameraObject + 0x2C, kCameraRecord);
        point(kCameraRecord + 0x2C, 50.0f, 60.0f, 70.0f);  // the eye at +0x30
        put16(sym::game_state + 0x04, kScene);
        put8(sym::game_state + 0x35B, kMaterial);
        put8(sym::common::scene_footstep_class + kScene, kClass);
        put16(sym::common::footstep_id_table + 16 * kClass + 8 + 2 * kMaterial, 0x67B);
        putf(sym::common::kind46_step_volume, 0.6f);
        animation(kWalk, 1, 48);
        putf(kAnim + 0x24, 1.0f);

        play_ = &fake(sym::common::sound_play_at).records_stack(1);
        ground_ = &fake(sym::common::collision_probe_excl1_hit).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            c->r2 = ground_hits_ > 0 ? (ground_hits_--, 1) : 0;
        });
        sight_ = &fake(sym::collision_probe_excl2).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            c->r2 = wall_ ? 1 : 0;
        });
        fake(sym::angle_sin).returns_f(0.6f);
        fake(sym::angle_cos).returns_f(0.8f);
        fake(sym::battle_flag_get).does([this](uint8_t*, MipsContext* c) { c->r2 = battle_; });
        fake(sym::frame_count_scale).does([](uint8_t*, MipsContext* c) { c->r2 = c->r4 & 0xFFFF; });
        select_ = &fake(sym::common::footstep_select).does([this](uint8_t*, MipsContext* c) {
            put16(static_cast<uint32_t>(c->r6), 0x111);
            putf(static_cast<uint32_t>(c->r7), 0.5f);
        });
        variant_ = &fake(sym::common::footstep_select_variant).records_stack(1).does([this](uint8_t*, MipsContext* c) {
            put16(static_cast<uint32_t>(c->r6), 0x900 + get32(static_cast<uint32_t>(c->r29) + 16));
        });
        player_ = &fake(sym::common::func_801DCDBC_10A790C).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            put16(static_cast<uint32_t>(c->r5), player_sound_);
        });
        lookup_ = &fake(sym::common::anim_frame_sound_lookup).does([this](uint8_t*, MipsContext* c) {
            c->r2 = lookup_sound_;
        });
        pair_ = &fake(sym::common::anim_sound_pair_play).records_stack(2).returns(0x333);
        flag_b_ =
            &fake(sym::common::ground_flag_b_get).does([this](uint8_t*, MipsContext* c) { c->r2 = flag_b_value_; });
    }
    void point(uint32_t at, float x, float y, float z) {
        putf(at + 4, x);
        putf(at + 8, y);
        putf(at + 12, z);
    }
    void animation(uint32_t id, uint16_t frame, uint16_t kind) {
        put32(kAnim + 0x1C, id);
        put16(kAnim + 0x20, frame);
        put16(kAnim + 0x0E, kind);
    }
    void run_events() { call(sym::common::func_801DE7EC_10A933C, {kProcess, kAnim}); }
    // The sounds played, as (id, volume factor), each at the actor's model.
    std::vector<std::pair<uint32_t, float>> played() const {
        std::vector<std::pair<uint32_t, float>> out;
        for (const auto& c : play_->calls()) {
            EXPECT_EQ(bits_f32(c.a[0]), 1.0f);
            EXPECT_EQ(bits_f32(c.a[1]), 2.0f);
            EXPECT_EQ(bits_f32(c.a[2]), 3.0f);
            out.push_back({c.a[3], bits_f32(c.stack[0])});
        }
        return out;
    }
    using Played = std::vector<std::pair<uint32_t, float>>;

    int ground_hits_ = 100;
    bool wall_ = false;
    uint32_t battle_ = 0, player_sound_ = 0, lookup_sound_ = 0, flag_b_value_ = 0;
    testkit::Fake *play_ = nullptr, *ground_ = nullptr, *sight_ = nullptr, *select_ = nullptr, *variant_ = nullptr;
    testkit::Fake *player_ = nullptr, *lookup_ = nullptr, *pair_ = nullptr, *flag_b_ = nullptr;
};

TEST_F(AnimSoundEventsTest, SameFrameTwiceGivesOneSound) {
    run_events();
    run_events();
    EXPECT_EQ(played(), (Played{{0x111, 0.5f}}));
    EXPECT_EQ(get32(kProcess + 0x6C), kWalk);
    EXPECT_EQ(get16(kProcess + 0x70), 1u);
    // A new animation at the same frame number is a change.
    animation(kWalk + 1, 1, 48);
    run_events();
    EXPECT_EQ(play_->count(), 2u);
}

TEST_F(AnimSoundEventsTest, ScenesFrom220AreSilentAndKeepTheLastFrame) {
    put16(sym::game_state + 0x04, 220);
    run_events();
    EXPECT_EQ(play_->count(), 0u);
    EXPECT_EQ(get32(kProcess + 0x6C), 0u);
    put16(sym::game_state + 0x04, 219);
    run_events();
    EXPECT_EQ(play_->count(), 1u);
}

TEST_F(AnimSoundEventsTest, CameraLineOfSight) {
    struct Case {
        uint8_t actor_class;
        uint16_t kind, mode;
        uint32_t id;
        bool wall, probed, heard;
    } cases[] = {
        {3, 48, 0, kWalk, true, true, false},      {4, 48, 0, kWalk, false, true, true},
        {3, 48, 10, kWalk, true, false, true},     {5, 48, 0, kWalk, true, false, true},
        {3, 50, 0, kWalk, true, false, true},      {3, 0x149, 0, kWalk, true, false, true},
        {3, 0x80F8, 0, kWalk, true, false, true},  {3, 0xF8, 0, kWalk, true, false, true},
        {3, 48, 0, 0x01910008, true, false, true},
    };
    uint16_t frame = 1;
    for (const auto& c : cases) {
        put8(kAnim + 0x74, c.actor_class);
        put16(sym::game_state + 0x2C, c.mode);
        wall_ = c.wall;
        const size_t probes = sight_->count(), sounds = play_->count();
        animation(c.id, ++frame, c.kind);
        run_events();
        EXPECT_EQ(sight_->count() - probes, c.probed ? 1u : 0u) << c.kind;
        EXPECT_EQ(play_->count() - sounds, c.heard ? 1u : 0u) << c.kind;
    }
    const auto& s = sight_->call();
    EXPECT_EQ(s.f12, 50.0f);
    EXPECT_EQ(s.f14, 60.0f);
    EXPECT_EQ(bits_f32(s.a[2]), 70.0f);
    EXPECT_EQ(bits_f32(s.a[3]), 1.0f);
    EXPECT_EQ(bits_f32(s.stack[0]), 3.0f);
    EXPECT_EQ(bits_f32(s.stack[1]), 3.0f);
}

TEST_F(AnimSoundEventsTest, GroundBelowOrAheadAlongThePlayersYaw) {
    ground_hits_ = 0;
    run_events();
    EXPECT_EQ(play_->count(), 0u);
    ASSERT_EQ(ground_->count(), 2u);
    const auto& down = ground_->call(0);
    EXPECT_EQ(down.f12, 1.0f);
    EXPECT_EQ(down.f14, 22.0f);
    EXPECT_EQ(bits_f32(down.stack[0]), -8.0f);
    const auto& ahead = ground_->call(1);
    EXPECT_EQ(ahead.f12, static_cast<float>(1.0 + 5.0 * static_cast<double>(0.6f)));
    EXPECT_EQ(bits_f32(ahead.a[2]), static_cast<float>(3.0 + 5.0 * static_cast<double>(0.8f)));
    EXPECT_EQ(bits_f32(ahead.a[3]), ahead.f12);
    EXPECT_EQ(bits_f32(ahead.stack[1]), bits_f32(ahead.a[2]));
    // Ahead is enough; and the airborne animation is heard over nothing.
    ground_hits_ = 0;
    animation(kWalk, 2, 48);
    ground_->does([](uint8_t*, MipsContext* c) { c->r2 = c->f12.fl != 1.0f ? 1 : 0; });
    run_events();
    EXPECT_EQ(play_->count(), 1u);
    ground_->does([](uint8_t*, MipsContext* c) { c->r2 = 0; });
    animation(0x0168001F, 3, 48);
    run_events();
    EXPECT_EQ(play_->count(), 2u);
}

TEST_F(AnimSoundEventsTest, OwnAnimationSoundsComeBeforeTheGroundTest) {
    ground_hits_ = 0;
    struct Case {
        uint32_t id;
        uint16_t frame;
        float scale;
        uint32_t sound;
    } cases[] = {
        {0x0168000F, 12, 1.0f, 0x68E}, {0x0168000F, 32, 1.0f, 0x68E}, {0x0168000F, 13, 1.0f, 0},
        {0x0168000F, 6, 0.5f, 0x68E},  {0x0168000F, 16, 0.5f, 0x68E}, {0x0168000D, 0, 1.0f, 0x1FD},
        {0x0168000D, 1, 1.0f, 0},
    };
    Played want;
    for (const auto& c : cases) {
        putf(kAnim + 0x24, c.scale);
        animation(c.id, c.frame, 48);
        run_events();
        want.push_back({c.sound, 1.0f});  // played even when there is no sound
    }
    EXPECT_EQ(played(), want);
    EXPECT_EQ(ground_->count(), 0u);
}

TEST_F(AnimSoundEventsTest, ChoiceByKind) {
    struct Case {
        uint16_t kind;
        uint32_t battle, id;
        uint16_t frame;
        uint32_t other;  // the player sound, the frame lookup or the second ground flag
        uint32_t sound;
        float volume;
    } cases[] = {
        {41, 1, kWalk, 1, 0, 0x111, 0.5f},
        {41, 0, kWalk, 1, 0x222, 0x222, 1.0f},
        {283, 2, kWalk, 1, 0x222, 0, 0},
        {42, 1, kWalk, 1, 0, 0, 0},
        {43, 0, kWalk, 1, 0, 0, 0},
        {49, 1, kWalk, 1, 0, 0x111, 0.5f},
        {46, 0, 0x019100CF, 20, 0, 0x67B, 0.6f},
        {46, 0, 0x019100CF, 21, 0, 0, 0},
        {46, 1, kWalk, 1, 0, 0x111, 0.5f},
        {0x4057, 0, kWalk, 1, 0, 0x111, 0.5f},
        {50, 0, 0x03200015, 11, 0, 0x684, 1.0f},
        {50, 0, 0x03200015, 12, 0, 0x111, 0.5f},
        {51, 0, kWalk, 1, 1, 0x6BE, 0.5f},
        {52, 0, kWalk, 1, 0, 0x6BC, 0.5f},
        {80, 1, kWalk, 1, 0, 0x902, 1.0f},
        {80, 0, kWalk, 1, 0x673, 0x673, 1.0f},
        {80, 0, kWalk, 1, 0x123, 0x654, 1.0f},
        {80, 0, kWalk, 1, 0, 0, 0},
        {81, 0, kWalk, 1, 0x444, 0x444, 1.0f},
        {81, 0, kWalk, 1, 0, 0x902, 1.0f},
        {88, 0, 0x01910016, 36, 0, 0x662, 1.0f},
        {244, 0, kWalk, 1, 0, 0x900, 1.0f},
        {246, 0, kWalk, 1, 0, 0x901, 1.0f},
        {999, 0, kWalk, 1, 0, 0x902, 1.0f},
        {0x80F8, 0, kWalk, 1, 0, 0x333, 1.0f},
        {248, 0, kWalk, 1, 0, 0x333, 1.0f},
    };
    uint16_t bump = 0;
    for (const auto& c : cases) {
        battle_ = c.battle;
        player_sound_ = c.other;
        lookup_sound_ = c.other;
        flag_b_value_ = c.other;
        animation(c.id, c.frame, c.kind);
        put32(kProcess + 0x6C, ++bump);  // always a change
        const size_t before = play_->count();
        run_events();
        if (c.sound == 0) {
            EXPECT_EQ(play_->count(), before) << c.kind;
            continue;
        }
        ASSERT_EQ(play_->count(), before + 1) << c.kind;
        EXPECT_EQ(played().back(), (std::pair<uint32_t, float>{c.sound, c.volume})) << c.kind;
    }
}

TEST_F(AnimSoundEventsTest, SoundPairAndFrameTableOfKind248ByScene) {
    animation(kWalk, 1, 0x80F8);
    run_events();
    ASSERT_EQ(pair_->count(), 1u);
    EXPECT_EQ(pair_->call().a[0], kAnim + 0x1C);
    EXPECT_EQ(bits_f32(pair_->call().a[1]), 1.0f);
    EXPECT_EQ(pair_->call().stack[1], 1u);

    animation(kWalk, 2, 248);
    run_events();
    ASSERT_EQ(pair_->count(), 2u);
    EXPECT_EQ(pair_->call(1).stack[1], 0u);

    put16(sym::game_state + 0x04, 19);
    lookup_sound_ = 0x555;
    animation(kWalk, 3, 248);
    run_events();
    ASSERT_EQ(lookup_->count(), 1u);
    EXPECT_EQ(lookup_->call().a[1], sym::common::anim_sound_table_b);
    EXPECT_EQ(played().back(), (std::pair<uint32_t, float>{0x555, 1.5f}));
}

}  // namespace
