// Float-to-fixed matrix conversion.
#include "boot/gu/gu.h"

#include "game/kit.h"

namespace game::boot {

void mtxf_to_fixed(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t src = g.a0();
    const uint32_t dst = g.a1();
    for (uint32_t i = 0; i < 16; i++) {
        const int32_t v = trunc_to_s32(g.f32(src + 4 * i) * 65536.0f);
        g.w16(dst + fixed_matrix::integer_parts + 2 * i, static_cast<uint32_t>(v) >> 16);
        g.w16(dst + fixed_matrix::fraction_parts + 2 * i, static_cast<uint32_t>(v) & 0xFFFF);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(mtxf_to_fixed, 0xC0))
// clang-format on

}  // namespace game::boot
