// Must compile: the control case for the rejected tables beside it.
#include "game/kit.h"
namespace test_symbols {
inline constexpr uint32_t func_80000500_1100 = 0x80000500;
}
void func_80000500_1100(uint8_t*, MipsContext*) {}
QV_REGISTER_FUNCTIONS_WITH(boot, test_symbols, QV_FN(func_80000500_1100, 8))
// A function of the boot segment's own symbol table.
namespace game::boot {
void heap_alloc(uint8_t*, MipsContext*) {}
QV_REGISTER_FUNCTIONS(boot, QV_FN(heap_alloc, 8))
}  // namespace game::boot
