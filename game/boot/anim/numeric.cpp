// Two leaf routines of the graphics code: a halfword read through a double and
// the arctangent by continued fraction.
#include "anim_math.h"
#include "anim_records.h"
#include "boot/anim/anim.h"
#include "game/kit.h"

namespace game::boot {

using namespace anim;

// a0 = record; returns its u16 at +4 after a round trip through a double.
void halfword_at_4_through_double(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const double d = static_cast<double>(g.u16(g.a0() + 4));
    g.ret(static_cast<uint32_t>(trunc_to_s32(d)) & 0xFFFF);
}

// f12 = x; returns atan(x) in f0, computed in double by a continued fraction of
// 19 levels. Beyond |x| = 1 it works on 1/x and takes the result from the
// constants of the boot segment's data (a quarter turn in radians, each sign).
void float_arctan(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const double x = static_cast<double>(g.f12());
    const double z = std::fabs(x) <= 1.0 ? x : 1.0 / x;
    double d = 1.0 + 2.0 * 19.0;
    double n = z * ((z * 19.0) * 19.0);
    for (int k = 18; k >= 1; k--) {
        const double level = static_cast<double>(k);
        d = 2.0 * level + (n / d + 1.0);
        n = z * ((z * level) * level);
    }
    const double r = z / (1.0 + n / d);
    double result = r;
    if (x > 1.0) {
        result = g.D(sym::arctan_above_one) - r;
    } else if (x < -1.0) {
        result = g.D(sym::arctan_below_minus_one) - r;
    }
    g.retf(static_cast<float>(result));
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(halfword_at_4_through_double, 0x40),
    QV_FN(float_arctan, 0xF8))
// clang-format on

}  // namespace game::boot
