// The words of the player's take-over and scripted actions in game_state, and
// the fields of the player's process that its handlers use.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "sym/common.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/field_modules.h"
#include "sym/main.h"

namespace game::common::player {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

// game_state offsets.
constexpr uint32_t kLivePtr = 0xDC;
constexpr uint32_t kPlayerObjectPtr = 0xE0;
constexpr uint32_t kControlRequest = 0x18E;
constexpr uint32_t kControlState = 0x190;
constexpr uint32_t kActionSignal = 0x1A4;
constexpr uint32_t kActionParam1 = 0x1A8;
constexpr uint32_t kActionParam2 = 0x1AC;
constexpr uint32_t kActionId = 0x1B2;
constexpr uint32_t kActionFlags = 0x1B4;
constexpr uint32_t kActionParams = 0x1B8;
constexpr uint32_t kActionParamsSize = 0x20;
constexpr uint32_t kSavedAnimParam = 0x1E0;
constexpr uint32_t kSavedPointMask = 0x1E4;
constexpr uint32_t kTakeoverWaitFlag = 0x230;
constexpr uint32_t kAnimationOffset = 0x438;
constexpr uint32_t kStatusFlags = 0xEF0;

// Process record fields.
constexpr uint32_t kFirstObject = 0x24;
constexpr uint32_t kObjectFlags = 0x2C;
constexpr uint32_t kVelocity = 0x40;
constexpr uint32_t kPointMask = 0x54;
constexpr uint32_t kAnimation = 0x5C;
constexpr uint32_t kReadyByte = 0x63;
// Display object and model record fields.
constexpr uint32_t kObjectModel = 0x2C;
constexpr uint32_t kModelX = 0x04, kModelY = 0x08, kModelZ = 0x0C, kModelYaw = 0x12;
// model_animation: non-zero while a requested change is still to be played.
constexpr uint32_t kChangePending = 0x78;

// animation_request fields.
constexpr uint32_t kRequestId = 0x0, kRequestArg = 0x4, kRequestMode = 0x6, kRequestParam = 0x8;

// The model record of a process's first display object.
inline uint32_t process_model(const Guest& g, uint32_t process) {
    return g.u32(g.u32(process + kFirstObject) + kObjectModel);
}

// Object flags.
constexpr uint32_t kFlagDrawn = 0x20, kFlagFree = 0x40, kFlagMoved = 0x80, kFlagIdle = 0x4000;

inline void goto_handler(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

inline void zero_velocity(const Guest& g, uint32_t process) {
    for (uint32_t i = 0; i < 12; i += 4) g.wf32(process + kVelocity + i, 0.0f);
}

inline void set_request(const Guest& g, uint32_t request, uint32_t id, uint32_t mode, uint32_t param) {
    g.w32(request + kRequestId, id);
    g.w16(request + kRequestArg, 0);
    g.w16(request + kRequestMode, mode);
    g.w32(request + kRequestParam, param);
}

// One frame of the change to the animation request at `request` over `blend`
// frames, through `routine` (model_animate_ex or model_animate_while_active).
inline uint32_t animate_to(uint8_t* rdram, MipsContext* ctx, uint32_t routine, uint32_t list, uint32_t process,
                           uint32_t request, uint32_t blend) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, list).a(1, g.u32(process + kAnimation)).a(2, g.u32(request)).a(3, g.u32(request + 4));
    c.stack(4, g.u32(request + 8)).stack(5, blend).call(routine);
    return c.v0();
}

// One frame of the model's current animation; non-zero at its end.
inline uint32_t animate(uint8_t* rdram, MipsContext* ctx, uint32_t list, uint32_t process) {
    Guest g(rdram, ctx);
    return call(rdram, ctx, sym::model_animate, list, g.u32(process + kAnimation));
}

// Puts the animation request on every part of the model.
inline void set_all_parts(uint8_t* rdram, MipsContext* ctx, uint32_t list, uint32_t request) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, list).a(1, g.u32(request)).a(2, g.u32(request + 4)).a(3, g.u32(request + 8));
    c.stack(4, 0xFFFFFF).call(sym::model_set_parts_vec3);
}

// Turns the model toward (x, z) by at most 0x80 and sets the forward velocity
// at `speed` (a float's bits), with the yaw offset added for the move only: the
// player keeps facing its yaw while walking along yaw + offset.
inline void walk_toward(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t x, uint32_t z, uint32_t speed,
                        uint32_t yaw_offset) {
    Guest g(rdram, ctx);
    const uint32_t model = process_model(g, process);
    g.w16(model + kModelYaw, g.u16(model + kModelYaw) + yaw_offset);
    call(rdram, ctx, sym::process_turn_toward, process, x, z, 0x80);
    call(rdram, ctx, sym::process_set_forward_velocity, process, speed);
    g.w16(model + kModelYaw, g.u16(model + kModelYaw) - yaw_offset);
}

inline void mark_change_pending(const Guest& g, uint32_t process) {
    g.w16(g.u32(process + kAnimation) + kChangePending, 1);
}

}  // namespace game::common::player
