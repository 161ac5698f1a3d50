// Two empty routines beside the demo code; the scene select menu calls them.
#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

void empty_function(uint8_t*, MipsContext*) {}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_SHARED(func_80152230_104AA00, 0x8, empty_function),
    QV_SHARED(func_80152238_104AA08, 0x8, empty_function))
// clang-format on

}  // namespace game::main
