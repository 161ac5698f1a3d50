// The save capsule chain: the walk in, the closing and the light, the save
// screen after the light, the walk out and the hand-back, and the entry after
// a load.
#include <gtest/gtest.h>

#include <vector>

#include "companion/damage/damage.h"
#include "testkit/guest.h"

namespace {

using game::f32_bits;
using game::companion::damage::gs;

constexpr uint32_t kProcess = 0x80600000;
constexpr uint32_t kAnimation = 0x80600200;
constexpr uint32_t kList = 0x80600400;
constexpr uint32_t kPlayerObject = 0x80600500;
constexpr uint32_t kModel = 0x80600600;
constexpr uint32_t kLight = 0x80600800;

constexpr uint32_t kStatus = sym::player_status_flags;
constexpr uint32_t kActive = sym::companion::capsule_light_active;
constexpr uint32_t kStand = sym::field::field_offset_vector;
constexpr uint32_t kWalk = sym::companion::capsule_walk_pose;
constexpr uint32_t kLie = sym::companion::capsule_lie_pose;
constexpr uint32_t kStandingId = 0x1680041, kWalkId = 0x168003E, kLieId = 0x1680059;

constexpr uint32_t kCapsule = 0x8002;
constexpr float kX = 10.0f, kY = 20.0f, kZ = 30.0f;
constexpr uint16_t kAngle = 0x0400;

class CapsuleTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kProcess + 0x5C, kAnimation);
        put32(gs(0xDC), kProcess);
        put32(gs(0xE0), kPlayerObject);
        put32(kPlayerObject + 0x2C, kModel);
        putf(kModel + 0x08, 99.0f);
        put16(gs(0x08), kCapsule);
        put_record(kStand, kStandingId);
        put_record(kWalk, kWalkId);
        put_record(kLie, kLieId);
        putd(sym::companion::capsule_inside_look_height, 6.5);
        putd(sym::companion::capsule_resume_eye_x, 4.0);
        putd(sym::companion::capsule_resume_eye_z, 8.0);
        putd(sym::companion::capsule_after_save_eye_x, 12.0);
        putd(sym::companion::capsule_after_save_eye_z, 16.0);
        putd(sym::companion::capsule_leave_eye_x, 20.0);
        putd(sym::companion::capsule_leave_eye_z, 24.0);

        position_ = &fake(sym::actor_get_position).does([this](uint8_t*, MipsContext* c) {
            const uint32_t buffer = static_cast<uint32_t>(c->r5);
            c->r2 = 0;
            if (!capsule_present_) return;
            putf(buffer, kX);
            putf(buffer + 4, kY);
            putf(buffer + 8, kZ);
            put16(buffer + 12, kAngle);
            c->r2 = 1;
        });
        animate_ = &fake(sym::model_animate).does([this](uint8_t*, MipsContext* c) { c->r2 = ended_; });
        blend_ = &fake(sym::model_animate_ex).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            c->r2 = blend_result_;
        });
        goto_ = &fake(sym::process_goto);
        open_ = &fake(sym::actor_link_b_activate).returns(1);
        close_ = &fake(sym::actor_link_b_advance).returns(1);
        busy_ = &fake(sym::actor_link_b_flag4).does([this](uint8_t*, MipsContext* c) { c->r2 = busy_result_; });
        load_ = &fake(sym::resource_load_gated).does([this](uint8_t*, MipsContext* c) { c->r2 = granted_; });
        release_ = &fake(sym::resource_release);
        flags_clear_ = &fake(sym::model_flags_clear_0300);
        restart_ = &fake(sym::model_blend_reset);
        turn_ = &fake(sym::common::object_turn_toward);
        far_ = &fake(sym::process_far_from_point).does([this](uint8_t*, MipsContext* c) { c->r2 = far_result_; });
        shot_ = &fake(sym::camera_set_shot).records_stack(13);
        fake(sym::angle_sin).returns_f(0.5f);
        fake(sym::angle_cos).returns_f(-0.25f);
        probe_ = &fake(sym::collision_probe_any).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            c->r2 = contact_;
        });
        child_ = &fake(sym::process_create_child).does([this](uint8_t*, MipsContext* c) { c->r2 = child_result_; });
        reset_ = &fake(sym::save_screen_reset);
        screen_ = &fake(sym::save_screen_open).does([this](uint8_t*, MipsContext* c) { c->r2 = screen_done_; });
        windows_ = &fake(sym::message_windows_reset);
        parts_ = &fake(sym::model_set_parts_vec3_18);
        pause_off_ = &fake(sym::pause_disable);
        pausable_ = &fake(sym::process_set_pausable);
        sound_ = &fake(sym::sound_play);
        replay_ = &fake(sym::sound_channels_restore);
        stance_ = &fake(sym::common::func_801C4A5C_108F5AC);
        fade_ = &fake(sym::fade_start).records_stack(4);
    }

    void put_record(uint32_t at, uint32_t id) {
        put32(at, id);
        put16(at + 4, 3);
        put16(at + 6, 0x20);
        putf(at + 8, 0.5f);
    }
    void set_current(uint32_t id) { put32(kAnimation + 0x1C, id); }

    void step(uint32_t handler) {
        args({kProcess, kList});
        run_at(handler);
    }
    uint32_t went_to() const { return goto_->count() == 0 ? 0 : goto_->calls().back().a[1]; }
    // The record a blend call passed: the animation id and the frame count.
    std::pair<uint32_t, uint32_t> blend(size_t i) const {
        const auto& c = blend_->call(i);
        return {c.a[2], c.stack[1]};
    }
    // The eye and look-at points of a shot.
    std::vector<float> points(size_t i = 0) const {
        const auto& s = shot_->call(i).stack;
        std::vector<float> p;
        for (unsigned k : {2u, 3u, 4u, 6u, 7u, 8u}) p.push_back(game::bits_f32(s[k]));
        return p;
    }
    void expect_shot_frame(size_t i, uint32_t tag, uint32_t number, uint32_t mode) const {
        const auto& c = shot_->call(i);
        EXPECT_EQ(c.a[0], tag);
        EXPECT_EQ(c.a[1], number);
        EXPECT_EQ(c.a[2], kProcess);
        EXPECT_EQ(c.a[3], mode);
        EXPECT_EQ(c.stack[0], 1u);
        EXPECT_EQ(c.stack[1], f32_bits(10.0f));
        EXPECT_EQ(c.stack[5], f32_bits(10.0f));
        EXPECT_EQ(c.stack[9], f32_bits(0.0f));
        EXPECT_EQ(c.stack[10], f32_bits(35.0f));
        EXPECT_EQ(c.stack[11], 0xFFFFFFFFu);
        EXPECT_EQ(c.stack[12], 0xFFFFFFFFu);
    }
    void expect_player_at(float x, float y, float z, uint16_t yaw) const {
        EXPECT_EQ(getf(kModel + 0x04), x);
        EXPECT_EQ(getf(kModel + 0x08), y);
        EXPECT_EQ(getf(kModel + 0x0C), z);
        EXPECT_EQ(get16(kModel + 0x12), yaw);
    }

    bool capsule_present_ = true;
    uint32_t ended_ = 0, blend_result_ = 0, busy_result_ = 0, granted_ = 1, far_result_ = 1, contact_ = 0;
    uint32_t child_result_ = kLight, screen_done_ = 0;
    testkit::Fake *position_, *animate_, *blend_, *goto_, *open_, *close_, *busy_, *load_, *release_, *flags_clear_;
    testkit::Fake *restart_, *turn_, *far_, *shot_, *probe_, *child_, *reset_, *screen_, *windows_, *parts_;
    testkit::Fake *pause_off_, *pausable_, *sound_, *replay_, *stance_, *fade_;
};

