// Whether a battle runs.
#include "game/kit.h"

namespace game::main {

// The byte at game_state +0x3A0: 1 while a battle runs.
void battle_flag_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(kGameState + 0x3A0));
}

}  // namespace game::main

QV_REGISTER_FUNCTIONS(file_8, QV_FN(0x80126944, game::main::battle_flag_get, 0x10))
