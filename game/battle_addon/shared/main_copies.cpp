// The battle add-on's copies of the handler that ends its process.
#include "game/kit.h"
#include "main/scene/shared_bodies.h"
#include "sym/battle_addon.h"

namespace game::battle_addon {

// clang-format off
QV_REGISTER_FUNCTIONS(file_12,
    QV_SHARED(func_80240FE4_110AD44, 0x20, ::game::main::layer_spawn::process_destroy_handler),
    QV_SHARED(func_802415B8_110B318, 0x20, ::game::main::layer_spawn::process_destroy_handler),
    QV_SHARED(func_80243E2C_110DB8C, 0x20, ::game::main::layer_spawn::process_destroy_handler))
// clang-format on

}  // namespace game::battle_addon
