// What the camera director and the camera modes share: the game-state fields
// of the camera, the layout of the camera's view record, and the steps every
// camera mode takes the same way (binding the camera object, handing over
// from the start handler, taking a pending shot in a per-frame handler).
#pragma once

#include "game/kit.h"
#include "sym/main.h"

namespace game::main::camera {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

// Game-state words of the camera and the player.
inline constexpr uint32_t kHomeProcess = gs(0x54), kPlayerObject = gs(0xE0), kCameraProcess = gs(0xE4),
                          kCameraObject = gs(0xE8);
inline constexpr uint32_t kGameMode = gs(0x2C);         // u16
inline constexpr uint32_t kControlHeading = gs(0x232);  // s16
// The copies of the first and the fourth controller's pad records.
inline constexpr uint32_t kMainHeld = gs(0x9E);
inline constexpr uint32_t kDebugHeld = gs(0x7E), kDebugPressed = gs(0x80), kDebugDirsHeld = gs(0x86),
                          kDebugDirsNew = gs(0x88);
// The collision probes' corrected point and contact point.
inline constexpr uint32_t kProbeCorrected = gs(0x374), kProbeContact = gs(0x380);

// The camera block: view parameters, the pending shot and how it is taken.
inline constexpr uint32_t kViewParamA = gs(0x29C), kViewParamB = gs(0x2A0);
inline constexpr uint32_t kShotPending = gs(0x2AD), kShotKind = gs(0x2B5);
inline constexpr uint32_t kShotAtOnce = 1, kShotByTransition = 2;

// Process and display-object fields.
inline constexpr uint32_t kMainHandler = 0x1C, kFirstObject = 0x24;
inline constexpr uint32_t kNextObject = 0x10, kVisible = 0x22, kRecord = 0x2C, kSlotRecord = 0x30;
// Position x, y, z of a model or slot record.
inline constexpr uint32_t kPosition = 0x04;
// View record fields.
inline constexpr uint32_t kFov = 0x1C, kViewA = 0x24, kViewB = 0x28, kEye = 0x30, kLookAt = 0x3C, kUp = 0x48;

// The camera's view record.
inline uint32_t view_record(const Guest& g) { return g.u32(g.u32(kCameraObject) + kRecord); }
// The address of the player's position x (y and z follow).
inline uint32_t player_position(const Guest& g) { return g.u32(g.u32(kPlayerObject) + kRecord) + kPosition; }

// The two view parameters of the camera block go onto the camera every frame.
inline void copy_view_params(const Guest& g) {
    const uint32_t view = view_record(g);
    g.w32(view + kViewA, g.u32(kViewParamA));
    g.w32(view + kViewB, g.u32(kViewParamB));
}

// The process becomes the running camera and its first object the camera.
inline void bind_camera(const Guest& g, uint32_t process) {
    g.w32(kHomeProcess, process);
    g.w32(kCameraProcess, process);
    g.w32(kCameraObject, g.u32(process + kFirstObject));
}

// The object after the camera object in the process's chain, the second
// entry of its object list; 0 when the process has no second object.
inline uint32_t second_object(const Guest& g, uint32_t process) {
    const uint32_t first = g.u32(process + kFirstObject);
    return first == 0 ? 0 : g.u32(first + kNextObject);
}

// A debug camera's marker stands at the look-at point.
inline void marker_to_look_at(const Guest& g, uint32_t marker, uint32_t view) {
    const uint32_t slot = g.u32(marker + kSlotRecord);
    for (uint32_t i = 0; i < 3; i++) g.w32(slot + kPosition + 4 * i, g.u32(view + kLookAt + 4 * i));
}

// The end of a start handler: a shot taken at once is finished (after the
// mode's measurement, when it has one), a shot by transition starts moving,
// and the process goes on with its per-frame handler.
inline void start_hand_over(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t transition, uint32_t update,
                            uint32_t measure = 0) {
    Guest g(rdram, ctx);
    switch (g.u8(kShotKind)) {
        case kShotAtOnce:
            if (measure != 0) call(rdram, ctx, measure);
            call(rdram, ctx, sym::camera_shot_release);
            call(rdram, ctx, sym::process_goto, process, update);
            break;
        case kShotByTransition: call(rdram, ctx, sym::camera_shot_step_goto, process, transition, update); break;
        default: call(rdram, ctx, sym::process_goto, process, update); break;
    }
}

// The start handler of a mode with a camera object only: the camera is made
// and bound, the current set goes onto it, and the process hands over. Without
// a free display object nothing further is made or written, and the start is
// tried again next frame.
inline void start_camera_mode(uint8_t* rdram, MipsContext* ctx, uint32_t descriptor, uint32_t transition,
                              uint32_t update) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::object_create, process, descriptor) == 0) return;
    call(rdram, ctx, sym::process_list_objects, process);
    bind_camera(g, process);
    call(rdram, ctx, sym::camera_apply_slot, 0);
    copy_view_params(g);
    start_hand_over(rdram, ctx, process, transition, update);
}

// What a debug camera with a marker model at its look-at point starts with.
struct MarkerCamera {
    uint32_t camera_descriptor, marker_descriptor;
    uint32_t roll;          // the mode's s16 roll, reset to 0
    uint32_t marker_scale;  // the float the marker's three scales take
    uint32_t transition, update, measure;
    void (*before_marker)(uint8_t*, MipsContext*);  // run before the marker's model is set; may be null
};

