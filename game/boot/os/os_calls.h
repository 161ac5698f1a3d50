// Guest addresses of the operating-system entry points of the boot segment.
// The runtime serves most of them (they are bound in the function map when the
// game starts); game code calls them through the lookup like any other routine.
#pragma once

#include <cstdint>

namespace game::boot::os {

inline constexpr uint32_t kSendMesg = 0x80026300;       // (queue, message, flags) -> v0
inline constexpr uint32_t kStopThread = 0x800265F0;     // (thread)
inline constexpr uint32_t kRecvMesg = 0x800266B0;       // (queue, message address, flags) -> v0
inline constexpr uint32_t kSetIntMask = 0x800267F0;     // (mask) -> v0
inline constexpr uint32_t kSpTaskLoad = 0x80026B0C;     // (task)
inline constexpr uint32_t kSpTaskStart = 0x80026C9C;    // (task)
inline constexpr uint32_t kDestroyThread = 0x80026CE0;  // (thread)
inline constexpr uint32_t kDivideU64 = 0x80026E58;      // (a0:a1, a2:a3) -> v0:v1
inline constexpr uint32_t kMultiply64 = 0x80026F58;     // (a0:a1, a2:a3) -> v0:v1
inline constexpr uint32_t kCreateThread = 0x80028260;   // (thread, id, entry, arg, sp+16 stack top, sp+20 priority)
inline constexpr uint32_t kInitialize = 0x80028B10;
inline constexpr uint32_t kYieldSpTask = 0x80029690;
inline constexpr uint32_t kPiManagerCreate = 0x8002AC60;
inline constexpr uint32_t kGetMemorySize = 0x8002C0B0;
inline constexpr uint32_t kAfterPreNmi = 0x8002FC30;
inline constexpr uint32_t kSetEventMesg = 0x8002FB60;     // (event, queue, message)
inline constexpr uint32_t kCreateMesgQueue = 0x80030610;  // (queue, messages, count)
inline constexpr uint32_t kJamMesg = 0x80030A10;
inline constexpr uint32_t kSetThreadPriority = 0x80030B60;  // (thread, priority)
inline constexpr uint32_t kGetThreadPriority = 0x80030C40;
inline constexpr uint32_t kSpTaskYielded = 0x80030FF0;     // (task) -> v0
inline constexpr uint32_t kGetTime = 0x80031190;           // -> v0:v1
inline constexpr uint32_t kFaultedThreadGet = 0x80034A70;  // -> v0
inline constexpr uint32_t kWritebackCache = 0x800349E0;    // (address, length)
inline constexpr uint32_t kDToU64 = 0x80034AB8;            // f12 (double) -> v0:v1
inline constexpr uint32_t kU64ToDouble = 0x80034C24;       // (a0:a1) -> f0 (double)
inline constexpr uint32_t kStartThread = 0x80034C90;       // (thread)
inline constexpr uint32_t kSetYScale = 0x80034DE0;         // f12

// The video-interface layer of the library (game code, see vi.cpp).
inline constexpr uint32_t kViSetMode = 0x80029FA0;  // (mode record)
inline constexpr uint32_t kViBlack = 0x800295D0;    // (flag)
inline constexpr uint32_t kViGetNextFramebuffer = 0x80028F20;
inline constexpr uint32_t kViSwapBuffer = 0x80030DC0;          // (framebuffer)
inline constexpr uint32_t kViSetSpecialFeatures = 0x80032890;  // (features)
inline constexpr uint32_t kViSetEvent = 0x800329F0;            // (queue, message, retrace count)
inline constexpr uint32_t kViManagerCreate = 0x800346C0;       // (priority)
inline constexpr uint32_t kViManagerThread = 0x80034840;       // thread entry
inline constexpr uint32_t kViGetCurrentFramebuffer = 0x80035050;

// Flags of the message calls.
inline constexpr uint32_t kNoBlock = 0;
inline constexpr uint32_t kBlock = 1;

// Events of the operating system.
inline constexpr uint32_t kEventSp = 4;
inline constexpr uint32_t kEventSi = 5;
inline constexpr uint32_t kEventAi = 6;
inline constexpr uint32_t kEventVi = 7;
inline constexpr uint32_t kEventDp = 9;
inline constexpr uint32_t kEventFault = 12;
inline constexpr uint32_t kEventPreNmi = 14;

// The TV type word the runtime writes before the entry runs (1 NTSC, 0 PAL, 2 MPAL).
inline constexpr uint32_t kTvType = 0x80000300;

}  // namespace game::boot::os

#include "game/kit.h"

namespace game::boot::os {

// Blocking or polling receive; returns the message (0 when the call failed).
inline uint32_t recv_mesg(uint8_t* rdram, MipsContext* ctx, uint32_t queue, uint32_t flags = kBlock) {
    GuestFrame local(ctx, 8);
    Guest g(rdram, ctx);
    g.w32(local.addr(), 0);
    GuestCall c(rdram, ctx);
    c.a(0, queue).a(1, local.addr()).a(2, flags).call(kRecvMesg);
    return g.u32(local.addr());
}

inline uint32_t send_mesg(uint8_t* rdram, MipsContext* ctx, uint32_t queue, uint32_t message, uint32_t flags) {
    return call(rdram, ctx, kSendMesg, queue, message, flags);
}

inline void create_thread(uint8_t* rdram, MipsContext* ctx, uint32_t thread, uint32_t id, uint32_t entry, uint32_t arg,
                          uint32_t stack_top, uint32_t priority) {
    GuestCall c(rdram, ctx);
    c.a(0, thread).a(1, id).a(2, entry).a(3, arg).stack(4, stack_top).stack(5, priority).call(kCreateThread);
}

inline uint64_t get_time(uint8_t* rdram, MipsContext* ctx) {
    GuestCall c(rdram, ctx);
    c.call(kGetTime);
    return c.v64();
}

}  // namespace game::boot::os
