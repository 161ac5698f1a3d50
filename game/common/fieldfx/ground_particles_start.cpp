// The start of the ground particle process: a fresh particle colour block, a
// process that holds while the game is paused, then the per-frame handler.
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/common.h"

namespace game::common {

void ground_particles_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::common::particle_colour_reset);
    call(rdram, ctx, sym::process_set_pausable, process);
    call(rdram, ctx, sym::process_goto, process, sym::common::func_801C8E84_10939D4);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(ground_particles_init, 0x3C))
// clang-format on

}  // namespace game::common
