#include "lumo/interpret/vi.h"

#include <cmath>

namespace Lumo {

namespace {

// Bits 16-27 of a scale register as a signed 12-bit value.
int32_t signedScaleOffset(uint32_t reg) {
    const int32_t v = static_cast<int32_t>(VI::scaleOffsetOf(reg));
    return v >= 0x800 ? v - 0x1000 : v;
}

}  // namespace

bool VI::differs(const VI& o) const {
    return status != o.status || origin != o.origin || width != o.width || intr != o.intr || current != o.current ||
           burst != o.burst || vSync != o.vSync || hSync != o.hSync || leap != o.leap || hStart != o.hStart ||
           vStart != o.vStart || vBurst != o.vBurst || xScale != o.xScale || yScale != o.yScale;
}

bool VI::sameDisplayArea(const VI& o) const {
    return width == o.width && startEnd(hStart) == startEnd(o.hStart) && startBegin(hStart) == startBegin(o.hStart) &&
           startEnd(vStart) == startEnd(o.vStart) && startBegin(vStart) == startBegin(o.vStart) &&
           scaleOf(xScale) == scaleOf(o.xScale) && scaleOf(yScale) == scaleOf(o.yScale) &&
           signedScaleOffset(xScale) == signedScaleOffset(o.xScale) &&
           signedScaleOffset(yScale) == signedScaleOffset(o.yScale);
}

VIOutputSize VI::outputSize() const {
    // Without a width there is no line to scale the height by.
    if (width == 0) return {};
    uint32_t outWidth = width;
    if (serrate()) {
        const double hActive = static_cast<double>(startEnd(hStart)) - static_cast<double>(startBegin(hStart));
        const double visible = hActive / (1024.0 / static_cast<double>(scaleOf(xScale)));
        if (static_cast<double>(width) / 1.875 > visible) outWidth = width / 2;
    }
    const double vActive = static_cast<double>(startEnd(vStart)) - static_cast<double>(startBegin(vStart));
    const double lineStep = (static_cast<double>(outWidth) / static_cast<double>(width)) * 2.0 * 1024.0 /
                            static_cast<double>(scaleOf(yScale));
    const double rawHeight = vActive / lineStep;
    // A begin line below the end line would give a negative height: nothing
    // is shown then, as with a height of 0.
    if (!(rawHeight > 0.0)) return {};
    const long height = std::lround(rawHeight);
    if (outWidth == 0 || height <= 0) return {};
    // The next multiple of 4 above the computed height.
    const long rounded = 4 * std::lround((static_cast<double>(height) + 2.0) * 0.25);
    return {outWidth, static_cast<uint32_t>(rounded)};
}

uint32_t VI::framebufferAddress() const {
    uint32_t bytes = 0;
    switch (type()) {
        case type16: bytes = 2; break;
        case type32: bytes = 4; break;
        default: return origin;
    }
    const uint32_t lines = (serrate() && (current & 1) != 0) ? 2 : 1;
    const uint64_t line = static_cast<uint64_t>(bytes) * lines * width;
    return origin < line ? origin : origin - static_cast<uint32_t>(line);
}

uint32_t VI::pixelSizeCode() const {
    switch (type()) {
        case type16: return 2;
        case type32: return 3;
        default: return 0;
    }
}

float VI::gamma() const { return gammaOn() ? 0.45454544f : 1.0f; }

bool VI::isVisible() const { return type() != typeBlank && startBegin(hStart) != 0; }

float VI::xScaleOffset() const { return static_cast<float>(scaleOffsetOf(xScale)) / 1024.0f; }
float VI::yScaleOffset() const { return static_cast<float>(scaleOffsetOf(yScale)) / 1024.0f; }
float VI::xScaleInverse() const { return 1024.0f / static_cast<float>(scaleOf(xScale)); }
float VI::yScaleInverse() const { return 1024.0f / static_cast<float>(scaleOf(yScale)); }

void VIHistory::push(const VI& registers, uint32_t value) {
    index = (index + 1) % 3;
    entries[index].registers = registers;
    entries[index].value = value;
}

void VIHistory::pushInterval(uint32_t count) {
    intervalIndex = (intervalIndex + 1) % 3;
    intervals[intervalIndex] = count;
}

uint32_t VIHistory::refreshRate() const {
    if (intervals[0] == 0 || intervals[1] != intervals[0] || intervals[2] != intervals[0]) return 0;
    return 60 / intervals[0];
}

}  // namespace Lumo
