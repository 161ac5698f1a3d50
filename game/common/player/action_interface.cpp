// The player action interface: the take-over request and state words, the
// scripted-action channel (id, parameter record, flags, signal and its two
// companion words) and the one-deep save slot of the player's point mask.
#include "player.h"

namespace game::common {

using namespace player;

// Starts scripted action a0 with the 32-byte record at a1 (0 keeps the last
// record); refused unless the player is taken over in the scripted state.
void player_action_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0();
    const uint32_t record = g.a1();
    if (g.u16(gs(kControlRequest)) < 2 || g.u16(gs(kControlState)) != 2) {
        g.ret(0);
        return;
    }
    if (record != 0) {
        for (uint32_t i = 0; i < kActionParamsSize; i += 4) g.w32(gs(kActionParams) + i, g.u32(record + i));
    }
    g.w16(gs(kActionFlags), 0);
    if (g.u16(gs(kActionId)) != 0) g.w16(gs(kActionFlags), 1);
    g.w32(gs(kSavedAnimParam), g.u32(sym::common::action_request + kRequestParam));
    g.w16(gs(kActionId), id);
    call(rdram, ctx, sym::common::player_action_signal_take);
    g.ret(1);
}

void player_action_can_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u16(gs(kControlRequest)) >= 2 && g.u16(gs(kControlState)) == 2 ? 1 : 0);
}

void player_action_current(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u16(gs(kActionId)));
}

void player_control_request_put(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w16(gs(kControlRequest), g.a0());
}

void player_control_request_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u16(gs(kControlRequest)));
}

void player_control_state_put(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w16(gs(kControlState), g.a0());
}

void player_control_state_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u16(gs(kControlState)));
}

void player_action_signal_put(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w16(gs(kActionSignal), g.a0());
    g.ret(1);
}

void player_action_signal_take(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t signal = g.u16(gs(kActionSignal));
    g.w16(gs(kActionSignal), 0);
    g.ret(signal);
}

void player_action_signal_clear(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w16(gs(kActionSignal), 0);
}

void player_action_param1_put(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(gs(kActionParam1), g.a0());
}

void player_action_param1_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u32(gs(kActionParam1)));
}

void player_action_param2_put(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(gs(kActionParam2), g.a0());
}

void player_action_param2_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u32(gs(kActionParam2)));
}

void player_action_id_put(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w16(gs(kActionId), g.a0());
}

void player_action_id_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u16(gs(kActionId)));
}

// Saves the player's point mask unless a mask is saved already.
void live_word54_save(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.u32(gs(kSavedPointMask)) != 0) return;
    g.w32(gs(kSavedPointMask), g.u32(g.u32(gs(kLivePtr)) + kPointMask));
}

// Puts the saved mask back and recalculates the start points of the body's probe.
void live_word54_restore(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t saved = g.u32(gs(kSavedPointMask));
    if (saved == 0) return;
    const uint32_t live = g.u32(gs(kLivePtr));
    g.w32(live + kPointMask, saved);
    call(rdram, ctx, sym::common::func_801C4A5C_108F5AC, live, 0);
    g.w32(gs(kSavedPointMask), 0);
}

// Sets the player's point mask, only while a mask is saved.
void live_word54_put(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t mask = g.a0();
    if (g.u32(gs(kSavedPointMask)) == 0) return;
    g.w32(g.u32(gs(kLivePtr)) + kPointMask, mask);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(player_action_start, 0xEC),
    QV_FN(player_action_can_start, 0x4C),
    QV_FN(player_action_current, 0x2C),
    QV_FN(player_control_request_put, 0x10),
    QV_FN(player_control_request_get, 0xC),
    QV_FN(player_control_state_put, 0x10),
    QV_FN(player_control_state_get, 0xC),
    QV_FN(player_action_signal_put, 0x14),
    QV_FN(player_action_signal_take, 0x14),
    QV_FN(player_action_signal_clear, 0xC),
    QV_FN(player_action_param1_put, 0xC),
    QV_FN(player_action_param1_get, 0xC),
    QV_FN(player_action_param2_put, 0xC),
    QV_FN(player_action_param2_get, 0xC),
    QV_FN(player_action_id_put, 0x10),
    QV_FN(player_action_id_get, 0xC),
    QV_FN(live_word54_save, 0x28),
    QV_FN(live_word54_restore, 0x4C),
    QV_FN(live_word54_put, 0x24))
// clang-format on

}  // namespace game::common
