// The C-right and C-left look modes: entering, the view from the captured eye
// and the orbit about the player's head, the wall probes, the model hidden
// near the eye, and the ways out.
#include "scenery_fixture.h"
#include "sym/companion.h"
#include "sym/field.h"

namespace scenery_test {
namespace {

constexpr uint32_t kLookYaw = sym::look_state, kLookPitch = sym::look_state + 2, kLookRoll = sym::look_state + 4;
constexpr uint32_t kLookEye = sym::look_state + 0x0C, kLookAt = sym::look_state + 0x18;
constexpr uint32_t kLookDistance = sym::look_state + 0x24;
constexpr uint32_t kHeld = gs(0x9E), kControlRequest = gs(0x18E);
constexpr uint16_t kCRight = 0x0001, kCLeft = 0x0002;

// One shot asked for.
struct Shot {
    uint32_t tag, requester, process, kind, mode;
    V3 eye, at;
    uint32_t fov, roll_step, roll;
};

class LookModesTest : public SceneryTest {
protected:
    static constexpr uint32_t kProcess = 0x80300000, kList = 0x80300200, kModel = 0x80300400;
    static constexpr uint32_t kFovBits = 0x42480000;  // 50.0
    static constexpr uint16_t kViewYaw = 0x0123, kViewPitch = 0xFF40, kRoll = 0x0055;

    void SetUp() override {
        SceneryTest::SetUp();
        put32(kFov, kFovBits);
        put32(kProcess + 0x24, kModel);
        put32(kProcess + 0x30, 0x4);
        for (uint32_t i = 0; i < 3; i++) putf(kProcess + 0x40 + 4 * i, 7.0f);
        put16(kLookRoll, kRoll);
        putd(sym::look_near_limit, 5.0);

        run_to_end_ = &fake(sym::player_anim_run_to_end).returns(0);
        capture_ = &fake(sym::look_capture_camera);
        anim_step_ = &fake(sym::player_anim_step);
        stick_ = &fake(sym::look_angles_from_stick).does([this](uint8_t*, MipsContext* c) {
            const uint32_t yaw = static_cast<uint32_t>(c->r4), pitch = static_cast<uint32_t>(c->r5);
            put16(yaw, static_cast<uint16_t>((get16(yaw) + yaw_step_) & 0x1FFF));
            put16(pitch, static_cast<uint16_t>(get16(pitch) + pitch_step_));
        });
        readout_ = &fake(sym::probe_distance_print).records_stack(2);
        shot_ = &fake(sym::camera_set_shot).records_stack(13);
        fake(sym::camera_get_angles).does([this](uint8_t*, MipsContext* c) {
            put16(static_cast<uint32_t>(c->r4), kViewYaw);
            put16(static_cast<uint32_t>(c->r5), kViewPitch);
        });
        up_ = &fake(sym::camera_set_up_vector).records_stack(2);
        behind_ = &fake(sym::camera_shot_behind_heading);
        // The clearance routine's eye and look-at points as handed to it; it
        // moves the eye by keep_clear_shift_.
        keep_clear_ = &fake(sym::camera_keep_clear_c).records_stack(4).does([this](uint8_t* r, MipsContext* c) {
            const uint32_t sp = static_cast<uint32_t>(c->r29);
            const uint32_t ex = static_cast<uint32_t>(c->r6), ey = static_cast<uint32_t>(c->r7);
            const uint32_t ez = dirura::mem_u32(r, sp + 16);
            const uint32_t lx = dirura::mem_u32(r, sp + 20), ly = dirura::mem_u32(r, sp + 24),
                           lz = dirura::mem_u32(r, sp + 28);
            clear_eye_ = {getf(ex), getf(ey), getf(ez)};
            clear_at_ = {getf(lx), getf(ly), getf(lz)};
            putf(ex, clear_eye_.x + keep_clear_shift_.x);
            putf(ey, clear_eye_.y + keep_clear_shift_.y);
            putf(ez, clear_eye_.z + keep_clear_shift_.z);
        });
    }

    void run_handler(uint32_t handler) { call(handler, {kProcess, kList}); }

    void capture(V3 eye, V3 at, float distance, uint16_t yaw, uint16_t pitch) {
        put3(kLookEye, eye);
        put3(kLookAt, at);
        putf(kLookDistance, distance);
        put16(kLookYaw, yaw);
        put16(kLookPitch, pitch);
    }

