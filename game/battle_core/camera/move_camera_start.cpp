// The start of a move camera: when move cameras are on and none runs, the
// fighter's move picks a row of the move-camera table; the first of the row's
// placements that the clearance test finds clear (on the fighter's side, or
// mirrored when the row allows it) is played by a new camera process, which
// saves the live camera and holds the row's hold time after the path.
#include "battle_core/camera/move_camera.h"
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace move_camera_start_detail {

// Moves below this index share the row of key 0.
inline constexpr uint32_t kFirstOwnRowMove = 37;
// The action state whose camera looks from the other side.
inline constexpr uint32_t kStateTurned = 5;
// Model side bytes: the fighter at 3 facing an opponent at 0 tries only the
// second placement.
inline constexpr uint32_t kSideThree = 3, kSideZero = 0;
inline constexpr double kHoldRepeatBase = 2.5;

}  // namespace move_camera_start_detail

// (key): the first move-camera row with the key (low 8 bits), or 0 when the
// table's end comes first.
void move_camera_row_find(uint8_t* rdram, MipsContext* ctx) {
    namespace mc = move_camera;
    const Guest g(rdram, ctx);
    const uint32_t key = g.a0() & 0xFF;
    for (uint32_t row = sym::battle_core::move_camera_rows;; row += mc::kRowSize) {
        const uint32_t k = g.u8(row + mc::kRowKey);
        if (k == mc::kRowEndKey) break;
        if (k == key) {
            g.ret(row);
            return;
        }
    }
    g.ret(0);
}

// (fighter, placement, side): 0 for no placement, else the clearance test of
// the placement's path around the fighter on that side (0 blocked, 1 clear,
// 2 clear mirrored).
void camera_placement_test(uint8_t* rdram, MipsContext* ctx) {
    namespace mc = move_camera;
    const Guest g(rdram, ctx);
    const uint32_t fighter = g.a0(), placement = g.a1(), side = g.a2() & 0xFF;
    if (placement == 0) {
        g.ret(0);
        return;
    }
    g.ret(call(rdram, ctx, sym::battle_core::camera_placement_clearance, fighter, g.u16(placement + mc::kPlacementId),
               g.u16(placement + mc::kPlacementEntry), side));
}

// (fighter, placement, mirror allowed): the placement tested on the fighter's
// side, then mirrored when that is blocked and mirroring is allowed; 0 when
// no side is clear or there is no placement.
void camera_placement_try(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t fighter = g.a0(), placement = g.a1(), mirror = g.a2() & 0xFF;
    if (placement == 0) {
        g.ret(0);
        return;
    }
    uint32_t r = call(rdram, ctx, sym::battle_core::camera_placement_test, fighter, placement, 0);
    if (r == 0 && mirror != 0) r = call(rdram, ctx, sym::battle_core::camera_placement_test, fighter, placement, 1);
    g.ret(r);
}

// (fighter, speed bits): starts the move camera of the fighter's move.
void move_camera_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_camera_start_detail;
    namespace mc = move_camera;
    const Guest g(rdram, ctx);
    const uint32_t fighter = g.a0(), speed = g.a1();
    const uint32_t opponent = records::opponent_of(g, fighter);
    const uint32_t record = records::own_record(g, fighter);
    if (g.u8(records::kMoveCamerasOn) == 0 || mc::camera(g) != 0) return;

    uint32_t key = g.u8(record + combatant::kMoveIndex);
    if (key < kFirstOwnRowMove) key = 0;
    const uint32_t row = call(rdram, ctx, sym::battle_core::move_camera_row_find, key);
    if (row == 0) return;

    const uint32_t mirror = g.u8(row + mc::kRowFlags) & mc::kFlagMirror;
    uint32_t placement = 0, result = 0;
    auto attempt = [&](uint32_t slot) {
        placement = g.u32(row + mc::kRowPlacements + 4 * slot);
        result = call(rdram, ctx, sym::battle_core::camera_placement_try, fighter, placement, mirror);
        return result != 0;
    };
    if (g.u8(records::model_of(g, fighter) + records::kModelSide) == kSideThree &&
        g.u8(records::model_of(g, opponent) + records::kModelSide) == kSideZero) {
        attempt(1);
    } else if (!attempt(0) && !attempt(1)) {
        attempt(2);
    }
    if (result == 0) return;

    const uint32_t c = call(rdram, ctx, sym::process_create_child, fighter, sym::battle_core::move_camera_descriptor);
    g.w32(records::kMoveCameraPtr, c);
    if (c == 0) return;

    const uint32_t root = records::root_of(g, fighter);
    g.w32(c + mc::kFighter, fighter);
    g.wf32(c + mc::kPosition + 0, g.f32(root + records::kRootX));
    g.wf32(c + mc::kPosition + 4, g.f32(root + records::kRootY));
    g.wf32(c + mc::kPosition + 8, g.f32(root + records::kRootZ));
    uint32_t yaw = g.u16(root + records::kRootYaw);
    if (g.u8(record + combatant::kActionState) == kStateTurned) yaw = (yaw + records::kHalfTurn) & records::kAngleMask;
    g.w16(c + mc::kYaw, yaw);
    g.w16(c + mc::kSkip, 0);
    const auto angle = static_cast<uint32_t>(static_cast<int32_t>(g.s16(c + mc::kYaw)));
    GuestCall s(rdram, ctx);
    g.wf32(c + mc::kSin, s.a(0, angle).call(sym::angle_sin).f0());
    GuestCall k(rdram, ctx);
    g.wf32(c + mc::kCos, k.a(0, angle).call(sym::angle_cos).f0());
    g.w8(c + mc::kMirror, result - 1);
    g.w32(c + mc::kSpeed, speed);
    g.w32(c + mc::kRow, row);
    g.w32(c + mc::kPlacement, placement);
    uint32_t hold = g.u16(row + mc::kRowHold);
    if ((g.u8(row + mc::kRowFlags) & mc::kFlagScaleHold) != 0) {
        const double repeat = g.s8(record + combatant::kBlowRepeat);
        hold = static_cast<uint32_t>(trunc_to_s32(static_cast<double>(hold) * (repeat + kHoldRepeatBase)));
    }
    g.w16(c + mc::kHoldFrames, hold);
    g.w16(c + mc::kHoldCounter, 0);
    mc::save_live_camera(g, c);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(move_camera_row_find, 0x58),
    QV_FN(camera_placement_test, 0x40),
    QV_FN(camera_placement_try, 0x7C),
    QV_FN(move_camera_start, 0x428))
// clang-format on

}  // namespace game::battle_core
