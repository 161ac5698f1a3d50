// The start handlers of the camera modes: the camera object and pointers, the
// current set put onto the camera, the hand-over by the pending shot's kind,
// and no camera without a free display object.
#include "camera_mode_fixture.h"

namespace {

using namespace camera_test;

struct Mode {
    const char* name;
    uint32_t start, transition, update, descriptor;
    uint32_t measure;  // run before a shot taken at once is finished; 0 for none
};

const Mode kModes[] = {
    {"fixed", sym::fixed_camera_start, sym::fixed_camera_transition, sym::fixed_camera_update,
     sym::fixed_camera_object_descriptor, 0},
    {"watch", sym::watch_camera_start, sym::watch_camera_transition, sym::watch_camera_update,
     sym::watch_camera_object_descriptor, 0},
    {"free", sym::free_camera_start, sym::free_camera_transition, sym::free_camera_update,
     sym::free_camera_object_descriptor, sym::free_camera_measure},
    {"editor", sym::camera_editor_start, sym::camera_editor_transition, sym::func_801149C4_100D194,
     sym::camera_editor_object_descriptor, sym::camera_editor_measure},
    {"rail", sym::rail_camera_start, sym::rail_camera_transition, sym::rail_camera_update,
     sym::rail_camera_object_descriptor, 0},
    {"offset", sym::offset_camera_start, sym::offset_camera_transition, sym::offset_camera_update,
     sym::offset_camera_object_descriptor, 0},
};

class CameraModeStartTest : public CameraModeTest {
protected:
    void start(const Mode& m, uint8_t kind) {
        objects_made_ = 0;
        put32(kProcess + 0x24, 0);
        put32(gs(0xE8), 0);
        put8(gs(0x2B5), kind);
        run_handler(m.start);
    }
};

TEST_F(CameraModeStartTest, CameraObjectAndHandOverByShotKind) {
    for (const Mode& m : kModes) {
        for (uint8_t kind : {1, 2, 3}) {
            SCOPED_TRACE(std::string(m.name) + " kind " + std::to_string(kind));
            testkit::Fake* measure = m.measure != 0 ? &fake(m.measure) : nullptr;
            const size_t goto_before = goto_->count(), finish_before = finish_->count();
            const size_t moving_before = transition_or_enter_->count(), apply_before = apply_->count();
            start(m, kind);
            const size_t made = m.measure != 0 ? 2 : 1;  // the debug cameras add a marker
            ASSERT_GE(create_->count(), made);
            const testkit::FakeCall& camera = create_->calls()[create_->count() - made];
            EXPECT_EQ(camera.a[0], kProcess);
            EXPECT_EQ(camera.a[1], m.descriptor);
            EXPECT_EQ(list_->calls().back().a[0], kProcess);
            EXPECT_EQ(get32(gs(0x54)), kProcess);
            EXPECT_EQ(get32(gs(0xE4)), kProcess);
            EXPECT_EQ(get32(gs(0xE8)), kCamera);
            ASSERT_EQ(apply_->count(), apply_before + 1);
            EXPECT_EQ(apply_->calls().back().a[0], 0u);
            EXPECT_EQ(getf(kView + 0x24), 0.25f);
            EXPECT_EQ(getf(kView + 0x28), 4096.0f);

            EXPECT_EQ(finish_->count() - finish_before, kind == 1 ? 1u : 0u);
            if (measure != nullptr) EXPECT_EQ(measure->count(), kind == 1 ? 1u : 0u);
            if (kind == 2) {
                ASSERT_EQ(transition_or_enter_->count(), moving_before + 1);
                const testkit::FakeCall& t = transition_or_enter_->calls().back();
                EXPECT_EQ(t.a[0], kProcess);
                EXPECT_EQ(t.a[1], m.transition);
                EXPECT_EQ(t.a[2], m.update);
                EXPECT_EQ(goto_->count(), goto_before);
            } else {
                ASSERT_EQ(goto_->count(), goto_before + 1);
                EXPECT_EQ(goto_->calls().back().a[0], kProcess);
                EXPECT_EQ(goto_->calls().back().a[1], m.update);
            }
        }
    }
}

TEST_F(CameraModeStartTest, DebugCamerasShowAHiddenMarkerAtTheLookAtPoint) {
    struct Debug {
        uint32_t start, marker_descriptor, scale;
    };
    const Debug cameras[] = {
        {sym::free_camera_start, sym::free_camera_marker_descriptor, sym::free_camera_marker_scale},
        {sym::camera_editor_start, sym::camera_editor_marker_descriptor, sym::camera_editor_marker_scale},
    };
    for (const Debug& d : cameras) {
        objects_made_ = 0;
        put32(kProcess + 0x24, 0);
        put8(kMarker + 0x22, 1);
        put16(d.start == sym::free_camera_start ? sym::free_camera_state + 8 : sym::camera_editor_state + 8, 0x77);
        putf(d.scale, 0.125f);
        set_view(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f);
        const size_t entries = model_entry_->count();
        run_handler(d.start);
        EXPECT_EQ(create_->calls().back().a[1], d.marker_descriptor);
        EXPECT_EQ(marker_visible(), 0u);
        ASSERT_EQ(model_entry_->count(), entries + 1);
        const testkit::FakeCall& e = model_entry_->calls().back();
        EXPECT_EQ(e.a[0], kProcess);
        EXPECT_EQ(e.a[1], 1u);
        EXPECT_EQ(e.a[2], 0xCAu);
        EXPECT_EQ(e.a[3], 1u);
        for (uint32_t i = 0; i < 3; i++) {
            EXPECT_EQ(getf(kMarkerSlot + 0x18 + 4 * i), 0.125f);
            EXPECT_EQ(getf(kMarkerSlot + 0x04 + 4 * i), 4.0f + i);
        }
        EXPECT_EQ(get16(d.start == sym::free_camera_start ? sym::free_camera_state + 8 : sym::camera_editor_state + 8),
                  0u);  // the roll starts at 0
    }
}

TEST_F(CameraModeStartTest, EditorSetsTheFourthControllersRepeat) {
    auto& reset = fake(sym::pad_reset_auto_repeat);
    auto& repeat = fake(sym::pad_set_auto_repeat);
    run_handler(sym::camera_editor_start);
    ASSERT_EQ(reset.count(), 1u);
    EXPECT_EQ(reset.call().a[0], 3u);
    ASSERT_EQ(repeat.count(), 1u);
    const testkit::FakeCall& r = repeat.call();
    EXPECT_EQ(r.a[0], 0xC000u);
    EXPECT_EQ(r.a[1], 10u);
    EXPECT_EQ(r.a[2], 0u);
    EXPECT_EQ(r.a[3], 3u);
}

TEST_F(CameraModeStartTest, MarkerWithoutAFreeDisplayObjectIsLeftOut) {
    free_objects_ = 1;
    for (uint32_t start : {sym::free_camera_start, sym::camera_editor_start}) {
        objects_made_ = 0;
        put32(kProcess + 0x24, 0);
        put32(kCamera + 0x10, 0);
        const auto before = snapshot();
        run_handler(start);
        EXPECT_EQ(get32(gs(0xE8)), kCamera);
        EXPECT_EQ(model_entry_->count(), 0u);
        // The camera is made and bound; nothing is written for the marker.
        expect_only_changed(before, {{kProcess + 0x24, kProcess + 0x28},
                                     {gs(0x54), gs(0x58)},
                                     {gs(0xE4), gs(0xEC)},
                                     {kView + 0x24, kView + 0x2C},
                                     {sym::free_camera_state + 8, sym::free_camera_state + 10},
                                     {sym::camera_editor_state + 8, sym::camera_editor_state + 10}});
    }
}

TEST_F(CameraModeStartTest, NoFreeDisplayObjectMakesNoCamera) {
    free_objects_ = 0;
    for (const Mode& m : kModes) {
        SCOPED_TRACE(m.name);
        put32(gs(0xE8), 0x80399990);  // the camera of the mode that ran before
        put8(gs(0x2B5), 1);
        const auto before = snapshot();
        start(m, 1);
        put32(gs(0xE8), 0x80399990);
        expect_only_changed(before, {{kProcess + 0x24, kProcess + 0x28}});
        EXPECT_EQ(get32(kProcess + 0x24), 0u);
    }
    // Nothing further is made or written, and the start handler stays in
    // place to try again.
    EXPECT_EQ(create_->count(), std::size(kModes));  // and no marker either
    EXPECT_EQ(list_->count(), 0u);
    EXPECT_EQ(apply_->count(), 0u);
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(finish_->count(), 0u);
}

}  // namespace