    Shot shot(size_t i) const {
        const testkit::FakeCall& c = shot_->call(i);
        auto f = [&](size_t k) { return game::bits_f32(c.stack.at(k)); };
        return {c.a[0],      c.a[1],      c.a[2],     c.a[3] & 0xFF, c.stack[0], {f(2), f(3), f(4)}, {f(6), f(7), f(8)},
                c.stack[10], c.stack[11], c.stack[12]};
    }
    // Shot i, checked for its tag, requester and camera kind and for what
    // every shot of these modes shares: a cut with all steps 0.0, the present
    // field of view and no roll.
    Shot cut(size_t i, uint32_t tag, uint32_t requester, uint32_t kind) const {
        const Shot s = shot(i);
        const testkit::FakeCall& c = shot_->call(i);
        EXPECT_EQ(s.tag, tag);
        EXPECT_EQ(s.requester, requester);
        EXPECT_EQ(s.kind, kind);
        EXPECT_EQ(s.process, kProcess);
        EXPECT_EQ(s.mode, 1u);
        EXPECT_EQ(c.stack[1], 0u);
        EXPECT_EQ(c.stack[5], 0u);
        EXPECT_EQ(c.stack[9], 0u);
        EXPECT_EQ(s.fov, kFovBits);
        EXPECT_EQ(s.roll_step, 0xFFFFFFFFu);
        EXPECT_EQ(s.roll, 0xFFFFFFFFu);
        return s;
    }
    void expect_up_rebuilt() const {
        ASSERT_EQ(up_->count(), 1u);
        const testkit::FakeCall& c = up_->call();
        EXPECT_EQ(static_cast<int16_t>(c.a[0]), static_cast<int16_t>(kViewYaw));
        EXPECT_EQ(static_cast<int16_t>(c.a[1]), static_cast<int16_t>(kViewPitch));
        EXPECT_EQ(static_cast<int16_t>(c.a[2]), static_cast<int16_t>(kRoll));
        EXPECT_EQ(c.a[3], kView + 0x48);
        EXPECT_EQ(c.stack[0], kView + 0x4C);
        EXPECT_EQ(c.stack[1], kView + 0x50);
    }
    uint8_t model_visible() const { return get8(kModel + 0x22); }

