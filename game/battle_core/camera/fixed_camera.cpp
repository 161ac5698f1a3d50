// The fixed-path move camera: a move camera for one given path and speed,
// with no row, no placement test and no chaining. Its process takes the
// fighter's position and yaw once, loads the path request and plays the path
// through the short handler chain (follow the path, hold, end). Also the
// clearing of move_camera_ptr and the loading of the path request from the
// running camera, which the other move cameras share.
#include "battle_core/camera/move_camera.h"
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

// No arguments: no move camera runs any more.
void move_camera_ptr_clear(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    g.w32(records::kMoveCameraPtr, 0);
}

// (fighter, path id, entry index, speed bits): starts a camera process that
// plays the path around the fighter, unless a move camera runs already.
void move_camera_fixed_start(uint8_t* rdram, MipsContext* ctx) {
    namespace mc = move_camera;
    const Guest g(rdram, ctx);
    const uint32_t fighter = g.a0(), id = g.a1() & 0xFFFF, entry = g.a2() & 0xFFFF, speed = g.a3();
    const uint32_t record = records::own_record(g, fighter);
    if (mc::camera(g) != 0) return;
    const uint32_t c =
        call(rdram, ctx, sym::process_create_child, fighter, sym::battle_core::move_camera_fixed_descriptor);
    g.w32(records::kMoveCameraPtr, c);
    if (c == 0) return;
    g.w32(c + mc::kFighter, fighter);
    g.w16(c + mc::kPathId, id);
    g.w16(c + mc::kPathEntry, entry);
    const uint32_t stance =
        (g.u32(record + combatant::kFlags) & combatant::kFlagStanceMask) >> combatant::kFlagStanceShift;
    g.w8(c + mc::kMirror, stance == combatant::kMirroredStance ? 1 : 0);
    g.w32(c + mc::kSpeed, speed);
    g.w16(c + mc::kSkip, 0);
    g.w16(c + mc::kHoldFrames, 0);
    g.w16(c + mc::kHoldCounter, 0);
    mc::save_live_camera(g, c);
}

// (ignored): the path request from the running camera, its tick counter at 0.
void move_camera_path_load(uint8_t* rdram, MipsContext* ctx) {
    namespace mc = move_camera;
    const Guest g(rdram, ctx);
    const uint32_t c = mc::camera(g);
    const uint32_t request = sym::battle_core::move_camera_path;
    g.w16(request + camera_path::kRequestId, g.u16(c + mc::kPathId));
    g.w16(request + camera_path::kRequestIndex, g.u16(c + mc::kPathEntry));
    g.w16(request + camera_path::kRequestTick, 0);
    g.w32(request + camera_path::kRequestSpeed, g.u32(c + mc::kSpeed));
}

// (passed on): the running camera takes its fighter's position, yaw and the
// yaw's sine and cosine, then loads its path request.
void move_camera_target_update(uint8_t* rdram, MipsContext* ctx) {
    namespace mc = move_camera;
    const Guest g(rdram, ctx);
    const uint32_t arg = g.a0();
    const uint32_t c = mc::camera(g);
    const uint32_t root = records::root_of(g, g.u32(c + mc::kFighter));
    g.wf32(c + mc::kPosition + 0, g.f32(root + records::kRootX));
    g.wf32(c + mc::kPosition + 4, g.f32(root + records::kRootY));
    g.wf32(c + mc::kPosition + 8, g.f32(root + records::kRootZ));
    g.w16(c + mc::kYaw, g.u16(root + records::kRootYaw));
    const auto yaw = static_cast<uint32_t>(static_cast<int32_t>(g.s16(c + mc::kYaw)));
    GuestCall s(rdram, ctx);
    g.wf32(c + mc::kSin, s.a(0, yaw).call(sym::angle_sin).f0());
    GuestCall k(rdram, ctx);
    g.wf32(c + mc::kCos, k.a(0, yaw).call(sym::angle_cos).f0());
    call(rdram, ctx, sym::battle_core::move_camera_path_load, arg);
}

// Handler (camera, list): the fixed-path camera's first frame.
void move_camera_fixed_first(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::battle_core::move_camera_target_update, process);
    call(rdram, ctx, sym::process_goto, process, sym::battle_core::move_camera_follow_path);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(move_camera_ptr_clear, 0xC),
    QV_FN(move_camera_fixed_start, 0x180),
    QV_FN(move_camera_path_load, 0x34),
    QV_FN(move_camera_target_update, 0xA0),
    QV_FN(move_camera_fixed_first, 0x34))
// clang-format on

}  // namespace game::battle_core
