// A tiny MIPS assembler for the interpreter's tests: instruction words built
// from their fields.
#pragma once

#include <cstdint>

namespace y2asm {

enum Reg : unsigned {
    zero = 0,
    at = 1,
    v0 = 2,
    v1 = 3,
    a0 = 4,
    a1 = 5,
    a2 = 6,
    a3 = 7,
    t0 = 8,
    t1 = 9,
    t2 = 10,
    t3 = 11,
    t4 = 12,
    s0 = 16,
    s1 = 17,
    t9 = 25,
    sp = 29,
    ra = 31,
};

constexpr uint32_t R(unsigned funct, unsigned rs, unsigned rt, unsigned rd, unsigned sa = 0) {
    return (rs << 21) | (rt << 16) | (rd << 11) | (sa << 6) | funct;
}
constexpr uint32_t I(unsigned op, unsigned rs, unsigned rt, int32_t imm) {
    return (op << 26) | (rs << 21) | (rt << 16) | (static_cast<uint32_t>(imm) & 0xFFFF);
}
constexpr uint32_t J(unsigned op, uint32_t target) { return (op << 26) | ((target >> 2) & 0x3FFFFFF); }
// COP1 arithmetic: fmt 16 S, 17 D, 20 W, 21 L.
constexpr uint32_t F(unsigned fmt, unsigned ft, unsigned fs, unsigned fd, unsigned funct) {
    return (17u << 26) | (fmt << 21) | (ft << 16) | (fs << 11) | (fd << 6) | funct;
}
// COP1 moves: sub 0 mfc1, 1 dmfc1, 2 cfc1, 4 mtc1, 5 dmtc1, 6 ctc1.
constexpr uint32_t C1(unsigned sub, unsigned rt, unsigned fs) {
    return (17u << 26) | (sub << 21) | (rt << 16) | (fs << 11);
}
// bc1f/bc1t/bc1fl/bc1tl: nd_tf 0..3.
constexpr uint32_t BC1(unsigned nd_tf, int32_t offset) {
    return (17u << 26) | (8u << 21) | (nd_tf << 16) | (static_cast<uint32_t>(offset) & 0xFFFF);
}

constexpr uint32_t nop = 0;
constexpr uint32_t jr_ra = R(8, ra, 0, 0);
constexpr uint32_t addiu(unsigned rt, unsigned rs, int32_t imm) { return I(9, rs, rt, imm); }
constexpr uint32_t addu(unsigned rd, unsigned rs, unsigned rt) { return R(33, rs, rt, rd); }
constexpr uint32_t lui(unsigned rt, uint32_t imm) { return I(15, 0, rt, static_cast<int32_t>(imm)); }
constexpr uint32_t ori(unsigned rt, unsigned rs, uint32_t imm) { return I(13, rs, rt, static_cast<int32_t>(imm)); }
constexpr uint32_t lw(unsigned rt, int32_t off, unsigned base) { return I(35, base, rt, off); }
constexpr uint32_t sw(unsigned rt, int32_t off, unsigned base) { return I(43, base, rt, off); }
constexpr uint32_t beq(unsigned rs, unsigned rt, int32_t off) { return I(4, rs, rt, off); }
constexpr uint32_t bne(unsigned rs, unsigned rt, int32_t off) { return I(5, rs, rt, off); }
constexpr uint32_t jal(uint32_t target) { return J(3, target); }
constexpr uint32_t j(uint32_t target) { return J(2, target); }
constexpr uint32_t jr(unsigned rs) { return R(8, rs, 0, 0); }
constexpr uint32_t jalr(unsigned rs, unsigned rd = ra) { return R(9, rs, 0, rd); }

}  // namespace y2asm
