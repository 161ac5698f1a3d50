// The C-down look mode: the entry that eases the camera toward the
// character's eyes until the entry animation ends, the ways out of the
// looking state, and a looking frame with its feeler, eye approach, readout,
// shot and the model turned with the view.
#include "look_fixture.h"

namespace {

using camera_test::gs;

class LookDownTest : public camera_test::LookTest {
protected:
    static constexpr uint32_t kList = sym::process_object_list;

    void SetUp() override {
        LookTest::SetUp();
        set_player(10.0f, 1.0f, -20.0f);
        putf(kView + 0x1C, 45.0f);
        run_to_end_ = &fake(sym::player_anim_run_to_end).returns(1);
        step_anim_ = &fake(sym::player_anim_step);
        stick_ = &fake(sym::look_angles_from_stick).does([this](uint8_t*, MipsContext* c) {
            put16(static_cast<uint32_t>(c->r4), stick_yaw_);
            put16(static_cast<uint32_t>(c->r5), stick_pitch_);
        });
        behind_ = &fake(sym::camera_shot_behind_player);
        readout_ = &fake(sym::probe_distance_print).records_stack(2);
        // Looking on: C-down held, the field core's state bit set.
        put16(gs(0x9E), 0x0004);
        put32(kProcess + 0x30, 0x4);
        putf(sym::look_state + 0x28, 8.0f);
    }
    void frame(uint32_t handler) { call(handler, {kProcess, kList}); }

    uint16_t stick_yaw_ = 0, stick_pitch_ = 0;
    testkit::Fake *run_to_end_ = nullptr, *step_anim_ = nullptr, *stick_ = nullptr, *behind_ = nullptr,
                  *readout_ = nullptr;
};

TEST_F(LookDownTest, EnteringEasesTheCameraAQuarterTowardTheEyesUntilTheAnimationEnds) {
    set_model_yaw(0x800);  // look yaw 0: facing +x
    set_view(-13.0f, 39.0f, 0.0f, 3.0f, 19.0f, -4.0f);
    put16(kLook + 0x08, 0x55);
    frame(sym::look_mode_down_start);
    ASSERT_EQ(shot_->count(), 1u);
    // The first-person eye (7, 19, -20) and target (11, 19, -20).
    expect_cut(shot_->call(0), sym::look_down_enter_tag, 429, 0, 0.0f, {-8.0f, 34.0f, -5.0f}, {5.0f, 19.0f, -8.0f});
    EXPECT_EQ(get16(kLook), 0u);
    EXPECT_EQ(get16(kLook + 2), 0u);
    EXPECT_EQ(get16(kLook + 0x08), 0x55u);  // set only when the look starts
    EXPECT_EQ(run_to_end_->call().a[0], kProcess);
    EXPECT_EQ(run_to_end_->call().a[1], kList);
    EXPECT_EQ(goto_->count(), 0u);

    // The animation ends: the look starts along the model's yaw.
    set_model_yaw(0x900);
    run_to_end_->returns(0);
    putf(kLook + 0x28, 4.0f);
    frame(sym::look_mode_down_start);
    EXPECT_EQ(get16(kLook), 0x1F00u);
    EXPECT_EQ(get16(kLook + 2), 0u);
    EXPECT_EQ(get16(kLook + 0x08), 0u);
    EXPECT_EQ(getf(kLook + 0x28), 8.0f);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kProcess);
    EXPECT_EQ(goto_->call().a[1], sym::look_mode_down_run);
}

