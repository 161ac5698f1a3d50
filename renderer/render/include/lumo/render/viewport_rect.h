// The screen rectangle a viewport covers, shared by the display-list side
// (drawn areas) and the framebuffer renderer (projection viewports).
#pragma once

#include <cstdint>

#include "lumo/render/fixed_rect.h"
#include "lumo/render/workload.h"

namespace Lumo {

// The viewport's rectangle in quarter pixels: its translation less each of
// the four clip-ratio factors (x0, y0, x1, y1) times its scale, ordered.
FixedRect viewportRectangle(const RSPViewport& viewport, const int16_t* clipRatios);

}  // namespace Lumo
