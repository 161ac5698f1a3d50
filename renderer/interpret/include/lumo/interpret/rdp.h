// The rasteriser, modelled at a high level: its command state as the console
// holds it (raw command fields) and beside it the same values converted for
// the GPU (colours as four floats). Setters never draw: each change marks a
// change flag of the state, and the next primitive picks the change up.
#pragma once

#include <array>
#include <climits>
#include <cstdint>

#include "lumo/render/fixed_rect.h"

namespace Lumo {

class State;
struct GBIDescriptor;

struct ColorImage {
    uint32_t address = 0;
    uint8_t fmt = 0;
    uint8_t siz = 0;
    uint16_t width = 0;
};

// Anchoring of rectangles and scissors to the colour image's edges (extended
// commands); origins of 2048 and above mean none.
struct ExtendedAlignment {
    uint16_t originLeft = 2048;
    uint16_t originRight = 2048;
    int32_t offsetLeft = 0;
    int32_t offsetTop = 0;
    int32_t offsetRight = 0;
    int32_t offsetBottom = 0;
    int32_t minX = INT_MIN;
    int32_t minY = INT_MIN;
    int32_t maxX = INT_MAX;
    int32_t maxY = INT_MAX;
};

// A colour as the GPU reads it.
struct RDPColor {
    float r = 0, g = 0, b = 0, a = 0;
};

class RDP {
public:
    static constexpr int stackLimit = 16;

    explicit RDP(State* state);

    void reset();
    // Run at full sync: the per-frame extended settings back to their defaults.
    void clearExtendedState();

    // Length in 8-byte units of the raw command with this 6-bit index.
    static uint32_t commandLength(uint32_t index) { return commandLengths[index & 0x3F]; }

    // --- Setters (each marks the change flag named) ---
    void setOtherMode(uint32_t high, uint32_t low);                       // 9, only when either differs
    void setCombine(uint64_t command);                                    // 7, only when it differs
    void setEnvColor(uint32_t rgba);                                      // 13
    void setPrimColor(uint8_t lodFrac, uint8_t minLevel, uint32_t rgba);  // 12
    void setBlendColor(uint32_t rgba);                                    // 16
    void setFogColor(uint32_t rgba);                                      // 14
    void setFillColor(uint32_t value);                                    // 15
    void setPrimDepth(uint16_t z, uint16_t dz);                           // 22
    // No flag: a change opens a new framebuffer pair at the next draw.
    void setColorImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address);
    void setDepthImage(uint32_t address);
    void setScissor(uint8_t mode, int32_t ulx, int32_t uly, int32_t lrx, int32_t lry);  // 5
    // x plus the origin's share of the colour image width (10.2 units).
    int32_t applyOrigin(int32_t x, uint16_t origin) const;

    // --- Rectangles (rdp_rect.cpp) ---
    void fillRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry);
    void drawRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, int32_t s, int32_t t, int16_t dsdx, int16_t dtdy,
                  bool flip, const ExtendedAlignment& alignment);
    // Widens the texture-coordinate bounds of the current call's tiles.
    void extendTextureBounds(float s, float t);

    // --- Framebuffer checks ---
    // Before every draw: a pending colour or depth image change ends the pair
    // and opens the next one.
    void checkImageChanges();

    // Current entries of the stacks.
    uint64_t currentCombine() const;
    const FixedRect& currentScissor() const { return scissor[scissorDepth - 1]; }
    uint32_t cycleType() const { return (otherMode.H >> 20) & 3; }

    State* state;
    GBIDescriptor* rawDescriptor = nullptr;  // the interpreter's raw table, taken on first use
    ColorImage colorImage;
    bool colorImageChanged = false;
    uint32_t depthImageAddress = 0;
    bool depthImageChanged = false;
    ExtendedAlignment rectAlignment;
    ExtendedAlignment scissorAlignment;
    uint8_t rectFlags = 0;
    std::array<uint16_t, stackLimit> scissorOriginLeft{};
    std::array<uint16_t, stackLimit> scissorOriginRight{};
    uint32_t extendedFlags = 0;

    struct {
        uint32_t L = 0;
        uint32_t H = 0;
    } otherMode;
    std::array<std::array<uint32_t, 2>, stackLimit> combine{};  // first word, second word
    std::array<RDPColor, stackLimit> envColor{};
    std::array<RDPColor, stackLimit> primColor{};
    std::array<RDPColor, stackLimit> primLOD{};    // lodFrac, minLevel
    std::array<RDPColor, stackLimit> primDepth{};  // z, deltaZ
    std::array<RDPColor, stackLimit> blendColor{};
    std::array<RDPColor, stackLimit> fogColor{};
    std::array<uint32_t, stackLimit> fillColor{};
    std::array<FixedRect, stackLimit> scissor{};
    std::array<uint8_t, stackLimit> scissorMode{};
    int32_t combineDepth = 1, envDepth = 1, primDepthCounter = 1, primDepthDepth = 1, blendDepth = 1, fogDepth = 1,
            fillDepth = 1, scissorDepth = 1;
    std::array<int32_t, 6> convert{};
    std::array<float, 4> keyCenter{};
    std::array<float, 4> keyScale{};

    std::array<uint8_t, 256> carryBuffer{};
    uint32_t carryFill = 0;     // bytes held
    uint32_t carryMissing = 0;  // bytes still needed to complete the held command

    static RDPColor convertColor(uint32_t rgba);

private:
    static const std::array<uint8_t, 64> commandLengths;
};

}  // namespace Lumo
