// Asking for a shot: the holder of the camera, the request written into slot
// 1, the answers over a shot's life, and the derived steps of a move.
#include "camera_shot_fixture.h"

namespace camera_shot_test {
namespace {

constexpr uint32_t kA = 0x80400000, kB = 0x80400200, kWatcher = 0x80400400;

struct Shot {
    uint32_t caller = kA, kind = 0, mode = 1;
    float eye_step = 1.0f;
    V3 eye{1.0f, 2.0f, 3.0f};
    float at_step = 1.0f;
    V3 at{4.0f, 5.0f, 6.0f};
    float fov_step = 0.5f, fov = 45.0f;
    uint32_t roll_step = 0xFFFF, roll = 0xFFFF;
};

class SetShotTest : public CameraShotTest {
protected:
    void SetUp() override {
        CameraShotTest::SetUp();
        putd(sym::camera_eye_step_min, 0.001);
        putd(sym::camera_eye_frames_min, 0.001);
        putd(sym::camera_at_step_min, 0.001);
        putd(sym::camera_at_frames_min, 0.001);
        put32(kZoneProcess, kWatcher);
        set_view({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    }

    uint32_t ask(const Shot& s) {
        return call(sym::camera_set_shot,
                    {0x80500000, 230, s.caller, s.kind, s.mode, game::f32_bits(s.eye_step), game::f32_bits(s.eye.x),
                     game::f32_bits(s.eye.y), game::f32_bits(s.eye.z), game::f32_bits(s.at_step),
                     game::f32_bits(s.at.x), game::f32_bits(s.at.y), game::f32_bits(s.at.z), game::f32_bits(s.fov_step),
                     game::f32_bits(s.fov), s.roll_step, s.roll});
    }
    // The camera process reaches the shot.
    void reach() {
        put8(kShotActive, 0);
        put8(kShotMode, 0);
    }
};

TEST_F(SetShotTest, CutIsAcceptedAtOnceAndWritesSlotOne) {
    put8(kZoneBytes, 3);
    put8(kZoneBytes + 1, 4);
    put8(kZoneBytes + 2, 5);
    putf(kEyeStep, 7.0f);
    Shot s;
    s.kind = 0x102;  // only the low byte is the kind
    s.roll_step = 0xABCD0040;
    s.roll = 0x12340300;
    EXPECT_EQ(ask(s), 0u);
    EXPECT_EQ(get8(kShotActive), 1);
    EXPECT_EQ(get8(kShotLatched), 0);
    EXPECT_EQ(get8(kShotMode), 1);
    EXPECT_EQ(get8(kShotCameraKind), 2);
    EXPECT_EQ(get32(kShotOwner), kA);
    expect_near3(slot_eye(1), s.eye, 0.0f);
    expect_near3(slot_at(1), s.at, 0.0f);
    EXPECT_EQ(getf(kFovStep), 0.5f);
    EXPECT_EQ(getf(gs(0x310)), 45.0f);
    EXPECT_EQ(get16(kRollStep), 0x0040);
    EXPECT_EQ(get16(gs(0x31C)), 0x0300);
    EXPECT_EQ(getf(kEyeStep), 7.0f);  // a cut leaves the steps alone
    // A caller other than the zone watcher clears the recorded zone.
    EXPECT_EQ(get8(kZoneBytes) | get8(kZoneBytes + 1) | get8(kZoneBytes + 2), 0);
}

TEST_F(SetShotTest, ZoneWatcherKeepsTheRecordedZone) {
    put8(kZoneBytes, 3);
    Shot s;
    s.caller = kWatcher;
    EXPECT_EQ(ask(s), 0u);
    EXPECT_EQ(get8(kZoneBytes), 3);
}

TEST_F(SetShotTest, AnotherHolderRefusesWithoutWriting) {
    put32(kShotOwner, kA);
    Shot s;
    s.caller = kB;
    s.kind = 5;
    const auto before = snapshot();
    EXPECT_EQ(ask(s), 2u);
    expect_only_changed(before, {});
}

TEST_F(SetShotTest, MoveRunsUntilReachedThenReleases) {
    putf(sym::camera_shake_applied, 3.0f);
    Shot s;
    s.mode = 2;
    EXPECT_EQ(ask(s), 1u);
    EXPECT_EQ(get8(kShotLatched), 1);
    EXPECT_EQ(get8(kShotActive), 1);
    EXPECT_EQ(get8(kShotMode), 2);
    EXPECT_EQ(getf(sym::camera_shake_applied), 0.0f);

    // The owner moves its target while the shot runs; the kind is rewritten.
    s.eye = {9.0f, 9.0f, 9.0f};
    s.kind = 3;
    EXPECT_EQ(ask(s), 1u);
    expect_near3(slot_eye(1), s.eye, 0.0f);
    EXPECT_EQ(get8(kShotCameraKind), 3);

    reach();
    // The latched mode stays while the request is latched.
    EXPECT_EQ(ask(s), 0u);
    EXPECT_EQ(get8(kShotLatched), 0);
    EXPECT_EQ(get32(kShotOwner), 0u);
    EXPECT_EQ(get8(kShotMode), 0);
}

TEST_F(SetShotTest, LatchedMoveRefusesOthersAfterWritingTheirShot) {
    Shot s;
    s.mode = 2;
    ASSERT_EQ(ask(s), 1u);
    // The camera was released under the latch: the owner test passes, the
    // latch refuses, and the other caller's shot has overwritten slot 1.
    put32(kShotOwner, 0);
    Shot other;
    other.caller = kB;
    other.mode = 2;
    other.kind = 7;
    other.eye = {-1.0f, -2.0f, -3.0f};
    EXPECT_EQ(ask(other), 2u);
    EXPECT_EQ(get8(kShotCameraKind), 7);
    expect_near3(slot_eye(1), other.eye, 0.0f);
    EXPECT_EQ(get32(kShotOwner), 0u);
    // A cut clears the latch and is taken from the owner of the moment.
    other.mode = 1;
    EXPECT_EQ(ask(other), 0u);
    EXPECT_EQ(get32(kShotOwner), kB);
    EXPECT_EQ(get8(kShotLatched), 0);
}

TEST_F(SetShotTest, OwnerCutRestartsALatchedMove) {
    Shot s;
    s.mode = 2;
    ASSERT_EQ(ask(s), 1u);
    s.mode = 1;
    EXPECT_EQ(ask(s), 0u);
    EXPECT_EQ(get8(kShotLatched), 0);
    EXPECT_EQ(get8(kShotActive), 1);
    EXPECT_EQ(get8(kShotMode), 1);
}

TEST_F(SetShotTest, GivenOrUnsetStepsOfAMove) {
    struct Case {
        float eye_step, at_step, want_eye, want_at;
    };
    const Case cases[] = {
        {2.0f, 3.0f, 2.0f, 3.0f},
        {kUnset, kUnset, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eye_step);
        putf(kEyeStep, 8.0f);
        putf(kAtStep, 8.0f);
        putf(sym::camera_shot_eye_frames, 11.0f);
        putf(sym::camera_shot_at_frames, 12.0f);
        Shot s;
        s.mode = 2;
        s.eye_step = c.eye_step;
        s.at_step = c.at_step;
        ask(s);
        EXPECT_EQ(getf(kEyeStep), c.want_eye);
        EXPECT_EQ(getf(kAtStep), c.want_at);
        EXPECT_EQ(getf(sym::camera_shot_eye_frames), 11.0f);
        EXPECT_EQ(getf(sym::camera_shot_at_frames), 12.0f);
        EXPECT_EQ(getf(sym::camera_shot_last_eye_step), c.eye_step);
        EXPECT_EQ(getf(sym::camera_shot_last_at_step), c.at_step);
        reach();
        ask(s);  // release
    }
}

TEST_F(SetShotTest, LeadingPartSetsTheFrameCountOfTheOther) {
    struct Case {
        bool eye_leads;
        uint32_t frames;
        uint32_t other_step;
    };
    const Case cases[] = {{true, sym::camera_shot_eye_frames, kAtStep}, {false, sym::camera_shot_at_frames, kEyeStep}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eye_leads);
        set_view({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        Shot s;
        s.mode = 2;
        // The leader covers 50 at 5 a frame: 10 frames; the other covers 20.
        s.eye = c.eye_leads ? V3{30.0f, 40.0f, 0.0f} : V3{0.0f, 0.0f, 20.0f};
        s.at = c.eye_leads ? V3{0.0f, 0.0f, 20.0f} : V3{30.0f, 40.0f, 0.0f};
        s.eye_step = c.eye_leads ? 5.0f : kUnset;
        s.at_step = c.eye_leads ? kUnset : 5.0f;
        EXPECT_EQ(ask(s), 1u);
        EXPECT_EQ(getf(c.frames), 10.0f);
        EXPECT_EQ(getf(c.other_step), 2.0f);
        EXPECT_EQ(getf(c.eye_leads ? kEyeStep : kAtStep), 5.0f);

        // Asked again after the camera has moved half-way: the count and
        // the other's step are kept, not taken from the shorter distance.
        set_view({15.0f, 20.0f, 0.0f}, {15.0f, 20.0f, 0.0f});
        EXPECT_EQ(ask(s), 1u);
        EXPECT_EQ(getf(c.frames), 10.0f);
        EXPECT_EQ(getf(c.other_step), 2.0f);

        // A new target for the other part: the count is measured again from
        // where the camera is now (25 at 5: 5 frames).
        (c.eye_leads ? s.at : s.eye) = {15.0f, 20.0f, 10.0f};
        EXPECT_EQ(ask(s), 1u);
        EXPECT_EQ(getf(c.frames), 5.0f);
        EXPECT_EQ(getf(c.other_step), 2.0f);
        reach();
        ask(s);
    }
}

TEST_F(SetShotTest, StepsBelowTheirThresholdsBecomeZero) {
    putd(sym::camera_eye_step_min, 0.5);
    putd(sym::camera_eye_frames_min, 4.0);
    set_view({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    Shot s;
    s.mode = 2;
    s.at_step = kUnset;
    s.eye = {30.0f, 40.0f, 0.0f};
    s.at = {0.0f, 0.0f, 20.0f};
    // A leading step below its threshold: no frame count, no other step.
    s.eye_step = -0.25f;
    ask(s);
    EXPECT_EQ(getf(sym::camera_shot_eye_frames), 0.0f);
    EXPECT_EQ(getf(kAtStep), 0.0f);
    EXPECT_EQ(getf(kEyeStep), -0.25f);
    // A frame count below its threshold (50 / 25 = 2 frames) gives no step.
    s.eye_step = 25.0f;
    ask(s);
    EXPECT_EQ(getf(sym::camera_shot_eye_frames), 2.0f);
    EXPECT_EQ(getf(kAtStep), 0.0f);
}

}  // namespace
}  // namespace camera_shot_test
