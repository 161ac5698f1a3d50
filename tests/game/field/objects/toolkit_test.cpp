// The field objects' toolkit: proximity flag and tests, animation sound,
// camera blend, ground gap, spawn point and roam target, point helpers.
#include <gtest/gtest.h>

#include "object_kit_fixture.h"

namespace object_kit_test {
namespace {

class ProximityTest : public ObjectKitTest {
protected:
    void SetUp() override {
        ObjectKitTest::SetUp();
        place(kModel, 0.0f, 100.0f, 0.0f);
    }
    testkit::Fake& near(bool is_near) { return fake(sym::process_near_player).returns(is_near ? 1 : 0); }
    uint8_t flag() const { return get8(sym::field::field_proximity_flag); }
};

TEST_F(ProximityTest, FlagGetterAndSetterUseTheLowByte) {
    call(sym::field::field_proximity_flag_set, {0x1FF});
    EXPECT_EQ(flag(), 0xFF);
    EXPECT_EQ(call(sym::field::field_proximity_flag_get), 1u);
    call(sym::field::field_proximity_flag_set, {0x100});
    EXPECT_EQ(flag(), 0);
    EXPECT_EQ(call(sym::field::field_proximity_flag_get), 0u);
}

TEST_F(ProximityTest, HeightWindowsOfTheThreeTests) {
    struct Case {
        uint32_t routine;
        bool near;
        float player_y;
        uint16_t status;
        int16_t height;
        uint32_t result;
    };
    const Case cases[] = {
        // Level: 15 in height, 25 while the player's bit 0x200 is set.
        {sym::field::field_player_near_level, true, 114.9f, 0, 0, 1},
        {sym::field::field_player_near_level, true, 85.0f, 0, 0, 0},
        {sym::field::field_player_near_level, true, 80.0f, 0, 0, 0},
        {sym::field::field_player_near_level, true, 80.0f, 0x200, 0, 1},
        {sym::field::field_player_near_level, true, 125.0f, 0x200, 0, 0},
        {sym::field::field_player_near_level, false, 100.0f, 0, 0, 0},
        // Beneath: below by more than 0 and less than the height + 10.
        {sym::field::field_player_near_beneath, true, 71.0f, 0, 20, 1},
        {sym::field::field_player_near_beneath, true, 70.0f, 0, 20, 0},
        {sym::field::field_player_near_beneath, true, 100.0f, 0, 20, 0},
        {sym::field::field_player_near_beneath, true, 101.0f, 0, 20, 0},
        {sym::field::field_player_near_beneath, true, 95.0f, 0, -6, 0},
        {sym::field::field_player_near_beneath, false, 95.0f, 0, 20, 0},
        // Far beneath: outside the radius and below by less than 60.
        {sym::field::field_player_far_beneath, false, 41.0f, 0, 0, 1},
        {sym::field::field_player_far_beneath, false, 40.0f, 0, 0, 0},
        {sym::field::field_player_far_beneath, false, 100.0f, 0, 0, 0},
        {sym::field::field_player_far_beneath, true, 90.0f, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.routine << std::dec << " y " << c.player_y);
        put8(sym::field::field_proximity_flag, 0);
        place(kPlayerModel, 3.0f, c.player_y, 4.0f);
        put16(sym::player_status_flags, c.status);
        put16(kProcess + 0x92, static_cast<uint16_t>(c.height));
        auto& probe = near(c.near);
        EXPECT_EQ(call(c.routine, {kProcess, f32_bits(12.5f)}), c.result);
        ASSERT_EQ(probe.count(), 1u);
        EXPECT_EQ(probe.call().a[0], kProcess);
        EXPECT_EQ(bits_f32(probe.call().a[1]), 12.5f);
        EXPECT_EQ(flag(), c.result);
    }
}

class AnimSoundTest : public ObjectKitTest {
protected:
    void SetUp() override {
        ObjectKitTest::SetUp();
        place(kModel, 5.0f, 10.0f, -7.0f);
        putf(kCamera + 0x30, 1.0f);
        putf(kCamera + 0x34, 2.0f);
        putf(kCamera + 0x38, 3.0f);
        sound_ = &fake(sym::sound_play_at_point).records_stack(2);
    }
    void table(std::initializer_list<std::pair<uint16_t, uint16_t>> rows) {
        uint32_t a = sym::kind_sound_table_low;
        for (const auto& [key, sound] : rows) {
            put16(a, key);
            put16(a + 2, sound);
            a += 10;
        }
    }
    testkit::Fake* sound_ = nullptr;
};

TEST_F(AnimSoundTest, PlaysTheRowOfTheKeyOrOfTheTerminator) {
    struct Case {
        uint16_t key;
        uint32_t sound;  // 0: none played
    };
    const Case cases[] = {{0x31, 0x111}, {0x45, 0x222}, {0x77, 0x999}, {0, 0x999}};
    table({{0x31, 0x111}, {0x45, 0x222}, {0x52, 0}, {0, 0x999}});
    auto& probe = fake(sym::collision_probe_any).returns(0).records_stack(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const size_t before = sound_->count();
        put16(kAnimation + 0x1A, c.key);
        call(sym::field::field_object_play_anim_sound, {kProcess});
        ASSERT_EQ(sound_->count(), before + 1);
        const auto& s = sound_->call(before);
        EXPECT_EQ(s.f12, 5.0f);
        EXPECT_EQ(s.f14, 10.0f);
        EXPECT_EQ(bits_f32(s.a[2]), -7.0f);
        EXPECT_EQ(s.a[3], c.sound);
        EXPECT_EQ(stack_float(s, 4), 1.0f);
        EXPECT_EQ(stack_float(s, 5), 1.0f);
    }
    // The segment runs from the camera's eye to 2 above the object.
    const auto& p = probe.call();
    EXPECT_EQ(p.f12, 1.0f);
    EXPECT_EQ(p.f14, 2.0f);
    EXPECT_EQ(bits_f32(p.a[2]), 3.0f);
    EXPECT_EQ(bits_f32(p.a[3]), 5.0f);
    EXPECT_EQ(stack_float(p, 4), 12.0f);
    EXPECT_EQ(stack_float(p, 5), -7.0f);
}

TEST_F(AnimSoundTest, SilentForAZeroSoundAHiddenObjectOrAnEmptyTable) {
    table({{0x31, 0x111}, {0x52, 0}, {0, 0}});
    fake(sym::collision_probe_any).returns(0);
    put16(kAnimation + 0x1A, 0x52);
    call(sym::field::field_object_play_anim_sound, {kProcess});
    put16(kAnimation + 0x1A, 0x60);
    call(sym::field::field_object_play_anim_sound, {kProcess});
    EXPECT_EQ(sound_->count(), 0u);

    fake(sym::collision_probe_any).returns(1);
    put16(kAnimation + 0x1A, 0x31);
    call(sym::field::field_object_play_anim_sound, {kProcess});
    EXPECT_EQ(sound_->count(), 0u);

    // A table whose first row ends it gives that row, whatever the key.
    fake(sym::collision_probe_any).returns(0);
    table({{0, 0x444}});
    call(sym::field::field_object_play_anim_sound, {kProcess});
    ASSERT_EQ(sound_->count(), 1u);
    EXPECT_EQ(sound_->call().a[3], 0x444u);
}

class CameraBlendTest : public ObjectKitTest {
protected:
    void SetUp() override {
        ObjectKitTest::SetUp();
        putf(kCamera + 0x1C, 40.0f);
        const float at[6] = {0.0f, 10.0f, 20.0f, 1.0f, 2.0f, 3.0f};
        for (int i = 0; i < 6; i++) putf(kCamera + 0x30 + 4 * i, at[i]);
        shot_ = &fake(sym::camera_set_shot).records_stack(13);
    }
    // Eye target (4, 10, 12) at factor 0.5, look-at target (1, 6, 3) at 0.25,
    // third value toward `third` at 0.5.
    uint32_t blend(float threshold, float third) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, kProcess).a(1, f32_bits(threshold)).a(2, f32_bits(0.5f)).a(3, f32_bits(4.0f));
        c.stackf(4, 10.0f).stackf(5, 12.0f).stackf(6, 0.25f).stackf(7, 1.0f).stackf(8, 6.0f).stackf(9, 3.0f);
        c.stackf(10, 0.5f).stackf(11, third);
        return c.call(sym::field::field_camera_blend_shot).v0();
    }
    testkit::Fake* shot_ = nullptr;
};

