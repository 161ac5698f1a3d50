// The vector unit's arithmetic, element selection and data-memory access.
#include "dirura/rsp/vector_unit.h"

#include <gtest/gtest.h>

#include <array>

namespace dirura::rsp {
namespace {

using Op = Vec (VectorUnit::*)(const Vec&, const Vec&, unsigned);

struct MultiplyCase {
    const char* name;
    Op op;
    int16_t vs, vt;
    int64_t acc_before;
    int16_t result;
    int64_t acc_after;
};

TEST(VectorUnitTest, MultiplyEdgeCases) {
    const MultiplyCase cases[] = {
        {"vmulf overflow", &VectorUnit::vmulf, -32768, -32768, 0, 32767, 0x80008000},
        {"vmulf half", &VectorUnit::vmulf, 0x4000, 0x4000, 0, 0x2000, 0x20008000},
        {"vmulf negative", &VectorUnit::vmulf, -0x4000, 0x4000, 0, -0x2000, -0x20000000 + 0x8000},
        {"vmacf saturates", &VectorUnit::vmacf, 0x7FFF, 0x7FFF, 0x7FFF0000, 32767, 0x7FFF0000LL + 0x7FFE0002LL},
        {"vmudl unsigned", &VectorUnit::vmudl, -1, -1, 0, -2, 0xFFFE},
        {"vmudm signed x unsigned", &VectorUnit::vmudm, -2, -1, 0, -2, -2LL * 0xFFFF},
        {"vmudn fits", &VectorUnit::vmudn, 15, 4096, 0, -4096, 15 * 4096},
        {"vmudn largest product keeps the low slice", &VectorUnit::vmudn, -1, 0x7FFF, 0, -32767, 0xFFFFLL * 0x7FFF},
        {"vmudn negative product", &VectorUnit::vmudn, -1, -0x7FFF, 0, 32767, -0xFFFFLL * 0x7FFF},
        {"vmudh clamps", &VectorUnit::vmudh, 0x4000, 0x4000, 0, 32767, 0x100000000000LL},
        {"vmudh negative", &VectorUnit::vmudh, -3, 5, 0, -15, -15LL << 16},
        {"vmadm adds", &VectorUnit::vmadm, 2, -1, 0x10000, 2, 0x10000 + 2 * 0xFFFF},
        {"vmadn in range", &VectorUnit::vmadn, 0x10, 0x100, 0x10000, 0x1000, 0x11000},
        {"vmadn bit 15 of middle", &VectorUnit::vmadn, 0, 0, 0x80001234, -1, 0x80001234},
        {"vmadn negative", &VectorUnit::vmadn, 0, 0, -0x80011234LL, 0, -0x80011234LL},
        {"vmadh wraps at 48 bits", &VectorUnit::vmadh, 0x4000, 0x4000, 0x7FFFFFFFFFFFLL - 0x100000000000LL + 1, -32768,
         -0x800000000000LL},
    };
    for (const auto& c : cases) {
        VectorUnit vu;
        vu.acc.fill(c.acc_before);
        const Vec r = (vu.*c.op)(Vec::splat(c.vs), Vec::splat(c.vt), 0);
        EXPECT_EQ(r.e[3], c.result) << c.name;
        EXPECT_EQ(vu.acc[3], c.acc_after) << c.name;
    }
}

TEST(VectorUnitTest, MultiplyFractionOverflowLeavesLowSlice) {
    VectorUnit vu;
    vu.vmulf(Vec::splat(-32768), Vec::splat(-32768));
    EXPECT_EQ(vu.acc_low(0), 0x8000);
    EXPECT_EQ(vu.acc_mid(0), 0x8000);
    EXPECT_EQ(vu.acc_high(0), 0x0000);
}

TEST(VectorUnitTest, ElementSelection) {
    Vec v;
    for (int i = 0; i < 8; i++) v.e[i] = static_cast<int16_t>(10 + i);
    const std::array<std::pair<unsigned, std::array<int16_t, 8>>, 5> cases = {{
        {0, {10, 11, 12, 13, 14, 15, 16, 17}},
        {2, {10, 10, 12, 12, 14, 14, 16, 16}},
        {3, {11, 11, 13, 13, 15, 15, 17, 17}},
        {6, {12, 12, 12, 12, 16, 16, 16, 16}},
        {13, {15, 15, 15, 15, 15, 15, 15, 15}},
    }};
    for (const auto& [e, lanes] : cases) {
        EXPECT_EQ(select(v, e).e, lanes) << "e=" << e;
        EXPECT_EQ(select_bytes(v, e).e, lanes) << "e=" << e;
    }
    Vec mixed;
    mixed.e = {-1, 0x1234, -0x8000, 0x00FF, 0x7F00, 5, -6, 7};
    for (unsigned e = 0; e < 16; e++) EXPECT_EQ(select(mixed, e), select_bytes(mixed, e)) << "e=" << e;
}

TEST(VectorUnitTest, AddSubtractAndFlags) {
    VectorUnit vu;
    EXPECT_EQ(vu.vadd(Vec::splat(30000), Vec::splat(30000)).e[0], 32767);
    EXPECT_EQ(vu.acc_low(0), static_cast<uint16_t>(60000));
    EXPECT_EQ(vu.vsub(Vec::splat(-30000), Vec::splat(30000)).e[0], -32768);
    // Subtract and set carry: carry where vs < vt unsigned, not-equal where they differ.
    Vec a, b;
    a.e = {1, 2, 3, -1, 0, 0, 0, 0};
    b.e = {2, 2, 1, 1, 0, 0, 0, 0};
    const Vec d = vu.vsubc(a, b);
    EXPECT_EQ(d.e[0], -1);
    EXPECT_EQ(vu.vco, 0x0D01);
    // The carry feeds the next add and is then cleared.
    EXPECT_EQ(vu.vadd(Vec{}, Vec{}).e[0], 1);
    EXPECT_EQ(vu.vadd(Vec{}, Vec{}).e[0], 0);
}

TEST(VectorUnitTest, CompareAndClip) {
    VectorUnit vu;
    Vec a, b;
    a.e = {5, -5, 7, 0, -1, 100, 0, 0};
    b.e = {3, 3, 7, 0, 1, 200, 0, 0};
    // Greater or equal: signed maximum.
    const Vec ge = vu.vge(a, b);
    EXPECT_EQ(ge.e[0], 5);
    EXPECT_EQ(ge.e[1], 3);
    EXPECT_EQ(vu.vcc & 0xFF, 0b11001101);
    // Equal lanes with carry and not-equal both set do not count as greater or equal.
    vu.vco = 0x0101;
    vu.vge(Vec::splat(4), Vec::splat(4));
    EXPECT_EQ(vu.vcc & 1, 0);
    // Clip low with the carry flags clear: unsigned minimum.
    vu.vco = 0;
    const Vec cl = vu.vcl(a, b);
    EXPECT_EQ(cl.e[0], 3);
    EXPECT_EQ(cl.e[1], 3);  // 0xFFFB > 3 unsigned
    EXPECT_EQ(cl.e[4], 1);  // 0xFFFF > 1
    EXPECT_EQ(cl.e[5], 100);
    // Carry set, not-equal clear: -vt when the unsigned sum carries out
    // (with VCE) or also wraps to zero (without).
    vu.vco = 0x00FF;
    vu.vce = 0xFF;
    EXPECT_EQ(vu.vcl(Vec::splat(-1), Vec::splat(2)).e[0], -2);
    EXPECT_EQ(vu.vco, 0);
    EXPECT_EQ(vu.vce, 0);
    vu.vco = 0x00FF;
    EXPECT_EQ(vu.vcl(Vec::splat(-1), Vec::splat(2)).e[0], -1);
}

TEST(VectorUnitTest, DmemAccessWrapsAndPartialQuads) {
    std::array<uint8_t, 0x1000> bytes{};
    Dmem d(bytes.data());
    d.w16(0xFFE, 0x1122);
    d.w16(0x000, 0x3344);
    EXPECT_EQ(d.u32(0xFFE), 0x11223344u);
    EXPECT_EQ(bytes[0xFFE ^ 3], 0x11);  // guest byte order
    d.w32(0xFFF, 0xAABBCCDD);
    EXPECT_EQ(d.u8(0xFFF), 0xAA);
    EXPECT_EQ(d.u8(0x002), 0xDD);

    for (uint32_t a = 0x100; a < 0x120; a++) d.w8(a, static_cast<uint8_t>(a));
    Vec v = Vec::splat(0x7777);
    lqv(d, v, 0, 0x108);  // 8 bytes up to the line's end
    EXPECT_EQ(v.e[0], 0x0809);
    EXPECT_EQ(v.e[3], 0x0E0F);
    EXPECT_EQ(v.e[4], 0x7777);
    sqv(d, Vec::splat(-1), 0, 0x118);
    EXPECT_EQ(d.u8(0x117), 0x17);
    EXPECT_EQ(d.u8(0x118), 0xFF);
    Vec r = Vec::splat(0x7777);
    lrv(d, r, 0, 0x104);  // the 4 bytes before the address fill the last elements
    EXPECT_EQ(r.e[5], 0x7777);
    EXPECT_EQ(r.e[6], 0x0001);
    EXPECT_EQ(r.e[7], 0x0203);
    Vec s;
    ldv(d, s, 8, 0xFFC);  // wraps to address 0
    EXPECT_EQ(s.e[4], 0x0000);
    EXPECT_EQ(s.e[5], 0x11AA);
    EXPECT_EQ(s.e[6], static_cast<int16_t>(0xBBCC));
}

}  // namespace
}  // namespace dirura::rsp
