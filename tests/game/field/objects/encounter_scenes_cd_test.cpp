// Scenes C and D of the staged encounter objects: scene C's camera ease and
// cut, wind-up, hop, spawn-point shot, landing and finish; scene D's turn with
// the camera moving in front of the object and its orbit and countdown.
#include <gtest/gtest.h>

#include "encounter_fixture.h"
#include "sym/boot.h"

namespace encounter_test {
namespace {

class ScenesCdTest : public EncounterTest {
protected:
    void SetUp() override {
        EncounterTest::SetUp();
        goto_ = &fake(sym::process_goto);
        fake(sym::model_get_point_position).does([this](uint8_t*, MipsContext* ctx) {
            const uint32_t out = static_cast<uint32_t>(ctx->r4);
            putf(out, 1.0f);
            putf(out + 4, 2.0f);
            putf(out + 8, 3.0f);
        });
        blend_ = &fake(sym::field::field_camera_blend_shot).returns(0).records_stack(8);
        shot_ = &fake(sym::camera_set_shot).returns(1).records_stack(13);
        rotate_ = &fake(sym::vec3_rotate_xyz);  // leaves the vector as it is
        fake(sym::vec3_add).does([this](uint8_t*, MipsContext* ctx) {
            const uint32_t p = static_cast<uint32_t>(ctx->r4), q = static_cast<uint32_t>(ctx->r5);
            const uint32_t out = static_cast<uint32_t>(ctx->r6);
            for (uint32_t i = 0; i < 12; i += 4) putf(out + i, getf(p + i) + getf(q + i));
        });
        active_ = &fake(sym::model_animate_while_active).returns(1).records_stack(6);
        animate_ = &fake(sym::model_animate);
        shared_ = &fake(sym::field::field_spawn_shared_object);
        place(kPlayerModel, 10.0f, 1.5f, 0.0f);
        place(kModel, 20.0f, 4.0f, 30.0f, 0x0123);
    }

    std::vector<float> shot_points(const testkit::FakeCall& c) const {
        return {stack_float(c, 6),  stack_float(c, 7),  stack_float(c, 8),
                stack_float(c, 10), stack_float(c, 11), stack_float(c, 12)};
    }
    // The fixed columns of a shot: mode, steps, extras and the two -1 words.
    void expect_shot(const testkit::FakeCall& c, uint32_t tag, uint32_t number, uint32_t mode, float extra) const {
        EXPECT_EQ(c.a[0], tag);
        EXPECT_EQ(c.a[1], number);
        EXPECT_EQ(c.a[2], kProcess);
        EXPECT_EQ(c.a[3], 0u);
        EXPECT_EQ(stack_word(c, 4), mode);
        EXPECT_EQ(stack_float(c, 5), 3.0f);
        EXPECT_EQ(stack_float(c, 9), 3.0f);
        EXPECT_EQ(stack_float(c, 13), 0.0f);
        EXPECT_EQ(stack_float(c, 14), extra);
        EXPECT_EQ(stack_word(c, 15), 0xFFFFFFFFu);
        EXPECT_EQ(stack_word(c, 16), 0xFFFFFFFFu);
    }
    // The record words and count passed to model_animate_while_active.
    void expect_record(const testkit::FakeCall& c, uint32_t record, uint32_t count) const {
        EXPECT_EQ(c.a[0], kList);
        EXPECT_EQ(c.a[1], kAnimation);
        EXPECT_EQ(c.a[2], get32(record));
        EXPECT_EQ(c.a[3], get32(record + 4));
        EXPECT_EQ(stack_word(c, 4), get32(record + 8));
        EXPECT_EQ(stack_word(c, 5), count);
    }
    void put_record(uint32_t record, uint32_t first) {
        for (uint32_t i = 0; i < 3; i++) put32(record + 4 * i, first + i);
    }

