// The fighters' closing poses at the end of a battle in the first versus mode:
// a pose row by the fighter's kind (two candidates for most kinds), its motion
// on the model, a camera script run by a child process, a sound at the pose's
// trigger frame, and idle once the motion has ended.
#include "game/kit.h"
#include "main/scene/shared_bodies.h"
#include "sym/battle.h"
#include "sym/battle_addon.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_addon {

namespace end_poses_detail {

// Fighter process fields.
inline constexpr uint32_t kFirstObject = 0x24;
inline constexpr uint32_t kKind = 0x36;
inline constexpr uint32_t kNode = 0x5C;
// Animation node fields.
inline constexpr uint32_t kNodeFrame = 0x20;  // u16
inline constexpr uint32_t kNodeSpeed = 0x24;  // float
// A display object's model record, and its fields.
inline constexpr uint32_t kObjectRecord = 0x2C;
inline constexpr uint32_t kModelPosition = 0x04;
inline constexpr uint32_t kModelYaw = 0x12;
// The camera's display object, and its record's eye and look-at points.
inline constexpr uint32_t kCameraObject = sym::game_state + 0xE8;
inline constexpr uint32_t kCameraEye = 0x30;
// The camera-script child registered by the add-on and the battle core.
inline constexpr uint32_t kCameraChild = sym::game_state + 0x1118;

// Pose rows.
inline constexpr uint32_t kRowSize = 16;
inline constexpr uint32_t kRowMotion = 0x00;
inline constexpr uint32_t kRowSpeed = 0x04;
inline constexpr uint32_t kRowTrigger = 0x08;
inline constexpr uint32_t kRowMode = 0x09;
inline constexpr uint32_t kRowScript = 0x0C;

// Camera-script child work area.
inline constexpr uint32_t kChildFighter = 0x2C;
inline constexpr uint32_t kChildScriptWords = 0x30;  // two u16
inline constexpr uint32_t kChildPosition = 0x34;     // three floats
inline constexpr uint32_t kChildYaw = 0x40;
inline constexpr uint32_t kChildYawHigh = 0x42;
inline constexpr uint32_t kChildSin = 0x44;
inline constexpr uint32_t kChildCos = 0x48;
inline constexpr uint32_t kChildByte = 0x4C;
inline constexpr uint32_t kChildLength = 0x50;
inline constexpr uint32_t kChildWord = 0x54;
inline constexpr uint32_t kChildScript = 0x58;
inline constexpr uint32_t kChildTen = 0x5C;
inline constexpr uint32_t kChildDone = 0x5E;
inline constexpr uint32_t kChildCamera = 0x60;  // eye then look-at, six floats
inline constexpr uint32_t kChildRange = 0x78;

// The pose row of a kind, before the random bit r is added where two rows
// are candidates.
struct KindRow {
    uint16_t kind;
    uint8_t row;
    bool random;
};
inline constexpr KindRow kKindRows[] = {
    {41, 0, true},   {43, 0, true},    {283, 2, true},   {284, 2, true},   {49, 4, true},    {50, 6, true},
    {46, 8, true},   {328, 10, false}, {244, 11, false}, {245, 12, false}, {246, 13, false}, {89, 14, false},
    {240, 15, true}, {249, 15, true},  {250, 15, true},  {85, 17, true},   {93, 17, true},   {241, 17, true},
    {282, 17, true}, {286, 17, true},  {329, 17, true},  {87, 18, true},   {88, 18, true},   {16471, 18, true},
};
inline constexpr uint32_t kOtherKindsRow = 19;

uint32_t pose_row_for(uint32_t kind, uint32_t r) {
    for (const KindRow& k : kKindRows)
        if (k.kind == kind) return k.row + (k.random ? r : 0);
    return kOtherKindsRow + r;
}

uint32_t row_address(uint32_t row) { return sym::battle_addon::addon_pose_table + kRowSize * row; }

}  // namespace end_poses_detail

// (process, list) Hands a standing fighter to its closing pose.
void addon_pose_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace end_poses_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    call(rdram, ctx, sym::model_blend_reset, list, g.u32(process + kNode));
    call(rdram, ctx, sym::process_goto, process, sym::battle_addon::func_8024092C_110A68C);
}

// (process, list) Picks the pose row for the fighter's kind, starts its
// motion and its camera script.
void func_8024092C_110A68C(uint8_t* rdram, MipsContext* ctx) {
    using namespace end_poses_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t r = call(rdram, ctx, sym::random_below, 2);
    const uint32_t row = pose_row_for(g.u16(process + kKind), r);
    g.w16(sym::battle_addon::addon_pose_row, row);
    const uint32_t R = row_address(row);

    GuestFrame frame(ctx, 12);
    const uint32_t request = frame.addr();
    g.w32(request, g.u32(R + kRowMotion));
    g.w16(request + 4, 0);
    g.w16(request + 6, 0);
    g.wf32(request + 8, g.f32(R + kRowSpeed));
    call(rdram, ctx, sym::model_set_parts_vec3_18, list, g.u32(request), g.u32(request + 4), g.u32(request + 8));
    const uint32_t n = call(rdram, ctx, sym::anim_last_frame, request);
    const float length = static_cast<float>(static_cast<double>(n) / 10.0);
    call(rdram, ctx, sym::battle_addon::addon_camera_child_spawn, process, g.u32(R + kRowScript), f32_bits(length), 10);
    call(rdram, ctx, sym::process_goto, process, sym::battle_addon::addon_pose_play);
}

