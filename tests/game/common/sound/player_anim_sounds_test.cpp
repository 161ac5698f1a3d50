// The sound of a frame of the player's animations: hand-placed frames, the wall
// in front, the ground ahead and the ordinary footstep.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/common.h"
#include "testkit/guest.h"

namespace {

using game::f32_bits;

constexpr uint32_t kRequest = 0x80240000, kSound = 0x80240100, kVolume = 0x80240104;
constexpr uint32_t kPlayerObject = 0x80241000, kPlayerModel = 0x80241100;
constexpr uint32_t kScene = 0x31, kClass = 3;
constexpr uint8_t kMaterialHere = 2, kMaterialAhead = 5;
constexpr uint32_t kCallerSound = 0x0ABC, kFootstepMark = 0x0F00;

class PlayerAnimSoundTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        fake(sym::frame_count_scale).does([](uint8_t*, MipsContext* c) { c->r2 = c->r4 & 0xFFFF; });
        fake(sym::angle_sin).returns_f(0.5f);
        fake(sym::angle_cos).returns_f(0.25f);
        footstep_ = &fake(sym::common::footstep_select_player).does([this](uint8_t*, MipsContext* c) {
            put16(static_cast<uint32_t>(c->r5), kFootstepMark);
        });
        probe_ = &fake(sym::common::collision_probe_excl1_hit).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            put8(sym::game_state + 0x35A, wall_);
            if (ground_ahead_) put8(sym::game_state + 0x35B, kMaterialAhead);
            c->r2 = ground_ahead_ ? 1 : 0;
        });
        put32(sym::game_state + 0xE0, kPlayerObject);
        put32(kPlayerObject + 0x2C, kPlayerModel);
        put16(kPlayerModel + 0x12, 0x0400);
        put16(sym::game_state + 0x04, kScene);
        put8(sym::common::scene_footstep_class + kScene, kClass);
        put8(sym::game_state + 0x35B, kMaterialHere);
        for (uint8_t m : {kMaterialHere, kMaterialAhead}) {
            put16(sym::common::footstep_id_table + 16 * kClass + 2 * m, 0x600 + m);      // E0
            put16(sym::common::footstep_id_table + 16 * kClass + 2 * m + 8, 0x610 + m);  // E8
        }
        for (uint32_t i = 0; i < 6; i++) putf(sym::common::player_anim_sound_volumes + 4 * i, 0.25f * (i + 2));
    }
    // Runs one frame and answers S.
    uint32_t sound(uint32_t id, uint16_t frame, float scale = 1.0f, uint16_t flags = 0) {
        put32(kRequest, id);
        put16(kRequest + 4, frame);
        put16(kRequest + 6, flags);
        putf(kRequest + 8, scale);
        put16(kSound, kCallerSound);
        putf(kVolume, 1.0f);
        args({kRequest, kSound, kVolume, f32_bits(100.0f)});
        put32(static_cast<uint32_t>(ctx()->r29) + 0x10, f32_bits(50.0f));
        put32(static_cast<uint32_t>(ctx()->r29) + 0x14, f32_bits(-20.0f));
        run_at(sym::common::func_801DCDBC_10A790C);
        return get16(kSound);
    }
    testkit::Fake* footstep_ = nullptr;
    testkit::Fake* probe_ = nullptr;
    uint8_t wall_ = 0;
    bool ground_ahead_ = false;
};

TEST_F(PlayerAnimSoundTest, HandPlacedFrames) {
    constexpr uint32_t e0 = 0x600 + kMaterialHere, e8 = 0x610 + kMaterialHere;
    struct Case {
        uint32_t id;
        uint16_t frame;
        float scale;
        uint16_t flags;
        uint32_t sound;
    } cases[] = {
        {0x01680002, 13, 1.0f, 0, e8},           {0x01680002, 26, 2.0f, 0, e8},  // scaled frames follow the frame scale
        {0x01680002, 13, 2.0f, 0, kCallerSound}, {0x01680015, 30, 1.0f, 0, 0x68C},
        {0x0168001A, 40, 1.0f, 0, 0x677},        {0x01680030, 22, 1.0f, 0, 0x677},
        {0x0168001C, 12, 1.0f, 2, 0x677},        {0x0168001C, 1, 1.0f, 2, 0x677},
        {0x0168001C, 23, 1.0f, 2, kCallerSound}, {0x0168001C, 23, 1.0f, 0, 0x677},
        {0x0168001C, 1, 1.0f, 0, kCallerSound},  {0x01680020, 20, 1.0f, 0, e8},
        {0x01680020, 2, 1.0f, 0, kCallerSound},  {0x0168002B, 5, 2.0f, 0, 0x118},  // plain frames ignore the scale
        {0x01680031, 57, 1.0f, 0, 0x68C},        {0x0168003E, 28, 1.0f, 0, e8},
        {0x0168004E, 12, 1.0f, 0, e0},           {0x01680052, 2, 1.0f, 0, e0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sound(c.id, c.frame, c.scale, c.flags), c.sound) << std::hex << c.id << " " << std::dec << c.frame;
    }
    EXPECT_EQ(footstep_->count(), 0u);
    EXPECT_EQ(probe_->count(), 0u);
}

