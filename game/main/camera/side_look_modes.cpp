// The C-right and C-left look modes. C-right keeps the eye where the camera
// was when the mode began and turns the view about it with the stick; C-left
// circles the eye about the player's head at the camera's distance, keeps it
// out of walls and hides the player's model while the eye is very close.
#include "camera_block.h"
#include "look_state.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "view_points.h"

namespace game::main::side_look_modes {

using namespace camera;

namespace {

constexpr uint32_t kCRight = 0x0001, kCLeft = 0x0002;
constexpr uint32_t kLookingOn = 0x4;  // state bit of the player process
constexpr uint32_t kNoRollWord = 0xFFFFFFFF;
constexpr uint32_t kFreeKind = 0, kFollowKind = 2;
constexpr double kEase = 0.25;
constexpr double kRightReach = 8.5, kLeftReach = 6.5;
constexpr double kHeadHeight = 15.0, kShowBeyond = 12.0;
constexpr int16_t kLeftPitchLimit = 0x600;

// Cuts to the shot with the present field of view and no roll.
void cut_to(uint8_t* rdram, MipsContext* ctx, uint32_t tag, uint32_t requester, uint32_t process, uint32_t kind,
            const Vec3& eye, const Vec3& at) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, tag).a(1, requester).a(2, process).a(3, kind).stack(4, kShotCut).stackf(5, 0.0f);
    c.stackf(6, eye.x).stackf(7, eye.y).stackf(8, eye.z).stackf(9, 0.0f);
    c.stackf(10, at.x).stackf(11, at.y).stackf(12, at.z);
    c.stackf(13, 0.0f).stack(14, g.u32(view_record(g) + kFov)).stack(15, kNoRollWord).stack(16, kNoRollWord);
    c.call(sym::camera_set_shot);
}

void print_distances(uint8_t* rdram, MipsContext* ctx, const Vec3& from, const Vec3& toward) {
    GuestCall c(rdram, ctx);
    c.f12(from.x).f14(from.y).a(2, f32_bits(from.z)).a(3, f32_bits(toward.x));
    c.stackf(4, toward.y).stackf(5, toward.z).call(sym::probe_distance_print);
}

// A wall probe from `from` to `to`; true on contact.
bool probe(uint8_t* rdram, MipsContext* ctx, const Vec3& from, const Vec3& to) {
    GuestCall c(rdram, ctx);
    c.f12(from.x).f14(from.y).a(2, f32_bits(from.z)).a(3, f32_bits(to.x));
    c.stackf(4, to.y).stackf(5, to.z).call(sym::collision_probe_excl2);
    return c.v0() != 0;
}

// The look direction's sines and cosines.
struct Direction {
    float cos_p, sin_p, cos_y, sin_y;
};
Direction direction(uint8_t* rdram, MipsContext* ctx, int32_t yaw, int32_t pitch) {
    return {angle_fn(rdram, ctx, sym::angle_cos, pitch), angle_fn(rdram, ctx, sym::angle_sin, pitch),
            angle_fn(rdram, ctx, sym::angle_cos, yaw), angle_fn(rdram, ctx, sym::angle_sin, yaw)};
}

// The point `reach` ahead of `from` in the look direction, each coordinate
// formed in double precision and rounded once.
Vec3 ahead(const Vec3& from, const Direction& d, double reach) {
    return {static_cast<float>(from.x + (d.cos_p * reach) * d.cos_y), static_cast<float>(from.y + reach * d.sin_p),
            static_cast<float>(from.z + (d.cos_p * reach) * d.sin_y)};
}

// The eye moved back from `from` by as much as the probe `reach` ahead of it
// reaches past a wall; `from` itself when nothing is in the way.
Vec3 short_of_wall(uint8_t* rdram, MipsContext* ctx, const Vec3& from, const Direction& d, double reach) {
    const Vec3 tip = ahead(from, d, reach);
    if (!probe(rdram, ctx, from, tip)) return from;
    const Vec3 hit = load3(Guest(rdram, ctx), kProbeContact);
    return {from.x + (hit.x - tip.x), from.y + (hit.y - tip.y), from.z + (hit.z - tip.z)};
}

