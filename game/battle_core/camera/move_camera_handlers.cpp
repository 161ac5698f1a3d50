// The move camera's handlers: wait for the fighter's animation to reach the
// row's start frame, play the placement's path turned into the fighter's
// frame, chain to the next placement while it is clear, then hold (or wait,
// restore the saved shot and hold) and end. The fixed-path camera plays its
// path and holds through the short chain. A skip request cuts the path and
// the holds short.
#include "battle_core/camera/move_camera.h"
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace move_camera_handlers_detail {

// Shot ids and modes.
inline constexpr uint32_t kPathShotId = 402, kHoldShotId = 508, kRestoreShotId = 532;
inline constexpr uint32_t kHoldMode = 3, kHoldModeTwoPlayers = 8;
inline constexpr uint32_t kTwoPlayerFirst = 10, kTwoPlayerLast = 11;
inline constexpr uint32_t kKindSet = 1, kKindMove = 2;

inline bool skip_requested(const Guest& g, uint32_t c) { return g.s16(c + move_camera::kSkip) != 0; }

}  // namespace move_camera_handlers_detail

// (camera): one frame of the path: samples the request, turns the sample's
// eye and look-at points into the fighter's frame (mirrored when the camera
// is) and applies them as a shot, then advances the tick counter. v0 = 1 when
// the path is over or a skip is requested, else 0.
void move_camera_path_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_camera_handlers_detail;
    namespace mc = move_camera;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t c = mc::camera(g);
    const float px = g.f32(c + mc::kPosition + 0), py = g.f32(c + mc::kPosition + 4), pz = g.f32(c + mc::kPosition + 8);
    const float s = g.f32(c + mc::kSin), k = g.f32(c + mc::kCos);
    const bool mirror = g.u8(c + mc::kMirror) != 0;
    const uint32_t request = sym::battle_core::move_camera_path;

    GuestFrame frame(ctx, camera_path::kFrameSize);
    const uint32_t last = call(rdram, ctx, sym::battle_core::camera_path_last_tick, request) & 0xFFFF;
    call(rdram, ctx, sym::battle_core::camera_path_sample, frame.addr(), request);
    const uint32_t sample = frame.addr();
    auto turned = [&](uint32_t at, float out[3]) {
        float x = g.f32(sample + at + 0);
        const float y = g.f32(sample + at + 4), z = g.f32(sample + at + 8);
        if (mirror) x = -x;
        out[0] = px + k * x + s * z;
        out[1] = py + y;
        out[2] = pz - s * x + k * z;
    };
    mc::Shot shot{sym::battle_core::move_camera_path_shot, kPathShotId, process, 0, kKindSet, {}, {}, 0.0f, 0};
    turned(camera_path::kFrameEyeX, shot.eye);
    turned(camera_path::kFrameLookX, shot.look);
    shot.lens = g.f32(sample + camera_path::kFrameShotValue);
    shot.last = static_cast<uint32_t>(static_cast<int32_t>(g.s16(sample + camera_path::kFrameAngle)));
    mc::set_shot(rdram, ctx, shot);

    const uint32_t tick = (g.u16(request + camera_path::kRequestTick) + 1) & 0xFFFF;
    g.w16(request + camera_path::kRequestTick, tick);
    g.ret(tick < last && !skip_requested(g, c) ? 0 : 1);
}

// Handler (camera, list): the fixed-path camera plays its path, then holds.
void move_camera_follow_path(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    if (call(rdram, ctx, sym::battle_core::move_camera_path_step, process, list) == 1)
        call(rdram, ctx, sym::process_goto, process, sym::battle_core::move_camera_hold);
}

// Handler (camera, list): counts the hold frames, then fixes the live
// camera's shot where it stands and ends.
void move_camera_hold(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_camera_handlers_detail;
    namespace mc = move_camera;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t c = mc::camera(g);
    if (!skip_requested(g, c)) {
        const uint32_t count = (g.u16(c + mc::kHoldCounter) + 1) & 0xFFFF;
        g.w16(c + mc::kHoldCounter, count);
        if (count < g.u16(c + mc::kHoldFrames)) return;
    }
    const uint32_t mode = g.u16(combatant::kGameMode);
    mc::Shot shot{sym::battle_core::move_camera_hold_shot,
                  kHoldShotId,
                  process,
                  (mode == kTwoPlayerFirst || mode == kTwoPlayerLast) ? kHoldModeTwoPlayers : kHoldMode,
                  kKindSet,
                  {},
                  {},
                  mc::kLens,
                  0};
    const uint32_t cam = mc::live_camera_record(g);
    for (uint32_t i = 0; i < 3; ++i) {
        shot.eye[i] = g.f32(cam + mc::kCameraEye + 4 * i);
        shot.look[i] = g.f32(cam + mc::kCameraLook + 4 * i);
    }
    mc::set_shot(rdram, ctx, shot);
    call(rdram, ctx, sym::process_goto, process, sym::battle_core::move_camera_end);
}

