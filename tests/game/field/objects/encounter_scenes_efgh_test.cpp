// Scenes E, F, G and H of the staged encounter objects: E's half turn toward
// the player's side, F's turn with the camera easing over the player, the
// reaction, G's backward hop and landing, H's drop from above, and the
// close-ups that start the battle once the animation and the camera rest.
#include <gtest/gtest.h>

#include "encounter_fixture.h"
#include "sym/boot.h"

namespace encounter_test {
namespace {

class ScenesEfghTest : public EncounterTest {
protected:
    void SetUp() override {
        EncounterTest::SetUp();
        goto_ = &fake(sym::process_goto);
        fake(sym::model_get_point_position).does([this](uint8_t*, MipsContext* ctx) {
            const uint32_t out = static_cast<uint32_t>(ctx->r4);
            const float n = static_cast<float>(ctx->r7);
            putf(out, 1.0f + n);
            putf(out + 4, 2.0f);
            putf(out + 8, 3.0f);
        });
        // The heading vector of length 20 along +z; set to length scales it.
        fake(sym::field::field_heading_vector20).does([this](uint8_t*, MipsContext* ctx) {
            const uint32_t out = static_cast<uint32_t>(ctx->r5);
            putf(out, 0.0f);
            putf(out + 4, 0.0f);
            putf(out + 8, 20.0f);
        });
        fake(sym::vec3_set_length).does([this](uint8_t*, MipsContext* ctx) {
            const uint32_t v = static_cast<uint32_t>(ctx->r4);
            putf(v + 8, bits_f32(static_cast<uint32_t>(ctx->r5)));
        });
        blend_ = &fake(sym::field::field_camera_blend_shot).returns(0).records_stack(8);
        shot_ = &fake(sym::camera_set_shot).returns(1).records_stack(13);
        active_ = &fake(sym::model_animate_while_active).returns(0).records_stack(2);
        animate_ = &fake(sym::model_animate).returns(0);
        shared_ = &fake(sym::field::field_spawn_shared_object);
        sound_ = &fake(sym::sound_play);
        busy_ = &fake(sym::field::field_object_mark_busy);
        turn_ = &fake(sym::process_turn_toward_player);
        random_ = &randoms({7, 11, 2});
        place(kPlayerModel, 10.0f, 1.5f, -4.0f);
        place(kModel, 20.0f, 4.0f, 30.0f, 0x0123);
    }

    std::vector<uint32_t> states() const { return gotos(*goto_); }
    std::vector<float> shot_eye(const testkit::FakeCall& c) const {
        return {stack_float(c, 6), stack_float(c, 7), stack_float(c, 8)};
    }
    std::vector<float> shot_look(const testkit::FakeCall& c) const {
        return {stack_float(c, 10), stack_float(c, 11), stack_float(c, 12)};
    }
    // tag, number, mode, eye step, look step and the extras of a shot.
    void expect_shot(const testkit::FakeCall& c, uint32_t tag, uint32_t number, uint32_t mode, float eye_step,
                     float look_step, float extra_a, float extra_b) const {
        EXPECT_EQ(c.a[0], tag);
        EXPECT_EQ(c.a[1], number);
        EXPECT_EQ(c.a[2], kProcess);
        EXPECT_EQ(stack_word(c, 4), mode);
        EXPECT_EQ(stack_float(c, 5), eye_step);
        EXPECT_EQ(stack_float(c, 9), look_step);
        EXPECT_EQ(stack_float(c, 13), extra_a);
        EXPECT_EQ(stack_float(c, 14), extra_b);
        EXPECT_EQ(stack_word(c, 15), 0xFFFFFFFFu);
    }
    // Threshold, the three factors, eye, look-at and the third value of a blend.
    struct Blend {
        float threshold, k_eye, k_look, k_third;
        std::vector<float> eye, look;
    };
    Blend blend(const testkit::FakeCall& c) const {
        return {bits_f32(c.a[1]),
                bits_f32(c.a[2]),
                stack_float(c, 6),
                stack_float(c, 10),
                {bits_f32(c.a[3]), stack_float(c, 4), stack_float(c, 5)},
                {stack_float(c, 7), stack_float(c, 8), stack_float(c, 9)}};
    }
    std::vector<float> offset() const {
        constexpr uint32_t o = sym::field::field_encounter_camera_offset;
        return {getf(o), getf(o + 4), getf(o + 8)};
    }

