// Routines of the load gate that have no guest entry point of their own: the
// scene start resets the gate directly, and a releaser process runs its step
// as its main handler.
#pragma once

#include <cstdint>

#include "dirura/context.h"

namespace game::main {

void load_gate_reset(uint8_t* rdram, MipsContext* ctx);
void release_busy_get(uint8_t* rdram, MipsContext* ctx);
void resource_releaser_step(uint8_t* rdram, MipsContext* ctx);

}  // namespace game::main
