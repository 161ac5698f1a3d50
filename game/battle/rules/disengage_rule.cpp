// The rules' answer whether a disengage that the other fighter has played into
// goes on: it always does.
#include "game/kit.h"
#include "sym/battle.h"

namespace game::battle {

// () -> 1: the disengage goes on.
void func_802320DC_10FBFFC(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(func_802320DC_10FBFFC, 0xC))
// clang-format on

}  // namespace game::battle
