// The staged encounter objects: the idle object's hiding, the triggers of the
// intro scenes (free player, proximity test, take-over, own set-up, next state)
// and scene A's glow, camera cut, rising camera, hold and child process.
#include <gtest/gtest.h>

#include "encounter_fixture.h"

namespace encounter_test {
namespace {

class EncounterScenesTest : public EncounterTest {
protected:
    void SetUp() override {
        EncounterTest::SetUp();
        control_ = &fake(sym::common::player_control_state_get).returns(0);
        take_over_ = &fake(sym::field::field_take_over_player);
        goto_ = &fake(sym::process_goto);
        for (uint32_t test : {sym::field::field_player_near_level, sym::field::field_player_far_beneath,
                              sym::field::field_player_near_beneath}) {
            fake(test).returns(1);
        }
        put8(kProcess + 0xAE, 35);
    }

    testkit::Fake *control_, *take_over_, *goto_;
};

struct TriggerCase {
    uint32_t handler, test, next;
    float radius;
};

TEST_F(EncounterScenesTest, TriggersWaitForTheFreePlayerInTheirRadius) {
    fake(sym::field::field_object_ground_gap).returns(40);
    fake(sym::field::field_object_counter_above_150).returns(0);
    fake(sym::field::field_object_sees_player).returns(1);
    fake(sym::field::field_player_side_of_object).returns(0);
    fake(sym::field::field_object_mark_busy);
    fake(sym::model_animate);
    fake(sym::process_turn_toward_player);
    randoms({0, 0, 0});
    const TriggerCase cases[] = {
        {sym::field::field_encounter_a_await_player, sym::field::field_player_near_level,
         sym::field::field_encounter_a_approach, 35.0f},
        {sym::field::field_encounter_c_await_player, sym::field::field_player_far_beneath,
         sym::field::field_encounter_c_approach, 35.0f},
        {sym::field::field_encounter_d_await_player, sym::field::field_player_near_level,
         sym::field::field_encounter_d_face_player, 60.0f},
        {sym::field::field_encounter_e_await_player, sym::field::field_player_near_level,
         sym::field::field_encounter_e_turn_around, 35.0f},
        {sym::field::field_encounter_f_await_player, sym::field::field_player_near_level,
         sym::field::field_encounter_f_approach, 35.0f},
        {sym::field::field_encounter_g_await_player, sym::field::field_player_near_level,
         sym::field::field_encounter_g_retreat, 35.0f},
        {sym::field::field_encounter_h_await_player, sym::field::field_player_near_beneath,
         sym::field::field_encounter_h_frame, 35.0f},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.handler);
        auto& test = fake(tc.test);
        const size_t tests = test.count(), takes = take_over_->count(), gotos = goto_->count();

        // Another take-over runs: ignored although the player is inside.
        control_->returns(1);
        test.returns(1);
        handler(tc.handler);
        EXPECT_EQ(take_over_->count(), takes);
        EXPECT_EQ(goto_->count(), gotos);

        // The free player outside the radius.
        control_->returns(0);
        test.returns(0);
        handler(tc.handler);
        ASSERT_EQ(test.count(), tests + 1);
        EXPECT_EQ(test.call(tests).a[0], kProcess);
        EXPECT_EQ(bits_f32(test.call(tests).a[1]), tc.radius);
        EXPECT_EQ(take_over_->count(), takes);
        EXPECT_EQ(goto_->count(), gotos);

        test.returns(1);
        handler(tc.handler);
        ASSERT_EQ(take_over_->count(), takes + 1);
        EXPECT_EQ(take_over_->call(takes).a[0], kProcess);
        ASSERT_EQ(goto_->count(), gotos + 1);
        EXPECT_EQ(goto_->call(gotos).a[0], kProcess);
        EXPECT_EQ(goto_->call(gotos).a[1], tc.next);
    }
}

TEST_F(EncounterScenesTest, TriggerSetUpsOfScenesACAndD) {
    put16(kProcess + 0x90, 70);
    handler(sym::field::field_encounter_a_await_player);
    EXPECT_EQ(get16(kProcess + 0x90), 0u);

    auto& busy = fake(sym::field::field_object_mark_busy);
    handler(sym::field::field_encounter_c_await_player);
    ASSERT_EQ(busy.count(), 1u);
    EXPECT_EQ(busy.call().a[0], kProcess);
    EXPECT_LT(log_index(sym::field::field_take_over_player), log_index(sym::field::field_object_mark_busy));

    // x, then y, then z: integers shifted to -5..4, 0..19, -5..4.
    auto& draws = randoms({9, 0, 0});
    handler(sym::field::field_encounter_d_await_player);
    ASSERT_EQ(draws.count(), 3u);
    EXPECT_EQ(draws.call(0).a[0], 10u);
    EXPECT_EQ(draws.call(1).a[0], 20u);
    EXPECT_EQ(draws.call(2).a[0], 10u);
    constexpr uint32_t o = sym::field::field_encounter_camera_offset;
    EXPECT_EQ(getf(o), 4.0f);
    EXPECT_EQ(getf(o + 4), 0.0f);
    EXPECT_EQ(getf(o + 8), -5.0f);
}

TEST_F(EncounterScenesTest, SceneETriggerNotesSideSightAndTurn) {
    fake(sym::field::field_player_side_of_object).returns(1);
    auto& sees = fake(sym::field::field_object_sees_player).returns(0);
    put16(kProcess + 0x98, 7);
    handler(sym::field::field_encounter_e_await_player);
    EXPECT_EQ(sees.call().a[1], 10u);
    EXPECT_EQ(get8(kProcess + 0x90), 1u);
    EXPECT_EQ(get8(kProcess + 0x91), 0u);
    EXPECT_EQ(get8(kProcess + 0x92), 16u);
    EXPECT_EQ(get16(kProcess + 0x98), 256u);

    // Seen: no turn, the step is left as it was.
    sees.returns(1);
    put16(kProcess + 0x98, 7);
    handler(sym::field::field_encounter_e_await_player);
    EXPECT_EQ(get8(kProcess + 0x91), 1u);
    EXPECT_EQ(get8(kProcess + 0x92), 0u);
    EXPECT_EQ(get16(kProcess + 0x98), 7u);
}

TEST_F(EncounterScenesTest, SceneHObjectIdlesAndTurnsUntilThePlayerPassesBeneath) {
    auto& animate = fake(sym::model_animate);
    auto& turn = fake(sym::process_turn_toward_player);
    auto& reset = fake(sym::field::field_listed_parts_reset_vector);
    auto& above = fake(sym::field::field_object_counter_above_150).returns(0);
    fake(sym::field::field_object_ground_gap).returns(17);
    put8(kObject + 0x22, 0);
    place(kModel, 0.0f, 30.5f, 0.0f);

    control_->returns(1);  // during another take-over too
    handler(sym::field::field_encounter_h_await_player);
    control_->returns(0);
    fake(sym::field::field_player_near_beneath).returns(0);
    handler(sym::field::field_encounter_h_await_player);
    ASSERT_EQ(turn.count(), 2u);
    EXPECT_EQ(turn.call(1).a[0], kProcess);
    EXPECT_EQ(turn.call(1).a[1], 0x40u);
    EXPECT_EQ(animate.count(), 2u);
    EXPECT_EQ(animate.call().a[0], kList);
    EXPECT_EQ(animate.call().a[1], kAnimation);
    EXPECT_EQ(get8(kObject + 0x22), 0u);

    fake(sym::field::field_player_near_beneath).returns(1);
    handler(sym::field::field_encounter_h_await_player);
    EXPECT_EQ(turn.count(), 2u);
    EXPECT_EQ(animate.count(), 3u);
    EXPECT_EQ(get8(kObject + 0x22), 1u);
    EXPECT_EQ(static_cast<int16_t>(get16(kProcess + 0x92)), 17);
    EXPECT_EQ(getf(kProcess + 0x94), 30.5f - 17.0f + 3.0f);
    EXPECT_EQ(reset.count(), 0u);
    EXPECT_EQ(goto_->call().a[1], sym::field::field_encounter_h_frame);

    // A drop of more than 150 resets the parts' vector at once.
    above.returns(1);
    handler(sym::field::field_encounter_h_await_player);
    EXPECT_EQ(reset.count(), 1u);
    EXPECT_LT(log_index(sym::field::field_take_over_player), log_index(sym::field::field_listed_parts_reset_vector));
}

TEST_F(EncounterScenesTest, IdleObjectHidesWhenTheListEntryAsksForIt) {
    auto& active = fake(sym::state_flag_bc025).returns(0);
    fake(sym::door_passage_side_get).returns(0x10003);
    fake(sym::door_passage_index_get).returns(5);
    auto& flags = fake(sym::door_room_value_get).returns(4);
    handler(sym::field::field_encounter_idle);
    EXPECT_EQ(flags.count(), 0u);
    EXPECT_EQ(get8(kObject + 0x22), 1u);

    active.returns(1);
    flags.returns(0xFB);
    handler(sym::field::field_encounter_idle);
    ASSERT_EQ(flags.count(), 1u);
    EXPECT_EQ(flags.call().a[0], 5u);
    EXPECT_EQ(flags.call().a[1], 3u);
    EXPECT_EQ(get8(kObject + 0x22), 1u);

    flags.returns(4);
    handler(sym::field::field_encounter_idle);
    EXPECT_EQ(get8(kObject + 0x22), 0u);
    EXPECT_EQ(goto_->count(), 0u);
}

class SceneATest : public EncounterScenesTest {
protected:
    static constexpr uint32_t kChild = 0x80605000;