TEST_F(CapsuleTest, BeginOpensTheCapsuleOnceStandingAndTheResourceIsGranted) {
    struct Case {
        uint32_t id;
        uint32_t granted;
        bool opens;
    };
    for (const Case& c : {Case{kWalkId, 1, false}, Case{kStandingId, 0, false}, Case{kStandingId, 1, true}}) {
        SCOPED_TRACE(c.granted);
        set_current(c.id);
        granted_ = c.granted;
        const size_t loads = load_->count(), blends = blend_->count();
        step(sym::companion::save_capsule_begin);
        ASSERT_EQ(blend_->count(), blends + 1);
        EXPECT_EQ(blend(blends), std::make_pair(kStandingId, 10u));
        EXPECT_EQ(load_->count(), loads + (c.id == kStandingId ? 1 : 0));
        EXPECT_EQ(open_->count(), c.opens ? 1u : 0u);
        EXPECT_EQ(goto_->count(), c.opens ? 1u : 0u);
    }
    EXPECT_EQ(load_->calls().back().a[0], kProcess);
    EXPECT_EQ(load_->calls().back().a[1], 427u);
    EXPECT_EQ(load_->calls().back().a[2], 0u);
    EXPECT_EQ(open_->call().a[0], kCapsule);
    EXPECT_EQ(went_to(), sym::companion::save_capsule_wait_open);
}

