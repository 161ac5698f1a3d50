// The runtime's start: what the host hands to dirura::start, and the quit. It
// sits over the game layer and the operating-system layer and drives both.
#pragma once

#include <cstdint>

#include "dirura/runtime_version.h"
#include "hostos/callbacks.h"

namespace dirura {

struct RuntimeConfig {
    int argc = 0;
    char** argv = nullptr;
    ProjectVersion project_version;
    // {null, 0xFFFFFFFF}: the runtime creates the window through create_window.
    hostos::WindowHandle window_handle;
    hostos::RspCallbacks rsp;
    hostos::RendererCallbacks renderer;
    hostos::AudioCallbacks audio;
    hostos::InputCallbacks input;
    hostos::GfxCallbacks gfx;
    hostos::EventsCallbacks events;
    hostos::ErrorCallbacks error;
    hostos::ThreadCallbacks threads;
    // One per kind of external message (timer, display-list stage, SI, AI, VI,
    // PI, other): a message of a kind set here that finds its queue full is
    // kept and delivered later instead of dropped.
    bool requeue[7] = {};
};

// Runs the game: starts the runtime's threads and the selected game, and
// returns true when the game has ended; false at once, after reporting it,
// when guest memory cannot be had (the program then ends with status 1).
bool start(const RuntimeConfig& config);

}  // namespace dirura

namespace hostos {

// Ends the run: sets the exit flag; a quit before any game was selected also
// ends the Game Start Thread.
void quit();

}  // namespace hostos
