// The field camera's start and transition handlers: the camera and its
// markers, the start-up approach after a walled entry, the view copies, the
// hand-over by the shot's kind and the start without free display objects.
#include "field_camera_fixture.h"

namespace {

using namespace camera_test;

class FieldCameraStartTest : public FieldCameraTest {
protected:
    void SetUp() override {
        FieldCameraTest::SetUp();
        set_view(10.0f, 20.0f, 30.0f, 40.0f, 50.0f, 60.0f);
        putf(sym::field_camera_marker1_scale, 0.5f);
        putf(sym::field_camera_marker2_scale, 0.75f);
        putf(sym::lead_distance, 9.0f);
        put8(sym::jump_active, 1);
    }
    void start(uint8_t kind, uint8_t view_state = 0) {
        put8(gs(0x2B5), kind);
        put8(gs(0x2AC), view_state);
        run_handler(sym::field_camera_start);
    }
};

TEST_F(FieldCameraStartTest, CameraMarkersAndViewCopies) {
    start(3);
    ASSERT_EQ(create_->count(), 3u);
    EXPECT_EQ(create_->call(0).a[1], sym::field_camera_object_descriptor);
    EXPECT_EQ(create_->call(1).a[1], sym::field_camera_marker_descriptor);
    EXPECT_EQ(create_->call(2).a[1], sym::field_camera_marker_descriptor);
    EXPECT_EQ(get32(gs(0x54)), kProcess);
    EXPECT_EQ(get32(gs(0xE4)), kProcess);
    EXPECT_EQ(get32(gs(0xE8)), kCamera);
    ASSERT_EQ(apply_->count(), 1u);
    EXPECT_EQ(apply_->call().a[0], 0u);
    EXPECT_EQ(get8(sym::follow_hold), 1u);
    EXPECT_EQ(get8(sym::jump_active), 0u);
    EXPECT_EQ(getf(sym::lead_distance), 0.0f);

    // The copies are the view's eye and look-at point.
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(getf(kProcess + 0x90 + 4 * i), eye(i));
        EXPECT_EQ(getf(kProcess + 0x9C + 4 * i), look(i));
    }
    EXPECT_EQ(get16(kAngles + 8), kYaw);
    EXPECT_EQ(get16(kAngles + 10), kPitch);

    // Both markers hidden, scaled and on the look-at point.
    ASSERT_EQ(model_entry_->count(), 2u);
    const struct {
        uint32_t object, slot;
        float scale;
    } markers[] = {{kMarker, kMarkerSlot, 0.5f}, {kMarker2, kMarker2Slot, 0.75f}};
    for (uint32_t m = 0; m < 2; m++) {
        SCOPED_TRACE(m);
        const testkit::FakeCall& entry = model_entry_->call(m);
        EXPECT_EQ(entry.a[0], kProcess);
        EXPECT_EQ(entry.a[1], m + 1);
        EXPECT_EQ(entry.a[2], 0xCAu);
        EXPECT_EQ(entry.a[3], m + 1);
        EXPECT_EQ(get8(markers[m].object + 0x22), 0u);
        for (uint32_t i = 0; i < 3; i++) {
            EXPECT_EQ(getf(markers[m].slot + 0x18 + 4 * i), markers[m].scale);
            EXPECT_EQ(getf(markers[m].slot + 0x04 + 4 * i), look(i));
        }
    }
    EXPECT_EQ(getf(kView + 0x24), 0.25f);
    EXPECT_EQ(getf(kView + 0x28), 4096.0f);
    ASSERT_EQ(pausable_->count(), 1u);
    EXPECT_EQ(pausable_->call().a[0], kProcess);
}

TEST_F(FieldCameraStartTest, WalledEntryStartsTheHeightApproach) {
    struct Case {
        uint8_t view_state, settling, view_state_after;
    };
    for (const Case& c : {Case{1, 1, 0}, Case{2, 0, 2}, Case{0, 0, 0}}) {
        SCOPED_TRACE(int(c.view_state));
        objects_made_ = 0;
        for (uint32_t a : {sym::approach_active, sym::eye_y_settling, sym::look_y_settling}) put8(a, 1 - c.settling);
        start(3, c.view_state);
        EXPECT_EQ(get8(sym::approach_active), c.settling);
        EXPECT_EQ(get8(sym::eye_y_settling), c.settling);
        EXPECT_EQ(get8(sym::look_y_settling), c.settling);
        EXPECT_EQ(get8(gs(0x2AC)), c.view_state_after);
    }
}

