// 64-bit conversion helper of the compiler's runtime inside the boot segment.
#include <cmath>

#include "game/kit.h"

namespace game::boot {

// f12 (double) -> v0:v1, the value truncated to an unsigned 64-bit integer.
// Values at or above 2^63 are converted through the signed range; negative
// and not-a-number values give 0.
void d_to_u64(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const double d = ctx->f12.d;
    constexpr double kTwo63 = 9223372036854775808.0;
    uint64_t v = 0;
    if (d >= kTwo63) {
        const double rest = d - kTwo63;
        v = rest < kTwo63 ? (static_cast<uint64_t>(static_cast<int64_t>(rest)) ^ (uint64_t{1} << 63)) : ~uint64_t{0};
    } else if (d > 0) {
        v = static_cast<uint64_t>(static_cast<int64_t>(d));
    }
    g.ret64(v);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(d_to_u64, 0x16C))
// clang-format on

}  // namespace game::boot
