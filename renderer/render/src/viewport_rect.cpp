#include "lumo/render/viewport_rect.h"

#include <algorithm>
#include <cmath>

namespace Lumo {

FixedRect viewportRectangle(const RSPViewport& v, const int16_t* c) {
    const long x0 = std::lroundf((v.translate[0] - c[0] * v.scale[0]) * 4.0f);
    const long y0 = std::lroundf((v.translate[1] - c[1] * v.scale[1]) * 4.0f);
    const long x1 = std::lroundf((v.translate[0] - c[2] * v.scale[0]) * 4.0f);
    const long y1 = std::lroundf((v.translate[1] - c[3] * v.scale[1]) * 4.0f);
    return FixedRect(static_cast<int>(std::min(x0, x1)), static_cast<int>(std::min(y0, y1)),
                     static_cast<int>(std::max(x0, x1)), static_cast<int>(std::max(y0, y1)));
}

}  // namespace Lumo
