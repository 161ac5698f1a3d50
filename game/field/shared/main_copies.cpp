// The field overlay's copy of the handler that ends its process.
#include "game/kit.h"
#include "main/scene/shared_bodies.h"
#include "sym/field.h"

namespace game::field {

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_SHARED(func_801FD0F0_10C71B0, 0x20, ::game::main::layer_spawn::process_destroy_handler))
// clang-format on

}  // namespace game::field
