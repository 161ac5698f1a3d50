// The camera editor: a debug camera mode that shows the eye, the look-at
// point and the field of view as a table of numbers, lets the fourth
// controller move a cursor over it and change the selected value with A and
// B, and shows a marker model at the look-at point.
#include "camera_mode.h"

namespace game::main::camera_editor {

using namespace camera;

namespace {

// camera_editor_state fields.
constexpr uint32_t kYaw = sym::camera_editor_state + 0x00, kPitch = sym::camera_editor_state + 0x04,
                   kRoll = sym::camera_editor_state + 0x08, kHorizontal = sym::camera_editor_state + 0x0C;

constexpr uint16_t kA = 0x8000, kB = 0x4000, kPadUp = 0x0800, kPadDown = 0x0400, kPadLeft = 0x0200, kPadRight = 0x0100;
constexpr uint16_t kL = 0x0020, kR = 0x0010;

constexpr uint32_t kDebugPad = 3, kRepeatButtons = 0xC000, kRepeatDelay = 10;
constexpr uint32_t kLastRow = 3, kLastColumn = 2;
constexpr uint32_t kFovItem = 6, kMarkerItem = 9;
constexpr float kFovLimit = 360.0f;

// The value lines: text slot, position and format (offset into the formats).
struct ValueLine {
    uint32_t slot, x, y, format;
};
constexpr ValueLine kValueLines[] = {
    {2, 20, 30, 0x00},  {3, 102, 30, 0x08}, {4, 152, 30, 0x0C}, {5, 20, 40, 0x10},
    {6, 102, 40, 0x18}, {7, 152, 40, 0x1C}, {8, 20, 50, 0x20},
};
constexpr ValueLine kMarkerLine = {9, 20, 60, 0x28};

void print(uint8_t* rdram, MipsContext* ctx, uint32_t slot, uint32_t x, uint32_t y, uint32_t text) {
    call(rdram, ctx, sym::text_slot_printf, slot, x, y, text);
}

void print_value(uint8_t* rdram, MipsContext* ctx, const ValueLine& line, uint32_t value) {
    GuestCall c(rdram, ctx);
    c.a(0, line.slot).a(1, line.x).a(2, line.y).a(3, sym::camera_editor_value_formats + line.format);
    c.stack(4, value).call(sym::text_slot_printf);
}

// The cursor moves by the new presses and stick directions; rows 2 and 3
// have one column, and rows 0 and 1 keep the column last chosen there.
void move_cursor(const Guest& g) {
    const uint16_t input = g.u16(kDebugPressed) | g.u16(kDebugDirsNew);
    uint32_t row = g.u8(sym::camera_editor_row), column = g.u8(sym::camera_editor_column);
    uint32_t kept = g.u8(sym::camera_editor_column_kept);
    if ((input & kPadUp) != 0) row = row == 0 ? kLastRow : row - 1;
    if ((input & kPadDown) != 0) row = row >= kLastRow ? 0 : row + 1;
    if ((input & kPadLeft) != 0) {
        column = column == 0 ? kLastColumn : column - 1;
        if (row <= 1) kept = column;
    }
    if ((input & kPadRight) != 0) {
        column = column >= kLastColumn ? 0 : column + 1;
        if (row <= 1) kept = column;
    }
    column = row >= 2 ? 0 : kept;
    g.w8(sym::camera_editor_row, row);
    g.w8(sym::camera_editor_column, column);
    g.w8(sym::camera_editor_column_kept, kept);
}

// A or B on the selected item: sign +1 raises it, -1 lowers it.
void edit_item(const Guest& g, uint32_t view, uint32_t marker, uint32_t item, float step, int sign) {
    if (item < kFovItem) {
        const uint32_t value = view + kEye + 4 * item;
        g.wf32(value, sign > 0 ? g.f32(value) + step : g.f32(value) - step);
    } else if (item == kFovItem) {
        const float fov = g.f32(view + kFov);
        if (sign > 0 && fov + step < kFovLimit) g.wf32(view + kFov, fov + step);
        if (sign < 0 && fov > step) g.wf32(view + kFov, fov - step);
    } else if (item == kMarkerItem && marker != 0) {
        g.w8(marker + kVisible, sign > 0 ? 1 : 0);
    }
}

// On the fourth controller A and B repeat after 10 frames.
void repeat_a_and_b(uint8_t* rdram, MipsContext* ctx) {
    call(rdram, ctx, sym::pad_reset_auto_repeat, kDebugPad);
    call(rdram, ctx, sym::pad_set_auto_repeat, kRepeatButtons, kRepeatDelay, 0, kDebugPad);
}

}  // namespace

// (process, object list) Makes the camera and the hidden marker, sets the
// fourth controller's A and B to repeat, puts the current set of the camera
// block onto the camera and hands over to the per-frame handler.
void camera_editor_start(uint8_t* rdram, MipsContext* ctx) {
    start_marker_camera(rdram, ctx,
                        {sym::camera_editor_object_descriptor, sym::camera_editor_marker_descriptor, kRoll,
                         sym::camera_editor_marker_scale, sym::camera_editor_transition, sym::func_801149C4_100D194,
                         sym::camera_editor_measure, repeat_a_and_b});
}

// (process, object list) One transition frame; on arrival the view is
// measured and editing starts.
void camera_editor_transition(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    measured_transition(rdram, ctx, g.a0(), sym::func_801149C4_100D194, sym::camera_editor_measure);
}

// (process, object list) One frame of the editor: the table, the cursor, the
// edits, the marker, the control heading and the up vector.
void func_801149C4_100D194(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    copy_view_params(g);
    if (take_pending_shot(rdram, ctx, process, sym::camera_editor_transition, sym::func_801149C4_100D194,
                          sym::camera_apply_slot_position, sym::camera_editor_measure)) {
        return;
    }
    call(rdram, ctx, sym::camera_get_roll, kRoll);
    const uint32_t view = view_record(g);
    const uint32_t marker = second_object(g, process);

    print(rdram, ctx, 0, 20, 20, sym::camera_editor_heading);
    for (uint32_t n = 1; n <= 9; n++) print(rdram, ctx, n, 20, 30, sym::camera_editor_lines + 4 * (n - 1));

    move_cursor(g);
    const uint32_t row = g.u8(sym::camera_editor_row), column = g.u8(sym::camera_editor_column);
    print(rdram, ctx, 1, column * 50 + 45, row * 10 + 30, sym::camera_editor_cursor_mark);

    const uint16_t held = g.u16(kDebugHeld);
    if ((held & kL) != 0) g.w32(sym::camera_editor_counter, g.u32(sym::camera_editor_counter) - 1);
    if ((held & kR) != 0) g.w32(sym::camera_editor_counter, g.u32(sym::camera_editor_counter) + 1);

    for (uint32_t i = 0; i < 6; i++) {
        print_value(rdram, ctx, kValueLines[i], static_cast<uint32_t>(trunc_to_s32(g.f32(view + kEye + 4 * i))));
    }
    print_value(rdram, ctx, kValueLines[6], static_cast<uint32_t>(trunc_to_s32(g.f32(view + kFov))));
    const bool shown = marker != 0 && g.u8(marker + kVisible) != 0;
    print_value(rdram, ctx, kMarkerLine, shown ? sym::camera_editor_marker_shown : sym::camera_editor_marker_hidden);

    const float step = (held & kR) != 0 ? 10.0f : 1.0f;
    const uint32_t item = row * 3 + column;
    const uint16_t pressed = g.u16(kDebugPressed);
    if ((pressed & kA) != 0) edit_item(g, view, marker, item, step, 1);
    if ((pressed & kB) != 0) edit_item(g, view, marker, item, step, -1);
    if (marker != 0) marker_to_look_at(g, marker, view);

    heading_from_view(rdram, ctx, view);
    call(rdram, ctx, sym::camera_get_angles, kYaw, kPitch);
    up_from_angles(rdram, ctx, g.s16(kYaw), g.s16(kPitch), g.s16(kRoll), view);
}

// () Measures the present view's yaw, pitch and horizontal distance into the
// editor's state.
void camera_editor_measure(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const ViewAngles m = measure_view(rdram, ctx);
    g.w16(kYaw, m.yaw);
    g.w16(kPitch, m.pitch);
    g.wf32(kHorizontal, m.horizontal);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(camera_editor_start, 0x1C0),
    QV_FN(camera_editor_transition, 0x44),
    QV_FN(func_801149C4_100D194, 0x8F4),
    QV_FN(camera_editor_measure, 0xD8))
// clang-format on

}  // namespace game::main::camera_editor
