// The rasteriser, modelled at a high level: its command state as the console
// holds it (raw command fields) and beside it the same values converted for
// the GPU (colours as four floats). Setters never draw: each change marks a
// change flag of the state, and the next primitive picks the change up.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <vector>

#include "lumo/render/fixed_rect.h"
#include "lumo/render/workload.h"

namespace Lumo {

class State;
struct GBIDescriptor;
struct TMEMRegion;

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
    void setScissorWithAlignment(uint8_t mode, int32_t ulx, int32_t uly, int32_t lrx, int32_t lry,
                                 const ExtendedAlignment& alignment);                         // 5
    void setConvert(int32_t k0, int32_t k1, int32_t k2, int32_t k3, int32_t k4, int32_t k5);  // 23
    void setKeyR(uint32_t centerR, uint32_t scaleR, uint32_t widthR);                         // 24
    void setKeyGB(uint32_t centerG, uint32_t scaleG, uint32_t widthG, uint32_t centerB, uint32_t scaleB,
                  uint32_t widthB);  // 24
    // Texture state (8).
    void setTextureImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address);
    void setTile(uint8_t tile, uint8_t fmt, uint8_t siz, uint16_t line, uint16_t tmem, uint8_t palette, uint8_t cmt,
                 uint8_t cms, uint8_t maskt, uint8_t masks, uint8_t shiftt, uint8_t shifts);
    void setTileSize(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt);
    void setTileReplacement(uint8_t tile, uint64_t replacementHash);
    void clearTileReplacement(uint8_t tile);
    // Extended settings.
    void setRectAlignment(const ExtendedAlignment& alignment) { rectAlignment = alignment; }
    void setScissorAlignment(const ExtendedAlignment& alignment) { scissorAlignment = alignment; }
    void setRectFlags(uint8_t flags) { rectFlags = flags; }
    void setExtendedFlagBit0(uint8_t value);      // 27
    void setExtendedFlagBits1To2(uint8_t value);  // 27
    void setExtendedFlagBit3(uint8_t value);      // 27
    // Stacks: a push copies the top one level up (ignored when full), a pop
    // drops it (ignored at one level) and marks the group's flag.
    void pushCombine();
    void pushEnvColor();
    void pushPrimColor();
    void pushBlendColor();
    void pushFogColor();
    void pushFillColor();
    void pushScissor();
    void popCombine();
    void popEnvColor();
    void popPrimColor();
    void popBlendColor();
    void popFogColor();
    void popFillColor();
    void popScissor();

    // --- Texture-memory loads (rdp_load.cpp) ---
    // Recorded into the workload (copied at replay); the framebuffer checks
    // run at once.
    void loadBlock(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t dxt);
    void loadTile(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt);
    void loadTLUT(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt);
    // The load routines: checkOnly runs the framebuffer checks, otherwise the
    // texels are copied into tmem in the hardware's layout.
    void executeLoadBlock(const TileDescriptor& tile, const TextureImage& texture, bool checkOnly);
    void executeLoadTile(const TileDescriptor& tile, const TextureImage& texture, bool checkOnly);
    void executeLoadTLUT(const TileDescriptor& tile, const TextureImage& texture, bool checkOnly);
    // Replays one recorded load in copy mode.
    void replayLoad(const LoadOperation& operation);
    // Hashes the RDRAM region a load tile of these coordinates would read,
    // followed by a, b, c and d, and asks the texture cache for a replacement.
    bool hashTextureRegion(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt, uint8_t a, uint8_t b,
                           uint16_t c, uint16_t d, uint64_t& hash);

    // --- Raw triangles (rdp_triangle.cpp) ---
    // Decodes the triangle command at `command` (at most 2048 bytes readable)
    // into three vertices and draws them; returns the pointer past it.
    const uint32_t* drawRawTriangle(const uint32_t* command);
    // x plus the origin's share of the colour image width (10.2 units).
    int32_t applyOrigin(int32_t x, uint16_t origin) const;

    // --- Rectangles (rdp_rect.cpp) ---
    void fillRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry);
    void fillRectWithAlignment(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, const ExtendedAlignment& alignment);
    // s, t in S10.5; dsdx, dtdy in S5.10.
    void texRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, uint8_t tile, int16_t s, int16_t t, int16_t dsdx,
                 int16_t dtdy, bool flip);
    void texRectWithAlignment(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, uint8_t tile, int16_t s, int16_t t,
                              int16_t dsdx, int16_t dtdy, bool flip, const ExtendedAlignment& alignment);
    // Triangles already in screen space: 3 * count vertices, positions four
    // floats in pixels, texture coordinates two, colours four.
    void drawScreenTriangles(uint32_t count, const float* positions, const float* texcoords, const float* colors,
                             uint8_t tile, uint8_t levels);
    void drawRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, int32_t s, int32_t t, int16_t dsdx, int16_t dtdy,
                  bool flip, const ExtendedAlignment& alignment);
    // Widens the texture-coordinate bounds of the current call's tiles.
    void extendTextureBounds(float s, float t);

    // --- Framebuffer checks ---
    // Before every draw: a pending colour or depth image change ends the pair
    // and opens the next one.
    void checkImageChanges();
    // A load reading what the current pair drew ends the pair.
    void checkLoadAgainstPair(uint32_t rdramStart, uint32_t rdramEnd);
    // The TMEM words a load fills from a tracked framebuffer come from a GPU
    // copy of it (queued once per tile).
    void trackFramebufferLoad(uint32_t tmemWord, uint32_t tmemWords, uint32_t tmemMask, uint32_t rdramStart,
                              uint32_t rdramEnd, int32_t lineWidth, int32_t rowCount, bool split, bool recordCopy);
    // Whether a load tile of these coordinates would read a tracked framebuffer.
    bool findFramebufferTexture(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt);

    // Current entries of the stacks.
    uint64_t currentCombine() const;
    const FixedRect& currentScissor() const { return scissor[scissorDepth - 1]; }
    uint32_t cycleType() const { return (otherMode.H >> 20) & 3; }

    // Texture memory: 512 lines of 64 bits, bytes in the console's order.
    std::array<uint8_t, 4096> tmem{};
    TextureImage textureImage;
    std::array<TileDescriptor, 8> tiles{};
    std::array<uint64_t, 8> tileReplacements{};  // replacement texture hashes, 0: none
    std::array<LoadOperation, 512> loadOperationsByTMEM{};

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
    std::array<uint32_t, 4> keyWidth{};  // the key windows' widths (4.8), r, g, b lanes used

    std::array<uint8_t, 256> carryBuffer{};
    uint32_t carryFill = 0;     // bytes held
    uint32_t carryMissing = 0;  // bytes still needed to complete the held command

    // Raw triangle scratch, grown and never shrunk.
    std::vector<const uint32_t*> rawTriangles;
    std::vector<float> rawPositions;  // 4 per vertex
    std::vector<float> rawColors;     // 4 per vertex
    std::vector<float> rawTexcoords;  // 2 per vertex
    // TMEM entries of the last load from a tracked framebuffer, completed
    // with the tile and its copy.
    std::vector<TMEMRegion*> pendingCopyEntries;

    static RDPColor convertColor(uint32_t rgba);

private:
    static const std::array<uint8_t, 64> commandLengths;

    // The texture settings of rectangles and screen triangles (flag 8).
    void setTextureSettings(uint8_t on, uint8_t tile, uint8_t levels);
    // The sizes a load writes into its tile (no flag).
    void setTileSizeOnly(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt);
    // The framebuffer checks of a load: against the current pair, then the
    // TMEM words it overwrites and the framebuffer it may read.
    void runLoadChecks(uint32_t tmemWord, uint32_t tmemWords, uint32_t tmemMask, uint32_t start, uint32_t end,
                       int32_t lineWidth, int32_t rowCount, bool split, bool recordCopy);
    // Diagnostics, framebuffer checks and the record of one load.
    void recordLoad(uint32_t type, uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt);
};

}  // namespace Lumo