TEST_F(CameraBlendTest, AppliesOneStepTowardTheShot) {
    // Steps: eye (2, 0, -4), look-at (0, 1, 0), third (1): the largest is 4.
    EXPECT_EQ(blend(4.5f, 42.0f), 1u);
    EXPECT_EQ(blend(4.0f, 42.0f), 0u);
    ASSERT_EQ(shot_->count(), 2u);
    const auto& s = shot_->call();
    EXPECT_EQ(s.a[0], sym::field::field_blend_shot_data);
    EXPECT_EQ(s.a[1], 469u);
    EXPECT_EQ(s.a[2], kProcess);
    EXPECT_EQ(s.a[3], 0u);
    const uint32_t words[] = {1,
                              f32_bits(1.0f),
                              f32_bits(2.0f),
                              f32_bits(10.0f),
                              f32_bits(16.0f),
                              f32_bits(1.0f),
                              f32_bits(1.0f),
                              f32_bits(3.0f),
                              f32_bits(3.0f),
                              f32_bits(1.0f),
                              f32_bits(41.0f),
                              0xFFFFFFFF,
                              0xFFFFFFFF};
    for (unsigned i = 0; i < 13; i++) EXPECT_EQ(stack_word(s, 4 + i), words[i]) << "argument " << 4 + i;
}

