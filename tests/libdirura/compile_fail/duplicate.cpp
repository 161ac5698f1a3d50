// Must not compile: one address registered twice in a table.
#include "game/registration.h"
void first(uint8_t*, MipsContext*) {}
void second(uint8_t*, MipsContext*) {}
QV_REGISTER_FUNCTIONS(boot, QV_FN(0x80000500, first, 8), QV_FN(0x80000500, second, 8))
