// The video interface's registers as the game programs them, and what the
// renderer derives from them: the framebuffer on screen, its pixel size, the
// output size, the gamma and how often the game presents a new frame.
#pragma once

#include <cstdint>

namespace Lumo {

// Output size in pixels.
struct VIOutputSize {
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const VIOutputSize& o) const { return width == o.width && height == o.height; }
};

// The normalised area of the output image shown.
struct VIDisplayRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 1.0f;
    float bottom = 1.0f;
};

// The 14 registers in the console's order.
struct VI {
    uint32_t status = 0;
    uint32_t origin = 0;
    uint32_t width = 0;
    uint32_t intr = 0;
    uint32_t current = 0;
    uint32_t burst = 0;
    uint32_t vSync = 0;
    uint32_t hSync = 0;
    uint32_t leap = 0;
    uint32_t hStart = 0;
    uint32_t vStart = 0;
    uint32_t vBurst = 0;
    uint32_t xScale = 0;
    uint32_t yScale = 0;

    static constexpr uint32_t registerCount = 14;
    // Scan-out types (status bits 0-1).
    static constexpr uint32_t typeBlank = 0;
    static constexpr uint32_t type16 = 2;
    static constexpr uint32_t type32 = 3;

    uint32_t type() const { return status & 3; }
    bool gammaOn() const { return (status & 0x8) != 0; }
    bool serrate() const { return (status & 0x40) != 0; }
    // The end (bits 0-9) and begin (bits 16-25) of the active lines.
    static uint32_t startEnd(uint32_t reg) { return reg & 0x3FF; }
    static uint32_t startBegin(uint32_t reg) { return (reg >> 16) & 0x3FF; }
    // The 2.10 scale (bits 0-11) and its offset (bits 16-27).
    static uint32_t scaleOf(uint32_t reg) { return reg & 0xFFF; }
    static uint32_t scaleOffsetOf(uint32_t reg) { return (reg >> 16) & 0xFFF; }

    // True when any of the 14 registers differs.
    bool differs(const VI& other) const;
    // True when the shown area is the same: width, the line ranges and the
    // scales with their offsets (origin, status and timing do not count).
    bool sameDisplayArea(const VI& other) const;
    // (0, 0) when nothing would be shown.
    VIOutputSize outputSize() const;
    // Where the framebuffer starts: the origin less one scan line (two on the
    // odd field of an interlaced picture); the origin itself for blank and
    // reserved types or when the origin lies below that line.
    uint32_t framebufferAddress() const;
    // The pixel size code of the framebuffer: 2 (16-bit), 3 (32-bit), else 0.
    uint32_t pixelSizeCode() const;
    float gamma() const;
    bool isVisible() const;
    VIDisplayRect displayRect() const { return VIDisplayRect(); }
    float xScaleOffset() const;
    float yScaleOffset() const;
    float xScaleInverse() const;
    float yScaleInverse() const;
};

// The last three register sets and the last three frame intervals.
struct VIHistory {
    struct Entry {
        VI registers;
        uint32_t value = 0;  // travels with the registers
    };
    Entry entries[3] = {};
    uint32_t intervals[3] = {};
    uint32_t index = 0;
    uint32_t intervalIndex = 0;

    void push(const VI& registers, uint32_t value);
    const Entry& current() const { return entries[index]; }
    // The number of screen updates between the last two new frames.
    void pushInterval(uint32_t count);
    // Frames per second when the last three intervals agree, else 0.
    uint32_t refreshRate() const;
};

}  // namespace Lumo