TEST_F(CameraBlendTest, TheThirdValueCountsAndAZeroThresholdNeverSettles) {
    EXPECT_EQ(blend(4.5f, 50.0f), 0u);  // third step 5
    // At the shot every step is 0: settled below any positive threshold only.
    game::GuestCall c(rdram(), ctx());
    c.a(0, kProcess).a(1, f32_bits(0.0f)).a(2, f32_bits(0.5f)).a(3, f32_bits(0.0f));
    c.stackf(4, 10.0f).stackf(5, 20.0f).stackf(6, 0.5f).stackf(7, 1.0f).stackf(8, 2.0f).stackf(9, 3.0f);
    c.stackf(10, 0.5f).stackf(11, 40.0f);
    EXPECT_EQ(c.call(sym::field::field_camera_blend_shot).v0(), 0u);
    EXPECT_EQ(shot_->count(), 2u);
}

class GroundGapTest : public ObjectKitTest {};

TEST_F(GroundGapTest, ProbesDownInStepsOfTwo) {
    place(kModel, 1.0f, 600.0f, 2.0f);
    const std::pair<int, int32_t> cases[] = {{0, -1}, {1, 1}, {3, 5}, {249, 497}, {250, 499}, {1000, 499}};
    for (const auto& [hit_at, gap] : cases) {
        SCOPED_TRACE(hit_at);
        int n = 0;
        auto& probe =
            fake(sym::collision_probe_any).records_stack(2).does([&, hit_at = hit_at](uint8_t*, MipsContext* c) {
                c->r2 = n++ == hit_at ? 1 : 0;
            });
        EXPECT_EQ(static_cast<int32_t>(call(sym::field::field_object_ground_gap, {kProcess})), gap);
        const size_t probes = std::min(hit_at + 1, 250);
        ASSERT_EQ(probe.count(), probes);
        const auto& last = probe.call(probes - 1);
        EXPECT_EQ(last.f14, 600.0f);
        EXPECT_EQ(bits_f32(last.a[3]), 1.0f);
        EXPECT_EQ(stack_float(last, 4), 600.0f - 2.0f * static_cast<float>(probes - 1));
        EXPECT_EQ(stack_float(last, 5), 2.0f);
    }
}

class SpawnPointTest : public ObjectKitTest {};

TEST_F(SpawnPointTest, SpawnPointAndRoamResetTruncateTowardZero) {
    spawn_at(-123, 5, 77);
    call(sym::field::field_spawn_point_get, {kProcess, kOut});
    EXPECT_EQ(getf(kOut), static_cast<float>(-123.0 / 10.0));
    EXPECT_EQ(getf(kOut + 4), 0.5f);
    EXPECT_EQ(getf(kOut + 8), static_cast<float>(77.0 / 10.0));
    call(sym::field::field_roam_target_reset, {kProcess});
    EXPECT_EQ(static_cast<int16_t>(get16(kProcess + 0x94)), -12);
    EXPECT_EQ(static_cast<int16_t>(get16(kProcess + 0x96)), 7);
}

