// The port's services to the runtime (see dirura/runtime_services.h).
#pragma once

namespace qv {

// Fills the runtime's table of port services: the data folder of the main log,
// the lookup's address wrappers, the game's memory preparation (init_game) and
// the entry crash report. main calls it first, before the first log line.
void register_runtime_services();

}  // namespace qv