TEST_F(LookDownTest, LeavingShowsTheModelAndPutsTheCameraBehindThePlayer) {
    struct Case {
        const char* what;
        uint16_t flags, held, request;
        uint32_t bits, handler;
    };
    const Case cases[] = {
        // A pending hit goes first, whatever else holds.
        {"hit pending", 0x1000, 0x0000, 1, 0x0, sym::companion::func_80379970_1302F80},
        {"C-down let go", 0x0000, 0x0002, 0, 0x4, sym::field::func_801E5010_10AF0D0},
        {"take-over asked for", 0x2000, 0x0004, 1, 0x4, sym::field::func_801E5010_10AF0D0},
        {"state bit clear", 0x0000, 0x0004, 0, 0xFB, sym::field::func_801E5010_10AF0D0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put16(sym::player_status_flags, c.flags);
        put16(gs(0x9E), c.held);
        put16(gs(0x18E), c.request);
        put32(kProcess + 0x30, c.bits);
        for (uint32_t i = 0; i < 3; i++) putf(kProcess + 0x40 + 4 * i, 9.0f);
        put8(kPlayerObject + 0x22, 0);
        const size_t gotos = goto_->count(), shots = behind_->count();
        frame(sym::look_mode_down_run);
        EXPECT_EQ(get8(kPlayerObject + 0x22), 1u);
        for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(getf(kProcess + 0x40 + 4 * i), 0.0f);
        ASSERT_EQ(behind_->count(), shots + 1);
        EXPECT_EQ(behind_->calls().back().a[0], kProcess);
        ASSERT_EQ(goto_->count(), gotos + 1);
        EXPECT_EQ(goto_->calls().back().a[0], kProcess);
        EXPECT_EQ(goto_->calls().back().a[1], c.handler);
    }
    EXPECT_EQ(step_anim_->count(), 0u);
    EXPECT_EQ(stick_->count(), 0u);
    EXPECT_EQ(shot_->count(), 0u);
}

TEST_F(LookDownTest, ALookingFrame) {
    set_view(-13.0f, 30.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    for (uint32_t i = 0; i < 3; i++) putf(kProcess + 0x40 + 4 * i, 9.0f);
    put8(kPlayerObject + 0x22, 1);
    frame(sym::look_mode_down_run);

    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(getf(kProcess + 0x40 + 4 * i), 0.0f);
    EXPECT_EQ(get8(kPlayerObject + 0x22), 0u);  // the model is hidden
    EXPECT_EQ(step_anim_->call().a[0], kProcess);
    EXPECT_EQ(step_anim_->call().a[1], kList);
    EXPECT_EQ(stick_->call().a[0], kLook);
    EXPECT_EQ(stick_->call().a[1], kLook + 2);
    // The feeler reaches 7.5 ahead of the eye (7, 19, -20) along the view.
    ASSERT_EQ(probe2_->count(), 1u);
    const std::array<float, 6> feeler = {7.0f, 19.0f, -20.0f, 14.5f, 19.0f, -20.0f};
    EXPECT_EQ(probe_points(probe2_->call()), feeler);
    // Nothing in the way: the eye comes an eighth of the way sideways from
    // the camera's eye and takes its height at once.
    const std::array<float, 3> eye = {-13.0f + 20.0f / 8.0f, 19.0f, -20.0f / 8.0f};
    const std::array<float, 3> target = {11.0f, 19.0f, -20.0f};
    ASSERT_EQ(readout_->count(), 1u);
    EXPECT_EQ(probe_points(readout_->call()), (std::array<float, 6>{eye[0], eye[1], eye[2], 11.0f, 19.0f, -20.0f}));
    ASSERT_EQ(shot_->count(), 1u);
    expect_cut(shot_->call(), sym::look_down_run_tag, 523, 0, 10.0f, eye, target);
    EXPECT_EQ(get16(kPlayerRec + 0x12), 0x800u);  // the model faces the view
    EXPECT_EQ(goto_->count(), 0u);

    // The model keeps turning with the view.
    stick_yaw_ = 0x1F00;
    frame(sym::look_mode_down_run);
    EXPECT_EQ(get16(kPlayerRec + 0x12), 0x900u);
}

TEST_F(LookDownTest, TheEyeApproachesByAQuarterOnceItHasComeClose) {
    // Camera eye within 1.5 of the new eye sideways: the divisor becomes 4.
    set_view(7.5f, 30.0f, -20.5f, 0.0f, 0.0f, 0.0f);
    frame(sym::look_mode_down_run);
    EXPECT_EQ(getf(kLook + 0x28), 4.0f);
    EXPECT_EQ(shot_float(shot_->calls().back(), 6), 7.5f + (7.0f - 7.5f) / 4.0f);
    EXPECT_EQ(shot_float(shot_->calls().back(), 8), -20.5f + 0.5f / 4.0f);

    // It stays 4 for the rest of the mode, far or near.
    set_view(-13.0f, 30.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    frame(sym::look_mode_down_run);
    EXPECT_EQ(getf(kLook + 0x28), 4.0f);
    EXPECT_EQ(shot_float(shot_->calls().back(), 6), -13.0f + 20.0f / 4.0f);
}

TEST_F(LookDownTest, AWallAheadPullsTheEyeBackByWhatTheFeelerReachesPast) {
    // A wall 2 in front of the eye (7, 19, -20): the feeler's end lies 5.5
    // beyond the contact point.
    hit_at(9.0f, 19.0f, -20.0f);
    set_view(1.5f, 30.0f, -20.0f, 0.0f, 0.0f, 0.0f);
    frame(sym::look_mode_down_run);
    const testkit::FakeCall& shot = shot_->calls().back();
    EXPECT_EQ(shot_float(shot, 6), 1.5f);
    EXPECT_EQ(shot_float(shot, 7), 19.0f);
    EXPECT_EQ(shot_float(shot, 8), -20.0f);
}

}  // namespace