TEST_F(SpawnPointTest, RoamTargetMovesOnEveryHundredthCall) {
    spawn_at(-155, 0, 1000);
    put16(kProcess + 0x94, 0x1111);
    put16(kProcess + 0x96, 0x2222);
    auto& random = randoms({3, 17, 0, 0});
    put16(kProcess + 0x98, 98);
    call(sym::field::field_roam_target_update, {kProcess, 0x10014});
    EXPECT_EQ(get16(kProcess + 0x98), 99);
    EXPECT_EQ(random.count(), 0u);
    EXPECT_EQ(get16(kProcess + 0x94), 0x1111);

    call(sym::field::field_roam_target_update, {kProcess, 0x10014});
    ASSERT_EQ(random.count(), 2u);
    EXPECT_EQ(random.call(0).a[0], 20u);
    // x: -15.5 + trunc(3 - 10) = -22.5 -> -22; z: 100 + trunc(17 - 10) = 107.
    EXPECT_EQ(static_cast<int16_t>(get16(kProcess + 0x94)), -22);
    EXPECT_EQ(static_cast<int16_t>(get16(kProcess + 0x96)), 107);

    // n = 0 still counts and sets the spawn point itself; the signed counter
    // reaches -100 after wrapping too.
    put16(kProcess + 0x98, static_cast<uint16_t>(-101));
    call(sym::field::field_roam_target_update, {kProcess, 0});
    EXPECT_EQ(random.count(), 4u);
    EXPECT_EQ(random.call(2).a[0], 0u);
    EXPECT_EQ(static_cast<int16_t>(get16(kProcess + 0x94)), -15);
    EXPECT_EQ(static_cast<int16_t>(get16(kProcess + 0x96)), 100);
}

TEST_F(SpawnPointTest, PlayerNearSpawnAndInSpawnSquareAreStrict) {
    spawn_at(100, 0, -200);  // (10, 0, -20)
    place(kModel, 0.0f, 50.0f, 0.0f);
    struct Case {
        float x, y, z;
        uint32_t circle, square;
    };
    const Case cases[] = {
        {13.0f, 50.0f, -16.0f, 0, 1},    // distance 5 exactly, inside the square
        {12.9f, 74.9f, -16.0f, 1, 1},    // height 24.9 still counts
        {12.9f, 75.0f, -16.0f, 0, 1},    // height 25 does not; the square ignores it
        {15.0f, 50.0f, -20.0f, 0, 0},    // on the square's side
        {14.99f, 50.0f, -24.99f, 0, 1},  // corner of the square, outside the circle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.z);
        place(kPlayerModel, c.x, c.y, c.z);
        EXPECT_EQ(call(sym::field::field_player_near_spawn, {kProcess, f32_bits(5.0f)}), c.circle);
        EXPECT_EQ(call(sym::field::field_player_in_spawn_square, {kProcess, f32_bits(5.0f)}), c.square);
    }
}

class PointHelpersTest : public ObjectKitTest {};

TEST_F(PointHelpersTest, OffsetsDifferencesAndHeading) {
    place(kModel, 1.5f, 9.0f, -2.0f);
    put32(kOut + 4, 0xDEADBEEF);
    call(sym::field::field_offset_to_point_xz, {kProcess, kOut, f32_bits(4.0f), f32_bits(-8.0f)});
    EXPECT_EQ(getf(kOut), 2.5f);
    EXPECT_EQ(getf(kOut + 4), 0.0f);
    EXPECT_EQ(getf(kOut + 8), -6.0f);

    game::GuestCall c(rdram(), ctx());
    c.a(0, kOut).a(1, f32_bits(1.0f)).a(2, f32_bits(2.0f)).a(3, f32_bits(3.0f));
    c.stackf(4, 0.5f).stackf(5, 7.0f).stackf(6, -3.0f).call(sym::field::vec3_point_difference);
    EXPECT_EQ(getf(kOut), -0.5f);
    EXPECT_EQ(getf(kOut + 4), 5.0f);
    EXPECT_EQ(getf(kOut + 8), -6.0f);

    auto& atan2 = heading(0x1234);
    EXPECT_EQ(call(sym::field::vec3_heading, {kOut}), 0x1234u);
    ASSERT_EQ(atan2.count(), 1u);
    EXPECT_EQ(atan2.call().f12, -0.5f);
    EXPECT_EQ(atan2.call().f14, -6.0f);
}

}  // namespace
}  // namespace object_kit_test
