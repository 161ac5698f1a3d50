// Must not compile: the function lies outside its section.
#include "game/registration.h"
namespace test_symbols {
inline constexpr uint32_t stray = 0x80100000;
}
void stray(uint8_t*, MipsContext*) {}
QV_REGISTER_FUNCTIONS_WITH(boot, test_symbols, QV_FN(stray, 8))
