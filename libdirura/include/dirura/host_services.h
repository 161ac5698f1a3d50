// Runtime routines that game code calls directly rather than through the
// function lookup: the endless idle loop and the frame-pacing yield. The
// thread layer and the port install them at start-up; game code reaches them
// only through these entry points, so it needs no link to the thread layer.
#pragma once

#include "dirura/context.h"

namespace dirura {

struct HostServices {
    // Where the game's code loops forever: waits for external messages and
    // switches to the threads they wake. Never returns.
    void (*idle_yield_loop)(uint8_t* rdram, MipsContext* ctx) = nullptr;
    // Called once per clock poll of the main loop's frame pacing.
    void (*frame_yield)(uint8_t* rdram, MipsContext* ctx) = nullptr;
};

HostServices& host_services();

}  // namespace dirura

// Game code calls these.
[[noreturn]] void idle_yield_loop(uint8_t* rdram, MipsContext* ctx);
void port_frame_yield(uint8_t* rdram, MipsContext* ctx);
