// Must not compile: the name's cartridge offset disagrees with the boot segment's.
#include "game/registration.h"
void func_80000500_1104(uint8_t*, MipsContext*) {}
QV_REGISTER_FUNCTIONS(boot, QV_FN(0x80000500, func_80000500_1104, 8))
