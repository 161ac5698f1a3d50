// The battle overlay's copies of the handler that ends its process and of
// the empty routine.
#include "game/kit.h"
#include "main/scene/shared_bodies.h"
#include "sym/battle.h"

namespace game::battle {

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_SHARED(func_8022693C_10F085C, 0x20, ::game::main::layer_spawn::process_destroy_handler),
    QV_SHARED(func_8022696C_10F088C, 0x8, ::game::main::empty_function),
    QV_SHARED(func_8022B3C0_10F52E0, 0x20, ::game::main::layer_spawn::process_destroy_handler))
// clang-format on

}  // namespace game::battle
