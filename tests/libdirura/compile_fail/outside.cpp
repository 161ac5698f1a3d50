// Must not compile: the function lies outside its section.
#include "game/registration.h"
void stray(uint8_t*, MipsContext*) {}
QV_REGISTER_FUNCTIONS(boot, QV_FN(0x80100000, stray, 8))