// (process, list) Every frame of the pose: its sound at the trigger frame,
// then idle once the motion has ended.
void addon_pose_play(uint8_t* rdram, MipsContext* ctx) {
    using namespace end_poses_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t row = g.u16(sym::battle_addon::addon_pose_row);
    const uint32_t R = row_address(row);
    const uint32_t node = g.u32(process + kNode);
    const float scaled = static_cast<float>(g.u8(R + kRowTrigger)) * g.f32(node + kNodeSpeed);
    const uint32_t t = static_cast<uint32_t>(trunc_to_s32(scaled)) & 0xFFFF;
    if (g.u16(node + kNodeFrame) == call(rdram, ctx, sym::frame_count_scale, t)) {
        const uint32_t one = f32_bits(1.0f);
        if (row == 2 || row == 3) {
            call(rdram, ctx, sym::battle::battle_actor_sound_at, process, 0x509, one);
        } else if (row >= 11 && row <= 13) {
            call(rdram, ctx, sym::battle::battle_actor_sound_at, process, 0x229, one);
        } else if (row == 6 || row == 7) {
            call(rdram, ctx, sym::battle::battle_actor_sound_at, process, 0x5D7, one);
        } else {
            call(rdram, ctx, sym::kind_set_part19_fixed_with_sound, process, list, g.u8(R + kRowMode));
        }
    }
    if (call(rdram, ctx, sym::model_animate, list, node) != 0)
        call(rdram, ctx, sym::process_goto, process, sym::battle_addon::func_80240D98_110AAF8);
}

// (process, script, length bits, unused) Starts a camera-script child of the
// posing fighter, unless one is registered already, the battle core refuses
// the script or the pool is empty.
void addon_camera_child_spawn(uint8_t* rdram, MipsContext* ctx) {
    using namespace end_poses_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), script = g.a1(), length = g.a2();
    if (g.u32(kCameraChild) != 0) return;
    if (call(rdram, ctx, sym::battle_core::camera_placement_test, process, script, 0) == 0) return;
    const uint32_t child =
        call(rdram, ctx, sym::process_create_child, process, sym::battle_addon::addon_camera_child_descriptor);
    g.w32(kCameraChild, child);
    if (child == 0) return;

    const uint32_t model = g.u32(g.u32(process + kFirstObject) + kObjectRecord);
    auto c = [&] { return g.u32(kCameraChild); };
    g.w32(c() + kChildFighter, process);
    for (uint32_t i = 0; i < 3; ++i) g.wf32(c() + kChildPosition + 4 * i, g.f32(model + kModelPosition + 4 * i));
    g.w16(c() + kChildYaw, g.u16(model + kModelYaw));
    const uint32_t yaw = static_cast<uint32_t>(static_cast<int32_t>(g.s16(c() + kChildYaw)));
    GuestCall sine(rdram, ctx);
    g.wf32(c() + kChildSin, sine.a(0, yaw).call(sym::angle_sin).f0());
    GuestCall cosine(rdram, ctx);
    g.wf32(c() + kChildCos,
           cosine.a(0, static_cast<uint32_t>(static_cast<int32_t>(g.s16(c() + kChildYaw)))).call(sym::angle_cos).f0());
    g.w8(c() + kChildByte, 0);
    g.w32(c() + kChildLength, length);
    g.w32(c() + kChildWord, 0);
    g.w32(c() + kChildScript, script);
    g.w16(c() + kChildYawHigh, 0);
    g.w16(c() + kChildTen, 10);
    g.w16(c() + kChildDone, 0);
    const uint32_t camera = g.u32(g.u32(kCameraObject) + kObjectRecord);
    for (uint32_t i = 0; i < 6; ++i) g.wf32(c() + kChildCamera + 4 * i, g.f32(camera + kCameraEye + 4 * i));
    g.wf32(c() + kChildRange, 35.0f);
}

// (child, list) The child's first frame: takes the script's two words and
// starts it.
void addon_camera_child_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace end_poses_detail;
    Guest g(rdram, ctx);
    const uint32_t child = g.a0();
    const uint32_t c = g.u32(kCameraChild);
    const uint32_t script = g.u32(c + kChildScript);
    g.w16(c + kChildScriptWords, g.u16(script));
    g.w16(c + kChildScriptWords + 2, g.u16(script + 2));
    call(rdram, ctx, sym::battle_core::move_camera_path_load, child);
    call(rdram, ctx, sym::process_goto, child, sym::battle_addon::addon_camera_child_run);
}

// (child, list) Steps the script each frame; when it has ended the child
// frees itself on its next frame.
void addon_camera_child_run(uint8_t* rdram, MipsContext* ctx) {
    using namespace end_poses_detail;
    Guest g(rdram, ctx);
    const uint32_t child = g.a0(), list = g.a1();
    if (call(rdram, ctx, sym::battle_core::move_camera_path_step, child, list) == 0) return;
    g.w16(g.u32(kCameraChild) + kChildDone, 0);
    call(rdram, ctx, sym::process_goto, child, sym::battle_addon::func_80240FE4_110AD44);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_12,
    QV_FN(addon_pose_start, 0x3C),
    QV_FN(func_8024092C_110A68C, 0x2A8),
    QV_FN(addon_pose_play, 0x1C4),
    QV_SHARED(func_80240D98_110AAF8, 0xC, ::game::main::camera_director::camera_mode_none),
    QV_FN(addon_camera_child_spawn, 0x1A0),
    QV_FN(addon_camera_child_start, 0x5C),
    QV_FN(addon_camera_child_run, 0x44))
// clang-format on

}  // namespace game::battle_addon
