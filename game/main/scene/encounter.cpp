// Field encounters: the field hands its player and the encounter's process to
// the battle code without a scene transition, and takes the player back when
// the battle flag is cleared.
#include "game/kit.h"
#include "sym/battle.h"
#include "sym/common.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::main {

namespace encounter {

// Fields of game_state.
constexpr uint32_t kSceneFlags = 0x02;
constexpr uint32_t kSceneIndex = 0x04;
constexpr uint32_t kBattleParent = 0x58;
constexpr uint32_t kLivePtr = 0xDC;
constexpr uint32_t kCameraObject = 0xE8;
constexpr uint32_t kResumeHandler = 0xF8;
constexpr uint32_t kReturnFlags = 0x3A2;
constexpr uint32_t kReturnEventFlag = 0x3A4;
constexpr uint32_t kPlayerStatus = 0xEF0;
constexpr uint32_t kEndClearedByte = 0xEF5;
constexpr uint32_t kPlayerWord54 = 0xEFC;
constexpr uint32_t kStartClearedByte = 0x1031;

constexpr uint32_t kSceneWithOwnEndShot = 33;

uint32_t gs(uint32_t off) { return sym::game_state + off; }

// A camera shot that holds the camera's present eye and look-at point.
void shot_hold_view(uint8_t* rdram, MipsContext* ctx, uint32_t shot, uint32_t id, uint32_t owner, uint32_t mode) {
    Guest g(rdram, ctx);
    const uint32_t cam = g.u32(g.u32(gs(kCameraObject)) + 0x2C);
    GuestCall c(rdram, ctx);
    c.a(0, shot).a(1, id).a(2, owner).a(3, mode);
    c.stack(4, 1).stackf(5, 0.0f);
    for (uint32_t i = 0; i < 3; i++) c.stack(6 + i, g.u32(cam + 0x30 + 4 * i));
    c.stackf(9, 0.0f);
    for (uint32_t i = 0; i < 3; i++) c.stack(10 + i, g.u32(cam + 0x3C + 4 * i));
    c.stackf(13, 0.0f).stackf(14, 35.0f).stack(15, 0xFFFFFFFF).stack(16, 0xFFFFFFFF);
    c.call(sym::camera_set_shot);
}

}  // namespace encounter

// Starts an encounter with process a0: the battle takes over it and the player.
void encounter_start(uint8_t* rdram, MipsContext* ctx) {
    using encounter::gs;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    call(rdram, ctx, sym::field::field_status_gauge_enable);
    g.w8(gs(encounter::kStartClearedByte), 0);
    call(rdram, ctx, sym::process_create_child, g.u32(gs(encounter::kBattleParent)),
         sym::battle::battle_scene_child_descriptor);
    encounter::shot_hold_view(rdram, ctx, sym::encounter_hold_shot, 1652, p, 3);
    g.w32(p + 0x2C, 0x83E0);
    g.w8(p + 0x4C, 10);
    g.w8(p + 0x4D, 20);
    g.w8(p + 0x4E, 10);
    g.w8(p + 0x4F, 0);
    g.w32(p + 0x54, g.u32(p + 0x54) | 0xE1);
    call(rdram, ctx, sym::process_goto, p, sym::battle::func_8021D8D0_10E77F0);
    call(rdram, ctx, sym::common::player_control_request_put, 0);
    call(rdram, ctx, sym::process_goto, g.u32(gs(encounter::kLivePtr)), sym::battle::func_8021D8D0_10E77F0);
    g.ret(1);
}

// Ends the encounter: the shot is reset and the player process waits in the
// return handler for the battle flag to clear.
void encounter_end(uint8_t* rdram, MipsContext* ctx) {
    using encounter::gs;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    if (g.u16(gs(encounter::kSceneIndex)) == encounter::kSceneWithOwnEndShot) {
        encounter::shot_hold_view(rdram, ctx, sym::encounter_end_shot_scene33, 1690, p, 0);
    } else {
        encounter::shot_hold_view(rdram, ctx, sym::encounter_end_shot, 1692, p, 2);
    }
    const uint32_t live = g.u32(gs(encounter::kLivePtr));
    g.w8(gs(encounter::kEndClearedByte), 0);
    g.w32(live + 0x54, g.u32(gs(encounter::kPlayerWord54)));
    call(rdram, ctx, sym::common::func_801C4A5C_108F5AC, live, 0);
    g.w8(live + 0x4E, 3);
    g.w8(live + 0x4C, g.u8(live + 0x4E));
    g.w8(live + 0x4D, 18);
    call(rdram, ctx, sym::process_goto, live, sym::encounter_return_handler);
    g.ret(1);
}

// The player's handler after an encounter: once the battle flag is clear it
// sets the return event flag, restores the variant flags and resumes the
// stored handler or free control.
void encounter_return_handler(uint8_t* rdram, MipsContext* ctx) {
    using encounter::gs;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    if (call(rdram, ctx, sym::battle_flag_get) != 0) return;
    const uint32_t event = g.u16(gs(encounter::kReturnEventFlag));
    if (event != 0) call(rdram, ctx, sym::event_flag_set, event);
    const uint32_t flags = g.u16(gs(encounter::kReturnFlags));
    g.w16(gs(encounter::kReturnEventFlag), 0);
    if (flags != 0) g.w16(gs(encounter::kSceneFlags), flags);
    g.w16(gs(encounter::kReturnFlags), 0);
    g.w16(gs(encounter::kPlayerStatus), g.u16(gs(encounter::kPlayerStatus)) & ~0x10u);
    const uint32_t resume = g.u32(gs(encounter::kResumeHandler));
    if (resume != 0) {
        call(rdram, ctx, sym::process_goto, p, resume);
        g.w32(gs(encounter::kResumeHandler), 0);
        return;
    }
    g.w32(p + 0x2C, g.u32(p + 0x2C) | 0xE0);
    call(rdram, ctx, sym::common::player_control_request_put, 0);
    call(rdram, ctx, sym::process_goto, p, sym::field::func_801E5010_10AF0D0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(encounter_start, 0x124),
    QV_FN(encounter_end, 0x190),
    QV_FN(encounter_return_handler, 0xBC))
// clang-format on

}  // namespace game::main
