// The register context of one guest thread, and the signature shared by every
// dirurailed game function.
//
// The layout of MipsContext is fixed: code loaded by mods addresses its fields
// by offset, so the offsets below are checked at compile time.
#pragma once

#include <cstddef>
#include <cstdint>

using gpr = int64_t;

// One floating-point register slot. A single-precision value lives in the low
// 32 bits of its slot; a double fills the slot.
union fpr {
    double d;
    struct {
        float fl;
        float fh;
    };
    struct {
        uint32_t u32l;
        uint32_t u32h;
    };
    uint64_t u64;
};
static_assert(sizeof(fpr) == 8);

struct MipsContext {
    // r0..r31, every 32-bit value sign-extended to 64 bits; r0 stays 0.
    gpr r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, r13, r14, r15, r16, r17, r18, r19, r20, r21, r22, r23,
        r24, r25, r26, r27, r28, r29, r30, r31;
    fpr f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23,
        f24, f25, f26, f27, f28, f29, f30, f31;
    gpr hi, lo;
    // Where the odd single-precision registers live: odd register n is at
    // f_odd + (n - 1) * 8 bytes. FR clear: the high half of f0's slot.
    // FR set: f1's slot.
    uint32_t* f_odd;
    uint32_t status;           // COP0 register 12
    uint32_t cause;            // COP0 register 13
    uint32_t cop0[32];         // the other COP0 registers; 12 and 13 stay zero
    uint8_t mips3_float_mode;  // 1 while the Status FR bit is set

    MipsContext() { reset(); }

    // Zeroes every register and points the odd-register base at its FR-clear place.
    void reset();

    // The general registers by number.
    gpr* gprs() { return &r0; }
    const gpr* gprs() const { return &r0; }
    gpr& reg(unsigned n) { return gprs()[n & 31]; }
    fpr* fprs() { return &f0; }
    fpr& freg(unsigned n) { return fprs()[n & 31]; }

    // Single-precision register n through the odd-register base.
    uint32_t& fpr_word(unsigned n);

    // Named registers of the MIPS calling convention.
    gpr& v0() { return r2; }
    gpr& v1() { return r3; }
    gpr& a0() { return r4; }
    gpr& a1() { return r5; }
    gpr& a2() { return r6; }
    gpr& a3() { return r7; }
    gpr& s0() { return r16; }
    gpr& sp() { return r29; }
    gpr& ra() { return r31; }
};

static_assert(offsetof(MipsContext, r0) == 0);
static_assert(offsetof(MipsContext, r31) == 248);
static_assert(offsetof(MipsContext, f0) == 256);
static_assert(offsetof(MipsContext, f31) == 504);
static_assert(offsetof(MipsContext, hi) == 512);
static_assert(offsetof(MipsContext, lo) == 520);
static_assert(offsetof(MipsContext, f_odd) == 528);
static_assert(offsetof(MipsContext, status) == 536);
static_assert(offsetof(MipsContext, cause) == 540);
static_assert(offsetof(MipsContext, cop0) == 544);
static_assert(offsetof(MipsContext, mips3_float_mode) == 672);
static_assert(sizeof(MipsContext) == 680);

// A dirurailed game function: the guest memory base and the running thread's
// register context. Arguments and results travel in the context's registers.
namespace dirura {
using GuestFn = void(uint8_t* rdram, MipsContext* ctx);
}  // namespace dirura

// The Status bit that gives every FPU register its own slot.
inline constexpr uint32_t kStatusFR = 0x4000000;

// Sign-extends a 32-bit value into a register slot.
constexpr gpr sext32(uint32_t v) { return static_cast<gpr>(static_cast<int32_t>(v)); }
