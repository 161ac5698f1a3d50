// The kit that every dirurailed game function is written with.
//
// A game function has the signature  void name(uint8_t* rdram, MipsContext* ctx).
// It reaches guest memory only through address translation (the Guest
// accessors below), calls other guest functions only through get_function
// (GuestCall), and keeps game state only in guest memory.
//
//   void process_goto(uint8_t* rdram, MipsContext* ctx) {
//       Guest g(rdram, ctx);
//       g.w32(g.a0() + 0x18, g.a1());
//   }
//
//   GuestCall c(rdram, ctx);
//   c.a(0, p).f12(x).stack(4, w).call(sym::process_goto);
//   uint32_t r = c.v0();
//
// Other guest routines and shared data are named through the generated sym::
// constants of the guest symbol tables (symbols.txt in each segment's folder),
// never by their addresses.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dirura/context.h"
#include "dirura/lookup.h"
#include "dirura/memory.h"
#include "game/registration.h"
#include "sym/boot.h"

namespace game {

// The bit pattern of a float, and back: floats passed in integer registers or
// stack words carry their bits unchanged.
using dirura::bits_f32;
using dirura::f32_bits;

// The s32 that the console's float-to-integer truncation (trunc.w) gives:
// toward zero, 0x7FFFFFFF for NaN and for values beyond either end of the range.
inline int32_t trunc_to_s32(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return 0x7FFFFFFF;
    return static_cast<int32_t>(v);
}

using dirura::mem_f32;
using dirura::mem_f64;
using dirura::mem_u16;
using dirura::mem_u32;
using dirura::mem_u8;

// Typed access to guest memory and the argument registers of one call.
class Guest {
public:
    Guest(uint8_t* rdram, MipsContext* ctx) : rdram_(rdram), ctx_(ctx) {}

    uint8_t* rdram() const { return rdram_; }
    MipsContext* ctx() const { return ctx_; }

    // Readers.
    uint8_t u8(uint32_t a) const { return dirura::mem_u8(rdram_, a); }
    int8_t s8(uint32_t a) const { return static_cast<int8_t>(u8(a)); }
    uint16_t u16(uint32_t a) const { return dirura::mem_u16(rdram_, a); }
    int16_t s16(uint32_t a) const { return static_cast<int16_t>(u16(a)); }
    uint32_t u32(uint32_t a) const { return dirura::mem_u32(rdram_, a); }
    int32_t s32(uint32_t a) const { return static_cast<int32_t>(u32(a)); }
    float f32(uint32_t a) const { return dirura::mem_f32(rdram_, a); }
    double f64(uint32_t a) const { return dirura::mem_f64(rdram_, a); }
    // A doubleword: the high word at a, the low word at a + 4.
    uint64_t u64(uint32_t a) const { return dirura::mem_u64(rdram_, a); }
    int64_t s64(uint32_t a) const { return static_cast<int64_t>(u64(a)); }
    // Constants read from the game's data, as loaded from the cartridge.
    float F(uint32_t a) const { return f32(a); }
    double D(uint32_t a) const { return f64(a); }

    // Writers.
    void w8(uint32_t a, uint32_t v) const { dirura::mem_w8(rdram_, a, static_cast<uint8_t>(v)); }
    void w16(uint32_t a, uint32_t v) const { dirura::mem_w16(rdram_, a, static_cast<uint16_t>(v)); }
    void w32(uint32_t a, uint32_t v) const { dirura::mem_w32(rdram_, a, v); }
    void wf32(uint32_t a, float v) const { dirura::mem_wf32(rdram_, a, v); }
    void wf64(uint32_t a, double v) const { dirura::mem_wf64(rdram_, a, v); }
    void w64(uint32_t a, uint64_t v) const { dirura::mem_w64(rdram_, a, v); }

    // Incoming arguments (32-bit views of a0..a3, f12 and f14) and the stack
    // words of arguments 4 and up (at sp + 4 * i).
    uint32_t a0() const { return static_cast<uint32_t>(ctx_->r4); }
    uint32_t a1() const { return static_cast<uint32_t>(ctx_->r5); }
    uint32_t a2() const { return static_cast<uint32_t>(ctx_->r6); }
    uint32_t a3() const { return static_cast<uint32_t>(ctx_->r7); }
    uint32_t arg(unsigned i) const { return i < 4 ? static_cast<uint32_t>(ctx_->gprs()[4 + i]) : u32(sp() + 4 * i); }
    float f12() const { return ctx_->f12.fl; }
    float f14() const { return ctx_->f14.fl; }
    double d12() const { return ctx_->f12.d; }
    double d14() const { return ctx_->f14.d; }
    uint32_t sp() const { return static_cast<uint32_t>(ctx_->r29); }

