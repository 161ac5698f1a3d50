#include "lumo/render/fixed_rect.h"

#include <algorithm>
#include <cmath>

namespace Lumo {

bool FixedRect::contains(int x, int y) const {
    if (isNull()) return false;
    return ulx <= x && x <= lrx && uly <= y && y <= lry;
}

bool FixedRect::fullyInside(const FixedRect& other) const {
    return other.ulx >= ulx && other.uly >= uly && other.lrx <= lrx && other.lry <= lry;
}

FixedRect FixedRect::intersection(const FixedRect& other) const {
    if (isNull() || other.isNull()) return FixedRect();
    return FixedRect(std::max(ulx, other.ulx), std::max(uly, other.uly), std::min(lrx, other.lrx),
                     std::min(lry, other.lry));
}

void FixedRect::merge(const FixedRect& other) {
    ulx = std::min(ulx, other.ulx);
    uly = std::min(uly, other.uly);
    lrx = std::max(lrx, other.lrx);
    lry = std::max(lry, other.lry);
}

FixedRect FixedRect::scaled(float sx, float sy) const {
    const auto low = [](int32_t v, float s) {
        return static_cast<int32_t>(std::floor(static_cast<float>(v >> 2) * s)) * 4;
    };
    const auto high = [](int32_t v, float s) {
        return static_cast<int32_t>(
                   std::ceil(static_cast<float>(static_cast<int32_t>((static_cast<int64_t>(v) + 3) >> 2)) * s)) *
               4;
    };
    return FixedRect(low(ulx, sx), low(uly, sy), high(lrx, sx), high(lry, sy));
}

}  // namespace Lumo
