// The signal processor running a graphics microcode, modelled at a high level:
// what the microcode keeps in its data memory (segments, matrix stacks,
// vertices, lights, viewport, fog, look-at directions, modes, texture state).
// Stacks are 1-based: a size of n means entries 1..n are valid and entry n is
// current (stored at index n - 1).
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

#include "lumo/interpret/math_types.h"
#include "lumo/render/fixed_rect.h"
#include "lumo/render/workload.h"

namespace Lumo {

class State;
struct GBIDescriptor;

struct OtherModePair {
    uint32_t L = 0;
    uint32_t H = 0;
};

class RSP {
public:
    static constexpr int modelViewStackLimit = 32;
    static constexpr int projectionStackLimit = 16;
    static constexpr int stackLimit = 16;  // viewport, other-mode, geometry-mode stacks
    static constexpr int transformGroupLimit = 256;

    explicit RSP(State* state);

    // --- State and reset ---
    void reset();
    // The extended-command half of the reset (also run at every full sync).
    void resetExtended();
    // Takes the family's no-near-clipping flag and interface constants.
    void setGBI(GBIDescriptor& descriptor);

    // --- Segments ---
    void setSegment(uint32_t index, uint32_t address) { segments[index] = address; }
    // Segmented address to RDRAM offset, 8-byte aligned within 16 MB as the
    // signal processor's DMA sees it.
    uint32_t fromSegmented(uint32_t address) const;
    // The same without the mask (image addresses; the rasteriser masks them).
    uint32_t fromSegmentedUnmasked(uint32_t address) const;

    // --- Matrices ---
    void matrix(uint32_t address, uint8_t parameters);       // s15.16 matrix in guest memory
    void matrixFloat(uint32_t address, uint8_t parameters);  // 16 floats in guest memory
    void applyMatrix(const float4x4& m, uint32_t address, uint8_t parameters);
    void forceMatrix(uint32_t address);
    void modifyMatrix(uint16_t offset, uint32_t value);
    void computeCombinedMatrix();
    void setCombinedMatrixDirty(bool dirty) { modelViewProjChanged = dirty; }
    void popMatrix(uint32_t count);
    void pushProjectionMatrix();
    void popProjectionMatrix();
    // 1 for a perspective projection, 2 for orthographic or other.
    int projectionType() const;
    void fillModelViewStack(const float4x4& m);

    // --- Vertices (rsp_vertex.cpp) ---
    // Loads `count` 16-byte vertex records into slots index.. and appends
    // them to the draw data; ignored when the slots run past 255.
    void setVertex(uint32_t address, uint32_t count, uint32_t index);
    void processVertices(uint32_t address, uint32_t first, uint32_t end);

    // --- Viewport and projection records (rsp_vertex.cpp) ---
    void setViewport(uint32_t address);
    // Opens a projection of `type` in the current framebuffer pair, appending
    // a projection record first when the matrices or the viewport changed.
    void pushProjection(int type);
    static FixedRect computeViewportRect(const RSPViewport& viewport, const std::array<int16_t, 4>& ratios);

    // --- Triangles (rsp_vertex.cpp) ---
    void drawIndexedTriangle(uint32_t a, uint32_t b, uint32_t c) { drawTriangle(a, b, c, false); }
    // raw: a, b, c are draw-data vertex indices already.
    void drawTriangle(uint32_t a, uint32_t b, uint32_t c, bool raw);

    // --- Modes and images (rsp_vertex.cpp) ---
    uint32_t geometryMode() const { return geometryModeStack[geometryModeStackSize - 1]; }
    void setGeometryMode(uint32_t bits);
    void clearGeometryMode(uint32_t bits);
    void modifyGeometryMode(uint32_t keep, uint32_t bits);
    void setOtherMode(uint32_t high, uint32_t low);
    void setOtherModeH(uint32_t length, uint32_t shift, uint32_t data);
    void setOtherModeL(uint32_t length, uint32_t shift, uint32_t data);
    void setColorImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address);
    void setDepthImage(uint32_t address);

    // --- Look-at, fog and clipping (the family resets use these) ---
    void setLookAtVectors(const float3& x, const float3& y);
    void setFog(int16_t mul, int16_t offset);
    void setClipRatio(int16_t ratio);

    // Current entries of the stacks.
    float4x4& modelViewTop() { return modelViewStack[modelViewStackSize - 1]; }
    float4x4& viewProjTop() { return viewProjMatrixStack[projectionMatrixStackSize - 1]; }

    // --- Data model ---
    State* state;

    std::array<float4x4, modelViewStackLimit> modelViewStack;
    std::array<uint32_t, modelViewStackLimit> modelViewSegmentedAddresses;
    std::array<uint32_t, modelViewStackLimit> modelViewPhysicalAddresses;
    int32_t modelViewStackSize = 1;

