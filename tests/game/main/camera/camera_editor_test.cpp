// The camera editor's frames: the cursor, the edits of the selected value,
// the marker, the printed table and the shots.
#include "camera_mode_fixture.h"

namespace {

using namespace camera_test;

class CameraEditorTest : public CameraModeTest {
protected:
    void SetUp() override {
        CameraModeTest::SetUp();
        bind_running_marker();
        set_view(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f);
        putf(kView + 0x1C, 45.0f);
    }
    void frame(uint16_t pressed, uint16_t held = 0, uint16_t stick_new = 0) {
        put16(gs(0x80), pressed);
        put16(gs(0x7E), held);
        put16(gs(0x88), stick_new);
        run_handler(sym::func_801149C4_100D194);
    }
    void select(uint8_t row, uint8_t column) {
        put8(sym::camera_editor_row, row);
        put8(sym::camera_editor_column_kept, column);
    }
    uint8_t row() const { return get8(sym::camera_editor_row); }
    uint8_t column() const { return get8(sym::camera_editor_column); }
};

TEST_F(CameraEditorTest, CursorWrapsAndKeepsTheColumnOfTheFirstRows) {
    struct Step {
        uint16_t pressed, stick;
        uint8_t row, column;
    };
    const Step steps[] = {
        {0x0100, 0, 0, 1},       // right
        {0, 0x0100, 0, 2},       // right by the stick
        {0x0100, 0, 0, 0},       // right wraps
        {0x0200, 0, 0, 2},       // left wraps
        {0x0400, 0, 1, 2},       // down keeps the column
        {0x0400, 0, 2, 0},       // rows 2 and 3 have one column
        {0x0100, 0, 2, 0},       // moving there does not change the kept column
        {0x0400, 0, 3, 0},       //
        {0x0400, 0, 0, 2},       // down wraps, back to the kept column
        {0x0800, 0, 3, 0},       // up wraps
        {0x0800, 0x0800, 2, 0},  // press and stick together count once
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.pressed << " " << s.stick);
        frame(s.pressed, 0, s.stick);
        EXPECT_EQ(row(), s.row);
        EXPECT_EQ(column(), s.column);
        const auto cursor = prints_in_slot(1).back();
        EXPECT_EQ(cursor->a[1], s.column * 50u + 45u);
        EXPECT_EQ(cursor->a[2], s.row * 10u + 30u);
        EXPECT_EQ(cursor->a[3], sym::camera_editor_cursor_mark);
    }
}

TEST_F(CameraEditorTest, EditsTheSelectedValueByTheStep) {
    struct Case {
        uint8_t row, column;
        uint32_t field;  // view record offset
    };
    const Case cases[] = {{0, 0, 0x30}, {0, 1, 0x34}, {0, 2, 0x38}, {1, 0, 0x3C}, {1, 1, 0x40}, {1, 2, 0x44}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        select(c.row, c.column);
        const float before = getf(kView + c.field);
        frame(0x8000);
        EXPECT_EQ(getf(kView + c.field), before + 1.0f);
        frame(0x4000, 0x0010);  // R held: a step of 10
        EXPECT_EQ(getf(kView + c.field), before - 9.0f);
        frame(0xC000);  // A and B together
        EXPECT_EQ(getf(kView + c.field), before - 9.0f);
    }
}

TEST_F(CameraEditorTest, FieldOfViewStaysBelow360AndAboveTheStep) {
    struct Case {
        float fov;
        uint16_t pressed, held;
        float after;
    };
    const Case cases[] = {
        {355.5f, 0x8000, 0x0010, 355.5f}, {355.5f, 0x8000, 0, 356.5f}, {10.0f, 0x4000, 0x0010, 10.0f},
        {10.5f, 0x4000, 0x0010, 0.5f},    {1.0f, 0x4000, 0, 1.0f},     {359.0f, 0x8000, 0, 359.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fov);
        select(2, 0);
        putf(kView + 0x1C, c.fov);
        frame(c.pressed, c.held);
        EXPECT_EQ(getf(kView + 0x1C), c.after);
    }
}

TEST_F(CameraEditorTest, MarkerRowShowsAndHidesTheMarker) {
    select(3, 0);
    frame(0x8000);
    EXPECT_EQ(marker_visible(), 1u);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(getf(kMarkerSlot + 0x04 + 4 * i), 4.0f + i);
    frame(0);
    EXPECT_EQ(prints_in_slot(9).back()->stack[0], sym::camera_editor_marker_shown);
    frame(0x4000);
    EXPECT_EQ(marker_visible(), 0u);
    frame(0);
    EXPECT_EQ(prints_in_slot(9).back()->stack[0], sym::camera_editor_marker_hidden);

    // Without a marker object the row edits nothing.
    put32(kCamera + 0x10, 0);
    const auto before = snapshot({{kMarker, kMarker + 0x200}});
    frame(0x8000);
    expect_only_changed(before, {});
}