// `from` moved a quarter of the way toward `to`, the difference in single
// precision.
float ease(float from, float to) { return static_cast<float>(from + static_cast<double>(to - from) * kEase); }

// The entry animation runs to its end; then the camera is captured and the
// mode's run handler takes over.
void start(uint8_t* rdram, MipsContext* ctx, uint32_t run) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    if (call(rdram, ctx, sym::player_anim_run_to_end, process, list) != 0) return;
    call(rdram, ctx, sym::look_capture_camera);
    call(rdram, ctx, sym::process_goto, process, run);
}

enum class Way { kStay, kHit, kFree };

// The checks every run frame begins with: the player's motion cleared, then
// a pending hit, or the button let go, a take-over asked for or the looking
// state bit cleared, end the mode.
Way way_out(const Guest& g, uint32_t process, uint32_t button) {
    for (uint32_t i = 0; i < 3; i++) g.wf32(process + kPlayerMotion + 4 * i, 0.0f);
    if ((g.u16(sym::player_status_flags) & kHitPending) != 0) return Way::kHit;
    if ((g.u16(kMainHeld) & button) == 0 || g.u16(kPlayerControlRequest) != 0 ||
        (g.u32(process + kPlayerStateBits) & kLookingOn) == 0) {
        return Way::kFree;
    }
    return Way::kStay;
}

uint32_t handler_for(Way way) {
    return way == Way::kHit ? sym::companion::func_80379970_1302F80 : sym::field::func_801E5010_10AF0D0;
}

// The player's animation and the stick's turn of the look angles.
void step_and_turn(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t list) {
    call(rdram, ctx, sym::player_anim_step, process, list);
    call(rdram, ctx, sym::look_angles_from_stick, kLookYaw, kLookPitch);
}

// The up vector rebuilt for the view's angles with the captured roll.
void keep_roll(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    set_up_vector(rdram, ctx, view_yaw_pitch(rdram, ctx), g.s16(kLookRoll), view_record(g) + kUp,
                  view_record(g) + kUp + 4, view_record(g) + kUp + 8);
}

void set_model_visible(const Guest& g, uint32_t process, uint32_t visible) {
    g.w8(g.u32(process + kFirstObject) + kVisible, visible);
}

}  // namespace

// (process, object list) Entering the C-right mode.
void look_mode_right_start(uint8_t* rdram, MipsContext* ctx) { start(rdram, ctx, sym::look_mode_right_run); }

// (process, object list) The C-right mode: the view turns about the captured
// eye, which moves back only while a wall is nearer than the probe's reach
// ahead of it. Leaving restores the captured shot.
void look_mode_right_run(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const Way way = way_out(g, process, kCRight);
    if (way != Way::kStay) {
        const uint32_t tag = way == Way::kHit ? sym::look_right_hit_tag : sym::look_right_leave_tag;
        const uint32_t requester = way == Way::kHit ? 565 : 580;
        cut_to(rdram, ctx, tag, requester, process, kFollowKind, load3(g, kLookStateEye), load3(g, kLookStateAt));
        call(rdram, ctx, sym::process_goto, process, handler_for(way));
        return;
    }
    step_and_turn(rdram, ctx, process, list);
    const Direction d = direction(rdram, ctx, g.s16(kLookYaw), g.s16(kLookPitch));
    const Vec3 c = load3(g, kLookStateEye);
    const float r = g.f32(kLookDistance);
    const Vec3 t{c.x + (d.cos_p * r) * d.cos_y, c.y + r * d.sin_p, c.z + (d.cos_p * r) * d.sin_y};
    const uint32_t view = view_record(g);
    const Vec3 at{ease(g.f32(view + kLookAt), t.x), t.y, ease(g.f32(view + kLookAt + 8), t.z)};

    const Vec3 eye = short_of_wall(rdram, ctx, c, d, kRightReach);
    print_distances(rdram, ctx, load3(g, view + kEye), at);
    cut_to(rdram, ctx, sym::look_right_run_tag, 621, process, kFreeKind, eye, at);
    keep_roll(rdram, ctx);
}

