// The battle core's copies of the handler that ends its process.
#include "game/kit.h"
#include "main/scene/shared_bodies.h"
#include "sym/battle_core.h"

namespace game::battle_core {

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_SHARED(func_80367788_1322458, 0x20, ::game::main::layer_spawn::process_destroy_handler),
    QV_SHARED(func_803709A8_132B678, 0x20, ::game::main::layer_spawn::process_destroy_handler),
    QV_SHARED(func_803711C8_132BE98, 0x20, ::game::main::layer_spawn::process_destroy_handler))
// clang-format on

}  // namespace game::battle_core