    testkit::Fake *goto_, *blend_, *shot_, *active_, *animate_, *shared_, *sound_, *busy_, *turn_, *random_;
};

TEST_F(ScenesEfghTest, SceneETurnsHalfACircleTowardThePlayersSideThenWaitsForIt) {
    struct Case {
        uint8_t side;
        uint16_t end_yaw;
    };
    for (const Case c : {Case{0, 0x1123}, Case{1, 0xF123}}) {
        SCOPED_TRACE(c.side);
        place(kModel, 20.0f, 4.0f, 30.0f, 0x0123);
        put8(kProcess + 0x90, c.side);
        put8(kProcess + 0x91, 0);
        put8(kProcess + 0x92, 16);
        put16(kProcess + 0x98, 0x100);
        shot_->returns(0);  // the camera is there from the start
        const size_t before = goto_->count();
        for (int i = 0; i < 15; i++) handler(sym::field::field_encounter_e_turn_around);
        EXPECT_EQ(goto_->count(), before);
        handler(sym::field::field_encounter_e_turn_around);
        EXPECT_EQ(get16(kModel + 0x12), c.end_yaw);
        ASSERT_EQ(goto_->count(), before + 1);
        EXPECT_EQ(states().back(), sym::field::field_encounter_ef_react);
    }
    const auto& s = shot_->call();
    expect_shot(s, sym::field::field_encounter_e_shot_turn, 2134, 2, 3.0f, 3.0f, 0.0f, 35.0f);
    EXPECT_EQ(shot_eye(s), (std::vector<float>{10.0f, 21.5f, -4.0f}));
    EXPECT_EQ(shot_look(s), (std::vector<float>{7.0f, 2.0f, 3.0f}));
}

TEST_F(ScenesEfghTest, SceneEWithAnObjectThatSawThePlayerEndsOnTheCameraAlone) {
    put8(kProcess + 0x91, 1);
    put8(kProcess + 0x92, 0);
    put16(kProcess + 0x98, 0x100);
    handler(sym::field::field_encounter_e_turn_around);  // the camera still moves
    EXPECT_TRUE(states().empty());
    shot_->returns(0);
    handler(sym::field::field_encounter_e_turn_around);
    EXPECT_EQ(get16(kModel + 0x12), 0x0123);
    EXPECT_EQ(states(), (std::vector<uint32_t>{sym::field::field_encounter_ef_react}));
}

TEST_F(ScenesEfghTest, SceneFTurnsAndSwitchesOnlyWhenTheBlendSettles) {
    putf(sym::field::field_encounter_f_blend_factor, 0.2f);
    blend_->returns(2);
    handler(sym::field::field_encounter_f_approach);
    EXPECT_TRUE(states().empty());
    EXPECT_EQ(turn_->call().a[1], 0x100u);
    const Blend b = blend(blend_->call());
    EXPECT_EQ(b.threshold, 1.0f);
    EXPECT_EQ((std::vector<float>{b.k_eye, b.k_look, b.k_third}), (std::vector<float>{0.2f, 0.2f, 0.2f}));
    EXPECT_EQ(b.eye, (std::vector<float>{10.0f, 26.5f, -4.0f}));
    EXPECT_EQ(b.look, (std::vector<float>{7.0f, 2.0f, 3.0f}));
    EXPECT_EQ(stack_float(blend_->call(), 11), 35.0f);
    blend_->returns(1);
    handler(sym::field::field_encounter_f_approach);
    EXPECT_EQ(states(), (std::vector<uint32_t>{sym::field::field_encounter_ef_react}));
}

TEST_F(ScenesEfghTest, ReactionSoundsOnItsFrameAndEndsWithTheAnimationDrawingTheOffset) {
    putf(sym::field::field_encounter_ef_react_look_factor, 0.3f);
    putf(sym::field::field_encounter_ef_react_third_factor, 0.4f);
    put16(kProcess + 0x70, 34);
    handler(sym::field::field_encounter_ef_react);
    handler(sym::field::field_encounter_ef_react);
    EXPECT_EQ(sound_->count(), 2u);
    EXPECT_EQ(sound_->call().a[0], 0x13Cu);
    EXPECT_EQ(busy_->count(), 2u);
    EXPECT_TRUE(states().empty());
    EXPECT_EQ(random_->count(), 0u);
    const Blend b = blend(blend_->call());
    EXPECT_EQ((std::vector<float>{b.threshold, b.k_eye, b.k_look, b.k_third}),
              (std::vector<float>{0.01f, 0.1f, 0.3f, 0.4f}));
    EXPECT_EQ(b.eye, (std::vector<float>{10.0f, 24.5f, -4.0f}));

    put16(kProcess + 0x70, 35);
    animate_->returns(1);
    handler(sym::field::field_encounter_ef_react);
    EXPECT_EQ(sound_->count(), 2u);
    EXPECT_EQ(change_word(), 1u);
    EXPECT_EQ(states(), (std::vector<uint32_t>{sym::field::field_encounter_ef_close_up}));
    EXPECT_EQ(offset(), (std::vector<float>{2.0f, 11.0f, -3.0f}));
}

TEST_F(ScenesEfghTest, CloseUpsStartTheBattleOnlyWhenTheAnimationEndsWithTheBlendSettled) {
    struct Case {
        uint32_t state, ka_at, kb_at;
    };
    for (const Case c : {Case{sym::field::field_encounter_ef_close_up, sym::field::field_encounter_ef_close_eye_factor,
                              sym::field::field_encounter_ef_close_look_factor},
                         Case{sym::field::field_encounter_g_close_up, sym::field::field_encounter_g_close_eye_factor,
                              sym::field::field_encounter_g_close_look_factor}}) {
        SCOPED_TRACE(c.state);
        putf(c.ka_at, 0.5f);
        putf(c.kb_at, 0.75f);
        constexpr uint32_t o = sym::field::field_encounter_camera_offset;
        putf(o, -2.0f);
        putf(o + 4, 6.0f);
        putf(o + 8, 1.0f);
        const size_t states_before = goto_->count(), shared_before = shared_->count();
        put16(kAnimation + 0x78, 0);

        // The alert animation still blends in: the frame ends before the shared process.
        active_->returns(1);
        animate_->returns(1);
        blend_->returns(1);
        handler(c.state);
        EXPECT_EQ(shared_->count(), shared_before);
        const auto& a = active_->calls().back();
        EXPECT_EQ(a.a[2], get32(sym::field::field_alert_anim));
        EXPECT_EQ(stack_word(a, 5), 20u);

        // The animation ends while the camera still eases: no battle.
        active_->returns(0);
        blend_->returns(0);
        handler(c.state);
        EXPECT_EQ(shared_->count(), shared_before + 1);
        EXPECT_EQ(goto_->count(), states_before);
        const Blend b = blend(blend_->calls().back());
        EXPECT_EQ((std::vector<float>{b.threshold, b.k_eye, b.k_look, b.k_third}),
                  (std::vector<float>{0.01f, 0.5f, 0.75f, 0.5f}));
        EXPECT_EQ(b.eye, (std::vector<float>{18.0f, 15.0f, 53.0f}));
        EXPECT_EQ(b.look, (std::vector<float>{7.0f, 2.0f, 3.0f}));

        // Settled but the animation runs on.
        blend_->returns(1);
        animate_->returns(0);
        handler(c.state);
        EXPECT_EQ(goto_->count(), states_before);

        animate_->returns(1);
        handler(c.state);
        EXPECT_EQ(shared_->count(), shared_before + 3);
        EXPECT_EQ(change_word(), 1u);
        ASSERT_EQ(goto_->count(), states_before + 1);
        EXPECT_EQ(states().back(), sym::field::field_object_start_battle);
    }
}

TEST_F(ScenesEfghTest, SceneGHopsBackOnTheCamerasArrivalAndLandsWithASound) {
    fake(sym::angle_sin).returns_f(0.5f);
    fake(sym::angle_cos).returns_f(-0.25f);
    handler(sym::field::field_encounter_g_retreat);
    EXPECT_TRUE(states().empty());
    expect_shot(shot_->call(), sym::field::field_encounter_g_shot_retreat, 2272, 2, 3.0f, 3.0f, 3.0f, 50.0f);
    EXPECT_EQ(shot_eye(shot_->call()), (std::vector<float>{10.0f, 23.5f, -4.0f}));
    shot_->returns(0);
    handler(sym::field::field_encounter_g_retreat);
    EXPECT_EQ(busy_->count(), 1u);
    EXPECT_EQ(get8(kProcess + 0x3E), 2u);
    EXPECT_EQ((std::vector<float>{getf(kProcess + 0x40), getf(kProcess + 0x44), getf(kProcess + 0x48)}),
              (std::vector<float>{-0.5f, 2.0f, 0.25f}));
    EXPECT_EQ(states(), (std::vector<uint32_t>{sym::field::field_encounter_g_land}));

    put16(kProcess + 0x70, 51);
    handler(sym::field::field_encounter_g_land);
    expect_shot(shot_->calls().back(), sym::field::field_encounter_g_shot_land, 2296, 1, 10.0f, 0.0f, 0.0f, 50.0f);
    EXPECT_EQ(sound_->count(), 1u);
    EXPECT_EQ((std::vector<float>{getf(kProcess + 0x40), getf(kProcess + 0x44), getf(kProcess + 0x48)}),
              (std::vector<float>{0.0f, 2.0f, 0.0f}));
    EXPECT_EQ(states().size(), 1u);
    EXPECT_EQ(random_->count(), 0u);

    animate_->returns(1);
    handler(sym::field::field_encounter_g_land);
    EXPECT_EQ(sound_->count(), 2u);
    EXPECT_EQ(change_word(), 1u);
    EXPECT_EQ(random_->count(), 3u);
    EXPECT_EQ(states().back(), sym::field::field_encounter_g_close_up);
}

TEST_F(ScenesEfghTest, SceneHFramesTheObjectAndResetsThePartsVectorOnlyForASmallGap) {
    for (const uint32_t above_150 : {0u, 1u}) {
        SCOPED_TRACE(above_150);
        fake(sym::field::field_object_counter_above_150).returns(above_150);
        auto& reset = fake(sym::field::field_listed_parts_reset_vector);
        const size_t before = goto_->count(), resets = reset.count();
        putf(kProcess + 0x44, -3.0f);
        shot_->returns(1);
        handler(sym::field::field_encounter_h_frame);
        EXPECT_EQ(goto_->count(), before);
        const auto& s = shot_->calls().back();
        expect_shot(s, sym::field::field_encounter_h_shot_frame, 2386, 2, 3.0f, 4294967296.0f, 3.0f, 35.0f);
        EXPECT_EQ(shot_eye(s), (std::vector<float>{10.0f, 21.5f, -4.0f}));
        EXPECT_EQ(shot_look(s), (std::vector<float>{2.0f, 9.0f, 3.0f}));
        shot_->returns(0);
        handler(sym::field::field_encounter_h_frame);
        EXPECT_EQ(reset.count(), resets + (above_150 == 0 ? 1 : 0));
        EXPECT_EQ(getf(kProcess + 0x44), 0.0f);
        ASSERT_EQ(goto_->count(), before + 1);
        EXPECT_EQ(states().back(), sym::field::field_encounter_h_fall);
    }
    EXPECT_EQ(animate_->count(), 4u);
}

TEST_F(ScenesEfghTest, SceneHFallsUntilBelowTheLandingHeightAndSnapsOntoIt) {
    putf(kProcess + 0x94, 1.0f);
    put32(kProcess + 0x2C, 0x101);
    put32(sym::field::field_encounter_h_parts_vector, 0x11);
    put32(sym::field::field_encounter_h_parts_vector + 4, 0x22);
    put32(sym::field::field_encounter_h_parts_vector + 8, 0x33);
    auto& fall = fake(sym::field::field_object_fall_step).does([this](uint8_t*, MipsContext*) {
        putf(kModel + 8, getf(kModel + 8) - 2.5f);
    });
    auto& parts = fake(sym::model_set_parts_vec3_18);
    handler(sym::field::field_encounter_h_fall);  // 4.0 -> 1.5
    EXPECT_EQ(get32(kProcess + 0x2C), 0x121u);
    EXPECT_TRUE(states().empty());
    EXPECT_EQ(sound_->count(), 0u);
    EXPECT_EQ(turn_->call().a[1], 0x100u);
    expect_shot(shot_->call(), sym::field::field_encounter_h_shot_fall, 2408, 1, 3.0f, 3.0f, 0.0f, 35.0f);
    EXPECT_EQ(shot_look(shot_->call()), (std::vector<float>{2.0f, 9.0f, 3.0f}));

    handler(sym::field::field_encounter_h_fall);  // 1.5 -> -1.0, below 1.0
    EXPECT_EQ(fall.count(), 2u);
    EXPECT_EQ(getf(kModel + 8), 1.0f);
    EXPECT_EQ(busy_->count(), 1u);
    EXPECT_EQ(sound_->call().a[0], 0x13Cu);
    ASSERT_EQ(parts.count(), 1u);
    EXPECT_EQ((std::vector<uint32_t>{parts.call().a[0], parts.call().a[1], parts.call().a[2], parts.call().a[3]}),
              (std::vector<uint32_t>{kList, 0x11, 0x22, 0x33}));
    EXPECT_EQ(change_word(), 1u);
    EXPECT_EQ(get32(kProcess + 0x2C), 0x121u);
    EXPECT_EQ(states(), (std::vector<uint32_t>{sym::field::field_encounter_h_landed}));
}

TEST_F(ScenesEfghTest, SceneHLandedKeepsTheCamerasLookAtUntilTheAnimationEnds) {
    putf(kCamera + 0x3C, 5.0f);
    putf(kCamera + 0x40, 6.0f);
    putf(kCamera + 0x44, 7.0f);
    handler(sym::field::field_encounter_h_landed);
    expect_shot(shot_->call(), sym::field::field_encounter_h_shot_landed, 2438, 1, 3.0f, 3.0f, 0.0f, 35.0f);
    EXPECT_EQ(shot_look(shot_->call()), (std::vector<float>{5.0f, 6.0f, 7.0f}));
    EXPECT_TRUE(states().empty());
    EXPECT_EQ(random_->count(), 0u);
    animate_->returns(1);
    handler(sym::field::field_encounter_h_landed);
    EXPECT_EQ(change_word(), 1u);
    EXPECT_EQ(offset(), (std::vector<float>{2.0f, 11.0f, -3.0f}));
    EXPECT_EQ(states(), (std::vector<uint32_t>{sym::field::field_encounter_h_close_up}));
}

TEST_F(ScenesEfghTest, SceneHCloseUpNeedsTheAnimationEndAndTheCamerasArrivalInOneFrame) {
    constexpr uint32_t o = sym::field::field_encounter_camera_offset;
    putf(o, -2.0f);
    putf(o + 4, 6.0f);
    putf(o + 8, 1.0f);
    active_->returns(1);
    animate_->returns(1);
    shot_->returns(0);
    handler(sym::field::field_encounter_h_close_up);
    EXPECT_EQ(turn_->call().a[1], 0x100u);
    EXPECT_EQ(stack_word(active_->call(), 5), 10u);
    EXPECT_EQ(shared_->count(), 0u);
    EXPECT_EQ(shot_->count(), 0u);

    active_->returns(0);
    shot_->returns(1);  // the animation ends while the camera still moves
    handler(sym::field::field_encounter_h_close_up);
    EXPECT_EQ(shared_->count(), 1u);
    EXPECT_TRUE(states().empty());
    const auto& s = shot_->call();
    expect_shot(s, sym::field::field_encounter_h_shot_close, 2470, 2, 1.0f, 1.0f, 3.0f, 35.0f);
    EXPECT_EQ(shot_eye(s), (std::vector<float>{18.0f, 15.0f, 53.0f}));
    EXPECT_EQ(shot_look(s), (std::vector<float>{7.0f, 2.0f, 3.0f}));

    shot_->returns(0);
    animate_->returns(0);
    handler(sym::field::field_encounter_h_close_up);
    EXPECT_TRUE(states().empty());
    animate_->returns(1);
    handler(sym::field::field_encounter_h_close_up);
    EXPECT_EQ(shared_->count(), 3u);
    EXPECT_EQ(states(), (std::vector<uint32_t>{sym::field::field_object_start_battle}));
}

}  // namespace
}  // namespace encounter_test
