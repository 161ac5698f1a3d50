// The end of the field camera's frame: the eye-clearing passes, the zoom
// view's placement and the player's visibility, the reversal watch, the
// control heading and the frame's results.
#include "field_camera_fixture.h"

namespace {

using namespace camera_test;

class FieldCameraEndTest : public FieldCameraTest {
protected:
    void SetUp() override {
        FieldCameraTest::SetUp();
        end_scene();
    }
    // A player that stands (no step runs) before a level view: H = P = 0.
    void end_scene() {
        standard_scene();
        set_view(-60.0f, 15.0f, 0.0f, 0.0f, 15.0f, 0.0f);
        set_copies(-60.0f, 15.0f, 0.0f, 0.0f, 15.0f, 0.0f);
        put8(gs(0x230), 2);
        putd(sym::K_moving, 10.0);
    }
};

TEST_F(FieldCameraEndTest, FrameResultsAreKeptForTheNextFrame) {
    set_player(1.0f, 2.0f, 3.0f);
    set_view(-50.0f, 16.0f, 1.0f, 2.0f, 14.0f, 3.0f);
    frame();
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(getf(kMarkerSlot + 0x04 + 4 * i), look(i));
        EXPECT_EQ(getf(kProcess + 0x9C + 4 * i), look(i));
        EXPECT_EQ(getf(kProcess + 0x90 + 4 * i), eye(i));
    }
    EXPECT_EQ(getf(sym::player_prev), 1.0f);
    EXPECT_EQ(getf(sym::player_prev + 4), 2.0f);
    EXPECT_EQ(getf(sym::player_prev + 8), 3.0f);
    ASSERT_EQ(angles_->count(), 2u);
    EXPECT_EQ(angles_->call(0).a[0], kAngles + 8);
    EXPECT_EQ(angles_->call(0).a[1], kAngles + 10);
    // The up vector from the final angles and the roll the frame began with.
    ASSERT_EQ(up_->count(), 1u);
    const testkit::FakeCall& up = up_->call();
    EXPECT_EQ(up.a[0], uint32_t{kYaw});
    EXPECT_EQ(up.a[1], 0xFFFFF100u);
    EXPECT_EQ(up.a[2], uint32_t{kRoll});
    EXPECT_EQ(up.a[3], kView + 0x48);
    EXPECT_EQ(up.stack[0], kView + 0x4C);
    EXPECT_EQ(up.stack[1], kView + 0x50);
}

