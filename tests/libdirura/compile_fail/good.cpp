// Must compile: the control case for the rejected tables beside it.
#include "game/registration.h"
void func_80000500_1100(uint8_t*, MipsContext*) {}
QV_REGISTER_FUNCTIONS(boot, QV_FN(0x80000500, func_80000500_1100, 8))
