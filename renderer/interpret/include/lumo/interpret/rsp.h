// The signal processor running a graphics microcode, modelled at a high level:
// what the microcode keeps in its data memory (segments, matrix stacks,
// vertices, lights, viewport, fog, look-at directions, modes, texture state).
// Stacks are 1-based: a size of n means entries 1..n are valid and entry n is
// current (stored at index n - 1).
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "lumo/interpret/gbi.h"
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
    // The masked resolution with another alignment mask (the colour-indexed
    // vertices are 4-byte aligned).
    uint32_t resolveSegmented(uint32_t address, uint32_t mask) const;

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

    // Geometry-mode bits that the vertex loads read (the same in every family).
    static constexpr uint32_t geometryFog = 0x10000;
    static constexpr uint32_t geometryLighting = 0x20000;
    static constexpr uint32_t geometryTextureGeneration = 0x60000;  // with lighting
    static constexpr uint32_t geometryPointLighting = 0x400000;
    static constexpr uint32_t extendedVertexStride = 24;

    // --- Vertices (rsp_vertex.cpp) ---
    // Loads `count` 16-byte vertex records into slots index.. and appends
    // them to the draw data; ignored when the slots run past 255.
    void setVertex(uint32_t address, uint32_t count, uint32_t index);
    // 12-byte records whose colour is a word of the colour table at
    // vertexColorBase + the record's colour index.
    void setVertexColorIndexed(uint32_t address, uint32_t count, uint32_t index);
    void setVertexColorBase(uint32_t address) { vertexColorBase = fromSegmented(address); }
    // 24-byte records: a standard vertex followed by its previous position,
    // whose difference becomes the vertex's velocity.
    void loadExtendedVertices(uint32_t address, uint32_t count, uint32_t index);
    // `stride` is the guest record size of the load (16, 12 or 24); the
    // 24-byte loads have appended their velocities already.
    void processVertices(uint32_t address, uint32_t first, uint32_t end, uint32_t stride = 16);
    // Copies three floats per vertex from the parallel buffer of `slot` over
    // `stream` for the draw-data vertices base.. of slots first..end - 1.
    void copyParallelVertexData(uint32_t address, uint32_t first, uint32_t end, uint32_t base, uint32_t slot,
                                std::vector<float>& stream, uint32_t stride);
    // Overwrites one attribute of a loaded vertex (colour 0x10, texture
    // coordinates 0x14, screen x/y 0x18, screen depth 0x1C); a slot a
    // triangle used gets a fresh draw-data vertex first.
    void modifyVertex(uint16_t slot, uint16_t where, uint32_t value);

    // --- Viewport and projection records (rsp_vertex.cpp) ---
    void setViewport(uint32_t address);
    void setViewportAligned(uint32_t address, uint16_t origin, int16_t offsetX, int16_t offsetY);
    // The origin and offsets of later viewport loads.
    void setViewportAlign(uint16_t origin, int16_t offsetX, int16_t offsetY);
    void pushViewport();
    void popViewport();
    void setClipRatioElement(uint32_t index, int16_t value);
    // Opens a projection of `type` in the current framebuffer pair, appending
    // a projection record first when the matrices or the viewport changed.
    void pushProjection(int type);
    static FixedRect computeViewportRect(const RSPViewport& viewport, const std::array<int16_t, 4>& ratios);

    // --- Triangles (rsp_vertex.cpp) ---
    void drawIndexedTriangle(uint32_t a, uint32_t b, uint32_t c) { drawTriangle(a, b, c, false); }
    // raw: a, b, c are draw-data vertex indices already.
    void drawTriangle(uint32_t a, uint32_t b, uint32_t c, bool raw);
    // Degenerate triangles that open and close geometry whose visibility the
    // GPU's depth test of one vertex decides.
    void vertexTestZ(uint32_t slot);
    void endVertexTestZ();
    void setForceBranch(uint8_t flag) { forceBranch = flag; }
    // Depth-conditional branches: the cursor moves to the list at `address`
    // (less 8) unless the vertex lies nearer than `value` allows.
    void branchZ(uint32_t address, uint16_t slot, uint32_t value, DisplayListCursor& cursor);
    void branchZInt(uint32_t address, uint16_t slot, uint32_t value, DisplayListCursor& cursor);

    // --- Transform groups, extra matrices, parallel buffers (rsp_extended.cpp) ---
    // Edit mode changes the records already appended for matrices loaded from
    // `idOrAddress` (segmented) whose edit field is set.
    void setTransformGroup(uint32_t idOrAddress, bool push, bool projection, const TransformGroup& fields, bool edit);
    void popTransformGroups(uint32_t count, bool projection);
    void loadExtraMatrixA(uint32_t address) { loadExtraMatrix(address, extraMatrixA, invExtraMatrixA); }
    void loadExtraMatrixB(uint32_t address) { loadExtraMatrix(address, extraMatrixB, invExtraMatrixB); }
    void loadExtraMatrix(uint32_t address, float4x4& m, float4x4& inverse);
    void setParallelVertexBuffer(uint8_t enabled, uint32_t slot, uint32_t buffer, uint32_t vertices);

    // --- Modes and images (rsp_vertex.cpp) ---
    uint32_t geometryMode() const { return geometryModeStack[geometryModeStackSize - 1]; }
    void setGeometryMode(uint32_t bits);
    void clearGeometryMode(uint32_t bits);
    void modifyGeometryMode(uint32_t keep, uint32_t bits);
    void setOtherMode(uint32_t high, uint32_t low);
    void setOtherModeH(uint32_t length, uint32_t shift, uint32_t data);
    void setOtherModeL(uint32_t length, uint32_t shift, uint32_t data);
    void pushOtherMode();
    void popOtherMode();
    void pushGeometryMode();
    void popGeometryMode();
    void setNoNearClipping(uint8_t flag);
    void setObjRenderMode(uint32_t mode);
    void setColorImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address);
    void setDepthImage(uint32_t address);

    // --- Look-at, fog and clipping (the family resets use these) ---
    void setLookAtVectors(const float3& x, const float3& y);
    // which = 1: the y direction; any other value: x.
    void setLookAt(uint32_t which, uint32_t address);
    void setLight(uint32_t slot, uint32_t address);
    void setLightColor(uint32_t slot, uint32_t value);
    void setLightCount(uint8_t count);
    void setTexture(uint8_t tile, uint8_t level, uint8_t on, uint16_t scaleS, uint16_t scaleT);
    void setFog(int16_t mul, int16_t offset);
    void setClipRatio(int16_t ratio);

    // Reads a guest viewport into the current level with this alignment.
    void loadViewport(uint32_t address, uint16_t origin, int16_t offsetX, int16_t offsetY);
    // The enhancement setting or the list's own flag makes every depth branch taken.
    bool branchForced() const;
    // A direction times the first three rows of the extra matrices' product.
    float3 direction(const float3& v) const;
    // The record of light slot `slot`, in its point-light form when asked and
    // the light has a constant attenuation.
    RSPLight buildLight(uint32_t slot, bool pointLights) const;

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
