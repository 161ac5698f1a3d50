// The OS library's PI handle list. The runtime serves every PI transfer from
// the handle it is given and never walks a list, so linking a handle records
// nothing: the handle's link word stays as it is.
#include "game/kit.h"

namespace game::boot {

// (handle) -> 0
void pi_link_handle(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(pi_link_handle, 0x50))
// clang-format on

}  // namespace game::boot
