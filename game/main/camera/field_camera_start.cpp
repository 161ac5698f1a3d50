// The field camera's start and transition: the camera object and its two
// hidden markers, the start-up approach of the heights after a walled entry,
// and the copies of the view that the per-frame handler works from.
#include "field_camera.h"

namespace game::main::field_camera {

namespace {

constexpr uint32_t kMarkerModelTable = 0xCA;
constexpr uint32_t kScale = 0x18;

// The eye and look-at copies and the view angles from the camera as it is.
void keep_view(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    Guest g(rdram, ctx);
    const uint32_t view = view_record(g);
    for (uint32_t i = 0; i < 3; i++) {
        g.w32(process + kLookCopy + 4 * i, g.u32(view + kLookAt + 4 * i));
        g.w32(process + kEyeCopy + 4 * i, g.u32(view + kEye + 4 * i));
    }
    call(rdram, ctx, sym::camera_get_angles, kViewHeading, kViewPitch);
}

// A marker gets its model, its scale and the look-at point.
void set_up_marker(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t index, uint32_t marker,
                   uint32_t scale_word) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::object_set_model_entry, process, index, kMarkerModelTable, index);
    const uint32_t slot = g.u32(marker + kSlotRecord);
    const uint32_t scale = g.u32(scale_word);
    for (uint32_t i = 0; i < 3; i++) g.w32(slot + kScale + 4 * i, scale);
    const uint32_t view = view_record(g);
    for (uint32_t i = 0; i < 3; i++) g.w32(slot + kPosition + 4 * i, g.u32(view + kLookAt + 4 * i));
}

}  // namespace

// (process, object list) Makes the camera and the two markers, puts the
// current set of the camera block onto the camera, keeps the view and hands
// over by the pending shot's kind.
void field_camera_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    // Without a free display object there is no camera: nothing is made or
    // changed and the start is tried again next frame.
    if (call(rdram, ctx, sym::object_create, process, sym::field_camera_object_descriptor) == 0) return;

    g.w8(sym::follow_hold, 1);
    g.w8(sym::jump_active, 0);
    const uint32_t settling = g.u8(kViewState) == 1 ? 1 : 0;
    g.w8(sym::look_y_settling, settling);
    g.w8(sym::eye_y_settling, settling);
    g.w8(sym::approach_active, settling);
    if (settling != 0) g.w8(kViewState, 0);
    g.wf32(sym::lead_distance, 0.0f);

    // A marker that finds no free object is left out, and so is the next.
    uint32_t marker1 = call(rdram, ctx, sym::object_create, process, sym::field_camera_marker_descriptor);
    uint32_t marker2 = 0;
    if (marker1 != 0) marker2 = call(rdram, ctx, sym::object_create, process, sym::field_camera_marker_descriptor);
    call(rdram, ctx, sym::process_list_objects, process);
    if (marker1 != 0) g.w8(marker1 + kVisible, 0);
    if (marker2 != 0) g.w8(marker2 + kVisible, 0);

    bind_camera(g, process);
    call(rdram, ctx, sym::camera_apply_slot, 0);
    keep_view(rdram, ctx, process);
    if (marker1 != 0) set_up_marker(rdram, ctx, process, 1, marker1, sym::field_camera_marker1_scale);
    if (marker2 != 0) set_up_marker(rdram, ctx, process, 2, marker2, sym::field_camera_marker2_scale);
    copy_view_params(g);
    start_hand_over(rdram, ctx, process, sym::field_camera_transition, sym::field_camera_update);
    call(rdram, ctx, sym::process_set_pausable, process);
}

// (process, object list) One transition frame toward the shot's targets, and
// the view copies of the camera as it now stands.
void field_camera_transition(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::camera_shot_step_finish, process, sym::field_camera_update);
    keep_view(rdram, ctx, process);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(field_camera_start, 0x330),
    QV_FN(field_camera_transition, 0xAC))
// clang-format on

}  // namespace game::main::field_camera
