// The debug free camera: the fourth controller flies the eye through the
// scene and turns the view by yaw and pitch, with the look-at point at a fixed
// distance in front of the eye and a marker model on it. Three display pages
// adjust the field of view, the roll and the marker; a read-out gives the
// angle between the view and the player; an optional probe keeps the eye out
// of walls. Shots still come through, and each one is measured so that flying
// goes on from the new view.
#include "camera_mode.h"

namespace game::main::free_camera {

using namespace camera;

namespace {

// free_camera_state fields.
constexpr uint32_t kYaw = sym::free_camera_state + 0x00, kPitch = sym::free_camera_state + 0x04,
                   kRoll = sym::free_camera_state + 0x08, kHorizontal = sym::free_camera_state + 0x0C,
                   kDistance = sym::free_camera_state + 0x10;

// Buttons and stick directions of the fourth controller.
constexpr uint16_t kA = 0x8000, kB = 0x4000, kDUp = 0x0800, kDDown = 0x0400, kDLeft = 0x0200, kDRight = 0x0100;
constexpr uint16_t kL = 0x0020, kR = 0x0010, kCUp = 0x08, kCDown = 0x04, kCLeft = 0x02, kCRight = 0x01;
constexpr uint16_t kStickUp = 0x800, kStickDown = 0x400, kStickLeft = 0x200, kStickRight = 0x100;

constexpr uint32_t kTopSpeed = 6, kLastPage = 3;
constexpr uint32_t kPageSlot = 7, kAngleSlot = 8, kTextX = 20, kPageY = 100, kAngleY = 110;

float angle_cos(uint8_t* rdram, MipsContext* ctx, uint32_t angle) {
    GuestCall c(rdram, ctx);
    c.a(0, angle).call(sym::angle_cos);
    return c.f0();
}

float angle_sin(uint8_t* rdram, MipsContext* ctx, uint32_t angle) {
    GuestCall c(rdram, ctx);
    c.a(0, angle).call(sym::angle_sin);
    return c.f0();
}

// A 13-bit angle kept in 0..0x1FFF, after a turn that may have left it.
uint32_t wrap_turn(int32_t angle) {
    return static_cast<uint16_t>(angle) > 0x1FFF ? static_cast<uint32_t>(angle) & 0x1FFF : static_cast<uint32_t>(angle);
}

// The page's adjustment and its read-out line.
void run_page(uint8_t* rdram, MipsContext* ctx, uint32_t view, uint32_t marker, int32_t step) {
    Guest g(rdram, ctx);
    const uint16_t held = g.u16(kDebugHeld);
    GuestCall c(rdram, ctx);
    c.a(0, kPageSlot).a(1, kTextX).a(2, kPageY);
    switch (g.u8(sym::free_camera_page)) {
        case 1: {
            float fov = g.f32(view + kFov);
            if ((held & kDLeft) != 0 && fov < g.F(sym::free_camera_fov_ceiling)) fov = fov + 1.0f;
            if ((held & kDRight) != 0 && fov > 1.0f) fov = fov - 1.0f;
            g.wf32(view + kFov, fov);
            c.a(3, sym::free_camera_fov_format).stack(4, static_cast<uint32_t>(trunc_to_s32(fov)));
            c.call(sym::text_slot_printf);
            break;
        }
        case 2: {
            int32_t roll = g.s16(kRoll);
            if ((held & kDLeft) != 0) roll -= step;
            if ((held & kDRight) != 0) roll += step;
            roll = static_cast<int32_t>(wrap_turn(roll));
            g.w16(kRoll, static_cast<uint32_t>(roll));
            c.a(3, sym::free_camera_up_format);
            for (uint32_t i = 0; i < 3; i++) {
                c.stack(4 + i, static_cast<uint32_t>(trunc_to_s32(g.f32(view + kUp + 4 * i) * 1000.0f)));
            }
            c.stack(7, static_cast<uint32_t>(g.s16(kRoll)));
            c.call(sym::text_slot_printf);
            break;
        }
        case 3: {
            if (marker != 0) {
                if ((held & kDLeft) != 0) g.w8(marker + kVisible, 0);
                if ((held & kDRight) != 0) g.w8(marker + kVisible, 1);
            }
            const bool shown = marker != 0 && g.u8(marker + kVisible) != 0;
            c.a(3, sym::free_camera_marker_format)
                .stack(4, shown ? sym::free_camera_marker_shown : sym::free_camera_marker_hidden);
            c.call(sym::text_slot_printf);
            break;
        }
        default: break;
    }
}

// The angle between the view and the direction from the eye to the player.
void print_player_angle(uint8_t* rdram, MipsContext* ctx, uint32_t view) {
    Guest g(rdram, ctx);
    const uint32_t player = player_position(g);
    const float ex = g.f32(view + kEye), ez = g.f32(view + kEye + 8);
    const float px = g.f32(player) - ex, pz = g.f32(player + 8) - ez;
    const float lx = g.f32(view + kLookAt) - ex, lz = g.f32(view + kLookAt + 8) - ez;
    const float to_player = guest_sqrt(rdram, ctx, px * px + pz * pz);
    const float to_look = guest_sqrt(rdram, ctx, lx * lx + lz * lz);
    const float cosine = (px * lx + pz * lz) / (to_player * to_look);
    GuestCall c(rdram, ctx);
    c.f12(cosine).call(sym::angle_acos);
    const int16_t angle = static_cast<int16_t>(c.v0());
    c.a(0, kAngleSlot).a(1, kTextX).a(2, kAngleY).a(3, sym::free_camera_angle_format);
    c.stack(4, static_cast<uint32_t>(static_cast<int32_t>(angle)));
    c.call(sym::text_slot_printf);
}

}  // namespace

// (process, object list) Makes the camera and the hidden marker, puts the
// current set of the camera block onto the camera and hands over to the
// per-frame handler.
void free_camera_start(uint8_t* rdram, MipsContext* ctx) {
    start_marker_camera(
        rdram, ctx,
        {sym::free_camera_object_descriptor, sym::free_camera_marker_descriptor, kRoll, sym::free_camera_marker_scale,
         sym::free_camera_transition, sym::free_camera_update, sym::free_camera_measure, nullptr});
}

// (process, object list) One transition frame; on arrival the view is
// measured and flying starts.
void free_camera_transition(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    measured_transition(rdram, ctx, g.a0(), sym::free_camera_update, sym::free_camera_measure);
}

// (process, object list) One frame of flying.
void free_camera_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    copy_view_params(g);
    if (take_pending_shot(rdram, ctx, process, sym::free_camera_transition, sym::free_camera_update,
                          sym::camera_apply_slot, sym::free_camera_measure)) {
        return;
    }
    const uint32_t view = view_record(g);
    const uint32_t marker = second_object(g, process);
    const float old_eye[3] = {g.f32(view + kEye), g.f32(view + kEye + 4), g.f32(view + kEye + 8)};
    const uint16_t pressed = g.u16(kDebugPressed), held = g.u16(kDebugHeld), stick = g.u16(kDebugDirsHeld);