TEST_F(CapsuleTest, WaitOpenAnimatesUntilTheCapsuleIsOpen) {
    put32(kProcess + 0x2C, 0xE0);
    busy_result_ = 1;
    step(sym::companion::save_capsule_wait_open);
    EXPECT_EQ(animate_->count(), 1u);
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(get32(kProcess + 0x2C), 0xE0u);

    busy_result_ = 0;
    step(sym::companion::save_capsule_wait_open);
    EXPECT_EQ(animate_->count(), 2u);
    EXPECT_EQ(get32(kProcess + 0x2C), 0x60u);
    ASSERT_EQ(flags_clear_->count(), 1u);
    EXPECT_EQ(flags_clear_->call().a[0], kList);
    EXPECT_EQ(flags_clear_->call().a[1], kAnimation + 0x22);
    ASSERT_EQ(restart_->count(), 1u);
    EXPECT_EQ(restart_->call().a[1], kAnimation);
    EXPECT_EQ(went_to(), sym::companion::save_capsule_approach);
}

TEST_F(CapsuleTest, ApproachWalksToTheCapsuleAndStopsWithinReach) {
    set_current(kStandingId);
    step(sym::companion::save_capsule_approach);
    ASSERT_EQ(turn_->count(), 1u);
    EXPECT_EQ(turn_->call().a[1], f32_bits(kX));
    EXPECT_EQ(turn_->call().a[2], f32_bits(kZ));
    EXPECT_EQ(turn_->call().a[3], 128u);
    EXPECT_EQ(far_->call().a[3], f32_bits(3.0f));
    EXPECT_EQ(blend(0), std::make_pair(kWalkId, 10u));
    EXPECT_EQ(goto_->count(), 0u);

    set_current(kWalkId);
    step(sym::companion::save_capsule_approach);
    EXPECT_EQ(animate_->count(), 1u);
    EXPECT_EQ(blend_->count(), 1u);

    // Within reach: stopped, blended toward standing, then the walk's step.
    far_result_ = 0;
    const size_t logged = call_log().size();
    step(sym::companion::save_capsule_approach);
    const std::vector<uint32_t> order(call_log().begin() + logged, call_log().end());
    EXPECT_EQ(order, (std::vector<uint32_t>{sym::actor_get_position, sym::common::object_turn_toward,
                                            sym::process_far_from_point, sym::model_blend_reset, sym::model_animate_ex,
                                            sym::model_animate, sym::process_goto}));
    EXPECT_EQ(blend(1), std::make_pair(kStandingId, 5u));
    EXPECT_EQ(went_to(), sym::companion::save_capsule_arrive);
}

TEST_F(CapsuleTest, ArriveClosesTheCapsuleWithTheShotInside) {
    set_current(kWalkId);
    step(sym::companion::save_capsule_arrive);
    EXPECT_EQ(blend(0), std::make_pair(kStandingId, 5u));
    EXPECT_EQ(close_->count(), 0u);
    EXPECT_EQ(shot_->count(), 0u);

    set_current(kStandingId);
    step(sym::companion::save_capsule_arrive);
    ASSERT_EQ(close_->count(), 1u);
    EXPECT_EQ(close_->call().a[0], kCapsule);
    ASSERT_EQ(shot_->count(), 1u);
    expect_shot_frame(0, sym::companion::capsule_inside_shot_tag, 378, 0);
    // Eye 9.5 along the angle + 0x0C00 (sine 0.5, cosine -0.25), 17 up; look-at
    // the data's height above the capsule.
    EXPECT_EQ(points(), (std::vector<float>{14.75f, 37.0f, 27.625f, kX, 26.5f, kZ}));
    EXPECT_EQ(went_to(), sym::companion::save_capsule_enter);
}