TEST_F(FieldCameraEndTest, EyeClearingPassesByTheRig) {
    struct Case {
        const char* name;
        uint8_t enable, use_eye, select;
        uint32_t anim;
        size_t clears, clears_alt, sights;
        bool second_on_eye;
    };
    const Case cases[] = {
        {"first pass", 0, 0, 0, 0x10, 1, 0, 0, false},
        {"first pass, other routine", 0, 0, 1, 0x10, 0, 1, 0, false},
        {"second pass on the last eye", 1, 0, 0, 0x10, 1, 0, 1, false},
        {"both passes, the second on this eye", 1, 1, 0, 0x10, 2, 0, 1, true},
        {"no sight check while looking", 1, 0, 0, 0x49, 1, 0, 0, false},
        {"sight check in the first looking animation", 1, 0, 0, 0x48, 1, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        end_scene();
        set_copies(-61.0f, 16.0f, 1.0f, 0.0f, 15.0f, 0.0f);
        put8(sym::rig_enable, c.enable);
        put8(sym::rig_use_eye, c.use_eye);
        put8(sym::rig_select, c.select);
        set_anim(c.anim);
        set_player(0.5f, -0.25f, 0.0f);  // S = 0.5, D = 0.25
        put16(kAngles + 8, 0x0111);
        put16(kAngles + 10, 0xFF22);
        const size_t clears = clear_->count(), alts = clear_alt_->count(), sights = sight_->count();
        const size_t angles = angles_->count();
        frame();
        ASSERT_EQ(clear_->count() - clears, c.clears);
        ASSERT_EQ(clear_alt_->count() - alts, c.clears_alt);
        ASSERT_EQ(sight_->count() - sights, c.sights);
        if (c.sights != 0) {
            EXPECT_EQ(sight_->calls().back().f12, 0.5f);
            EXPECT_EQ(sight_->calls().back().f14, 0.25f);
        }
        if (c.clears != 0) {
            const testkit::FakeCall& first = clear_->call(clears);
            EXPECT_EQ(first.f12, -61.0f);  // the last frame's eye
            EXPECT_EQ(first.f14, 16.0f);
            EXPECT_EQ(game::bits_f32(first.a[2]), 1.0f);
            EXPECT_EQ(first.a[3], 0u);      // H
            EXPECT_EQ(first.stack[0], 0u);  // P
            const testkit::FakeCall& last = clear_->calls().back();
            EXPECT_EQ(last.f12, c.second_on_eye ? -60.0f : -61.0f);
            if (!c.second_on_eye) {
                EXPECT_EQ(last.stack[1], 0x0111u);
                EXPECT_EQ(last.stack[2], 0xFFFFFF22u);
            }
        }
        if (c.clears_alt != 0) {
            const testkit::FakeCall& alt = clear_alt_->calls().back();
            EXPECT_EQ(alt.f12, -61.0f);
            EXPECT_EQ(alt.a[3], 0x0111u);
            EXPECT_EQ(alt.stack[0], 0xFFFFFF22u);
        }
        // Sampling this eye also samples the view angles; the frame end takes
        // them twice.
        EXPECT_EQ(angles_->count() - angles, c.use_eye != 0 ? 3u : 2u);
    }
}

TEST_F(FieldCameraEndTest, ZoomViewPlacesTheEyeAndHidesANearPlayer) {
    put8(sym::zoom_active, 1);
    put16(gs(0x9E), 0x0010);
    put8(kPlayer + 0x22, 0);
    // The clip moves the eye to x = -50; a wall 1.5 inside the point 6.5 in
    // front of it pushes it back to -51.5; then half-way from the last eye.
    clip_->does([this](uint8_t* r, MipsContext* c) { putf(static_cast<uint32_t>(c->r6), -50.0f); });
    probe2_hits(-45.0f, 15.0f, 0.0f);
    frame();
    ASSERT_EQ(clip_->count(), 1u);
    const testkit::FakeCall& clip = clip_->call();
    EXPECT_EQ(clip.a[0], 0u);
    EXPECT_EQ(clip.a[1], 0u);
    ASSERT_EQ(probe2_->count(), 1u);
    EXPECT_EQ(probe2_->call().f12, -50.0f);
    EXPECT_EQ(game::bits_f32(probe2_->call().a[3]), -43.5f);
    EXPECT_EQ(eye(0), -55.75f);
    EXPECT_EQ(eye(1), 15.0f);
    EXPECT_EQ(eye(2), 0.0f);
    EXPECT_EQ(clear_->count(), 0u);
    ASSERT_EQ(readout_->count(), 1u);
    EXPECT_EQ(readout_->call().f12, -55.75f);
    EXPECT_EQ(game::bits_f32(readout_->call().a[3]), 0.0f);
    EXPECT_EQ(game::bits_f32(readout_->call().stack[0]), 15.0f);
    EXPECT_EQ(get8(kPlayer + 0x22), 1u);

    // The player is hidden nearer than K_hide (8) and shown beyond 12.
    clip_->does(nullptr);
    probe2_->does(nullptr).returns(0);
    struct Case {
        float eye_x;
        uint8_t visible_before, visible_after;
    };
    for (const Case& c : {Case{-5.0f, 1, 0}, Case{-10.0f, 0, 0}, Case{-10.0f, 1, 1}, Case{-13.0f, 0, 1}}) {
        SCOPED_TRACE(c.eye_x);
        set_view(c.eye_x, 15.0f, 0.0f, 0.0f, 15.0f, 0.0f);
        set_copies(c.eye_x, 15.0f, 0.0f, 0.0f, 15.0f, 0.0f);
        put8(kPlayer + 0x22, c.visible_before);
        frame();
        EXPECT_EQ(eye(0), c.eye_x);
        EXPECT_EQ(get8(kPlayer + 0x22), c.visible_after);
    }
}

TEST_F(FieldCameraEndTest, ReversingViewIsMarkedHardToKeep) {
    struct Case {
        const char* name;
        float last_eye_x;  // the eye stays at -60
        uint8_t following;
        int32_t count;
        int32_t gaps[6];
        int32_t count_after;
        uint8_t view_state_after;
        int32_t gaps_after[6];
        uint16_t travel_after;
    };
    const Case cases[] = {
        {"still", -60.0f, 2, 5, {3, 5, 5, 5, 5, 5}, 5, 0, {4, 5, 5, 5, 5, 5}, 0},
        {"reversal", -58.0f, 2, 2, {3, 5, 5, 5, 5, 5}, 3, 0, {1, 3, 5, 5, 5, 5}, 0x1000},
        {"sixth within 50 frames", -58.0f, 2, 5, {3, 5, 5, 5, 5, 5}, 5, 2, {1, 3, 5, 5, 5, 5}, 0x1000},
        {"sixth over 50 frames", -58.0f, 2, 5, {40, 40, 40, 40, 40, 40}, 5, 0, {1, 40, 40, 40, 40, 40}, 0x1000},
        {"following byte 1 clears", -58.0f, 1, 5, {3, 5, 5, 5, 5, 5}, 0, 0, {1, 3, 5, 5, 5, 5}, 0x1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        end_scene();
        set_copies(c.last_eye_x, 15.0f, 0.0f, 0.0f, 15.0f, 0.0f);
        put8(gs(0x230), c.following);
        put8(gs(0x2AC), 0);
        put16(kAngles + 12, 0);
        put32(sym::reversal_count, static_cast<uint32_t>(c.count));
        for (uint32_t i = 0; i < 6; i++) put32(sym::reversal_gaps + 4 * i, static_cast<uint32_t>(c.gaps[i]));
        frame();
        EXPECT_EQ(static_cast<int32_t>(get32(sym::reversal_count)), c.count_after);
        EXPECT_EQ(get8(gs(0x2AC)), c.view_state_after);
        for (uint32_t i = 0; i < 6; i++) {
            EXPECT_EQ(static_cast<int32_t>(get32(sym::reversal_gaps + 4 * i)), c.gaps_after[i]) << i;
        }
        EXPECT_EQ(get16(kAngles + 12), c.travel_after);
        EXPECT_EQ(get16(kAngles + 14), c.travel_after);
    }
}

TEST_F(FieldCameraEndTest, ControlHeadingFollowsTheViewWhileThePlayerRuns) {
    struct Case {
        const char* name;
        int16_t stick_x, stick_y;
        float step;
        uint8_t hold;
        int32_t toggle, delay;
        uint16_t pressed;
        uint16_t control;
        uint16_t control_after;
        uint8_t hold_after;
        int32_t toggle_after, delay_after;
    };
    const Case cases[] = {
        {"stick under 40", 28, 28, 1.0f, 5, 0, 4, 0, 0x300, 0, 0, 0, 0},
        {"player too slow", 24, 32, 0.25f, 5, 0, 4, 0, 0x300, 0, 0, 0, 0},
        {"hold count runs down", 24, 32, 1.0f, 5, 0, 4, 0, 0x300, 0x300, 4, 0, 0},
        {"turns by 16 x S", 24, 32, 1.0f, 0, 0, 4, 0, 0x300, 0x2F0, 0, 0, 4},
        {"turns the other way", 24, 32, 1.5f, 0, 0, 0, 0, 0x1F00, 0x1F18, 0, 0, 0},
        {"near: the view heading", 24, 32, 1.0f, 0, 0, 0, 0, 0x008, 0, 0, 0, 0},
        {"R starts a delay", 24, 32, 1.0f, 0, 0, 0, 0x0010, 0x300, 0x300, 0, 1, 1},
        {"delay running", 24, 32, 1.0f, 0, 1, 9, 0, 0x300, 0x300, 0, 1, 10},
        {"delay over", 24, 32, 1.0f, 0, 1, 10, 0, 0x300, 0x2F0, 0, 1, 10},
        {"R ends the delay", 24, 32, 1.0f, 0, 1, 3, 0x0010, 0x300, 0x2F0, 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        end_scene();
        set_prev(-c.step, 0.0f, 0.0f);
        put16(gs(0xA2), static_cast<uint16_t>(c.stick_x));
        put16(gs(0xA4), static_cast<uint16_t>(c.stick_y));
        put8(gs(0x234), c.hold);
        put32(sym::r_toggle, static_cast<uint32_t>(c.toggle));
        put32(sym::turn_delay, static_cast<uint32_t>(c.delay));
        put16(sym::pad_record + 4, c.pressed);
        put16(gs(0x232), c.control);
        frame();
        EXPECT_EQ(get16(gs(0x232)), c.control_after);
        EXPECT_EQ(get8(gs(0x234)), c.hold_after);
        EXPECT_EQ(static_cast<int32_t>(get32(sym::r_toggle)), c.toggle_after);
        EXPECT_EQ(static_cast<int32_t>(get32(sym::turn_delay)), c.delay_after);
    }
}

}  // namespace
