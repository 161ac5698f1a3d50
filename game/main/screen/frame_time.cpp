// The frame time target that the main loop paces to.
#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

void get_frame_time_target(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u32(sym::frame_time_target));
}

void set_frame_time_target(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(sym::frame_time_target, g.a0());
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(get_frame_time_target, 0xC),
    QV_FN(set_frame_time_target, 0xC))
// clang-format on

}  // namespace game::main