TEST_F(CapsuleTest, EnterLaysThePlayerInAndLightsTheClosedCapsule) {
    put16(sym::player_attributes, 120);
    put16(sym::player_attributes + 2, 7);
    busy_result_ = 1;
    set_current(kStandingId);
    step(sym::companion::save_capsule_enter);
    expect_player_at(kX, kY, kZ, kAngle + 0x1000);
    EXPECT_EQ(blend(0), std::make_pair(kLieId, 10u));
    EXPECT_EQ(get8(kActive), 0u);
    EXPECT_EQ(child_->count(), 0u);

    set_current(kLieId);
    busy_result_ = 0;
    step(sym::companion::save_capsule_enter);
    EXPECT_EQ(blend_->count(), 1u);  // already lying: no animation call
    EXPECT_EQ(get8(kActive), 1u);
    EXPECT_EQ(get16(sym::player_attributes + 2), 120u);
    ASSERT_EQ(child_->count(), 1u);
    EXPECT_EQ(child_->call().a[0], kProcess);
    EXPECT_EQ(child_->call().a[1], sym::companion::capsule_light_descriptor);
    EXPECT_EQ(went_to(), sym::companion::save_capsule_settle);
}

// Without a process for the light nothing would clear the flag: the save
// screen still opens on the next frames.
TEST_F(CapsuleTest, WithoutALightProcessTheSaveScreenStillOpens) {
    child_result_ = 0;
    step(sym::companion::save_capsule_enter);
    EXPECT_EQ(get8(kActive), 0u);
    EXPECT_EQ(went_to(), sym::companion::save_capsule_settle);
    step(sym::companion::save_capsule_save_setup);
    EXPECT_EQ(reset_->count(), 1u);
    EXPECT_EQ(went_to(), sym::companion::save_capsule_save_screen);
}

TEST_F(CapsuleTest, SettlePlaysTheLieToItsEndThenBlendsToStanding) {
    struct Case {
        uint32_t id, ended, blended;
        size_t animates, blends;
        bool leaves;
    };
    const Case cases[] = {
        {kStandingId, 1, 1, 0, 0, false},
        {kLieId, 0, 1, 1, 0, false},
        {kLieId, 1, 0, 1, 1, false},
        {kLieId, 1, 1, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animates * 10 + c.blends);
        set_current(c.id);
        ended_ = c.ended;
        blend_result_ = c.blended;
        const size_t animates = animate_->count(), blends = blend_->count(), gotos = goto_->count();
        step(sym::companion::save_capsule_settle);
        EXPECT_EQ(animate_->count() - animates, c.animates);
        ASSERT_EQ(blend_->count() - blends, c.blends);
        if (c.blends != 0) EXPECT_EQ(blend(blends), std::make_pair(kStandingId, 15u));
        EXPECT_EQ(goto_->count() - gotos, c.leaves ? 1u : 0u);
    }
    EXPECT_EQ(went_to(), sym::companion::save_capsule_save_setup);
}

TEST_F(CapsuleTest, SaveSetupWaitsForTheLightAndRecordsTheCapsuleCode) {
    for (uint32_t n = 0; n < 4; n++) put16(sym::companion::capsule_code_table + 2 * n, 0x700 + n);
    put16(gs(0x08), 0x8003);
    put8(kActive, 1);
    for (int frame = 0; frame < 3; frame++) step(sym::companion::save_capsule_save_setup);
    EXPECT_EQ(reset_->count(), 0u);
    EXPECT_EQ(goto_->count(), 0u);

    put8(kActive, 0);
    step(sym::companion::save_capsule_save_setup);
    EXPECT_EQ(reset_->count(), 1u);
    EXPECT_EQ(get16(gs(0x06)), 0x703u);
    EXPECT_EQ(went_to(), sym::companion::save_capsule_save_screen);

    step(sym::companion::save_capsule_save_screen);
    step(sym::companion::save_capsule_save_screen);
    EXPECT_EQ(screen_->count(), 2u);
    EXPECT_EQ(windows_->count(), 0u);
    screen_done_ = 1;
    step(sym::companion::save_capsule_save_screen);
    EXPECT_EQ(windows_->count(), 1u);
    EXPECT_EQ(went_to(), sym::companion::save_capsule_after_save);
}

