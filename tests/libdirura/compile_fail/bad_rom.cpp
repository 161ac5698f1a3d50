// Must not compile: the name's cartridge offset disagrees with the boot segment's.
#include "game/registration.h"
namespace test_symbols {
inline constexpr uint32_t func_80000500_1104 = 0x80000500;
}
void func_80000500_1104(uint8_t*, MipsContext*) {}
QV_REGISTER_FUNCTIONS_WITH(boot, test_symbols, QV_FN(func_80000500_1104, 8))
