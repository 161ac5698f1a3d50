// Field module 21 (game file 21): its copy of the main segment's handler that ends its process.
#include "game/kit.h"
#include "main/scene/shared_bodies.h"
#include "sym/field_modules.h"

namespace game::fieldmod21 {

// clang-format off
QV_REGISTER_FUNCTIONS(file_21,
    QV_SHARED(func_80244458_1193FC8, 0x20, ::game::main::layer_spawn::process_destroy_handler))
// clang-format on

}  // namespace game::fieldmod21