TEST_F(CapsuleTest, AfterSaveShotThenReopenFacingTheCapsuleAngle) {
    step(sym::companion::save_capsule_after_save);
    ASSERT_EQ(shot_->count(), 1u);
    expect_shot_frame(0, sym::companion::capsule_after_save_shot_tag, 530, 0);
    EXPECT_EQ(points(), (std::vector<float>{16.0f, 45.0f, 26.0f, kX, 35.0f, kZ}));
    EXPECT_EQ(went_to(), sym::companion::save_capsule_reopen);

    step(sym::companion::save_capsule_reopen);
    expect_player_at(kX, 99.0f, kZ, kAngle);  // the height is left alone
    ASSERT_EQ(open_->count(), 1u);
    EXPECT_EQ(open_->call().a[0], kCapsule);
    EXPECT_EQ(went_to(), sym::companion::save_capsule_wait_reopen);

    put32(kProcess + 0x2C, 0xE0);
    busy_result_ = 1;
    step(sym::companion::save_capsule_wait_reopen);
    EXPECT_EQ(went_to(), sym::companion::save_capsule_wait_reopen);
    busy_result_ = 0;
    step(sym::companion::save_capsule_wait_reopen);
    EXPECT_EQ(get32(kProcess + 0x2C), 0x60u);
    EXPECT_EQ(went_to(), sym::companion::save_capsule_step_out);
}

TEST_F(CapsuleTest, StepOutRestartsTheWalkOnEveryPart) {
    set_current(kStandingId);
    step(sym::companion::save_capsule_step_out);
    EXPECT_EQ(blend(0), std::make_pair(kWalkId, 10u));
    EXPECT_EQ(parts_->count(), 0u);

    put_record(kAnimation + 0x1C, kWalkId);
    step(sym::companion::save_capsule_step_out);
    EXPECT_EQ(get16(kAnimation + 0x20), 0u);
    EXPECT_EQ(get16(kAnimation + 0x22), 0u);
    EXPECT_EQ(getf(kAnimation + 0x24), 1.0f);
    ASSERT_EQ(parts_->count(), 1u);
    EXPECT_EQ(parts_->call().a[0], kList);
    EXPECT_EQ(parts_->call().a[1], kWalkId);
    EXPECT_EQ(parts_->call().a[2], 0u);
    EXPECT_EQ(parts_->call().a[3], f32_bits(1.0f));
    EXPECT_EQ(went_to(), sym::companion::save_capsule_leave);
}

TEST_F(CapsuleTest, LeaveHandsThePlayerBackToFreeControl) {
    put16(kStatus, 0x00F0);
    step(sym::companion::save_capsule_leave);
    EXPECT_EQ(release_->count(), 0u);
    EXPECT_EQ(goto_->count(), 0u);

    ended_ = 1;
    const size_t logged = call_log().size();
    step(sym::companion::save_capsule_leave);
    std::vector<uint32_t> order;
    for (size_t i = logged; i < call_log().size(); i++) {
        const uint32_t a = call_log()[i];
        if (a != sym::actor_get_position && a != sym::angle_sin && a != sym::angle_cos) order.push_back(a);
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{sym::model_animate, sym::resource_release, sym::actor_link_b_advance,
                                            sym::collision_probe_any, sym::camera_set_shot, sym::model_animate_ex,
                                            sym::pause_disable, sym::process_set_pausable, sym::process_goto}));
    EXPECT_EQ(release_->call().a[0], 427u);
    EXPECT_EQ(close_->call().a[0], kCapsule);
    expect_shot_frame(0, sym::companion::capsule_leave_shot_tag, 613, 2);
    EXPECT_EQ(points(), (std::vector<float>{20.0f, 45.0f, 24.0f, kX, 35.0f, kZ}));
    // The probe runs from the look-at point to the eye.
    const auto& p = probe_->call();
    EXPECT_EQ(p.f12, kX);
    EXPECT_EQ(p.f14, 35.0f);
    EXPECT_EQ(p.a[2], f32_bits(kZ));
    EXPECT_EQ(p.a[3], f32_bits(20.0f));
    EXPECT_EQ(p.stack[0], f32_bits(45.0f));
    EXPECT_EQ(p.stack[1], f32_bits(24.0f));
    EXPECT_EQ(get16(kStatus), 0x00A0u);
    EXPECT_EQ(blend(0), std::make_pair(kStandingId, 5u));
    EXPECT_EQ(pausable_->call().a[0], kProcess);
    EXPECT_EQ(went_to(), sym::field::func_801E5010_10AF0D0);
}

