// The pause tests of the run loop.
#include "boot/text/utility.h"

#include "game/kit.h"

namespace game::boot {

void pause_is_enabled(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u32(sym::pause_word) & 1);
}

void process_is_pausable(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u16(g.a0() + 0x28) & 1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(pause_is_enabled, 0x54),
    QV_FN(process_is_pausable, 0x14))
// clang-format on

}  // namespace game::boot