    void SetUp() override {
        EncounterScenesTest::SetUp();
        color_ = &fake(sym::light_set_color);
        ambient_ = &fake(sym::light_set_ambient);
        fake(sym::model_get_point_position).does([this](uint8_t*, MipsContext* ctx) {
            const uint32_t out = static_cast<uint32_t>(ctx->r4);
            putf(out, 1.0f);
            putf(out + 4, 2.0f);
            putf(out + 8, 3.0f);
        });
        blend_ = &fake(sym::field::field_camera_blend_shot).returns(0).records_stack(8);
        shot_ = &fake(sym::camera_set_shot).records_stack(13);
        // The object's yaw and the cut's turn leave the vector; the look-at
        // turn reverses it.
        rotate_ = &fake(sym::vec3_rotate_xyz).does([this](uint8_t*, MipsContext* ctx) {
            if (static_cast<uint32_t>(ctx->r5) != 0x5B) return;
            const uint32_t v = static_cast<uint32_t>(ctx->r7);
            for (uint32_t i = 0; i < 12; i += 4) putf(v + i, -getf(v + i));
        });
        fake(sym::vec3_add).does([this](uint8_t*, MipsContext* ctx) {
            const uint32_t p = static_cast<uint32_t>(ctx->r4), q = static_cast<uint32_t>(ctx->r5);
            const uint32_t out = static_cast<uint32_t>(ctx->r6);
            for (uint32_t i = 0; i < 12; i += 4) putf(out + i, getf(p + i) + getf(q + i));
        });
        child_ = &fake(sym::process_create_child).returns(kChild);
        putf(sym::field::field_encounter_a_blend_factor, 0.125f);
        place(kPlayerModel, 10.0f, 1.5f, 0.0f);
        place(kModel, 20.0f, 4.0f, 30.0f, 0x0123);
    }

