// Guest memory and the diagnostics prepared for the boot segment before the
// game's entry function runs.
#pragma once

#include <cstdint>

#include "dirura/context.h"

// Arms the diagnostics that their QV_ variables ask for (the watch window,
// canaries, hardware data watchpoints, call traces) and hooks them into the
// runtime, loads the code
// sections, copies the boot segment from the cartridge to the entry address,
// copies the mods' patch data, and writes the console's boot globals and the
// entry thread's first registers.
void init_game(uint8_t* rdram, MipsContext* ctx, gpr entry);