    // Speed.
    uint32_t index = g.u8(sym::free_camera_speed_index);
    if ((pressed & kA) != 0 && index < kTopSpeed) index++;
    if ((pressed & kB) != 0 && index > 0) index--;
    g.w8(sym::free_camera_speed_index, index);
    const float speed = g.f32(sym::free_camera_speeds + 4 * index);
    const int32_t step = trunc_to_s32(speed * 16.0f);

    // Turning.
    int32_t yaw = g.s16(kYaw);
    if ((held & kCLeft) != 0) yaw -= step;
    if ((held & kCRight) != 0) yaw += step;
    yaw = static_cast<int16_t>(wrap_turn(yaw));
    int32_t pitch = g.s16(kPitch);
    if ((held & kCUp) != 0 && 2048 - step > pitch) pitch += step;
    if ((held & kCDown) != 0 && pitch > -(2048 - step)) pitch -= step;
    g.w16(kYaw, static_cast<uint32_t>(yaw));
    g.w16(kPitch, static_cast<uint32_t>(pitch));
    yaw = g.s16(kYaw);
    pitch = g.s16(kPitch);

    // Flying over the ground and up or down.
    const struct {
        uint16_t bit;
        int32_t turn;
    } moves[] = {{kStickUp, 0}, {kStickDown, 0x1000}, {kStickLeft, -0x800}, {kStickRight, 0x800}};
    for (const auto& m : moves) {
        if ((stick & m.bit) == 0) continue;
        const uint32_t angle = static_cast<uint32_t>(static_cast<int16_t>(yaw + m.turn));
        const float cos_a = angle_cos(rdram, ctx, angle);
        g.wf32(view + kEye, g.f32(view + kEye) + speed * cos_a);
        const float sin_a = angle_sin(rdram, ctx, angle);
        g.wf32(view + kEye + 8, g.f32(view + kEye + 8) + speed * sin_a);
    }
    if ((held & kL) != 0)
        g.wf32(view + kEye + 4, static_cast<float>(static_cast<double>(g.f32(view + kEye + 4)) + speed));
    if ((held & kR) != 0)
        g.wf32(view + kEye + 4, static_cast<float>(static_cast<double>(g.f32(view + kEye + 4)) - speed));