    int yaw_step_ = 0, pitch_step_ = 0;
    V3 clear_eye_{}, clear_at_{}, keep_clear_shift_{0.0f, 0.0f, 0.0f};
    testkit::Fake *run_to_end_ = nullptr, *capture_ = nullptr, *anim_step_ = nullptr, *stick_ = nullptr,
                  *readout_ = nullptr, *shot_ = nullptr, *up_ = nullptr, *behind_ = nullptr, *keep_clear_ = nullptr;
};

TEST_F(LookModesTest, StartCapturesTheCameraOnceTheEntryAnimationHasEnded) {
    const std::pair<uint32_t, uint32_t> modes[] = {{sym::look_mode_right_start, sym::look_mode_right_run},
                                                   {sym::look_mode_left_start, sym::look_mode_left_run}};
    // The entering state tests neither the buttons nor a pending hit.
    put16(sym::player_status_flags, 0x1000);
    for (auto [start, run] : modes) {
        SCOPED_TRACE(start);
        const size_t captures = capture_->count(), gotos = goto_->count();
        run_to_end_->returns(1);
        run_handler(start);
        EXPECT_EQ(capture_->count(), captures);
        EXPECT_EQ(goto_->count(), gotos);
        run_to_end_->returns(0);
        run_handler(start);
        EXPECT_EQ(run_to_end_->calls().back().a[0], kProcess);
        EXPECT_EQ(run_to_end_->calls().back().a[1], kList);
        ASSERT_EQ(capture_->count(), captures + 1);
        ASSERT_EQ(goto_->count(), gotos + 1);
        EXPECT_EQ(goto_->calls().back().a[0], kProcess);
        EXPECT_EQ(goto_->calls().back().a[1], run);
        EXPECT_EQ(call_log().back(), sym::process_goto);
    }
}

TEST_F(LookModesTest, RightLooksFromTheCapturedEyeAndEasesTheLookAtPoint) {
    put16(kHeld, kCRight);
    capture({10.0f, 5.0f, 20.0f}, {0.0f, 0.0f, 0.0f}, 8.0f, 0, 0);
    set_view({1.0f, 2.0f, 3.0f}, {12.0f, 0.0f, 16.0f});
    put8(kModel + 0x22, 0);
    run_handler(sym::look_mode_right_run);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(getf(kProcess + 0x40 + 4 * i), 0.0f);
    ASSERT_EQ(anim_step_->count(), 1u);
    EXPECT_EQ(anim_step_->call().a[1], kList);
    ASSERT_EQ(stick_->count(), 1u);
    EXPECT_EQ(stick_->call().a[0], kLookYaw);
    EXPECT_EQ(stick_->call().a[1], kLookPitch);
    // T = (18, 5, 20): x and z a quarter of the way there, y at once.
    ASSERT_EQ(shot_->count(), 1u);
    const Shot s = cut(0, sym::look_right_run_tag, 621, 0);
    expect_near3(s.eye, {10.0f, 5.0f, 20.0f}, 0.0f);
    expect_near3(s.at, {13.5f, 5.0f, 17.0f}, 0.0f);
    // The readout from the camera's eye toward the new look-at point.
    ASSERT_EQ(readout_->count(), 1u);
    const testkit::FakeCall& r = readout_->call();
    EXPECT_EQ(r.f12, 1.0f);
    EXPECT_EQ(r.f14, 2.0f);
    EXPECT_EQ(game::bits_f32(r.a[2]), 3.0f);
    EXPECT_EQ(game::bits_f32(r.a[3]), 13.5f);
    EXPECT_EQ(game::bits_f32(r.stack[0]), 5.0f);
    EXPECT_EQ(game::bits_f32(r.stack[1]), 17.0f);
    expect_up_rebuilt();
    EXPECT_EQ(model_visible(), 0);
    // The stick's turn counts: a yaw of 0x1FFE turned by 8 wraps to 6.
    put16(kLookYaw, 0x1FFE);
    yaw_step_ = 8;
    run_handler(sym::look_mode_right_run);
    EXPECT_EQ(get16(kLookYaw), 6);
    const float r8 = 8.0f * wave(6, false);
    EXPECT_FLOAT_EQ(shot(1).at.y, 5.0f);
    EXPECT_NEAR(shot(1).at.x, static_cast<float>(12.0 + (10.0f + r8 - 12.0f) * 0.25), 1e-6f);
    EXPECT_GT(shot(1).at.z, 16.0f + (20.0f - 16.0f) * 0.25f);  // yaw 6 turns toward +z
}

TEST_F(LookModesTest, RightEyeStepsBackFromAWallCloserThanTheProbe) {
    put16(kHeld, kCRight);
    walls_ = {wall(0, 15.0f)};
    struct Case {
        uint16_t yaw;
        float eye_x;
    };
    // The probe reaches 18.5 and meets the wall at 15; looking away the eye stays.
    for (const Case& c : {Case{0, 6.5f}, Case{0x1000, 10.0f}}) {
        SCOPED_TRACE(c.yaw);
        capture({10.0f, 5.0f, 20.0f}, {0.0f, 0.0f, 0.0f}, 8.0f, c.yaw, 0);
        probes_.clear();
        run_handler(sym::look_mode_right_run);
        ASSERT_EQ(probes_.size(), 1u);
        expect_near3(probes_[0].from, {10.0f, 5.0f, 20.0f}, 0.0f);
        expect_near3(probes_[0].to, {c.yaw == 0 ? 18.5f : 1.5f, 5.0f, 20.0f}, 0.0f);
        expect_near3(shot(shot_->count() - 1).eye, {c.eye_x, 5.0f, 20.0f}, 0.0f);
    }
}

TEST_F(LookModesTest, WaysOutOfTheRunHandlers) {
    struct Case {
        const char* name;
        uint16_t flags, held, request;
        uint32_t state_bits;
        bool hit;
    };
    const Case cases[] = {
        {"hit pending", 0x1000, 0x3, 0, 0x4, true},
        {"button let go", 0, 0, 0, 0x4, false},
        {"take-over asked for", 0, 0x3, 1, 0x4, false},
        {"looking state bit clear", 0, 0x3, 0, 0x0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put16(sym::player_status_flags, c.flags);
        put16(kHeld, c.held);
        put16(kControlRequest, c.request);
        put32(kProcess + 0x30, c.state_bits);
        const uint32_t handler = c.hit ? sym::companion::func_80379970_1302F80 : sym::field::func_801E5010_10AF0D0;

        // C-right: the captured shot restored; the model's byte left alone.
        capture({1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}, 8.0f, 0x100, 0x10);
        put8(kModel + 0x22, 0);
        const size_t shots = shot_->count(), gotos = goto_->count();
        for (uint32_t i = 0; i < 3; i++) putf(kProcess + 0x40 + 4 * i, 7.0f);
        run_handler(sym::look_mode_right_run);
        for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(getf(kProcess + 0x40 + 4 * i), 0.0f);
        ASSERT_EQ(shot_->count(), shots + 1);
        const Shot s = cut(shots, c.hit ? sym::look_right_hit_tag : sym::look_right_leave_tag, c.hit ? 565 : 580, 2);
        expect_near3(s.eye, {1.0f, 2.0f, 3.0f}, 0.0f);
        expect_near3(s.at, {4.0f, 5.0f, 6.0f}, 0.0f);
        ASSERT_EQ(goto_->count(), gotos + 1);
        EXPECT_EQ(goto_->calls().back().a[1], handler);
        EXPECT_EQ(model_visible(), 0);

        // C-left: the model shown and the camera behind the player along the look yaw.
        put16(kLookYaw, 0xFFF0);  // read as s16
        const size_t behinds = behind_->count();
        run_handler(sym::look_mode_left_run);
        EXPECT_EQ(model_visible(), 1);
        ASSERT_EQ(behind_->count(), behinds + 1);
        EXPECT_EQ(behind_->calls().back().a[0], kProcess);
        EXPECT_EQ(static_cast<int16_t>(behind_->calls().back().a[1]), -16);
        EXPECT_EQ(goto_->calls().back().a[1], handler);
        EXPECT_EQ(call_log().back(), sym::process_goto);
        EXPECT_EQ(shot_->count(), shots + 1);
    }
    EXPECT_EQ(anim_step_->count(), 0u);
    EXPECT_EQ(stick_->count(), 0u);
    EXPECT_EQ(up_->count(), 0u);
}

TEST_F(LookModesTest, LeftOrbitsTheHeadKeptClearAndEased) {
    put16(kHeld, kCLeft);
    capture({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 10.0f, 0, 0);
    set_view({-30.0f, 20.0f, 0.0f}, {0.0f, 20.0f, 0.0f});
    put3(kPlayerRec + 4, {4.0f, 0.0f, 8.0f});
    keep_clear_shift_ = {0.0f, 1.0f, 0.0f};
    walls_ = {wall(0, -5.0f)};
    run_handler(sym::look_mode_left_run);
    ASSERT_EQ(keep_clear_->count(), 1u);
    EXPECT_EQ(keep_clear_->call().a[0], 0u);
    EXPECT_EQ(keep_clear_->call().a[1], 0u);
    expect_near3(clear_eye_, {-10.0f, 20.0f, 0.0f}, 0.0f);  // R behind the look-at point
    expect_near3(clear_at_, {1.0f, 18.75f, 2.0f}, 0.0f);    // a quarter toward the head point
    // The probe 6.5 ahead of the cleared eye meets the wall at -5: the eye
    // steps back by 1.5, then eases a quarter of the way from the camera's.
    ASSERT_EQ(probes_.size(), 1u);
    expect_near3(probes_[0].from, {-10.0f, 21.0f, 0.0f}, 0.0f);
    expect_near3(probes_[0].to, {-3.5f, 21.0f, 0.0f}, 0.0f);
    ASSERT_EQ(shot_->count(), 1u);
    const Shot s = cut(0, sym::look_left_run_tag, 784, 0);
    expect_near3(s.eye, {-30.0f + (-11.5f + 30.0f) * 0.25f, 21.0f, 0.0f}, 0.0f);
    expect_near3(s.at, {1.0f, 18.75f, 2.0f}, 0.0f);
    ASSERT_EQ(readout_->count(), 1u);
    EXPECT_EQ(readout_->call().f12, s.eye.x);
    EXPECT_EQ(game::bits_f32(readout_->call().a[3]), 1.0f);
    expect_up_rebuilt();
}

TEST_F(LookModesTest, LeftPitchIsCutAtTheLimitBeforeTheEyeIsPlaced) {
    put16(kHeld, kCLeft);
    set_view({-10.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    struct Case {
        int16_t from, step, kept;
    };
    for (const Case& c : {Case{0x500, 0x200, 0x600}, Case{-0x500, -0x200, -0x600}, Case{0x500, 0x100, 0x600},
                          Case{0x400, 0x100, 0x500}}) {
        SCOPED_TRACE(c.from + c.step);
        capture({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 10.0f, 0, static_cast<uint16_t>(c.from));
        pitch_step_ = c.step;
        run_handler(sym::look_mode_left_run);
        EXPECT_EQ(static_cast<int16_t>(get16(kLookPitch)), c.kept);
        EXPECT_EQ(static_cast<int16_t>(keep_clear_->calls().back().a[1]), c.kept);
        EXPECT_FLOAT_EQ(clear_eye_.y, -10.0f * wave(static_cast<uint16_t>(c.kept), true));
    }
}

TEST_F(LookModesTest, LeftHidesTheModelNearTheEyeUntilItIsBeyondTwelve) {
    put16(kHeld, kCLeft);
    const V3 player{3.0f, 1.0f, -2.0f}, head{3.0f, 16.0f, -2.0f};
    put3(kPlayerRec + 4, player);
    put8(kModel + 0x22, 1);
    // The eye at distance d straight behind the head, where the camera already is.
    const struct {
        float distance;
        uint8_t visible;
    } steps[] = {{4.0f, 0}, {8.0f, 0}, {12.0f, 0}, {13.0f, 1}, {8.0f, 1}, {5.0f, 1}, {4.5f, 0}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.distance);
        capture({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, s.distance, 0, 0);
        set_view({head.x - s.distance, head.y, head.z}, head);
        run_handler(sym::look_mode_left_run);
        EXPECT_EQ(model_visible(), s.visible);
    }
}

}  // namespace
}  // namespace scenery_test