TEST_F(CapsuleTest, LeavingShotEyeStopsAtAWall) {
    ended_ = 1;
    contact_ = 1;
    putf(gs(0x380), 11.0f);
    putf(gs(0x384), 40.0f);
    putf(gs(0x388), 25.0f);
    step(sym::companion::save_capsule_leave);
    EXPECT_EQ(points(), (std::vector<float>{11.0f, 40.0f, 25.0f, kX, 35.0f, kZ}));
}

TEST_F(CapsuleTest, ResumeWaitsForTheCapsuleThenStartsThePlayerInside) {
    capsule_present_ = false;
    put16(kStatus, 0x0001);
    step(sym::companion::save_capsule_resume);
    step(sym::companion::save_capsule_resume);
    EXPECT_EQ(get16(kStatus), 0x00D1u);
    EXPECT_EQ(replay_->count(), 0u);
    EXPECT_EQ(shot_->count(), 0u);
    EXPECT_EQ(goto_->count(), 0u);

    capsule_present_ = true;
    put16(sym::frame_hold_word, 9);
    put8(sym::companion::capsule_resume_timer, 5);
    step(sym::companion::save_capsule_resume);
    EXPECT_EQ(replay_->count(), 1u);
    expect_shot_frame(0, sym::companion::capsule_resume_shot_tag, 480, 0);
    EXPECT_EQ(points(), (std::vector<float>{12.0f, 45.0f, 28.0f, kX, 35.0f, kZ}));
    expect_player_at(kX, kY, kZ, kAngle);
    ASSERT_EQ(stance_->count(), 1u);
    EXPECT_EQ(stance_->call().a[0], kProcess);
    EXPECT_EQ(stance_->call().a[1], 0u);
    EXPECT_EQ(get16(kStatus), 0x0080u);
    EXPECT_EQ(get16(sym::frame_hold_word), 0u);
    ASSERT_EQ(fade_->count(), 1u);
    const auto& f = fade_->call();
    EXPECT_EQ(std::vector<uint32_t>({f.a[0], f.a[1], f.a[2], f.a[3]}), std::vector<uint32_t>({kProcess, 0, 0, 0}));
    EXPECT_EQ(f.stack, std::vector<uint32_t>({15, 0, 2, 0}));
    EXPECT_EQ(get8(sym::companion::capsule_resume_timer), 0u);
    EXPECT_EQ(went_to(), sym::companion::save_capsule_resume_wait);
}

TEST_F(CapsuleTest, ResumeSoundDependsOnTheCapsule) {
    struct Case {
        uint16_t id;
        uint32_t sound;  // 0: none
    };
    for (const Case& c : {Case{0x8002, 0x103}, Case{0x8014, 0x232}, Case{0x8005, 0}}) {
        SCOPED_TRACE(c.id);
        put16(gs(0x08), c.id);
        const size_t sounds = sound_->count();
        step(sym::companion::save_capsule_resume);
        ASSERT_EQ(sound_->count() - sounds, c.sound == 0 ? 0u : 1u);
        if (c.sound != 0) EXPECT_EQ(sound_->calls().back().a[0], c.sound);
    }
}

TEST_F(CapsuleTest, ResumeWaitOpensTheCapsuleOnThe12thFrame) {
    put8(sym::companion::capsule_resume_timer, 0);
    for (int frame = 1; frame <= 11; frame++) step(sym::companion::save_capsule_resume_wait);
    EXPECT_EQ(open_->count(), 0u);
    EXPECT_EQ(goto_->count(), 0u);
    step(sym::companion::save_capsule_resume_wait);
    ASSERT_EQ(open_->count(), 1u);
    EXPECT_EQ(open_->call().a[0], kCapsule);
    EXPECT_EQ(went_to(), sym::companion::save_capsule_wait_reopen);
}

}  // namespace
