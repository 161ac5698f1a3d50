// The two debug dispatch routines that the camera handlers call while the
// debug switch is on: each reads one piece of battle state and branches on it
// to cases that are all empty.
#include "camera_mode.h"
#include "sym/battle.h"

namespace game::main::debug_dispatch {

using camera::gs;

namespace {

constexpr uint32_t kBattlePhase = gs(0x1031), kLivePtr = gs(0xDC);
constexpr uint32_t kAnimationRecord = 0x5C;
constexpr uint32_t kNotInList = 255;

// The index routine lies in the battle overlay; outside battles its address
// may hold another overlay's code or none.
bool battle_overlay_loaded() {
    for (const dirura::LoadedSection& s : dirura::loaded_sections()) {
        if (s.section == sections::file_11.number) return true;
    }
    return false;
}

}  // namespace

// () Branches on the battle phase; every case is empty. v0 is left as it was.
void func_80114728_100CEF8(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    (void)g.u8(kBattlePhase);
}

// () Branches on the battle animation index of the player's animation
// record; every case is empty. v0 keeps the index (0..37, or 255); without
// the battle overlay it is 255.
void func_80114758_100CF28(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (!battle_overlay_loaded()) {
        g.ret(kNotInList);
        return;
    }
    const uint32_t record = g.u32(g.u32(kLivePtr) + kAnimationRecord);
    call(rdram, ctx, sym::battle::battle_actor_state_index, record);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(func_80114728_100CEF8, 0x30),
    QV_FN(func_80114758_100CF28, 0x68))
// clang-format on

}  // namespace game::main::debug_dispatch