    std::array<float4x4, projectionStackLimit> viewMatrixStack;
    std::array<float4x4, projectionStackLimit> projMatrixStack;
    std::array<float4x4, projectionStackLimit> viewProjMatrixStack;
    std::array<float4x4, projectionStackLimit> invViewProjMatrixStack;
    std::array<uint32_t, projectionStackLimit> projectionSegmentedAddresses;
    std::array<uint32_t, projectionStackLimit> projectionPhysicalAddresses;
    int32_t projectionMatrixStackSize = 1;

    // Stamped on every vertex loaded.
    uint16_t curViewProjIndex = 0;
    uint16_t curWorldIndex = 0;
    uint16_t curFogIndex = 0;     // fog record index + 1; 0 = no fog
    uint16_t curLightIndex = 0;   // first light record
    uint16_t curLookAtIndex = 0;  // bit 0 on, bit 1 linear, bits 2-15 look-at record
    uint8_t curLightCount = 0;    // 0 = unlit

    bool projectionMatrixChanged = false;
    bool invViewProjValid = false;
    bool viewportChanged = false;

    float4x4 modelViewProjMatrix;
    bool modelViewProjChanged = false;   // recalculate before the next vertex load
    bool modelViewProjInserted = false;  // set or edited directly

    int32_t curProjectionIndex = -1;

    std::array<RSPViewport, stackLimit> viewportStack;
    int32_t viewportStackSize = 1;
    std::array<int16_t, 4> clipRatios{};  // left, top, right, bottom

    std::array<std::array<uint32_t, 4>, 256> vertices;  // guest vertex records, guest word order
    std::array<uint32_t, 256> indices;
    std::bitset<256> used;

    std::array<std::array<uint32_t, 4>, 8> lights;
    uint32_t lightCount = 0;

    uint32_t fogIndex = 0;
    uint32_t lightsIndex = 0;
    uint32_t lightsCount = 0;
    uint32_t lookAtIndex = 0;
    uint32_t vertexColorBase = 0;

    bool fogChanged = false;
    bool lightsChanged = false;
    bool lookAtChanged = false;

    struct {
        float3 x;
        float3 y;
    } lookAt;

    std::array<OtherModePair, stackLimit> otherModeStack;
    int32_t otherModeStackSize = 1;
    std::array<uint32_t, stackLimit> geometryModeStack{};
    int32_t geometryModeStackSize = 1;

    uint8_t textureTile = 0;
    uint8_t textureLevels = 0;
    uint8_t textureOn = 0;
    uint16_t textureScaleS = 0;
    uint16_t textureScaleT = 0;

    uint32_t objRenderMode = 0;
    RSPFog fog;
    uint8_t noNearClipping = 0;

    uint32_t cullBothMask = 0;
    uint32_t cullFrontMask = 0;
    uint32_t projectionMask = 0;
    uint32_t loadMask = 0;
    uint32_t pushMask = 0;
    uint32_t shadingSmoothMask = 0;

    std::array<uint32_t, 16> segments{};

    std::array<uint8_t, 256> objLoadBuffer{};
    std::array<uint32_t, 4> objStatus{};
    uint8_t objLoadState = 0;

    uint16_t viewportOrigin = 0x800;
    int16_t viewportOffsetX = 0;
    int16_t viewportOffsetY = 0;
    std::array<uint16_t, stackLimit> viewportOrigins{};

    uint8_t vertexTestZMode = 0;  // 0 off, 1 begin, 2 end
    uint32_t vertexTestZIndex = 0;

    std::array<TransformGroup, transformGroupLimit> modelViewGroupStack;
    uint32_t modelViewGroupStackSize = 1;
    bool modelViewGroupChanged = false;
    uint32_t modelViewGroupIndex = 0;
    std::array<TransformGroup, transformGroupLimit> projectionGroupStack;
    uint32_t projectionGroupStackSize = 1;
    bool projectionGroupChanged = false;
    uint32_t projectionGroupIndex = 0;

    float4x4 extraMatrixA;
    float4x4 extraMatrixB;
    float4x4 extraMatrixAB;
    float3x4 extraDirMatrix;
    float4x4 invExtraMatrixA;
    float4x4 invExtraMatrixB;
    float4x4 invExtraMatrixAB;

    std::array<uint32_t, 2> parallelBufferAddresses{};
    std::array<uint32_t, 2> parallelVertexAddresses{};
    std::array<uint8_t, 2> parallelBufferEnabled{};

    uint8_t forceBranch = 0;
};

}  // namespace Lumo
