// Routines of the console's C library in the boot segment: the zero fill, the
// single-precision square root and the byte copy.
#include <cmath>

#include "game/kit.h"

namespace game::boot {

// (address, byte count) Zero-fills that many bytes. A count of 0 or less
// fills nothing.
void memory_clear(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t dst = g.a0();
    const int32_t n = static_cast<int32_t>(g.a1());
    for (int32_t i = 0; i < n; i++) g.w8(dst + i, 0);
}

// f12 -> f0: the correctly rounded square root.
void math_sqrtf(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.retf(std::sqrt(g.f12()));
}

// (source, destination, length) Copies length bytes; the ranges may overlap.
// A length of 0 or less copies nothing.
void byte_copy(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t src = g.a0(), dst = g.a1();
    const int32_t n = static_cast<int32_t>(g.a2());
    if (n <= 0 || src == dst) return;
    if (dst < src) {
        for (int32_t i = 0; i < n; i++) g.w8(dst + i, g.u8(src + i));
    } else {
        for (int32_t i = n - 1; i >= 0; i--) g.w8(dst + i, g.u8(src + i));
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(memory_clear, 0xA0),
    QV_FN(math_sqrtf, 0x10),
    QV_FN(byte_copy, 0x320))
// clang-format on

}  // namespace game::boot
