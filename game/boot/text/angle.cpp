// Sine and cosine of the game's 13-bit angles, from the quarter-wave table.
#include "boot/text/utility.h"

#include "game/kit.h"

namespace game::boot {

namespace angle_detail {
inline float quarter_wave(const Guest& g, uint32_t index) { return g.f32(kSineTable + 4 * index); }
}  // namespace angle_detail

void angle_sin(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t a = g.a0() & kAngleMask;
    float v;
    if (a < 0x800) {
        v = angle_detail::quarter_wave(g, a);
    } else if (a < 0x1000) {
        v = angle_detail::quarter_wave(g, 0x1000 - a);
    } else if (a < 0x1800) {
        v = -angle_detail::quarter_wave(g, a - 0x1000);
    } else {
        v = -angle_detail::quarter_wave(g, 0x2000 - a);
    }
    g.retf(v);
}

void angle_cos(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t a = g.a0() & kAngleMask;
    float v;
    if (a < 0x800) {
        v = angle_detail::quarter_wave(g, 0x800 - a);
    } else if (a < 0x1000) {
        v = -angle_detail::quarter_wave(g, a - 0x800);
    } else if (a < 0x1800) {
        v = -angle_detail::quarter_wave(g, 0x1800 - a);
    } else {
        v = angle_detail::quarter_wave(g, a - 0x1800);
    }
    g.retf(v);
}

}  // namespace game::boot

QV_REGISTER_FUNCTIONS(boot,
    QV_FN(0x8001EAD0, game::boot::angle_sin, 0x94),
    QV_FN(0x8001EB64, game::boot::angle_cos, 0x94))