    // The eye and look-at targets of a camera_set_shot call.
    std::vector<float> shot_points(const testkit::FakeCall& c) const {
        return {stack_float(c, 6),  stack_float(c, 7),  stack_float(c, 8),
                stack_float(c, 10), stack_float(c, 11), stack_float(c, 12)};
    }

    testkit::Fake *color_, *ambient_, *blend_, *shot_, *rotate_, *child_;
};

TEST_F(SceneATest, RedRampTopsAtEightyOnTheEighthFrameWhileTheCameraEases) {
    for (int frame = 1; frame <= 10; frame++) handler(sym::field::field_encounter_a_approach);
    ASSERT_EQ(color_->count(), 10u);
    for (size_t i = 0; i < 10; i++) EXPECT_EQ(color_->call(i).a[1], std::min<uint32_t>(10 * (i + 1), 80)) << i;
    EXPECT_EQ(color_->call(9).a[0], 0u);
    EXPECT_EQ(color_->call(9).a[2], 0u);
    const auto& a = ambient_->call(9);
    EXPECT_EQ((std::vector<uint32_t>{a.a[0], a.a[1], a.a[2], a.a[3]}), (std::vector<uint32_t>{0, 20, 20, 50}));
    EXPECT_EQ(shot_->count(), 0u);
    EXPECT_EQ(goto_->count(), 0u);

    const auto& b = blend_->call(9);
    EXPECT_EQ(b.a[0], kProcess);
    EXPECT_EQ(bits_f32(b.a[1]), 0.3f);
    EXPECT_EQ(bits_f32(b.a[2]), 0.125f);
    EXPECT_EQ(bits_f32(b.a[3]), 10.0f);
    EXPECT_EQ(stack_float(b, 4), 26.5f);
    EXPECT_EQ(stack_float(b, 5), 0.0f);
    EXPECT_EQ(stack_float(b, 6), 0.125f);
    EXPECT_EQ((std::vector<float>{stack_float(b, 7), stack_float(b, 8), stack_float(b, 9)}),
              (std::vector<float>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(stack_float(b, 10), 0.125f);
    EXPECT_EQ(stack_float(b, 11), 30.0f);
}

TEST_F(SceneATest, SettledBlendCutsBesideTheObjectAndCreatesTheChild) {
    blend_->returns(1);
    handler(sym::field::field_encounter_a_approach);
    ASSERT_EQ(rotate_->count(), 3u);
    EXPECT_EQ(rotate_->call(0).a[1], 0x0123u);
    EXPECT_EQ(rotate_->call(1).a[1], 0x31Cu);
    EXPECT_EQ(rotate_->call(2).a[1], 0x5Bu);
    ASSERT_EQ(shot_->count(), 1u);
    const auto& s = shot_->call();
    EXPECT_EQ(s.a[0], sym::field::field_encounter_a_shot_cut);
    EXPECT_EQ(s.a[1], 1743u);
    EXPECT_EQ(s.a[2], kProcess);
    EXPECT_EQ(s.a[3], 0u);
    EXPECT_EQ(stack_word(s, 4), 1u);
    EXPECT_EQ(stack_float(s, 5), 3.0f);
    EXPECT_EQ(stack_float(s, 9), 3.0f);
    // Eye 10 beyond the object at 8 above it; the look-at turned about the eye.
    EXPECT_EQ(shot_points(s), (std::vector<float>{20.0f, 12.0f, 40.0f, 20.0f, 10.0f, 50.0f}));
    EXPECT_EQ(stack_float(s, 13), 0.0f);
    EXPECT_EQ(stack_float(s, 14), 35.0f);
    EXPECT_EQ(stack_word(s, 15), 0xFFFFFFFFu);
    EXPECT_EQ(stack_word(s, 16), 0xFFFFFFFFu);
    EXPECT_EQ(child_->call().a[0], kProcess);
    EXPECT_EQ(child_->call().a[1], sym::field::field_encounter_a_descriptor);
    EXPECT_EQ(get32(sym::field::field_encounter_a_child), kChild);
    EXPECT_EQ(goto_->call().a[1], sym::field::field_encounter_a_camera_rise);

    // No free process record: no child.
    child_->returns(0);
    handler(sym::field::field_encounter_a_approach);
    EXPECT_EQ(get32(sym::field::field_encounter_a_child), 0u);
}

TEST_F(SceneATest, CameraRisesUntilItsEyeIsAboveTheObjectsTop) {
    putf(kAnimation + 0x50, 20.0f);
    putd(sym::field::field_encounter_a_rise_scale, 3.0);
    putd(sym::field::field_encounter_a_rise_divisor, 4.0);
    place(kModel, 0.0f, 4.0f, 0.0f);
    const float camera[6] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    for (uint32_t i = 0; i < 6; i++) putf(kCamera + 0x30 + 4 * i, camera[i]);
    put16(kProcess + 0x3C, 9);
    handler(sym::field::field_encounter_a_camera_rise);
    ASSERT_EQ(shot_->count(), 1u);
    EXPECT_EQ(shot_->call().a[0], sym::field::field_encounter_a_shot_rise);
    EXPECT_EQ(shot_->call().a[1], 1757u);
    EXPECT_EQ(shot_points(shot_->call()), (std::vector<float>{1.0f, 17.0f, 3.0f, 4.0f, 20.0f, 6.0f}));
    EXPECT_EQ(goto_->count(), 0u);

    // The eye at the top is not above it; just past it is.
    putf(kCamera + 0x34, 24.0f);
    handler(sym::field::field_encounter_a_camera_rise);
    EXPECT_EQ(goto_->count(), 0u);
    putf(kCamera + 0x34, 24.5f);
    handler(sym::field::field_encounter_a_camera_rise);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], sym::field::field_encounter_a_hold);
    EXPECT_EQ(get16(kProcess + 0x3C), 0u);
}

TEST_F(SceneATest, HoldStartsTheBattleOnThe82ndFrameAndDismissesTheChild) {
    for (uint32_t child : {kChild, 0u}) {
        SCOPED_TRACE(child);
        put32(sym::field::field_encounter_a_child, child);
        put16(kProcess + 0x3C, 0);
        const size_t before = goto_->count();
        for (int frame = 1; frame <= 81; frame++) handler(sym::field::field_encounter_a_hold);
        EXPECT_EQ(goto_->count(), before);
        handler(sym::field::field_encounter_a_hold);
        const auto gotos = this->gotos(*goto_);
        const std::vector<uint32_t> tail(gotos.begin() + static_cast<long>(before), gotos.end());
        if (child != 0) {
            ASSERT_EQ(tail.size(), 2u);
            EXPECT_EQ(goto_->call(before).a[0], kChild);
            EXPECT_EQ(tail[0], sym::field::field_encounter_a_child_expire);
        } else {
            ASSERT_EQ(tail.size(), 1u);
        }
        EXPECT_EQ(goto_->calls().back().a[0], kProcess);
        EXPECT_EQ(tail.back(), sym::field::field_object_start_battle);
    }
}

TEST_F(SceneATest, ChildCountsDownThenEndsAndClearsTheModels) {
    auto& unmark = fake(sym::process_parts_unmark);
    auto& destroy = fake(sym::process_destroy);
    put32(sym::field::field_encounter_a_child, kChild);
    put32(sym::field::field_encounter_last_started, 0x80607000);
    put16(kChild + 0x3C, 2);
    call(sym::field::field_encounter_a_child_expire, {kChild});
    call(sym::field::field_encounter_a_child_expire, {kChild});
    EXPECT_EQ(get16(kChild + 0x3C), 0u);
    EXPECT_EQ(destroy.count(), 0u);
    EXPECT_EQ(get32(sym::field::field_encounter_a_child), kChild);

    call(sym::field::field_encounter_a_child_expire, {kChild});
    EXPECT_EQ(get16(kChild + 0x3C), 0xFFFFu);
    EXPECT_EQ(get32(sym::field::field_encounter_a_child), 0u);
    ASSERT_EQ(unmark.count(), 1u);
    EXPECT_EQ(unmark.call().a[0], 0x80607000u);
    ASSERT_EQ(destroy.count(), 1u);
    EXPECT_EQ(destroy.call().a[0], kChild);
}

}  // namespace
}  // namespace encounter_test