    // The look-at point in front of the eye.
    const float distance = g.f32(kDistance);
    const float cos_pitch = angle_cos(rdram, ctx, static_cast<uint32_t>(pitch));
    const float cos_yaw = angle_cos(rdram, ctx, static_cast<uint32_t>(yaw));
    const float sin_pitch = angle_sin(rdram, ctx, static_cast<uint32_t>(pitch));
    const float sin_yaw = angle_sin(rdram, ctx, static_cast<uint32_t>(yaw));
    const float reach = cos_pitch * distance;
    g.wf32(view + kLookAt, g.f32(view + kEye) + reach * cos_yaw);
    g.wf32(view + kLookAt + 4, g.f32(view + kEye + 4) + distance * sin_pitch);
    g.wf32(view + kLookAt + 8, g.f32(view + kEye + 8) + reach * sin_yaw);

    // Pages.
    if ((pressed & kDDown) != 0) {
        const uint32_t page = g.u8(sym::free_camera_page);
        g.w8(sym::free_camera_page, page < kLastPage ? page + 1 : 1);
    }
    run_page(rdram, ctx, view, marker, step);

    up_from_angles(rdram, ctx, yaw, pitch, g.s16(kRoll), view);
    if (marker != 0) marker_to_look_at(g, marker, view);
    print_player_angle(rdram, ctx, view);

    // The wall probe from last frame's eye to this frame's.
    if ((pressed & kDUp) != 0) g.w8(sym::free_camera_wall_probe, g.u8(sym::free_camera_wall_probe) == 0 ? 1 : 0);
    if (g.u8(sym::free_camera_wall_probe) != 0) {
        GuestCall c(rdram, ctx);
        c.f12(old_eye[0]).f14(old_eye[1]).a(2, f32_bits(old_eye[2])).a(3, g.u32(view + kEye));
        c.stack(4, g.u32(view + kEye + 4)).stack(5, g.u32(view + kEye + 8));
        c.call(sym::collision_probe_any);
        if (c.v0() == 1) {
            for (uint32_t i = 0; i < 3; i++) g.w32(view + kEye + 4 * i, g.u32(kProbeCorrected + 4 * i));
        }
    }
    heading_from_view(rdram, ctx, view);
}

// () Measures the present view into the free camera's yaw, pitch and
// distances.
void free_camera_measure(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const ViewAngles m = measure_view(rdram, ctx);
    g.w16(kYaw, m.yaw);
    g.w16(kPitch, m.pitch);
    g.wf32(kHorizontal, m.horizontal);
    g.wf32(kDistance, guest_sqrt(rdram, ctx, m.dy * m.dy + m.dx * m.dx + m.dz * m.dz));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(free_camera_start, 0x1A4),
    QV_FN(free_camera_transition, 0x44),
    QV_FN(free_camera_update, 0xB54),
    QV_FN(free_camera_measure, 0x114))
// clang-format on

}  // namespace game::main::free_camera