// The start handler of a debug camera: the camera and a hidden marker (left
// out without a free display object), the current set on the camera, the
// roll at 0, the marker's model, scale and position, and the hand-over.
inline void start_marker_camera(uint8_t* rdram, MipsContext* ctx, const MarkerCamera& m) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::object_create, process, m.camera_descriptor) == 0) return;
    const uint32_t marker = call(rdram, ctx, sym::object_create, process, m.marker_descriptor);
    call(rdram, ctx, sym::process_list_objects, process);
    bind_camera(g, process);
    if (marker != 0) g.w8(marker + kVisible, 0);
    call(rdram, ctx, sym::camera_apply_slot, 0);
    g.w16(m.roll, 0);
    if (m.before_marker != nullptr) m.before_marker(rdram, ctx);
    if (marker != 0) {
        constexpr uint32_t kMarkerModelTable = 0xCA;
        call(rdram, ctx, sym::object_set_model_entry, process, 1, kMarkerModelTable, 1);
        const uint32_t slot = g.u32(marker + kSlotRecord);
        const uint32_t scale = g.u32(m.marker_scale);
        for (uint32_t off : {0x18u, 0x1Cu, 0x20u}) g.w32(slot + off, scale);
        marker_to_look_at(g, marker, view_record(g));
    }
    copy_view_params(g);
    start_hand_over(rdram, ctx, process, m.transition, m.update, m.measure);
}

// A shot pending in a per-frame handler: taken at once (the target set put
// onto the camera by put_set, then the mode's measurement), by transition, or
// dropped. True when the frame ends here.
inline bool take_pending_shot(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t transition, uint32_t update,
                              uint32_t put_set, uint32_t measure = 0) {
    Guest g(rdram, ctx);
    if (g.u8(kShotPending) == 0) return false;
    switch (g.u8(kShotKind)) {
        case kShotAtOnce:
            call(rdram, ctx, put_set, 1);
            if (measure != 0) call(rdram, ctx, measure);
            call(rdram, ctx, sym::camera_shot_release);
            return false;
        case kShotByTransition:
            call(rdram, ctx, sym::camera_shot_step_goto, process, transition, update);
            return true;
        default:
            g.w8(kShotPending, 0);
            g.w8(kShotKind, 0);
            return false;
    }
}

// One transition frame of the measuring modes: when the camera has arrived,
// the view is measured and the mode's per-frame handler takes over.
inline void measured_transition(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t update, uint32_t measure) {
    if (call(rdram, ctx, sym::camera_shot_step) != 0) return;
    call(rdram, ctx, measure);
    call(rdram, ctx, sym::camera_shot_finish_goto, process, update);
}

inline float guest_sqrt(uint8_t* rdram, MipsContext* ctx, float v) {
    GuestCall c(rdram, ctx);
    c.f12(v).call(sym::math_sqrtf);
    return c.f0();
}

inline uint32_t guest_atan2(uint8_t* rdram, MipsContext* ctx, float y, float x) {
    GuestCall c(rdram, ctx);
    c.f12(y).f14(x).call(sym::angle_atan2);
    return c.v0();
}

// A 13-bit pitch, negative when its sign bit 0x1000 is set.
inline uint32_t signed_pitch(uint32_t angle) {
    angle &= 0x1FFF;
    return (angle & 0x1000) != 0 ? (angle | 0xFFFFE000u) : angle;
}

// The control heading follows the view's horizontal direction.
inline void heading_from_view(uint8_t* rdram, MipsContext* ctx, uint32_t view) {
    Guest g(rdram, ctx);
    const float dz = g.f32(view + kLookAt + 8) - g.f32(view + kEye + 8);
    const float dx = g.f32(view + kLookAt) - g.f32(view + kEye);
    g.w16(kControlHeading, guest_atan2(rdram, ctx, dz, dx));
}

// The view's up vector rebuilt from yaw, pitch and roll (s16 values).
inline void up_from_angles(uint8_t* rdram, MipsContext* ctx, int32_t yaw, int32_t pitch, int32_t roll, uint32_t view) {
    GuestCall c(rdram, ctx);
    c.a(0, static_cast<uint32_t>(yaw)).a(1, static_cast<uint32_t>(pitch)).a(2, static_cast<uint32_t>(roll));
    c.a(3, view + kUp).stack(4, view + kUp + 4).stack(5, view + kUp + 8);
    c.call(sym::camera_set_up_vector);
}

// The view's yaw (0..0x1FFF) and signed 13-bit pitch, its horizontal length,
// and the look-at point minus the eye.
struct ViewAngles {
    uint32_t yaw;
    uint32_t pitch;
    float horizontal;
    float dx, dy, dz;
};

inline ViewAngles measure_view(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t view = view_record(g);
    ViewAngles m{};
    m.dx = g.f32(view + kLookAt) - g.f32(view + kEye);
    m.dy = g.f32(view + kLookAt + 4) - g.f32(view + kEye + 4);
    m.dz = g.f32(view + kLookAt + 8) - g.f32(view + kEye + 8);
    m.horizontal = guest_sqrt(rdram, ctx, m.dx * m.dx + m.dz * m.dz);
    m.yaw = guest_atan2(rdram, ctx, m.dz, m.dx) & 0x1FFF;
    m.pitch = signed_pitch(guest_atan2(rdram, ctx, m.dy, m.horizontal));
    return m;
}

}  // namespace game::main::camera
