// The field camera's frame entry: pending shots, the stop conditions, the
// vertical hold while the player is carried up or down, the frame's
// measurements, the C-up distance modes and the R zoom switch, then the
// follow step, the settle step or neither, and the frame end.
#include "field_camera.h"

namespace game::main::field_camera {

namespace {

constexpr uint16_t kButtonR = 0x0010, kButtonCUp = 0x0008;
constexpr uint32_t kStopperProcess = gs(0x40);
constexpr uint32_t kActorsPlaced = gs(0xF5);
constexpr uint32_t kAnimationRecord = 0x5C, kAnimationId = 0x1C;

uint32_t animation_record(const Guest& g) { return g.u32(g.u32(kLivePtr) + kAnimationRecord); }

// The player's vertical move is too large to follow: the camera holds still
// and keeps up with the player's position. False when the hold ends.
bool vertical_hold(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t player) {
    Guest g(rdram, ctx);
    if (g.u8(sym::follow_hold) == 0) return false;
    const float dy = g.f32(player + 4) - g.f32(sym::player_prev + 4);
    const float moved = guest_sqrt(rdram, ctx, dy * dy);
    if (static_cast<double>(moved) > g.D(sym::K_hold)) {
        for (uint32_t i = 0; i < 3; i++) g.w32(sym::player_prev + 4 * i, g.u32(player + 4 * i));
        g.w32(process + kLookCopy + 4, g.u32(view_record(g) + kLookAt + 4));
        g.w16(kPlayerYawKept, g.u16(g.u32(g.u32(kPlayerObject) + kRecord) + kYaw));
        return true;
    }
    g.w8(sym::follow_hold, 0);
    return false;
}

void measure(uint8_t* rdram, MipsContext* ctx, Frame& f) {
    Guest g(rdram, ctx);
    const int16_t yaw = g.s16(g.u32(g.u32(kPlayerObject) + kRecord) + kYaw);
    f.facing = (0x800 - yaw) & 0x1FFF;
    const float px = g.f32(f.player), py = g.f32(f.player + 4), pz = g.f32(f.player + 8);
    const float sx = px - g.f32(sym::player_prev), sz = pz - g.f32(sym::player_prev + 8);
    f.step = guest_sqrt(rdram, ctx, sx * sx + sz * sz);
    f.step_d = f.step;
    f.drop = g.f32(sym::player_prev + 4) - py;
    f.vx = g.f32(f.view + kLookAt) - g.f32(f.view + kEye);
    f.vy = g.f32(f.view + kLookAt + 4) - g.f32(f.view + kEye + 4);
    f.vz = g.f32(f.view + kLookAt + 8) - g.f32(f.view + kEye + 8);
    f.reach = guest_sqrt(rdram, ctx, f.vx * f.vx + f.vz * f.vz);
    f.heading = static_cast<int32_t>(guest_atan2(rdram, ctx, f.vz, f.vx) & 0x1FFF);
    f.pitch = signed13(static_cast<int32_t>(guest_atan2(rdram, ctx, f.vy, f.reach)));
    f.turn = signed13(static_cast<int16_t>(f.facing - f.heading - g.s16(sym::heading_bias)));
    GuestFrame roll(ctx, 8);
    call(rdram, ctx, sym::camera_get_roll, roll.addr());
    f.roll = g.s16(roll.addr());
}

// C-up steps through the distance modes 2, 1, 0, 1, 2 … and starts the eye's
// move to the new height.
void distance_mode_switch(const Guest& g) {
    if ((g.u16(kMainPressed) & kButtonCUp) != 0) {
        const uint32_t c = g.u8(sym::distance_mode), p = g.u8(sym::distance_mode_prev);
        uint32_t n = (2 * c - p) & 0xFF;
        if (n > 2) n = 1;
        g.w8(sym::distance_mode_prev, c);
        g.w8(sym::distance_mode, n);
        g.w8(sym::height_change_active, 1);
    }
    float height = 0.0f;
    switch (g.u8(sym::distance_mode)) {
        case 0: height = -10.0f; break;
        case 2: height = 15.0f; break;
        default: break;
    }
    g.wf32(kExtraHeight, height);
}

// R held in a looking animation switches the zoom view on; letting R go
// switches it off and shows the player again.
void zoom_switch(const Guest& g, uint32_t anim) {
    const bool r = (g.u16(kMainHeld) & kButtonR) != 0;
    const uint32_t zoom = g.u8(sym::zoom_active);
    if (r && is_looking(anim) && zoom == 0) {
        g.w16(sym::heading_bias, static_cast<uint32_t>(signed13(g.s16(sym::heading_bias) + 0x40)));
        g.w8(sym::zoom_active, zoom ^ 1);
        g.wf32(kZoomDistance, 37.5f);
        g.w8(sym::eye_y_settling, 0);
        g.w8(sym::look_y_settling, 0);
        g.w8(sym::approach_active, 0);
        g.w8(kViewState, 0);
    } else if (!r && zoom != 0) {
        g.w16(sym::heading_bias, static_cast<uint32_t>(signed13(g.s16(sym::heading_bias) - 0x40)));
        g.w8(sym::zoom_active, zoom ^ 1);
        g.wf32(kZoomDistance, 75.0f);
        g.w8(g.u32(kPlayerObject) + kVisible, 1);
    }
}

}  // namespace

// (process, object list) One frame of the field camera.
void field_camera_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    Frame f{};
    f.process = g.a0();
    f.anim = g.u32(animation_record(g) + kAnimationId);
    f.far = false;
    if (g.u32(sym::debug_switch_word) != 0) call(rdram, ctx, sym::func_801130D0_100B8A0);
    copy_view_params(g);
    if (take_pending_shot(rdram, ctx, f.process, sym::field_camera_transition, sym::field_camera_update,
                          sym::camera_apply_slot)) {
        return;
    }
    const uint32_t stopper = g.u32(kStopperProcess);
    if (g.u32(stopper + kFirstObject) == 0 || g.u8(kActorsPlaced) == 0) {
        if (g.u32(sym::debug_switch_word) != 0) g.w32(sym::idle_frames, g.u32(sym::idle_frames) + 1);
        return;
    }
    g.w32(sym::idle_frames, 0);
    f.view = view_record(g);
    f.player = player_position(g);
    if (vertical_hold(rdram, ctx, f.process, f.player)) return;

    measure(rdram, ctx, f);
    distance_mode_switch(g);
    zoom_switch(g, f.anim);

    if (g.u8(kFollowing) == 0 || is_looking(f.anim)) {
        settle_step(rdram, ctx, f);
    } else {
        const double moving = g.D(sym::K_moving);
        if (f.step_d > moving || std::fabs(static_cast<double>(f.drop)) > moving) follow_step(rdram, ctx, f);
    }
    frame_end(rdram, ctx, f);
}

// () A debugging remnant: it branches on the player's animation id and every
// branch returns at once.
void func_801130D0_100B8A0(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t record = animation_record(g);
    const uint32_t id = g.u32(record + kAnimationId);
    g.ret(record);
    ctx->r3 = sext32(id);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(field_camera_update, 0x3614),
    QV_FN(func_801130D0_100B8A0, 0x78))
// clang-format on

}  // namespace game::main::field_camera