// Handler (camera, list): no move camera runs any more; the process ends.
void move_camera_end(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::battle_core::move_camera_ptr_clear);
    call(rdram, ctx, sym::process_destroy, process);
}

// Handler (camera, list): counts the hold frames, then restores the saved shot.
void move_camera_wait(uint8_t* rdram, MipsContext* ctx) {
    namespace mc = move_camera;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t c = mc::camera(g);
    if (!move_camera_handlers_detail::skip_requested(g, c)) {
        const uint32_t count = g.u16(c + mc::kHoldCounter);
        g.w16(c + mc::kHoldCounter, count + 1);
        if (count < g.u16(c + mc::kHoldFrames)) return;
    }
    call(rdram, ctx, sym::process_goto, process, sym::battle_core::move_camera_restore);
}

// Handler (camera, list): moves the camera back to the shot saved at the
// start; tries again every frame until the shot is taken, then holds.
void move_camera_restore(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_camera_handlers_detail;
    namespace mc = move_camera;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t c = mc::camera(g);
    mc::Shot shot{sym::battle_core::move_camera_restore_shot,
                  kRestoreShotId,
                  process,
                  0,
                  kKindMove,
                  {},
                  {},
                  g.f32(c + mc::kSavedLens),
                  0};
    for (uint32_t i = 0; i < 3; ++i) {
        shot.eye[i] = g.f32(c + mc::kSavedEye + 4 * i);
        shot.look[i] = g.f32(c + mc::kSavedLook + 4 * i);
    }
    if (mc::set_shot(rdram, ctx, shot) == 0)
        call(rdram, ctx, sym::process_goto, process, sym::battle_core::move_camera_hold);
}

// Handler (camera, list): waits for the fighter's animation to reach the
// row's start frame, then loads the placement's path and plays it.
void move_camera_wait_frame(uint8_t* rdram, MipsContext* ctx) {
    namespace mc = move_camera;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t c = mc::camera(g);
    const uint32_t fighter = g.u32(c + mc::kFighter);
    const uint32_t start =
        call(rdram, ctx, sym::frame_count_scale, g.u16(g.u32(c + mc::kRow) + mc::kRowStartFrame)) & 0xFFFF;
    if (g.u16(records::model_of(g, fighter) + records::kModelFrame) < start) return;
    const uint32_t placement = g.u32(c + mc::kPlacement);
    g.w16(c + mc::kPathId, g.u16(placement + mc::kPlacementId));
    g.w16(c + mc::kPathEntry, g.u16(placement + mc::kPlacementEntry));
    call(rdram, ctx, sym::battle_core::move_camera_path_load, process);
    call(rdram, ctx, sym::process_goto, process, sym::battle_core::move_camera_run);
}

// Handler (camera, list): plays the path; then chains to the placement's
// next record when it is clear, or finishes through the hold (or the wait
// when the row asks for it).
void move_camera_run(uint8_t* rdram, MipsContext* ctx) {
    namespace mc = move_camera;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    if (call(rdram, ctx, sym::battle_core::move_camera_path_step, process, list) == 0) return;
    uint32_t c = mc::camera(g);
    const uint32_t next = g.u32(g.u32(c + mc::kPlacement) + mc::kPlacementNext);
    if (next != 0) {
        const uint32_t fighter = g.u32(c + mc::kFighter);
        const uint32_t record = records::own_record(g, fighter);
        const uint32_t stance =
            (g.u32(record + combatant::kFlags) & combatant::kFlagStanceMask) >> combatant::kFlagStanceShift;
        uint32_t side = g.u8(c + mc::kMirror);
        if (stance == combatant::kMirroredStance) side = side == 0 ? 1 : 0;
        if (call(rdram, ctx, sym::battle_core::camera_placement_try, fighter, next, side) != 0) {
            g.w32(mc::camera(g) + mc::kPlacement, next);
            call(rdram, ctx, sym::process_goto, process, sym::battle_core::move_camera_wait_frame);
            return;
        }
    }
    c = mc::camera(g);
    g.w16(c + mc::kHoldCounter, 0);
    const bool wait = (g.u8(g.u32(c + mc::kRow) + mc::kRowFlags) & mc::kFlagWait) != 0;
    call(rdram, ctx, sym::process_goto, process,
         wait ? sym::battle_core::move_camera_wait : sym::battle_core::move_camera_hold);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(move_camera_path_step, 0x1E0),
    QV_FN(move_camera_follow_path, 0x38),
    QV_FN(move_camera_hold, 0x10C),
    QV_FN(move_camera_end, 0x2C),
    QV_FN(move_camera_wait, 0x58),
    QV_FN(move_camera_restore, 0xB4),
    QV_FN(move_camera_wait_frame, 0x98),
    QV_FN(move_camera_run, 0x194))
// clang-format on

}  // namespace game::battle_core
