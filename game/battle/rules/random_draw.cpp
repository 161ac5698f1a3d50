// The random draw below a 16-bit bound that the battle, its modules and the
// field companion share.
#include "game/kit.h"
#include "sym/battle.h"
#include "sym/main.h"

namespace game::battle {

// (n) -> a value from 0 to n - 1 of the game's random sequence, cut to 16
// bits. Only the low 16 bits of n count; every call advances the sequence.
void random_below_u16(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t value = call(rdram, ctx, sym::random_below, g.a0() & 0xFFFFu);
    g.ret(value & 0xFFFFu);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(random_below_u16, 0x2C))
// clang-format on

}  // namespace game::battle
