// The rail and offset camera modes' frames: the eye on the rail beside the
// player and the look-at between the player and the subject, the limit on the
// view's direction, the offsets from the player, the pull onto x = 40.0 in
// scene 37, pending shots, the control heading and the up vector.
#include <cmath>

#include "camera_mode_fixture.h"

namespace {

using namespace camera_test;

struct FollowMode {
    const char* name;
    uint32_t transition, update, last;
};
const FollowMode kRail = {"rail", sym::rail_camera_transition, sym::rail_camera_update, sym::rail_last_player_pos};
const FollowMode kOffset = {"offset", sym::offset_camera_transition, sym::offset_camera_update,
                            sym::offset_last_player_pos};

class RailOffsetTest : public CameraModeTest {
protected:
    static constexpr uint32_t kSubject = 0x80340000, kSubjectObject = 0x80340100, kSubjectRec = 0x80340200;

    void SetUp() override {
        CameraModeTest::SetUp();
        bind_running_camera();
        set_view(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f);
        set_player(10.0f, 20.0f, 30.0f);
        put32(kSubjectObject + 0x2C, kSubjectRec);
        const float eye_offset[3] = {1.0f, 2.0f, 3.0f}, look_offset[3] = {-4.0f, -5.0f, -6.0f};
        for (uint32_t i = 0; i < 3; i++) {
            putf(gs(0x2C4 + 12 * i), eye_offset[i]);
            putf(gs(0x2EC + 12 * i), look_offset[i]);
        }
        putd(sym::offset_camera_pull_step, 0.5);
    }
    void set_subject(float x, float z, bool has_object = true) {
        put32(gs(0x1048), kSubject);
        put32(kSubject + 0x24, has_object ? kSubjectObject : 0);
        putf(kSubjectRec + 0x04, x);
        putf(kSubjectRec + 0x08, -99.0f);
        putf(kSubjectRec + 0x0C, z);
    }
    void expect_view(const float (&v)[6]) {
        for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(getf(kView + 0x30 + 4 * i), v[i]) << i;
    }
};

TEST_F(RailOffsetTest, RailEyeBesideThePlayerLooksBetweenPlayerAndSubject) {
    struct Case {
        const char* name;
        bool registered, has_object;
        float subject_x, subject_z;
        float eye_z, look_x, look_z;
    };
    const Case cases[] = {
        {"no subject", false, false, 0, 0, 60.0f, 10.0f, 30.0f},
        {"subject farther along z", true, true, 50.0f, 40.0f, 0.0f, 30.0f, 35.0f},
        {"subject at the player's z", true, true, 50.0f, 30.0f, 60.0f, 30.0f, 30.0f},
        // A registered process without a display object counts as no subject.
        {"subject without object", true, false, 50.0f, 40.0f, 60.0f, 10.0f, 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put32(gs(0x1048), 0);
        if (c.registered) set_subject(c.subject_x, c.subject_z, c.has_object);
        run_handler(sym::rail_camera_update);
        expect_view({125.0f, 23.0f, c.eye_z, c.look_x, 37.0f, c.look_z});
    }
}

TEST_F(RailOffsetTest, RailViewStaysWithin0x180OfThePlayer) {
    struct Case {
        uint32_t to_player, view;
        bool turned;  // to 0x800 from the eye
    };
    const Case cases[] = {{0x980, 0x800, false}, {0x980, 0x7FF, true}, {0x67F, 0x7FF, false}, {0x680, 0x801, true}};
    // The look-at as the rail puts it, and its horizontal distance from the eye.
    const float r = std::sqrt(115.0f * 115.0f + 30.0f * 30.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        atan2_answers_ = {c.to_player, c.view};
        run_handler(sym::rail_camera_update);
        const testkit::FakeCall& player = atan2_->call(atan2_->count() - 2);
        EXPECT_EQ(player.f12, 30.0f - 60.0f);
        EXPECT_EQ(player.f14, 10.0f - 125.0f);
        if (c.turned) {
            expect_view({125.0f, 23.0f, 60.0f, 125.0f, 37.0f, 60.0f + r});
        } else {
            expect_view({125.0f, 23.0f, 60.0f, 10.0f, 37.0f, 30.0f});
        }
    }
}

TEST_F(RailOffsetTest, OffsetCameraKeepsItsOffsetsFromThePlayer) {
    put16(gs(0x04), 36);
    set_player(41.5f, 20.0f, 30.0f);
    run_handler(sym::offset_camera_update);
    expect_view({42.5f, 22.0f, 33.0f, 37.5f, 15.0f, 24.0f});
    EXPECT_EQ(getf(kPlayerRec + 0x04), 41.5f);
}

TEST_F(RailOffsetTest, Scene37PullsThePlayerOntoTheLine) {
    put16(gs(0x04), 37);
    struct Case {
        float from;
        std::vector<float> steps;
    };
    const Case cases[] = {
        {41.5f, {41.0f, 40.5f, 40.0f, 40.0f}},
        {38.5f, {39.0f, 39.5f, 40.0f}},
        {40.2f, {40.0f}},  // within one step: onto the line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        set_player(c.from, 20.0f, 30.0f);
        for (float x : c.steps) {
            run_handler(sym::offset_camera_update);
            EXPECT_EQ(getf(kPlayerRec + 0x04), x);
            EXPECT_EQ(getf(kView + 0x30), x + 1.0f);  // the eye follows the pulled player
            EXPECT_EQ(getf(sym::offset_last_player_pos), x);
        }
    }
}

TEST_F(RailOffsetTest, HeadingLastPositionAndUpVector) {
    for (const FollowMode& m : {kRail, kOffset}) {
        SCOPED_TRACE(m.name);
        putf(m.last, -7.0f);
        putf(m.last + 8, -9.0f);
        const size_t tracked = track_->count(), ups = up_->count();
        run_handler(m.update);
        ASSERT_EQ(track_->count(), tracked + 1);
        EXPECT_EQ(track_->calls().back().f12, -7.0f);  // last frame's position
        EXPECT_EQ(track_->calls().back().f14, -9.0f);
        for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(getf(m.last + 4 * i), getf(kPlayerRec + 0x04 + 4 * i));
        // The up vector for the new view with the roll read before it moved.
        ASSERT_EQ(up_->count(), ups + 1);
        const testkit::FakeCall& up = up_->calls().back();
        EXPECT_EQ(up.a[0], 0x1234u);
        EXPECT_EQ(up.a[1], 0xFFFFF100u);
        EXPECT_EQ(up.a[2], 0x0155u);
        EXPECT_EQ(up.a[3], kView + 0x48);
        EXPECT_EQ(up.stack[0], kView + 0x4C);
        EXPECT_EQ(up.stack[1], kView + 0x50);
    }
}

TEST_F(RailOffsetTest, PendingShotsByKind) {
    // What a shot put onto the camera is replaced by the frame's own view.
    apply_->does([this](uint8_t*, MipsContext*) { set_view(50.0f, 51.0f, 52.0f, 53.0f, 54.0f, 55.0f); });
    const float rail_view[6] = {125.0f, 23.0f, 60.0f, 10.0f, 37.0f, 30.0f};
    const float offset_view[6] = {11.0f, 22.0f, 33.0f, 6.0f, 15.0f, 24.0f};
    for (const FollowMode& m : {kRail, kOffset}) {
        SCOPED_TRACE(m.name);
        const float(&followed)[6] = m.update == sym::rail_camera_update ? rail_view : offset_view;
        for (uint8_t kind : {1, 3}) {
            const size_t applied = apply_->count();
            pend(kind);
            run_handler(m.update);
            EXPECT_EQ(apply_->count(), applied + (kind == 1 ? 1 : 0));
            if (kind == 3) {
                EXPECT_EQ(get8(gs(0x2AD)), 0u);
                EXPECT_EQ(get8(gs(0x2B5)), 0u);
            }
            expect_view(followed);
        }
        // By transition: the frame ends once the transition starts.
        set_view(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f);
        pend(2);
        run_handler(m.update);
        const testkit::FakeCall& t = transition_or_enter_->calls().back();
        EXPECT_EQ(t.a[0], kProcess);
        EXPECT_EQ(t.a[1], m.transition);
        EXPECT_EQ(t.a[2], m.update);
        expect_view({1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f});
        run_handler(m.transition);
        EXPECT_EQ(transition_step_->calls().back().a[0], kProcess);
        EXPECT_EQ(transition_step_->calls().back().a[1], m.update);
        put8(gs(0x2AD), 0);
    }
}

}  // namespace