TEST_F(FieldCameraStartTest, HandOverByTheShotKind) {
    for (uint8_t kind : {1, 2, 0}) {
        SCOPED_TRACE(int(kind));
        objects_made_ = 0;
        const size_t gotos = goto_->count(), finished = finish_->count(), moving = transition_or_enter_->count();
        start(kind);
        EXPECT_EQ(finish_->count() - finished, kind == 1 ? 1u : 0u);
        if (kind == 2) {
            ASSERT_EQ(transition_or_enter_->count(), moving + 1);
            const testkit::FakeCall& t = transition_or_enter_->calls().back();
            EXPECT_EQ(t.a[0], kProcess);
            EXPECT_EQ(t.a[1], sym::field_camera_transition);
            EXPECT_EQ(t.a[2], sym::field_camera_update);
            EXPECT_EQ(goto_->count(), gotos);
        } else {
            ASSERT_EQ(goto_->count(), gotos + 1);
            EXPECT_EQ(goto_->calls().back().a[1], sym::field_camera_update);
        }
    }
}

TEST_F(FieldCameraStartTest, MissingDisplayObjectsAreLeftOut) {
    // No free object: nothing is made or written, and the next frame's try
    // still sees the walled entry.
    free_objects_ = 0;
    const auto before = snapshot({{sym::approach_active, sym::r_toggle + 4}, {gs(0), gs(0x400)}});
    start(1, 1);
    expect_only_changed(before, {{gs(0x2AC), gs(0x2AD)}, {gs(0x2B5), gs(0x2B6)}});
    EXPECT_EQ(get8(gs(0x2AC)), 1u);
    EXPECT_EQ(create_->count(), 1u);
    EXPECT_EQ(goto_->count(), 0u);

    // The camera alone: no marker is touched, the camera still starts.
    for (uint32_t free : {1u, 2u}) {
        SCOPED_TRACE(free);
        free_objects_ = free;
        objects_made_ = 0;
        put32(kProcess + 0x24, 0);
        put32(kCamera + 0x10, 0);
        put32(kMarker + 0x10, 0);
        const size_t made = create_->count(), entries = model_entry_->count();
        const auto markers = snapshot({{kMarker2, kMarker2 + 0x200}});
        start(3);
        EXPECT_EQ(create_->count() - made, free == 1 ? 2u : 3u);
        EXPECT_EQ(model_entry_->count() - entries, free - 1);
        expect_only_changed(markers, {});
        EXPECT_EQ(get32(gs(0xE8)), kCamera);
        EXPECT_EQ(goto_->calls().back().a[1], sym::field_camera_update);
    }
    EXPECT_EQ(get8(kMarker + 0x22), 0u);
    EXPECT_EQ(getf(kMarkerSlot + 0x18), 0.5f);
}

TEST_F(FieldCameraStartTest, TransitionCopiesFollowTheMovingCamera) {
    bind_field_camera();
    float x = 10.0f;
    transition_step_->does([this, &x](uint8_t*, MipsContext*) {
        x += 5.0f;
        putf(kView + 0x30, x);
        putf(kView + 0x44, -x);
    });
    for (int frame = 0; frame < 2; frame++) {  // moving, then the frame of arrival
        run_handler(sym::field_camera_transition);
        const testkit::FakeCall& step = transition_step_->calls().back();
        EXPECT_EQ(step.a[0], kProcess);
        EXPECT_EQ(step.a[1], sym::field_camera_update);
        EXPECT_EQ(getf(kProcess + 0x90), x);
        EXPECT_EQ(getf(kProcess + 0xA4), -x);
        EXPECT_EQ(getf(kProcess + 0x94), 20.0f);
        EXPECT_EQ(getf(kProcess + 0x9C), 40.0f);
    }
    ASSERT_EQ(angles_->count(), 2u);
    EXPECT_EQ(angles_->call().a[0], kAngles + 8);
    EXPECT_EQ(angles_->call().a[1], kAngles + 10);
}

}  // namespace
