// The lift door whose walk phase ends with action signal 4 instead of the
// end of the player's action.
#include "door_hooks.h"

namespace game::main {

void door_cb_lift_signal(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(door::open_walk_close(rdram, ctx, g.a0(), g.a1(), door::Leaves::kLift, true, door::WalkEnd::kSignal));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(door_cb_lift_signal, 0x2C0))
// clang-format on

}  // namespace game::main
