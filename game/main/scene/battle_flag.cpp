// Whether a battle runs.
#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

// The byte at game_state +0x3A0: 1 while a battle runs.
void battle_flag_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(sym::game_state + 0x3A0));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(battle_flag_get, 0x10))
// clang-format on

}  // namespace game::main
