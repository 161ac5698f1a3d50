// What the renderer state asks of the inspector, which lives above it: whether
// the debugger holds the picture, the values it stamps into every workload
// and present entry, and the drawing of the developer window's frame. The
// application hands the state an implementation; without one the state runs
// as if the debugger were never opened.
#pragma once

#include "lumo/render/workload.h"

namespace Lumo {

class State;

class StateInspector {
public:
    virtual ~StateInspector() = default;
    // While true, display lists are not interpreted and every screen update
    // renders and shows the last workload again.
    virtual bool paused() const = 0;
    // Copies the view block, the interpolation weight and the free camera.
    virtual void stamp(Workload& workload) const = 0;
    virtual DebugView debugView() const = 0;
    // The inspector's frame: the picking popup and the "Game editor" window
    // with its "Debugger" tab (nothing while the inspector is closed).
    virtual void drawGameEditor(State& state) = 0;
};

}  // namespace Lumo
