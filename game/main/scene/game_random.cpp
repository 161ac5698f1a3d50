// The game's random number: one linear congruential step over a 16-bit seed
// in the game state.
#include "game/kit.h"
#include "sym/main.h"

namespace game::main::game_random {

namespace {
constexpr uint32_t kSeed = sym::game_state + 0x2A;  // u16
}  // namespace

// (n) -> a whole number from 0 to n - 1; advances the seed once.
void random_below(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const int32_t n = static_cast<int32_t>(g.a0());
    const int32_t seed = (static_cast<int32_t>(g.u16(kSeed)) * 23 + 2345) % 4535;
    g.w16(kSeed, static_cast<uint32_t>(seed));
    const int32_t x = static_cast<int32_t>(static_cast<uint32_t>(seed) * static_cast<uint32_t>(n));
    const double r = static_cast<double>(x) * g.D(sym::random_scale);
    g.ret(static_cast<uint32_t>(trunc_to_s32(static_cast<float>(r))));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(random_below, 0x68))
// clang-format on

}  // namespace game::main::game_random
