// The fixed and watch camera modes' frames: view parameters, pending shots,
// the control heading and the remembered player position; the watch camera's
// look-at point on the player with the roll kept.
#include "camera_mode_fixture.h"

namespace {

using namespace camera_test;

class FixedWatchTest : public CameraModeTest {
protected:
    void SetUp() override {
        CameraModeTest::SetUp();
        bind_running_camera();
        set_view(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f);
        set_player(10.0f, 11.0f, 12.0f);
        for (uint32_t last : {sym::fixed_last_player_pos, sym::watch_last_player_pos}) {
            putf(last, -7.0f);
            putf(last + 4, -8.0f);
            putf(last + 8, -9.0f);
        }
    }
    void expect_last(uint32_t last, float x, float y, float z) {
        EXPECT_EQ(getf(last), x);
        EXPECT_EQ(getf(last + 4), y);
        EXPECT_EQ(getf(last + 8), z);
    }
    void expect_view(const float (&v)[6]) {
        for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(getf(kView + 0x30 + 4 * i), v[i]) << i;
    }
};

TEST_F(FixedWatchTest, FixedCameraHoldsTheViewAndRemembersThePlayer) {
    run_handler(sym::fixed_camera_update);
    expect_view({1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f});
    EXPECT_EQ(getf(kView + 0x24), 0.25f);
    EXPECT_EQ(getf(kView + 0x28), 4096.0f);
    ASSERT_EQ(track_->count(), 1u);
    EXPECT_EQ(track_->call().f12, -7.0f);  // last frame's position
    EXPECT_EQ(track_->call().f14, -9.0f);
    expect_last(sym::fixed_last_player_pos, 10.0f, 11.0f, 12.0f);

    // In game mode 16 the player is not read.
    put16(gs(0x2C), 16);
    set_player(20.0f, 21.0f, 22.0f);
    run_handler(sym::fixed_camera_update);
    expect_last(sym::fixed_last_player_pos, 10.0f, 11.0f, 12.0f);
    EXPECT_EQ(track_->count(), 2u);
}

TEST_F(FixedWatchTest, PendingShotsByKind) {
    struct Mode {
        uint32_t update, transition, last;
    };
    const Mode modes[] = {
        {sym::fixed_camera_update, sym::fixed_camera_transition, sym::fixed_last_player_pos},
        {sym::watch_camera_update, sym::watch_camera_transition, sym::watch_last_player_pos},
    };
    for (const Mode& m : modes) {
        const size_t applied = apply_->count(), finished = finish_->count(), moving = transition_or_enter_->count();
        const size_t stepped = transition_step_->count();
        set_player(10.0f, 11.0f, 12.0f);
        // Kind 3 is dropped: both bytes cleared, the frame goes on.
        pend(3);
        run_handler(m.update);
        EXPECT_EQ(get8(gs(0x2AD)), 0u);
        EXPECT_EQ(get8(gs(0x2B5)), 0u);
        EXPECT_EQ(apply_->count(), applied);
        expect_last(m.last, 10.0f, 11.0f, 12.0f);

        // Kind 1: the target set goes onto the camera, the shot is finished,
        // and the frame goes on.
        pend(1);
        set_player(30.0f, 31.0f, 32.0f);
        run_handler(m.update);
        ASSERT_EQ(apply_->count(), applied + 1);
        EXPECT_EQ(apply_->calls().back().a[0], 1u);
        EXPECT_EQ(finish_->count(), finished + 1);
        expect_last(m.last, 30.0f, 31.0f, 32.0f);

        // Kind 2: the transition starts and the frame ends there.
        const size_t tracked = track_->count();
        pend(2);
        set_player(40.0f, 41.0f, 42.0f);
        run_handler(m.update);
        ASSERT_EQ(transition_or_enter_->count(), moving + 1);
        const testkit::FakeCall& t = transition_or_enter_->calls().back();
        EXPECT_EQ(t.a[0], kProcess);
        EXPECT_EQ(t.a[1], m.transition);
        EXPECT_EQ(t.a[2], m.update);
        EXPECT_EQ(track_->count(), tracked);
        expect_last(m.last, 30.0f, 31.0f, 32.0f);

        // The transition handler steps toward the update handler.
        run_handler(m.transition);
        ASSERT_EQ(transition_step_->count(), stepped + 1);
        EXPECT_EQ(transition_step_->calls().back().a[0], kProcess);
        EXPECT_EQ(transition_step_->calls().back().a[1], m.update);
        put8(gs(0x2AD), 0);
    }
}

TEST_F(FixedWatchTest, WatchCameraLooksAtThePlayerWithTheRollKept) {
    for (int frame = 0; frame < 2; frame++) {
        set_player(10.0f + frame, 11.0f, 12.0f);
        run_handler(sym::watch_camera_update);
        expect_view({1.0f, 2.0f, 3.0f, 10.0f + frame, 11.0f, 12.0f});
        expect_last(sym::watch_last_player_pos, 10.0f + frame, 11.0f, 12.0f);
    }
    ASSERT_EQ(track_->count(), 2u);
    EXPECT_EQ(track_->call(0).f12, -7.0f);
    EXPECT_EQ(track_->call(1).f12, 10.0f);
    ASSERT_EQ(up_->count(), 2u);
    const testkit::FakeCall& up = up_->call(1);
    EXPECT_EQ(up.a[0], 0x1234u);
    EXPECT_EQ(up.a[1], 0xFFFFF100u);  // the pitch as a signed value
    EXPECT_EQ(up.a[2], 0x0155u);
    EXPECT_EQ(up.a[3], kView + 0x48);
    EXPECT_EQ(up.stack[0], kView + 0x4C);
    EXPECT_EQ(up.stack[1], kView + 0x50);
}

TEST_F(FixedWatchTest, WatchShotTakenAtOnceThenLooksAtThePlayer) {
    apply_->does([this](uint8_t*, MipsContext*) { set_view(50.0f, 51.0f, 52.0f, 53.0f, 54.0f, 55.0f); });
    pend(1);
    run_handler(sym::watch_camera_update);
    expect_view({50.0f, 51.0f, 52.0f, 10.0f, 11.0f, 12.0f});
}

}  // namespace