TEST_F(CameraEditorTest, TablePrintsTruncatedValues) {
    set_view(-12.7f, 2.9f, 1000.5f, -0.5f, 7.0f, -3.99f);
    putf(kView + 0x1C, 45.9f);
    frame(0);
    struct Line {
        uint32_t slot, x, y, format, value;
    };
    const Line lines[] = {
        {2, 20, 30, sym::camera_editor_value_formats + 0x00, static_cast<uint32_t>(-12)},
        {3, 102, 30, sym::camera_editor_value_formats + 0x08, 2},
        {4, 152, 30, sym::camera_editor_value_formats + 0x0C, 1000},
        {5, 20, 40, sym::camera_editor_value_formats + 0x10, 0},
        {6, 102, 40, sym::camera_editor_value_formats + 0x18, 7},
        {7, 152, 40, sym::camera_editor_value_formats + 0x1C, static_cast<uint32_t>(-3)},
        {8, 20, 50, sym::camera_editor_value_formats + 0x20, 45},
        {9, 20, 60, sym::camera_editor_value_formats + 0x28, sym::camera_editor_marker_hidden},
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(l.slot);
        const auto printed = prints_in_slot(l.slot);
        ASSERT_EQ(printed.size(), 2u);  // the fixed line first, the value line later
        EXPECT_EQ(printed[0]->a[3], sym::camera_editor_lines + 4 * (l.slot - 1));
        EXPECT_EQ(printed[1]->a[1], l.x);
        EXPECT_EQ(printed[1]->a[2], l.y);
        EXPECT_EQ(printed[1]->a[3], l.format);
        EXPECT_EQ(printed[1]->stack[0], l.value);
    }
    ASSERT_EQ(prints_in_slot(0).size(), 1u);
    EXPECT_EQ(prints_in_slot(0)[0]->a[3], sym::camera_editor_heading);
}

TEST_F(CameraEditorTest, HeadingUpVectorRollAndCounter) {
    atan2_answers_ = {0x0789};
    put32(sym::camera_editor_counter, 5);
    frame(0, 0x0030);  // L and R
    EXPECT_EQ(get32(sym::camera_editor_counter), 5u);
    frame(0, 0x0020);
    EXPECT_EQ(get32(sym::camera_editor_counter), 4u);
    EXPECT_EQ(get16(gs(0x232)), 0u);  // the second frame's answer
    EXPECT_EQ(atan2_->call(0).f12, 3.0f);
    EXPECT_EQ(atan2_->call(0).f14, 3.0f);

    ASSERT_EQ(roll_->count(), 2u);
    EXPECT_EQ(roll_->call().a[0], sym::camera_editor_state + 8);
    ASSERT_EQ(angles_->count(), 2u);
    EXPECT_EQ(angles_->call().a[0], sym::camera_editor_state);
    EXPECT_EQ(angles_->call().a[1], sym::camera_editor_state + 4);
    const testkit::FakeCall& up = up_->calls().back();
    EXPECT_EQ(up.a[0], 0x1234u);
    EXPECT_EQ(up.a[1], 0xFFFFF100u);
    EXPECT_EQ(up.a[2], 0x0155u);
    EXPECT_EQ(up.a[3], kView + 0x48);
    EXPECT_EQ(up.stack[1], kView + 0x50);
}

TEST_F(CameraEditorTest, ShotsPutThePointsAndMeasure) {
    auto& measure = fake(sym::camera_editor_measure);
    pend(1);
    frame(0);
    ASSERT_EQ(put_points_->count(), 1u);
    EXPECT_EQ(put_points_->call().a[0], 1u);
    EXPECT_EQ(apply_->count(), 0u);
    EXPECT_EQ(measure.count(), 1u);
    EXPECT_EQ(finish_->count(), 1u);

    pend(2);
    const size_t printed = printf_->count();
    frame(0x8000);
    EXPECT_EQ(transition_or_enter_->count(), 1u);
    EXPECT_EQ(transition_or_enter_->call().a[1], sym::camera_editor_transition);
    EXPECT_EQ(printf_->count(), printed);

    pend(7);
    frame(0);
    EXPECT_EQ(get8(gs(0x2AD)), 0u);
    EXPECT_EQ(get8(gs(0x2B5)), 0u);

    step_->returns(0);
    run_handler(sym::camera_editor_transition);
    EXPECT_EQ(measure.count(), 2u);
    ASSERT_EQ(enter_->count(), 1u);
    EXPECT_EQ(enter_->call().a[1], sym::func_801149C4_100D194);
}

TEST_F(CameraEditorTest, MeasureTakesYawPitchAndHorizontalDistance) {
    set_view(1.0f, 1.0f, 1.0f, 7.0f, 9.0f, 9.0f);
    atan2_answers_ = {0x1FFF, 0x0123};
    run_at(sym::camera_editor_measure);
    EXPECT_EQ(atan2_->call(0).f12, 8.0f);
    EXPECT_EQ(atan2_->call(0).f14, 6.0f);
    EXPECT_EQ(atan2_->call(1).f12, 8.0f);
    EXPECT_EQ(atan2_->call(1).f14, 10.0f);
    EXPECT_EQ(get16(sym::camera_editor_state), 0x1FFFu);
    EXPECT_EQ(get16(sym::camera_editor_state + 4), 0x0123u);
    EXPECT_EQ(getf(sym::camera_editor_state + 0x0C), 10.0f);
}

}  // namespace