    // Results.
    void ret(uint32_t v) const { ctx_->r2 = sext32(v); }
    void ret64(uint64_t v) const {
        ctx_->r2 = sext32(static_cast<uint32_t>(v >> 32));
        ctx_->r3 = sext32(static_cast<uint32_t>(v));
    }
    void retf(float v) const { ctx_->f0.fl = v; }
    void retd(double v) const { ctx_->f0.d = v; }

private:
    uint8_t* rdram_;
    MipsContext* ctx_;
};

// Reserves guest stack space for the duration of a scope, for locals whose
// address is handed to a callee. The size is rounded up to 8 bytes.
class GuestFrame {
public:
    GuestFrame(MipsContext* ctx, uint32_t size) : ctx_(ctx), saved_sp_(ctx->r29) {
        size_ = (size + 7u) & ~7u;
        ctx_->r29 = sext32(static_cast<uint32_t>(saved_sp_) - size_);
    }
    ~GuestFrame() { ctx_->r29 = saved_sp_; }
    GuestFrame(const GuestFrame&) = delete;
    GuestFrame& operator=(const GuestFrame&) = delete;

    // Guest address of the frame's first byte, and of a byte inside it.
    uint32_t addr(uint32_t offset = 0) const { return static_cast<uint32_t>(ctx_->r29) + offset; }
    uint32_t size() const { return size_; }

private:
    MipsContext* ctx_;
    gpr saved_sp_;
    uint32_t size_;
};

// Calls a guest function through the lookup, with the MIPS calling convention:
// a0..a3 and f12/f14 in registers, further arguments as words at sp + 16 up.
// The call reserves the 16-byte home area and the outgoing arguments below sp
// and restores sp afterwards.
class GuestCall {
public:
    GuestCall(uint8_t* rdram, MipsContext* ctx) : rdram_(rdram), ctx_(ctx) {}

    // Integer argument i (0..3 in registers; 4 and up on the stack).
    GuestCall& a(unsigned i, uint32_t v) {
        if (i < 4) {
            ctx_->gprs()[4 + i] = sext32(v);
        } else {
            stack(i, v);
        }
        return *this;
    }
    GuestCall& f12(float v) {
        ctx_->f12.fl = v;
        return *this;
    }
    GuestCall& f14(float v) {
        ctx_->f14.fl = v;
        return *this;
    }
    GuestCall& d12(double v) {
        ctx_->f12.d = v;
        return *this;
    }
    GuestCall& d14(double v) {
        ctx_->f14.d = v;
        return *this;
    }
    // A 64-bit argument in a register pair, high word first (i = 0 or 2).
    GuestCall& a64(unsigned i, uint64_t v) {
        a(i, static_cast<uint32_t>(v >> 32));
        return a(i + 1, static_cast<uint32_t>(v));
    }
    // The word of argument i (i >= 4) at sp + 4 * i of the callee's frame.
    GuestCall& stack(unsigned i, uint32_t v) {
        if (i < 4 || i >= 4 + kMaxStackArgs) {
            // A word that cannot be passed would leave the callee reading
            // whatever the stack holds: stop at the call site instead.
            std::fprintf(stderr, "GuestCall: stack argument %u out of range (4..%u)\n", i, 3 + kMaxStackArgs);
            std::abort();
        }
        stack_words_[i - 4] = v;
        if (i + 1 > num_args_) num_args_ = i + 1;
        return *this;
    }
    GuestCall& stackf(unsigned i, float v) { return stack(i, f32_bits(v)); }

    // Calls the function at a guest address.
    GuestCall& call(uint32_t vram) {
        const gpr saved_sp = ctx_->r29;
        const uint32_t frame = (16u + 4u * (num_args_ > 4 ? num_args_ - 4 : 0) + 7u) & ~7u;
        const uint32_t sp = static_cast<uint32_t>(saved_sp) - frame;
        ctx_->r29 = sext32(sp);
        for (unsigned i = 4; i < num_args_; i++) dirura::mem_w32(rdram_, sp + 4 * i, stack_words_[i - 4]);
        dirura::GuestFn* fn = get_function(vram);
        fn(rdram_, ctx_);
        ctx_->r29 = saved_sp;
        num_args_ = 0;
        return *this;
    }

    uint32_t v0() const { return static_cast<uint32_t>(ctx_->r2); }
    uint32_t v1() const { return static_cast<uint32_t>(ctx_->r3); }
    uint64_t v64() const { return (uint64_t{v0()} << 32) | v1(); }
    float f0() const { return ctx_->f0.fl; }
    double d0() const { return ctx_->f0.d; }

private:
    static constexpr unsigned kMaxStackArgs = 32;
    uint8_t* rdram_;
    MipsContext* ctx_;
    uint32_t stack_words_[kMaxStackArgs] = {};
    unsigned num_args_ = 0;
};

// Shorthand for a call with integer arguments: call(rdram, ctx, sym::heap_free, block).
template <typename... Args>
inline uint32_t call(uint8_t* rdram, MipsContext* ctx, uint32_t vram, Args... args) {
    GuestCall c(rdram, ctx);
    unsigned i = 0;
    ((c.a(i++, static_cast<uint32_t>(args))), ...);
    c.call(vram);
    return c.v0();
}

}  // namespace game

// Jump-table dispatch: `QV_SWITCH_ERROR(jump_vram, table_vram)` in the default
// case of a switch reports the function by its own name and ends the process.
#define QV_SWITCH_ERROR(jump_vram, table_vram) ::switch_error(__func__, (jump_vram), (table_vram))