TEST_F(PlayerAnimSoundTest, WetGroundGivesTheOtherThud) {
    put16(sym::common::footstep_id_table + 16 * kClass + 2 * kMaterialHere, 0x674);
    EXPECT_EQ(sound(0x01680015, 10), 0x68Du);
}

TEST_F(PlayerAnimSoundTest, OtherAnimationsGetAFootstep) {
    for (uint32_t id : {0x01680001u, 0x01680053u, 0x01680003u, 0x01680041u, 0u}) {
        const size_t before = footstep_->count();
        EXPECT_EQ(sound(id, 13), kFootstepMark) << std::hex << id;
        ASSERT_EQ(footstep_->count(), before + 1);
        EXPECT_EQ(footstep_->calls().back().a[0], kRequest);
        EXPECT_EQ(footstep_->calls().back().a[1], kSound);
        EXPECT_EQ(footstep_->calls().back().a[2], kVolume);
    }
}

TEST_F(PlayerAnimSoundTest, VolumeIsSetEvenWithoutASoundFrame) {
    struct Case {
        uint32_t id;
        uint16_t frame;
        float volume;
        bool sounds;
    } cases[] = {
        {0x0168003F, 10, 0.5f, false}, {0x0168003F, 21, 0.5f, true}, {0x01680040, 18, 0.75f, true},
        {0x0168004C, 2, 1.0f, false},  {0x0168004D, 1, 1.25f, true}, {0x0168004E, 3, 1.5f, false},
        {0x01680051, 2, 1.75f, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sound(c.id, c.frame) != kCallerSound, c.sounds) << std::hex << c.id;
        EXPECT_EQ(getf(kVolume), c.volume) << std::hex << c.id;
    }
    // Other cases leave the volume alone.
    sound(0x01680002, 13);
    EXPECT_EQ(getf(kVolume), 1.0f);
}

TEST_F(PlayerAnimSoundTest, WallInFrontByItsAttribute) {
    for (auto [attribute, expected] : std::vector<std::pair<uint8_t, uint32_t>>{
             {0, kCallerSound}, {3, 0x6A8}, {4, 0x6A7}, {10, 0x6A7}, {7, kCallerSound}}) {
        wall_ = attribute;
        EXPECT_EQ(sound(0x0168001E, 8, 2.0f), expected) << int(attribute);
    }
    // The probe runs 10 ahead along the player's facing at the actor's height.
    const testkit::FakeCall& c = probe_->calls().back();
    EXPECT_EQ(c.f12, 100.0f);
    EXPECT_EQ(c.f14, 50.0f);
    EXPECT_EQ(c.a[2], f32_bits(-20.0f));
    EXPECT_EQ(c.a[3], f32_bits(105.0f));
    EXPECT_EQ(c.stack[0], f32_bits(50.0f));
    EXPECT_EQ(c.stack[1], f32_bits(-17.5f));
    wall_ = 3;
    EXPECT_EQ(sound(0x0168001F, 9), 0x6A8u);
    EXPECT_EQ(sound(0x0168002F, 15), 0x6A8u);
    EXPECT_EQ(sound(0x01680020, 18, 1.0f, 2), 0x6A8u);
    const size_t probes = probe_->count();
    EXPECT_EQ(sound(0x0168001F, 8), kCallerSound);
    EXPECT_EQ(probe_->count(), probes);
}

TEST_F(PlayerAnimSoundTest, GroundAhead) {
    constexpr uint32_t e8_here = 0x610 + kMaterialHere, e8_ahead = 0x610 + kMaterialAhead;
    // Over a gap: 0x01680026 keeps the ground it stands on, 0x01680023 is silent.
    ground_ahead_ = false;
    EXPECT_EQ(sound(0x01680026, 16), e8_here);
    EXPECT_EQ(sound(0x01680023, 22), kCallerSound);
    // Ground ahead: its material.
    ground_ahead_ = true;
    EXPECT_EQ(sound(0x01680023, 34), e8_ahead);
    const testkit::FakeCall& c = probe_->calls().back();
    EXPECT_EQ(c.f12, 101.5f);  // 3 ahead
    EXPECT_EQ(c.f14, 70.0f);
    EXPECT_EQ(c.a[2], f32_bits(-19.25f));
    EXPECT_EQ(c.a[3], f32_bits(101.5f));
    EXPECT_EQ(c.stack[0], f32_bits(40.0f));
    EXPECT_EQ(c.stack[1], f32_bits(-19.25f));
    put8(sym::game_state + 0x35B, kMaterialHere);
    EXPECT_EQ(sound(0x01680026, 50), e8_ahead);
    EXPECT_EQ(probe_->calls().back().f12, 102.5f);  // 5 ahead
}

}  // namespace