    testkit::Fake *goto_, *blend_, *shot_, *rotate_, *active_, *animate_, *shared_;
};

TEST_F(ScenesCdTest, SceneCEasesOverThePlayerThenCutsBesideTheObject) {
    putf(sym::field::field_encounter_c_blend_factor, 0.25f);
    handler(sym::field::field_encounter_c_approach);
    ASSERT_EQ(blend_->count(), 1u);
    const auto& b = blend_->call();
    EXPECT_EQ(b.a[0], kProcess);
    EXPECT_EQ(bits_f32(b.a[1]), 0.1f);
    EXPECT_EQ(bits_f32(b.a[2]), 0.25f);
    EXPECT_EQ((std::vector<float>{bits_f32(b.a[3]), stack_float(b, 4), stack_float(b, 5)}),
              (std::vector<float>{10.0f, 26.5f, 0.0f}));
    EXPECT_EQ((std::vector<float>{stack_float(b, 7), stack_float(b, 8), stack_float(b, 9)}),
              (std::vector<float>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(stack_float(b, 6), 0.25f);
    EXPECT_EQ(stack_float(b, 10), 0.25f);
    EXPECT_EQ(stack_float(b, 11), 50.0f);
    EXPECT_EQ(shot_->count(), 0u);
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(change_word(), 0u);

    blend_->returns(1);
    handler(sym::field::field_encounter_c_approach);
    EXPECT_EQ(change_word(), 1u);
    ASSERT_EQ(rotate_->count(), 3u);
    EXPECT_EQ(rotate_->call(0).a[1], 0x0123u);
    EXPECT_EQ(rotate_->call(1).a[1], 0xD55u);
    EXPECT_EQ(rotate_->call(2).a[1], 0x0123u);
    ASSERT_EQ(shot_->count(), 1u);
    expect_shot(shot_->call(), sym::field::field_encounter_c_shot_side, 1920, 1, 35.0f);
    EXPECT_EQ(shot_points(shot_->call()), (std::vector<float>{20.0f, 18.0f, 47.0f, 20.0f, 4.0f, 45.0f}));
    EXPECT_EQ(goto_->call().a[1], sym::field::field_encounter_c_wind_up);
}

TEST_F(ScenesCdTest, SceneCWindsUpThenHopsForward) {
    put_record(sym::field::field_encounter_c_wind_up_anim, 0x11);
    putf(kProcess + 0x44, -7.0f);
    handler(sym::field::field_encounter_c_wind_up);
    expect_record(active_->call(), sym::field::field_encounter_c_wind_up_anim, 10);
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(getf(kProcess + 0x44), -7.0f);

    active_->returns(0);
    handler(sym::field::field_encounter_c_wind_up);
    EXPECT_EQ(rotate_->call().a[1], 0x0123u);
    EXPECT_EQ(get8(kProcess + 0x3E), 3u);
    EXPECT_EQ((std::vector<float>{getf(kProcess + 0x40), getf(kProcess + 0x44), getf(kProcess + 0x48)}),
              (std::vector<float>{0.0f, 2.0f, 1.5f}));
    EXPECT_EQ(get16(kProcess + 0x3C), 10u);
    EXPECT_EQ(goto_->call().a[1], sym::field::field_encounter_c_leap);
}

TEST_F(ScenesCdTest, SceneCLeapCutsToTheSpawnPointOnItsEleventhFrame) {
    fake(sym::field::field_spawn_point_get).does([this](uint8_t*, MipsContext* ctx) {
        const uint32_t out = static_cast<uint32_t>(ctx->r5);
        putf(out, 100.0f);
        putf(out + 4, 999.0f);
        putf(out + 8, 200.0f);
    });
    auto& unmark = fake(sym::process_parts_unmark);
    put16(kProcess + 0x3C, 10);
    for (int frame = 1; frame <= 10; frame++) handler(sym::field::field_encounter_c_leap);
    EXPECT_EQ(get16(kProcess + 0x3C), 0u);
    EXPECT_EQ(shot_->count(), 0u);
    EXPECT_EQ(goto_->count(), 0u);

    handler(sym::field::field_encounter_c_leap);
    EXPECT_EQ(get16(kProcess + 0x3C), 0xFFFFu);
    ASSERT_EQ(rotate_->count(), 2u);
    EXPECT_EQ(rotate_->call(0).a[1], 0x0123u);
    EXPECT_EQ(rotate_->call(1).a[1], 0xFFBCu);
    ASSERT_EQ(shot_->count(), 1u);
    expect_shot(shot_->call(), sym::field::field_encounter_c_shot_spawn, 1970, 1, 50.0f);
    // The spawn point at the player's height; the eye 90 beyond it and 6 up.
    EXPECT_EQ(shot_points(shot_->call()), (std::vector<float>{100.0f, 7.5f, 290.0f, 100.0f, -0.5f, 200.0f}));
    ASSERT_EQ(unmark.count(), 1u);
    EXPECT_EQ(unmark.call().a[0], kProcess);
    EXPECT_EQ(goto_->call().a[1], sym::field::field_encounter_c_land);
}

TEST_F(ScenesCdTest, SceneCLandsOnContactAndStopsItsDrift) {
    put32(kProcess + 0x30, 0xFB);
    for (uint32_t i = 0; i < 3; i++) putf(kProcess + 0x40 + 4 * i, 1.5f);
    put16(kProcess + 0x3C, 0xFFFF);
    handler(sym::field::field_encounter_c_land);
    EXPECT_EQ(animate_->count(), 1u);
    EXPECT_EQ(goto_->count(), 0u);

    // Landed already before the shot: goes on at the first frame.
    put32(kProcess + 0x30, 4);
    handler(sym::field::field_encounter_c_land);
    EXPECT_EQ(animate_->count(), 2u);
    EXPECT_EQ(change_word(), 1u);
    EXPECT_EQ(get16(kProcess + 0x3C), 0u);
    EXPECT_EQ((std::vector<float>{getf(kProcess + 0x40), getf(kProcess + 0x44), getf(kProcess + 0x48)}),
              (std::vector<float>{0.0f, 1.5f, 0.0f}));
    EXPECT_EQ(goto_->call().a[1], sym::field::field_encounter_c_finish);
}

TEST_F(ScenesCdTest, SceneCFinishSoundsSpawnsOnceAndStartsTheBattleAt28) {
    put_record(sym::field::field_encounter_c_finish_anim, 0x21);
    auto& sound = fake(sym::sound_play);
    put16(kProcess + 0x70, 3);
    handler(sym::field::field_encounter_c_finish);
    expect_record(active_->call(), sym::field::field_encounter_c_finish_anim, 0);
    EXPECT_EQ(sound.count(), 0u);
    EXPECT_EQ(get16(kProcess + 0x3C), 0u);

    active_->returns(0);
    for (int frame = 1; frame <= 27; frame++) handler(sym::field::field_encounter_c_finish);
    EXPECT_EQ(sound.count(), 27u);
    EXPECT_EQ(sound.call().a[0], 0x13Cu);
    EXPECT_EQ(animate_->count(), 27u);
    EXPECT_EQ(shared_->count(), 1u);
    EXPECT_EQ(goto_->count(), 0u);
    put16(kProcess + 0x70, 2);
    handler(sym::field::field_encounter_c_finish);
    EXPECT_EQ(sound.count(), 27u);
    EXPECT_EQ(shared_->count(), 1u);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], sym::field::field_object_start_battle);
}

TEST_F(ScenesCdTest, SceneDTurnsToThePlayerUntilTheCameraArrives) {
    auto& turn = fake(sym::process_turn_toward_player);
    auto& close = fake(sym::field::field_object_c_close);
    fake(sym::field::field_heading_vector20).does([this](uint8_t*, MipsContext* ctx) {
        const uint32_t out = static_cast<uint32_t>(ctx->r5);
        putf(out, 0.5f);
        putf(out + 4, 0.25f);
        putf(out + 8, 0.75f);
    });
    auto& length = fake(sym::vec3_set_length);
    constexpr uint32_t o = sym::field::field_encounter_camera_offset;
    putf(o, 4.0f);
    putf(o + 4, 19.0f);
    putf(o + 8, -5.0f);
    // Still moving, or the camera owned by another process: no switch.
    for (uint32_t r : {1u, 2u}) {
        shot_->returns(r);
        handler(sym::field::field_encounter_d_face_player);
    }
    EXPECT_EQ(turn.count(), 2u);
    EXPECT_EQ(turn.call().a[1], 0x100u);
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(close.count(), 0u);
    ASSERT_EQ(length.count(), 2u);
    EXPECT_EQ(bits_f32(length.call().a[1]), 25.0f);
    expect_shot(shot_->call(), sym::field::field_encounter_d_shot_front, 2055, 2, 35.0f);
    EXPECT_EQ(shot_points(shot_->call()), (std::vector<float>{24.5f, 12.25f, 25.75f, 1.0f, 2.0f, 3.0f}));

    shot_->returns(0);
    handler(sym::field::field_encounter_d_face_player);
    EXPECT_EQ(close.count(), 1u);
    EXPECT_EQ(get16(kProcess + 0x3C), 50u);
    EXPECT_EQ(change_word(), 1u);
    EXPECT_EQ(goto_->call().a[1], sym::field::field_encounter_d_orbit);
}

TEST_F(ScenesCdTest, SceneDOrbitsOutwardFromTheCurrentEyeThenCountsDown) {
    auto& scale = fake(sym::vec3_scale).does([this](uint8_t*, MipsContext* ctx) {
        const uint32_t v = static_cast<uint32_t>(ctx->r4);
        const float s = bits_f32(static_cast<uint32_t>(ctx->r5));
        for (uint32_t i = 0; i < 12; i += 4) putf(v + i, getf(v + i) * s);
    });
    put_record(sym::field::field_alert_anim, 0x31);
    putd(sym::field::field_encounter_d_orbit_rise, 0.1);
    putf(kCamera + 0x30, 11.0f);
    putf(kCamera + 0x34, 12.0f);
    putf(kCamera + 0x38, 3.0f);
    put16(kProcess + 0x3C, 50);
    handler(sym::field::field_encounter_d_orbit);
    EXPECT_EQ(bits_f32(scale.call().a[1]), 1.01f);
    EXPECT_EQ(rotate_->call().a[1], 0x50u);
    EXPECT_EQ(rotate_->call().a[3], sym::field::field_encounter_camera_offset);
    const float ox = 10.0f * 1.01f + 1.0f;
    const float oy = static_cast<float>(2.0 + 0.1 + static_cast<double>(10.0f * 1.01f));
    const float oz = 0.0f * 1.01f + 3.0f;
    constexpr uint32_t o = sym::field::field_encounter_camera_offset;
    EXPECT_EQ((std::vector<float>{getf(o), getf(o + 4), getf(o + 8)}), (std::vector<float>{ox, oy, oz}));
    expect_shot(shot_->call(), sym::field::field_encounter_d_shot_orbit, 2080, 1, 35.0f);
    EXPECT_EQ(shot_points(shot_->call()), (std::vector<float>{ox, oy, oz, 1.0f, 2.0f, 3.0f}));
    expect_record(active_->call(), sym::field::field_alert_anim, 10);
    EXPECT_EQ(animate_->count(), 0u);
    EXPECT_EQ(shared_->count(), 0u);
    EXPECT_EQ(get16(kProcess + 0x3C), 50u);

    active_->returns(0);
    for (int frame = 1; frame <= 50; frame++) handler(sym::field::field_encounter_d_orbit);
    EXPECT_EQ(get16(kProcess + 0x3C), 0u);
    EXPECT_EQ(goto_->count(), 0u);
    handler(sym::field::field_encounter_d_orbit);
    EXPECT_EQ(shared_->count(), 51u);
    EXPECT_EQ(animate_->count(), 51u);
    EXPECT_EQ(shot_->count(), 52u);
    EXPECT_EQ(get16(kProcess + 0x3C), 0xFFFFu);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], sym::field::field_object_start_battle);
}

}  // namespace
}  // namespace encounter_test
