// Must not compile: one address registered twice in a table.
#include "game/registration.h"
namespace test_symbols {
inline constexpr uint32_t first = 0x80000500;
inline constexpr uint32_t second = 0x80000500;
}  // namespace test_symbols
void first(uint8_t*, MipsContext*) {}
void second(uint8_t*, MipsContext*) {}
QV_REGISTER_FUNCTIONS_WITH(boot, test_symbols, QV_FN(first, 8), QV_FN(second, 8))
