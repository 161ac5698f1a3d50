// The camera director: once a frame it flips the debug switches from the
// controllers, turns a request for another camera mode into that mode's
// process (replacing the camera mode process in place), and in the first
// frame of an area places the camera behind the player's entry point.
#include "camera_mode.h"

namespace game::main::camera_director {

using namespace camera;

namespace {

constexpr uint32_t kModeProcess = gs(0x24C);
// Camera block fields.
constexpr uint32_t kSkipEntryPlacement = gs(0x298), kLastSwitchMode = gs(0x29A), kEntryHitWall = gs(0x2AC),
                   kPendingMode = gs(0x2AE);
// Current (set 0) and target (set 1) values, one float apart; the roll is s16.
constexpr uint32_t kEyeX = gs(0x2BC), kEyeY = gs(0x2C8), kEyeZ = gs(0x2D4);
constexpr uint32_t kLookX = gs(0x2E4), kLookY = gs(0x2F0), kLookZ = gs(0x2FC);
constexpr uint32_t kFovSet = gs(0x30C), kRollSet = gs(0x31A);
constexpr uint32_t kTarget = 4, kOffset = 8, kRollTarget = 2;
constexpr uint32_t kEyeSet[] = {kEyeX, kEyeY, kEyeZ};
constexpr uint32_t kLookSet[] = {kLookX, kLookY, kLookZ};
// The area's entry point, its facing and the camera point it may give.
constexpr uint32_t kEntryPoint = gs(0x198), kEntryFacing = gs(0x32);
constexpr uint32_t kHasEntryCameraPoint = gs(0x3A6), kEntryCameraX = gs(0x3A8), kEntryCameraZ = gs(0x3B0);

constexpr uint16_t kToggleBits[] = {0x10, 0x08, 0x04, 0x02, 0x01};
constexpr uint16_t kRHeld = 0x10;

constexpr uint32_t kModeDescriptors[] = {
    sym::camera_mode0_descriptor, sym::camera_mode1_descriptor, sym::camera_mode2_descriptor,
    sym::camera_mode3_descriptor, sym::camera_mode4_descriptor, sym::camera_mode5_descriptor,
    sym::camera_mode6_descriptor, sym::camera_mode7_descriptor, sym::camera_mode8_descriptor,
};

float angle_fn(uint8_t* rdram, MipsContext* ctx, uint32_t fn, uint32_t angle) {
    GuestCall c(rdram, ctx);
    c.a(0, angle).call(fn);
    return c.f0();
}

// With R held on the first controller, each debug switch whose button the
// fourth controller pressed flips.
void toggle_debug_switches(const Guest& g) {
    if ((g.u16(kMainHeld) & kRHeld) == 0) return;
    const uint16_t pressed = g.u16(kDebugPressed);
    for (uint32_t i = 0; i < 5; i++) {
        if ((pressed & kToggleBits[i]) == 0) continue;
        const uint32_t byte = sym::debug_toggle_bytes + 4 * i;
        g.w8(byte, g.u8(byte) ^ 1);
    }
}

// The target points that three modes take from the player's position.
void prepare_targets(const Guest& g, int32_t mode) {
    const uint32_t player = player_position(g);
    const float p[3] = {g.f32(player), g.f32(player + 4), g.f32(player + 8)};
    if (mode == 5) {
        for (uint32_t i = 0; i < 3; i++) g.wf32(kLookSet[i] + kTarget, p[i]);
    } else if (mode == 7) {
        for (uint32_t i = 0; i < 3; i++) g.w32(kEyeSet[i] + kOffset, g.u32(kEyeSet[i] + kTarget));
        for (uint32_t i = 0; i < 3; i++) g.w32(kLookSet[i] + kOffset, g.u32(kLookSet[i] + kTarget));
        for (uint32_t i = 0; i < 3; i++) g.wf32(kLookSet[i] + kTarget, g.f32(kLookSet[i] + kOffset) + p[i]);
        for (uint32_t i = 0; i < 3; i++) g.wf32(kEyeSet[i] + kTarget, g.f32(kEyeSet[i] + kOffset) + p[i]);
    } else if (mode == 2 && g.u8(kEntryHitWall) != 1) {
        g.wf32(kLookX + kTarget, p[0]);
        g.wf32(kLookY + kTarget, p[1] + 15.0f);
        g.wf32(kLookZ + kTarget, p[2]);
    }
}

// Current = target for eye, look-at, field of view and roll.
void current_from_target(const Guest& g) {
    for (uint32_t i = 0; i < 3; i++) g.w32(kEyeSet[i], g.u32(kEyeSet[i] + kTarget));
    for (uint32_t i = 0; i < 3; i++) g.w32(kLookSet[i], g.u32(kLookSet[i] + kTarget));
    g.w32(kFovSet, g.u32(kFovSet + kTarget));
    g.w16(kRollSet, g.u16(kRollSet + kRollTarget));
}

// Current = the live camera.
void current_from_camera(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t view = view_record(g);
    for (uint32_t i = 0; i < 3; i++) g.w32(kEyeSet[i], g.u32(view + kEye + 4 * i));
    for (uint32_t i = 0; i < 3; i++) g.w32(kLookSet[i], g.u32(view + kLookAt + 4 * i));
    g.w32(kFovSet, g.u32(view + kFov));
    call(rdram, ctx, sym::camera_get_roll, kRollSet);
}

void set_target_eye(const Guest& g, float x, float y, float z) {
    g.wf32(kEyeX + kTarget, x);
    g.wf32(kEyeY + kTarget, y);
    g.wf32(kEyeZ + kTarget, z);
}

// The target eye from the probe's contact point; true on contact.
bool probe_entry_view(uint8_t* rdram, MipsContext* ctx, float x, float y, float z, float to_x, float to_y, float to_z) {
    GuestCall c(rdram, ctx);
    c.f12(x).f14(y).a(2, f32_bits(z)).a(3, f32_bits(to_x)).stackf(4, to_y).stackf(5, to_z);
    c.call(sym::collision_probe_any);
    if (c.v0() != 1) return false;
    Guest g(rdram, ctx);
    set_target_eye(g, g.f32(kProbeContact), g.f32(kProbeContact + 4), g.f32(kProbeContact + 8));
    return true;
}

// The first frame of an area: the camera looks at the entry point from
// behind it, or from the area's camera point, short of any wall between.
void place_at_entry(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float x = g.f32(kEntryPoint), y = g.f32(kEntryPoint + 4), z = g.f32(kEntryPoint + 8);
    const float look_y = static_cast<float>(static_cast<double>(y) + 15.0);
    const float eye_y = static_cast<float>(static_cast<double>(y) + 25.0);
    g.wf32(kLookX + kTarget, x);
    g.wf32(kLookY + kTarget, look_y);
    g.wf32(kLookZ + kTarget, z);
    g.wf32(kFovSet + kTarget, 35.0f);
    g.w16(kRollSet + kRollTarget, 0);
    const uint32_t angle = (0x800u - static_cast<uint32_t>(g.s16(kEntryFacing))) & 0x1FFF;
    const float cos_a = angle_fn(rdram, ctx, sym::angle_cos, angle);
    const float sin_a = angle_fn(rdram, ctx, sym::angle_sin, angle);

    if (g.u8(kHasEntryCameraPoint) == 0) {
        const double probe = g.D(sym::entry_probe_length);
        const float to_x = static_cast<float>(x - cos_a * probe);
        const float to_z = static_cast<float>(z - sin_a * probe);
        if (probe_entry_view(rdram, ctx, x, look_y, z, to_x, eye_y, to_z)) {
            g.w8(kEntryHitWall, 1);
        } else {
            set_target_eye(g, static_cast<float>(x - cos_a * g.D(sym::entry_eye_distance_x)), eye_y,
                           static_cast<float>(z - sin_a * g.D(sym::entry_eye_distance_z)));
        }
        return;
    }
    const float point_x = g.f32(kEntryCameraX), point_z = g.f32(kEntryCameraZ);
    const float probe_y = static_cast<float>(static_cast<double>(y) + 17.0);
    if (!probe_entry_view(rdram, ctx, x, look_y, z, point_x, probe_y, point_z)) {
        set_target_eye(g, point_x + 2.0f * cos_a, eye_y, point_z + 2.0f * sin_a);
    }
}

}  // namespace

// (process, object list) The director's frame.
void func_8010DD4C_100651C(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    // The controller start found no free process for the camera mode: there
    // is nothing to direct.
    const uint32_t mode_process = g.u32(kModeProcess);
    if (mode_process == 0) return;

    toggle_debug_switches(g);
    const bool pending = g.u8(kShotPending) != 0;
    if (pending) g.w8(sym::camera_mode_requested, g.u8(kPendingMode));

    if (g.u32(mode_process + kMainHandler) != 0) {
        if (!pending || g.s8(sym::camera_mode_requested) == g.s8(sym::camera_mode_current)) return;
        prepare_targets(g, g.s8(kPendingMode));
        if (g.u8(kShotKind) == kShotAtOnce) {
            current_from_target(g);
        } else {
            current_from_camera(rdram, ctx);
        }
    } else {
        if (g.u8(kSkipEntryPlacement) == 0) place_at_entry(rdram, ctx);
        current_from_target(g);
    }

    const int32_t mode = g.s8(sym::camera_mode_requested);
    g.w8(kLastSwitchMode, static_cast<uint32_t>(mode));
    if (mode >= 0 && mode <= 8) {
        call(rdram, ctx, sym::process_replace, mode_process, kModeDescriptors[mode]);
    } else if (mode == -1) {
        g.w32(mode_process + kMainHandler, sym::camera_mode_none);
        g.w8(kShotPending, 0);
    }
    g.w8(sym::camera_mode_previous, g.u8(sym::camera_mode_current));
    g.w8(sym::camera_mode_current, static_cast<uint32_t>(mode));
}

// (a0, a1) The empty handler of a parked camera mode process; it only keeps
// its two arguments in their home slots.
void camera_mode_none(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(g.sp(), g.a0());
    g.w32(g.sp() + 4, g.a1());
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(func_8010DD4C_100651C, 0x91C),
    QV_FN(camera_mode_none, 0x18))
// clang-format on

}  // namespace game::main::camera_director
