// Calls into the console library's operating-system entries of the boot
// segment. The runtime serves most of them (they are bound in the function map
// when the game starts); game code calls them through the lookup like any
// other routine, by their sym:: names (osSendMesg, osRecvMesg, osCreateThread,
// osGetTime, ...).
#pragma once

#include <cstdint>

#include "game/kit.h"

namespace game::boot::os {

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

// Values of the TV type word (sym::tv_type), which the runtime writes before
// the entry runs.
inline constexpr uint32_t kTvPal = 0;
inline constexpr uint32_t kTvNtsc = 1;
inline constexpr uint32_t kTvMpal = 2;

// Blocking or polling receive; returns the message (0 when the call failed).
inline uint32_t recv_mesg(uint8_t* rdram, MipsContext* ctx, uint32_t queue, uint32_t flags = kBlock) {
    GuestFrame local(ctx, 8);
    Guest g(rdram, ctx);
    g.w32(local.addr(), 0);
    GuestCall c(rdram, ctx);
    c.a(0, queue).a(1, local.addr()).a(2, flags).call(sym::osRecvMesg);
    return g.u32(local.addr());
}

inline uint32_t send_mesg(uint8_t* rdram, MipsContext* ctx, uint32_t queue, uint32_t message, uint32_t flags) {
    return call(rdram, ctx, sym::osSendMesg, queue, message, flags);
}

// (thread, id, entry, argument, stack top at sp + 16, priority at sp + 20)
inline void create_thread(uint8_t* rdram, MipsContext* ctx, uint32_t thread, uint32_t id, uint32_t entry, uint32_t arg,
                          uint32_t stack_top, uint32_t priority) {
    GuestCall c(rdram, ctx);
    c.a(0, thread).a(1, id).a(2, entry).a(3, arg).stack(4, stack_top).stack(5, priority).call(sym::osCreateThread);
}

// The clock in v0:v1.
inline uint64_t get_time(uint8_t* rdram, MipsContext* ctx) {
    GuestCall c(rdram, ctx);
    c.call(sym::osGetTime);
    return c.v64();
}

// A span of clock counts in microseconds: the counts run at 46.875 MHz, so
// counts x 64 / 3000, unsigned and wrapping, through the library's 64-bit
// multiply and divide.
inline uint64_t counts_to_microseconds(uint8_t* rdram, MipsContext* ctx, uint64_t counts) {
    const uint64_t product = GuestCall(rdram, ctx).a64(0, counts).a64(2, 64).call(sym::multiply_64).v64();
    return GuestCall(rdram, ctx).a64(0, product).a64(2, 3000).call(sym::divide_u64).v64();
}

}  // namespace game::boot::os
