// Fails the section check: a registered address that the symbol table gives
// another name (heap_alloc's address, registered as heap_alloc_twin).
#include "game/kit.h"
namespace test_symbols {
inline constexpr uint32_t heap_alloc_twin = sym::heap_alloc;
}
void heap_alloc_twin(uint8_t*, MipsContext*) {}
QV_REGISTER_FUNCTIONS_WITH(boot, test_symbols, QV_FN(heap_alloc_twin, 8))
