// Must not compile: a function with no row in its segment's symbol table.
#include "game/kit.h"
namespace game::boot {
void routine_without_a_row(uint8_t*, MipsContext*) {}
QV_REGISTER_FUNCTIONS(boot, QV_FN(routine_without_a_row, 8))
}  // namespace game::boot
