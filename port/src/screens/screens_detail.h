// Shared inside the screens area: the registered services and the reset of
// each file's state.
#pragma once

#include <cstdint>

#include "qv/screens.h"

namespace qv::screens_detail {

const ScreensServices& services();
// The menu sound cue, when the service is set.
void play_cue(int cue);
void reset_logo_state();

}  // namespace qv::screens_detail