// (process, object list) Entering the C-left mode.
void look_mode_left_start(uint8_t* rdram, MipsContext* ctx) { start(rdram, ctx, sym::look_mode_left_run); }

// (process, object list) The C-left mode: the eye circles the player's head
// at the captured distance, the look-at point follows the head with a lag,
// and the model is hidden while the eye is nearer than the near limit, shown
// again once it is farther than 12. Leaving shows the model and puts the
// camera behind the player along the look yaw.
void look_mode_left_run(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const Way way = way_out(g, process, kCLeft);
    if (way != Way::kStay) {
        set_model_visible(g, process, 1);
        call(rdram, ctx, sym::camera_shot_behind_heading, process, static_cast<uint32_t>(g.s16(kLookYaw)));
        call(rdram, ctx, sym::process_goto, process, handler_for(way));
        return;
    }
    step_and_turn(rdram, ctx, process, list);
    if (g.s16(kLookPitch) > kLeftPitchLimit) g.w16(kLookPitch, kLeftPitchLimit);
    if (g.s16(kLookPitch) < -kLeftPitchLimit) g.w16(kLookPitch, static_cast<uint16_t>(-kLeftPitchLimit));
    const int16_t yaw = g.s16(kLookYaw), pitch = g.s16(kLookPitch);
    const Direction d = direction(rdram, ctx, yaw, pitch);
    const float r = g.f32(kLookDistance);
    const uint32_t view = view_record(g);
    const Vec3 v_at = load3(g, view + kLookAt);
    const Vec3 orbit{v_at.x - (d.cos_p * r) * d.cos_y, v_at.y - r * d.sin_p, v_at.z - (d.cos_p * r) * d.sin_y};
    const Vec3 p = load3(g, player_position(g));
    const Vec3 follow{ease(v_at.x, p.x),
                      static_cast<float>(v_at.y + ((p.y + kHeadHeight) - static_cast<double>(v_at.y)) * kEase),
                      ease(v_at.z, p.z)};

    Vec3 eye{}, at{};
    {
        GuestFrame points(ctx, 24);  // eye x, y, z, look-at x, y, z
        store3(g, points.addr(0), orbit);
        store3(g, points.addr(12), follow);
        GuestCall c(rdram, ctx);
        c.a(0, static_cast<uint32_t>(yaw)).a(1, static_cast<uint32_t>(pitch));
        c.a(2, points.addr(0)).a(3, points.addr(4)).stack(4, points.addr(8));
        c.stack(5, points.addr(12)).stack(6, points.addr(16)).stack(7, points.addr(20));
        c.call(sym::camera_keep_clear_c);
        eye = load3(g, points.addr(0));
        at = load3(g, points.addr(12));
    }
    eye = short_of_wall(rdram, ctx, eye, d, kLeftReach);
    const Vec3 v_eye = load3(g, view + kEye);
    const Vec3 eased{ease(v_eye.x, eye.x), eye.y, ease(v_eye.z, eye.z)};
    print_distances(rdram, ctx, eased, at);
    cut_to(rdram, ctx, sym::look_left_run_tag, 784, process, kFreeKind, eased, at);

    // The eye's distance from the head point.
    const Vec3 head = load3(g, player_position(g));
    const float dx = eased.x - head.x, dz = eased.z - head.z;
    const double dy = static_cast<double>(eased.y) - (head.y + kHeadHeight);
    const double sum = static_cast<double>(dz * dz) + (static_cast<double>(dx * dx) + dy * dy);
    const double dist = guest_sqrt(rdram, ctx, static_cast<float>(sum));
    if (g.D(sym::look_near_limit) > dist) {
        set_model_visible(g, process, 0);
    } else if (dist > kShowBeyond) {
        set_model_visible(g, process, 1);
    }
    keep_roll(rdram, ctx);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(look_mode_right_start, 0x40),
    QV_FN(look_mode_right_run, 0x544),
    QV_FN(look_mode_left_start, 0x48),
    QV_FN(look_mode_left_run, 0x9E8))
// clang-format on

}  // namespace game::main::side_look_modes
